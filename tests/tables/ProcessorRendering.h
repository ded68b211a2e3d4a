#pragma once

// Impulse responses of both ears rendered by the real processor at its defaults, at a sample rate.

#include "AzimuthTables.h"
#include "PluginProcessor.h"

#include <vector>

namespace table_test
{
constexpr int sBlockSize = 512;
constexpr int sResponseLength = 4096;

// Samples after which every transition from the processor's start values (all zero) toward the
// rows of the tables has ended at a rate: each value moves by a fixed step per sub-block
// (frequency 10 Hz, Q 0.01, gain 0.05 dB, delay 1 sample, ear gain 0.01 up to 1.5), and the
// delays are the table's scaled to the rate.
int settlingSamples (const brimsolt::tables::AzimuthTables& tables, double sampleRate);

// Renders an impulse in both channels for a source at the azimuth: a fresh processor, prepared at
// the rate, fed silence until its transition has ended, then the impulse. False if it did not
// settle in time.
bool renderThroughProcessor (double azimuthDeg, double sampleRate, int settleLimit,
                             std::vector<double>& left, std::vector<double>& right);

} // namespace table_test
