// Tries every float exponent in [-1.2, 1.2] (every value a gain limited to [-24, 24] dB, divided
// by 20, can take) and some beyond: reports how close to a midpoint between two floats the C
// library's power still rounds differently from the double-precision approximation, and checks
// that PowerOfTen::compute gives the C library's bits for every one of them.

#include "PowerOfTen.h"
#include "FiniteBits.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#if BRIMSOLT_EXACT_POWER_PATHS
namespace
{
// Number of exponents a thread claims at a time.
constexpr int sChunk = 1 << 16;
constexpr int sMaxThreads = 6;
// Ascending trial margins, counted cumulatively: a distance of 0.003 counts for 0.004 and the
// three larger ones.
constexpr double sCandidateMargins[] = { 0.0005, 0.001, 0.002, 0.004, 0.0078125, 0.015625, 0.03125 };
constexpr size_t sNumCandidates = sizeof (sCandidateMargins) / sizeof (sCandidateMargins[0]);
// Limits both lists of example exponents in a tally; the counters go on past it.
constexpr size_t sMaxHardCases = 24;
// Gains of 0.02 dB and more: the fallback rate of the gains a transition passes through.
constexpr float sAudibleExponent = 0.001f;

// Results of one thread, or of all after add. Each thread fills its own without locking. The
// closest distance starts at 0.5, the largest possible, so any disagreement can lower it; the
// maxima start at 0.
struct Tally
{
    // A mismatch is PowerOfTen::compute differing from the C library and spoils the proof. A
    // disagreement is the bare approximation, rounded to float, differing from it; that is
    // acceptable as long as it happens inside the margin.
    uint64_t tried = 0, mismatches = 0, fallbacks = 0, disagreements = 0, audible = 0, audibleFallbacks = 0;
    double closestDisagreement = 0.5, farthestDisagreement = 0.0, worstRelativeError = 0.0;
    float farthestExponent = 0.0f, worstErrorExponent = 0.0f;
    uint64_t withinMargin[sNumCandidates] {};
    std::vector<float> hardCases, mismatchCases;

