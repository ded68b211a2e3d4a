#pragma once

#include "BiquadCascade.h"

#include <array>

/** The second-order sections of both ears: 24 on each ear's main path (22 equaliser bands, then
    two high-pass sections) and two on each ear's low band (the low-pass sections).

    Every section performs exactly the operations of juce::dsp::IIR::Filter<float> on a
    second-order set, in the same order and in single precision, and its state is snapped to zero
    with the framework's rule at the end of every process call, so the output and the state are
    the same, bit for bit, as running each section through its own framework filter, one after
    the other, over the same samples; on every machine.

    Where the processor has AVX2, the sections run as a pipeline in 8-float vectors, each section
    one sample behind the one before it: in step t section s works on sample t - s, so the 48
    sections of both ears fill six vectors (vector j holds sections j, 6 + j, 12 + j and 18 + j
    of both ears) that share no result within a step and run side by side. The two low-band
    sections of both ears run the same way in one 4-float vector. A call of n samples takes
    n + 23 steps. Short calls take a shallow pipeline instead: each ear's sections form four
    quarters of six, quarter q one sample behind the first, in n + 3 steps of six chained
    sections. A transition run (sub-blocks with sections of their own) puts quarter q one whole
    sub-block behind quarter q - 1, so that all lanes of a vector reach the end of a sub-block in
    the same step. Elsewhere the sections run through BiquadCascade.
*/
class BinauralCascade
{
public:
    static constexpr int numEarStages = 24;
    static constexpr int numLowStages = 2;

    enum class Engine
    {
        fastest,  ///< the pipeline where the processor has AVX2, else BiquadCascade
        portable  ///< always BiquadCascade
    };

    explicit BinauralCascade (Engine engine = Engine::fastest);

    /** True when the sections run as the vector pipeline. */
    bool isPipelined() const noexcept { return pipelined; }

    /** Sets section `stage` of an ear's main path (ear 0 left, 1 right): b0, b1, b2, a1, a2 of
        a set whose a0 is 1. */
    void setEarSection (int stage, int ear, float b0, float b1, float b2, float a1, float a2) noexcept;

    /** Sets section `stage` (0 or 1) of an ear's low band. */
    void setLowSection (int stage, int ear, float b0, float b1, float b2, float a1, float a2) noexcept;

    /** Clears the state of every section, as juce::dsp::IIR::Filter::reset() does. */
    void reset() noexcept;

    /** The two state values of a main-path or low-band section, in the framework's order. */
    std::array<float, 2> getEarState (int stage, int ear) const noexcept;
    std::array<float, 2> getLowState (int stage, int ear) const noexcept;

    /** Runs both ears in place over `numSamples` samples: `left` and `right` through their main
        paths, `lowLeft` and `lowRight` through their low bands. Null right channels leave the
        right ear's sections alone. With a `snapInterval` (a power of two), every section's state
        is also snapped each time the section has run that many samples of the call, so the call
        gives the same bits as a run of calls of that length. */
    void process (float* left, float* right, float* lowLeft, float* lowRight, int numSamples, int snapInterval = 0) noexcept;

    //==============================================================================
    /** A transition run: sub-blocks whose main-path sections change from one to the next, all run
        in one pass of the deep pipeline. After setting the sections of sub-block k (0, 1, 2, ...
        in order) call keepTransitionSubBlock (k); then
        processTransition() runs the samples. The result is the same, bit for bit, as setting
        each sub-block's sections and calling process() for that sub-block alone; sub-blocks
        after the last one kept keep its sections. Afterwards the sections set are the last kept.
    */
    static constexpr int maxTransitionSubBlocks = 64;

    /** Calls this long or longer take the deep pipeline, shorter ones the shallow one. */
    static constexpr int shortestDeepRun = 96;

    /** True when processTransition can take a stereo run of `numSamples` samples in sub-blocks
        of `subBlockLength` (8, 16 or 32, and a run long enough to fill the pipeline). */
    bool canProcessTransition (int numSamples, int subBlockLength) const noexcept;

    void keepTransitionSubBlock (int index) noexcept;
    void processTransition (float* left, float* right, float* lowLeft, float* lowRight, int numSamples, int subBlockLength,
                            int numKept) noexcept;

    //==============================================================================
    static constexpr int numVectors = numEarStages / 4;

    /** The main-path sections of both ears in the pipeline's lanes: [vector j][lane 2q + ear] is
        stage 6q + j of that ear. */
    struct alignas (32) SectionLanes
    {
        float b0[numVectors][8] {}, b1[numVectors][8] {}, b2[numVectors][8] {}, a1[numVectors][8] {}, a2[numVectors][8] {};
    };

    /** The main-path sections the next call runs with, for a designer to write the equaliser
        stages (0 to 21) of both ears straight in; the lanes of the high-pass stages must keep
        theirs. Only where the cascade is pipelined. */
    SectionLanes& getEqualiserLanes() noexcept;

private:
    using Sections = SectionLanes;

    // Vector j, lanes 2q and 2q + 1: section 6q + j of the left and the right ear.
    struct alignas (32) Pipeline : SectionLanes
    {
        float s1[numVectors][8] {}, s2[numVectors][8] {};

        // Lanes 2p and 2p + 1: low-band section p of the left and the right ear.
        float lowB0[4] {}, lowB1[4] {}, lowB2[4] {}, lowA1[4] {}, lowA2[4] {};
        float lowS1[4] {}, lowS2[4] {};
    };

    enum CascadeLane { leftLane, rightLane, lowLeftLane, lowRightLane };


    void processPipelined (float* left, float* right, float* lowLeft, float* lowRight, int numSamples, bool snap, int snapInterval) noexcept;
    void processDeep (float* left, float* right, float* lowLeft, float* lowRight, int numSamples, bool snap, int snapInterval) noexcept;
    void processShallow (float* left, float* right, float* lowLeft, float* lowRight, int numSamples, bool snap) noexcept;
    void processTransitionRun (float* left, float* right, float* lowLeft, float* lowRight, int numSamples, int subBlockLength,
                               int numKept) noexcept;
    void scatterSections (int subBlock, int lastSlot) noexcept;

    bool pipelined;
    bool snapsStates;
    Pipeline pipeline;

    // Slot k holds in the lanes of quarter q (stages 6q to 6q + 5) the sections of sub-block
    // k - q, so that every vector of the transition run reads one slot at a time. Quarter q of
    // the slots before slot q is never read: those lanes have no sample yet.
    std::array<Sections, (size_t) maxTransitionSubBlocks + 3> transitionSlots;
    BiquadCascade portableCascade { numEarStages };

    JUCE_LEAK_DETECTOR (BinauralCascade)
};

inline void BinauralCascade::setEarSection (int stage, int ear, float b0, float b1, float b2, float a1, float a2) noexcept
{
    jassert (juce::isPositiveAndBelow (stage, numEarStages) && juce::isPositiveAndBelow (ear, 2));

    if (! pipelined)
    {
        portableCascade.setSection (stage, ear, b0, b1, b2, a1, a2);
        return;
    }

    const auto vector = stage % numVectors;
    const auto lane = 2 * (stage / numVectors) + ear;
    pipeline.b0[vector][lane] = b0;
    pipeline.b1[vector][lane] = b1;
    pipeline.b2[vector][lane] = b2;
    pipeline.a1[vector][lane] = a1;
    pipeline.a2[vector][lane] = a2;
}
