// Targets of the binaural processing: the azimuth tables read for both ears and the five
// parameters turned into equaliser bands, ear gains, ear delays and the wet fraction.

#include "BinauralTestSupport.h"

#include <gtest/gtest.h>

using namespace binaural_test;

namespace
{
class BinauralTargets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepare (processor, 48000.0, 512);
        tables.installInto (processor);
    }

    void useTables (const FixtureTables& newTables)
    {
        tables = newTables;
        tables.installInto (processor);
    }

    void compute (float azimuth, float latency = 100.0f, float volume = 100.0f, float filter = 100.0f, float mix = 100.0f)
    {
        ASSERT_EQ (setParameter (processor, azimuthParameter, azimuth), azimuth);
        setParameter (processor, latencyParameter, latency);
        setParameter (processor, volumeParameter, volume);
        setParameter (processor, filterParameter, filter);
        setParameter (processor, mixParameter, mix);
        processor.setTargetStereoFilterParameters();
    }

    static void expectRow (const BrimsoltAudioProcessor::BandArray& bands, const Row& row)
    {
        for (size_t k = 0; k < 22; ++k)
        {
            EXPECT_EQ (bands[k].gainDb, row.gain[k]) << "band " << k;
            EXPECT_EQ (bands[k].frequencyHz, row.frequency[k]) << "band " << k;
            EXPECT_EQ (bands[k].q, k < 2 ? 0.0f : row.q[k]) << "band " << k;
        }
    }

    BrimsoltAudioProcessor processor;
    FixtureTables tables = tellingRowTables();
};

double lerp (double a, double b, double f) { return a + f * (b - a); }

void expectNearRelative (double expected, float actual, const char* what, size_t band)
{
    EXPECT_NEAR (actual, expected, 2.0e-6 * juce::jmax (1.0, std::abs (expected))) << what << " of band " << band;
}
} // namespace

//==============================================================================
struct WorkedExample
{
    float azimuth, volume;
    float gainLeft, gainRight;
    float latencyLeft, latencyRight;
    int entryLeft, entryRight;

    friend std::ostream& operator<< (std::ostream& out, const WorkedExample& e)
    {
        return out << "azimuth " << e.azimuth << ", volume " << e.volume;
    }
};

class BinauralWorkedExamples : public BinauralTargets,
                               public ::testing::WithParamInterface<WorkedExample>
{
};

TEST_P (BinauralWorkedExamples, MatchTheFiguresOfTheTellingRows)
{
    const auto& example = GetParam();
    compute (example.azimuth, 100.0f, example.volume);

    EXPECT_NEAR (stateOf (processor).targetGain[0], example.gainLeft, 5.0e-5f);
    EXPECT_NEAR (stateOf (processor).targetGain[1], example.gainRight, 5.0e-5f);
    EXPECT_EQ (stateOf (processor).targetLatency[0], example.latencyLeft);
    EXPECT_EQ (stateOf (processor).targetLatency[1], example.latencyRight);
    EXPECT_EQ (stateOf (processor).targetMix, 1.0f);

    // Even table angles land on an entry exactly.
    expectRow (stateOf (processor).targetLeft, tables.row (example.entryLeft));
    expectRow (stateOf (processor).targetRight, tables.row (example.entryRight));
}

INSTANTIATE_TEST_SUITE_P (TellingRows, BinauralWorkedExamples,
                          ::testing::Values (WorkedExample { 0.0f, 100.0f, 1.0f, 1.0f, 6.40625f, 6.40625f, 0, 0 },
                                             WorkedExample { 90.0f, 100.0f, 0.24564f, 1.37258f, 29.40625f, 2.8125f, 45, 135 },
                                             WorkedExample { -90.0f, 100.0f, 1.37258f, 0.24564f, 2.8125f, 29.40625f, 135, 45 },
                                             WorkedExample { 90.0f, 150.0f, 0.04993f, 1.55886f, 29.40625f, 2.8125f, 45, 135 },
                                             WorkedExample { 90.0f, 0.0f, 1.0f, 1.0f, 29.40625f, 2.8125f, 45, 135 },
                                             WorkedExample { 180.0f, 100.0f, 1.0f, 1.0f, 1.375f, 1.375f, 90, 90 },
                                             WorkedExample { -180.0f, 100.0f, 1.0f, 1.0f, 1.375f, 1.375f, 90, 90 }));

//==============================================================================
struct Interpolation
{
    float azimuth;
    int loLeft, hiLeft;
    double fractionLeft;
    int loRight, hiRight;
    double fractionRight;

    friend std::ostream& operator<< (std::ostream& out, const Interpolation& c) { return out << "azimuth " << c.azimuth; }
};

