/*
 * Runs up to one biquad chain per lane side by side, interleaving the channels into frames so that
 * one vector operation advances the same stage in every lane. Setting a lane's length replans the
 * passes, which are short runs of consecutive stages; process() then takes the samples in chunks
 * and sends each chunk through the passes in stage order. Coefficients and filter state live in
 * the stages, and a pass loads them, works on local copies and writes back only the state. Small
 * state values are snapped once per process call, so call boundaries affect the exact bits while
 * chunk boundaries do not.
 */
#include "BiquadCascade.h"

#include <algorithm>

#if defined (__SSE2__) || defined (_M_X64) || (defined (_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define BRIMSOLT_CASCADE_SSE 1
#elif defined (__aarch64__) || defined (_M_ARM64)
 // 32-bit NEON flushes denormals; only the 64-bit unit computes exactly like the scalar code.
 #include <arm_neon.h>
 #define BRIMSOLT_CASCADE_NEON 1
#endif

namespace
{
// Four lanes of single precision. Every operation rounds each lane on its own, exactly like the
// scalar operation, so the lanes give the same bits as four scalar computations.
#if BRIMSOLT_CASCADE_SSE
using Lanes = __m128;
// _mm_load_ps and _mm_store_ps need addresses that are multiples of 16 bytes, so the stage arrays
// and the frame buffer must keep that alignment.
inline Lanes load (const float* p) noexcept             { return _mm_load_ps (p); }
inline void store (float* p, Lanes v) noexcept          { _mm_store_ps (p, v); }
inline Lanes add (Lanes a, Lanes b) noexcept            { return _mm_add_ps (a, b); }
inline Lanes sub (Lanes a, Lanes b) noexcept            { return _mm_sub_ps (a, b); }
inline Lanes mul (Lanes a, Lanes b) noexcept            { return _mm_mul_ps (a, b); }
#elif BRIMSOLT_CASCADE_NEON
using Lanes = float32x4_t;
inline Lanes load (const float* p) noexcept             { return vld1q_f32 (p); }
inline void store (float* p, Lanes v) noexcept          { vst1q_f32 (p, v); }
inline Lanes add (Lanes a, Lanes b) noexcept            { return vaddq_f32 (a, b); }
inline Lanes sub (Lanes a, Lanes b) noexcept            { return vsubq_f32 (a, b); }
inline Lanes mul (Lanes a, Lanes b) noexcept            { return vmulq_f32 (a, b); }
#else
struct Lanes
{
    float v[BiquadCascade::numLanes];
};

template <typename Op>
inline Lanes perLane (Lanes a, Lanes b, Op op) noexcept
{
    Lanes r;

    for (int i = 0; i < BiquadCascade::numLanes; ++i)
        r.v[i] = op (a.v[i], b.v[i]);

    return r;
}

inline Lanes load (const float* p) noexcept             { Lanes r; std::copy (p, p + BiquadCascade::numLanes, r.v); return r; }
inline void store (float* p, Lanes v) noexcept          { std::copy (v.v, v.v + BiquadCascade::numLanes, p); }
inline Lanes add (Lanes a, Lanes b) noexcept            { return perLane (a, b, [] (float x, float y) { return x + y; }); }
inline Lanes sub (Lanes a, Lanes b) noexcept            { return perLane (a, b, [] (float x, float y) { return x - y; }); }
inline Lanes mul (Lanes a, Lanes b) noexcept            { return perLane (a, b, [] (float x, float y) { return x * y; }); }
#endif

constexpr int sLanes = BiquadCascade::numLanes;

// Runs G consecutive stages over interleaved frames. Per stage and sample the operations are
// those of the framework's second-order loop:
//   output = (input * b0) + lv1
//   lv1    = (input * b1) - (output * a1) + lv2
//   lv2    = (input * b2) - (output * a2)
// Only the lanes marked active keep the state they reach.
template <size_t G, typename Stage>
void runStages (Stage* stages, float* frames, int numSamples, const std::array<bool, sLanes>& active) noexcept
{
    // Local copies spare the sample loop from reloading coefficients and writing state through the
    // stage pointers on each sample.
    Lanes b0[G], b1[G], b2[G], a1[G], a2[G], s1[G], s2[G];

    for (size_t g = 0; g < G; ++g)
    {
        b0[g] = load (stages[g].b0);
        b1[g] = load (stages[g].b1);
        b2[g] = load (stages[g].b2);
        a1[g] = load (stages[g].a1);
        a2[g] = load (stages[g].a2);
        s1[g] = load (stages[g].s1);
        s2[g] = load (stages[g].s2);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        auto* frame = frames + i * sLanes;
        auto x = load (frame);

        for (size_t g = 0; g < G; ++g)
        {
            // Multiplication and addition stay separate because a fused operation rounds once
            // instead of twice and could change the last bit.
            const auto y = add (mul (x, b0[g]), s1[g]);
            // s1 has to be updated before s2, as it needs the s2 of the previous sample. With b0 =
            // 0.5, b1 = 0.25, a1 = -0.5, the rest zero and an input of 1, 0: y = 0.5 and s1 = 0.25
            // + 0.25 = 0.5, then y = 0.5 and s1 = 0.25.
            s1[g] = add (sub (mul (x, b1[g]), mul (y, a1[g])), s2[g]);
            s2[g] = sub (mul (x, b2[g]), mul (y, a2[g]));
            // The output feeds the next stage within the same sample, so the stages stay strictly
            // in series.
            x = y;
        }

        store (frame, x);
    }

    for (size_t g = 0; g < G; ++g)
    {
        alignas (16) float first[sLanes], second[sLanes];
        store (first, s1[g]);
        store (second, s2[g]);

        for (int lane = 0; lane < sLanes; ++lane)
        {
            // Inactive lanes were computed along with the others, so storing their result would
            // disturb the state of a null channel or of a stage past the lane's end.
            if (active[(size_t) lane])
            {
                stages[g].s1[lane] = first[lane];
                stages[g].s2[lane] = second[lane];
            }
        }
    }
}
} // namespace

