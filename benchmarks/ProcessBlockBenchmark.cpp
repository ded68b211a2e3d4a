// Cost of one block of binaural rendering at 48 kHz, against the renderer a user would otherwise
// reach for: a plain stereo impulse-response convolution with 256 taps per ear.
//
// Each iteration renders the same noise block through both, timed separately and interleaved, so
// the counters compare like with like: ns_per_frame (ours), peer_ns_per_frame and ratio.

#include "PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <chrono>
#include <thread>

namespace
{
constexpr double sRate = 48000.0;
constexpr int sImpulseTaps = 256;

using Clock = std::chrono::steady_clock;

void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, random.nextFloat() * 0.5f - 0.25f);
}

void setParameter (BrimsoltAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// A decaying noise response per ear, different for the two ears, like a measured one.
juce::AudioBuffer<float> makeImpulseResponse()
{
    juce::AudioBuffer<float> response (2, sImpulseTaps);
    juce::Random random (7);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < sImpulseTaps; ++i)
            response.setSample (channel, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-(float) i / 40.0f));

    return response;
}

// A table that varies with the angle in every band, within the ranges measured heads give, so
// that a change of azimuth moves every equaliser band.
void installVaryingTables (BrimsoltAudioProcessor& processor)
{
    for (int i = 0; i < 180; ++i)
    {
        const auto angle = juce::degreesToRadians (2.0f * (float) i);
        auto* table = processor.filterTable.data() + i;

        table[0] = -7.0f + 2.0f * std::sin (angle);
        table[180] = 3000.0f + 1500.0f * std::sin (angle);
        table[360] = -21.0f + 3.0f * std::cos (angle);
        table[540] = 15000.0f + 3000.0f * std::sin (angle);

        for (int k = 2; k < 22; ++k)
        {
            auto* plane = table + 720 + 540 * (k - 2);
            const auto phase = angle + (float) k;
            plane[0] = 8.0f * std::sin (phase);
            plane[180] = 150.0f * std::pow (1.3f, (float) (k - 2)) * (1.0f + 0.2f * std::sin (phase));
            plane[360] = 1.0f + 0.5f * std::cos (phase);
        }

        processor.volumeTable[(size_t) i] = 2.2f + 1.4f * std::sin (angle);
        processor.latencyTable[(size_t) i] = 15.0f + 14.0f * std::sin (angle);
    }
}

struct Peer
{
    explicit Peer (int blockSize)
    {
        convolution.prepare ({ sRate, (juce::uint32) blockSize, 2 });
        convolution.loadImpulseResponse (makeImpulseResponse(), sRate, juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);

        // The response is installed by a background thread and taken over inside process().
        juce::AudioBuffer<float> silence (2, blockSize);
        const auto deadline = Clock::now() + std::chrono::seconds (10);

        while (convolution.getCurrentIRSize() != sImpulseTaps && Clock::now() < deadline)
        {
            silence.clear();
            render (silence);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    void render (juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    juce::dsp::Convolution convolution;
};

enum class Mode
{
    steady,
    transition
};

void runComparison (benchmark::State& state, Mode mode)
{
    const auto blockSize = (int) state.range (0);

    BrimsoltAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sRate, blockSize);
    processor.prepareToPlay (sRate, blockSize);
    installVaryingTables (processor);

    Peer peer (blockSize);

    juce::Random random (1);
    juce::AudioBuffer<float> input (2, blockSize), ours (2, blockSize), theirs (2, blockSize);
    fillNoise (input, random);
    juce::MidiBuffer midi;

    // Settle the first transition so that the steady case starts at rest.
    for (int i = 0; i < 100000 && (processor.ramping || processor.parametersChanged.load()); ++i)
    {
        ours.makeCopyOf (input, true);
        processor.processBlock (ours, midi);
    }

    auto oursTime = Clock::duration::zero();
    auto theirsTime = Clock::duration::zero();
    auto azimuth = 90.0f;

    for (auto _ : state)
    {
        if (mode == Mode::transition)
        {
            // Swinging between the two sides keeps every value of both ears moving.
            azimuth = -azimuth;
            setParameter (processor, "0", azimuth);
        }

        ours.makeCopyOf (input, true);
        theirs.makeCopyOf (input, true);

        const auto start = Clock::now();
        processor.processBlock (ours, midi);
        const auto middle = Clock::now();
        peer.render (theirs);
        const auto end = Clock::now();

        benchmark::DoNotOptimize (ours.getReadPointer (0));
        benchmark::DoNotOptimize (theirs.getReadPointer (0));

        oursTime += middle - start;
        theirsTime += end - middle;
        state.SetIterationTime (std::chrono::duration<double> (middle - start).count());
    }

    const auto frames = (double) state.iterations() * blockSize;
    const auto oursNs = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (oursTime).count();
    const auto theirsNs = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (theirsTime).count();

    state.counters["ns_per_frame"] = oursNs / frames;
    state.counters["peer_ns_per_frame"] = theirsNs / frames;
    state.counters["ratio"] = theirsNs > 0.0 ? oursNs / theirsNs : 0.0;

    if (mode == Mode::transition && ! processor.ramping)
        state.SkipWithError ("the transition ended during the measurement");
}

void processBlockSteady (benchmark::State& state) { runComparison (state, Mode::steady); }
void processBlockTransition (benchmark::State& state) { runComparison (state, Mode::transition); }
} // namespace

BENCHMARK (processBlockSteady)->Arg (32)->Arg (128)->Arg (512)->Arg (2048)->UseManualTime();
BENCHMARK (processBlockTransition)->Arg (32)->Arg (128)->Arg (512)->Arg (2048)->UseManualTime();
