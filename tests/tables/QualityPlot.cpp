/*
 * Draws four stacked panels against azimuth and saves them as a PNG. Each panel is built in the
 * same order, frame, goal lines, then one curve per rate, so the curves lie on top. Panel turns
 * azimuths and values into pixels for all the drawing helpers, and a small function passed to
 * drawRates picks the value to plot from each result. Legend and curves agree only because both
 * take their colour from the rate's index.
 */
#include "QualityPlot.h"

#include <functional>

namespace table_test
{
namespace
{
    using brimsolt::tables::AzimuthResult;
    using brimsolt::tables::QualityGoals;

    constexpr int sWidth = 1200, sHeight = 1240;
    const juce::Colour sGoalColour (0xff808080);
    const std::array<juce::Colour, 6> sRateColours { juce::Colour (0xff1f77b4), juce::Colour (0xffff7f0e),
                                                     juce::Colour (0xff2ca02c), juce::Colour (0xffd62728),
                                                     juce::Colour (0xff9467bd), juce::Colour (0xff8c564b) };

    // One plotting area with its value ranges.
    struct Panel
    {
        juce::Rectangle<float> area;
        float minY, maxY;

        // Azimuths run from -180 to 180 and are not clamped: in an area from 90 to 1150, 0 lands
        // at 620, while 270 would land at 1415, outside the image.
        float x (double azimuth) const { return area.getX() + area.getWidth() * (float) ((azimuth + 180.0) / 360.0); }
        // Pixel rows grow downwards, so the value is subtracted from the bottom edge. Values
        // beyond the range are held at the border: with -40 to 40 over rows 80 to 300, 0 gives row
        // 190, and 55 gives row 80 just as 40 does. A curve running along the border therefore
        // means "at least this much".
        float y (double value) const
        {
            const auto clamped = juce::jlimit ((double) minY, (double) maxY, value);
            return area.getBottom() - area.getHeight() * (float) ((clamped - minY) / (maxY - minY));
        }
    };

    void drawFrame (juce::Graphics& g, const Panel& panel, const juce::String& title, const juce::String& unit, float yStep)
    {
        g.setColour (juce::Colour (0xffe6e6e6));
        // The 0.001 keeps the top line when repeated additions of a step end slightly above maxY.
        // The label loop below needs the same margin, or lines and labels would no longer pair up.
        for (auto v = panel.minY; v <= panel.maxY + 0.001f; v += yStep)
            g.drawHorizontalLine ((int) panel.y (v), panel.area.getX(), panel.area.getRight());
        for (int az = -180; az <= 180; az += 30)
            g.drawVerticalLine ((int) panel.x (az), panel.area.getY(), panel.area.getBottom());

        g.setColour (juce::Colours::black);
        g.drawRect (panel.area, 1.0f);
        g.setFont (15.0f);
        for (auto v = panel.minY; v <= panel.maxY + 0.001f; v += yStep)
            g.drawText (juce::String (v, yStep < 1.0f ? 1 : 0), juce::Rectangle<float> (panel.area.getX() - 60.0f, panel.y (v) - 8.0f, 52.0f, 16.0f),
                        juce::Justification::centredRight);
        for (int az = -180; az <= 180; az += 30)
            g.drawText (juce::String (az), juce::Rectangle<float> (panel.x (az) - 30.0f, panel.area.getBottom() + 4.0f, 60.0f, 16.0f),
                        juce::Justification::centred);
        g.setFont (18.0f);
        // The title occupies the 24 pixels that end 4 above the frame, and the degree labels reach
        // 20 below it. Panels 220 high and 300 apart leave 80 between them, enough for both.
        g.drawText (title, panel.area.withHeight (24.0f).translated (0.0f, -28.0f), juce::Justification::centredLeft);
        g.setFont (15.0f);
        g.drawText (unit, juce::Rectangle<float> (panel.area.getX() - 60.0f, panel.area.getY() - 26.0f, 56.0f, 16.0f),
                    juce::Justification::centredRight);
    }

    void drawGoal (juce::Graphics& g, const Panel& panel, double value)
    {
        g.setColour (sGoalColour);
        const float dashes[] = { 6.0f, 4.0f };
        g.drawDashedLine ({ panel.area.getX(), panel.y (value), panel.area.getRight(), panel.y (value) }, dashes, 2, 1.2f);
    }

    using ValueOf = std::function<double (const AzimuthResult&)>;

    // Points are joined in the order of the results, so these must be sorted by azimuth or the
    // line doubles back. Empty results draw nothing.
    void drawLine (juce::Graphics& g, const Panel& panel, const std::vector<AzimuthResult>& results,
                   const ValueOf& value, juce::Colour colour)
    {
        juce::Path path;
        for (size_t i = 0; i < results.size(); ++i)
        {
            const juce::Point<float> p (panel.x (results[i].azimuthDeg), panel.y (value (results[i])));
            if (i == 0)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
        }
        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (1.3f));
    }

