// The lane designer against the written-out designs, lane by lane, on both of its paths: random
// band values at the usual rates and one low rate, values at and beyond the limits, long runs of
// smoothing steps past the tangents' renewal, the lanes it must leave alone, a new rate, values
// that are not finite, and what its differences do to the responses.

#include "FiniteBits.h"
#include "LaneEqualiserDesigner.h"
#include "WrittenOutDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
using Designer = LaneEqualiserDesigner;
using Engine = Designer::Engine;

constexpr int sCoefficients = 5;
const char* const sCoefficientNames[] = { "b0", "b1", "b2", "a1", "a2" };

// Largest difference between a lane's coefficients and the written-out design's, in units in the
// last place of the written-out value (values below a half counted at the unit of a half): none,
// the lanes are the written-out designs bit for bit.
constexpr int64_t sUlpBound = 0;

struct BandValues
{
    float gainDb, frequencyHz, q;
};

struct Plain
{
    float c[sCoefficients];
};

Plain plainDesign (int band, const BandValues& values, float rate)
{
    const auto c = writtenOutDesign (band, values.gainDb, values.frequencyHz, values.q, rate);
    return { { c[0], c[1], c[2], c[3], c[4] } };
}

float coefficientOf (const Designer::Sections& s, int c, int lane)
{
    const auto j = lane / 8, l = lane % 8;
    const float (*rows[])[8] = { s.b0, s.b1, s.b2, s.a1, s.a2 };
    return rows[c][j][l];
}

int64_t orderedBits (float value)
{
    const auto bits = (int64_t) bitsOf (value);
    return bits >= 0x80000000LL ? 0x80000000LL - bits : bits;
}

// The difference in units of the last place of `expected`, at least that of a half.
int64_t ulpsBetween (float actual, float expected)
{
    if (! isFiniteBits (actual) || ! isFiniteBits (expected))
        return std::numeric_limits<int64_t>::max();

    const auto unit = std::nextafter (std::max (std::abs (expected), 0.5f), 1.0f) - std::max (std::abs (expected), 0.5f);

    if (std::abs (expected) >= 0.5f)
        return std::abs (orderedBits (actual) - orderedBits (expected));

    return (int64_t) std::ceil (std::abs ((double) actual - (double) expected) / (double) unit);
}

// The band values of both ears in the designer's lanes, the high-pass lanes filled with values
// the designer must not use.
struct Bands
{
    Bands()
    {
        for (int lane = 0; lane < Designer::numLanes; ++lane)
        {
            lanes.gain[lane] = std::numeric_limits<float>::quiet_NaN();
            lanes.frequency[lane] = std::numeric_limits<float>::quiet_NaN();
            lanes.q[lane] = std::numeric_limits<float>::quiet_NaN();
        }
    }

    BandValues get (int ear, int band) const
    {
        const auto lane = Designer::laneOf (ear, band);
        return { lanes.gain[lane], lanes.frequency[lane], lanes.q[lane] };
    }

    void set (int ear, int band, BandValues values)
    {
        const auto lane = Designer::laneOf (ear, band);
        lanes.gain[lane] = values.gainDb;
        lanes.frequency[lane] = values.frequencyHz;
        lanes.q[lane] = values.q;
    }

    Designer::BandLanes lanes {};
};

// The largest differences per coefficient found so far, in units as ulpsBetween counts them.
struct Worst
{
    int64_t ulps[sCoefficients] {};

    // Compares every band lane with the written-out design and returns the largest difference
    // of this call.
    int64_t check (const Designer::Sections& out, const Bands& bands, float rate)
    {
        int64_t largest = 0;

        for (int ear = 0; ear < Designer::numEars; ++ear)
        {
            for (int band = 0; band < Designer::numBands; ++band)
            {
                const auto expected = plainDesign (band, bands.get (ear, band), rate);

                for (int c = 0; c < sCoefficients; ++c)
                {
                    const auto d = ulpsBetween (coefficientOf (out, c, Designer::laneOf (ear, band)), expected.c[c]);
                    ulps[c] = std::max (ulps[c], d);
                    largest = std::max (largest, d);
                }
            }
        }

        return largest;
    }

