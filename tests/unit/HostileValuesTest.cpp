// Whatever a host or a stored project hands the processor, it neither crashes nor stays silent:
// non-finite and huge parameter values through the state and through automation, values that
// get past the parameters, bad input samples and a preparation without a block size.

#include "BinauralTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace binaural_test;

namespace
{
constexpr int sBlock = 512;

struct HostileValue
{
    const char* text; // as a stored state writes it
    float value;
};

const HostileValue sHostileValues[] = {
    { "nan", std::numeric_limits<float>::quiet_NaN() },
    { "inf", std::numeric_limits<float>::infinity() },
    { "-inf", -std::numeric_limits<float>::infinity() },
    { "1e30", 1.0e30f },
    { "-1e30", -1.0e30f },
    { "1e-40", 1.0e-40f },
};

juce::AudioBuffer<float> noise (int length, int seed)
{
    juce::AudioBuffer<float> buffer (2, length);
    juce::Random random (seed);
    fillNoise (buffer, random);
    return buffer;
}

float rmsOfChannel (const juce::AudioBuffer<float>& buffer, int channel)
{
    return buffer.getRMSLevel (channel, 0, buffer.getNumSamples());
}

// Processes noise for a while; every block must be finite.
void expectFiniteProcessing (BrimsoltAudioProcessor& processor, int blocks = 40)
{
    for (int block = 0; block < blocks; ++block)
    {
        auto buffer = noise (sBlock, block);
        processOnce (processor, buffer);
        ASSERT_TRUE (allFinite (buffer)) << "block " << block;
    }
}

// Once the transition has ended, both ears carry sound.
void expectSound (BrimsoltAudioProcessor& processor)
{
    ASSERT_TRUE (settle (processor, sBlock));
    auto buffer = noise (sBlock, 99);
    processOnce (processor, buffer);
    ASSERT_TRUE (allFinite (buffer));
    EXPECT_GT (rmsOfChannel (buffer, 0), 1.0e-3f) << "the left ear is silent";
    EXPECT_GT (rmsOfChannel (buffer, 1), 1.0e-3f) << "the right ear is silent";
}

float plainValue (BrimsoltAudioProcessor& processor, int index)
{
    return processor.valueTreeState.getRawParameterValue (j_config.paramIds[(size_t) index])->load();
}

bool insideRange (float value, int index)
{
    const auto& spec = j_config.paramSpecs[index];
    return value >= spec.start && value <= spec.end;
}

// A processor as a host has it: delivered tables, prepared, a source off to one side, settled.
void prepareAtWork (BrimsoltAudioProcessor& processor)
{
    prepare (processor, 48000.0, sBlock);

    // The framework notifies the first setting of each parameter even when it changes nothing.
    for (int index = 0; index < 5; ++index)
        setParameter (processor, index, j_config.paramSpecs[index].defaultValue);

    setParameter (processor, azimuthParameter, 60.0f);
    setParameter (processor, latencyParameter, 80.0f);
    ASSERT_TRUE (settle (processor, sBlock));
}

juce::MemoryBlock stateWith (BrimsoltAudioProcessor& processor, int index, const char* valueText)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    auto text = juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9);
    const auto attribute = "<PARAM id=\"" + j_config.paramIds[(size_t) index] + "\" value=\"";
    const auto start = text.indexOf (attribute) + attribute.length();
    text = text.replaceSection (start, text.indexOf (start, "\"") - start, valueText);
    return state_and_signal::stateBlockFromText (text);
}
} // namespace

