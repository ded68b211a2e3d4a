#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The raw VST3 component state of a hosted plug-in: the bytes a host stores in its session,
// read and written through IComponent::getState / setState.
namespace ComponentState
{
bool save (juce::AudioPluginInstance& instance, juce::MemoryBlock& state);
bool restore (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state);
} // namespace ComponentState
