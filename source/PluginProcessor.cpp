#include "PluginProcessor.h"
#include "ExactlyEqual.h"
#include "AzimuthTableLookup.h"
#include "FiniteBits.h"

#include "BinaryResources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <tuple>
#include <utility>

#if JUCE_MAC
 #include <os/log.h>
 #include <os/signpost.h>
#endif

//==============================================================================
namespace
{
constexpr int sNumBands = AzimuthTableLayout::numBands;

// The tables hold ear delays in samples at this rate; other rates scale them.
constexpr double sTableSampleRate = 48000.0;
// The delay lines hold the longest table delay at least up to this rate.
constexpr double sHighestPlannedSampleRate = 192000.0;

// The buffer size for a preparation that announces no usable largest block; longer blocks are
// processed in pieces of it.
constexpr int sDefaultBlockSize = 512;
// The rate taken for a preparation that announces no usable sample rate, and the highest rate
// accepted (the delay lines grow with the rate).
constexpr double sDefaultSampleRate = 48000.0;
constexpr double sHighestAcceptedSampleRate = 1536000.0;

constexpr float sCrossoverFrequency = 1000.0f;
constexpr double sLowestFullCrossoverRate = 2010.0;
constexpr float sLowRateCrossoverDivisor = 2.01f;

// Below this rate the design's 20 kHz clamp would reach or pass half the sample rate.
constexpr float sFullBandSampleRate = 44100.0f;
constexpr float sLowRateBandLimit = 0.45f;

#if JUCE_MAC
const os_log_t sLogger = os_log_create ("com.dravik.brimsolt", "PointsOfInterest");

// One "ProcessBlock" interval around a block. The signpost macros emit only for a valid id
// while the log is enabled, and ask for the enabled state again at the end of the interval.
struct ScopedProcessBlockTrace
{
    ScopedProcessBlockTrace() noexcept : id (os_signpost_id_generate (sLogger))
    {
        os_signpost_interval_begin (sLogger, id, "ProcessBlock");
    }

    ~ScopedProcessBlockTrace() noexcept
    {
        os_signpost_interval_end (sLogger, id, "ProcessBlock");
    }

