#include "BinauralCascade.h"
#include "ExactlyEqual.h"

#include <array>
#include <cstring>

#include "ProcessorFeatures.h"

namespace
{
// Whether the framework snaps filter states on this build (it does on Intel processors).
bool frameworkSnapsStates() noexcept
{
    auto probe = 1.0e-9f;
    juce::dsp::util::snapToZero (probe);
    return exactlyEqual (probe, 0.0f);
}

constexpr int sLanesPerVector = 8;
} // namespace

//==============================================================================
BinauralCascade::BinauralCascade (Engine engine)
{
   #if BRIMSOLT_AVX2_PATHS
    pipelined = engine == Engine::fastest && ProcessorFeatures::hasAvx2();
   #else
    juce::ignoreUnused (engine);
    pipelined = false;
   #endif

    snapsStates = frameworkSnapsStates();
    portableCascade.setLaneLength (lowLeftLane, numLowStages);
    portableCascade.setLaneLength (lowRightLane, numLowStages);

    for (int stage = 0; stage < numEarStages; ++stage)
        for (int ear = 0; ear < 2; ++ear)
            setEarSection (stage, ear, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);

    for (int stage = 0; stage < numLowStages; ++stage)
        for (int ear = 0; ear < 2; ++ear)
            setLowSection (stage, ear, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

void BinauralCascade::setLowSection (int stage, int ear, float b0, float b1, float b2, float a1, float a2) noexcept
{
    jassert (juce::isPositiveAndBelow (stage, numLowStages) && juce::isPositiveAndBelow (ear, 2));

    if (! pipelined)
    {
        portableCascade.setSection (stage, lowLeftLane + ear, b0, b1, b2, a1, a2);
        return;
    }

    const auto lane = 2 * stage + ear;
    pipeline.lowB0[lane] = b0;
    pipeline.lowB1[lane] = b1;
    pipeline.lowB2[lane] = b2;
    pipeline.lowA1[lane] = a1;
    pipeline.lowA2[lane] = a2;
}

void BinauralCascade::reset() noexcept
{
    portableCascade.reset();

    for (auto* states : { &pipeline.s1, &pipeline.s2 })
        std::memset (states, 0, sizeof (*states));

    for (auto* states : { &pipeline.lowS1, &pipeline.lowS2 })
        std::memset (states, 0, sizeof (*states));
}

std::array<float, 2> BinauralCascade::getEarState (int stage, int ear) const noexcept
{
    if (! pipelined)
        return portableCascade.getState (stage, ear);

    const auto vector = stage % numVectors;
    const auto lane = 2 * (stage / numVectors) + ear;
    return { pipeline.s1[vector][lane], pipeline.s2[vector][lane] };
}

std::array<float, 2> BinauralCascade::getLowState (int stage, int ear) const noexcept
{
    if (! pipelined)
        return portableCascade.getState (stage, lowLeftLane + ear);

    return { pipeline.lowS1[2 * stage + ear], pipeline.lowS2[2 * stage + ear] };
}

void BinauralCascade::process (float* left, float* right, float* lowLeft, float* lowRight, int numSamples, int snapInterval) noexcept
{
    if (numSamples <= 0)
        return;

    // Only the deep pipeline snaps within a call; elsewhere the run is cut into its sub-blocks.
    const auto snapsWithin = snapInterval > 0 && snapInterval < numSamples;

    if (snapsWithin && (! pipelined || numSamples < shortestDeepRun || right == nullptr || ! snapsStates))
    {
        for (int offset = 0; offset < numSamples; offset += snapInterval)
        {
            const auto length = juce::jmin (snapInterval, numSamples - offset);
            process (left + offset, right != nullptr ? right + offset : nullptr, lowLeft + offset,
                     lowRight != nullptr ? lowRight + offset : nullptr, length);
        }

        return;
    }

    if (! pipelined)
    {
        portableCascade.process ({ left, right, lowLeft, lowRight }, numSamples);
        return;
    }

    // A missing right channel runs on the left channel's samples; its state is put back after.
    Pipeline kept;

    if (right == nullptr)
        std::memcpy (&kept, &pipeline, sizeof (Pipeline));

    processPipelined (left, right, lowLeft, lowRight, numSamples, snapsStates && right != nullptr, snapsWithin ? snapInterval : 0);

    if (right == nullptr)
    {
        for (int vector = 0; vector < numVectors; ++vector)
        {
            for (int lane = 1; lane < sLanesPerVector; lane += 2)
            {
                pipeline.s1[vector][lane] = kept.s1[vector][lane];
                pipeline.s2[vector][lane] = kept.s2[vector][lane];
            }
        }

        for (int lane = 1; lane < 4; lane += 2)
        {
            pipeline.lowS1[lane] = kept.lowS1[lane];
            pipeline.lowS2[lane] = kept.lowS2[lane];
        }
    }

    // The pipeline snaps its own states on the way out of the call.
    if (snapsStates && right == nullptr)
    {
        for (auto* states : { &pipeline.s1, &pipeline.s2 })
            for (auto& vector : *states)
                for (auto& value : vector)
                    juce::dsp::util::snapToZero (value);

        for (auto* states : { &pipeline.lowS1, &pipeline.lowS2 })
            for (auto& value : *states)
                juce::dsp::util::snapToZero (value);
    }
}

bool BinauralCascade::canProcessTransition (int numSamples, int subBlockLength) const noexcept
{
    // The run's pipeline is 3 * length + 6 steps deep; shorter runs are quicker sub-block by sub-block.
    const auto knownLength = subBlockLength == 8 || subBlockLength == 16 || subBlockLength == 32;
    return pipelined && snapsStates && knownLength && numSamples >= 4 * subBlockLength + 6
           && numSamples <= maxTransitionSubBlocks * subBlockLength;
}

BinauralCascade::SectionLanes& BinauralCascade::getEqualiserLanes() noexcept
{
    jassert (pipelined);
    return pipeline;
}

void BinauralCascade::keepTransitionSubBlock (int index) noexcept
{
    jassert (juce::isPositiveAndBelow (index, maxTransitionSubBlocks));
    scatterSections (index, index + 3);
}

#if BRIMSOLT_AVX2_PATHS
namespace
{
using SectionArray = float[BinauralCascade::numVectors][8];

// Lanes 2q and 2q + 1 of every vector of one coefficient go to slot first + q, for q below numQuarters.
BRIMSOLT_TARGET_AVX2 inline void scatterQuarters (const SectionArray& from, BinauralCascade::SectionLanes* slots,
                                                  SectionArray BinauralCascade::SectionLanes::*coefficient, int first,
                                                  int numQuarters) noexcept
{
    for (int j = 0; j < BinauralCascade::numVectors; ++j)
    {
        const auto v = _mm256_load_ps (from[j]);
        const auto low = _mm256_castps256_ps128 (v), high = _mm256_extractf128_ps (v, 1);
        const auto pairAt = [&] (int q) { return reinterpret_cast<__m64*> (&(slots[first + q].*coefficient)[j][2 * q]); };

        _mm_storel_pi (pairAt (0), low);

        if (numQuarters > 1)
            _mm_storeh_pi (pairAt (1), low);

        if (numQuarters > 2)
            _mm_storel_pi (pairAt (2), high);

        if (numQuarters > 3)
            _mm_storeh_pi (pairAt (3), high);
    }
}

BRIMSOLT_TARGET_AVX2 void scatterQuarters (const BinauralCascade::SectionLanes& from, BinauralCascade::SectionLanes* slots,
                                           int first, int lastSlot) noexcept
{
    using Lanes = BinauralCascade::SectionLanes;
    const auto numQuarters = juce::jmin (4, lastSlot - first + 1);

    scatterQuarters (from.b0, slots, &Lanes::b0, first, numQuarters);
    scatterQuarters (from.b1, slots, &Lanes::b1, first, numQuarters);
    scatterQuarters (from.b2, slots, &Lanes::b2, first, numQuarters);
    scatterQuarters (from.a1, slots, &Lanes::a1, first, numQuarters);
    scatterQuarters (from.a2, slots, &Lanes::a2, first, numQuarters);
}
} // namespace
#endif

// The sections set now go to the lanes of quarter q in slot subBlock + q, up to lastSlot.
void BinauralCascade::scatterSections (int subBlock, int lastSlot) noexcept
{
   #if BRIMSOLT_AVX2_PATHS
    scatterQuarters (pipeline, transitionSlots.data(), subBlock, lastSlot);
   #else
    juce::ignoreUnused (subBlock, lastSlot);
   #endif
}

void BinauralCascade::processTransition (float* left, float* right, float* lowLeft, float* lowRight, int numSamples,
                                         int subBlockLength, int numKept) noexcept
{
    jassert (canProcessTransition (numSamples, subBlockLength) && right != nullptr && lowRight != nullptr);
    jassert (numKept >= 1 && numKept <= (numSamples + subBlockLength - 1) / subBlockLength);

    // Slots past the last kept sub-block take its sections in the quarters that would otherwise
    // wait for later sub-blocks; from slot numKept + 2 on every quarter has them.
    const auto lastSlot = numKept + 2;

    for (int subBlock = numKept; subBlock <= lastSlot; ++subBlock)
        scatterSections (subBlock, lastSlot);

    processTransitionRun (left, right, lowLeft, lowRight, numSamples, subBlockLength, numKept);
}

//==============================================================================
#if BRIMSOLT_AVX2_PATHS
namespace
{
// One section of the framework's second-order loop on every lane:
//   output = (input * b0) + lv1
//   lv1    = (input * b1) - (output * a1) + lv2
//   lv2    = (input * b2) - (output * a2)
// Lanes outside `active` keep their state.
template <bool masked>
BRIMSOLT_TARGET_AVX2 inline __m256 runSection (__m256 x, const float* b0, const float* b1, const float* b2,
                                               const float* a1, const float* a2, __m256& s1, __m256& s2, __m256 active) noexcept
{
    const auto y = _mm256_add_ps (_mm256_mul_ps (x, _mm256_load_ps (b0)), s1);
    const auto next1 = _mm256_add_ps (_mm256_sub_ps (_mm256_mul_ps (x, _mm256_load_ps (b1)), _mm256_mul_ps (y, _mm256_load_ps (a1))), s2);
    const auto next2 = _mm256_sub_ps (_mm256_mul_ps (x, _mm256_load_ps (b2)), _mm256_mul_ps (y, _mm256_load_ps (a2)));

    if constexpr (masked)
    {
        s1 = _mm256_blendv_ps (s1, next1, active);
        s2 = _mm256_blendv_ps (s2, next2, active);
    }
    else
    {
        juce::ignoreUnused (active);
        s1 = next1;
        s2 = next2;
    }

    return y;
}

template <bool masked>
BRIMSOLT_TARGET_AVX2 inline __m128 runLowSection (__m128 x, const float* b0, const float* b1, const float* b2,
                                                  const float* a1, const float* a2, __m128& s1, __m128& s2, __m128 active) noexcept
{
    const auto y = _mm_add_ps (_mm_mul_ps (x, _mm_load_ps (b0)), s1);
    const auto next1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (x, _mm_load_ps (b1)), _mm_mul_ps (y, _mm_load_ps (a1))), s2);
    const auto next2 = _mm_sub_ps (_mm_mul_ps (x, _mm_load_ps (b2)), _mm_mul_ps (y, _mm_load_ps (a2)));

    if constexpr (masked)
    {
        s1 = _mm_blendv_ps (s1, next1, active);
        s2 = _mm_blendv_ps (s2, next2, active);
    }
    else
    {
        juce::ignoreUnused (active);
        s1 = next1;
        s2 = next2;
    }

    return y;
}

BRIMSOLT_TARGET_AVX2 inline __m128 loadPair (const float* left, const float* right, int i) noexcept
{
    return _mm_unpacklo_ps (_mm_load_ss (left + i), _mm_load_ss (right + i));
}

// The framework's snap: a state with !(v < -1e-8 || v > 1e-8) becomes 0.
BRIMSOLT_TARGET_AVX2 inline __m256 snapped (__m256 v) noexcept
{
    const auto limit = _mm256_set1_ps (1.0e-8f);
    const auto keep = _mm256_or_ps (_mm256_cmp_ps (v, _mm256_sub_ps (_mm256_setzero_ps(), limit), _CMP_LT_OQ),
                                    _mm256_cmp_ps (v, limit, _CMP_GT_OQ));
    return _mm256_and_ps (v, keep);
}

BRIMSOLT_TARGET_AVX2 inline __m128 snapped (__m128 v) noexcept
{
    const auto limit = _mm_set1_ps (1.0e-8f);
    const auto keep = _mm_or_ps (_mm_cmplt_ps (v, _mm_sub_ps (_mm_setzero_ps(), limit)), _mm_cmpgt_ps (v, limit));
    return _mm_and_ps (v, keep);
}

// Which states end a sub-block in a step, for the usual sub-block lengths: in step t, with
// rho = (t + 1) mod length, section s ends one when rho - s is a multiple of the length. Per rho,
// `vectors` has bit j set when vector j holds such a section, and `others` is all ones in the
// lanes of vector j whose sections do not end one.
template <size_t length>
struct SnapPattern
{
    std::array<std::array<std::array<juce::uint32, 8>, (size_t) BinauralCascade::numEarStages / 4>, length> others {};
    std::array<int, length> vectors {};
};

template <size_t length>
constexpr SnapPattern<length> makeSnapPattern()
{
    constexpr auto period = (int) length;
    SnapPattern<length> pattern {};
    constexpr int numVectors = BinauralCascade::numEarStages / 4;

    for (int rho = 0; rho < period; ++rho)
    {
        for (int j = 0; j < numVectors; ++j)
        {
            for (int lane = 0; lane < 8; ++lane)
            {
                const auto stage = numVectors * (lane / 2) + j;
                const auto ends = ((rho - stage) % period + period) % period == 0;
                pattern.others[(size_t) rho][(size_t) j][(size_t) lane] = ends ? 0u : 0xffffffffu;

                if (ends)
                    pattern.vectors[(size_t) rho] |= 1 << j;
            }
        }
    }

    return pattern;
}

alignas (32) constexpr auto sSnapPattern8 = makeSnapPattern<8>();
alignas (32) constexpr auto sSnapPattern16 = makeSnapPattern<16>();
alignas (32) constexpr auto sSnapPattern32 = makeSnapPattern<32>();

// The framework's snap on the lanes where `others` is zero.
BRIMSOLT_TARGET_AVX2 inline __m256 snappedLanes (__m256 v, __m256 others) noexcept
{
    const auto magnitude = _mm256_andnot_ps (_mm256_set1_ps (-0.0f), v);
    return _mm256_and_ps (v, _mm256_or_ps (_mm256_cmp_ps (magnitude, _mm256_set1_ps (1.0e-8f), _CMP_GT_OQ), others));
}

// What every run keeps in registers: the states, the constants of the masks and the channels
// of the call.
struct RunBase
{
    static constexpr int numVectors = BinauralCascade::numEarStages / 4;

    __m256 s1[numVectors], s2[numVectors];
    __m128 lowS1, lowS2;
    __m256 rotate, sampleCount, minusOne;
    __m128 lowPrevious;
    __m128i lowStageOfLane, lowSampleCount, lowMinusOne;
    float* left;
    float* right;
    float* lowLeft;
    float* lowRight;
    const float* rightIn;
    const float* lowRightIn;
    int n;
};

// The registers of a running pipeline.
struct PipelineRun : RunBase
{
    __m256 y[numVectors];
    __m256 firstStageOfLane;
    int snapMask; // sub-block length - 1 when the states snap at sub-block ends, else -1
    const juce::uint32* snapOthers; // the pattern's `others` for that length, if it has one
    const int* snapVectors;
};

// The low band's two sections, the second one sample behind the first. With a snap mask (a sub-
// block length - 1) each section snaps its state when it has run the last sample of a sub-block;
// a pattern length (8 or more) lets that test look at one step count only.
template <bool masked, typename Run, typename Pipeline>
BRIMSOLT_TARGET_AVX2 inline void lowBandStep (Run& r, const Pipeline& p, int t, __m128 lowActive, int snapMask, bool patternLength) noexcept
{
    if (t > r.n)
        return;

    const auto lowInput = t < r.n ? loadPair (r.lowLeft, r.lowRightIn, t) : _mm_setzero_ps();
    const auto lowX = _mm_movelh_ps (lowInput, r.lowPrevious);
    r.lowPrevious = runLowSection<masked> (lowX, p.lowB0, p.lowB1, p.lowB2, p.lowA1, p.lowA2, r.lowS1, r.lowS2, lowActive);

    if (snapMask >= 0 && patternLength)
    {
        const auto rho = (t + 1) & snapMask;

        if (rho == 0)
        {
            r.lowS1 = _mm_blend_ps (r.lowS1, snapped (r.lowS1), 0x3);
            r.lowS2 = _mm_blend_ps (r.lowS2, snapped (r.lowS2), 0x3);
        }
        else if (rho == 1)
        {
            r.lowS1 = _mm_blend_ps (r.lowS1, snapped (r.lowS1), 0xc);
            r.lowS2 = _mm_blend_ps (r.lowS2, snapped (r.lowS2), 0xc);
        }
    }
    else if (snapMask >= 0)
    {
        const auto ends = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (_mm_sub_epi32 (_mm_set1_epi32 (t + 1), r.lowStageOfLane),
                                                                            _mm_set1_epi32 (snapMask)),
                                                             _mm_setzero_si128()));
        r.lowS1 = _mm_blendv_ps (r.lowS1, snapped (r.lowS1), ends);
        r.lowS2 = _mm_blendv_ps (r.lowS2, snapped (r.lowS2), ends);
    }

    if (t >= 1)
    {
        _mm_store_ss (r.lowLeft + t - 1, _mm_movehl_ps (r.lowPrevious, r.lowPrevious));

        if (r.lowRight != nullptr)
            _mm_store_ss (r.lowRight + t - 1, _mm_shuffle_ps (r.lowPrevious, r.lowPrevious, _MM_SHUFFLE (3, 3, 3, 3)));
    }
}

