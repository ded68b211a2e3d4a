// brimsolt-host: a small command-line VST3 host for checking, rendering through and opening a plug-in.

#include "ComponentState.h"
#include "HostedPlugin.h"
#include "ModuleFacts.h"
#include "Render.h"
#include "WindowManagerAtoms.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace
{
const char* sUsage = R"(usage:
  brimsolt-host info <bundle.vst3>
  brimsolt-host render <bundle.vst3> --out <file.wav> [--in <file.wav> | --signal pink|impulse|sine]
                [--seconds S] [--rate R] [--block N] [--set Name=value]... [--ramp Name=from:to]...
                [--set-normalised Name=value]... [--load-state <file>] [--save-state <file>]
      --set-normalised hands the value to the parameter as the host's normalised value, unchecked
      (nan and inf included), as automation would
  brimsolt-host editor <bundle.vst3> [--seconds S] [--set Name=value]...
      opens the plug-in's editor at the top-left corner of the screen for S seconds (default 10),
      then prints every parameter as Name=text
)";

// The command line without the program name: word 0 is the command, word 1 the bundle, and the
// options may follow in any order.
struct Arguments
{
    juce::StringArray words;

    juce::String option (const juce::String& name, const juce::String& fallback = {}) const
    {
        // Takes the word after the first occurrence of the name. A missing option, or one that is
        // the last word with nothing after it, gives the fallback.
        const auto index = words.indexOf (name);
        return index >= 0 && index + 1 < words.size() ? words[index + 1] : fallback;
    }

    // Collects the value of every occurrence in command line order, for options that may be
    // repeated. The loop stops one word early, so a name at the very end adds nothing.
    juce::StringArray options (const juce::String& name) const
    {
        juce::StringArray values;
        for (int i = 0; i + 1 < words.size(); ++i)
            if (words[i] == name)
                values.add (words[i + 1]);
        return values;
    }
};

// Returns the exit code 1 for the caller to pass on; wrong usage ends with 2 in main.
int fail (const juce::String& message)
{
    std::cerr << "brimsolt-host: " << message << std::endl;
    return 1;
}

