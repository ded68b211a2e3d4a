// The smoothing of a transition on its own: the step rule, the steps of each quantity, the limit
// of the applied ear gain, and the end test.

#include "TransitionSmoothing.h"
#include "ExactlyEqual.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
using namespace TransitionSmoothing;

// Used as a start value in the cases below; it compares unequal to itself, so results are checked
// with sameBits rather than ==.
constexpr auto sNaN = std::numeric_limits<float>::quiet_NaN();
constexpr auto sInf = std::numeric_limits<float>::infinity();

// Compares the stored bytes, not the numbers. Unlike ==, it tells 0.0f from -0.0f and lets a NaN
// match an identical NaN, so a test cannot pass on a result that is merely numerically equal.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// The band values of one ear as a flat array in the order gain, frequency, Q for each band, so
// band n starts at index 3 * n. The tests index it by that rule.
struct Packed
{
    std::array<float, numBandValues> values {};

    static Packed filledWith (float gainDb, float frequencyHz, float q)
    {
        Packed p;

        // Each pass writes three values, so the array length must be a multiple of 3; otherwise i
        // + 2 would run past the end in the last pass.
        for (size_t i = 0; i < p.values.size(); i += 3)
        {
            p.values[i] = gainDb;
            p.values[i + 1] = frequencyHz;
            p.values[i + 2] = q;
        }

        return p;
    }

    // Not const, so it serves only the arrays that get stepped. Constant targets go through
    // values.data() instead.
    float* data() noexcept { return values.data(); }
};
} // namespace

//==============================================================================
struct StepCase
{
    const char* name;
    float current, target, step, expected;

    // GoogleTest prints a parameter through this operator, so a failing case shows its name
    // instead of a dump of its bytes.
    friend std::ostream& operator<< (std::ostream& out, const StepCase& c) { return out << c.name; }
};

class SmoothingStepRule : public ::testing::TestWithParam<StepCase>
{
};

TEST_P (SmoothingStepRule, MovesByAtMostTheStep)
{
    const auto& c = GetParam();
    EXPECT_TRUE (sameBits (stepToward (c.current, c.target, c.step), c.expected))
        << stepToward (c.current, c.target, c.step) << " instead of " << c.expected;
}

// The expected values are single precision results. Near 1.0e8f neighbouring floats are 8 apart,
// so 1.0e8f minus 10 gives 99999992 and not 99999990. A start that is not finite has no usable
// distance to the target, so the rule goes there at once: NaN toward 3 gives 3, although the step
// is only 1.
INSTANTIATE_TEST_SUITE_P (
    Cases, SmoothingStepRule,
    ::testing::Values (StepCase { "up by the step", 0.0f, 1.0f, 0.01f, 0.01f },
                       StepCase { "down by the step", 1.0f, 0.0f, 0.01f, 0.99f },
                       StepCase { "the rest of the way up", 0.995f, 1.0f, 0.01f, 1.0f },
                       StepCase { "the rest of the way down", 2.0f, 1.5f, 1.0f, 1.5f },
                       StepCase { "at the target", 29.40625f, 29.40625f, 1.0f, 29.40625f },
                       StepCase { "difference exactly the step", 0.0f, 10.0f, 10.0f, 10.0f },
                       StepCase { "Q step above 0.01", 1.0f, 2.0f, qStep, 1.0f + qStep },
                       StepCase { "difference taken in single precision", 1.0e8f, 0.0f, 10.0f, 99999992.0f },
                       StepCase { "toward a huge target", 0.0f, 3.0e38f, 1.0f, 1.0f },
                       StepCase { "not a number jumps to the target", sNaN, 3.0f, 1.0f, 3.0f },
                       StepCase { "infinity jumps to the target", sInf, -2.0f, 0.01f, -2.0f },
                       StepCase { "minus infinity jumps to the target", -sInf, 0.5f, 0.01f, 0.5f }));