//==============================================================================
// Every hostile value for every parameter, through a stored state and through automation: the
// parameter never takes a non-finite value, the processing stays finite, and it sounds again
// once the parameter has a finite value.
TEST (HostileValues, ParametersThroughStateAndAutomation)
{
    for (int index = 0; index < 5; ++index)
    {
        for (const auto& hostile : sHostileValues)
        {
            for (const auto throughState : { true, false })
            {
                SCOPED_TRACE (juce::String (j_config.paramNames[(size_t) index]) + " = " + hostile.text
                              + (throughState ? " from a stored state" : " from automation"));
                BrimsoltAudioProcessor processor;
                prepareAtWork (processor);
                const auto before = plainValue (processor, index);
                BrimsoltAudioProcessorTestAccess::parametersChanged (processor) = false;

                if (throughState)
                {
                    const auto block = stateWith (processor, index, hostile.text);
                    processor.setStateInformation (block.getData(), (int) block.getSize());
                }
                else
                {
                    auto* parameter = processor.valueTreeState.getParameter (j_config.paramIds[(size_t) index]);
                    parameter->setValueNotifyingHost (hostile.value);
                }

                const auto after = plainValue (processor, index);
                EXPECT_TRUE (std::isfinite (after) && insideRange (after, index)) << after;

                if (std::isnan (hostile.value) || (throughState && ! std::isfinite (hostile.value)))
                {
                    EXPECT_EQ (after, before) << "a non-finite value is ignored";
                    EXPECT_FALSE (stateOf (processor).parametersChanged.load()) << "and notifies nobody";
                }

                expectFiniteProcessing (processor);
                setParameter (processor, index, j_config.paramSpecs[index].defaultValue);
                expectSound (processor);
            }
        }
    }
}

// A NaN among the automation keeps the last finite value, however often it comes.
TEST (HostileValues, AutomationKeepsTheLastFiniteValue)
{
    BrimsoltAudioProcessor processor;
    auto* parameter = processor.valueTreeState.getParameter ("0");

    parameter->setValueNotifyingHost (0.75f);
    parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (parameter->getValue(), 0.75f);
    EXPECT_EQ (plainValue (processor, azimuthParameter), 90.0f);

    parameter->setValueNotifyingHost (0.25f);
    EXPECT_EQ (plainValue (processor, azimuthParameter), -90.0f);
}

