// The committed azimuth tables rendered through the processor and compared with the measured set.

#include "BinaryResources.h"
#include "ProcessorRendering.h"
#include "QualityPlot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace
{
using namespace brimsolt::tables;

// Built from the three resources linked into the test, so the data judged is the committed data
// and not a fresh generator run. Each call builds a new set and returns it by value.
AzimuthTables committedTables()
{
    return AzimuthTables::fromBytes (BinaryResources::filter_bin, BinaryResources::volume_bin, BinaryResources::latency_bin);
}

// Where the report goes: BRIMSOLT_TABLE_REPORT_DIR when set (docs/ of the source tree when the
// report is renewed), else the test artefacts of the build.
juce::File reportFolder()
{
    // getenv gives null only when the variable is unset. The path should be absolute, like the
    // $PWD/docs of the renewal command, because juce::File asserts on a relative path in debug
    // builds.
    if (const auto* folder = std::getenv ("BRIMSOLT_TABLE_REPORT_DIR"))
        return juce::File (folder);
    return juce::File (BRIMSOLT_TABLE_REPORT_DEFAULT_DIR);
}

// Only the table comes from the figures; all the other text is fixed. A change to the rates, the
// measures or the fit has to be carried into the wording by hand. The image link is relative and
// has to match the file name used in writeReport.
std::string reportDocument (const std::vector<RateFigures>& figures)
{
    return "# Quality of the azimuth tables\n\n"
           "The tables in `resources/` are fitted to the MIT KEMAR measurements (normal pinna) by "
           "`tools/tablegen`. One set of tables serves every sample rate. The figures below come from impulse "
           "responses rendered by the processor itself at each of 44.1, 48, 88.2, 96, 176.4 and 192 kHz "
           "(defaults, after the start transition has settled) at every whole degree of azimuth, the even ones "
           "on table entries and the odd ones between them, compared with the measured set as libmysofa gives it "
           "at the same azimuths. The test `TableQuality` in `tests/tables` fails when a figure misses its goal "
           "at any rate.\n\n"
           "The measured set is read once, at 48 kHz. KEMAR was recorded at 44.1 kHz, so it holds nothing above "
           "about 21 kHz at any rate; every figure compares within what it holds (magnitudes on the frequency "
           "axis up to 16 kHz, arrivals in time), so a rendering at another rate is compared with the same "
           "measurement. Reading the set at each rendering rate instead (libmysofa resamples it) moves "
           "spectral distortion by at most 0.01 dB, an ILD figure by at most 0.07 dB and an ITD figure by at "
           "most 2.6 µs.\n\n"
           "- Spectral distortion: each ear's magnitude, third-octave smoothed, level-normalised, RMS "
           "difference in dB from 1 to 16 kHz; mean and 95th percentile over all ears and azimuths.\n"
           "- ITD, -20 dB onset: left minus right arrival, each arrival the first crossing of -20 dB of the "
           "peak of the eight times upsampled response.\n"
           "- ITD, 3 kHz low-pass, -30 dB onset: the same after a fourth-order Butterworth low-pass at 3 kHz "
           "(causal, the same for both ears) with the threshold at -30 dB of the peak, the method that "
           "listening tests found most perceptually relevant (Andreopoulou and Katz, JASA 142(2), 2017).\n"
           "- ILD: left over right power in the octave bands from 500 Hz to 8 kHz; mean error per band.\n\n"
           + markdownTable (figures)
           + "\n![ITD errors, spectral distortion and ILD error against azimuth at every rate](table-quality.png)\n\n"
             "## How the tables are made\n\n"
             "- Equalisers: a Levenberg-Marquardt fit of the realised ear response (crossover, low band and "
             "the delay line's interpolation loss included) at all six rates at once, the cost being the sum of "
             "the rates' costs, 44.1 and 48 kHz counted three times. The target is the sixth-octave smoothed measured "
             "magnitude relative to the ear's level, 300 Hz to 20 kHz on an ERB-rate grid; at the rates that "
             "reach above 20 kHz the response is also held, with a lower weight, at the measured level of "
             "20 kHz up to 48 kHz (at most 0.47 of the rate), so that it carries nothing the measurement does "
             "not. Each entry starts from its neighbour and is held near its neighbours, in a fixed order and "
             "with fixed iteration counts; the work is spread over up to six threads and every result is "
             "combined in a fixed order, so the tables do not depend on the number of threads.\n"
             "- Delays: the measured arrival minus the arrival of the processor's own chain for the entry's "
             "equaliser, the mean over the six rates, counted from the earliest, in samples at 48 kHz "
             "(the processor scales them to its rate), quantised to 1/32 sample. The equalisers are fitted "
             "again twice for the delays' fractions.\n"
             "- Level figures: the reciprocal of each entry's measured level from 354 to 707 Hz (below the "
             "crossover), less the rendered ear's mean level error over the five octave bands, one scale for "
             "all entries so that the quietest ear's figure is 6.7.\n\n"
             "What limits the figures at each rate, and what else was tried: "
             "[table-fitting-across-rates.md](table-fitting-across-rates.md).\n\n"
             "Renew the tables with `build/tools/tablegen/BrimsoltTableGen resources/` (about a minute on six "
             "threads; the test `TablesEqualAFreshGeneratorRun` checks that they equal a fresh run) and this report "
             "with `BRIMSOLT_TABLE_REPORT_DIR=$PWD/docs build/tests/BrimsoltTableTests --gtest_filter=TableQuality.*`.\n";
}

// Returns void because a failing ASSERT_TRUE leaves the function with a plain return. A folder
// that cannot be made therefore ends this function but not the calling test, which still goes on
// to the goals.
void writeReport (const std::vector<table_test::RatePlot>& plots, const std::vector<RateFigures>& figures)
{
    const auto folder = reportFolder();
    ASSERT_TRUE (folder.createDirectory());
    // The folder has to exist by now. With EXPECT instead of ASSERT, a plot that cannot be written
    // is reported and the text is still attempted.
    EXPECT_TRUE (table_test::writeQualityPlot (plots, folder.getChildFile ("table-quality.png")));
    EXPECT_TRUE (folder.getChildFile ("table-quality.md").replaceWithText (reportDocument (figures)));
}

// One rate's comparison: every azimuth rendered through the processor at that rate.
struct RateComparison
{
    double sampleRate = 0.0;
    std::vector<AzimuthResult> results;
    QualityFigures figures;
    // Renders for which renderThroughProcessor returned false within the settling limit. Above 0,
    // the figures of this rate include responses taken during a transition, so the test checks
    // this before any goal.
    int unsettled = 0;
};

// Runs on a thread of its own for each rate. The measured set and the tables are shared between
// those threads and reached through const references; the results stay local until the return.
RateComparison compareAtRate (const MeasuredSet& measured, const AzimuthTables& tables, double rate)
{
    RateComparison comparison;
    comparison.sampleRate = rate;
    const auto settleLimit = table_test::settlingSamples (tables, rate);
    // compareAll gets no return value from a render, so a false is counted here and the response
    // still enters the comparison. The count is a plain int, which relies on compareAll calling
    // this from one thread at a time.
    const Renderer render = [&] (double az, std::vector<double>& left, std::vector<double>& right)
    {
        if (! table_test::renderThroughProcessor (az, rate, settleLimit, left, right))
            ++comparison.unsettled;
    };
    comparison.results = compareAll (measured, render, rate, qualityAzimuths());
    comparison.figures = summarise (comparison.results);
    return comparison;
}

// Every supported rate side by side, each on its own thread with its own processors.
std::vector<RateComparison> compareAtEveryRate (const MeasuredSet& measured, const AzimuthTables& tables)
{
    // Sized before the first thread starts: each thread assigns its own element, so no lock is
    // needed and no reallocation moves an element during a write. The order is that of
    // supportedRates, whichever thread ends first.
    std::vector<RateComparison> comparisons (supportedRates.size());
    std::vector<std::thread> threads;
    // The index is captured by value, since the loop moves it on while the threads already started
    // are still using theirs.
    for (size_t r = 0; r < supportedRates.size(); ++r)
        threads.emplace_back ([&, r] { comparisons[r] = compareAtRate (measured, tables, supportedRates[r]); });
    // Every thread has to be joined before the return: they hold references to the local vector
    // and to the arguments, and destroying a joinable std::thread terminates the process.
    for (auto& thread : threads)
        thread.join();
    return comparisons;
}
} // namespace

