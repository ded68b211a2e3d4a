// Host-style concurrency: automation and state save and restore on their own threads while the
// audio thread processes blocks. Run under ThreadSanitizer in CI, where any data race fails it.

#include "BinauralTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

using namespace binaural_test;

namespace
{
constexpr int sBlockSize = 256;
constexpr int sBlocks = 3000;

// The output guard answers a block that turned non-finite with silence, so noise that comes out
// silent, or not finite, is a block that went wrong. No setting silences noise by itself.
bool wentWrong (const juce::AudioBuffer<float>& output)
{
    if (! allFinite (output))
        return true;

    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        if (output.getMagnitude (channel, 0, output.getNumSamples()) > 0.0f)
            return false;

    return true;
}
} // namespace

TEST (BinauralThreads, AutomationAndStateCallsWhileBlocksAreProcessed)
{
    BrimsoltAudioProcessor processor;
    prepare (processor, 48000.0, sBlockSize);

    {
        // The check sees what the output guard does: a sample so large that the chain overflows
        // makes the block come out silent.
        juce::AudioBuffer<float> buffer (2, sBlockSize);
        juce::Random random (3);
        fillNoise (buffer, random);
        buffer.setSample (0, sBlockSize / 2, std::numeric_limits<float>::max());
        processOnce (processor, buffer);
        ASSERT_TRUE (wentWrong (buffer));

        fillNoise (buffer, random);
        processOnce (processor, buffer);
        ASSERT_FALSE (wentWrong (buffer));
    }

    std::atomic<bool> audioDone { false };
    std::atomic<int> brokenBlocks { 0 };
    std::atomic<int> stateRounds { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, sBlockSize);
        juce::Random random (1);
        juce::MidiBuffer midi;

        for (int block = 0; block < sBlocks; ++block)
        {
            fillNoise (buffer, random);

            // The framework holds this lock around every block.
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (buffer, midi);

            if (wentWrong (buffer))
                ++brokenBlocks;
        }

        audioDone = true;
    });

    std::thread automation ([&]
    {
        juce::Random random (2);

        while (! audioDone)
        {
            auto* parameter = processor.getParameters()[random.nextInt (5)];
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (random.nextFloat());
            parameter->endChangeGesture();
        }
    });

    std::thread state ([&]
    {
        while (! audioDone)
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            processor.setStateInformation (saved.getData(), (int) saved.getSize());
            ++stateRounds;
        }
    });

    audio.join();
    automation.join();
    state.join();

    EXPECT_EQ (brokenBlocks.load(), 0);
    EXPECT_GT (stateRounds.load(), 0);

    // Once the other threads are quiet, the next block takes the values they left behind.
    const auto azimuth = setParameter (processor, azimuthParameter, 90.0f);
    const auto mix = setParameter (processor, mixParameter, 40.0f);
    juce::AudioBuffer<float> buffer (2, sBlockSize);
    buffer.clear();
    processOnce (processor, buffer);

    EXPECT_EQ (azimuth, 90.0f);
    EXPECT_EQ (stateOf (processor).targetMix, mix * 0.01f);
    EXPECT_FALSE (stateOf (processor).parametersChanged.load());
}
