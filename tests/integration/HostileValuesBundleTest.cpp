// Hostile values through the built bundle, as a host hands them over: non-finite and huge
// normalised values as automation, a stored project whose values read "nan" or "inf", and the
// same through the host tool. The host never dies and the plug-in always sounds again.

#include "BundleFixture.h"
#include "Render.h"
#include "StateAndSignalChecks.h"

#include <cstring>
#include <limits>

namespace
{
// The position of a name is its id in the saved state: Azimuth is 0 and Mix is 4.
// stateWithValueText relies on this order.
const char* const sParameterNames[] = { "Azimuth", "Latency", "Volume", "Filter", "Mix" };

// The last value is finite but below the smallest normal float, about 1.2e-38, so it covers
// denormals.
const float sHostileNormalisedValues[] = { std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity(),
                                           -std::numeric_limits<float>::infinity(),
                                           1.0e30f, -1.0e30f, 1.0e-40f };

const char* const sHostileStateTexts[] = { "nan", "inf", "-inf", "1e30", "-1e30", "1e-40" };

juce::AudioBuffer<float> pinkNoise (HostedPlugin& plugin, double seconds)
{
    return Render::makeTestSignal ("pink", plugin.sampleRate(), seconds);
}

using state_and_signal::allFinite;

// Half a second of pink noise bursts: finite, and when `expectSound`, both ears carry sound.
void expectOutput (HostedPlugin& plugin, bool expectSound)
{
    auto buffer = pinkNoise (plugin, 0.5);
    plugin.process (buffer);
    // ASSERT leaves only this helper: after a non-finite sample the level check is skipped, but
    // the calling test goes on.
    ASSERT_TRUE (allFinite (buffer));

    if (expectSound)
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_GT (buffer.getRMSLevel (channel, 0, buffer.getNumSamples()), 1.0e-3f) << "channel " << channel;
}

// The saved component state with one parameter's value text replaced; the length field follows.
juce::MemoryBlock stateWithValueText (HostedPlugin& plugin, const juce::String& name, const juce::String& valueText)
{
    // EXPECT is used because ASSERT needs a function that returns void. The offsets below take a
    // complete state for granted: length at 4, text from 8.
    juce::MemoryBlock state;
    EXPECT_TRUE (plugin.saveComponentState (state));
    const auto* bytes = static_cast<const char*> (state.getData());
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    auto text = juce::String::fromUTF8 (bytes + 8, length);

    int index = 0;
    // The last name is not compared, so a name that is not among the first four is treated as Mix.
    while (index < 4 && name != sParameterNames[index])
        ++index;

    const auto id = juce::String (index);
    const auto attribute = "<PARAM id=\"" + id + "\" value=\"";
    // start is the first character after the opening quote, and the replaced section runs up to
    // the closing quote. For Filter the id searched for is 3.
    const auto start = text.indexOf (attribute) + attribute.length();
    text = text.replaceSection (start, text.indexOf (start, "\"") - start, valueText);

    juce::MemoryBlock patched;
    juce::MemoryOutputStream out (patched, false);
    out.write (bytes, 4);
    // The length counts the UTF-8 bytes of the new text: turning a four-character value into nan
    // makes 300 into 299.
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // The tail starts with the zero byte that ended the old text, so terminator and trailer are
    // carried over unchanged.
    out.write (bytes + 8 + length, state.getSize() - 8 - (size_t) length);
    // The stream may leave spare room in the block; flushing trims it to the bytes written before
    // it is returned.
    out.flush();
    return patched;
}

juce::File scratchFile (const juce::String& name)
{
    auto dir = juce::File (BRIMSOLT_TEST_ARTEFACTS_DIR).getChildFile ("hostile-values");
    dir.createDirectory();
    return dir.getChildFile (name);
}

// Runs the host tool; returns its exit code, or -1 when it did not finish, and what it printed.
int runHostTool (const juce::StringArray& arguments, juce::String& printed)
{
    juce::ChildProcess process;
    juce::StringArray command { BRIMSOLT_HOST_TOOL };
    command.addArray (arguments);

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return -1;

    // Reading comes before waiting, because a tool that fills the pipe would otherwise block and
    // never finish. The 60 seconds therefore count from the end of the output.
    printed = process.readAllProcessOutput();
    return process.waitForProcessToFinish (60000) ? (int) process.getExitCode() : -1;
}
} // namespace

