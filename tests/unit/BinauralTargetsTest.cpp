// Targets of the binaural processing: the azimuth tables read for both ears and the five
// parameters turned into equaliser bands, ear gains, ear delays and the wet fraction.

#include "AzimuthTableLookup.h"
#include "BinauralTestSupport.h"

#include <gtest/gtest.h>

using namespace binaural_test;

namespace
{
// Tests set the parameters with compute() and then read the targets through stateOf(). The
// fixture's copy of the tables is the one installed in the processor, so expected values can be
// looked up from that copy.
class BinauralTargets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The processor is prepared before the tables go in, and both happen before a test body
        // runs, so each test starts with usable tables at 48 kHz.
        prepare (processor, 48000.0, 512);
        tables.installInto (processor);
    }

    // Swaps the processor's tables and the fixture's copy together. Installing a set without
    // updating the copy would leave the tests comparing against rows the processor no longer
    // reads.
    void useTables (const FixtureTables& newTables)
    {
        tables = newTables;
        tables.installInto (processor);
    }

    // Every call sets all five parameters, so an argument left out goes back to 100 instead of
    // keeping the value of an earlier call.
    void compute (float azimuth, float latency = 100.0f, float volume = 100.0f, float filter = 100.0f, float mix = 100.0f)
    {
        // setParameter reports the value the parameter ended up with, and it has to equal the
        // request, or the expected figures would belong to another angle. A failed ASSERT leaves
        // this helper but not the test that called it.
        ASSERT_EQ (setParameter (processor, azimuthParameter, azimuth), azimuth);
        setParameter (processor, latencyParameter, latency);
        setParameter (processor, volumeParameter, volume);
        setParameter (processor, filterParameter, filter);
        setParameter (processor, mixParameter, mix);
        // The targets are computed by a direct call, so no audio block has to be processed before
        // they are read.
        processor.setTargetStereoFilterParameters();
    }

    static void expectRow (const BrimsoltAudioProcessor::BandArray& bands, const Row& row)
    {
        for (size_t k = 0; k < 22; ++k)
        {
            EXPECT_EQ (bands[k].gainDb, row.gain[k]) << "band " << k;
            EXPECT_EQ (bands[k].frequencyHz, row.frequency[k]) << "band " << k;
            // Bands 0 and 1 are expected with a Q of exactly zero whatever the row holds; from
            // band 2 on the row's own Q is expected.
            EXPECT_EQ (bands[k].q, k < 2 ? 0.0f : row.q[k]) << "band " << k;
        }
    }

    BrimsoltAudioProcessor processor;
    // The member initialiser runs before SetUp, which is why SetUp can install the telling rows
    // without filling them first.
    FixtureTables tables = tellingRowTables();
};
} // namespace

//==============================================================================
struct WorkedExample
{
    // Inputs and expected results of one example. The entries are row numbers in the table, one
    // per ear: azimuth 90 reads row 45 for the left ear and row 135 for the right, and azimuth -90
    // swaps them.
    float azimuth, volume;
    float gainLeft, gainRight;
    float latencyLeft, latencyRight;
    int entryLeft, entryRight;

    // GoogleTest prints a failing parameter through this operator; without it the message would
    // show the raw bytes of the struct.
    friend std::ostream& operator<< (std::ostream& out, const WorkedExample& e)
    {
        return out << "azimuth " << e.azimuth << ", volume " << e.volume;
    }
};

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second ::testing::Test base.
class BinauralWorkedExamples : public BinauralTargets,
                               public ::testing::WithParamInterface<WorkedExample>
{
};

TEST_P (BinauralWorkedExamples, MatchTheFiguresOfTheTellingRows)
{
    const auto& example = GetParam();
    compute (example.azimuth, 100.0f, example.volume);

    // The gains are written to five decimals, so they are compared within half a unit of the last
    // one. The latencies are multiples of 1/32, such as 29.40625 = 941/32, which a float holds
    // exactly, so they are compared for equality.
    EXPECT_NEAR (stateOf (processor).targetGain[0], example.gainLeft, 5.0e-5f);
    EXPECT_NEAR (stateOf (processor).targetGain[1], example.gainRight, 5.0e-5f);
    EXPECT_EQ (stateOf (processor).targetLatency[0], example.latencyLeft);
    EXPECT_EQ (stateOf (processor).targetLatency[1], example.latencyRight);
    EXPECT_EQ (stateOf (processor).targetMix, 1.0f);

    // Even table angles land on an entry exactly.
    expectRow (stateOf (processor).targetLeft, tables.row (example.entryLeft));
    expectRow (stateOf (processor).targetRight, tables.row (example.entryRight));
}

// The rows at azimuth 90 with volume 0, 100 and 150 differ in their gains alone; latencies and
// entries stay put. The rows at 180 and -180 must agree, since both name the same direction.
INSTANTIATE_TEST_SUITE_P (TellingRows, BinauralWorkedExamples,
                          ::testing::Values (WorkedExample { 0.0f, 100.0f, 1.0f, 1.0f, 6.40625f, 6.40625f, 0, 0 },
                                             WorkedExample { 90.0f, 100.0f, 0.24564f, 1.37258f, 29.40625f, 2.8125f, 45, 135 },
                                             WorkedExample { -90.0f, 100.0f, 1.37258f, 0.24564f, 2.8125f, 29.40625f, 135, 45 },
                                             WorkedExample { 90.0f, 150.0f, 0.04993f, 1.55886f, 29.40625f, 2.8125f, 45, 135 },
                                             WorkedExample { 90.0f, 0.0f, 1.0f, 1.0f, 29.40625f, 2.8125f, 45, 135 },
                                             WorkedExample { 180.0f, 100.0f, 1.0f, 1.0f, 1.375f, 1.375f, 90, 90 },
                                             WorkedExample { -180.0f, 100.0f, 1.0f, 1.0f, 1.375f, 1.375f, 90, 90 }));

