// Reading the azimuth tables on its own: where an angle falls between the entries, the ears'
// angles, the interpolated values and bands, and the rules that make targets of them.

#include "AzimuthTableLookup.h"
#include "BinauralTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace binaural_test;

namespace
{
using namespace AzimuthTableLookup;
using Bands = std::array<float, numBandValues>;

// Used as input only. A NaN is unequal even to itself, so EXPECT_EQ could not match one as an
// expected value.
constexpr auto sNaN = std::numeric_limits<float>::quiet_NaN();
constexpr auto sInf = std::numeric_limits<float>::infinity();

// The result holds three floats per band: gain at 3k, frequency at 3k + 1 and Q at 3k + 2. The
// tests below index it in this way. bandsAt is given a second array of the same size, whose
// contents are dropped here.
Bands bandsOf (const FixtureTables& tables, float angle)
{
    Bands upper {}, out {};
    bandsAt (tables.filter, angle, upper.data(), out.data());
    return out;
}

// Worked in double, so that the rounding of the expected value stays far below the tolerance of
// the float under test. Between 10 and 11 at 0.25 it gives 10.25.
double lerp (double a, double b, double f) { return a + f * (b - a); }

// The tolerance is relative above a magnitude of 1 and absolute below it: 0.005 for a frequency of
// 2500, but 2.0e-6 for a Q of 0.7. Without the floor of 1, an expected value of 0 would allow no
// rounding at all.
void expectNearRelative (double expected, float actual, const char* what, size_t band)
{
    EXPECT_NEAR (actual, expected, 2.0e-6 * juce::jmax (1.0, std::abs (expected))) << what << " of band " << band;
}
} // namespace

//==============================================================================
struct PositionCase
{
    // In degrees. The entries lie 2 degrees apart, so half the angle gives the lower entry and the
    // fraction: 91 / 2 = 45.5 lies between entries 45 and 46 at 0.5.
    float angle;
    // Equal when the angle falls on an entry, with a fraction of 0.
    int lo, hi;
    float fraction;

    // Lets GoogleTest name the failing case by its angle instead of printing the bytes of the
    // struct.
    friend std::ostream& operator<< (std::ostream& out, const PositionCase& c) { return out << "angle " << c.angle; }
};

class TablePositions : public ::testing::TestWithParam<PositionCase>
{
};

TEST_P (TablePositions, LieBetweenTheNeighbouringEntries)
{
    const auto& c = GetParam();
    const auto position = tablePositionOf (c.angle);

    EXPECT_EQ (position.lo, c.lo);
    EXPECT_EQ (position.hi, c.hi);
    // Exact equality is fair here: the fractions are quarters, which a float holds without
    // rounding.
    EXPECT_EQ (position.fraction, c.fraction);
}

// Entry 179 is the last, so 359.5 / 2 = 179.75 has entry 0 as its upper neighbour. Negative angles
// are not wrapped: -1 gives entry 0 and not the place of 359, so an azimuth has to pass through
// leftEarAngle or rightEarAngle first.
INSTANTIATE_TEST_SUITE_P (
    Angles, TablePositions,
    ::testing::Values (PositionCase { 0.0f, 0, 0, 0.0f },
                       PositionCase { 0.5f, 0, 1, 0.25f },
                       PositionCase { 1.0f, 0, 1, 0.5f },
                       PositionCase { 2.0f, 1, 1, 0.0f },
                       PositionCase { 91.0f, 45, 46, 0.5f },
                       PositionCase { 180.0f, 90, 90, 0.0f },
                       PositionCase { 180.5f, 90, 91, 0.25f },
                       PositionCase { 357.0f, 178, 179, 0.5f },
                       PositionCase { 358.0f, 179, 179, 0.0f },
                       // Between 358 and 360 degrees: from entry 179 back to entry 0.
                       PositionCase { 359.0f, 179, 0, 0.5f },
                       PositionCase { 359.5f, 179, 0, 0.75f },
                       // 360 and beyond, below 0 and not a number: entry 0.
                       PositionCase { 360.0f, 0, 0, 0.0f },
                       PositionCase { 720.0f, 0, 0, 0.0f },
                       PositionCase { -1.0f, 0, 0, 0.0f },
                       PositionCase { sNaN, 0, 0, 0.0f },
                       PositionCase { sInf, 0, 0, 0.0f },
                       PositionCase { -sInf, 0, 0, 0.0f }));