//==============================================================================
BiquadCascade::BiquadCascade (int numStagesToUse)
    : numStages (juce::jmax (0, numStagesToUse)),
      stages ((size_t) numStages)
{
    // With the other coefficients and the state at zero, b0 = 1 gives y = x, so a stage that has
    // not been set passes its input through.
    for (auto& stage : stages)
        std::fill (std::begin (stage.b0), std::end (stage.b0), 1.0f);

    laneLengths.fill (numStages);
    planPasses();
}

// Clamps the length to the stages that exist and rebuilds the pass list. This allocates, and
// process() iterates over that list, so the two must not overlap. A length of 0 leaves the lane's
// channel untouched.
void BiquadCascade::setLaneLength (int lane, int numSectionsInLane)
{
    jassert (juce::isPositiveAndBelow (lane, numLanes));
    laneLengths[(size_t) lane] = juce::jlimit (0, numStages, numSectionsInLane);
    planPasses();
}

void BiquadCascade::setSection (int stage, int lane, const juce::dsp::IIR::Coefficients<float>& coefficients) noexcept
{
    jassert (juce::isPositiveAndBelow (stage, numStages) && juce::isPositiveAndBelow (lane, numLanes));
    jassert (coefficients.getFilterOrder() == 2);

    // The raw array of a second-order set holds b0, b1, b2, a1, a2, with a0 already divided out,
    // hence five values and not six.
    const auto* raw = coefficients.getRawCoefficients();
    setSection (stage, lane, raw[0], raw[1], raw[2], raw[3], raw[4]);
}

// Replaces only the coefficients; the state carries on, so a change between process calls
// continues from the signal's history.
void BiquadCascade::setSection (int stage, int lane, float b0, float b1, float b2, float a1, float a2) noexcept
{
    jassert (juce::isPositiveAndBelow (stage, numStages) && juce::isPositiveAndBelow (lane, numLanes));

    auto& target = stages[(size_t) stage];
    target.b0[lane] = b0;
    target.b1[lane] = b1;
    target.b2[lane] = b2;
    target.a1[lane] = a1;
    target.a2[lane] = a2;
}

void BiquadCascade::reset() noexcept
{
    for (auto& stage : stages)
    {
        std::fill (std::begin (stage.s1), std::end (stage.s1), 0.0f);
        std::fill (std::begin (stage.s2), std::end (stage.s2), 0.0f);
    }
}

std::array<float, 2> BiquadCascade::getState (int stage, int lane) const noexcept
{
    const auto& source = stages[(size_t) stage];
    return { source.s1[lane], source.s2[lane] };
}