//==============================================================================
// Values that reach the processing past the parameters, or tables of any content: the targets
// stay finite and inside their ranges, the current values recover, the output stays finite.
TEST (HostileValues, ProcessingDefendsItself)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    using Access = BrimsoltAudioProcessorTestAccess;

    struct Case
    {
        const char* name;
        std::function<void (BrimsoltAudioProcessor&)> spoil;
    };

    const Case cases[] = {
        { "raw parameter values not a number",
          [&] (BrimsoltAudioProcessor& p)
          {
              for (const auto& id : j_config.paramIds)
                  p.valueTreeState.getRawParameterValue (id)->store (nan);
              Access::parametersChanged (p) = true;
          } },
        { "raw parameter values huge",
          [&] (BrimsoltAudioProcessor& p)
          {
              for (const auto& id : j_config.paramIds)
                  p.valueTreeState.getRawParameterValue (id)->store (-1.0e30f);
              Access::parametersChanged (p) = true;
          } },
        { "tables not a number",
          [&] (BrimsoltAudioProcessor& p)
          {
              Access::filterTable (p).fill (nan);
              Access::volumeTable (p).fill (nan);
              Access::latencyTable (p).fill (inf);
              Access::parametersChanged (p) = true;
          } },
        { "current values not a number",
          [&] (BrimsoltAudioProcessor& p)
          {
              for (auto* bands : { &Access::currentLeft (p), &Access::currentRight (p) })
                  bands->fill ({ nan, inf, -inf });
              Access::currentLatency (p) = { nan, inf };
              Access::currentGain (p) = { nan, -inf };
              Access::currentMix (p) = nan;
              Access::ramping (p) = true;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrimsoltAudioProcessor processor;
        prepareAtWork (processor);
        c.spoil (processor);

        expectFiniteProcessing (processor, 200);

        for (const auto* bands : { &stateOf (processor).targetLeft, &stateOf (processor).targetRight })
            for (const auto& band : *bands)
                ASSERT_TRUE (std::isfinite (band.gainDb) && std::isfinite (band.frequencyHz) && std::isfinite (band.q));

        for (size_t ear = 0; ear < 2; ++ear)
        {
            EXPECT_TRUE (std::isfinite (stateOf (processor).targetGain[ear]) && stateOf (processor).targetGain[ear] >= 0.0f);
            EXPECT_TRUE (std::isfinite (stateOf (processor).targetLatency[ear]) && stateOf (processor).targetLatency[ear] >= 0.0f);
            EXPECT_TRUE (std::isfinite (stateOf (processor).currentLatency[ear]));
            EXPECT_TRUE (std::isfinite (stateOf (processor).currentGain[ear]));
        }

        EXPECT_TRUE (stateOf (processor).targetMix >= 0.0f && stateOf (processor).targetMix <= 1.0f);
        EXPECT_TRUE (std::isfinite (stateOf (processor).currentMix));

        // Sound again once the values are good: the tables from a new preparation, fresh parameters.
        processor.prepareToPlay (48000.0, sBlock);
        for (int index = 0; index < 5; ++index)
            setParameter (processor, index, j_config.paramSpecs[index].defaultValue + 1.0f);
        expectSound (processor);
    }
}

//==============================================================================
// One NaN sample costs only itself: the block comes through as if the sample were 0.
TEST (HostileValues, OneBadSampleCostsOnlyItself)
{
    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (bad);
        BrimsoltAudioProcessor processor, reference;

        for (auto* p : { &processor, &reference })
            prepareAtWork (*p);

        constexpr int length = 8192;
        constexpr int badIndex = 4000;
        auto poisoned = noise (length, 6);
        auto zeroed = poisoned;
        const auto original = poisoned;
        poisoned.setSample (0, badIndex, bad);
        poisoned.setSample (1, badIndex, bad);
        zeroed.setSample (0, badIndex, 0.0f);
        zeroed.setSample (1, badIndex, 0.0f);

        auto untouched = original;
        BrimsoltAudioProcessor clean;
        prepareAtWork (clean);
        processOnce (clean, untouched);
        processOnce (processor, poisoned);
        processOnce (reference, zeroed);

        ASSERT_TRUE (allFinite (poisoned));

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (poisoned.getSample (channel, i), zeroed.getSample (channel, i)) << "sample " << i;

            // Against the untouched input, only the filters' response to the missing sample differs:
            // a sample counts as lost where its error reaches a tenth of the ear's level (-20 dB).
            const auto audible = 0.1f * rmsOfChannel (untouched, channel);
            int lost = 0;
            for (int i = 0; i < length; ++i)
                lost += std::abs (poisoned.getSample (channel, i) - untouched.getSample (channel, i)) > audible ? 1 : 0;

            EXPECT_LE (lost, 48) << "channel " << channel;
            RecordProperty ("lostSamplesChannel" + std::to_string (channel), lost);
        }
    }
}

//==============================================================================
// Hosts prepare with a largest block of 0 before they know it; the processing still runs.
TEST (HostileValues, PreparationWithoutABlockSizeStillProcesses)
{
    for (const auto announced : { 0, -1, -512 })
    {
        for (const auto blockLength : { 64, 512, 3000 })
        {
            SCOPED_TRACE ("announced " + juce::String (announced) + ", blocks of " + juce::String (blockLength));
            BrimsoltAudioProcessor processor, reference;
            prepare (processor, 48000.0, announced);
            prepare (reference, 48000.0, blockLength);

            for (auto* p : { &processor, &reference })
            {
                setParameter (*p, azimuthParameter, 90.0f);
                setParameter (*p, mixParameter, 70.0f);
            }

            const auto input = noise (blockLength * 40, 3);
            const auto ours = render (processor, input, [&] (int) { return blockLength; });
            const auto theirs = render (reference, input, [&] (int) { return blockLength; });

            EXPECT_FALSE (stateOf (processor).parametersChanged.load()) << "the change flag is taken";
            EXPECT_TRUE (allFinite (ours));
            EXPECT_FALSE (bitIdentical (ours, input)) << "the blocks are processed, not passed dry";

            // Blocks up to the default size are processed as after a preparation with their size;
            // longer ones run in pieces of it.
            if (blockLength <= 512)
            {
                EXPECT_TRUE (bitIdentical (ours, theirs));
            }
        }
    }
}