    void add (const Tally& other)
    {
        tried += other.tried;
        mismatches += other.mismatches;
        fallbacks += other.fallbacks;
        disagreements += other.disagreements;
        audible += other.audible;
        audibleFallbacks += other.audibleFallbacks;
        closestDisagreement = std::min (closestDisagreement, other.closestDisagreement);

        // The exponent has to move together with its maximum, or the report would name the wrong
        // one.
        if (other.farthestDisagreement > farthestDisagreement)
        {
            farthestDisagreement = other.farthestDisagreement;
            farthestExponent = other.farthestExponent;
        }

        if (other.worstRelativeError > worstRelativeError)
        {
            worstRelativeError = other.worstRelativeError;
            worstErrorExponent = other.worstErrorExponent;
        }

        for (size_t i = 0; i < sNumCandidates; ++i)
            withinMargin[i] += other.withinMargin[i];

        // Keeps the first cases to arrive, so which ones survive depends on the order in which the
        // threads finish.
        for (auto y : other.hardCases)
            if (hardCases.size() < sMaxHardCases)
                hardCases.push_back (y);

        for (auto y : other.mismatchCases)
            if (mismatchCases.size() < sMaxHardCases)
                mismatchCases.push_back (y);
    }
};

// Distance of v from the midpoint between its nearest float and the neighbour on v's side, in
// units of the gap between the two.
double midpointDistance (double v, float nearest)
{
    // The side matters at powers of two, where the gap below is half the gap above. The result is
    // 0 at the midpoint and 0.5 when v is itself a float; a v a quarter of a gap above nearest
    // gives 0.25. Zero serves as the lower direction because powers of ten are positive.
    const auto neighbour = std::nextafter (nearest, v > (double) nearest ? std::numeric_limits<float>::infinity() : 0.0f);
    const auto gap = std::abs ((double) neighbour - (double) nearest);
    return 0.5 - std::abs (v - (double) nearest) / gap;
}

// Runs one batch through compute and through the bare approximation, then holds both against the C
// library's power for each exponent. It adds to the tally and never resets it.
void checkChunk (const PowerOfTen& power, const std::vector<float>& exponents, Tally& tally, bool measureError)
{
    const auto count = (int) exponents.size();
    std::vector<float> fast ((size_t) count);
    // Rounds the length up to a multiple of four: 13 exponents get 16 slots. The extra zeros are
    // approximated too, but the loop below stops at count and never reads them.
    std::vector<double> approximations ((size_t) ((count + 3) / 4 * 4));
    std::vector<float> padded (approximations.size(), 0.0f);
    std::copy (exponents.begin(), exponents.end(), padded.begin());

    tally.fallbacks += (uint64_t) power.compute (exponents.data(), fast.data(), count);
    PowerOfTen::approximate (padded.data(), approximations.data(), (int) padded.size());

    for (size_t i = 0; i < (size_t) count; ++i)
    {
        const auto y = exponents[i];
        const auto library = std::pow (10.0f, y);
        ++tally.tried;

        // Comparing bits rather than values lets a NaN equal an identical NaN and tells 0 from -0.
        if (bitsOf (library) != bitsOf (fast[i]))
        {
            ++tally.mismatches;

            if (tally.mismatchCases.size() < sMaxHardCases)
                tally.mismatchCases.push_back (y);
        }

        // Written as a negation so that NaN, for which both comparisons are false, is skipped as
        // well. Exponents outside the range count only as tried, fallbacks and mismatches.
        if (! (y >= PowerOfTen::lowestFastExponent && y <= PowerOfTen::highestFastExponent))
            continue;

        const auto v = approximations[i];
        const auto nearest = (float) v;
        const auto distance = midpointDistance (v, nearest);

        if (std::abs (y) >= sAudibleExponent)
        {
            ++tally.audible;
            tally.audibleFallbacks += distance < PowerOfTen::midpointMargin ? 1 : 0;
        }

        for (size_t m = 0; m < sNumCandidates; ++m)
            if (distance < sCandidateMargins[m])
                ++tally.withinMargin[m];

        // The distance of the farthest such case decides whether the margin is wide enough: any
        // case at or beyond midpointMargin makes the proof fail.
        if (bitsOf (library) != bitsOf (nearest))
        {
            ++tally.disagreements;
            tally.closestDisagreement = std::min (tally.closestDisagreement, distance);

            if (distance > tally.farthestDisagreement)
            {
                tally.farthestDisagreement = distance;
                tally.farthestExponent = y;
            }

            if (tally.hardCases.size() < sMaxHardCases && distance > 0.001)
                tally.hardCases.push_back (y);
        }

        // Only one exponent in 61 gets the long double comparison, which makes 1075 samples in a
        // full chunk of 65536.
        if (measureError && (i % 61) == 0)
        {
            const auto exact = std::pow (10.0L, (long double) y);
            const auto error = (double) (std::abs ((long double) v - exact) / exact);

            if (error > tally.worstRelativeError)
            {
                tally.worstRelativeError = error;
                tally.worstErrorExponent = y;
            }
        }
    }
}

// Exponent i of the range, from -0 to -1.2 for the first half and from 0 to 1.2 for the second.
float exponentAt (uint64_t i, uint32_t highestBits)
{
    // Bit patterns of floats of one sign ascend with magnitude, so counting them visits every
    // float without gaps. Index 0 is -0, perSign - 1 is the negative limit, perSign is 0, and the
    // last index is the positive limit.
    const auto perSign = (uint64_t) highestBits + 1;
    return i < perSign ? floatOf (0x80000000u | (uint32_t) i) : floatOf ((uint32_t) (i - perSign));
}

// Spreads the whole range over the threads, merges their tallies, tests the special values and
// prints the report. The result is the process's exit code: 0 when proven or when there is nothing
// to prove, otherwise 1.
int checkEverything()
{
    const PowerOfTen power;

    if (! power.isFast())
    {
        std::printf ("this processor takes the C library's power for every exponent: nothing to prove\n");
        return 0;
    }

    const auto highestBits = bitsOf (PowerOfTen::highestFastExponent);
    // Twice the number of floats from 0 to the limit. For a limit of 1.2f, with bits 0x3f99999a,
    // that is 2134061878 exponents. The count relies on the range being symmetric about zero.
    const auto total = 2 * ((uint64_t) highestBits + 1);
    // hardware_concurrency may return 0 when it doesn't know, hence the lower bound of one thread.
    const auto numThreads = (int) std::min<unsigned> (sMaxThreads, std::max (1u, std::thread::hardware_concurrency()));
    std::atomic<uint64_t> next { 0 };
    std::mutex mutex;
    Tally overall;

    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        // Capturing by reference works because all threads are joined before these locals go out
        // of scope.
        threads.emplace_back ([&] {
            Tally tally;
            std::vector<float> exponents;

            for (;;)
            {
                // The atomic step hands each chunk to exactly one thread. The counter runs past
                // total, once for each thread that finds no work left.
                const auto first = next.fetch_add (sChunk);

                if (first >= total)
                    break;

                exponents.clear();

                // The last chunk may be shorter, so its end is clipped to total.
                for (auto i = first; i < std::min (total, first + sChunk); ++i)
                    exponents.push_back (exponentAt (i, highestBits));

                checkChunk (power, exponents, tally, true);
            }

            // Taken once per thread, for the merge alone; the checking itself shares no tally.
            const std::lock_guard<std::mutex> lock (mutex);
            overall.add (tally);
        });
    }

