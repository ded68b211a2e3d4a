#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// One parameter entry of the configuration record.
struct ParameterSpec
{
    int kind = 0; // 0 continuous, 1 choice, anything else: no parameter
    float start = 0.0f;
    float end = 1.0f;
    float interval = 0.0f;
    std::vector<const char*> choices;
    float defaultValue = 0.0f;
    int defaultIndex = 0;
};

// Everything product-specific that the product-independent classes read.
// Built once during static initialisation and never written afterwards.
struct jproj_config
{
    jproj_config();
    ~jproj_config();

    std::vector<unsigned long> sliderPositions;
    ParameterSpec paramSpecs[5];
    std::vector<float> paramDefaults;
    std::vector<int> sliderSizes;
    std::vector<const char*> paramNames;
    std::vector<juce::String> paramIds;
    std::vector<juce::String> sliderStyles;
    std::vector<const char*> buttonImages;
    std::vector<int> buttonImageSizes;
    std::vector<const char*> buttonOverlayImages;
    std::vector<int> buttonOverlayImageSizes;
    std::vector<bool> buttonToggleable;
    std::vector<int> buttonPositions;
    std::vector<int> buttonSizes;
    std::vector<float> buttonImageScales;
    juce::Colour backgroundTopColour;
    juce::Colour backgroundBottomColour;
    juce::Colour backgroundBottomGlowColour;
    juce::Colour backgroundTopGlowColour;
    juce::Colour backgroundTopEdgeGlowColour;
    juce::Colour knobColours[3];
    juce::Colour sliderShadowColours[5];
    juce::Colour rectInnerColour;
    float valueFillAlpha;
    juce::Colour valueFillStartColour;
    juce::Colour valueFillEndColour;
};

extern const jproj_config j_config;

// Product-independent processor: buses, parameters from the configuration,
// the parameter state tree, fixed answers to the host and the state block.
class CommonAudioProcessor : public juce::AudioProcessor
{
public:
    CommonAudioProcessor();
    ~CommonAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Builds the parameter layout from a list of specs; exposed so that other
    // configurations (kinds other than 0 and 1 among them) can be checked.
    static juce::AudioProcessorValueTreeState::ParameterLayout
        createParameterLayout (const juce::String* ids, const char* const* names,
                               const ParameterSpec* specs, int count);

    juce::AudioProcessorValueTreeState valueTreeState;

private:
    void keepCurrentValuesForNonFinite (juce::ValueTree& restored);
    void keepParametersMissingFrom (juce::ValueTree& restored);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommonAudioProcessor)
};
