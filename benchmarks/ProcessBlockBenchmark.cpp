// Cost of one block of binaural rendering at 48 kHz, against the renderer a user would otherwise
// reach for: a stereo impulse-response convolution with 256 taps per ear on FFTW.
//
// Every iteration renders the same noise block through six renderers, each timed on its own
// and interleaved, so that all of them see the same machine load:
//   still      Brimsolt at rest;
//   moving     Brimsolt with its azimuth going round a full circle in 2 s, a new value every block;
//   swinging   Brimsolt with its azimuth jumping between -90 and 90 every block;
//   peer       the static convolution;
//   crossfade  two convolutions crossfaded across the block, as a convolving renderer does while
//              its source moves;
//   lean peer  the static convolution on FFTW directly (FftwConvolver), for comparison.
// The peers are the framework's convolver running on FFTW, as on Linux.
// The counters are medians over the iterations, in ns per stereo frame, and their ratios.

#include "FftwConvolver.h"
#include "BinauralTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

using namespace binaural_test;

namespace
{
constexpr double sRate = 48000.0;
constexpr int sImpulseTaps = 256;
constexpr double sCircleSeconds = 2.0;

using Clock = std::chrono::steady_clock;

// A decaying noise response per ear, different for the ears and for each direction.
std::vector<float> makeImpulseResponse (int seed)
{
    std::vector<float> response ((size_t) sImpulseTaps);
    juce::Random random (seed);

    for (int i = 0; i < sImpulseTaps; ++i)
        response[(size_t) i] = (random.nextFloat() * 2.0f - 1.0f) * std::exp (-(float) i / 40.0f);

    return response;
}

juce::AudioBuffer<float> stereoResponse (int seed)
{
    juce::AudioBuffer<float> response (2, sImpulseTaps);

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto ear = makeImpulseResponse (seed + channel);
        response.copyFrom (channel, 0, ear.data(), sImpulseTaps);
    }

    return response;
}

// The framework's convolver with a stereo response, on FFTW (see peer/FrameworkDspOnFftw.cpp).
struct FrameworkConvolution
{
    FrameworkConvolution (int seed, int blockSize)
    {
        convolution.prepare ({ sRate, (juce::uint32) blockSize, 2 });
        convolution.loadImpulseResponse (stereoResponse (seed), sRate, juce::dsp::Convolution::Stereo::yes,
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

        // Past the fade from the previous response.
        for (int i = 0; i < 100; ++i)
            render (silence);
    }

    void render (juce::AudioBuffer<float>& buffer) noexcept
    {
        juce::dsp::AudioBlock<float> block (buffer);
        convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    juce::dsp::Convolution convolution;
};

// The same convolution on FFTW directly, without the framework's reorganisation of the spectra.
struct LeanConvolution
{
    LeanConvolution (int seed, int blockSize)
    {
        for (size_t ear = 0; ear < 2; ++ear)
        {
            const auto response = makeImpulseResponse (seed + (int) ear);
            ears[ear] = std::make_unique<FftwConvolver> (response.data(), sImpulseTaps, blockSize);
        }
    }

    void render (juce::AudioBuffer<float>& buffer) noexcept
    {
        for (int channel = 0; channel < 2; ++channel)
            ears[(size_t) channel]->process (buffer.getReadPointer (channel), buffer.getWritePointer (channel), buffer.getNumSamples());
    }

    std::array<std::unique_ptr<FftwConvolver>, 2> ears;
};

// Two responses, the old direction's and the new one's, faded from the first to the second
// across the block.
struct CrossfadingConvolution
{
    explicit CrossfadingConvolution (int blockSize)
        : from (11, blockSize), to (21, blockSize), copy (2, blockSize)
    {
    }

    void render (juce::AudioBuffer<float>& buffer) noexcept
    {
        const auto n = buffer.getNumSamples();
        copy.makeCopyOf (buffer, true);
        from.render (buffer);
        to.render (copy);

        for (int channel = 0; channel < 2; ++channel)
        {
            auto* out = buffer.getWritePointer (channel);
            const auto* incoming = copy.getReadPointer (channel);

            for (int i = 0; i < n; ++i)
            {
                const auto t = (float) i / (float) n;
                out[i] += t * (incoming[i] - out[i]);
            }
        }
    }

    FrameworkConvolution from, to;
    juce::AudioBuffer<float> copy;
};

// True once the framework's FFT has loaded FFTW; only Linux is checked.
bool fftwIsLoaded()
{
   #if JUCE_LINUX
    return juce::File ("/proc/self/maps").loadFileAsString().contains ("libfftw3f");
   #else
    return true;
   #endif
}

enum class Motion
{
    still,
    moving,
    swinging
};

struct Renderer
{
    Renderer (Motion m, int size) : motion (m), blockSize (size), azimuth (m == Motion::swinging ? 90.0f : 0.0f)
    {
        prepare (processor, sRate, blockSize);
        varyingTables().installInto (processor);
        setParameter (processor, azimuthParameter, azimuth);
        settle();
    }

    // The first transition fades everything in from zero; every renderer starts at rest.
    void settle()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int i = 0; i < 100000 && (stateOf (processor).ramping || stateOf (processor).parametersChanged.load()); ++i)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    }

