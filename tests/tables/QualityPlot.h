#pragma once

// Picture of the quality comparison: ITD and ILD against azimuth, measured beside rendered.

#include "QualityReport.h"

#include <juce_graphics/juce_graphics.h>

namespace table_test
{
juce::Image drawQualityPlot (const std::vector<brimsolt::tables::AzimuthResult>& results);

// Writes the picture as PNG; false when the file cannot be written.
bool writeQualityPlot (const std::vector<brimsolt::tables::AzimuthResult>& results, const juce::File& file);

} // namespace table_test
