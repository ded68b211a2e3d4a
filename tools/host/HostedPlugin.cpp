/*
 * Loads a VST3 bundle, prepares it for stereo playback and then drives it: parameters by display
 * name, audio in pieces of the prepared size, and state through ComponentState. Everything after
 * loading works on the one plug-in instance, so load is the only way to get an object and hands
 * out none without an instance. The rate and block size given there stay fixed, and process relies
 * on that size.
 */
#include "HostedPlugin.h"

#include "ComponentState.h"
#include "ModuleFacts.h"

namespace
{
// The framework's Windows hosting opens the path it is given as the module DLL itself, so a bundle
// folder is replaced by the module inside it (Contents/x86_64-win/<name>.vst3). Elsewhere the
// framework finds the module inside the bundle on its own.
juce::String pathToScan (const juce::File& bundle)
{
   #if JUCE_WINDOWS
    // Only a folder is resolved; a path to a single module file passes through unchanged.
    if (bundle.isDirectory())
        return ModuleFacts::findModuleBinary (bundle).getFullPathName();
   #endif
    return bundle.getFullPathName();
}
} // namespace

std::unique_ptr<HostedPlugin> HostedPlugin::load (const juce::File& bundle, double sampleRate, int blockSize,
                                                  juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, pathToScan (bundle));

    if (types.isEmpty())
    {
        error = "no VST3 plug-in found in " + bundle.getFullPathName();
        return nullptr;
    }

    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<HostedPlugin> hosted (new HostedPlugin());
    // The first type found is taken. It is copied because the array deletes its descriptions when
    // load returns.
    hosted->pluginDescription = *types.getFirst();
    hosted->plugin = format.createInstanceFromDescription (hosted->pluginDescription, sampleRate, blockSize, error);

    if (hosted->plugin == nullptr)
        return nullptr;

    hosted->rate = sampleRate;
    hosted->maximumBlockSize = blockSize;
    // Buses and channel layout must be settled before prepareToPlay, which sets the plug-in up for
    // them.
    hosted->plugin->enableAllBuses();
    hosted->plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    hosted->plugin->prepareToPlay (sampleRate, blockSize);
    return hosted;
}

HostedPlugin::~HostedPlugin()
{
    // The pointer is null when creating the instance failed in load.
    if (plugin != nullptr)
        plugin->releaseResources();
}

juce::AudioProcessorParameter* HostedPlugin::findParameter (const juce::String& name) const
{
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (256) == name)
            return parameter;

    return nullptr;
}

bool HostedPlugin::setParameter (const juce::String& name, float plainValue)
{
    auto* parameter = findParameter (name);
    if (parameter == nullptr)
        return false;

    // Bypass becomes a plain on or off at 0.5. Other values go through text with four decimals, so
    // -90 is parsed as "-90.0000".
    const auto normalised = name == "Bypass" ? (plainValue >= 0.5f ? 1.0f : 0.0f)
                                             : parameter->getValueForText (juce::String (plainValue, 4));
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
    return true;
}

float HostedPlugin::normalisedValue (const juce::String& name) const
{
    auto* parameter = findParameter (name);
    // Normalised values lie in 0 to 1, so -1 marks an unknown name.
    return parameter != nullptr ? parameter->getValue() : -1.0f;
}

juce::String HostedPlugin::valueText (const juce::String& name) const
{
    auto* parameter = findParameter (name);
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
}

void HostedPlugin::process (juce::AudioBuffer<float>& buffer)
{
    // With a prepared size of 512, 1200 samples run as 512, 512 and 176. The size must be at least
    // 1 for the loop to advance.
    for (int offset = 0; offset < buffer.getNumSamples(); offset += maximumBlockSize)
    {
        const auto length = juce::jmin (maximumBlockSize, buffer.getNumSamples() - offset);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), offset, length);
        // A plug-in may leave its own events in the buffer; they must not reach the next piece as
        // input.
        midi.clear();
        plugin->processBlock (piece, midi);
    }
}

bool HostedPlugin::saveComponentState (juce::MemoryBlock& state)
{
    return ComponentState::save (*plugin, state);
}

bool HostedPlugin::restoreComponentState (const juce::MemoryBlock& state)
{
    return ComponentState::restore (*plugin, state);
}
