#include "FiniteAudioParameterFloat.h"

#include <cmath>

FiniteAudioParameterFloat::FiniteAudioParameterFloat (const juce::ParameterID& id, const juce::String& parameterName,
                                                      juce::NormalisableRange<float> valueRange, float defaultValue)
    : juce::AudioParameterFloat (id, parameterName, valueRange, defaultValue),
      lastFiniteValue (defaultValue)
{
}

// The framework stores the new value before it calls this, so a NaN is put back to the last
// finite value right away; the listeners, called afterwards, read the restored value.
void FiniteAudioParameterFloat::valueChanged (float newValue)
{
    if (std::isfinite (newValue))
    {
        lastFiniteValue.store (newValue);
        return;
    }

    auto& parameter = static_cast<juce::AudioProcessorParameter&> (*this);
    parameter.setValue (convertTo0to1 (lastFiniteValue.load()));
}