// The largest float below 360 halves to about 179.99998. Rounding that up would give a lower entry
// of 180, one past the end, or a fraction of 1. The parameterised cases are registered as
// Angles/TablePositions, so this plain test can share the fixture's name.
TEST (TablePositions, JustBelow360InterpolatesTowardEntryZero)
{
    const auto position = tablePositionOf (std::nextafter (360.0f, 0.0f));
    EXPECT_EQ (position.lo, 179);
    EXPECT_EQ (position.hi, 0);
    EXPECT_GT (position.fraction, 0.99f);
    EXPECT_LT (position.fraction, 1.0f);
}

//==============================================================================
TEST (EarAngles, LeftReadsTheAzimuthAndRightTheMirroredOne)
{
    struct Case
    {
        float azimuth, left, right;
    };

    // The left angle is the azimuth brought into 0 to 360, and the right one is 360 minus that,
    // with 0 staying 0. An azimuth of -90 gives 270 and 90; both 180 and -180 give 180 for either
    // ear.
    const Case cases[] = { { 0.0f, 0.0f, 0.0f },        { 90.0f, 90.0f, 270.0f },   { -90.0f, 270.0f, 90.0f },
                           { 180.0f, 180.0f, 180.0f },  { -180.0f, 180.0f, 180.0f }, { 1.0f, 1.0f, 359.0f },
                           { -1.0f, 359.0f, 1.0f },     { 179.5f, 179.5f, 180.5f },  { -179.5f, 180.5f, 179.5f },
                           { 37.75f, 37.75f, 322.25f } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (leftEarAngle (c.azimuth), c.left) << c.azimuth;
        EXPECT_EQ (rightEarAngle (c.azimuth), c.right) << c.azimuth;
    }
}

//==============================================================================
TEST (TableLookUp, InterpolatesLinearlyAndWrapsAround)
{
    EntryTable table {};

    // Each entry holds its own index plus 10, so a value read back tells which entries it came
    // from, and entry 0 cannot be mistaken for a result left at zero.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = 10.0f + (float) i;

    struct Case
    {
        float angle, value;
    };

    // 90 degrees is entry 45, hence 55. At 359.5 the value is a quarter of entry 179 and three
    // quarters of entry 0: 0.25 * 189 + 0.75 * 10 = 54.75. Angles that are not finite read entry
    // 0.
    const Case cases[] = { { 0.0f, 10.0f },   { 1.0f, 10.5f },    { 0.5f, 10.25f },  { 90.0f, 55.0f },
                           { 358.0f, 189.0f }, { 359.0f, 99.5f },  { 359.5f, 54.75f }, { 360.0f, 10.0f },
                           { sNaN, 10.0f },    { -sInf, 10.0f } };

    for (const auto& c : cases)
        EXPECT_EQ (lookUp (table, c.angle), c.value) << "angle " << c.angle;
}

TEST (TableLookUp, EvenAnglesGiveTheRowsOfTheEqualiserTable)
{
    const auto tables = tellingRowTables();

    // At 0, 90, 180, 270 and 358 degrees the fraction is 0, so the stored values have to come back
    // exactly, without a tolerance.
    for (const auto entry : { 0, 45, 90, 135, 179 })
    {
        SCOPED_TRACE (entry);
        const auto bands = bandsOf (tables, 2.0f * (float) entry);
        const auto row = tables.row (entry);

        for (size_t k = 0; k < (size_t) numBands; ++k)
        {
            EXPECT_EQ (bands[3 * k], row.gain[k]) << "band " << k;
            EXPECT_EQ (bands[3 * k + 1], row.frequency[k]) << "band " << k;
            // The first two bands are shelves and have no Q, so their third value has to be 0
            // whatever the row holds.
            EXPECT_EQ (bands[3 * k + 2], k < 2 ? 0.0f : row.q[k]) << "band " << k;
        }
    }
}

//==============================================================================
struct Interpolation
{
    float azimuth;
    // The expected neighbours are written out for each ear instead of being taken from
    // tablePositionOf, so an error there cannot hide in the expectation.
    int loLeft, hiLeft;
    double fractionLeft;
    int loRight, hiRight;
    double fractionRight;

    friend std::ostream& operator<< (std::ostream& out, const Interpolation& c) { return out << "azimuth " << c.azimuth; }
};

