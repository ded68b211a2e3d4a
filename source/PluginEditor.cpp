#include "PluginProcessor.h"

juce::AudioProcessorEditor* BrimsoltAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
