#pragma once

// Helpers that tests, fuzzers and the bundle tests share without the plug-in's classes: a state
// block around a document text, and the check that a block of audio holds only finite samples.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace state_and_signal
{
// The framework's binary state envelope: the "VC2!" magic, a length field, the text and a zero
// byte. The length field is normally the text's size; tests of damaged blocks give another.
inline juce::MemoryBlock stateBlockFromText (const juce::String& text, int lengthField)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (lengthField);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    out.flush();
    return block;
}

inline juce::MemoryBlock stateBlockFromText (const juce::String& text)
{
    return stateBlockFromText (text, (int) text.getNumBytesAsUTF8());
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}
} // namespace state_and_signal