class BandInterpolation : public ::testing::TestWithParam<Interpolation>
{
protected:
    // Interpolates the two given rows in double and compares every value read at the angle with
    // the result. The delay goes through lookUp and has to lie between the same two entries as the
    // bands.
    void expectBetween (float angle, int lo, int hi, double f)
    {
        const auto bands = bandsOf (tables, angle);
        const auto lower = tables.row (lo);
        const auto upper = tables.row (hi);

        for (size_t k = 0; k < 22; ++k)
        {
            expectNearRelative (lerp (lower.gain[k], upper.gain[k], f), bands[3 * k], "gain", k);
            expectNearRelative (lerp (lower.frequency[k], upper.frequency[k], f), bands[3 * k + 1], "frequency", k);

            if (k < 2)
                EXPECT_EQ (bands[3 * k + 2], 0.0f) << "shelf " << k << " has no Q";
            else
                expectNearRelative (lerp (lower.q[k], upper.q[k], f), bands[3 * k + 2], "Q", k);
        }

        expectNearRelative (lerp (tables.latency[(size_t) lo], tables.latency[(size_t) hi], f),
                            lookUp (tables.latency, angle), "delay", 0);
    }

    // GoogleTest constructs a new fixture for each case, so every case starts with its own tables.
    FixtureTables tables = tellingRowTables();
};

TEST_P (BandInterpolation, ReadsBothEarsBetweenTheNeighbouringEntries)
{
    // For an azimuth of 91, the left ear reads 91 / 2 = 45.5, between entries 45 and 46, and the
    // right ear reads 269 / 2 = 134.5, between 134 and 135. The inner blocks end each trace before
    // the other ear is checked.
    const auto& c = GetParam();

    {
        SCOPED_TRACE ("left ear");
        expectBetween (leftEarAngle (c.azimuth), c.loLeft, c.hiLeft, c.fractionLeft);
    }
    {
        SCOPED_TRACE ("right ear");
        expectBetween (rightEarAngle (c.azimuth), c.loRight, c.hiRight, c.fractionRight);
    }
}

// Right ear at 360 - azimuth; angles between 358 and 360 degrees run from entry 179 back to entry 0.
INSTANTIATE_TEST_SUITE_P (Angles, BandInterpolation,
                          ::testing::Values (Interpolation { 1.0f, 0, 1, 0.5, 179, 0, 0.5 },
                                             Interpolation { -1.0f, 179, 0, 0.5, 0, 1, 0.5 },
                                             Interpolation { 0.5f, 0, 1, 0.25, 179, 0, 0.75 },
                                             Interpolation { -0.5f, 179, 0, 0.75, 0, 1, 0.25 },
                                             Interpolation { 91.0f, 45, 46, 0.5, 134, 135, 0.5 },
                                             Interpolation { 179.5f, 89, 90, 0.75, 90, 91, 0.25 },
                                             Interpolation { -179.5f, 90, 91, 0.25, 89, 90, 0.75 }));

//==============================================================================
TEST (BandGainScaling, ScalesTheGainsAloneByTheFilterPercentage)
{
    const auto original = bandsOf (varyingTables(), 90.0f);

    for (const auto& [percent, factor] : { std::pair (0.0f, 0.0f), std::pair (37.0f, 0.37f), std::pair (100.0f, 1.0f),
                                           std::pair (150.0f, 1.5f) })
    {
        // scaleBandGains works in place, so each percentage starts from a new copy; otherwise the
        // factors would multiply up from one round to the next.
        auto bands = original;
        scaleBandGains (bands.data(), percent);

        for (size_t i = 0; i < bands.size(); i += 3)
        {
            // Exact equality means that 37 percent has to act as the single float factor 0.37f.
            // Multiplying by 37 and then by 0.01 could differ in the last bit.
            EXPECT_EQ (bands[i], original[i] * factor) << "Filter " << percent << ", band " << i / 3;
            EXPECT_EQ (bands[i + 1], original[i + 1]) << "Filter " << percent << ", band " << i / 3;
            EXPECT_EQ (bands[i + 2], original[i + 2]) << "Filter " << percent << ", band " << i / 3;
        }
    }
}

TEST (DelayScaling, TakesTheLatencyPercentageInDoublePrecision)
{
    EXPECT_EQ (delayScale (0.0f), 0.0f);
    EXPECT_EQ (delayScale (100.0f), 1.0f);
    EXPECT_EQ (delayScale (150.0f), 1.5f);
    // The product is formed in double and rounded to float once. A float product with 0.01f starts
    // from a coarser constant and may end on a neighbouring value.
    EXPECT_EQ (delayScale (37.3f), (float) ((double) 37.3f * 0.01));
}