    const os_signpost_id_t id;
};
#endif

// The two design inputs. K follows only the limited frequency and the rate, A only the gain.
float limitedBandFrequency (float frequency, float sampleRate) noexcept
{
    auto limitedFrequency = juce::jlimit (20.0f, 20000.0f, frequency);

    if (sampleRate < sFullBandSampleRate)
        limitedFrequency = juce::jmin (limitedFrequency, sLowRateBandLimit * sampleRate);

    return limitedFrequency;
}

float designK (float frequency, float sampleRate) noexcept
{
    const auto limitedFrequency = limitedBandFrequency (frequency, sampleRate);
    return (float) std::tan (juce::MathConstants<double>::pi * (double) limitedFrequency / (double) sampleRate);
}

float designA (float gainDb) noexcept
{
    const auto gain = juce::jlimit (-24.0f, 24.0f, gainDb);
    return std::pow (10.0f, gain / 20.0f);
}

constexpr float sRootTwo = 1.4142135f;

// Writes into the filter's own coefficient set, so no set is created or released here. A
// second-order set takes the values directly: the framework's six-value assignment would only
// multiply them by 1 / a0 = 1, which changes no value.
void install (BrimsoltAudioProcessor::Filter& filter, float b0, float b1, float b2, float a1, float a2) noexcept
{
    auto& set = *filter.coefficients;

    if (set.getFilterOrder() != 2)
    {
        set = std::array<float, 6> { b0, b1, b2, 1.0f, a1, a2 };
        return;
    }

    auto* raw = set.getRawCoefficients();
    raw[0] = b0;
    raw[1] = b1;
    raw[2] = b2;
    raw[3] = a1;
    raw[4] = a2;
}

void installLowShelf (BrimsoltAudioProcessor::Filter& filter, float a, float rootA, float k) noexcept
{
    const auto k2 = k * k;
    const auto s = rootA * sRootTwo;
    const auto den = 1.0f + sRootTwo * k + k2;

    install (filter,
             (1.0f + s * k + a * k2) / den,
             2.0f * (a * k2 - 1.0f) / den,
             (1.0f - s * k + a * k2) / den,
             2.0f * (k2 - 1.0f) / den,
             (1.0f - sRootTwo * k + k2) / den);
}

void installHighShelf (BrimsoltAudioProcessor::Filter& filter, float a, float rootA, float k) noexcept
{
    const auto k2 = k * k;
    const auto s = rootA * sRootTwo;
    const auto den = 1.0f + sRootTwo * k + k2;

    install (filter,
             (a + s * k + k2) / den,
             2.0f * (k2 - a) / den,
             (a - s * k + k2) / den,
             2.0f * (k2 - 1.0f) / den,
             (1.0f - sRootTwo * k + k2) / den);
}

void installPeak (BrimsoltAudioProcessor::Filter& filter, float a, float k, float q) noexcept
{
    const auto k2 = k * k;
    const auto limitedQ = juce::jlimit (0.5f, 10.0f, q);
    const auto den = 1.0f + (1.0f / limitedQ) * k + k2;
    const auto b1 = 2.0f * (k2 - 1.0f) / den;

    install (filter,
             (1.0f + (a / limitedQ) * k + k2) / den,
             b1,
             (1.0f - (a / limitedQ) * k + k2) / den,
             b1,
             (1.0f - (1.0f / limitedQ) * k + k2) / den);
}

void bandsToLanes (const BrimsoltAudioProcessor::BandArray& left, const BrimsoltAudioProcessor::BandArray& right,
                   LaneEqualiserDesigner::BandLanes& lanes) noexcept
{
    for (int ear = 0; ear < 2; ++ear)
    {
        const auto& bands = ear == 0 ? left : right;

        for (int band = 0; band < sNumBands; ++band)
        {
            const auto lane = (size_t) LaneEqualiserDesigner::laneOf (ear, band);
            lanes.gain[lane] = bands[(size_t) band].gainDb;
            lanes.frequency[lane] = bands[(size_t) band].frequencyHz;
            lanes.q[lane] = bands[(size_t) band].q;
        }
    }
}

void lanesToBands (const LaneEqualiserDesigner::BandLanes& lanes, BrimsoltAudioProcessor::BandArray& left,
                   BrimsoltAudioProcessor::BandArray& right) noexcept
{
    for (int ear = 0; ear < 2; ++ear)
    {
        auto& bands = ear == 0 ? left : right;

        for (int band = 0; band < sNumBands; ++band)
        {
            const auto lane = (size_t) LaneEqualiserDesigner::laneOf (ear, band);
            bands[(size_t) band] = { lanes.gain[lane], lanes.frequency[lane], lanes.q[lane] };
        }
    }
}

// high = high * gain + low * gain, as the gain of the high band followed by the addition of the
// gained low band: a gain of 1 leaves the high band as it is, a gain of 0 leaves silence.
void addBandsWithGain (float* high, const float* low, int length, float gain) noexcept
{
    if (exactlyEqual (gain, 0.0f))
    {
        std::fill (high, high + length, 0.0f);
        return;
    }

    for (int i = 0; i < length; ++i)
        high[i] = high[i] * gain + low[i] * gain;
}

void runDelay (BrimsoltAudioProcessor::DelayLine& delay, float* samples, int length) noexcept
{
    delay.process (samples, length);
}

// Replaces every NaN and infinity with 0, so that one bad sample costs only itself and the
// filters' response around it. Branch-free, so the loop costs next to nothing in the usual case.
void replaceNonFiniteWithZero (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0, n = buffer.getNumSamples(); i < n; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            const auto keep = (std::uint32_t) ((bits & 0x7f800000u) != 0x7f800000u);
            bits &= 0u - keep;
            std::memcpy (samples + i, &bits, sizeof (bits));
        }
    }
}

// True when any sample is a NaN or an infinity: their exponent bits are all set.
bool containsNonFinite (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    std::uint32_t found = 0;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        for (int i = 0, n = buffer.getNumSamples(); i < n; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            found |= (std::uint32_t) ((bits & 0x7f800000u) == 0x7f800000u);
        }
    }

    return found != 0;
}