TEST (TableQuality, ProcessorRenderingMeetsGoalsAgainstMeasuredSetAtEveryRate)
{
    const MeasuredSet measured (MeasuredSet::defaultPath());
    // The temporary tables live until the end of this statement. That is long enough, because the
    // threads reading them are joined inside the call.
    const auto comparisons = compareAtEveryRate (measured, committedTables());

    std::vector<RateFigures> figures;
    std::vector<table_test::RatePlot> plots;
    for (const auto& c : comparisons)
    {
        figures.push_back ({ c.sampleRate, c.figures });
        plots.push_back ({ c.sampleRate, c.results });
    }
    // Written before the goals are checked, so a run that misses one still leaves its figures and
    // plot to look at.
    writeReport (plots, figures);

    for (const auto& c : comparisons)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz");
        const auto& f = c.figures;
        // Ends the whole test at the first rate with an unsettled render, so the goals of that
        // rate and of the later ones go unchecked.
        ASSERT_EQ (c.unsettled, 0) << "transitions still running";
        EXPECT_LE (f.distortionMeanDb, QualityGoals::distortionMeanDb);
        EXPECT_LE (f.distortionP95Db, QualityGoals::distortionP95Db);
        EXPECT_LE (f.itdErrorMeanUs, QualityGoals::itdErrorMeanUs);
        EXPECT_LE (f.itdErrorMaxUs, QualityGoals::itdErrorMaxUs);
        // The low-pass method has no goals of its own; it is held to the same mean and maximum as
        // the -20 dB onset.
        EXPECT_LE (f.itdLowPassErrorMeanUs, QualityGoals::itdErrorMeanUs);
        EXPECT_LE (f.itdLowPassErrorMaxUs, QualityGoals::itdErrorMaxUs);
        for (size_t b = 0; b < ildBandsHz.size(); ++b)
            EXPECT_LE (f.ildErrorMeanDb[b], QualityGoals::ildErrorMeanDb) << "octave band " << ildBandsHz[b] << " Hz";
    }
}