class BinauralInterpolation : public BinauralTargets,
                              public ::testing::WithParamInterface<Interpolation>
{
protected:
    void expectBetween (const BrimsoltAudioProcessor::BandArray& bands, float latency, int lo, int hi, double f)
    {
        const auto lower = tables.row (lo);
        const auto upper = tables.row (hi);

        for (size_t k = 0; k < 22; ++k)
        {
            expectNearRelative (lerp (lower.gain[k], upper.gain[k], f), bands[k].gainDb, "gain", k);
            expectNearRelative (lerp (lower.frequency[k], upper.frequency[k], f), bands[k].frequencyHz, "frequency", k);

            if (k < 2)
                EXPECT_EQ (bands[k].q, 0.0f) << "shelf " << k << " has no Q";
            else
                expectNearRelative (lerp (lower.q[k], upper.q[k], f), bands[k].q, "Q", k);
        }

        expectNearRelative (lerp (tables.latency[(size_t) lo], tables.latency[(size_t) hi], f), latency, "delay", 0);
    }
};

TEST_P (BinauralInterpolation, ReadsBothEarsBetweenTheNeighbouringEntries)
{
    const auto& c = GetParam();
    compute (c.azimuth);

    {
        SCOPED_TRACE ("left ear");
        expectBetween (stateOf (processor).targetLeft, stateOf (processor).targetLatency[0], c.loLeft, c.hiLeft, c.fractionLeft);
    }
    {
        SCOPED_TRACE ("right ear");
        expectBetween (stateOf (processor).targetRight, stateOf (processor).targetLatency[1], c.loRight, c.hiRight, c.fractionRight);
    }
}

// Right ear at 360 - azimuth; angles between 358 and 360 degrees run from entry 179 back to entry 0.
INSTANTIATE_TEST_SUITE_P (Angles, BinauralInterpolation,
                          ::testing::Values (Interpolation { 1.0f, 0, 1, 0.5, 179, 0, 0.5 },
                                             Interpolation { -1.0f, 179, 0, 0.5, 0, 1, 0.5 },
                                             Interpolation { 0.5f, 0, 1, 0.25, 179, 0, 0.75 },
                                             Interpolation { -0.5f, 179, 0, 0.75, 0, 1, 0.25 },
                                             Interpolation { 91.0f, 45, 46, 0.5, 134, 135, 0.5 },
                                             Interpolation { 179.5f, 89, 90, 0.75, 90, 91, 0.25 },
                                             Interpolation { -179.5f, 90, 91, 0.25, 89, 90, 0.75 }));

//==============================================================================
TEST_F (BinauralTargets, OppositeAzimuthsGiveMirroredTargets)
{
    useTables (varyingTables());

    for (const auto azimuth : { 0.5f, 1.0f, 37.75f, 90.0f, 135.25f, 179.5f })
    {
        SCOPED_TRACE (azimuth);
        compute (azimuth);
        const auto left = stateOf (processor).targetLeft;
        const auto right = stateOf (processor).targetRight;
        const auto gain = stateOf (processor).targetGain;
        const auto latency = stateOf (processor).targetLatency;

        compute (-azimuth);

        for (size_t k = 0; k < 22; ++k)
        {
            EXPECT_EQ (stateOf (processor).targetRight[k].gainDb, left[k].gainDb);
            EXPECT_EQ (stateOf (processor).targetRight[k].frequencyHz, left[k].frequencyHz);
            EXPECT_EQ (stateOf (processor).targetRight[k].q, left[k].q);
            EXPECT_EQ (stateOf (processor).targetLeft[k].gainDb, right[k].gainDb);
            EXPECT_EQ (stateOf (processor).targetLeft[k].frequencyHz, right[k].frequencyHz);
            EXPECT_EQ (stateOf (processor).targetLeft[k].q, right[k].q);
        }

        EXPECT_EQ (stateOf (processor).targetGain[0], gain[1]);
        EXPECT_EQ (stateOf (processor).targetGain[1], gain[0]);
        EXPECT_EQ (stateOf (processor).targetLatency[0], latency[1]);
        EXPECT_EQ (stateOf (processor).targetLatency[1], latency[0]);
    }
}