// The parameters never hold a non-finite value; should one get through all the same, the
// processing takes the parameter's default, and any value is limited to the parameter's range.
float readParameter (const std::atomic<float>& parameterValue, int index)
{
    const auto& spec = j_config.paramSpecs[index];
    const auto value = parameterValue.load();
    return isFiniteBits (value) ? juce::jlimit (spec.start, spec.end, value) : spec.defaultValue;
}

// The delay for a line: inside [0, longest] samples, and 0 for a value that is not a number.
float delayWithinLine (float latency, float longest) noexcept
{
    return isFiniteBits (latency) ? juce::jlimit (0.0f, longest, latency) : 0.0f;
}

float finiteOr (float value, float fallback) noexcept
{
    return isFiniteBits (value) ? value : fallback;
}
} // namespace

//==============================================================================
BrimsoltAudioProcessor::BrimsoltAudioProcessor()
{
    for (const auto& id : j_config.paramIds)
        valueTreeState.addParameterListener (id, this);

    jassert (j_config.paramIds.size() == parameterValues.size());

    for (size_t i = 0; i < juce::jmin (parameterValues.size(), j_config.paramIds.size()); ++i)
        parameterValues[i] = valueTreeState.getRawParameterValue (j_config.paramIds[i]);

    for (auto* bands : { &currentLeft, &targetLeft, &currentRight, &targetRight, &scratch })
        bands->fill ({ 0.0f, 0.0f, 0.0f });

    designsInLanes = cascade.isPipelined() && laneDesigner.isVectorised();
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

//==============================================================================
int BrimsoltAudioProcessor::subBlockLengthFor (double sampleRate) noexcept
{
    if (sampleRate >= 192000.0)
        return 32;

    if (exactlyEqual (sampleRate, 96000.0))
        return 16;

    return 8;
}

float BrimsoltAudioProcessor::crossoverCutoffFor (double sampleRate) noexcept
{
    if (sampleRate >= sLowestFullCrossoverRate)
        return sCrossoverFrequency;

    return (float) (sampleRate / (double) sLowRateCrossoverDivisor);
}

void BrimsoltAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Hosts may prepare before they know the block size (0) and could pass anything as the rate.
    if (! (sampleRate > 0.0 && sampleRate <= sHighestAcceptedSampleRate))
        sampleRate = sDefaultSampleRate;

    if (samplesPerBlock <= 0)
        samplesPerBlock = sDefaultBlockSize;

    // Hosts record the rate before preparing; doing it here as well keeps a direct call consistent.
    setRateAndBufferSizeDetails (sampleRate, samplesPerBlock);

    cascade.reset();

    std::memcpy (filterTable.data(), BinaryResources::filter_bin, sizeof (filterTable));
    std::memcpy (volumeTable.data(), BinaryResources::volume_bin, sizeof (volumeTable));
    std::memcpy (latencyTable.data(), BinaryResources::latency_bin, sizeof (latencyTable));

    prepareDelayLines (sampleRate, samplesPerBlock);
    prepareCrossover (sampleRate);
    loadCascadeCoefficients();

    preparedBlockSize = juce::jmax (0, samplesPerBlock);

    for (auto* copy : { &dryBuffer, &lowBandBuffer })
    {
        copy->setSize (2, preparedBlockSize, false, false, true);
        copy->clear();
    }

    designer.prepare ((float) sampleRate);
    laneDesigner.prepare ((float) sampleRate);
    bandsAtTarget = false;

    setTargetStereoFilterParameters();
    parametersChanged.store (true);
}

void BrimsoltAudioProcessor::prepareDelayLines (double sampleRate, int samplesPerBlock)
{
    auto longestFigure = 0.0f;

    for (auto figure : latencyTable)
        longestFigure = juce::jmax (longestFigure, figure);

    const auto largestLatencyScale = (double) j_config.paramSpecs[1].end * 0.01;
    const auto plannedRate = juce::jmax (sampleRate, sHighestPlannedSampleRate);
    const auto capacity = (int) std::ceil ((double) longestFigure * largestLatencyScale * plannedRate / sTableSampleRate);

    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) juce::jmax (0, samplesPerBlock), 1 };

    for (auto* delay : { &delayLeft, &delayRight })
    {
        delay->setMaximumDelayInSamples (juce::jmax (1, capacity));
        delay->prepare (spec);
    }
}

