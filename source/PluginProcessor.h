#pragma once

#include "AzimuthTableLayout.h"
#include "BinauralCascade.h"
#include "FractionalDelay.h"
#include "EqualiserDesigner.h"
#include "LaneEqualiserDesigner.h"
#include "TransitionSmoothing.h"
#include "CommonPluginProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

// Places the input at an azimuth around the listener with binaural cues:
// per-ear equaliser above a 1 kHz crossover, ear level, ear delay and dry/wet mix.
class BrimsoltAudioProcessor : public CommonAudioProcessor,
                               public juce::AudioProcessorValueTreeState::Listener
{
public:
    struct FilterParameters
    {
        float gainDb = 0.0f;
        float frequencyHz = 0.0f;
        float q = 0.0f;
    };

    using BandArray = std::array<FilterParameters, 22>;
    using Filter = juce::dsp::IIR::Filter<float>;
    using DelayLine = FractionalDelay;

    BrimsoltAudioProcessor();
    ~BrimsoltAudioProcessor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using CommonAudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    void setTargetStereoFilterParameters();
    void getFilterDesignParamtersContinousAzimuth (float angle, BandArray& out);

    void calculateLowShelf2FilterCoefficients (float frequency, float gainDb, float sampleRate, Filter* filter);
    void calculateHighShelf2FilterCoefficients (float frequency, float gainDb, float sampleRate, Filter* filter);
    void calculatePeak2FilterCoefficients (float frequency, float q, float gainDb, float sampleRate, Filter* filter);

    // Samples per smoothing step at a sample rate: 32 at 192 kHz and above, 16 at exactly 96 kHz, else 8.
    static int subBlockLengthFor (double sampleRate) noexcept;

    // Crossover cut-off: 1 kHz, or just below half the sample rate at very low rates.
    static float crossoverCutoffFor (double sampleRate) noexcept;

    /** What tests and tools may observe of the processing, read-only: the tables, the targets, the
        values applied on the way to them, the delay lines, the change flag and the crossover filters.
        It refers to the processor's members, so it shows their present values whenever it is read.
    */
    struct ProcessingState
    {
        const std::array<float, AzimuthTableLayout::filterTableSize>& filterTable;
        const std::array<float, AzimuthTableLayout::numEntries>& volumeTable;
        const std::array<float, AzimuthTableLayout::numEntries>& latencyTable;
        const BandArray& currentLeft;
        const BandArray& targetLeft;
        const BandArray& currentRight;
        const BandArray& targetRight;
        const std::array<float, 2>& currentLatency;
        const std::array<float, 2>& targetLatency;
        const std::array<float, 2>& currentGain;
        const std::array<float, 2>& targetGain;
        const float& currentMix;
        const float& targetMix;
        const bool& ramping;
        const DelayLine& delayLeft;
        const DelayLine& delayRight;
        const std::atomic<bool>& parametersChanged;
        const Filter& hpL1;
        const Filter& hpR1;
        const Filter& lpL1;
        const Filter& lpR1;
        const Filter& hpL2;
        const Filter& hpR2;
        const Filter& lpL2;
        const Filter& lpR2;
    };

    ProcessingState getProcessingState() const noexcept;

private:
    // Tests plant fixture tables and faults, and raise or clear the change flag, through it.
    friend struct BrimsoltAudioProcessorTestAccess;

    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> lowBandBuffer;

    std::atomic<bool> parametersChanged { false };

    // The five parameters' values, looked up by id once.
    std::array<std::atomic<float>*, std::extent_v<decltype (jproj_config::paramSpecs)>> parameterValues {};

    // The crossover filters hold the coefficient sets of the crossover; the signal runs through
    // `cascade`, which takes their coefficients when the processor is prepared.
    Filter hpL1, hpR1, lpL1, lpR1, hpL2, hpR2, lpL2, lpR2;

    // Without the lane designs below: the 44 equaliser sections, designed from the current bands
    // of both ears whenever a band has moved; the designs go straight into `cascade`.
    EqualiserDesigner designer;

    // Where the cascade is pipelined and the processor has AVX2, the smoothing steps the bands of
    // both ears side by side in the pipeline's lanes and designs all of them at every step,
    // straight into the cascade; the band arrays take the lanes' values back at the end of every
    // piece.
    LaneEqualiserDesigner laneDesigner;
    bool designsInLanes = false;
    LaneEqualiserDesigner::BandLanes currentLanes {}, targetLanes {};

    // The state of every equaliser and crossover section. Stage k < 22 of an ear is its band k,
    // stages 22 and 23 its high-pass sections 1 and 2; its low band holds the low-pass sections.
    BinauralCascade cascade;

    // The largest block the internal buffers hold; longer blocks are processed in pieces.
    int preparedBlockSize = 0;

    std::array<float, AzimuthTableLayout::filterTableSize> filterTable {};
    std::array<float, AzimuthTableLayout::numEntries> volumeTable {};
    std::array<float, AzimuthTableLayout::numEntries> latencyTable {};

    BandArray currentLeft {};
    BandArray targetLeft {};
    BandArray currentRight {};
    BandArray targetRight {};
    BandArray scratch {};

    bool ramping = false;

    // True from the smoothing step in which every band reached its target until new targets.
    bool bandsAtTarget = false;

    // The capacity is derived from the latency table in prepareToPlay, so that the longest
    // delay the table and the Latency range can ask for still fits at 192 kHz.
    DelayLine delayLeft { 128 };
    DelayLine delayRight { 128 };

    std::array<float, 2> currentLatency { 0.0f, 0.0f };
    std::array<float, 2> targetLatency { 0.0f, 0.0f };
    std::array<float, 2> currentGain { 0.0f, 0.0f };
    std::array<float, 2> targetGain { 0.0f, 0.0f };
    float targetMix = 1.0f;
    float currentMix = 1.0f;

    void prepareDelayLines (double sampleRate, int samplesPerBlock);
    void prepareCrossover (double sampleRate);
    void processPiece (juce::AudioBuffer<float>& buffer);
    void processSubBlock (juce::AudioBuffer<float>& buffer, int numChannels, int offset, int length, int snapInterval);
    int processTransitionRun (juce::AudioBuffer<float>& buffer, int offset, int longestRun, int subBlock);
    void smoothingStep();
    bool stepAndDesignBands();
    bool stepAndDesignLanes();
    void designEqualisers();
    void loadCascadeCoefficients() noexcept;
    void keepTargetsFinite() noexcept;
    void resetSignalState();
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrimsoltAudioProcessor)
};
