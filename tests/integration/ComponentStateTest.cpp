/*
 * Checks how the built plug-in saves and restores its component state. A saved state is one
 * processor block, made of a magic, a length, XML text and a zero byte, followed by the
 * framework's trailer. splitState cuts it at that boundary, so that tests can inspect both parts
 * or restore the block alone. parameterTexts takes a snapshot for comparing two instances, or one
 * instance before and after a restore. Changes must pass through deliverParameterChanges before a
 * state is saved.
 */
#include "BundleFixture.h"

#include <cstring>

namespace
{
// A default Layout, with blockSize 0, means that the state could not be split.
struct Layout
{
    juce::String xml;
    size_t blockSize = 0;
    juce::MemoryBlock trailer;
};

// Splits a saved component state into the processor's block and the framework's trailer.
Layout splitState (const juce::MemoryBlock& state)
{
    Layout layout;
    const auto* bytes = static_cast<const char*> (state.getData());
    // Nine bytes is the smallest possible block: 4 of magic, 4 of length and the zero after an
    // empty text.
    if (state.getSize() < 9 || std::memcmp (bytes, "VC2!", 4) != 0)
        return layout;

    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    // The size is tested first, so the byte at 8 + length lies inside the state. A length of 300
    // gives a block of 309 bytes with its zero at offset 308.
    if (length + 9 > state.getSize() || bytes[8 + length] != 0)
        return layout;

    layout.xml = juce::String::fromUTF8 (bytes + 8, (int) length);
    layout.blockSize = length + 9;
    layout.trailer.append (bytes + layout.blockSize, state.getSize() - layout.blockSize);
    return layout;
}

juce::StringArray parameterTexts (HostedPlugin& plugin)
{
    juce::StringArray texts;
    for (auto* parameter : plugin.instance().getParameters())
        texts.add (parameter->getName (64) + "=" + parameter->getCurrentValueAsText());
    return texts;
}
} // namespace

TEST (ComponentState, BlockThenFrameworkTrailer)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);

    juce::MemoryBlock state;
    ASSERT_TRUE (plugin->saveComponentState (state));
    const auto layout = splitState (state);

    EXPECT_TRUE (layout.xml.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <CommonAudioProcessorValueTreeState>"))
        << layout.xml;
    EXPECT_FALSE (layout.xml.containsAnyOf ("\r\n"));

    const auto trailerText = juce::String::fromUTF8 (static_cast<const char*> (layout.trailer.getData()),
                                                     (int) layout.trailer.getSize());
    // The shortest trailer has 8 bytes for the 64-bit zero and 15 for the marker at its end.
    // ASSERT stops the test on a shorter one, because the reads below would leave the buffer.
    ASSERT_GE (layout.trailer.getSize(), 23u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt64 (layout.trailer.getData()), 0);
    EXPECT_TRUE (std::memcmp (static_cast<const char*> (layout.trailer.getData()) + layout.trailer.getSize() - 15,
                              "JUCEPrivateData", 15) == 0);
}

TEST (ComponentState, RoundTripIntoASecondInstanceKeepsValuesAndBypass)
{
    auto first = loadBuiltPlugin();
    auto second = loadBuiltPlugin();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    first->setParameter ("Azimuth", 135.5f);
    first->setParameter ("Latency", 42.0f);
    first->setParameter ("Mix", 61.25f);
    first->setParameter ("Bypass", 1.0f);
    deliverParameterChanges (*first);

    juce::MemoryBlock state;
    ASSERT_TRUE (first->saveComponentState (state));
    ASSERT_TRUE (second->restoreComponentState (state));

    EXPECT_EQ (parameterTexts (*second), parameterTexts (*first));
    EXPECT_EQ (second->valueText ("Azimuth"), "135.50");
    EXPECT_GE (second->normalisedValue ("Bypass"), 0.5f);

    // The restored instance writes the same state again, trailer included.
    juce::MemoryBlock again;
    ASSERT_TRUE (second->saveComponentState (again));
    EXPECT_EQ (again, state);
}

TEST (ComponentState, ProcessorBlockWithoutTrailerRestoresTheSameValues)
{
    auto first = loadBuiltPlugin();
    auto second = loadBuiltPlugin();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    first->setParameter ("Filter", 7.5f);
    deliverParameterChanges (*first);

    juce::MemoryBlock state;
    ASSERT_TRUE (first->saveComponentState (state));
    const auto layout = splitState (state);
    // splitState reports failure as 0, which would leave nothing to restore below.
    ASSERT_GT (layout.blockSize, 0u);

    juce::MemoryBlock blockOnly (state.getData(), layout.blockSize);
    ASSERT_TRUE (second->restoreComponentState (blockOnly));
    EXPECT_EQ (second->valueText ("Filter"), "7.50");
}

TEST (ComponentState, GarbageChangesNothing)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->setParameter ("Volume", 33.0f);
    deliverParameterChanges (*plugin);
    const auto before = parameterTexts (*plugin);

    juce::MemoryBlock valid;
    ASSERT_TRUE (plugin->saveComponentState (valid));

    // An empty block, a magic without a length, a cut state whose length field promises more than
    // is there, and a full state with one wrong byte in its magic.
    std::vector<juce::MemoryBlock> garbage;
    garbage.emplace_back();
    garbage.emplace_back ("VC2!", 4);
    garbage.emplace_back (static_cast<const char*> (valid.getData()), valid.getSize() / 3);
    juce::MemoryBlock wrongMagic (valid);
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    garbage.push_back (wrongMagic);

    for (const auto& block : garbage)
    {
        plugin->restoreComponentState (block);
        EXPECT_EQ (parameterTexts (*plugin), before) << "garbage of " << block.getSize() << " bytes";
    }
}