void BrimsoltAudioProcessor::prepareCrossover (double sampleRate)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    const auto cutoff = crossoverCutoffFor (sampleRate);

    for (auto* filter : { &hpL1, &hpR1, &lpL1, &lpR1, &hpL2, &hpR2, &lpL2, &lpR2 })
        filter->reset();

    for (auto* filter : { &hpL1, &hpR1 })
        filter->coefficients = Coefficients::makeHighPass (sampleRate, cutoff);

    for (auto* filter : { &lpL1, &lpR1 })
        filter->coefficients = Coefficients::makeLowPass (sampleRate, cutoff);

    for (auto* filter : { &hpL2, &hpR2 })
        filter->coefficients = Coefficients::makeHighPass (sampleRate, cutoff);

    for (auto* filter : { &lpL2, &lpR2 })
        filter->coefficients = Coefficients::makeLowPass (sampleRate, cutoff);

    // Size the state for the new order here, so the first block does not have to.
    for (auto* filter : { &hpL1, &hpR1, &lpL1, &lpR1, &hpL2, &hpR2, &lpL2, &lpR2 })
        filter->reset();
}

//==============================================================================
void BrimsoltAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
   #if JUCE_MAC
    const ScopedProcessBlockTrace trace;
   #endif
    const juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    if (numSamples == 0 || buffer.getNumChannels() == 0 || preparedBlockSize == 0)
        return;

    if (parametersChanged.exchange (false))
    {
        setTargetStereoFilterParameters();
        ramping = true;
        bandsAtTarget = false;
    }

    if (numSamples <= preparedBlockSize)
    {
        processPiece (buffer);
        return;
    }

    // A block longer than announced is taken in pieces that the internal buffers hold. Whole
    // sub-blocks per piece keep the smoothing in step with an unbroken block.
    const auto subBlock = subBlockLengthFor (getSampleRate());
    const auto pieceLength = preparedBlockSize >= subBlock ? preparedBlockSize - preparedBlockSize % subBlock
                                                           : preparedBlockSize;

    for (int start = 0; start < numSamples; start += pieceLength)
    {
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                        start, juce::jmin (pieceLength, numSamples - start));
        processPiece (piece);
    }
}

void BrimsoltAudioProcessor::processPiece (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = juce::jmin (2, buffer.getNumChannels());

    replaceNonFiniteWithZero (buffer, numChannels);

    for (auto* copy : { &dryBuffer, &lowBandBuffer })
    {
        copy->setSize (numChannels, numSamples, false, false, true);

        for (int channel = 0; channel < numChannels; ++channel)
            copy->copyFrom (channel, 0, buffer, channel, 0, numSamples);
    }

    const auto subBlock = ramping ? juce::jmin (subBlockLengthFor (getSampleRate()), numSamples) : numSamples;
    const auto bandsInLanes = designsInLanes && ramping && ! bandsAtTarget;

    if (bandsInLanes)
        bandsToLanes (currentLeft, currentRight, currentLanes);

    // Once a step has found every value at its target, the sub-blocks left in the block take no
    // steps and share their settings; they run as one piece that snaps the filter states at the
    // end of every sub-block, as separate sub-blocks would.
    for (int offset = 0, length = 0; offset < numSamples; offset += length)
    {
        if (! ramping)
        {
            length = numSamples - offset;
            processSubBlock (buffer, numChannels, offset, length, subBlock < length ? subBlock : 0);
            break;
        }

        const auto longestRun = juce::jmin (numSamples - offset, BinauralCascade::maxTransitionSubBlocks * subBlock);

        if (numChannels == 2 && cascade.canProcessTransition (longestRun, subBlock))
        {
            length = processTransitionRun (buffer, offset, longestRun, subBlock);
            continue;
        }

        smoothingStep();
        length = juce::jmin (subBlock, numSamples - offset);
        processSubBlock (buffer, numChannels, offset, length, 0);
    }

    if (bandsInLanes)
        lanesToBands (currentLanes, currentLeft, currentRight);

    buffer.applyGain (currentMix);

    for (int channel = 0; channel < numChannels; ++channel)
        buffer.addFrom (channel, 0, dryBuffer, channel, 0, numSamples, 1.0f - currentMix);

    // The last resort: the block is lost, and the next smoothing steps put any non-finite
    // current value back to its target.
    if (containsNonFinite (buffer, numChannels))
    {
        buffer.clear();
        resetSignalState();
        ramping = true;
    }
}

