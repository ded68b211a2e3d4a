// Drives block processing with whatever a host could hand it: preparations with any sample rate
// and largest block, parameter values with any bit pattern (NaN, infinities and denormals among
// them) through automation and through stored states, blocks of 0 to 70000 samples, and input
// that holds huge, denormal and non-finite samples. The output must always be finite.

#include "PluginProcessor.h"

#include <cstring>
#include <limits>

namespace
{
constexpr int sLongestBlock = 70000;
// Shared by the whole run: blocks are cut to what is left of it. After a 70000 block, 30000
// samples remain, so a second request for 70000 gets 30000.
constexpr int sMostSamplesPerInput = 100000; // one longest block and a little more: keeps the runs quick

// Reads the fuzzer's bytes in order; past the end it reads zeros.
class Bytes
{
public:
    // Keeps only the pointer, so the fuzzer's buffer must outlive this reader.
    Bytes (const uint8_t* dataToRead, size_t sizeToRead) : data (dataToRead), size (sizeToRead) {}

    bool isEmpty() const { return position >= size; }

    uint8_t byte() { return position < size ? data[position++] : 0; }

    // The first byte read ends up highest: 12 34 56 78 gives 0x12345678. If only 3f is left, zeros
    // fill the rest and the result is 0x3f000000, which anyFloat turns into 0.5.
    uint32_t word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | byte();
        return value;
    }

    float anyFloat()
    {
        const auto bits = word();
        float value;
        // Copying the bits rather than converting the number is what lets NaN, infinities and
        // denormals come out.
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

// A first byte below 16 picks a table entry, so that limit must equal the number of entries. Other
// bytes read a further word and give 1000 to about 430497 Hz, in steps of 0.0001.
double sampleRateFrom (Bytes& bytes)
{
    static const double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0,
                                    8000.0, 22050.0, 2000.0, 1.0, 0.0, -48000.0, 1.0e12,
                                    std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity() };
    const auto choice = bytes.byte();
    return choice < 16 ? rates[choice] : 1000.0 + (double) bytes.word() / 10000.0;
}

int blockSizeFrom (Bytes& bytes)
{
    const auto choice = bytes.byte();
    if (choice < 8)
        return (int) choice - 4; // -4 to 3: hosts that do not know the size yet
    // The added one makes the longest block itself reachable: the remainder runs from 0 to 70000.
    return (int) (bytes.word() % (uint32_t) (sLongestBlock + 1));
}

// Only kind 7 takes its samples from the fuzzer's bytes, four for each. The other kinds are
// constant or use the random generator, so a long block leaves the input for later commands.
float sampleFrom (Bytes& bytes, juce::Random& random, uint8_t kind)
{
    switch (kind % 8)
    {
        case 0: return random.nextFloat() * 2.0f - 1.0f;
        case 1: return 0.0f;
        case 2: return (random.nextBool() ? 1.0f : -1.0f) * 1.0e30f;
        // Below the smallest normal float, about 1.18e-38, so this is a denormal.
        case 3: return 1.0e-40f;
        case 4: return random.nextInt (64) == 0 ? std::numeric_limits<float>::quiet_NaN() : random.nextFloat() - 0.5f;
        case 5: return random.nextInt (64) == 0 ? -std::numeric_limits<float>::infinity() : random.nextFloat() - 0.5f;
        case 6: return std::numeric_limits<float>::max();
        default: return bytes.anyFloat();
    }
}

// Builds a stored state by hand: number, text length, text, closing zero, with integers in
// little-endian order. The length leaves out the zero, so 120 bytes of text make a block of 129.
// Id and value go in unescaped and must hold no quotes or markup.
juce::MemoryBlock stateWithValue (const juce::String& id, const juce::String& valueText)
{
    const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <CommonAudioProcessorValueTreeState><PARAM id=\""
                      + id + "\" value=\"" + valueText + "\"/></CommonAudioProcessorValueTreeState>";
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    // The block can have spare room while the stream grows it; flushing trims it to the bytes
    // written, which must happen before it is returned.
    out.flush();
    return block;
}

// A buffer without samples passes.
bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;
    return true;
}
} // namespace

// libFuzzer finds both functions by their plain C names, hence the C linkage.
extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Kept alive until the process ends (see the state fuzzer).
    static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInitialiser);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Bytes bytes (data, size);
    // Seeded from the input's size alone, so the same input always replays with the same samples.
    juce::Random random ((juce::int64) size);
    juce::MidiBuffer midi;

    BrimsoltAudioProcessor processor;
    const auto rate = sampleRateFrom (bytes);
    const auto announced = blockSizeFrom (bytes);
    // prepareToPlay does not set the processor's own rate and block size when called directly, so
    // they are set first to the same values.
    processor.setRateAndBufferSizeDetails (rate, announced);
    processor.prepareToPlay (rate, announced);

    auto& parameters = processor.getParameters();
    auto samplesLeft = sMostSamplesPerInput;

    while (! bytes.isEmpty() && samplesLeft > 0)
    {
        const auto command = bytes.byte();

        switch (command % 4)
        {
            case 0:
            {
                // Needs 1 to 255 parameters: the cast to a byte would turn 256 into a division by
                // zero.
                auto* parameter = parameters[(int) (bytes.byte() % (uint8_t) parameters.size())];
                parameter->setValueNotifyingHost (bytes.anyFloat());
                break;
            }
            case 1:
            {
                const auto index = (size_t) (bytes.byte() % 5);
                const auto value = bytes.anyFloat();
                // Two spellings of the same number reach the state parser. std::to_string writes
                // six fixed decimals, so 1e-40 becomes 0.000000.
                const auto text = bytes.byte() % 2 == 0 ? juce::String (value) : juce::String (std::to_string (value));
                const auto state = stateWithValue (j_config.paramIds[index], text);
                processor.setStateInformation (state.getData(), (int) state.getSize());
                break;
            }
            case 2:
            {
                // Negative sizes become 0. The announced size is not a limit here, so a block may
                // be longer than the processor was prepared for.
                const auto length = juce::jmin (samplesLeft, juce::jmax (0, blockSizeFrom (bytes)));
                const auto kind = bytes.byte();
                juce::AudioBuffer<float> buffer (2, length);

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < length; ++i)
                        buffer.setSample (channel, i, sampleFrom (bytes, random, kind));

                processor.processBlock (buffer, midi);
                // An empty block still costs one sample of the budget.
                samplesLeft -= juce::jmax (1, length);

                // Processing works in place, so the buffer now holds the output. The trap ends the
                // process, which the fuzzer reports as a crash for this input.
                if (! allFinite (buffer))
                    __builtin_trap();
                break;
            }
            default:
            {
                const auto newRate = sampleRateFrom (bytes);
                const auto newSize = blockSizeFrom (bytes);
                // Prepares again in the middle of a run, without releaseResources in between.
                processor.setRateAndBufferSizeDetails (newRate, newSize);
                processor.prepareToPlay (newRate, newSize);
                break;
            }
        }
    }

    return 0;
}
