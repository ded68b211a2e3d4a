/*
 * Makes stereo test signals, pushes a buffer through a hosted plug-in block by block, and reads
 * and writes WAV files. A render first applies the fixed values, then the normalised ones, then
 * checks the ramp names, and only after that processes audio. Each block is copied out of the
 * output buffer, processed, and written back to the same place. The functions keep no state
 * between calls; what carries over lives in the plug-in.
 */
#include "Render.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
// Paul Kellet's economy pink-noise filter over white noise.
class PinkNoise
{
public:
    explicit PinkNoise (juce::int64 seed) : random (seed) {}

    float next()
    {
        // Maps the generator's range from 0 up to 1 onto -1 up to 1, so the noise is centred on
        // zero.
        const auto white = random.nextFloat() * 2.0f - 1.0f;
        b0 = 0.99765f * b0 + white * 0.0990460f;
        b1 = 0.96300f * b1 + white * 0.2965164f;
        b2 = 0.57000f * b2 + white * 1.0526913f;
        return (b0 + b1 + b2 + white * 0.1848f) * 0.05f;
    }

private:
    juce::Random random;
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
};
} // namespace

namespace Render
{
juce::AudioBuffer<float> makeTestSignal (const juce::String& kind, double sampleRate, double seconds)
{
    // At least one sample, so the impulse below has a place to go even for a duration of zero.
    const auto length = juce::jmax (1, (int) std::lround (seconds * sampleRate));
    juce::AudioBuffer<float> signal (2, length);
    signal.clear();

    if (kind == "impulse")
    {
        signal.setSample (0, 0, 1.0f);
    }
    else if (kind == "sine")
    {
        for (int i = 0; i < length; ++i)
            signal.setSample (0, i, 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / sampleRate));
    }
    else
    {
        // Any kind other than "impulse" and "sine" ends up here, misspelt names included. The
        // constant seed makes each call return the same noise.
        PinkNoise noise (0x42726d);
        // At 48 kHz a burst lasts 12000 samples and a fade 240, so the pattern repeats every 24000
        // samples.
        const auto burst = (int) (0.25 * sampleRate);
        const auto fade = (int) (0.005 * sampleRate);

        for (int i = 0; i < length; ++i)
        {
            const auto inBurst = i % (2 * burst);
            // Drawn before the silence test, so the generator and filter keep running through the
            // gaps and successive bursts differ.
            const auto sample = noise.next();
            if (inBurst >= burst)
                continue;

            // Rises and falls linearly at the two ends of a burst. With a fade of 240, position 0
            // gives 0, position 120 gives 0.5, and positions 240 to 11759 of 12000 give 1.
            const auto envelope = juce::jmin (1.0f, (float) juce::jmin (inBurst, burst - 1 - inBurst) / (float) fade);
            signal.setSample (0, i, sample * envelope);
        }
    }

    signal.copyFrom (1, 0, signal, 0, 0, length);
    return signal;
}

juce::String render (HostedPlugin& plugin, const juce::AudioBuffer<float>& input, const Settings& settings,
                     juce::AudioBuffer<float>& output)
{
    // Stops at the first unknown name; values set before it stay set in the plug-in.
    for (const auto& setting : settings.fixed)
        if (! plugin.setParameter (setting.name, setting.value))
            return "no parameter named " + setting.name;

    for (const auto& setting : settings.normalised)
    {
        auto* parameter = plugin.findParameter (setting.name);
        if (parameter == nullptr)
            return "no parameter named " + setting.name;

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (setting.value);
        parameter->endChangeGesture();
    }

    // Checking all ramp names up front means a bad one fails before any audio is processed, and
    // the loop below can ignore setParameter's result.
    for (const auto& ramp : settings.ramps)
        if (plugin.findParameter (ramp.name) == nullptr)
            return "no parameter named " + ramp.name;

    const auto length = input.getNumSamples();
    const auto blockSize = plugin.blockSize();
    // The output starts as the input, so both channels must exist in it; the loop reads each
    // stretch before overwriting it.
    output.makeCopyOf (input);

    juce::AudioBuffer<float> block (2, blockSize);
    // Rounds up: 1000 samples in blocks of 256 make 4 blocks, the last of 232 samples. The ramps
    // then stand at 0, 1/3, 2/3 and 1 of their way. A single block stays at the ramp's start
    // value.
    const auto blocks = juce::jmax (1, (length + blockSize - 1) / blockSize);

    for (int index = 0, offset = 0; offset < length; ++index, offset += blockSize)
    {
        const auto proportion = blocks > 1 ? (float) index / (float) (blocks - 1) : 0.0f;
        for (const auto& ramp : settings.ramps)
            plugin.setParameter (ramp.name, ramp.from + proportion * (ramp.to - ramp.from));

        const auto count = juce::jmin (blockSize, length - offset);
        // Shortens the last block within the memory already allocated, so the plug-in sees only
        // real samples.
        block.setSize (2, count, false, false, true);
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, output, channel, offset, count);

        plugin.process (block);

        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, offset, block, channel, 0, count);

        if (settings.progress)
            settings.progress ((double) (offset + count) / (double) length);
    }

    return {};
}

bool readWav (const juce::File& file, juce::AudioBuffer<float>& stereo, double& sampleRate, juce::String& error)
{
    juce::WavAudioFormat wav;
    // The reader takes over the stream; the true argument has it deleted if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
    {
        error = "cannot read " + file.getFullPathName() + " as a WAV file";
        return false;
    }

    // Sample counts in an AudioBuffer are int, so a longer file is refused before the cast below.
    if (reader->lengthInSamples > std::numeric_limits<int>::max() || reader->numChannels < 1)
    {
        error = "unsupported WAV file " + file.getFullPathName();
        return false;
    }

    const auto length = (int) reader->lengthInSamples;
    stereo.setSize (2, length);
    reader->read (&stereo, 0, length, 0, true, true);
    // A mono file gets its only channel copied to the right, so callers always receive two equal
    // channels.
    if (reader->numChannels == 1)
        stereo.copyFrom (1, 0, stereo, 0, 0, length);

    sampleRate = reader->sampleRate;
    return true;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, juce::String& error)
{
    // An output stream on an existing file starts at its end, so the old file has to go first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot write a WAV file at " + juce::String (sampleRate) + " Hz";
        return false;
    }

    // The writer owns the stream only once it exists. Releasing earlier would leak the stream when
    // creation fails; not releasing would delete it twice.
    stream.release();
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}
} // namespace Render
