// Feeds arbitrary bytes to the state reader: it must never crash or read out of bounds, a block
// it rejects must leave every parameter as it was, and after a block it accepts the processing
// must go on with finite output.

#include "PluginProcessor.h"
#include "ProcessorTestAccess.h"

#include <cstring>

namespace
{
std::vector<float> parameterValues (BrimsoltAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// A few blocks of noise, long enough for the transition to reach the restored values.
void processAfterRestore (BrimsoltAudioProcessor& processor)
{
    juce::Random random (1);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, random.nextFloat() - 0.5f);

        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    __builtin_trap();
    }
}

// Whole UTF-8 sequences: a lead byte announces its continuation bytes by its leading one bits,
// and each of them has the form 10xxxxxx. The framework's parser must never see anything else.
bool hasWholeSequences (const char* text, int length)
{
    int pending = 0;

    for (int i = 0; i < length; ++i)
    {
        const auto byte = (unsigned char) text[i];

        if (pending > 0)
        {
            if ((byte >> 6) != 2)
                return false;

            --pending;
            continue;
        }

        int ones = 0;
        while (ones < 8 && (byte & (0x80 >> ones)) != 0)
            ++ones;

        if (ones == 1 || ones > 4)
            return false;

        pending = ones > 0 ? ones - 1 : 0;
    }

    return pending == 0;
}

// Independent acceptance rule: envelope, bounded text, and a document whose root is the state tree.
bool isAcceptable (const char* data, size_t size)
{
    if (size < 9 || juce::ByteOrder::littleEndianInt (data) != 0x21324356u)
        return false;

    const auto declared = (int) juce::ByteOrder::littleEndianInt (data + 4);
    if (declared < 1)
        return false;

    const auto available = (size_t) juce::jmin ((juce::int64) declared, (juce::int64) size - 8);
    const auto length = (int) strnlen (data + 8, available);
    if (! hasWholeSequences (data + 8, length) || ! juce::CharPointer_UTF8::isValidString (data + 8, length))
        return false;

    const auto text = juce::String::fromUTF8 (data + 8, length);
    const auto declarationEnd = text.trimStart().startsWith ("<?") ? text.indexOf ("?>") : -2;
    if (declarationEnd == -1 || text.indexOf (declarationEnd + 2, "<?") >= 0)
        return false;
    const auto xml = juce::parseXML (text);
    return xml != nullptr && xml->getTagName().equalsIgnoreCase ("CommonAudioProcessorValueTreeState");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Kept alive until the process ends: destroying it among the other statics at exit would run
    // the framework's shutdown after its own static lists are gone.
    static auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (juceInitialiser);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;

    // An exact-size heap copy, so that any read past the end is caught.
    std::unique_ptr<char[]> copy (new char[juce::jmax ((size_t) 1, size)]);
    std::memcpy (copy.get(), data, size);

    BrimsoltAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (0.3f);
    BrimsoltAudioProcessorTestAccess::parametersChanged (processor) = false;

    const auto before = parameterValues (processor);
    processor.setStateInformation (copy.get(), (int) size);

    if (! isAcceptable (copy.get(), size))
    {
        if (parameterValues (processor) != before || processor.getProcessingState().parametersChanged)
            __builtin_trap();

        return 0;
    }

    processAfterRestore (processor);
    return 0;
}
