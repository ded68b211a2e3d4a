#pragma once

// Helpers shared by the binaural processing tests: preparing a processor the way a host does,
// setting parameters by id, small fixture tables and running blocks.

#include "AzimuthTableLayout.h"
#include "PluginProcessor.h"
#include "ProcessorTestAccess.h"
#include "StateAndSignalChecks.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

namespace binaural_test
{
constexpr int sEntries = AzimuthTableLayout::numEntries;
constexpr int sBands = AzimuthTableLayout::numBands;

enum ParameterIndex
{
    azimuthParameter,
    latencyParameter,
    volumeParameter,
    filterParameter,
    mixParameter
};

// Sets a parameter as a host would and returns the value the parameter actually holds.
inline float setParameter (BrimsoltAudioProcessor& processor, int index, float value)
{
    const auto& id = j_config.paramIds[(size_t) index];
    auto* parameter = processor.valueTreeState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    return processor.valueTreeState.getRawParameterValue (id)->load();
}

// The processor's state as tests observe it, read-only.
inline BrimsoltAudioProcessor::ProcessingState stateOf (const BrimsoltAudioProcessor& processor) noexcept
{
    return processor.getProcessingState();
}

inline void prepare (BrimsoltAudioProcessor& processor, double sampleRate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

// One row of the equaliser table: gain, frequency and Q of each of the 22 bands.
struct Row
{
    std::array<float, sBands> gain {};
    std::array<float, sBands> frequency {};
    std::array<float, sBands> q {};
};

// Tables laid out as the processor's copies are. Entries that a test does not set hold a smooth
// background made of values that interpolate exactly (multiples of 1/8 and 1/64).
struct FixtureTables
{
    FixtureTables()
    {
        for (int i = 0; i < sEntries; ++i)
        {
            Row row;

            for (int k = 0; k < 22; ++k)
            {
                row.gain[(size_t) k] = -(float) k * 0.5f + (float) i / 8.0f - 10.0f;
                row.frequency[(size_t) k] = 100.0f * (float) (k + 1) + 4.0f * (float) i;
                row.q[(size_t) k] = k < 2 ? 0.0f : 1.0f + (float) i / 64.0f;
            }

            setRow (i, row);
            volume[(size_t) i] = 1.0f + (float) i / 32.0f;
            latency[(size_t) i] = (float) i / 4.0f;
        }
    }

    void setRow (int entry, const Row& row)
    {
        using namespace AzimuthTableLayout;

        for (int k = 0; k < sBands; ++k)
        {
            filter[(size_t) (gainPlane (k) + entry)] = row.gain[(size_t) k];
            filter[(size_t) (frequencyPlane (k) + entry)] = row.frequency[(size_t) k];

            if (hasQPlane (k))
                filter[(size_t) (qPlane (k) + entry)] = row.q[(size_t) k];
        }
    }

    Row row (int entry) const
    {
        using namespace AzimuthTableLayout;
        Row result;

        for (int k = 0; k < sBands; ++k)
        {
            result.gain[(size_t) k] = filter[(size_t) (gainPlane (k) + entry)];
            result.frequency[(size_t) k] = filter[(size_t) (frequencyPlane (k) + entry)];

            if (hasQPlane (k))
                result.q[(size_t) k] = filter[(size_t) (qPlane (k) + entry)];
        }

        return result;
    }

    void installInto (BrimsoltAudioProcessor& processor) const
    {
        using Access = BrimsoltAudioProcessorTestAccess;
        Access::filterTable (processor) = filter;
        Access::volumeTable (processor) = volume;
        Access::latencyTable (processor) = latency;
    }

    std::array<float, AzimuthTableLayout::filterTableSize> filter {};
    std::array<float, sEntries> volume {};
    std::array<float, sEntries> latency {};
};

// The rows of the delivered tables at 0, 90, 180 and 270 degrees that the worked examples use:
// level figure, delay and bands 0, 1, 2 and 21; the other bands keep the background.
inline FixtureTables tellingRowTables()
{
    struct Telling
    {
        int entry;
        float level, delay;
        float shelfLowGain, shelfLowKHz, shelfHighGain, shelfHighKHz;
        float firstGain, firstKHz, firstQ, lastGain, lastKHz, lastQ;
    };

    static constexpr Telling rows[] = {
        { 0, 2.2196f, 6.40625f, -6.83f, 2.16f, -20.88f, 15.51f, -3.41f, 0.158f, 0.235f, -9.72f, 21.70f, 0.206f },
        { 45, 4.8102f, 29.40625f, -7.04f, 4.65f, -24.02f, 18.95f, -2.75f, 0.155f, 0.570f, -18.83f, 21.68f, -0.420f },
        { 90, 1.6001f, 1.375f, -8.55f, 2.29f, -23.64f, 15.46f, -3.52f, 0.177f, 0.232f, -14.04f, 19.83f, 1.684f },
        { 135, 0.8609f, 2.8125f, -7.02f, 3.46f, -23.49f, 13.18f, -4.56f, 0.168f, 0.031f, 8.17f, 20.91f, 2.197f },
    };

    FixtureTables tables;

    for (const auto& t : rows)
    {
        auto row = tables.row (t.entry);
        row.gain[0] = t.shelfLowGain;
        row.frequency[0] = t.shelfLowKHz * 1000.0f;
        row.gain[1] = t.shelfHighGain;
        row.frequency[1] = t.shelfHighKHz * 1000.0f;
        row.gain[2] = t.firstGain;
        row.frequency[2] = t.firstKHz * 1000.0f;
        row.q[2] = t.firstQ;
        row.gain[21] = t.lastGain;
        row.frequency[21] = t.lastKHz * 1000.0f;
        row.q[21] = t.lastQ;
        tables.setRow (t.entry, row);
        tables.volume[(size_t) t.entry] = t.level;
        tables.latency[(size_t) t.entry] = t.delay;
    }

    return tables;
}

// Tables that vary with the angle in every band, so that a change of azimuth moves every value.
inline FixtureTables varyingTables()
{
    FixtureTables tables;

    for (int i = 0; i < sEntries; ++i)
    {
        const auto angle = (float) i * 2.0f * 3.14159265f / 180.0f;
        Row row;
        row.gain[0] = -7.0f + 2.0f * std::sin (angle);
        row.frequency[0] = 3000.0f + 1500.0f * std::sin (angle);
        row.gain[1] = -21.0f + 3.0f * std::cos (angle);
        row.frequency[1] = 15000.0f + 3000.0f * std::sin (angle);

        for (int k = 2; k < 22; ++k)
        {
            const auto phase = angle + (float) k;
            row.gain[(size_t) k] = 8.0f * std::sin (phase);
            row.frequency[(size_t) k] = 150.0f * std::pow (1.3f, (float) (k - 2)) * (1.0f + 0.2f * std::sin (phase));
            row.q[(size_t) k] = 1.0f + 0.5f * std::cos (phase);
        }

        tables.setRow (i, row);
        tables.volume[(size_t) i] = 2.2f + 1.4f * std::sin (angle);
        tables.latency[(size_t) i] = 15.0f + 14.0f * std::sin (angle);
    }

    return tables;
}

inline void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random, float level = 0.25f)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, (random.nextFloat() * 2.0f - 1.0f) * level);
}

inline void processOnce (BrimsoltAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

// Processes silent blocks until the pending change is taken and the transition has ended.
// Returns false if it has not ended within the given number of blocks.
inline bool settle (BrimsoltAudioProcessor& processor, int blockSize, int maxBlocks = 20000)
{
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int i = 0; i < maxBlocks; ++i)
    {
        if (! stateOf (processor).ramping && ! stateOf (processor).parametersChanged.load())
            return true;

        buffer.clear();
        processOnce (processor, buffer);
    }

    return ! stateOf (processor).ramping && ! stateOf (processor).parametersChanged.load();
}

// Renders a whole stereo signal through the processor in blocks whose lengths come from
// blockLengthAt (called with the block index), and returns the output.
inline juce::AudioBuffer<float> render (BrimsoltAudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                        const std::function<int (int)>& blockLengthAt)
{
    juce::AudioBuffer<float> output (input);

    for (int start = 0, index = 0; start < output.getNumSamples(); ++index)
    {
        const auto length = juce::jmin (blockLengthAt (index), output.getNumSamples() - start);
        juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, length);
        processOnce (processor, view);
        start += length;
    }

    return output;
}

using state_and_signal::allFinite;

inline bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                         sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}
} // namespace binaural_test