TEST_F (BinauralTargets, DepthParametersScaleTheirCueAlone)
{
    useTables (varyingTables());
    compute (90.0f);
    const auto leftAt100 = stateOf (processor).targetLeft;
    const auto rightAt100 = stateOf (processor).targetRight;
    const auto latencyAt100 = stateOf (processor).targetLatency;
    const auto gainAt100 = stateOf (processor).targetGain;

    const auto expectBandsScaled = [&] (float factor)
    {
        for (size_t k = 0; k < 22; ++k)
        {
            EXPECT_EQ (stateOf (processor).targetLeft[k].gainDb, leftAt100[k].gainDb * factor) << "band " << k;
            EXPECT_EQ (stateOf (processor).targetRight[k].gainDb, rightAt100[k].gainDb * factor) << "band " << k;
            EXPECT_EQ (stateOf (processor).targetLeft[k].frequencyHz, leftAt100[k].frequencyHz);
            EXPECT_EQ (stateOf (processor).targetRight[k].q, rightAt100[k].q);
        }
    };

    {
        SCOPED_TRACE ("Filter 0 flattens every band");
        compute (90.0f, 100.0f, 100.0f, 0.0f);
        expectBandsScaled (0.0f);
        EXPECT_EQ (stateOf (processor).targetGain, gainAt100);
        EXPECT_EQ (stateOf (processor).targetLatency, latencyAt100);
    }
    {
        SCOPED_TRACE ("Filter 150");
        compute (90.0f, 100.0f, 100.0f, 150.0f);
        expectBandsScaled (1.5f);
    }
    {
        SCOPED_TRACE ("Latency 0 and 150");
        compute (90.0f, 0.0f);
        EXPECT_EQ (stateOf (processor).targetLatency[0], 0.0f);
        EXPECT_EQ (stateOf (processor).targetLatency[1], 0.0f);
        compute (90.0f, 150.0f);
        EXPECT_EQ (stateOf (processor).targetLatency[0], latencyAt100[0] * 1.5f);
        EXPECT_EQ (stateOf (processor).targetLatency[1], latencyAt100[1] * 1.5f);
        expectBandsScaled (1.0f);
        EXPECT_EQ (stateOf (processor).targetGain, gainAt100);
    }
    {
        SCOPED_TRACE ("Mix");
        for (const auto& [mix, wet] : { std::pair (0.0f, 0.0f), std::pair (37.0f, 0.37f), std::pair (100.0f, 1.0f) })
        {
            compute (90.0f, 100.0f, 100.0f, 100.0f, mix);
            EXPECT_EQ (stateOf (processor).targetMix, wet);
        }
    }
    {
        SCOPED_TRACE ("Volume 0 leaves both ears at unity wherever the source is");
        for (const auto azimuth : { 0.0f, 45.0f, 90.0f, -135.0f, 179.5f })
        {
            compute (azimuth, 100.0f, 0.0f);
            EXPECT_EQ (stateOf (processor).targetGain[0], 1.0f) << azimuth;
            EXPECT_EQ (stateOf (processor).targetGain[1], 1.0f) << azimuth;
        }
    }
}

//==============================================================================
struct LevelCase
{
    float levelLeft, levelRight, volume;
    float gainLeft, gainRight;

    friend std::ostream& operator<< (std::ostream& out, const LevelCase& c)
    {
        return out << "levels " << c.levelLeft << " / " << c.levelRight << ", volume " << c.volume;
    }
};

class BinauralLevelBoost : public BinauralTargets,
                           public ::testing::WithParamInterface<LevelCase>
{
};

// The quieter ear is scaled by the ratio of the level figures, then both ears are boosted by
// 1 + x with x the scaled level difference over 10.6, and by 1.5 once x reaches 1.
TEST_P (BinauralLevelBoost, FollowsTheLevelDifference)
{
    const auto& c = GetParam();
    tables.volume[45] = c.levelLeft;
    tables.volume[135] = c.levelRight;
    tables.installInto (processor);

    compute (90.0f, 100.0f, c.volume);

    EXPECT_NEAR (stateOf (processor).targetGain[0], c.gainLeft, 2.0e-6f);
    EXPECT_NEAR (stateOf (processor).targetGain[1], c.gainRight, 2.0e-6f);
}

INSTANTIATE_TEST_SUITE_P (
    BelowAndAboveOne, BinauralLevelBoost,
    ::testing::Values (LevelCase { 12.0f, 1.0f, 100.0f, 1.5f / 12.0f, 1.5f },                          // x = 1.04
                       LevelCase { 11.6f, 1.0f, 100.0f, 1.5f / 11.6f, 1.5f },                          // x = 1 exactly
                       LevelCase { 11.5f, 1.0f, 100.0f, (1.0f + 10.5f / 10.6f) / 11.5f, 1.0f + 10.5f / 10.6f }, // x just below 1
                       LevelCase { 1.0f, 12.0f, 100.0f, 1.5f, 1.5f / 12.0f },
                       LevelCase { 6.3f, 1.0f, 150.0f, 1.75f / (6.3f * 6.3f), 1.75f },                 // Volume 150: g = p squared
                       LevelCase { 3.0f, 3.0f, 150.0f, 1.0f, 1.0f }));