void BrimsoltAudioProcessor::processSubBlock (juce::AudioBuffer<float>& buffer, int numChannels, int offset, int length,
                                              int snapInterval)
{
    const auto hasRight = numChannels > 1;

    cascade.process (buffer.getWritePointer (0, offset),
                     hasRight ? buffer.getWritePointer (1, offset) : nullptr,
                     lowBandBuffer.getWritePointer (0, offset),
                     hasRight ? lowBandBuffer.getWritePointer (1, offset) : nullptr,
                     length, snapInterval);

    for (int channel = 0; channel < numChannels; ++channel)
        addBandsWithGain (buffer.getWritePointer (channel, offset), lowBandBuffer.getReadPointer (channel, offset),
                          length, currentGain[(size_t) channel]);

    runDelay (delayLeft, buffer.getWritePointer (0, offset), length);

    if (hasRight)
        runDelay (delayRight, buffer.getWritePointer (1, offset), length);
}

// A run of sub-blocks of a transition in one pass of the cascade: the smoothing steps come
// first, each sub-block keeping its sections, ear gains and delays, then the samples run. The
// run ends soon after the step that finds every value at its target; the sub-blocks it still
// takes keep the last settings. Returns the length of the run.
int BrimsoltAudioProcessor::processTransitionRun (juce::AudioBuffer<float>& buffer, int offset, int longestRun, int subBlock)
{
    struct SubBlockSettings
    {
        std::array<float, 2> gain, delay;
    };

    std::array<SubBlockSettings, (size_t) BinauralCascade::maxTransitionSubBlocks> kept;
    auto numKept = 0;

    for (; numKept * subBlock < longestRun && ramping; ++numKept)
    {
        smoothingStep();
        cascade.keepTransitionSubBlock (numKept);
        kept[(size_t) numKept] = { currentGain, { delayLeft.getDelay(), delayRight.getDelay() } };
    }

    // What the run leaves of the piece runs at rest, deep in the pipeline where it is long enough.
    auto length = juce::jmin (numKept * subBlock, longestRun);

    while (! cascade.canProcessTransition (length, subBlock))
        length = juce::jmin (length + subBlock, longestRun);

    if (longestRun - length < BinauralCascade::shortestDeepRun)
        length = longestRun;

    cascade.processTransition (buffer.getWritePointer (0, offset), buffer.getWritePointer (1, offset),
                               lowBandBuffer.getWritePointer (0, offset), lowBandBuffer.getWritePointer (1, offset),
                               length, subBlock, numKept);

    for (int k = 0, start = 0; start < length; ++k, start += subBlock)
    {
        const auto& settings = kept[(size_t) k];
        const auto isLast = k == numKept - 1;
        const auto subLength = isLast ? length - start : juce::jmin (subBlock, length - start);

        delayLeft.setDelay (settings.delay[0]);
        delayRight.setDelay (settings.delay[1]);

        for (int channel = 0; channel < 2; ++channel)
            addBandsWithGain (buffer.getWritePointer (channel, offset + start), lowBandBuffer.getReadPointer (channel, offset + start),
                              subLength, settings.gain[(size_t) channel]);

        runDelay (delayLeft, buffer.getWritePointer (0, offset + start), subLength);
        runDelay (delayRight, buffer.getWritePointer (1, offset + start), subLength);

        if (isLast)
            break;
    }

    return length;
}