    // After the joins no thread touches overall any more, so it is read without the lock from here
    // on.
    for (auto& thread : threads)
        thread.join();

    // Beyond the range and the special values: all of them must take the C library's path.
    Tally beyond;
    // Twelve exponents, among them the first floats past 1.2 on both sides, which would expose a
    // range test that is off by one float. The approximation's error isn't measured here.
    checkChunk (power,
                { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                  -std::numeric_limits<float>::infinity(), std::nextafter (1.2f, 2.0f), std::nextafter (-1.2f, -2.0f), 1.3f, -1.3f, 38.0f,
                  -45.0f, 1.0e30f, -1.0e30f },
                beyond, false);

    std::printf ("exponents tried: %" PRIu64 " in [-1.2, 1.2] on %d threads, %" PRIu64 " beyond it\n", overall.tried, numThreads, beyond.tried);
    std::printf ("double approximation: largest relative error %.3g (at y = %.9g, sampled against long double)\n",
                 overall.worstRelativeError, (double) overall.worstErrorExponent);
    std::printf ("C library differs from the nearest float of the approximation: %" PRIu64 " exponents (%.4f %%)\n",
                 overall.disagreements, 100.0 * (double) overall.disagreements / (double) overall.tried);
    std::printf ("  farthest from a midpoint: %.6f ulp (y = %.9g, bits 0x%08x)\n", overall.farthestDisagreement,
                 (double) overall.farthestExponent, (unsigned) bitsOf (overall.farthestExponent));
    std::printf ("  closest to a midpoint:    %.3g ulp\n", overall.closestDisagreement);

    for (size_t m = 0; m < sNumCandidates; ++m)
        std::printf ("  within %.7f ulp of a midpoint: %.4f %% of exponents\n", sCandidateMargins[m],
                     100.0 * (double) overall.withinMargin[m] / (double) overall.tried);

    std::printf ("  of the exponents of magnitude %g and more (gains from 0.02 dB): %.4f %% within the margin\n", (double) sAudibleExponent,
                 100.0 * (double) overall.audibleFallbacks / (double) overall.audible);
    std::printf ("margin %.7f ulp: %s\n", PowerOfTen::midpointMargin,
                 overall.farthestDisagreement < PowerOfTen::midpointMargin ? "holds" : "DOES NOT HOLD");
    std::printf ("compute: %" PRIu64 " mismatches, C library used for %" PRIu64 " (%.4f %%); beyond the range: %" PRIu64
                 " mismatches, %" PRIu64 " of %" PRIu64 " by the C library\n",
                 overall.mismatches, overall.fallbacks, 100.0 * (double) overall.fallbacks / (double) overall.tried,
                 beyond.mismatches, beyond.fallbacks, beyond.tried);

    // The cases arrive in thread order; sorting makes the list ascending. NaN can't be among them,
    // since checkChunk skips it before this list is filled.
    std::sort (overall.hardCases.begin(), overall.hardCases.end());
    std::printf ("exponents farther than 0.001 ulp from a midpoint where rounding the approximation differs from the C library (some; bits):");

    for (auto y : overall.hardCases)
        std::printf (" 0x%08x", (unsigned) bitsOf (y));

    std::printf ("\n");

    for (auto y : overall.mismatchCases)
        std::printf ("MISMATCH at y = %.9g (bits 0x%08x)\n", (double) y, (unsigned) bitsOf (y));

    // All four conditions are needed: matching bits inside and outside the range, the C library's
    // path for every value outside, and no disagreement as far out as the margin.
    const auto proven = overall.mismatches == 0 && beyond.mismatches == 0 && beyond.fallbacks == beyond.tried
                     && overall.farthestDisagreement < PowerOfTen::midpointMargin;
    return proven ? 0 : 1;
}
} // namespace

int main()
{
    return checkEverything();
}
#else
int main()
{
    std::printf ("this platform takes the C library's power for every exponent: nothing to prove\n");
    return 0;
}
#endif