// Step t feeds sample t into the first section; section s works on sample t - s, and the last
// section's output is sample t - 23. The low band's second section works on sample t - 1. Steps
// in which a section has no sample of this call keep that section's state as it is.
template <bool masked, typename Coefficients>
BRIMSOLT_TARGET_AVX2 inline void pipelineStep (PipelineRun& r, const Coefficients& p, int t) noexcept
{
    __m256 active[PipelineRun::numVectors] {};
    __m128 lowActive = _mm_setzero_ps();

    if constexpr (masked)
    {
        // Stage s has a sample when 0 <= t - s < n.
        const auto now = _mm256_set1_epi32 (t);

        for (int j = 0; j < PipelineRun::numVectors; ++j)
        {
            const auto stages = _mm256_add_epi32 (_mm256_castps_si256 (r.firstStageOfLane), _mm256_set1_epi32 (j));
            const auto sample = _mm256_sub_epi32 (now, stages);
            active[j] = _mm256_castsi256_ps (_mm256_and_si256 (_mm256_cmpgt_epi32 (sample, _mm256_castps_si256 (r.minusOne)),
                                                               _mm256_cmpgt_epi32 (_mm256_castps_si256 (r.sampleCount), sample)));
        }

        const auto lowSample = _mm_sub_epi32 (_mm_set1_epi32 (t), r.lowStageOfLane);
        lowActive = _mm_castsi128_ps (_mm_and_si128 (_mm_cmpgt_epi32 (lowSample, r.lowMinusOne),
                                                     _mm_cmpgt_epi32 (r.lowSampleCount, lowSample)));
    }

    // Every section takes what the section before it gave in the previous step; the first
    // sections of the quarters take the last sections of the quarters before them, and the
    // first quarter takes the new sample.
    const auto input = t < r.n ? loadPair (r.left, r.rightIn, t) : _mm_setzero_ps();
    const auto first = _mm256_blend_ps (_mm256_permutevar8x32_ps (r.y[PipelineRun::numVectors - 1], _mm256_castps_si256 (r.rotate)),
                                        _mm256_castps128_ps256 (input), 0x03);

    for (int j = PipelineRun::numVectors - 1; j > 0; --j)
        r.y[j] = runSection<masked> (r.y[j - 1], p.b0[j], p.b1[j], p.b2[j], p.a1[j], p.a2[j], r.s1[j], r.s2[j], active[j]);

    r.y[0] = runSection<masked> (first, p.b0[0], p.b1[0], p.b2[0], p.a1[0], p.a2[0], r.s1[0], r.s2[0], active[0]);

    // A section that has just finished a sub-block snaps its state, as at the end of a call.
    if (r.snapMask >= 0 && r.snapVectors != nullptr)
    {
        const auto rho = (t + 1) & r.snapMask;
        const auto vectors = r.snapVectors[rho];
        const auto* others = r.snapOthers + rho * PipelineRun::numVectors * 8;

        for (int j = 0; j < PipelineRun::numVectors; ++j)
        {
            if ((vectors & (1 << j)) != 0)
            {
                const auto keep = _mm256_castsi256_ps (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (others + j * 8)));
                r.s1[j] = snappedLanes (r.s1[j], keep);
                r.s2[j] = snappedLanes (r.s2[j], keep);
            }
        }
    }
    else if (r.snapMask >= 0)
    {
        const auto next = _mm256_set1_epi32 (t + 1);
        const auto mask = _mm256_set1_epi32 (r.snapMask);

        for (int j = 0; j < PipelineRun::numVectors; ++j)
        {
            const auto stages = _mm256_add_epi32 (_mm256_castps_si256 (r.firstStageOfLane), _mm256_set1_epi32 (j));
            const auto ends = _mm256_castsi256_ps (_mm256_cmpeq_epi32 (_mm256_and_si256 (_mm256_sub_epi32 (next, stages), mask),
                                                                       _mm256_setzero_si256()));
            r.s1[j] = _mm256_blendv_ps (r.s1[j], snapped (r.s1[j]), ends);
            r.s2[j] = _mm256_blendv_ps (r.s2[j], snapped (r.s2[j]), ends);
        }
    }

    constexpr int depth = BinauralCascade::numEarStages - 1;

    if (t >= depth)
    {
        const auto last = _mm256_extractf128_ps (r.y[PipelineRun::numVectors - 1], 1);
        _mm_store_ss (r.left + t - depth, _mm_movehl_ps (last, last));

        if (r.right != nullptr)
            _mm_store_ss (r.right + t - depth, _mm_shuffle_ps (last, last, _MM_SHUFFLE (3, 3, 3, 3)));
    }

    const auto patternSnaps = r.snapMask >= 0 && r.snapVectors != nullptr;
    lowBandStep<masked> (r, p, t, lowActive, r.snapMask, patternSnaps);
}
// The registers of a running shallow pipeline and the channels of the call: there the 24
// sections of an ear form four quarters of six, quarter q one sample behind the one before it,
// and the six sections of a quarter follow one another within a step. A call of n samples takes
// n + 3 steps of six chained sections; the deep pipeline takes n + 23 steps of independent ones,
// so short calls take the shallow one.
struct ShallowRun : RunBase
{
    __m256 previous, quarterOfLane;
};

