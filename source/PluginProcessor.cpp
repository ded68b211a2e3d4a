#include "PluginProcessor.h"

#include "BinaryResources.h"

BrimsoltAudioProcessor::BrimsoltAudioProcessor()
{
    for (const auto& id : j_config.paramIds)
        valueTreeState.addParameterListener (id, this);

    for (auto* bands : { &currentLeft, &targetLeft, &currentRight, &targetRight, &scratch })
        bands->fill ({ 0.0f, 0.0f, 0.0f });
}

BrimsoltAudioProcessor::~BrimsoltAudioProcessor()
{
    for (const auto& id : j_config.paramIds)
        valueTreeState.removeParameterListener (id, this);
}

void BrimsoltAudioProcessor::parameterChanged (const juce::String&, float)
{
    parametersChanged.store (true);
}

void BrimsoltAudioProcessor::prepareToPlay (double, int)
{
    parametersChanged.store (true);
}

void BrimsoltAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
}

void BrimsoltAudioProcessor::setTargetStereoFilterParameters() {}

void BrimsoltAudioProcessor::getFilterDesignParamtersContinousAzimuth (float, BandArray&) {}

void BrimsoltAudioProcessor::calculateLowShelf2FilterCoefficients (float, float, float, Filter*) {}

void BrimsoltAudioProcessor::calculateHighShelf2FilterCoefficients (float, float, float, Filter*) {}

void BrimsoltAudioProcessor::calculatePeak2FilterCoefficients (float, float, float, float, Filter*) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrimsoltAudioProcessor();
}