//==============================================================================
// The vector pass must make exactly the choices of the scalar rule, for every length (whole
// vectors and the rest) and for values that are not finite.
TEST (SmoothingStepValues, VectorPassMatchesTheScalarRuleBitForBit)
{
    // The fixed seed repeats the same number sequence in every run with the same standard library,
    // so the length and round in a failure message are enough to reproduce it.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> value (-30.0f, 30.0f);
    std::uniform_int_distribution<int> kind (0, 9);
    const float steps[] = { gainDbStep, frequencyStep, qStep, latencyStep, earGainStep };

    // Length 0 is included: the pass must then report no difference, since expectedDiffers stays
    // false when there is nothing to compare.
    for (int length = 0; length <= 70; ++length)
    {
        for (int round = 0; round < 20; ++round)
        {
            std::vector<float> values ((size_t) length), goals ((size_t) length), stepOf ((size_t) length);

            for (size_t i = 0; i < values.size(); ++i)
            {
                // Neighbouring values get different steps in a cycle of five, so a pass that
                // applied one step to a whole vector would be caught.
                stepOf[i] = steps[i % 5];
                goals[i] = value (random);

                // Kinds 0 to 3 come up about once in ten each and force the special paths; the
                // other six leave an ordinary random value. Kind 2 starts on the goal and must
                // stay there. Kind 3 starts about half a step away and must land on the goal
                // instead of passing it.
                switch (kind (random))
                {
                    case 0:  values[i] = sNaN; break;
                    case 1:  values[i] = (i % 2) == 0 ? sInf : -sInf; break;
                    case 2:  values[i] = goals[i]; break;
                    case 3:  values[i] = goals[i] + stepOf[i] * 0.5f; break;
                    default: values[i] = value (random); break;
                }
            }

            // The copy has to be taken before stepValues runs, because that call overwrites values
            // in place.
            auto expected = values;
            auto expectedDiffers = false;

            for (size_t i = 0; i < expected.size(); ++i)
            {
                expected[i] = stepToward (expected[i], goals[i], stepOf[i]);
                // The difference is judged after the step. A value that reaches its goal in this
                // very step no longer counts as different, and one value still away is enough to
                // make the flag true.
                expectedDiffers = expectedDiffers || ! exactlyEqual (expected[i], goals[i]);
            }

            const auto differs = stepValues (values.data(), goals.data(), stepOf.data(), length);

            ASSERT_EQ (differs, expectedDiffers) << "length " << length << ", round " << round;

            for (size_t i = 0; i < values.size(); ++i)
                ASSERT_TRUE (sameBits (values[i], expected[i])) << "length " << length << ", value " << i;
        }
    }
}

//==============================================================================
TEST (SmoothingBands, EachQuantityTakesItsOwnStep)
{
    // Every start is much more than one step from its target, so each value must move by exactly
    // its full step. Gain goes down and the other two go up, which covers both directions.
    auto bands = Packed::filledWith (0.0f, 0.0f, 0.0f);
    auto targets = Packed::filledWith (-12.0f, 5000.0f, 4.0f);

    EXPECT_TRUE (stepBands (bands.data(), targets.data())) << "still away";

    for (size_t i = 0; i < bands.values.size(); i += 3)
    {
        // The start is exactly 0, so adding or subtracting the step involves no rounding and the
        // exact comparison holds.
        EXPECT_EQ (bands.values[i], -gainDbStep) << "band " << i / 3;
        EXPECT_EQ (bands.values[i + 1], frequencyStep) << "band " << i / 3;
        EXPECT_EQ (bands.values[i + 2], qStep) << "band " << i / 3;
    }
}

// The two functions report in opposite senses: stepBands returns true while something is still
// away, stepBothEars returns true once everything has arrived. Callers must not swap one for the
// other.
TEST (SmoothingBands, ReportArrivalOnlyWhenEveryValueOfBothEarsHasArrived)
{
    const auto targets = Packed::filledWith (-3.0f, 1000.0f, 0.7f);

    {
        SCOPED_TRACE ("both within one step");
        // The distances are 0.01 in gain, 3 in frequency and 0.005 in Q, each less than its step,
        // so a single call has to land on all targets and report arrival in the same call.
        auto left = Packed::filledWith (-3.01f, 1003.0f, 0.705f), right = left;
        EXPECT_TRUE (stepBothEars (left.data(), targets.values.data(), right.data(), targets.values.data()));
        EXPECT_EQ (left.values, targets.values);
        EXPECT_EQ (right.values, targets.values);
    }
    {
        SCOPED_TRACE ("one value of the right ear away");
        auto left = targets, right = targets;
        // Index 3 * 21 + 1 is the frequency of band 21, counted from 0. One step of 10 takes it
        // from 900 to 910, still 90 short of 1000, so this single value must hold back the arrival
        // of both ears.
        right.values[3 * 21 + 1] = 900.0f;
        EXPECT_FALSE (stepBothEars (left.data(), targets.values.data(), right.data(), targets.values.data()));
        EXPECT_EQ (right.values[3 * 21 + 1], 910.0f);
    }
    {
        SCOPED_TRACE ("the left ear away: the right one steps as well");
        // The left ear alone already decides the result. The right ear must still move, here from
        // -2 to -2.05, so the two calls may not be joined in a way that skips the second when the
        // first is not finished.
        auto left = Packed::filledWith (0.0f, 0.0f, 0.0f), right = Packed::filledWith (-2.0f, 1000.0f, 0.7f);
        EXPECT_FALSE (stepBothEars (left.data(), targets.values.data(), right.data(), targets.values.data()));
        EXPECT_EQ (right.values[0], -2.05f);
    }
}