// Step t feeds sample t into the first quarter; quarter q works on sample t - q, and the last
// quarter's output is sample t - 3. The low band's second section works on sample t - 1. Steps
// in which a quarter has no sample of this call keep that quarter's state as it is.
template <bool masked, typename Coefficients>
BRIMSOLT_TARGET_AVX2 inline void shallowStep (ShallowRun& r, const Coefficients& p, int t) noexcept
{
    __m256 active = _mm256_setzero_ps();
    __m128 lowActive = _mm_setzero_ps();

    if constexpr (masked)
    {
        const auto quarters = _mm256_castps_si256 (r.quarterOfLane);
        const auto sample = _mm256_sub_epi32 (_mm256_set1_epi32 (t), quarters);
        active = _mm256_castsi256_ps (_mm256_and_si256 (_mm256_cmpgt_epi32 (sample, _mm256_castps_si256 (r.minusOne)),
                                                        _mm256_cmpgt_epi32 (_mm256_castps_si256 (r.sampleCount), sample)));
        const auto lowSample = _mm_sub_epi32 (_mm_set1_epi32 (t), r.lowStageOfLane);
        lowActive = _mm_castsi128_ps (_mm_and_si128 (_mm_cmpgt_epi32 (lowSample, r.lowMinusOne),
                                                     _mm_cmpgt_epi32 (r.lowSampleCount, lowSample)));
    }

    const auto input = t < r.n ? loadPair (r.left, r.rightIn, t) : _mm_setzero_ps();
    auto x = _mm256_blend_ps (_mm256_permutevar8x32_ps (r.previous, _mm256_castps_si256 (r.rotate)),
                              _mm256_castps128_ps256 (input), 0x03);

    for (int j = 0; j < ShallowRun::numVectors; ++j)
        x = runSection<masked> (x, p.b0[j], p.b1[j], p.b2[j], p.a1[j], p.a2[j], r.s1[j], r.s2[j], active);

    r.previous = x;

    if (t >= 3)
    {
        const auto last = _mm256_extractf128_ps (x, 1);
        _mm_store_ss (r.left + t - 3, _mm_movehl_ps (last, last));

        if (r.right != nullptr)
            _mm_store_ss (r.right + t - 3, _mm_shuffle_ps (last, last, _MM_SHUFFLE (3, 3, 3, 3)));
    }

    lowBandStep<masked> (r, p, t, lowActive, -1, false);
}
// The registers of a transition run. Its pipeline keeps every lane of a vector on the same
// step of its sub-block: quarter q works on sample t - q * length - j in vector j, so a vector
// changes its sections (and snaps its states) for all lanes at once, and each quarter takes the
// output that the quarter before it gave length - 5 steps earlier, from a short ring.
template <typename Slot>
struct TransitionRun : RunBase
{
    static constexpr int ringLength = 32;

