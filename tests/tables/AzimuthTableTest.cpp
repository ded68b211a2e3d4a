// Properties of the committed azimuth tables that the processing relies on.

#include "AzimuthTables.h"
#include "BinaryResources.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace brimsolt::tables;

class CommittedTables : public ::testing::Test
{
protected:
    AzimuthTables tables = AzimuthTables::fromBytes (BinaryResources::filter_bin, BinaryResources::volume_bin,
                                                     BinaryResources::latency_bin);

    static int mirror (int entry) { return (numEntries - entry) % numEntries; }
};
} // namespace

TEST_F (CommittedTables, TableAngleTurnsTowardTheListenersRight)
{
    // A source at 90 degrees (entry 45) is on the right: the left ear is later and quieter.
    EXPECT_GT (tables.latency[45], tables.latency[135] + 20.0f);
    EXPECT_GT (tables.volume[45], tables.volume[135] * 1.5f);
    // Straight ahead and behind the two ears read the same entry; the sides are mirror entries.
    EXPECT_EQ (mirror (0), 0);
    EXPECT_EQ (mirror (90), 90);
    EXPECT_EQ (mirror (45), 135);
}

TEST_F (CommittedTables, DelaysAreQuantisedAndCountFromTheEarliestArrival)
{
    float earliest = 1.0e9f;
    for (auto d : tables.latency)
    {
        EXPECT_EQ (d * 32.0f, std::round (d * 32.0f)) << d;
        EXPECT_GE (d, 0.0f);
        EXPECT_LT (d, 128.0f);
        earliest = std::min (earliest, d);
    }
    EXPECT_EQ (earliest, 0.0f);
}

TEST_F (CommittedTables, LevelFiguresKeepTheBoostBelowItsLimitAtDefaults)
{
    for (int i = 0; i < numEntries; ++i)
    {
        EXPECT_GE (tables.volume[(size_t) i], 0.8f) << i;
        EXPECT_LE (tables.volume[(size_t) i], 7.0f) << i;
        // The louder ear's gain is 1 + |vL - vR| / 10.6, applied up to 1.5.
        EXPECT_LT (std::abs (tables.volume[(size_t) i] - tables.volume[(size_t) mirror (i)]), 5.3f) << i;
    }
}

TEST_F (CommittedTables, EqualiserBandsLieWithinTheDesignLimits)
{
    for (int i = 0; i < numEntries; ++i)
        for (int k = 0; k < numBands; ++k)
        {
            const auto band = tables.row (i)[(size_t) k];
            EXPECT_GE (band.gainDb, minGainDb) << i << "/" << k;
            EXPECT_LE (band.gainDb, maxGainDb) << i << "/" << k;
            EXPECT_GE (band.frequencyHz, minFrequencyHz) << i << "/" << k;
            EXPECT_LE (band.frequencyHz, maxFrequencyHz) << i << "/" << k;
            if (k >= 2)
            {
                EXPECT_GE (band.q, minQ) << i << "/" << k;
                EXPECT_LE (band.q, maxQ) << i << "/" << k;
            }
        }
}

TEST_F (CommittedTables, NeighbouringEntriesAreContinuous)
{
    // The processor interpolates linearly between entries and glides band frequencies at 10 Hz per
    // sub-block, so a band keeps its place from one entry to the next, the last entry to the first included.
    for (int i = 0; i < numEntries; ++i)
    {
        const auto row = tables.row (i), next = tables.row ((i + 1) % numEntries);
        for (int k = 0; k < numBands; ++k)
        {
            EXPECT_LT (std::abs (std::log2 (next[(size_t) k].frequencyHz / row[(size_t) k].frequencyHz)), 0.5) << i << "/" << k;
            EXPECT_LT (std::abs (next[(size_t) k].gainDb - row[(size_t) k].gainDb), 8.0) << i << "/" << k;
        }
        EXPECT_LT (std::abs (tables.latency[(size_t) (i + 1) % numEntries] - tables.latency[(size_t) i]), 2.0f) << i;
    }
}