TEST (FiniteBands, ReplaceWhatIsNotFiniteAndKeepTheRest)
{
    Bands bands {};

    // The index moves in steps of 3, so its parity alternates from band to band: bands 0, 2, 4 and
    // so on are spoilt, and the ones between keep ordinary values that must come through
    // unchanged.
    for (size_t i = 0; i < bands.size(); i += 3)
    {
        bands[i] = i % 2 == 0 ? sNaN : -6.5f;
        bands[i + 1] = i % 2 == 0 ? sInf : 2500.0f;
        bands[i + 2] = i % 2 == 0 ? -sInf : 0.7f;
    }

    keepBandsFinite (bands.data());

    for (size_t i = 0; i < bands.size(); i += 3)
    {
        // The replacement depends on the place within the band and not on the kind of bad value: 0
        // for the gain, 1000 for the frequency and 1 for the Q.
        const auto spoilt = i % 2 == 0;
        EXPECT_EQ (bands[i], spoilt ? 0.0f : -6.5f) << "band " << i / 3;
        EXPECT_EQ (bands[i + 1], spoilt ? 1000.0f : 2500.0f) << "band " << i / 3;
        EXPECT_EQ (bands[i + 2], spoilt ? 1.0f : 0.7f) << "band " << i / 3;
    }
}

//==============================================================================
struct LevelCase
{
    // The ear with the larger figure is the one turned down. The volume is a percentage.
    float levelLeft, levelRight, volume;
    float gainLeft, gainRight;
    // The default suits gains written as formulas. Cases with rounded decimals pass a wider
    // tolerance, and a tolerance of 0 asks for exact equality.
    float tolerance = 2.0e-6f;

    friend std::ostream& operator<< (std::ostream& out, const LevelCase& c)
    {
        return out << "levels " << c.levelLeft << " / " << c.levelRight << ", volume " << c.volume;
    }
};

class EarGains : public ::testing::TestWithParam<LevelCase>
{
};

// The quieter ear is scaled by the ratio of the level figures, then both ears are boosted by
// 1 + x with x the scaled level difference over 10.6, and by 1.5 once x reaches 1.
TEST_P (EarGains, FollowTheLevelDifference)
{
    const auto& c = GetParam();
    // For figures 4.8102 and 0.8609 at volume 100, x = 3.9493 / 10.6 = 0.37258. The right ear gets
    // 1.37258 and the left ear that times 0.8609 / 4.8102, about 0.2456. At volume 0 both gains
    // are exactly 1.
    const auto gains = earGains (c.levelLeft, c.levelRight, c.volume);

    EXPECT_NEAR (gains[0], c.gainLeft, c.tolerance);
    EXPECT_NEAR (gains[1], c.gainRight, c.tolerance);
}

// The boost is not continuous: it climbs to just under 2 as x nears 1, then drops to 1.5. Figures
// of 11.5 and 11.6 hold both sides of that step. At volume 150 the difference counts one and a
// half times, so 6.3 against 1 gives x = 5.3 * 1.5 / 10.6 = 0.75, and the ratio is squared. Equal
// figures leave both gains at 1.
INSTANTIATE_TEST_SUITE_P (
    BelowAndAboveOne, EarGains,
    ::testing::Values (LevelCase { 12.0f, 1.0f, 100.0f, 1.5f / 12.0f, 1.5f },                          // x = 1.04
                       LevelCase { 11.6f, 1.0f, 100.0f, 1.5f / 11.6f, 1.5f },                          // x = 1 exactly
                       LevelCase { 11.5f, 1.0f, 100.0f, (1.0f + 10.5f / 10.6f) / 11.5f, 1.0f + 10.5f / 10.6f }, // x just below 1
                       LevelCase { 1.0f, 12.0f, 100.0f, 1.5f, 1.5f / 12.0f },
                       LevelCase { 6.3f, 1.0f, 150.0f, 1.75f / (6.3f * 6.3f), 1.75f },                 // Volume 150: g = p squared
                       LevelCase { 3.0f, 3.0f, 150.0f, 1.0f, 1.0f }));

// The figures of the delivered tables at 90 and 270 degrees, and at 0 for both ears; the gains
// are known to five decimals.
INSTANTIATE_TEST_SUITE_P (
    TellingRows, EarGains,
    ::testing::Values (LevelCase { 4.8102f, 0.8609f, 100.0f, 0.24564f, 1.37258f, 5.0e-5f },
                       LevelCase { 0.8609f, 4.8102f, 100.0f, 1.37258f, 0.24564f, 5.0e-5f },
                       LevelCase { 4.8102f, 0.8609f, 150.0f, 0.04993f, 1.55886f, 5.0e-5f },
                       LevelCase { 4.8102f, 0.8609f, 0.0f, 1.0f, 1.0f, 0.0f },
                       LevelCase { 2.2196f, 2.2196f, 100.0f, 1.0f, 1.0f, 0.0f }));