// Passes end wherever a lane ends, so that a lane's output is complete after a pass; in between
// the stages are split evenly into passes of at most maxStagesPerPass.
void BiquadCascade::planPasses()
{
    std::vector<int> ends { numStages };

    // Lengths of 0 and numStages add no boundary. Lane lengths 24, 24, 2, 2 in a 24-stage cascade
    // give the ends 2 and 24.
    for (auto length : laneLengths)
        if (length > 0 && length < numStages)
            ends.push_back (length);

    std::sort (ends.begin(), ends.end());
    ends.erase (std::unique (ends.begin(), ends.end()), ends.end());

    passes.clear();
    auto first = 0;

    for (auto end : ends)
    {
        const auto length = end - first;
        // Rounds up, so no pass exceeds the limit; an empty cascade has length 0 and gets no
        // passes.
        const auto count = (length + maxStagesPerPass - 1) / maxStagesPerPass;

        for (int i = 0; i < count; ++i)
        {
            // The first length % count passes take one extra stage. If the limit is 6, 22 stages
            // need 4 passes of 6, 6, 5 and 5.
            const auto size = length / count + (i < length % count ? 1 : 0);
            passes.push_back ({ first, size });
            first += size;
        }
    }
}

void BiquadCascade::runPass (const Pass& pass, int numSamples, const std::array<bool, numLanes>& active) noexcept
{
    auto* first = stages.data() + pass.firstStage;

    // Turns the run-time size into a template argument, giving the stage loop a fixed count.
    // Raising maxStagesPerPass above 6 needs further cases here, since other sizes process
    // nothing.
    switch (pass.numStages)
    {
        case 1: runStages<1> (first, frames, numSamples, active); break;
        case 2: runStages<2> (first, frames, numSamples, active); break;
        case 3: runStages<3> (first, frames, numSamples, active); break;
        case 4: runStages<4> (first, frames, numSamples, active); break;
        case 5: runStages<5> (first, frames, numSamples, active); break;
        case 6: runStages<6> (first, frames, numSamples, active); break;
        default: jassertfalse; break;
    }
}

// Filters the channels in place. A null channel is fed as silence and keeps its state; with no
// samples the chunk loop is skipped, but the states are still snapped.
void BiquadCascade::process (const std::array<float*, numLanes>& channels, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto length = juce::jmin (chunkLength, numSamples - start);

        for (int lane = 0; lane < numLanes; ++lane)
        {
            const auto* source = channels[(size_t) lane];

            for (int i = 0; i < length; ++i)
                frames[i * numLanes + lane] = source != nullptr ? source[start + i] : 0.0f;
        }

        for (const auto& pass : passes)
        {
            std::array<bool, numLanes> active {};
            auto anyActive = false;

            for (int lane = 0; lane < numLanes; ++lane)
            {
                // Testing the first stage is enough: passes break at every lane end, so a lane
                // that reaches a pass's first stage covers the whole pass.
                active[(size_t) lane] = channels[(size_t) lane] != nullptr && pass.firstStage < laneLengths[(size_t) lane];
                anyActive = anyActive || active[(size_t) lane];
            }

            if (! anyActive)
                continue;

            runPass (pass, length, active);

            for (int lane = 0; lane < numLanes; ++lane)
            {
                // A lane is copied out only after the pass that completes it; before that, its
                // frames hold an intermediate signal for the next pass.
                if (! active[(size_t) lane] || laneLengths[(size_t) lane] != pass.firstStage + pass.numStages)
                    continue;

                auto* destination = channels[(size_t) lane] + start;

                for (int i = 0; i < length; ++i)
                {
                    destination[i] = frames[i * numLanes + lane];
                    // Later passes still compute this lane, so clearing it feeds them zeros
                    // instead of the finished output; their results for it are dropped.
                    frames[i * numLanes + lane] = 0.0f;
                }
            }
        }
    }

    // Has to stay outside the chunk loop: snapping per chunk would make the output of a long call
    // depend on chunkLength.
    snapStates (channels);
}

// The framework filter snaps its state once at the end of every process call.
void BiquadCascade::snapStates (const std::array<float*, numLanes>& channels) noexcept
{
    for (int s = 0; s < numStages; ++s)
    {
        auto& stage = stages[(size_t) s];

        for (int lane = 0; lane < numLanes; ++lane)
        {
            // Skips the same lanes and stages that process() left inactive, so their state stays
            // exactly as it was.
            if (channels[(size_t) lane] == nullptr || s >= laneLengths[(size_t) lane])
                continue;

            juce::dsp::util::snapToZero (stage.s1[lane]);
            juce::dsp::util::snapToZero (stage.s2[lane]);
        }
    }
}
