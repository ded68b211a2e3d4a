// PowerOfTen must give the C library's std::pow (10.0f, y) bit for bit for every exponent: across
// the gains' range, where its approximation lies near a midpoint between two floats (there the
// C library decides), at the ends of the range, at zero and tiny values, beyond the range and
// for NaN and infinities, in calls of every length (whole groups of four and tails).

#include "PowerOfTen.h"
#include "FiniteBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Exponents where the nearest float of the approximation is not the C library's result: the C
// library's own error puts it on the other side of the midpoint. The first is the farthest from
// a midpoint (0.00165 of a unit) of all exponents in the range.
const std::vector<uint32_t> sHardExponentBits { 0x3f6667ed, 0xbb07b24b, 0xbb03fd40, 0xbafdc7d6, 0xbaf972f8, 0xbb0a2105 };

std::vector<float> randomInRange (int count)
{
    juce::Random random (41);
    std::vector<float> exponents;

    for (int i = 0; i < count; ++i)
        exponents.push_back (-1.2f + 2.4f * random.nextFloat());

    return exponents;
}

std::vector<float> hardExponents()
{
    std::vector<float> exponents;

    for (auto bits : sHardExponentBits)
        exponents.push_back (floatOf (bits));

    return exponents;
}

#if BRIMSOLT_EXACT_POWER_PATHS
// The floats after 0.3 whose approximation lies within 0.002 of a unit of a midpoint: closer
// than the farthest the C library's rounding was seen to disagree (0.00165), so the margin must
// send them all to the C library.
std::vector<float> nearMidpoints (int count)
{
    std::vector<float> exponents;
    auto y = 0.3f;

    while ((int) exponents.size() < count)
    {
        float group[4];
        double values[4];

        for (auto& x : group)
            x = y = std::nextafter (y, 1.0f);

        PowerOfTen::approximate (group, values, 4);

        for (int i = 0; i < 4; ++i)
        {
            const auto nearest = (double) (float) values[i];
            const auto gap = std::abs ((double) std::nextafter ((float) nearest, values[i] > nearest ? 2.0f : 0.0f) - nearest);

            if (0.5 - std::abs (values[i] - nearest) / gap < 0.002)
                exponents.push_back (group[i]);
        }
    }

    return exponents;
}
#endif

struct PowerCase
{
    std::string name;
    std::vector<float> exponents;
    bool allByTheLibrary;
};

std::vector<PowerCase> powerCases()
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    constexpr auto tiny = std::numeric_limits<float>::denorm_min();

    std::vector<PowerCase> cases {
        { "random in [-1.2, 1.2]", randomInRange (100000), false },
        { "hard cases", hardExponents(), false },
        { "ends and zeros", { -1.2f, 1.2f, std::nextafter (-1.2f, 0.0f), std::nextafter (1.2f, 0.0f), 0.0f, -0.0f, 1.0f, -1.0f, 0.05f, -0.05f, 0.5f }, false },
        { "tiny", { tiny, -tiny, std::numeric_limits<float>::min(), -std::numeric_limits<float>::min(), 1.0e-30f, -1.0e-20f, 2.9802322e-8f, -5.9604645e-8f, 1.0e-7f }, false },
        { "beyond the range", { std::nextafter (1.2f, 2.0f), std::nextafter (-1.2f, -2.0f), 1.5f, -3.0f, 38.5f, -45.0f, 1.0e30f, -1.0e30f }, true },
        { "not finite", { nan, -nan, floatOf (0x7fc12345), floatOf (0x7f812345), infinity, -infinity }, true },
    };

   #if BRIMSOLT_EXACT_POWER_PATHS
    cases.push_back ({ "near midpoints", nearMidpoints (40), true });
   #endif
    return cases;
}
} // namespace

TEST (PowerOfTen, EqualsTheLibraryPowerBitForBit)
{
    const PowerOfTen power;

    for (const auto& c : powerCases())
    {
        SCOPED_TRACE (c.name);
        const auto count = (int) c.exponents.size();

        // Whole calls and calls of every tail length, on shifted starts.
        for (int length : { count, 1, 2, 3, 5, 6, 7 })
        {
            for (int first = 0; first + length <= count; first += juce::jmax (1, length))
            {
                std::vector<float> results ((size_t) length, -1.0f);
                const auto byLibrary = power.compute (c.exponents.data() + first, results.data(), length);

                for (int i = 0; i < length; ++i)
                {
                    const auto y = c.exponents[(size_t) (first + i)];
                    ASSERT_EQ (bitsOf (results[(size_t) i]), bitsOf (std::pow (10.0f, y)))
                        << "y = " << y << " (bits 0x" << std::hex << bitsOf (y) << ")";
                }

                if (c.allByTheLibrary || ! power.isFast())
                {
                    EXPECT_EQ (byLibrary, length) << "these exponents are the C library's to decide";
                }
                else if (length == count && c.exponents.size() > 1000)
                {
                    EXPECT_LT (byLibrary, count / 20) << "the C library is only asked near midpoints";
                }
            }
        }
    }
}

#if BRIMSOLT_EXACT_POWER_PATHS
TEST (PowerOfTen, HardCasesNeedTheLibrary)
{
    if (! PowerOfTen().isFast())
        GTEST_SKIP() << "no AVX2 on this processor";

    // Rounding the approximation alone would be wrong for these: the C library must be asked.
    auto exponents = hardExponents();
    exponents.resize ((exponents.size() + 3) / 4 * 4, 0.0f);
    std::vector<double> values (exponents.size());
    PowerOfTen::approximate (exponents.data(), values.data(), (int) exponents.size());

    for (size_t i = 0; i < sHardExponentBits.size(); ++i)
        EXPECT_NE (bitsOf ((float) values[i]), bitsOf (std::pow (10.0f, exponents[i])))
            << "y = " << exponents[i] << ": the C library's power has changed; run BrimsoltPowerCheck again";
}
#endif