void BrimsoltAudioProcessor::loadCascadeCoefficients() noexcept
{
    const auto setEar = [this] (int stage, int ear, const Filter& filter)
    {
        const auto* c = filter.coefficients->getRawCoefficients();
        cascade.setEarSection (stage, ear, c[0], c[1], c[2], c[3], c[4]);
    };

    const auto setLow = [this] (int stage, int ear, const Filter& filter)
    {
        const auto* c = filter.coefficients->getRawCoefficients();
        cascade.setLowSection (stage, ear, c[0], c[1], c[2], c[3], c[4]);
    };

    setEar (sNumBands, 0, hpL1);
    setEar (sNumBands + 1, 0, hpL2);
    setEar (sNumBands, 1, hpR1);
    setEar (sNumBands + 1, 1, hpR2);

    setLow (0, 0, lpL1);
    setLow (1, 0, lpL2);
    setLow (0, 1, lpR1);
    setLow (1, 1, lpR2);
}

void BrimsoltAudioProcessor::smoothingStep()
{
    static_assert (sizeof (BandArray) == sizeof (float) * TransitionSmoothing::numBandValues, "bands are three packed floats");

    // Bands at their targets would step by nothing and keep their designs.
    if (! bandsAtTarget)
        bandsAtTarget = designsInLanes ? stepAndDesignLanes() : stepAndDesignBands();

    const TransitionSmoothing::DelayGainMix targets { targetLatency, targetGain, targetMix };
    TransitionSmoothing::DelayGainMix current { currentLatency, currentGain, currentMix };
    TransitionSmoothing::stepDelayGainMix (current, targets);

    currentLatency = current.latency;
    currentGain = current.gain;
    currentMix = current.mix;

    const auto longestDelay = (float) delayLeft.getMaximumDelayInSamples();
    delayLeft.setDelay (delayWithinLine (currentLatency[0], longestDelay));
    delayRight.setDelay (delayWithinLine (currentLatency[1], longestDelay));

    ramping = ! (bandsAtTarget && TransitionSmoothing::delayGainMixAtTarget (current, targets));
}

bool BrimsoltAudioProcessor::stepAndDesignBands()
{
    const auto reached = TransitionSmoothing::stepBothEars (&currentLeft[0].gainDb, &targetLeft[0].gainDb,
                                                            &currentRight[0].gainDb, &targetRight[0].gainDb);
    designEqualisers();
    return reached;
}

bool BrimsoltAudioProcessor::stepAndDesignLanes()
{
    static_assert (TransitionSmoothing::numBandLanes == LaneEqualiserDesigner::numLanes, "the smoothing steps every lane");
    const auto reached = TransitionSmoothing::stepBandLanes (currentLanes.gain, currentLanes.frequency, currentLanes.q,
                                                             targetLanes.gain, targetLanes.frequency, targetLanes.q);
    laneDesigner.design (currentLanes, cascade.getEqualiserLanes());
    return reached;
}

void BrimsoltAudioProcessor::designEqualisers()
{
    static_assert (sizeof (BandArray) == sizeof (float) * 3 * sNumBands, "bands are three packed floats");

    const auto numChanged = designer.design (&currentLeft[0].gainDb, &currentRight[0].gainDb);

    for (int i = 0; i < numChanged; ++i)
    {
        const auto lane = designer.getChanged (i);
        const auto ear = lane / sNumBands, band = lane % sNumBands;
        const auto section = designer.getSection (ear, band);
        cascade.setEarSection (band, ear, section.b0, section.b1, section.b2, section.a1, section.a2);
    }
}

// After a non-finite value, the filters and delay lines restart empty; the smoothing goes on.
void BrimsoltAudioProcessor::resetSignalState()
{
    for (auto* filter : { &hpL1, &hpR1, &lpL1, &lpR1, &hpL2, &hpR2, &lpL2, &lpR2 })
        filter->reset();

    cascade.reset();

    delayLeft.reset();
    delayRight.reset();
}