juce::File fileArgument (const juce::String& path)
{
    // A relative path is resolved against the working directory, while an absolute one is taken as
    // it is.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Reads a number as C does, so that "nan", "inf" and "-inf" can be given too.
float parseNumber (const juce::String& text)
{
    return std::strtof (text.trim().toRawUTF8(), nullptr);
}

// Fills the three lists of settings and stops at the first malformed option with a message in
// error. The lists may then be partly filled, so callers must not use them after false. Whether a
// parameter of that name exists is not checked here, as no plug-in is loaded yet.
bool parseSettings (const Arguments& arguments, Render::Settings& settings, juce::String& error)
{
    for (const auto& text : arguments.options ("--set"))
    {
        if (! text.containsChar ('='))
        {
            error = "--set takes Name=value, not " + text;
            return false;
        }
        // Splits at the first "=", so "Azimuth=-90" gives the name Azimuth and the value -90. The
        // value is in the parameter's own units, unlike the normalised one below.
        settings.fixed.push_back ({ text.upToFirstOccurrenceOf ("=", false, false),
                                    text.fromFirstOccurrenceOf ("=", false, false).getFloatValue() });
    }

    for (const auto& text : arguments.options ("--set-normalised"))
    {
        if (! text.containsChar ('='))
        {
            error = "--set-normalised takes Name=value, not " + text;
            return false;
        }
        settings.normalised.push_back ({ text.upToFirstOccurrenceOf ("=", false, false),
                                         parseNumber (text.fromFirstOccurrenceOf ("=", false, false)) });
    }

    for (const auto& text : arguments.options ("--ramp"))
    {
        // Without a "=" this is empty, and the test below then rejects the option. The ":" is
        // looked for only after the "=", so one inside the name does not count. "Azimuth=-90:90"
        // gives -90 as the start and 90 as the end.
        const auto values = text.fromFirstOccurrenceOf ("=", false, false);
        if (! text.containsChar ('=') || ! values.containsChar (':'))
        {
            error = "--ramp takes Name=from:to, not " + text;
            return false;
        }
        settings.ramps.push_back ({ text.upToFirstOccurrenceOf ("=", false, false),
                                    values.upToFirstOccurrenceOf (":", false, false).getFloatValue(),
                                    values.fromFirstOccurrenceOf (":", false, false).getFloatValue() });
    }

    return true;
}

// Reports in two stages: first the facts ModuleFacts reads for the bundle, then what a loaded
// instance says about itself. If loading fails, the first part has already been printed.
int printInfo (const juce::File& bundle)
{
    ModuleFacts facts;
    juce::String error;
    if (! ModuleFacts::read (bundle, facts, error))
        return fail (error);

    std::cout << "factory vendor: " << facts.vendor << "\nfactory url: " << facts.url
              << "\nfactory email: " << facts.email << "\n";
    for (const auto& c : facts.classes)
        std::cout << "class: " << c.name << " | category " << c.category << " | sub-categories " << c.subCategories
                  << " | vendor " << c.vendor << " | version " << c.version << " | sdk " << c.sdkVersion
                  << " | cid " << c.classId << "\n";

    // The instance is prepared at 48000 Hz with blocks of 512, so a latency that depends on the
    // rate is shown for that setup.
    auto plugin = HostedPlugin::load (bundle, 48000.0, 512, error);
    if (plugin == nullptr)
        return fail (error);

    auto& instance = plugin->instance();
    for (auto isInput : { true, false })
        for (int i = 0; i < instance.getBusCount (isInput); ++i)
            std::cout << (isInput ? "input bus: " : "output bus: ") << instance.getBus (isInput, i)->getName() << " | "
                      << instance.getBus (isInput, i)->getCurrentLayout().getDescription() << "\n";

    std::cout << "midi in: " << (instance.acceptsMidi() ? "yes" : "no") << "\nmidi out: "
              << (instance.producesMidi() ? "yes" : "no") << "\ntail seconds: " << instance.getTailLengthSeconds()
              << "\nlatency samples: " << instance.getLatencySamples() << "\nprograms: " << instance.getNumPrograms();
    for (int i = 0; i < instance.getNumPrograms(); ++i)
        std::cout << "\nprogram " << i << ": " << instance.getProgramName (i);
    std::cout << "\n";

    for (auto* parameter : instance.getParameters())
        std::cout << "parameter: " << parameter->getName (256) << " | value " << parameter->getCurrentValueAsText()
                  << " | normalised " << parameter->getValue() << " | steps " << parameter->getNumSteps() << "\n";
    return 0;
}

int renderCommand (const juce::File& bundle, const Arguments& arguments)
{
    // The output path and the settings are checked before any audio is read or a plug-in loaded,
    // so a typing mistake fails at once.
    const auto outPath = arguments.option ("--out");
    if (outPath.isEmpty())
        return fail ("render needs --out <file.wav>");

    juce::String error;
    Render::Settings settings;
    if (! parseSettings (arguments, settings, error))
        return fail (error);

    // One variable holds the rate for the input, the plug-in and the written file, so the three
    // agree.
    double rate = arguments.option ("--rate", "48000").getDoubleValue();
    juce::AudioBuffer<float> input;

    if (const auto inPath = arguments.option ("--in"); inPath.isNotEmpty())
    {
        if (! Render::readWav (fileArgument (inPath), input, rate, error))
            return fail (error);
    }
    else
    {
        input = Render::makeTestSignal (arguments.option ("--signal", "pink"), rate,
                                        arguments.option ("--seconds", "8").getDoubleValue());
    }

    // Text that is not a number reads as 0 and is raised to 1. HostedPlugin::process advances by
    // this size, so it must never be 0.
    const auto blockSize = juce::jlimit (1, 65536, arguments.option ("--block", "512").getIntValue());
    auto plugin = HostedPlugin::load (bundle, rate, blockSize, error);
    if (plugin == nullptr)
        return fail (error);

    // The state is restored before the render receives the settings, so options on the command
    // line come on top of the stored state.
    if (const auto statePath = arguments.option ("--load-state"); statePath.isNotEmpty())
    {
        juce::MemoryBlock state;
        if (! fileArgument (statePath).loadFileAsData (state) || ! plugin->restoreComponentState (state))
            return fail ("cannot restore the state from " + statePath);
    }

    int lastPercent = -1;
    // Progress is shown only for input longer than two seconds.
    const bool showProgress = input.getNumSamples() > (int) (rate * 2.0);
    // The callback refers to local variables of this function, so settings must not be used for
    // rendering after it returns.
    settings.progress = [&] (double done)
    {
        const auto percent = (int) (done * 100.0);
        // Prints only when the percentage enters another group of five: 14 to 15 prints, 12 to 14
        // does not. As -1 / 5 is 0 in integer division, nothing appears below 5 percent. The
        // carriage return rewrites the same line on the error stream, which keeps standard output
        // free for the file name.
        if (showProgress && percent / 5 != lastPercent / 5)
            std::cerr << "\rrendering " << percent << " %" << std::flush;
        lastPercent = percent;
    };

    juce::AudioBuffer<float> output;
    if (const auto problem = Render::render (*plugin, input, settings, output); problem.isNotEmpty())
        return fail (problem);
    if (showProgress)
        std::cerr << std::endl;

    // Saved after rendering, so the file holds the state the render left behind, not the one it
    // started from.
    if (const auto statePath = arguments.option ("--save-state"); statePath.isNotEmpty())
    {
        juce::MemoryBlock state;
        if (! plugin->saveComponentState (state) || ! fileArgument (statePath).replaceWithData (state.getData(), state.getSize()))
            return fail ("cannot save the state to " + statePath);
    }

    const auto outFile = fileArgument (outPath);
    if (! Render::writeWav (outFile, output, rate, error))
        return fail (error);

    std::cout << outFile.getFullPathName() << std::endl;
    return 0;
}

// Applies only the plain --set values; ramps and normalised values are parsed by the same function
// but belong to rendering.
int editorCommand (const juce::File& bundle, const Arguments& arguments)
{
    juce::String error;
    Render::Settings settings;
    if (! parseSettings (arguments, settings, error))
        return fail (error);

    auto plugin = HostedPlugin::load (bundle, 48000.0, 512, error);
    if (plugin == nullptr)
        return fail (error);

    for (const auto& setting : settings.fixed)
        if (! plugin->setParameter (setting.name, setting.value))
            return fail ("no parameter named " + setting.name);

    // The caller owns the editor that createEditorIfNeeded returns, hence the unique_ptr. It is
    // declared after plugin, so on an early return it is also destroyed first.
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->instance().createEditorIfNeeded());
    if (editor == nullptr)
        return fail ("the plug-in has no editor");

    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    editor->toFront (true);
    std::cout << "editor open " << editor->getWidth() << "x" << editor->getHeight() << std::endl;

    // Seconds become milliseconds, so the default of 10 runs the loop for 10000. The editor can
    // paint and react to input only while messages are dispatched here.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (
        (int) (1000.0 * arguments.option ("--seconds", "10").getDoubleValue()));

    // The processor is told while the editor still exists, and the editor goes before the plug-in
    // it belongs to.
    plugin->instance().editorBeingDeleted (editor.get());
    editor.reset();

    // Read after the editor has closed, so changes made in it show up in the printed values.
    for (auto* parameter : plugin->instance().getParameters())
        std::cout << parameter->getName (256) << "=" << parameter->getCurrentValueAsText() << std::endl;
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // The framework looks its window-manager atoms up while it starts, so they must exist first.
    std::unique_ptr<WindowManagerAtoms> atoms;
    // Only this command opens a window. The raw argument is compared because the word list is not
    // filled until the framework has started.
    if (argc > 1 && std::strcmp (argv[1], "editor") == 0)
        atoms = std::make_unique<WindowManagerAtoms>();

    // Declared after atoms and therefore destroyed before them, so the atoms outlast the
    // framework's shutdown. The plug-ins live inside the command functions and are gone by then.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    Arguments arguments;
    for (int i = 1; i < argc; ++i)
        arguments.words.add (juce::String::fromUTF8 (argv[i]));

    if (arguments.words.size() < 2)
    {
        std::cerr << sUsage;
        return 2;
    }

    const auto command = arguments.words[0];
    const auto bundle = fileArgument (arguments.words[1]);
    // A bundle may be a folder or a single file; either passes this test.
    if (! bundle.exists())
        return fail ("no such bundle: " + bundle.getFullPathName());

    if (command == "info")
        return printInfo (bundle);
    if (command == "render")
        return renderCommand (bundle, arguments);
    if (command == "editor")
        return editorCommand (bundle, arguments);

    std::cerr << sUsage;
    return 2;
}
