#pragma once

// Picture of the quality comparison at every rate: ITD errors (both onset methods), spectral
// distortion and ILD error against azimuth, one line per rate.

#include "QualityReport.h"

#include <juce_graphics/juce_graphics.h>

namespace table_test
{
// The comparison of one rate.
struct RatePlot
{
    double sampleRate = 0.0;
    std::vector<brimsolt::tables::AzimuthResult> results;
};

juce::Image drawQualityPlot (const std::vector<RatePlot>& rates);

// Writes the picture as PNG; false when the file cannot be written.
bool writeQualityPlot (const std::vector<RatePlot>& rates, const juce::File& file);

} // namespace table_test