    __m256 y[numVectors];
    __m256 ring[ringLength];
    __m256i stepOfLane[numVectors]; // the step in which a lane takes the first sample of the call
    const Slot* slotOfVector[numVectors];
    const Slot* slots;
    int shift; // log2 of the sub-block length
    int mask;  // the sub-block length - 1
    int lastSlot;
};

// Whether the lanes of a step all have a sample of the call: while the pipeline fills, a lane
// works from its first step on; while it empties, up to its last.
enum class Filling
{
    filling,
    full,
    emptying
};

template <Filling filling, typename Slot, typename Pipeline>
BRIMSOLT_TARGET_AVX2 inline void transitionStep (TransitionRun<Slot>& r, const Pipeline& p, int t) noexcept
{
    constexpr auto masked = filling != Filling::full;

    constexpr int numVectors = BinauralCascade::numEarStages / 4;

    // Vector j starts sub-block k in step k * length + j.
    const auto phase = t & r.mask;

    if (phase < numVectors)
        r.slotOfVector[phase] = r.slots + (size_t) juce::jmin (t >> r.shift, r.lastSlot);

    __m256 active[numVectors] {};
    __m128 lowActive = _mm_setzero_ps();

    if constexpr (masked)
    {
        // Filling: step t >= the lane's first step; emptying: t - n < the lane's first step.
        if constexpr (filling == Filling::filling)
        {
            const auto next = _mm256_set1_epi32 (t + 1);

            for (int j = 0; j < numVectors; ++j)
                active[j] = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (next, r.stepOfLane[j]));
        }
        else
        {
            const auto beyond = _mm256_set1_epi32 (t - r.n);

            for (int j = 0; j < numVectors; ++j)
                active[j] = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (r.stepOfLane[j], beyond));
        }

        const auto lowSample = _mm_sub_epi32 (_mm_set1_epi32 (t), r.lowStageOfLane);
        lowActive = _mm_castsi128_ps (_mm_and_si128 (_mm_cmpgt_epi32 (lowSample, r.lowMinusOne),
                                                     _mm_cmpgt_epi32 (r.lowSampleCount, lowSample)));
    }

    const auto length = r.mask + 1;
    const auto& earlier = r.ring[(t - (length - 5)) & (TransitionRun<Slot>::ringLength - 1)];
    const auto input = t < r.n ? loadPair (r.left, r.rightIn, t) : _mm_setzero_ps();
    const auto first = _mm256_blend_ps (_mm256_permutevar8x32_ps (earlier, _mm256_castps_si256 (r.rotate)),
                                        _mm256_castps128_ps256 (input), 0x03);

    for (int j = numVectors - 1; j > 0; --j)
    {
        const auto& c = *r.slotOfVector[j];
        r.y[j] = runSection<masked> (r.y[j - 1], c.b0[j], c.b1[j], c.b2[j], c.a1[j], c.a2[j], r.s1[j], r.s2[j], active[j]);
    }

    const auto& c = *r.slotOfVector[0];
    r.y[0] = runSection<masked> (first, c.b0[0], c.b1[0], c.b2[0], c.a1[0], c.a2[0], r.s1[0], r.s2[0], active[0]);
    r.ring[t & (TransitionRun<Slot>::ringLength - 1)] = r.y[numVectors - 1];

    // Vector j has just run the last sample of a sub-block in every lane.
    const auto ending = (t + 1) & r.mask;

    if (ending < numVectors)
    {
        r.s1[ending] = snapped (r.s1[ending]);
        r.s2[ending] = snapped (r.s2[ending]);
    }

    const auto depth = 3 * length + numVectors - 1;

    if (t >= depth && t - depth < r.n)
    {
        const auto last = _mm256_extractf128_ps (r.y[numVectors - 1], 1);
        _mm_store_ss (r.left + t - depth, _mm_movehl_ps (last, last));
        _mm_store_ss (r.right + t - depth, _mm_shuffle_ps (last, last, _MM_SHUFFLE (3, 3, 3, 3)));
    }

    lowBandStep<masked> (r, p, t, lowActive, r.mask, true);
}