    void report (const char* what) const
    {
        std::cout << "[ lanes ] " << what << ": largest difference in ulps";

        for (int c = 0; c < sCoefficients; ++c)
            std::cout << " " << sCoefficientNames[c] << " " << ulps[c];

        std::cout << std::endl;
    }
};

BandValues randomBand (juce::Random& random)
{
    return { -30.0f + 60.0f * random.nextFloat(), 20.0f * std::pow (1100.0f, random.nextFloat()), 0.3f + 10.0f * random.nextFloat() };
}

// Every band of both ears random.
void setRandomBands (Bands& bands, juce::Random& random)
{
    for (int ear = 0; ear < Designer::numEars; ++ear)
        for (int band = 0; band < Designer::numBands; ++band)
            bands.set (ear, band, randomBand (random));
}

const char* nameOf (Engine engine)
{
    return engine == Engine::fastest ? "fastest" : "portable";
}

class LaneEqualiserDesignerOnEachPath : public ::testing::TestWithParam<Engine>
{
protected:
    Designer designer { GetParam() };
    Designer::Sections out {};
    Bands bands;
};
} // namespace

TEST (LaneEqualiserDesigner, LanesFollowThePipelineLayout)
{
    struct Case
    {
        int ear, band, lane;
    };

    for (const auto& c : { Case { 0, 0, 0 }, Case { 1, 0, 1 }, Case { 0, 1, 8 }, Case { 1, 5, 41 }, Case { 0, 6, 2 },
                           Case { 1, 11, 43 }, Case { 0, 18, 6 }, Case { 1, 21, 31 } })
        EXPECT_EQ (Designer::laneOf (c.ear, c.band), c.lane) << "ear " << c.ear << " band " << c.band;

    std::vector<int> uses (Designer::numLanes, 0);

    for (int ear = 0; ear < Designer::numEars; ++ear)
        for (int band = 0; band < Designer::numBands; ++band)
            ++uses[(size_t) Designer::laneOf (ear, band)];

    for (int lane = 0; lane < Designer::numLanes; ++lane)
        EXPECT_EQ (uses[(size_t) lane], Designer::carriesBand (lane) ? 1 : 0) << "lane " << lane;
}

TEST_P (LaneEqualiserDesignerOnEachPath, RandomBandsMatchTheWrittenOutDesigns)
{
    Worst worst;

    for (const auto rate : { 22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f })
    {
        SCOPED_TRACE (rate);
        designer.prepare (rate);
        juce::Random random (5);

        for (int call = 0; call < 400; ++call)
        {
            setRandomBands (bands, random);

            designer.design (bands.lanes, out);
            ASSERT_LE (worst.check (out, bands, rate), sUlpBound) << "call " << call;
        }
    }

    worst.report (nameOf (GetParam()));
}

// Bands move a few at a time, by one quantity each, as in a transition; the vector path leaves
// the sections of vectors whose bands stayed as they are, so a planted value there survives,
// and every band still equals its written-out design.
TEST_P (LaneEqualiserDesignerOnEachPath, DesignsWhereBandsMoved)
{
    designer.prepare (48000.0f);
    juce::Random random (11);

    setRandomBands (bands, random);

    designer.design (bands.lanes, out);

    struct Move
    {
        int ear, band, quantity; // 0 gain, 1 frequency, 2 Q
    };

    // Band b sits in vector b % 6; the plant goes into the right ear's band 6 + j of the next
    // vector j, which no move touches at the same time.
    for (const auto& move : { Move { 0, 7, 0 }, Move { 1, 14, 1 }, Move { 0, 21, 2 }, Move { 1, 0, 0 }, Move { 0, 5, 1 } })
    {
        const auto plantedVector = (move.band + 1) % Designer::numVectors;
        const auto plantedBand = Designer::numVectors + plantedVector;
        auto& planted = out.b1[plantedVector][Designer::laneOf (1, plantedBand) % 8];
        planted = 1234.0f;

        auto values = bands.get (move.ear, move.band);
        float* quantities[] = { &values.gainDb, &values.frequencyHz, &values.q };
        *quantities[move.quantity] *= 1.01f;
        bands.set (move.ear, move.band, values);
        designer.design (bands.lanes, out);

        if (designer.isVectorised())
        {
            EXPECT_EQ (planted, 1234.0f) << "vector " << plantedVector << " was designed again";
            planted = plainDesign (plantedBand, bands.get (1, plantedBand), 48000.0f).c[1];
        }

        EXPECT_EQ (Worst().check (out, bands, 48000.0f), 0) << "ear " << move.ear << " band " << move.band;
    }
}