    void drawRates (juce::Graphics& g, const Panel& panel, const std::vector<RatePlot>& rates, const ValueOf& value)
    {
        // Colours repeat after six rates, so a seventh looks like the first. The slight
        // transparency lets a curve show through those drawn over it.
        for (size_t r = 0; r < rates.size(); ++r)
            drawLine (g, panel, rates[r].results, value, sRateColours[r % sRateColours.size()].withAlpha (0.85f));
    }

    void drawLegend (juce::Graphics& g, const std::vector<RatePlot>& rates, float y)
    {
        g.setFont (15.0f);
        for (size_t r = 0; r < rates.size(); ++r)
        {
            const auto x = 110.0f + 150.0f * (float) r;
            g.setColour (sRateColours[r % sRateColours.size()]);
            g.drawLine (x, y, x + 24.0f, y, 2.0f);
            g.setColour (juce::Colours::black);
            g.drawText (juce::String (rates[r].sampleRate / 1000.0) + " kHz", juce::Rectangle<float> (x + 30.0f, y - 9.0f, 110.0f, 18.0f),
                        juce::Justification::centredLeft);
        }
        // The goal entry follows the last rate. With six rates it starts at 110 + 6 * 150 = 1010
        // and its text box ends at 1120, within the width of 1200; with seven the box would end at
        // 1270.
        const auto x = 110.0f + 150.0f * (float) rates.size();
        const float dashes[] = { 6.0f, 4.0f };
        g.setColour (sGoalColour);
        g.drawDashedLine ({ x, y, x + 24.0f, y }, dashes, 2, 1.2f);
        g.setColour (juce::Colours::black);
        g.drawText ("goal", juce::Rectangle<float> (x + 30.0f, y - 9.0f, 80.0f, 18.0f), juce::Justification::centredLeft);
    }

    // Magnitudes are averaged so that opposite errors cannot cancel: +2 dB in one band and -2 dB
    // in another give 2, not 0. At least one band is needed for the division.
    double meanIldError (const AzimuthResult& r)
    {
        double sum = 0.0;
        for (size_t b = 0; b < r.ildMeasuredDb.size(); ++b)
            sum += std::abs (r.ildRenderedDb[b] - r.ildMeasuredDb[b]);
        return sum / (double) r.ildMeasuredDb.size();
    }
} // namespace

juce::Image drawQualityPlot (const std::vector<RatePlot>& rates)
{
    juce::Image image (juce::Image::RGB, sWidth, sHeight, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    drawLegend (g, rates, 20.0f);

    // The micro sign is two bytes in UTF-8, and a juce::String made from a plain char pointer
    // expects ASCII, hence the explicit pointer type.
    const auto micro = juce::String (juce::CharPointer_UTF8 ("\xc2\xb5s"));
    const Panel itd { { 90.0f, 80.0f, 1060.0f, 220.0f }, -40.0f, 40.0f };
    drawFrame (g, itd, "ITD error (rendered minus measured), -20 dB onset, against azimuth in degrees", micro, 10.0f);
    drawGoal (g, itd, QualityGoals::itdErrorMaxUs);
    // This error is signed, so the goal is a band around zero and needs a line on either side.
    drawGoal (g, itd, -QualityGoals::itdErrorMaxUs);
    drawRates (g, itd, rates, [] (const AzimuthResult& r) { return r.itdRenderedUs - r.itdMeasuredUs; });

    const Panel itdLowPass { { 90.0f, 380.0f, 1060.0f, 220.0f }, -40.0f, 40.0f };
    drawFrame (g, itdLowPass, "ITD error, onset at -30 dB after a 3 kHz low-pass", micro, 10.0f);
    drawGoal (g, itdLowPass, QualityGoals::itdErrorMaxUs);
    drawGoal (g, itdLowPass, -QualityGoals::itdErrorMaxUs);
    drawRates (g, itdLowPass, rates, [] (const AzimuthResult& r) { return r.itdLowPassRenderedUs - r.itdLowPassMeasuredUs; });

    const Panel distortion { { 90.0f, 680.0f, 1060.0f, 220.0f }, 0.0f, 3.0f };
    drawFrame (g, distortion, "Spectral distortion, 1 to 16 kHz, mean of both ears", "dB", 0.5f);
    drawGoal (g, distortion, QualityGoals::distortionP95Db);
    // Averaging can hide a poor ear behind a good one: 3 dB and 1 dB are drawn as 2.
    drawRates (g, distortion, rates, [] (const AzimuthResult& r) { return 0.5 * (r.distortionLeftDb + r.distortionRightDb); });

    const Panel ild { { 90.0f, 980.0f, 1060.0f, 220.0f }, 0.0f, 3.0f };
    drawFrame (g, ild, "ILD error, mean over the octave bands 0.5 to 8 kHz", "dB", 0.5f);
    drawGoal (g, ild, QualityGoals::ildErrorMeanDb);
    drawRates (g, ild, rates, meanIldError);
    return image;
}

bool writeQualityPlot (const std::vector<RatePlot>& rates, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so without the deletion a new picture would
    // follow the old one's bytes.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    // The stream is checked first, so nothing is drawn when the file could not be opened.
    return stream.openedOk() && png.writeImageToStream (drawQualityPlot (rates), stream);
}

} // namespace table_test