//==============================================================================
struct DelayGainMixCase
{
    const char* name;
    DelayGainMix current, target, expected;

    friend std::ostream& operator<< (std::ostream& out, const DelayGainMixCase& c) { return out << c.name; }
};

class SmoothingDelayGainMix : public ::testing::TestWithParam<DelayGainMixCase>
{
};

TEST_P (SmoothingDelayGainMix, StepsDelaysGainsAndMix)
{
    const auto& c = GetParam();
    // The stepping works in place and the test parameter is constant, so it runs on a copy.
    auto current = c.current;
    stepDelayGainMix (current, c.target);

    for (size_t ear = 0; ear < 2; ++ear)
    {
        EXPECT_TRUE (sameBits (current.latency[ear], c.expected.latency[ear])) << "delay " << ear << ": " << current.latency[ear];
        EXPECT_TRUE (sameBits (current.gain[ear], c.expected.gain[ear])) << "gain " << ear << ": " << current.gain[ear];
    }

    EXPECT_TRUE (sameBits (current.mix, c.expected.mix)) << "mix: " << current.mix;
}

// Delays move by at most 1, gains and mix by at most 0.01 per step. Applied gains stay within 0 to
// 1.5: from 1.495 toward 1.8 only 0.005 is left to the limit, so the result is 1.5. The limit also
// covers a jump, as -inf toward 1.8 gives 1.5. A gain of -1 toward 0 must give 0 at once, not
// -0.99. Delays have no such limit.
INSTANTIATE_TEST_SUITE_P (
    Cases, SmoothingDelayGainMix,
    ::testing::Values (
        DelayGainMixCase { "first step after construction",
                           { { 0.0f, 0.0f }, { 0.0f, 0.0f }, 1.0f },
                           { { 29.40625f, 2.8125f }, { 0.24564f, 1.37258f }, 0.5f },
                           { { 1.0f, 1.0f }, { 0.01f, 0.01f }, 0.99f } },
        DelayGainMixCase { "the rest of the way",
                           { { 29.0f, 2.0f }, { 0.24f, 1.37f }, 0.505f },
                           { { 29.40625f, 2.8125f }, { 0.24564f, 1.37258f }, 0.5f },
                           { { 29.40625f, 2.8125f }, { 0.24564f, 1.37258f }, 0.5f } },
        DelayGainMixCase { "a gain target above the limit holds at 1.5",
                           { { 0.0f, 0.0f }, { 1.495f, 1.5f }, 1.0f },
                           { { 0.0f, 0.0f }, { 1.8f, 1.8f }, 1.0f },
                           { { 0.0f, 0.0f }, { 1.5f, 1.5f }, 1.0f } },
        DelayGainMixCase { "a gain never goes below 0",
                           { { 0.0f, 0.0f }, { 0.005f, -1.0f }, 1.0f },
                           { { 0.0f, 0.0f }, { -1.0f, 0.0f }, 1.0f },
                           { { 0.0f, 0.0f }, { 0.0f, 0.0f }, 1.0f } },
        DelayGainMixCase { "a delay beyond the delay line is followed all the same",
                           { { 999.5f, 0.0f }, { 1.0f, 1.0f }, 1.0f },
                           { { 1000.0f, 0.0f }, { 1.0f, 1.0f }, 1.0f },
                           { { 1000.0f, 0.0f }, { 1.0f, 1.0f }, 1.0f } },
        DelayGainMixCase { "values that are not finite jump to their targets",
                           { { sNaN, sInf }, { sNaN, -sInf }, sNaN },
                           { { 6.40625f, 1.375f }, { 1.0f, 1.8f }, 0.37f },
                           { { 6.40625f, 1.375f }, { 1.0f, 1.5f }, 0.37f } }));