TEST (HostileValuesBundle, AutomationWithAnyValue)
{
    // One instance takes all 30 pairs of parameter and value in turn, so damage that outlasts a
    // bad value shows in the passes after it.
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);

    for (const auto* name : sParameterNames)
    {
        for (const auto value : sHostileNormalisedValues)
        {
            SCOPED_TRACE (juce::String (name) + " normalised " + juce::String (value));
            auto* parameter = plugin->findParameter (name);
            ASSERT_NE (parameter, nullptr);
            parameter->setValueNotifyingHost (value);
            // Silence is accepted while the hostile value is set; only finite samples are
            // required.
            expectOutput (*plugin, false);

            // An ordinary value for the same parameter must bring the sound back, and it gives the
            // next pass a working start.
            plugin->setParameter (name, juce::String (name) == "Azimuth" ? 30.0f : 100.0f);
            expectOutput (*plugin, true);
        }
    }
}

TEST (HostileValuesBundle, StoredProjectWithAnyValue)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->setParameter ("Azimuth", 45.0f);
    deliverParameterChanges (*plugin);

    for (const auto* name : sParameterNames)
    {
        for (const auto* text : sHostileStateTexts)
        {
            SCOPED_TRACE (juce::String (name) + " = " + text);
            // This must be read before the restore. The patched state is made from the plug-in's
            // current one and differs only in this parameter's text.
            const auto before = plugin->valueText (name);
            ASSERT_TRUE (plugin->restoreComponentState (stateWithValueText (*plugin, name, text)));

            // This covers nan, inf and -inf. 1e30 fits in a float, so the huge and tiny numbers
            // may change the value and are not compared.
            if (! std::isfinite (juce::String (text).getFloatValue()))
                EXPECT_EQ (plugin->valueText (name), before) << "a non-finite value keeps the current one";

            expectOutput (*plugin, false);
            plugin->setParameter (name, juce::String (name) == "Azimuth" ? 45.0f : 100.0f);
            expectOutput (*plugin, true);
        }
    }
}

// The host tool as a user runs it: automation values "nan" and "inf", and a project file that
// holds "nan" for every parameter. The tool finishes normally and writes a sounding file.
TEST (HostileValuesBundle, HostToolRendersThroughHostileValues)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    auto state = stateWithValueText (*plugin, "Azimuth", "nan");
    plugin->restoreComponentState (state);

    for (const auto* name : sParameterNames)
    {
        if (juce::String (name) != "Azimuth")
        {
            state = stateWithValueText (*plugin, name, "nan");
            plugin->restoreComponentState (state);
        }
    }

    const auto stateFile = scratchFile ("all-nan.state");
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    const juce::StringArray runs[] = {
        { "--set-normalised", "Azimuth=nan", "--set-normalised", "Latency=nan", "--set-normalised", "Volume=inf",
          "--set-normalised", "Filter=-inf", "--set-normalised", "Mix=nan" },
        { "--load-state", stateFile.getFullPathName() },
        { "--block", "64", "--rate", "96000", "--set-normalised", "Azimuth=nan", "--set-normalised", "Mix=1e30" },
    };

    for (const auto& run : runs)
    {
        SCOPED_TRACE (run.joinIntoString (" "));
        const auto output = scratchFile ("render.wav");
        juce::StringArray arguments { "render", BRIMSOLT_VST3_BUNDLE, "--out", output.getFullPathName(),
                                      "--signal", "pink", "--seconds", "1" };
        arguments.addArray (run);
        juce::String printed;
        ASSERT_EQ (runHostTool (arguments, printed), 0) << printed;

        juce::AudioBuffer<float> rendered;
        double rate = 0.0;
        juce::String error;
        ASSERT_TRUE (Render::readWav (output, rendered, rate, error)) << error;
        // A NaN level fails here too, since an ordered comparison with NaN is false.
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_GT (rendered.getRMSLevel (channel, 0, rendered.getNumSamples()), 1.0e-3f) << "channel " << channel;
    }
}