    // The parameter comes from the host before the block, outside the timed call.
    void nextParameterValue()
    {
        if (motion == Motion::moving)
        {
            azimuth += (float) (360.0 * blockSize / (sRate * sCircleSeconds));

            if (azimuth > 180.0f)
                azimuth -= 360.0f;

            setParameter (processor, azimuthParameter, azimuth);
        }
        else if (motion == Motion::swinging)
        {
            azimuth = azimuth > 0.0f ? -90.0f : 90.0f;
            setParameter (processor, azimuthParameter, azimuth);
        }
    }

    void render (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    Motion motion;
    int blockSize;
    float azimuth;
    BrimsoltAudioProcessor processor;
};

// The peer must compute the convolution it claims: three blocks against the direct sum.
bool peerConvolvesCorrectly (int blockSize)
{
    const auto response = makeImpulseResponse (5);
    FftwConvolver convolver (response.data(), sImpulseTaps, blockSize);
    juce::Random random (2);
    std::vector<float> signal ((size_t) (3 * blockSize)), output (signal.size());

    for (auto& x : signal)
        x = random.nextFloat() - 0.5f;

    for (int start = 0; start < (int) signal.size(); start += blockSize)
        convolver.process (signal.data() + start, output.data() + start, blockSize);

    for (size_t n = 0; n < signal.size(); ++n)
    {
        double sum = 0.0;

        for (size_t k = 0; k < (size_t) sImpulseTaps && k <= n; ++k)
            sum += (double) response[k] * (double) signal[n - k];

        if (std::abs (sum - (double) output[n]) > 1.0e-4)
            return false;
    }

    return true;
}

double median (std::vector<double>& values)
{
    if (values.empty())
        return 0.0;

    const auto middle = values.begin() + (std::ptrdiff_t) (values.size() / 2);
    std::nth_element (values.begin(), middle, values.end());
    return *middle;
}

template <typename Render>
double timed (Render&& render)
{
    const auto start = Clock::now();
    render();
    return std::chrono::duration<double, std::nano> (Clock::now() - start).count();
}

void renderersSideBySide (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);

    if (! peerConvolvesCorrectly (blockSize))
    {
        state.SkipWithError ("the convolution peer does not convolve");
        return;
    }

    Renderer still (Motion::still, blockSize), moving (Motion::moving, blockSize), swinging (Motion::swinging, blockSize);
    FrameworkConvolution peer (1, blockSize);
    CrossfadingConvolution crossfade (blockSize);
    LeanConvolution lean (1, blockSize);

    if (! fftwIsLoaded())
    {
        state.SkipWithError ("the framework's FFT does not run on FFTW");
        return;
    }

    juce::Random random (1);
    juce::AudioBuffer<float> input (2, blockSize), work (2, blockSize);
    fillNoise (input, random);

    constexpr size_t maxSamples = 1 << 16;
    std::array<std::vector<double>, 6> times;

    for (auto& t : times)
        t.reserve (maxSamples);

    auto movingBlocks = 0;

    for (auto _ : state)
    {
        moving.nextParameterValue();
        swinging.nextParameterValue();

        std::array<double, 6> ns {};
        size_t slot = 0;

        for (auto* renderer : { &still, &moving, &swinging })
        {
            work.makeCopyOf (input, true);
            ns[slot++] = timed ([&] { renderer->render (work); });
            benchmark::DoNotOptimize (work.getReadPointer (0));
        }

        work.makeCopyOf (input, true);
        ns[slot++] = timed ([&] { peer.render (work); });
        benchmark::DoNotOptimize (work.getReadPointer (0));

        work.makeCopyOf (input, true);
        ns[slot++] = timed ([&] { crossfade.render (work); });
        benchmark::DoNotOptimize (work.getReadPointer (0));

        work.makeCopyOf (input, true);
        ns[slot++] = timed ([&] { lean.render (work); });
        benchmark::DoNotOptimize (work.getReadPointer (0));

        movingBlocks += stateOf (moving.processor).ramping ? 1 : 0;

        if (times[0].size() < maxSamples)
            for (size_t i = 0; i < times.size(); ++i)
                times[i].push_back (ns[i]);

        state.SetIterationTime (ns[0] * 1.0e-9);
    }

    std::array<double, 6> perFrame {};

    for (size_t i = 0; i < times.size(); ++i)
        perFrame[i] = median (times[i]) / blockSize;

    const auto [stillNs, movingNs, swingingNs, peerNs, crossfadeNs, leanNs] = perFrame;

    state.counters["still_ns"] = stillNs;
    state.counters["moving_ns"] = movingNs;
    state.counters["swinging_ns"] = swingingNs;
    state.counters["peer_ns"] = peerNs;
    state.counters["xfade_ns"] = crossfadeNs;
    state.counters["lean_peer_ns"] = leanNs;
    state.counters["still/peer"] = stillNs / peerNs;
    state.counters["moving/still"] = movingNs / stillNs;
    state.counters["moving/xfade"] = movingNs / crossfadeNs;
    state.counters["swinging/still"] = swingingNs / stillNs;
    state.counters["still_at_block_end"] = 1.0 - (double) movingBlocks / (double) state.iterations();

    if (! stateOf (swinging.processor).ramping)
        state.SkipWithError ("the swinging source came to rest during the measurement");
}
} // namespace

BENCHMARK (renderersSideBySide)->Arg (64)->Arg (128)->Arg (256)->Arg (512)->Arg (1024)->Arg (2048)->UseManualTime();