TEST_P (LaneEqualiserDesignerOnEachPath, ValuesAtAndBeyondTheLimits)
{
    const std::vector<float> gains { -30.0f, -24.0f, -0.05f, 0.0f, 0.05f, 24.0f, 30.0f };
    const std::vector<float> frequencies { 5.0f, 20.0f, 1000.0f, 19990.0f, 20000.0f, 25000.0f };
    const std::vector<float> qs { -0.4f, 0.0f, 0.2f, 0.5f, 10.0f, 12.0f };
    Worst worst;

    for (const auto rate : { 22050.0f, 44100.0f, 192000.0f })
    {
        designer.prepare (rate);
        size_t index = 0;

        for (int call = 0; call < 64; ++call)
        {
            for (int ear = 0; ear < Designer::numEars; ++ear)
            {
                for (int band = 0; band < Designer::numBands; ++band, ++index)
                    bands.set (ear, band, { gains[index % gains.size()], frequencies[(index / 3) % frequencies.size()],
                                            qs[(index / 5) % qs.size()] });
            }

            designer.design (bands.lanes, out);
            ASSERT_LE (worst.check (out, bands, rate), sUlpBound) << rate << " Hz, call " << call;
        }
    }

    worst.report (nameOf (GetParam()));
}

TEST_P (LaneEqualiserDesignerOnEachPath, FlatBandsPassEverything)
{
    for (const auto rate : { 44100.0f, 192000.0f })
    {
        designer.prepare (rate);
        juce::Random random (9);

        for (int ear = 0; ear < Designer::numEars; ++ear)
            for (int band = 0; band < Designer::numBands; ++band)
                bands.set (ear, band, { 0.0f, randomBand (random).frequencyHz, randomBand (random).q });

        designer.design (bands.lanes, out);

        for (int ear = 0; ear < Designer::numEars; ++ear)
        {
            for (int band = 0; band < Designer::numBands; ++band)
            {
                const auto lane = Designer::laneOf (ear, band);
                EXPECT_NEAR (coefficientOf (out, 0, lane), 1.0f, 2.0e-7f) << "band " << band;
                EXPECT_NEAR (coefficientOf (out, 1, lane), coefficientOf (out, 3, lane), 4.0e-7f) << "band " << band;
                EXPECT_NEAR (coefficientOf (out, 2, lane), coefficientOf (out, 4, lane), 2.0e-7f) << "band " << band;
            }
        }
    }
}

