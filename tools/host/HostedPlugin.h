#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// One VST3 plug-in loaded from its bundle through the framework's VST3 hosting, as a host loads it.
// Parameters are addressed by their display names, because the host sees VST3 parameter numbers.
class HostedPlugin
{
public:
    static std::unique_ptr<HostedPlugin> load (const juce::File& bundle, double sampleRate, int blockSize,
                                               juce::String& error);

    juce::AudioPluginInstance& instance() { return *plugin; }
    const juce::PluginDescription& description() const { return pluginDescription; }
    double sampleRate() const { return rate; }
    int blockSize() const { return maximumBlockSize; }

    juce::AudioProcessorParameter* findParameter (const juce::String& name) const;

    // Sets a parameter from a plain value in its own units (e.g. -90 for the azimuth), through the
    // plug-in's own text parsing. Returns false when no parameter has that name.
    bool setParameter (const juce::String& name, float plainValue);
    float normalisedValue (const juce::String& name) const;
    juce::String valueText (const juce::String& name) const;

    // Processes one block in place; blocks longer than the prepared size are split.
    void process (juce::AudioBuffer<float>& buffer);

    bool saveComponentState (juce::MemoryBlock& state);
    bool restoreComponentState (const juce::MemoryBlock& state);

    ~HostedPlugin();

private:
    HostedPlugin() = default;

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::PluginDescription pluginDescription;
    double rate = 48000.0;
    int maximumBlockSize = 512;
    juce::MidiBuffer midi;
};
