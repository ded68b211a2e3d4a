/*
 * Checks what the processor tells its host: the bus layouts it accepts, its own buses, its fixed
 * answers and its parameters. The tests ask a freshly built processor directly, without preparing
 * it or running audio through it. One test goes round the plugin's own configuration and hands
 * made-up specs to createParameterLayout, with a bare host to hold the result, so that each kind
 * of parameter can be checked. The last one writes through the value tree state, follows the
 * shared parametersChanged flag and then destroys the processor.
 */
#include "PluginProcessor.h"
#include "ProcessorTestAccess.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// An empty list gives a direction without a bus. That differs from one bus holding a disabled set,
// and the cases below try both.
juce::AudioProcessor::BusesLayout makeLayout (std::initializer_list<Set> inputs, std::initializer_list<Set> outputs)
{
    juce::AudioProcessor::BusesLayout layout;
    for (const auto& set : inputs)
        layout.inputBuses.add (set);
    for (const auto& set : outputs)
        layout.outputBuses.add (set);
    return layout;
}
} // namespace

TEST (ProcessorBase, AcceptsOnlyStereoInWithStereoOut)
{
    // The name is only printed on failure, to tell which layout got the wrong answer.
    struct Case { const char* name; juce::AudioProcessor::BusesLayout layout; bool accepted; };
    const Case cases[] = {
        { "stereo to stereo", makeLayout ({ Set::stereo() }, { Set::stereo() }), true },
        { "mono to mono", makeLayout ({ Set::mono() }, { Set::mono() }), false },
        { "stereo to mono", makeLayout ({ Set::stereo() }, { Set::mono() }), false },
        { "mono to stereo", makeLayout ({ Set::mono() }, { Set::stereo() }), false },
        { "no input, stereo out", makeLayout ({}, { Set::stereo() }), false },
        { "5.1 to 5.1", makeLayout ({ Set::create5point1() }, { Set::create5point1() }), false },
        { "no buses", makeLayout ({}, {}), false },
        { "disabled to stereo", makeLayout ({ Set::disabled() }, { Set::stereo() }), false },
    };

    BrimsoltAudioProcessor processor;
    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (c.layout), c.accepted) << c.name;
}

TEST (ProcessorBase, DeclaresOneStereoInputAndOutput)
{
    BrimsoltAudioProcessor processor;
    // The counts are asserted rather than expected because getBus gives null for a bus that does
    // not exist, and its result is dereferenced below.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getCurrentLayout(), Set::stereo());
    EXPECT_EQ (processor.getBus (false, 0)->getCurrentLayout(), Set::stereo());
}

TEST (ProcessorBase, FixedAnswers)
{
    BrimsoltAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Brimsolt");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    // Zero although the parameter named "Latency" starts at 100: a new processor reports no delay
    // to the host.
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    // Both calls come before the questions, so the answers show that neither leaves a trace: 3 is
    // not a valid index when there is one program, and the new name is not kept.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // Indices outside the single program, here -1 and 7, get the same name as index 0.
    for (int index : { -1, 0, 7 })
        EXPECT_EQ (processor.getProgramName (index), "Brimsolt") << index;
}

TEST (ProcessorBase, MakesFiveContinuousParametersFromTheConfiguration)
{
    struct Expected { const char* id; const char* name; float start, end, defaultValue; };
    // The row number is also the parameter's position in the host's list, so reordering the
    // parameters fails here even if each ID keeps its range.
    const Expected expected[] = {
        { "0", "Azimuth", -180.0f, 180.0f, 0.0f },
        { "1", "Latency", 0.0f, 150.0f, 100.0f },
        { "2", "Volume", 0.0f, 150.0f, 100.0f },
        { "3", "Filter", 0.0f, 150.0f, 100.0f },
        { "4", "Mix", 0.0f, 100.0f, 100.0f },
    };

    BrimsoltAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Must stop the test on a mismatch, since the loop indexes five entries.
    ASSERT_EQ (parameters.size(), 5);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (expected[i].name);
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (parameters[i]);
        // Null if the parameter is of another kind, such as a choice; the checks below need the
        // float type.
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), expected[i].id);
        EXPECT_EQ (parameter->getName (100), expected[i].name);
        EXPECT_EQ (parameter->range.start, expected[i].start);
        EXPECT_EQ (parameter->range.end, expected[i].end);
        EXPECT_EQ (parameter->range.interval, 0.01f);
        EXPECT_EQ (parameter->range.skew, 1.0f);
        EXPECT_EQ (parameter->get(), expected[i].defaultValue);
        // getDefaultValue works on the normalised scale, so it is converted back: for Azimuth 0.5
        // becomes -180 + 0.5 * 360 = 0. It is called through the base class because
        // AudioParameterFloat keeps its override private.
        EXPECT_EQ (parameter->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (parameter)->getDefaultValue()), expected[i].defaultValue);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_TRUE (parameter->isAutomatable());
        // The text has two decimals, so a default of 100 reads "100.00".
        EXPECT_EQ (parameter->getCurrentValueAsText(), juce::String (expected[i].defaultValue, 2));
        // Compares pointers: the ID must lead to the very object found by position.
        EXPECT_EQ (processor.valueTreeState.getParameter (expected[i].id), parameter);
    }
}