// Smoothing steps as the transitions make them, with float accumulation: the frequencies of
// all bands move by 10 Hz a step, the gains by 0.05 dB and the Q by 0.010000001, for long runs
// up, then they hold, then they move down again, well past several renewals of the tangents.
TEST_P (LaneEqualiserDesignerOnEachPath, LongSmoothingRunsDoNotDrift)
{
    struct Phase
    {
        int steps;
        float direction;
    };

    const Phase phases[] { { 2500, 1.0f }, { 300, 0.0f }, { 2500, -1.0f }, { 200, 1.0f } };
    Worst worst;

    for (const auto rate : { 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        SCOPED_TRACE (rate);
        designer.prepare (rate);

        for (int ear = 0; ear < Designer::numEars; ++ear)
            for (int band = 0; band < Designer::numBands; ++band)
                bands.set (ear, band, { -20.0f + 0.9f * (float) band + (float) ear, 25.0f + 450.0f * (float) band, 0.6f + 0.2f * (float) band });

        int step = 0;

        for (const auto& phase : phases)
        {
            for (int i = 0; i < phase.steps; ++i, ++step)
            {
                for (int ear = 0; ear < Designer::numEars; ++ear)
                {
                    for (int band = 0; band < Designer::numBands; ++band)
                    {
                        auto v = bands.get (ear, band);
                        v.frequencyHz += phase.direction * 10.0f;
                        v.gainDb += phase.direction * 0.05f;
                        v.q += phase.direction * 0.010000001f;
                        bands.set (ear, band, v);
                    }
                }

                designer.design (bands.lanes, out);
                ASSERT_LE (worst.check (out, bands, rate), sUlpBound) << "step " << step;
            }
        }
    }

    worst.report (nameOf (GetParam()));
}

TEST_P (LaneEqualiserDesignerOnEachPath, LeavesTheHighPassLanesAlone)
{
    for (auto c : { &out.b0, &out.b1, &out.b2, &out.a1, &out.a2 })
        for (int j = 0; j < Designer::numVectors; ++j)
            for (int l = 0; l < 8; ++l)
                (*c)[j][l] = 1000.0f + (float) (8 * j + l);

    designer.prepare (48000.0f);
    juce::Random random (3);

    for (int call = 0; call < 3; ++call)
    {
        setRandomBands (bands, random);

        designer.design (bands.lanes, out);
    }

    for (int c = 0; c < sCoefficients; ++c)
    {
        for (int lane = 0; lane < Designer::numLanes; ++lane)
        {
            if (Designer::carriesBand (lane))
                EXPECT_LT (coefficientOf (out, c, lane), 100.0f) << sCoefficientNames[c] << " lane " << lane;
            else
                EXPECT_EQ (coefficientOf (out, c, lane), 1000.0f + (float) lane) << sCoefficientNames[c] << " lane " << lane;
        }
    }
}

// Small steps right after a new rate: a designer that kept its tangents would step them from
// the old rate's.
TEST_P (LaneEqualiserDesignerOnEachPath, PrepareForgetsTheTangents)
{
    for (int ear = 0; ear < Designer::numEars; ++ear)
        for (int band = 0; band < Designer::numBands; ++band)
            bands.set (ear, band, { 3.0f, 500.0f + 700.0f * (float) band, 2.0f });

    designer.prepare (48000.0f);
    designer.design (bands.lanes, out);

    for (const auto rate : { 96000.0f, 44100.0f, 48000.0f })
    {
        designer.prepare (rate);

        for (int ear = 0; ear < Designer::numEars; ++ear)
        {
            for (int band = 0; band < Designer::numBands; ++band)
            {
                auto v = bands.get (ear, band);
                v.frequencyHz += 10.0f;
                bands.set (ear, band, v);
            }
        }

        designer.design (bands.lanes, out);
        Worst worst;
        EXPECT_LE (worst.check (out, bands, rate), sUlpBound) << rate;
    }
}

// A value that is not finite gives finite sections, and the next finite values the right ones.
TEST_P (LaneEqualiserDesignerOnEachPath, ValuesThatAreNotFiniteLeaveNoTrace)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN(), infinity = std::numeric_limits<float>::infinity();
    const BandValues hostile[] { { nan, 1000.0f, 1.0f }, { 1.0f, nan, 1.0f }, { 1.0f, 1000.0f, nan }, { nan, nan, nan },
                                 { infinity, -infinity, infinity }, { -infinity, infinity, -infinity } };
    designer.prepare (48000.0f);

    for (int ear = 0; ear < Designer::numEars; ++ear)
        for (int band = 0; band < Designer::numBands; ++band)
            bands.set (ear, band, { 2.0f, 300.0f + 800.0f * (float) band, 3.0f });

    designer.design (bands.lanes, out);

    for (const auto& h : hostile)
    {
        const auto steady = bands;

        for (int ear = 0; ear < Designer::numEars; ++ear)
            for (const auto band : { 0, 1, 2, 7, 21 })
                bands.set (ear, band, h);

        designer.design (bands.lanes, out);

        for (int c = 0; c < sCoefficients; ++c)
            for (int lane = 0; lane < Designer::numLanes; ++lane)
                EXPECT_TRUE (! Designer::carriesBand (lane) || isFiniteBits (coefficientOf (out, c, lane)))
                    << sCoefficientNames[c] << " lane " << lane;

        // Back to the steady values, then smoothing steps from them.
        bands = steady;

        for (int step = 0; step < 3; ++step)
        {
            designer.design (bands.lanes, out);
            Worst worst;
            EXPECT_LE (worst.check (out, bands, 48000.0f), sUlpBound) << "step " << step;

            for (int ear = 0; ear < Designer::numEars; ++ear)
            {
                for (int band = 0; band < Designer::numBands; ++band)
                {
                    auto v = bands.get (ear, band);
                    v.frequencyHz += 10.0f;
                    bands.set (ear, band, v);
                }
            }
        }
    }
}