// What the deep and the shallow runs share: the channels of the call, the states taken from
// the pipeline at the start, the masks' constants, and the states snapped and put back at the end.
template <typename Run, typename Pipeline>
BRIMSOLT_TARGET_AVX2 inline void beginRun (Run& r, const Pipeline& p, float* left, float* right, float* lowLeft,
                                           float* lowRight, int n) noexcept
{
    r.left = left;
    r.right = right;
    r.lowLeft = lowLeft;
    r.lowRight = lowRight;
    r.rightIn = right != nullptr ? right : left;
    r.lowRightIn = lowRight != nullptr ? lowRight : lowLeft;
    r.n = n;

    for (int j = 0; j < Run::numVectors; ++j)
    {
        r.s1[j] = _mm256_load_ps (p.s1[j]);
        r.s2[j] = _mm256_load_ps (p.s2[j]);
    }

    r.lowS1 = _mm_load_ps (p.lowS1);
    r.lowS2 = _mm_load_ps (p.lowS2);
    r.lowPrevious = _mm_setzero_ps();
    r.rotate = _mm256_castsi256_ps (_mm256_setr_epi32 (0, 1, 0, 1, 2, 3, 4, 5));
    r.sampleCount = _mm256_castsi256_ps (_mm256_set1_epi32 (n));
    r.minusOne = _mm256_castsi256_ps (_mm256_set1_epi32 (-1));
    r.lowStageOfLane = _mm_setr_epi32 (0, 0, 1, 1);
    r.lowSampleCount = _mm_set1_epi32 (n);
    r.lowMinusOne = _mm_set1_epi32 (-1);
}