//==============================================================================
// The lookup on its own is tested in AzimuthTableLookupTest; here the processor has to hand both
// ears' angles, the tables and the parameters to it, between the entries and across 0 and 180.
TEST_F (BinauralTargets, TargetsAreTheLookupsOfBothEars)
{
    using namespace AzimuthTableLookup;
    // The expected values below are looked up from this same set, so it has to be in place before
    // the first compute.
    useTables (varyingTables());

    // The odd and fractional angles fall between two entries, and the pairs around 0 and 180 put
    // the ears on either side of the wrap.
    for (const auto azimuth : { 1.0f, -1.0f, 0.5f, -0.5f, 91.0f, 179.5f, -179.5f, 37.75f })
    {
        for (const auto volume : { 0.0f, 100.0f, 150.0f })
        {
            SCOPED_TRACE (testing::Message() << "azimuth " << azimuth << ", volume " << volume);
            // Filter and latency stay at 100, which scales by one, so the targets can be compared
            // with the plain lookups.
            compute (azimuth, 100.0f, volume);

            const auto angles = std::array<float, 2> { leftEarAngle (azimuth), rightEarAngle (azimuth) };
            const auto levels = std::array<float, 2> { lookUp (tables.volume, angles[0]), lookUp (tables.volume, angles[1]) };
            // Each ear's gain is worked out from the levels of both ears, so the two levels are
            // looked up first and the pair is compared as a whole.
            EXPECT_EQ (stateOf (processor).targetGain, earGains (levels[0], levels[1], volume));

            for (size_t ear = 0; ear < 2; ++ear)
            {
                // bandsAt needs a second buffer to work in; the result is read from expected
                // alone.
                std::array<float, numBandValues> upper {}, expected {};
                bandsAt (tables.filter, angles[ear], upper.data(), expected.data());
                const auto& bands = ear == 0 ? stateOf (processor).targetLeft : stateOf (processor).targetRight;

                for (size_t k = 0; k < 22; ++k)
                {
                    // A row is flat, with gain, frequency and Q for one band after another. Band 2
                    // therefore sits at 6, 7 and 8, and band 21 ends at 65.
                    EXPECT_EQ (bands[k].gainDb, expected[3 * k]) << "ear " << ear << ", band " << k;
                    EXPECT_EQ (bands[k].frequencyHz, expected[3 * k + 1]) << "ear " << ear << ", band " << k;
                    EXPECT_EQ (bands[k].q, expected[3 * k + 2]) << "ear " << ear << ", band " << k;
                }

                EXPECT_EQ (stateOf (processor).targetLatency[ear], lookUp (tables.latency, angles[ear])) << "ear " << ear;
            }
        }
    }
}

//==============================================================================
TEST_F (BinauralTargets, OppositeAzimuthsGiveMirroredTargets)
{
    useTables (varyingTables());

    for (const auto azimuth : { 0.5f, 1.0f, 37.75f, 90.0f, 135.25f, 179.5f })
    {
        SCOPED_TRACE (azimuth);
        compute (azimuth);
        // These are copies, not references, because the next compute overwrites the targets in the
        // processor.
        const auto left = stateOf (processor).targetLeft;
        const auto right = stateOf (processor).targetRight;
        const auto gain = stateOf (processor).targetGain;
        const auto latency = stateOf (processor).targetLatency;

        compute (-azimuth);

        for (size_t k = 0; k < 22; ++k)
        {
            // The source moved to the other side, so what the left ear had must now be at the
            // right ear, bit for bit, and the other way round.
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
    // The baseline has every depth at 100. The scopes below change one depth each and compare with
    // these copies.
    compute (90.0f);
    const auto leftAt100 = stateOf (processor).targetLeft;
    const auto rightAt100 = stateOf (processor).targetRight;
    const auto latencyAt100 = stateOf (processor).targetLatency;
    const auto gainAt100 = stateOf (processor).targetGain;

    // Reads the processor's current targets on each call. The factor applies to the band gains
    // alone; the left frequencies and right Qs are compared unscaled.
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
        // A negative gain times zero gives -0.0f, which still compares equal to 0.0f.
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
        // 150 percent is a factor of 1.5, which a float holds exactly, so equality is a fair
        // demand.
        EXPECT_EQ (stateOf (processor).targetLatency[0], latencyAt100[0] * 1.5f);
        EXPECT_EQ (stateOf (processor).targetLatency[1], latencyAt100[1] * 1.5f);
        expectBandsScaled (1.0f);
        EXPECT_EQ (stateOf (processor).targetGain, gainAt100);
    }
    {
        SCOPED_TRACE ("Mix");
        // In float, 37 divided by 100 rounds to the same value as the literal 0.37f, so the
        // fraction can be compared without a tolerance.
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
            // With no volume depth the gain must be exactly one, on either side and between
            // entries too.
            compute (azimuth, 100.0f, 0.0f);
            EXPECT_EQ (stateOf (processor).targetGain[0], 1.0f) << azimuth;
            EXPECT_EQ (stateOf (processor).targetGain[1], 1.0f) << azimuth;
        }
    }
}
