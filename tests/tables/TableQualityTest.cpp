// The committed azimuth tables rendered through the processor and compared with the measured set.

#include "BinaryResources.h"
#include "ProcessorRendering.h"
#include "QualityPlot.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace brimsolt::tables;

AzimuthTables committedTables()
{
    return AzimuthTables::fromBytes (BinaryResources::filter_bin, BinaryResources::volume_bin, BinaryResources::latency_bin);
}

// Where the report goes: BRIMSOLT_TABLE_REPORT_DIR when set (docs/ of the source tree when the
// report is renewed), else the test artefacts of the build.
juce::File reportFolder()
{
    if (const auto* folder = std::getenv ("BRIMSOLT_TABLE_REPORT_DIR"))
        return juce::File (folder);
    return juce::File (BRIMSOLT_TABLE_REPORT_DEFAULT_DIR);
}

std::string reportDocument (const QualityFigures& figures)
{
    return "# Quality of the azimuth tables\n\n"
           "The tables in `resources/` are fitted to the MIT KEMAR measurements (normal pinna) by "
           "`tools/tablegen`. The figures below come from impulse responses rendered by the processor itself "
           "(defaults, 48 kHz, after the start transition has settled) at every whole degree of azimuth, "
           "the even ones on table entries and the odd ones between them, compared with the measured set "
           "as libmysofa gives it at the same azimuths. The test `TableQuality` in `tests/tables` "
           "fails when a figure misses its goal.\n\n"
           "- Spectral distortion: each ear's magnitude, third-octave smoothed, level-normalised, RMS "
           "difference in dB from 1 to 16 kHz; mean and 95th percentile over all ears and azimuths.\n"
           "- ITD: left minus right arrival, each arrival the first crossing of -20 dB of the peak of the "
           "eight times upsampled response.\n"
           "- ILD: left over right power in the octave bands from 500 Hz to 8 kHz; mean error per band.\n\n"
           + markdownTable (figures)
           + "\n![ITD and ILD against azimuth, measured beside rendered](table-quality.png)\n\n"
             "## How the tables are made\n\n"
             "- Level figures: the reciprocal of each entry's measured level from 354 to 707 Hz (below the "
             "crossover), one scale for all entries so that the quietest ear's figure is 6.7.\n"
             "- Delays: the measured arrival minus the arrival of the processor's own chain for the entry's "
             "equaliser, counted from the earliest, in samples at 48 kHz, quantised to 1/32 sample.\n"
             "- Equalisers: a Levenberg-Marquardt fit of the realised ear response (crossover, low band and "
             "the delay line's interpolation loss included) to the sixth-octave smoothed measured magnitude "
             "relative to the ear's level, 700 Hz to 20 kHz on an ERB-rate grid; each entry starts from its "
             "neighbour and is held near its neighbours, in a fixed order and with fixed iteration counts.\n\n"
             "Renew the tables with `build/tools/tablegen/BrimsoltTableGen resources/` (about a minute; "
             "the test `TablesEqualAFreshGeneratorRun` checks that they equal a fresh run) and this report with "
             "`BRIMSOLT_TABLE_REPORT_DIR=$PWD/docs build/tests/BrimsoltTableTests --gtest_filter=TableQuality.*`.\n";
}

void writeReport (const std::vector<AzimuthResult>& results, const QualityFigures& figures)
{
    const auto folder = reportFolder();
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_TRUE (table_test::writeQualityPlot (results, folder.getChildFile ("table-quality.png")));
    EXPECT_TRUE (folder.getChildFile ("table-quality.md").replaceWithText (reportDocument (figures)));
}
} // namespace

TEST (TableQuality, ProcessorRenderingMeetsGoalsAgainstMeasuredSet)
{
    const MeasuredSet measured (MeasuredSet::defaultPath());
    const auto settleLimit = table_test::settlingSamples (committedTables());

    int unsettled = 0;
    const Renderer render = [&] (double az, std::vector<double>& left, std::vector<double>& right)
    {
        if (! table_test::renderThroughProcessor (az, settleLimit, left, right))
            ++unsettled;
    };
    const auto results = compareAll (measured, render, qualityAzimuths());
    ASSERT_EQ (unsettled, 0) << "transitions still running after " << settleLimit << " samples";

    const auto figures = summarise (results);
    writeReport (results, figures);

    EXPECT_LE (figures.distortionMeanDb, QualityGoals::distortionMeanDb);
    EXPECT_LE (figures.distortionP95Db, QualityGoals::distortionP95Db);
    EXPECT_LE (figures.itdErrorMeanUs, QualityGoals::itdErrorMeanUs);
    EXPECT_LE (figures.itdErrorMaxUs, QualityGoals::itdErrorMaxUs);
    for (size_t b = 0; b < ildBandsHz.size(); ++b)
        EXPECT_LE (figures.ildErrorMeanDb[b], QualityGoals::ildErrorMeanDb) << "octave band " << ildBandsHz[b] << " Hz";
}

// The generator fits against its own model of the ear chain; the processor must render the same.
TEST (TableQuality, ProcessorRendersWhatTheGeneratorModels)
{
    const auto tables = committedTables();
    const auto settleLimit = table_test::settlingSamples (tables);
    const auto model = modelRenderer (tables, table_test::sResponseLength);

    for (const double az : { -179.0, -90.0, -37.0, 0.0, 1.0, 45.0, 91.0, 180.0 })
    {
        std::vector<double> pl, pr, ml, mr;
        ASSERT_TRUE (table_test::renderThroughProcessor (az, settleLimit, pl, pr)) << az;
        model (az, ml, mr);

        double peak = 0.0, difference = 0.0;
        for (size_t n = 0; n < ml.size(); ++n)
        {
            peak = std::max ({ peak, std::abs (ml[n]), std::abs (mr[n]) });
            difference = std::max ({ difference, std::abs (pl[n] - ml[n]), std::abs (pr[n] - mr[n]) });
        }
        EXPECT_LT (difference, 1.0e-3 * peak) << "azimuth " << az;
    }
}