template <typename Run, typename Pipeline>
BRIMSOLT_TARGET_AVX2 inline void endRun (Run& r, Pipeline& p, bool snap) noexcept
{
    if (snap)
    {
        for (int j = 0; j < Run::numVectors; ++j)
        {
            r.s1[j] = snapped (r.s1[j]);
            r.s2[j] = snapped (r.s2[j]);
        }

        r.lowS1 = snapped (r.lowS1);
        r.lowS2 = snapped (r.lowS2);
    }

    for (int j = 0; j < Run::numVectors; ++j)
    {
        _mm256_store_ps (p.s1[j], r.s1[j]);
        _mm256_store_ps (p.s2[j], r.s2[j]);
    }

    _mm_store_ps (p.lowS1, r.lowS1);
    _mm_store_ps (p.lowS2, r.lowS2);
}
} // namespace

BRIMSOLT_TARGET_AVX2 void BinauralCascade::processDeep (float* left, float* right, float* lowLeft, float* lowRight, int n, bool snap, int snapInterval) noexcept
{
    auto& p = pipeline;
    PipelineRun r;
    r.snapMask = snap && snapInterval > 0 ? snapInterval - 1 : -1;
    r.snapOthers = nullptr;
    r.snapVectors = nullptr;

    const auto usePattern = [&r] (const auto& pattern)
    {
        r.snapOthers = pattern.others[0][0].data();
        r.snapVectors = pattern.vectors.data();
    };

    if (r.snapMask == 7)
        usePattern (sSnapPattern8);
    else if (r.snapMask == 15)
        usePattern (sSnapPattern16);
    else if (r.snapMask == 31)
        usePattern (sSnapPattern32);

    beginRun (r, p, left, right, lowLeft, lowRight, n);
    r.firstStageOfLane = _mm256_castsi256_ps (_mm256_setr_epi32 (0, 0, 6, 6, 12, 12, 18, 18));
    for (auto& y : r.y)
        y = _mm256_setzero_ps();


    // Steps in [23, n) have every section busy.
    constexpr int depth = numEarStages - 1;
    const auto lastStep = n + depth;
    int t = 0;

    for (; t < juce::jmin (depth, lastStep); ++t)
        pipelineStep<true> (r, p, t);

    for (; t < n; ++t)
        pipelineStep<false> (r, p, t);

    for (; t < lastStep; ++t)
        pipelineStep<true> (r, p, t);

    endRun (r, p, snap);
}
BRIMSOLT_TARGET_AVX2 void BinauralCascade::processShallow (float* left, float* right, float* lowLeft, float* lowRight, int n, bool snap) noexcept
{
    auto& p = pipeline;
    ShallowRun r;
    beginRun (r, p, left, right, lowLeft, lowRight, n);
    r.quarterOfLane = _mm256_castsi256_ps (_mm256_setr_epi32 (0, 0, 1, 1, 2, 2, 3, 3));
    r.previous = _mm256_setzero_ps();

    // Steps in [3, n) have every quarter and both low-band sections busy.
    const auto lastStep = n + 3;
    int t = 0;

    for (; t < juce::jmin (3, lastStep); ++t)
        shallowStep<true> (r, p, t);

    for (; t < n; ++t)
        shallowStep<false> (r, p, t);

    for (; t < lastStep; ++t)
        shallowStep<true> (r, p, t);

    endRun (r, p, snap);
}