namespace
{
double magnitudeAt (const float* c, double radians)
{
    const auto z1 = std::polar (1.0, -radians), z2 = z1 * z1;
    return std::abs (((double) c[0] + (double) c[1] * z1 + (double) c[2] * z2) / (1.0 + (double) c[3] * z1 + (double) c[4] * z2));
}
} // namespace

// Steep bands low and near the top, designed as the smoothing walks towards them: the lanes'
// responses against the written-out designs' on a grid from 20 Hz to the top of the band.
TEST_P (LaneEqualiserDesignerOnEachPath, ResponsesMatchTheWrittenOutDesigns)
{
    struct Case
    {
        float rate;
        BandValues band;
    };

    const Case cases[] { { 44100.0f, { 24.0f, 60.0f, 10.0f } },     { 48000.0f, { -24.0f, 40.0f, 10.0f } },
                         { 96000.0f, { 18.0f, 120.0f, 8.0f } },     { 192000.0f, { 24.0f, 100.0f, 10.0f } },
                         { 44100.0f, { 24.0f, 19000.0f, 10.0f } },  { 48000.0f, { -24.0f, 20000.0f, 10.0f } },
                         { 192000.0f, { 12.0f, 20000.0f, 6.0f } } };
    auto largest = 0.0;

    for (const auto& c : cases)
    {
        designer.prepare (c.rate);

        // All bands walk in 0.05 dB and 10 Hz steps towards the case's values, from 2 dB and
        // 3 kHz away, the shelves with them.
        for (int step = 0; step <= 300; ++step)
        {
            const auto remaining = (float) (300 - step);

            for (int ear = 0; ear < Designer::numEars; ++ear)
                for (int band = 0; band < Designer::numBands; ++band)
                    bands.set (ear, band, { c.band.gainDb - (c.band.gainDb > 0.0f ? 0.05f : -0.05f) * remaining,
                                            c.band.frequencyHz - 10.0f * remaining, c.band.q });

            designer.design (bands.lanes, out);

            if (step % 10 != 0)
                continue;

            for (int ear = 0; ear < Designer::numEars; ++ear)
            {
                for (int band = 0; band < Designer::numBands; ++band)
                {
                    const auto lane = Designer::laneOf (ear, band);
                    const auto expected = plainDesign (band, bands.get (ear, band), c.rate);
                    float ours[sCoefficients];

                    for (int k = 0; k < sCoefficients; ++k)
                        ours[k] = coefficientOf (out, k, lane);

                    for (auto f = 20.0; f < 0.5 * c.rate; f *= 1.02)
                    {
                        const auto w = juce::MathConstants<double>::twoPi * f / (double) c.rate;
                        const auto reference = magnitudeAt (expected.c, w);
                        largest = std::max (largest, std::abs (magnitudeAt (ours, w) - reference) / reference);
                    }
                }
            }
        }
    }

    std::cout << "[ lanes ] " << nameOf (GetParam()) << ": largest relative response difference " << largest << std::endl;
    EXPECT_LT (largest, 1.0e-5);
}

INSTANTIATE_TEST_SUITE_P (Paths, LaneEqualiserDesignerOnEachPath, ::testing::Values (Engine::fastest, Engine::portable),
                          [] (const ::testing::TestParamInfo<Engine>& path) { return std::string (nameOf (path.param)); });

TEST (LaneEqualiserDesigner, TakesTheVectorPathWhereThereIsOne)
{
    EXPECT_EQ (Designer().isVectorised(), Designer::isAvailable());
    EXPECT_FALSE (Designer (Engine::portable).isVectorised());
}
