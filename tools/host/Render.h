#pragma once

#include "HostedPlugin.h"

#include <functional>

// Offline rendering through a hosted plug-in, with fixed parameter values and linear ramps.
namespace Render
{
struct ParameterValue
{
    juce::String name;
    float value = 0.0f;
};

struct ParameterRamp
{
    juce::String name;
    float from = 0.0f;
    float to = 0.0f;
};

struct Settings
{
    std::vector<ParameterValue> fixed;
    std::vector<ParameterValue> normalised;    // handed to the parameter as they are, before the first block
    std::vector<ParameterRamp> ramps;          // moved once per block, from the first block to the last
    std::function<void (double)> progress;     // called with the fraction done, from 0 to 1
};

// "pink": pink-noise bursts (250 ms on, 250 ms off); "impulse": one sample of 1 at the start;
// "sine": 1 kHz at -12 dBFS. Always stereo, identical in both channels, fixed seed.
juce::AudioBuffer<float> makeTestSignal (const juce::String& kind, double sampleRate, double seconds);

// Returns an empty string on success, otherwise what went wrong.
juce::String render (HostedPlugin& plugin, const juce::AudioBuffer<float>& input, const Settings& settings,
                     juce::AudioBuffer<float>& output);

bool readWav (const juce::File& file, juce::AudioBuffer<float>& stereo, double& sampleRate, juce::String& error);
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, juce::String& error);
} // namespace Render
