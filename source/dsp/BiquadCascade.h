#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

/** Four chains of second-order sections, run side by side.

    Each of the four lanes is a cascade of second-order sections over one channel. Stage s of
    the cascade holds section s of every lane. The stages are run sample by sample in groups of
    a few, and the lanes share each arithmetic step, so the processor overlaps the recursions of
    neighbouring sections and lanes instead of waiting for one section at a time.

    Every section performs exactly the operations of juce::dsp::IIR::Filter<float> on a
    second-order set, in the same order and in single precision, and snaps its state to zero with
    the framework's rule at the end of every process call. Given the same coefficients and the
    same calls, the output and the state are therefore the same, bit for bit, as running each
    section through its own framework filter, one after the other, over the same samples.
*/
class BiquadCascade
{
public:
    static constexpr int numLanes = 4;

    /** Makes a cascade of `numStages` pass-through sections per lane, every lane using them all. */
    explicit BiquadCascade (int numStages);

    int getNumStages() const noexcept { return numStages; }

    /** Lets a lane use only its first `numSectionsInLane` stages; its output is taken after them. */
    void setLaneLength (int lane, int numSectionsInLane);

    /** Copies a second-order framework set (b0, b1, b2, a1, a2 after the division by a0). */
    void setSection (int stage, int lane, const juce::dsp::IIR::Coefficients<float>& coefficients) noexcept;

    /** Sets a section from b0, b1, b2, a1, a2 of a set whose a0 is 1. */
    void setSection (int stage, int lane, float b0, float b1, float b2, float a1, float a2) noexcept;

    /** Clears the state of every section, as juce::dsp::IIR::Filter::reset() does. */
    void reset() noexcept;

    /** The two state values of one section, in the framework's order. */
    std::array<float, 2> getState (int stage, int lane) const noexcept;

    /** Runs every lane through its sections, in place, over `numSamples` samples.

        A null channel leaves its lane alone: its state stays as it is. At the end, the state of
        every section that ran is snapped to zero as the framework filter does after each call.
    */
    void process (const std::array<float*, numLanes>& channels, int numSamples) noexcept;

private:
    struct alignas (16) Stage
    {
        float b0[numLanes] {}, b1[numLanes] {}, b2[numLanes] {}, a1[numLanes] {}, a2[numLanes] {};
        float s1[numLanes] {}, s2[numLanes] {};
    };

    struct Pass
    {
        int firstStage = 0;
        int numStages = 0;
    };

    static constexpr int chunkLength = 64;
    static constexpr int maxStagesPerPass = 6;

    void planPasses();
    void runPass (const Pass& pass, int numSamples, const std::array<bool, numLanes>& active) noexcept;
    void snapStates (const std::array<float*, numLanes>& channels) noexcept;

    int numStages;
    std::vector<Stage> stages;
    std::array<int, numLanes> laneLengths {};
    std::vector<Pass> passes;
    alignas (16) float frames[chunkLength * numLanes] {};

    JUCE_LEAK_DETECTOR (BiquadCascade)
};