//==============================================================================
struct EndCase
{
    const char* name;
    DelayGainMix current, target;
    bool atTarget;

    friend std::ostream& operator<< (std::ostream& out, const EndCase& c) { return out << c.name; }
};

class SmoothingEndTest : public ::testing::TestWithParam<EndCase>
{
};

TEST_P (SmoothingEndTest, HoldsOnlyWhenEveryValueEqualsItsTarget)
{
    const auto& c = GetParam();
    EXPECT_EQ (delayGainMixAtTarget (c.current, c.target), c.atTarget);
}

// A gain target is compared after limiting: 1.8 counts as 1.5, so a gain of 1.5 has arrived and
// 1.49 has not. Without that, a target above the limit could never be reached and the transition
// would not end. There is no tolerance, so even the next float above 1 counts as away, and a NaN
// equals nothing.
INSTANTIATE_TEST_SUITE_P (
    Cases, SmoothingEndTest,
    ::testing::Values (
        EndCase { "all equal", { { 6.5f, 1.375f }, { 0.25f, 1.0f }, 0.37f }, { { 6.5f, 1.375f }, { 0.25f, 1.0f }, 0.37f }, true },
        EndCase { "gain at the limit of a target above it", { { 0.0f, 0.0f }, { 1.5f, 1.5f }, 1.0f }, { { 0.0f, 0.0f }, { 1.8f, 1.5f }, 1.0f }, true },
        EndCase { "gain below the limit of a target above it", { { 0.0f, 0.0f }, { 1.49f, 1.5f }, 1.0f }, { { 0.0f, 0.0f }, { 1.8f, 1.5f }, 1.0f }, false },
        EndCase { "left delay away", { { 6.0f, 1.375f }, { 1.0f, 1.0f }, 1.0f }, { { 6.5f, 1.375f }, { 1.0f, 1.0f }, 1.0f }, false },
        EndCase { "right delay away", { { 6.5f, 1.0f }, { 1.0f, 1.0f }, 1.0f }, { { 6.5f, 1.375f }, { 1.0f, 1.0f }, 1.0f }, false },
        EndCase { "right gain one unit in the last place away",
                  { { 0.0f, 0.0f }, { 1.0f, std::nextafter (1.0f, 2.0f) }, 1.0f }, { { 0.0f, 0.0f }, { 1.0f, 1.0f }, 1.0f }, false },
        EndCase { "mix away", { { 0.0f, 0.0f }, { 1.0f, 1.0f }, 0.99f }, { { 0.0f, 0.0f }, { 1.0f, 1.0f }, 0.98f }, false },
        EndCase { "a value not a number", { { sNaN, 0.0f }, { 1.0f, 1.0f }, 1.0f }, { { 0.0f, 0.0f }, { 1.0f, 1.0f }, 1.0f }, false }));

// From the values after construction the first transition fades the ear gains in from 0. A
// hundred steps of 0.01f add up to just below 1, so one more step puts them exactly at 1.
TEST (SmoothingTransition, FadesTheEarGainsInFromZeroInAHundredStepsAndTheRoundingLeftOver)
{
    DelayGainMix current;
    const DelayGainMix target { { 6.40625f, 6.40625f }, { 1.0f, 1.0f }, 1.0f };
    int steps = 0;

    // The bound of 1000 makes a transition that never arrives fail on the step count below instead
    // of hanging the test.
    while (! delayGainMixAtTarget (current, target) && steps < 1000)
    {
        stepDelayGainMix (current, target);

        if (++steps == 100)
        {
            EXPECT_NEAR (current.gain[0], 1.0f, 1.0e-6f);
        }
    }

    // The gains decide the count. The delays need only seven steps for 6.40625, six of 1 and a
    // rest of 0.40625, and the mix starts at its target.
    EXPECT_EQ (steps, 101);
    EXPECT_EQ (current.gain, target.gain);
    EXPECT_EQ (current.latency, target.latency);
}
