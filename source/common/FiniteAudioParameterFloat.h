#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// A float parameter that never holds a NaN. A host may hand any number to a parameter; the
// framework turns a NaN into a NaN value, which would reach the processing. This parameter keeps
// its last finite value instead. (An infinite normalised value is limited to the range's ends by
// the framework before the parameter sees it, like any other value outside 0 to 1.)
class FiniteAudioParameterFloat : public juce::AudioParameterFloat
{
public:
    FiniteAudioParameterFloat (const juce::ParameterID& id, const juce::String& parameterName,
                               juce::NormalisableRange<float> valueRange, float defaultValue);

protected:
    void valueChanged (float newValue) override;

private:
    std::atomic<float> lastFiniteValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FiniteAudioParameterFloat)
};
