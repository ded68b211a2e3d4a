#pragma once

// The one way in which tests change a processor's private state: to install fixture tables
// after a preparation, to plant the faults that the processing has to survive, and to raise or
// clear the change flag as a parameter change or a taken block would.

#include "PluginProcessor.h"

struct BrimsoltAudioProcessorTestAccess
{
    using Processor = BrimsoltAudioProcessor;

    static auto& filterTable (Processor& p) noexcept { return p.filterTable; }
    static auto& volumeTable (Processor& p) noexcept { return p.volumeTable; }
    static auto& latencyTable (Processor& p) noexcept { return p.latencyTable; }

    static auto& currentLeft (Processor& p) noexcept { return p.currentLeft; }
    static auto& currentRight (Processor& p) noexcept { return p.currentRight; }
    static auto& currentLatency (Processor& p) noexcept { return p.currentLatency; }
    static auto& currentGain (Processor& p) noexcept { return p.currentGain; }
    static auto& currentMix (Processor& p) noexcept { return p.currentMix; }
    static auto& ramping (Processor& p) noexcept { return p.ramping; }

    static auto& parametersChanged (Processor& p) noexcept { return p.parametersChanged; }
};