// The generator fits against its own model of the ear chain; the processor must render the same at every rate.
TEST (TableQuality, ProcessorRendersWhatTheGeneratorModels)
{
    const auto tables = committedTables();
    for (const auto rate : supportedRates)
    {
        const auto settleLimit = table_test::settlingSamples (tables, rate);
        const auto model = modelRenderer (tables, rate, table_test::sResponseLength);

        // -90, 0 and 180 fall on table entries and the odd azimuths halfway between two, so stored
        // and interpolated values are both compared.
        for (const double az : { -179.0, -90.0, -37.0, 0.0, 1.0, 45.0, 91.0, 180.0 })
        {
            std::vector<double> pl, pr, ml, mr;
            ASSERT_TRUE (table_test::renderThroughProcessor (az, rate, settleLimit, pl, pr)) << az << " at " << rate;
            model (az, ml, mr);

            double peak = 0.0, difference = 0.0;
            // The model's left response sets the range, so the other three have to hold at least
            // as many samples.
            for (size_t n = 0; n < ml.size(); ++n)
            {
                // The peak is taken from the model alone, so a rendering that is too loud cannot
                // widen its own limit. It spans both ears, which holds the quieter ear to the
                // limit of the louder one.
                peak = std::max ({ peak, std::abs (ml[n]), std::abs (mr[n]) });
                difference = std::max ({ difference, std::abs (pl[n] - ml[n]), std::abs (pr[n] - mr[n]) });
            }
            // With a model peak of 0.8, every difference has to stay below 0.0008. The comparison
            // is strict, so a silent model would fail even against an equally silent rendering.
            EXPECT_LT (difference, 1.0e-3 * peak) << "azimuth " << az << " at " << rate << " Hz";
        }
    }
}