BRIMSOLT_TARGET_AVX2 void BinauralCascade::processTransitionRun (float* left, float* right, float* lowLeft, float* lowRight, int n,
                                                                int subBlockLength, int numKept) noexcept
{
    auto& p = pipeline;
    TransitionRun<Sections> r;
    beginRun (r, p, left, right, lowLeft, lowRight, n);

    r.shift = subBlockLength == 8 ? 3 : (subBlockLength == 16 ? 4 : 5);
    r.mask = subBlockLength - 1;
    r.lastSlot = numKept + 2;
    r.slots = transitionSlots.data();
    for (int j = 0; j < numVectors; ++j)
        r.stepOfLane[j] = _mm256_add_epi32 (_mm256_setr_epi32 (0, 0, subBlockLength, subBlockLength, 2 * subBlockLength,
                                                               2 * subBlockLength, 3 * subBlockLength, 3 * subBlockLength),
                                            _mm256_set1_epi32 (j));

    for (auto& slot : r.slotOfVector)
        slot = r.slots;

    for (auto& y : r.y)
        y = _mm256_setzero_ps();

    for (auto& y : r.ring)
        y = _mm256_setzero_ps();


    // Steps in [depth, n) have every section busy; a run is longer than the pipeline is deep.
    const auto depth = 3 * subBlockLength + numVectors - 1;
    jassert (n > depth);
    int t = 0;

    for (; t < depth; ++t)
        transitionStep<Filling::filling> (r, p, t);

    for (; t < n; ++t)
        transitionStep<Filling::full> (r, p, t);

    for (; t < n + depth; ++t)
        transitionStep<Filling::emptying> (r, p, t);

    endRun (r, p, true);
}

void BinauralCascade::processPipelined (float* left, float* right, float* lowLeft, float* lowRight, int n, bool snap, int snapInterval) noexcept
{
    if (n >= shortestDeepRun)
        processDeep (left, right, lowLeft, lowRight, n, snap, snapInterval);
    else
        processShallow (left, right, lowLeft, lowRight, n, snap);
}
#else
void BinauralCascade::processPipelined (float*, float*, float*, float*, int, bool, int) noexcept {}
void BinauralCascade::processDeep (float*, float*, float*, float*, int, bool, int) noexcept {}
void BinauralCascade::processShallow (float*, float*, float*, float*, int, bool) noexcept {}
void BinauralCascade::processTransitionRun (float*, float*, float*, float*, int, int, int) noexcept {}
#endif
