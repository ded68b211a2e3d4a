#include "QualityPlot.h"

#include <functional>

namespace table_test
{
namespace
{
    constexpr int sWidth = 1200, sHeight = 940;
    const juce::Colour sMeasuredColour (0xff202020);
    const std::array<juce::Colour, 5> sBandColours { juce::Colour (0xff1f77b4), juce::Colour (0xffff7f0e),
                                                     juce::Colour (0xff2ca02c), juce::Colour (0xffd62728),
                                                     juce::Colour (0xff9467bd) };

    // One plotting area with its value ranges.
    struct Panel
    {
        juce::Rectangle<float> area;
        float minY, maxY;

        float x (double azimuth) const { return area.getX() + area.getWidth() * (float) ((azimuth + 180.0) / 360.0); }
        float y (double value) const { return area.getBottom() - area.getHeight() * (float) ((value - minY) / (maxY - minY)); }
    };

    void drawFrame (juce::Graphics& g, const Panel& panel, const juce::String& title, const juce::String& unit, float yStep)
    {
        g.setColour (juce::Colour (0xffe6e6e6));
        for (auto v = panel.minY; v <= panel.maxY + 0.001f; v += yStep)
            g.drawHorizontalLine ((int) panel.y (v), panel.area.getX(), panel.area.getRight());
        for (int az = -180; az <= 180; az += 30)
            g.drawVerticalLine ((int) panel.x (az), panel.area.getY(), panel.area.getBottom());

        g.setColour (juce::Colours::black);
        g.drawRect (panel.area, 1.0f);
        g.setFont (15.0f);
        for (auto v = panel.minY; v <= panel.maxY + 0.001f; v += yStep)
            g.drawText (juce::String ((int) v), juce::Rectangle<float> (panel.area.getX() - 60.0f, panel.y (v) - 8.0f, 52.0f, 16.0f),
                        juce::Justification::centredRight);
        for (int az = -180; az <= 180; az += 30)
            g.drawText (juce::String (az), juce::Rectangle<float> (panel.x (az) - 30.0f, panel.area.getBottom() + 4.0f, 60.0f, 16.0f),
                        juce::Justification::centred);
        g.setFont (18.0f);
        g.drawText (title, panel.area.withHeight (24.0f).translated (0.0f, -28.0f), juce::Justification::centredLeft);
        g.setFont (15.0f);
        g.drawText (unit, juce::Rectangle<float> (panel.area.getX() - 60.0f, panel.area.getY() - 26.0f, 56.0f, 16.0f),
                    juce::Justification::centredRight);
    }

    using ValueOf = std::function<double (const brimsolt::tables::AzimuthResult&)>;

    void drawLine (juce::Graphics& g, const Panel& panel, const std::vector<brimsolt::tables::AzimuthResult>& results,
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
        g.strokePath (path, juce::PathStrokeType (1.6f));
    }

    void drawDots (juce::Graphics& g, const Panel& panel, const std::vector<brimsolt::tables::AzimuthResult>& results,
                   const ValueOf& value, juce::Colour colour)
    {
        g.setColour (colour);
        for (size_t i = 0; i < results.size(); i += 3)
            g.drawEllipse (panel.x (results[i].azimuthDeg) - 3.0f, panel.y (value (results[i])) - 3.0f, 6.0f, 6.0f, 1.2f);
    }

    void drawLegendEntry (juce::Graphics& g, float x, float y, juce::Colour colour, bool dots, const juce::String& text)
    {
        g.setColour (colour);
        if (dots)
            g.drawEllipse (x + 9.0f, y - 3.0f, 6.0f, 6.0f, 1.2f);
        else
            g.drawLine (x, y, x + 24.0f, y, 1.6f);
        g.setColour (juce::Colours::black);
        g.drawText (text, juce::Rectangle<float> (x + 30.0f, y - 9.0f, 220.0f, 18.0f), juce::Justification::centredLeft);
    }
} // namespace

juce::Image drawQualityPlot (const std::vector<brimsolt::tables::AzimuthResult>& results)
{
    using brimsolt::tables::AzimuthResult;
    using brimsolt::tables::ildBandsHz;

    juce::Image image (juce::Image::RGB, sWidth, sHeight, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);

    const Panel itd { { 90.0f, 50.0f, 1060.0f, 330.0f }, -800.0f, 800.0f };
    drawFrame (g, itd, "Interaural time difference (left arrival minus right), against azimuth in degrees",
               juce::String (juce::CharPointer_UTF8 ("\xc2\xb5s")), 200.0f);
    drawLine (g, itd, results, [] (const AzimuthResult& r) { return r.itdMeasuredUs; }, sMeasuredColour);
    drawDots (g, itd, results, [] (const AzimuthResult& r) { return r.itdRenderedUs; }, sBandColours[3]);
    drawLegendEntry (g, 110.0f, 70.0f, sMeasuredColour, false, "measured (KEMAR)");
    drawLegendEntry (g, 110.0f, 92.0f, sBandColours[3], true, "rendered by the processor");

    const Panel ild { { 90.0f, 460.0f, 1060.0f, 420.0f }, -40.0f, 40.0f };
    drawFrame (g, ild, "Interaural level difference (left over right) per octave band, against azimuth in degrees", "dB", 10.0f);
    for (size_t b = 0; b < ildBandsHz.size(); ++b)
    {
        drawLine (g, ild, results, [b] (const AzimuthResult& r) { return r.ildMeasuredDb[b]; }, sBandColours[b].withAlpha (0.8f));
        drawDots (g, ild, results, [b] (const AzimuthResult& r) { return r.ildRenderedDb[b]; }, sBandColours[b]);
        drawLegendEntry (g, 110.0f + 200.0f * (float) b, 480.0f, sBandColours[b], false,
                         juce::String (ildBandsHz[b] / 1000.0) + " kHz");
    }
    drawLegendEntry (g, 110.0f, 502.0f, juce::Colours::grey, false, "lines: measured");
    drawLegendEntry (g, 310.0f, 502.0f, juce::Colours::grey, true, "circles: rendered");
    return image;
}

bool writeQualityPlot (const std::vector<brimsolt::tables::AzimuthResult>& results, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (drawQualityPlot (results), stream);
}

} // namespace table_test
