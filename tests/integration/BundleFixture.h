#pragma once

#include "HostedPlugin.h"

#include <gtest/gtest.h>

// Loads the built bundle through the framework's VST3 hosting, as a host would.
inline juce::File builtBundle()
{
    return juce::File (BRIMSOLT_VST3_BUNDLE);
}

inline std::unique_ptr<HostedPlugin> loadBuiltPlugin (double sampleRate = 48000.0, int blockSize = 512)
{
    juce::String error;
    auto plugin = HostedPlugin::load (builtBundle(), sampleRate, blockSize, error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

// Runs one short block so that parameter changes queued by the host reach the plug-in.
inline void deliverParameterChanges (HostedPlugin& plugin)
{
    juce::AudioBuffer<float> silence (2, 16);
    silence.clear();
    plugin.process (silence);
}