TEST (ProcessorBase, ParameterLayoutFollowsKinds)
{
    ParameterSpec continuous;
    continuous.kind = 0;
    continuous.start = 0.0f;
    continuous.end = 10.0f;
    continuous.interval = 0.5f;
    continuous.defaultValue = 2.5f;

    // Differs from its neighbours in the kind alone, so nothing else can explain why it yields no
    // parameter.
    ParameterSpec none = continuous;
    none.kind = 2;

    ParameterSpec choice;
    choice.kind = 1;
    choice.choices = { "Low", "Mid", "High" };
    choice.defaultIndex = 2;

    // IDs, names and specs are matched by position, and the 4 passed below is their common length.
    const juce::String ids[] = { "a", "b", "c", "d" };
    const char* names[] = { "First", "Skipped", "Third", "Choice" };
    const ParameterSpec specs[] = { continuous, none, continuous, choice };

    // The value tree state needs a processor to own its parameters. This one supplies just the
    // overrides the base class demands; their answers play no part in the test.
    struct Host : juce::AudioProcessor
    {
        const juce::String getName() const override { return {}; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        using juce::AudioProcessor::processBlock;
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    } host;

    // Declared after host, so it is destroyed first, while the processor it refers to still
    // exists.
    juce::AudioProcessorValueTreeState state (host, nullptr, "T",
                                              CommonAudioProcessor::createParameterLayout (ids, names, specs, 4));

    const auto& parameters = host.getParameters();
    // Four specs give three parameters. The skipped one leaves no gap, so "c", third among the
    // specs, is at index 1.
    ASSERT_EQ (parameters.size(), 3);
    EXPECT_EQ (state.getParameter ("b"), nullptr);
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[0])->getParameterID(), "a");
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[1])->getParameterID(), "c");

    auto* choiceParameter = dynamic_cast<juce::AudioParameterChoice*> (parameters[2]);
    ASSERT_NE (choiceParameter, nullptr);
    EXPECT_EQ (choiceParameter->choices, juce::StringArray ({ "Low", "Mid", "High" }));
    EXPECT_EQ (choiceParameter->getIndex(), 2);
    EXPECT_EQ (choiceParameter->getCurrentValueAsText(), "High");
}

TEST (ProcessorBase, ParameterListenersComeAndGoWithTheProcessor)
{
    using Access = BrimsoltAudioProcessorTestAccess;
    auto processor = std::make_unique<BrimsoltAudioProcessor>();
    EXPECT_FALSE (processor->getProcessingState().parametersChanged.load());

    // Called directly with an unknown ID: the flag goes up whatever the ID is.
    processor->parameterChanged ("not a parameter", 0.0f);
    // The exchange also lowers the flag. With a plain load, the check after the mix changes could
    // pass on this leftover.
    EXPECT_TRUE (Access::parametersChanged (*processor).exchange (false));

    auto* mix = processor->valueTreeState.getParameter ("4");
    // Takes normalised values, so Mix moves from its default of 100 to 25 and then 50. Two changes
    // leave one raised flag, not a count.
    mix->setValueNotifyingHost (0.25f);
    mix->setValueNotifyingHost (0.5f);
    EXPECT_TRUE (Access::parametersChanged (*processor).exchange (false));
    EXPECT_FALSE (processor->getProcessingState().parametersChanged.load());

    // Must leave no dangling listener behind: ASan and a debug build's leak detector watch this,
    // and in every build RealTimeSafety.ADestroyedProcessorGivesBackEveryBlockItTook checks that
    // a destroyed processor gives back every block, its listener registrations among them.
    processor.reset();
}
