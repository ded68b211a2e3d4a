#pragma once

#include <juce_core/juce_core.h>

#include "AzimuthTableLayout.h"
#include "BinauralCascade.h"
#include "PowerOfTen.h"

#include <array>
#include <cstdint>

/** Designs all 44 equaliser sections of both ears (22 bands per ear: a low shelf, a high shelf
    and twenty peaking bands) in one go, straight into the lane order of BinauralCascade's
    pipeline, for the designs a transition makes at every smoothing step.

    Where the processor has AVX2, the bands are designed eight lanes at a time, without branches
    on the band values, in every vector of eight that holds a band that moved since the last call;
    elsewhere every band at every call. The designs are the classic second-order
    low shelf, high shelf and peak in boost form, prewarped with K = tan (pi f / fs), with the
    gain limited to [-24, 24] dB, the frequency to [20, 20000] Hz (and below 44.1 kHz to 0.45 fs)
    and the Q to [0.5, 10]; the sections are computed with the single-precision operations of the
    written-out designs, in the same order, from two inputs that are those of a fresh design, so
    the sections are the same, bit for bit:
    - K follows each lane's frequency steps with the tangent's addition formula in double
      precision, tan (x + d) = (tan x + tan d) / (1 - tan x tan d), tan d from its series; a lane
      takes a fresh tangent after its first design, after a step wider than a smoothing step and
      after a fixed number of steps, so rounding cannot drift, and whenever the followed value
      lies so near the midpoint between two floats that its rounding could differ from a fresh
      tangent's. So K is rounded once, to the float of a fresh design.
    - A = 10^(G / 20) is the C library's single-precision power, std::pow (10.0f, G / 20), bit
      for bit, as in a fresh design (PowerOfTen, for the lanes whose gain moved): in a low, narrow
      band one unit in A moves the rounding of b0 and b2, and that shows in the output.
    Non-finite band values are limited like any other, so they give finite sections and leave no
    trace in the followed tangents.
*/
class LaneEqualiserDesigner
{
public:
    static constexpr int numVectors = 6;
    static constexpr int numLanes = 8 * numVectors;
    static constexpr int numBands = AzimuthTableLayout::numBands;
    static constexpr int numEars = 2;

    /** The number of steps after which a lane's tangent is computed afresh. */
    static constexpr int renewalSteps = 1024;

    enum class Engine
    {
        fastest,  ///< eight lanes at a time where the processor has AVX2, else one at a time
        portable  ///< always one lane at a time
    };

    /** The lane of band `band` (0 low shelf, 1 high shelf, 2 to 21 peaks) of ear `ear` (0 left,
        1 right): the pipeline's vector band % 6, lane 2 * (band / 6) + ear. Lanes 6 and 7 of
        vectors 4 and 5 (stages 22 and 23, the high-pass sections) carry no band. */
    static constexpr int laneOf (int ear, int band) noexcept { return 8 * (band % numVectors) + 2 * (band / numVectors) + ear; }

    /** True when `lane` carries a band. */
    static constexpr bool carriesBand (int lane) noexcept { return lane < 8 * 4 || lane % 8 < 6; }

    /** Gain in dB, frequency in Hz and Q per lane. */
    struct alignas (32) BandLanes
    {
        float gain[numLanes], frequency[numLanes], q[numLanes];
    };

    /** Sections per lane, as the pipeline holds them: [vector][lane within the vector]. */
    using Sections = BinauralCascade::SectionLanes;
    static_assert (BinauralCascade::numVectors == numVectors, "one lane per section of the pipeline");

    LaneEqualiserDesigner() noexcept;
    explicit LaneEqualiserDesigner (Engine engine) noexcept;

    /** True where this build has the AVX2 path and the processor has AVX2. */
    static bool isAvailable() noexcept;

    /** True when this designer takes the AVX2 path. */
    bool isVectorised() const noexcept { return vectorised; }

    /** Sets the sample rate and forgets the tangents: the next design computes them afresh. */
    void prepare (float sampleRate) noexcept;

    /** Designs the 44 band lanes of `out` from `values`; leaves the four high-pass lanes of
        `out` as they are. `out` must be the sections of the previous call (or of none, after
        prepare()): where the bands of a whole vector have not moved since then, the vectorised
        path leaves its sections as they are. */
    void design (const BandLanes& values, Sections& out) noexcept;

private:
    void designVectorised (const BandLanes& values, Sections& out) noexcept;
    void designPortable (const BandLanes& values, Sections& out) noexcept;
    void followPortable (int lane, float frequencyHz) noexcept;
    void renewTangent (int lane) noexcept;

    const bool vectorised;

    float rate = 48000.0f;
    float highestFrequency = 20000.0f;
    float widestStep = 0.0f;
    double radiansPerHz = 0.0;
    bool valid = false;

    // Per lane: the limited frequency of its last design, its tangent and the steps taken since
    // that tangent was computed afresh.
    alignas (32) std::array<double, (size_t) numLanes> tangent {};
    alignas (32) std::array<float, (size_t) numLanes> limitedFrequency {};
    alignas (32) std::array<int32_t, (size_t) numLanes> stepsTaken {};

    // Per lane: the gain of its last design and its A.
    juce::uint64 followGains (const BandLanes& values) noexcept;

    const PowerOfTen power;
    alignas (32) std::array<float, (size_t) numLanes> designedGain {}, gainFactor {}, designedQ {};
    alignas (32) std::array<float, (size_t) numLanes> stagedExponents {}, stagedPowers {};
    std::array<int, (size_t) numLanes> movedGains {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LaneEqualiserDesigner)
};