//==============================================================================
void BrimsoltAudioProcessor::setTargetStereoFilterParameters()
{
    using namespace AzimuthTableLookup;

    const auto azimuth = readParameter (*parameterValues[0], 0);
    const auto latency = readParameter (*parameterValues[1], 1);
    const auto volume = readParameter (*parameterValues[2], 2);
    const auto filterDepth = readParameter (*parameterValues[3], 3);
    const auto mix = readParameter (*parameterValues[4], 4);

    const auto angleLeft = leftEarAngle (azimuth);
    const auto angleRight = rightEarAngle (azimuth);

    getFilterDesignParamtersContinousAzimuth (angleLeft, targetLeft);
    getFilterDesignParamtersContinousAzimuth (angleRight, targetRight);

    scaleBandGains (&targetLeft[0].gainDb, filterDepth);
    scaleBandGains (&targetRight[0].gainDb, filterDepth);

    targetGain = earGains (lookUp (volumeTable, angleLeft), lookUp (volumeTable, angleRight), volume);

    const auto latencyScale = delayScale (latency);
    const auto rateScale = (float) (getSampleRate() / sTableSampleRate);
    targetLatency[0] = lookUp (latencyTable, angleLeft) * latencyScale * rateScale;
    targetLatency[1] = lookUp (latencyTable, angleRight) * latencyScale * rateScale;

    targetMix = mix * 0.01f;

    keepTargetsFinite();

    if (designsInLanes)
        bandsToLanes (targetLeft, targetRight, targetLanes);
}

// The parameters are finite and inside their ranges and the tables hold finite figures, so the
// targets are too; this keeps it so for tables of any content.
void BrimsoltAudioProcessor::keepTargetsFinite() noexcept
{
    AzimuthTableLookup::keepBandsFinite (&targetLeft[0].gainDb);
    AzimuthTableLookup::keepBandsFinite (&targetRight[0].gainDb);

    // A delay target beyond the line stays: the current delay follows it, the line applies its longest.
    constexpr auto largest = std::numeric_limits<float>::max();

    for (size_t ear = 0; ear < 2; ++ear)
    {
        targetGain[ear] = juce::jlimit (0.0f, largest, finiteOr (targetGain[ear], 1.0f));
        targetLatency[ear] = juce::jlimit (0.0f, largest, finiteOr (targetLatency[ear], 0.0f));
    }

    targetMix = juce::jlimit (0.0f, 1.0f, finiteOr (targetMix, 1.0f));
}

void BrimsoltAudioProcessor::getFilterDesignParamtersContinousAzimuth (float angle, BandArray& out)
{
    static_assert (sizeof (BandArray) == sizeof (float) * AzimuthTableLookup::numBandValues, "bands are three packed floats");
    AzimuthTableLookup::bandsAt (filterTable, angle, &scratch[0].gainDb, &out[0].gainDb);
}

BrimsoltAudioProcessor::ProcessingState BrimsoltAudioProcessor::getProcessingState() const noexcept
{
    return { filterTable, volumeTable, latencyTable,
             currentLeft, targetLeft, currentRight, targetRight,
             currentLatency, targetLatency, currentGain, targetGain,
             currentMix, targetMix, ramping, delayLeft, delayRight, parametersChanged,
             hpL1, hpR1, lpL1, lpR1, hpL2, hpR2, lpL2, lpR2 };
}

//==============================================================================
void BrimsoltAudioProcessor::calculateLowShelf2FilterCoefficients (float frequency, float gainDb, float sampleRate, Filter* filter)
{
    const auto a = designA (gainDb);
    installLowShelf (*filter, a, std::sqrt (a), designK (frequency, sampleRate));
}

void BrimsoltAudioProcessor::calculateHighShelf2FilterCoefficients (float frequency, float gainDb, float sampleRate, Filter* filter)
{
    const auto a = designA (gainDb);
    installHighShelf (*filter, a, std::sqrt (a), designK (frequency, sampleRate));
}

void BrimsoltAudioProcessor::calculatePeak2FilterCoefficients (float frequency, float q, float gainDb, float sampleRate, Filter* filter)
{
    installPeak (*filter, designA (gainDb), designK (frequency, sampleRate), q);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrimsoltAudioProcessor();
}
