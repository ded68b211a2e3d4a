/*
 * Runs a real processor to obtain both ears' impulse responses and works out how long its glides
 * can last. A bound such as settlingSamples returns goes in as settleLimit, so a transition that
 * never ends stops the silent lead-in instead of looping forever.
 */
#include "ProcessorRendering.h"

#include <algorithm>
#include <cmath>

namespace table_test
{
int settlingSamples (const brimsolt::tables::AzimuthTables& tables, double sampleRate)
{
    using namespace brimsolt::tables;
    double steps = 150.0; // ear gain from 0 to its limit of 1.5
    for (int i = 0; i < numEntries; ++i)
    {
        const auto row = tables.row (i);
        for (const auto& band : row)
            steps = std::max ({ steps, std::abs (band.gainDb) / 0.05, band.frequencyHz / 10.0, band.q / 0.01 });
        steps = std::max (steps, delayAtRate (tables.latency[(size_t) i], sampleRate));
    }
    // The slowest value decides, since all move at once: a band at 20000 Hz takes 20000 / 10 =
    // 2000 sub-blocks, and two more are added as margin.
    return (int) (std::ceil (steps) + 2.0) * BrimsoltAudioProcessor::subBlockLengthFor (sampleRate);
}

bool renderThroughProcessor (double azimuthDeg, double sampleRate, int settleLimit,
                             std::vector<double>& left, std::vector<double>& right)
{
    BrimsoltAudioProcessor processor;
    auto* azimuth = processor.valueTreeState.getParameter (j_config.paramIds[0]);
    azimuth->setValueNotifyingHost (azimuth->convertTo0to1 ((float) azimuthDeg));
    processor.setRateAndBufferSizeDetails (sampleRate, sBlockSize);
    processor.prepareToPlay (sampleRate, sBlockSize);

    juce::AudioBuffer<float> buffer (2, sBlockSize);
    juce::MidiBuffer midi;
    int settled = 0;
    // The flag is first read after one block has been processed. With a limit of 1000 the loop
    // gives up after 1024 samples.
    do
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
        settled += sBlockSize;
    } while (processor.getProcessingState().ramping && settled <= settleLimit);

    left.clear();
    right.clear();
    for (int done = 0; done < sResponseLength; done += sBlockSize)
    {
        buffer.clear();
        if (done == 0)
            buffer.setSample (0, 0, 1.0f), buffer.setSample (1, 0, 1.0f);
        processor.processBlock (buffer, midi);
        for (int n = 0; n < sBlockSize; ++n)
        {
            left.push_back (buffer.getSample (0, n));
            right.push_back (buffer.getSample (1, n));
        }
    }
    // Read again after the response, so false can come with both vectors filled.
    return ! processor.getProcessingState().ramping;
}

} // namespace table_test
