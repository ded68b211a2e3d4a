/*
 * Exercises how a processor saves its parameters to a binary state block and restores them from
 * one. Blocks come either from a processor itself or from text that a test builds with document()
 * and wraps with stateBlockFromText(), so that single bytes, the length field or the markup can be
 * spoiled. Each test then hands the block to setStateInformation() and compares parameter values
 * read straight from the value tree state. Where silence matters, a NotificationCounter is
 * attached just before the restore under test, since it counts whatever happens during its
 * lifetime.
 */
#include "PluginProcessor.h"
#include "ProcessorTestAccess.h"
#include "StateAndSignalChecks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The blank at the end belongs to the saved form: the layout test compares the whole text, which
// has no line breaks, against this prefix.
constexpr const char* sHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

// Counts every parameter notification of a processor.
struct NotificationCounter : juce::AudioProcessorValueTreeState::Listener
{
    // Registers this object once for each id, so one restore that changes three parameters raises
    // the count by three.
    explicit NotificationCounter (juce::AudioProcessorValueTreeState& stateToWatch) : state (stateToWatch)
    {
        for (const auto& id : j_config.paramIds)
            state.addParameterListener (id, this);
    }

    // The state holds plain listener pointers, so they have to be removed here. A counter must
    // therefore be declared after its processor, which makes it go first at the end of the scope.
    ~NotificationCounter() override
    {
        for (const auto& id : j_config.paramIds)
            state.removeParameterListener (id, this);
    }

    void parameterChanged (const juce::String&, float) override { ++count; }

    juce::AudioProcessorValueTreeState& state;
    int count = 0;
};

using state_and_signal::stateBlockFromText;

juce::String document (const juce::String& rootTag, const juce::String& children)
{
    return juce::String (sHeader) + "<" + rootTag + ">" + children + "</" + rootTag + ">";
}

// Gives the plain value, such as 150.0, not the normalised one. An unknown id yields a null
// pointer that is dereferenced here, so pass only ids the processor has.
float valueOf (BrimsoltAudioProcessor& processor, const char* id)
{
    return processor.valueTreeState.getRawParameterValue (id)->load();
}

// The host-facing setter expects 0 to 1, so the plain value goes through the parameter's own range
// first. Listeners are notified as for a change by the user.
void setValue (BrimsoltAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.valueTreeState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// Elements nested `levels` deep, each opened with `openTag` and closed with "</a>".
juce::String nested (const juce::String& openTag, int levels)
{
    juce::String text;
    // Each level costs the tag plus six characters: two brackets around the opening tag and four
    // for "</a>". For nested ("a", 2) that is 14, the length of "<a><a></a></a>".
    text.preallocateBytes ((size_t) levels * (size_t) (openTag.length() + 6));

    for (int i = 0; i < levels; ++i)
        text << "<" << openTag << ">";

    for (int i = 0; i < levels; ++i)
        text << "</a>";

    return text;
}

// The values follow the order of j_config.paramIds, so two results can be compared element by
// element, even between processors.
std::vector<float> allValues (BrimsoltAudioProcessor& processor)
{
    std::vector<float> values;
    for (const auto& id : j_config.paramIds)
        values.push_back (valueOf (processor, id.toRawUTF8()));
    return values;
}
} // namespace

// Pins the byte layout: four magic bytes, a little-endian 32-bit text length, the text, then one
// zero byte. The text length therefore is the block size less 9.
TEST (StateBlock, NewProcessorWritesTheFixedLayout)
{
    BrimsoltAudioProcessor processor;
    juce::MemoryBlock block;
    // The block starts large and filled with a pattern, so leftovers show: a block that kept its
    // old size or contents would fail the size check or the magic check.
    block.setSize (4096);
    block.fillWith (0xaa);
    processor.getStateInformation (block);

    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    // Stops the test here if the block is too short, because the next lines read the eight header
    // bytes without another check.
    ASSERT_GE (block.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);

    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    // Has to be fatal as well: the following line uses the length from the block as an index.
    ASSERT_EQ (block.getSize(), length + 9);
    EXPECT_EQ (bytes[8 + length], 0);

    const juce::String text (juce::CharPointer_UTF8 ((const char*) bytes + 8), length);
    EXPECT_EQ (text,
               juce::String (sHeader)
                   + "<CommonAudioProcessorValueTreeState>"
                     "<PARAM id=\"0\" value=\"0.0\"/><PARAM id=\"1\" value=\"100.0\"/>"
                     "<PARAM id=\"2\" value=\"100.0\"/><PARAM id=\"3\" value=\"100.0\"/>"
                     "<PARAM id=\"4\" value=\"100.0\"/>"
                     "</CommonAudioProcessorValueTreeState>");
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
}

TEST (StateBlock, RoundTripIntoAnotherInstance)
{
    BrimsoltAudioProcessor source;
    // Every value differs from what a new processor holds (0 for "0", 100 for the others), so a
    // parameter that was not restored cannot pass unnoticed.
    const std::pair<const char*, float> values[] = { { "0", -37.25f }, { "1", 12.5f }, { "2", 150.0f }, { "3", 0.0f }, { "4", 33.33f } };
    for (const auto& [id, value] : values)
        setValue (source, id, value);

    juce::MemoryBlock block;
    source.getStateInformation (block);

    BrimsoltAudioProcessor target;
    target.setStateInformation (block.getData(), (int) block.getSize());
    // Compares with what the source reports, not with the literals above, so rounding on the way
    // through the normalised range does not matter.
    EXPECT_EQ (allValues (target), allValues (source));

    // Attached only after the first restore, whose changes would otherwise be counted.
    NotificationCounter counter (target.valueTreeState);
    target.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (counter.count, 0) << "restoring equal values notifies nobody";
}

TEST (StateBlock, InvalidBlocksChangeNothingAndNotifyNobody)
{
    const auto valid = document ("CommonAudioProcessorValueTreeState", "<PARAM id=\"4\" value=\"10.0\"/>");

    // Overwrites the first four bytes in the byte order of the machine. On a little-endian one
    // 0x21324357 is stored as "WC2!", one letter away from the real "VC2!".
    auto withMagic = [&] (juce::uint32 magic)
    {
        auto block = stateBlockFromText (valid);
        std::memcpy (block.getData(), &magic, 4);
        return block;
    };

    // A size of -1 stands for the real size of the block. Any other number, including other
    // negative ones like -5, is passed on as it is.
    struct Case { const char* name; juce::MemoryBlock block; int size; };
    std::vector<Case> cases;
    cases.push_back ({ "empty", {}, 0 });
    // Eight bytes hold the magic and the length field but no text, one byte less than the smallest
    // block with its closing zero.
    cases.push_back ({ "eight bytes", stateBlockFromText (valid), 8 });
    cases.push_back ({ "negative size", stateBlockFromText (valid), -5 });
    cases.push_back ({ "wrong magic", withMagic (0x21324357), -1 });
    cases.push_back ({ "length zero", stateBlockFromText (valid, 0), -1 });
    cases.push_back ({ "length negative", stateBlockFromText (valid, -20), -1 });
    cases.push_back ({ "empty text", stateBlockFromText ("", 40), -1 });
    cases.push_back ({ "not xml", stateBlockFromText ("this is not a document"), -1 });
    // The text ends right after "10.", so the quote, the tag and the root are all left open.
    cases.push_back ({ "cut inside an attribute", stateBlockFromText (valid.upToFirstOccurrenceOf ("10.", true, false)), -1 });
    cases.push_back ({ "other root", stateBlockFromText (document ("OtherState", "<PARAM id=\"4\" value=\"10.0\"/>")), -1 });
    {
        // Malformed UTF-8 inside an otherwise loadable document. A three-byte lead followed by
        // plain characters or further leads passes JUCE 8's own check, and its parser then reads
        // past the end of the text.
        struct Malformed { const char* name; const char* bytes; };
        // The literal "\xed" "ab" is split because a and b are hexadecimal digits and would
        // otherwise become part of the escape.
        const Malformed malformed[] = {
            { "invalid UTF-8 lead byte", "a\xff" },
            { "lead byte followed by plain characters", "\xed" "ab" },
            { "lead bytes in place of continuation bytes", "\xed\xed\xed" },
            { "continuation byte without a lead", "a\x80" },
        };

        for (const auto& m : malformed)
        {
            // The three ### are a placeholder of fixed width. The bytes are exchanged in the
            // finished block, so its length field still fits the text.
            auto block = stateBlockFromText (document ("CommonAudioProcessorValueTreeState", "<PARAM id=\"4\" value=\"10.0\" x=\"###\"/>"));
            auto* text = static_cast<char*> (block.getData()) + 8;
            auto* field = std::strstr (text, "###");
            // Blanks first, because some byte strings are only two long: "a\xff" leaves one blank
            // behind it and no # remains.
            std::memset (field, ' ', 3);
            std::memcpy (field, m.bytes, std::strlen (m.bytes));
            cases.push_back ({ m.name, block, -1 });
        }
    }
    // The framework's parser would never return from this one.
    cases.push_back ({ "processing instruction in content",
                       stateBlockFromText (document ("CommonAudioProcessorValueTreeState",
                                            "<PARAM id=\"4\" value=\"10.0\"/><?pi x?> 80.0")), -1 });
    cases.push_back ({ "broken declaration", stateBlockFromText ("<?xml version=\"1.0\" <CommonAudioProcessorValueTreeState/>"), -1 });
    // The framework's recursive reader would overflow the stack on these.
    cases.push_back ({ "nested 30000 levels deep",
                       stateBlockFromText (document ("CommonAudioProcessorValueTreeState", "<PARAM id=\"4\" value=\"10.0\"/>"
                                                                                  + nested ("a", 30000))), -1 });
    // Sixteen levels below the root make seventeen in all. The test on permitted nesting loads
    // fifteen below the root, so these two mark both sides of the limit.
    cases.push_back ({ "nested one level too deep", stateBlockFromText (document ("CommonAudioProcessorValueTreeState",
                                                                         "<PARAM id=\"4\" value=\"10.0\"/>"
                                                                             + nested ("a", 16))), -1 });
    // A scan that ended a tag at the first '>' or took the quoted "/>" for a self-closing tag
    // would miss these levels.
    cases.push_back ({ "nesting hidden behind quoted '>' and '/>'",
                       stateBlockFromText (document ("CommonAudioProcessorValueTreeState", "<PARAM id=\"4\" value=\"10.0\"/>"
                                                                                  + nested ("a x='/>' y=\">\"", 100))), -1 });
    // The lone quotation mark sits inside a comment. Taken for the start of an attribute value, it
    // would swallow the tags that follow.
    cases.push_back ({ "nesting hidden behind comments between attributes",
                       stateBlockFromText (document ("CommonAudioProcessorValueTreeState", "<PARAM id=\"4\" value=\"10.0\"/>"
                                                                                  + nested ("a <!-- \" -->", 100))), -1 });
    // Its entities could expand into elements that the text does not show.
    cases.push_back ({ "document type declaration",
                       stateBlockFromText (juce::String (sHeader) + "<!DOCTYPE CommonAudioProcessorValueTreeState [<!ENTITY e \"<a/>\">]>"
                                  "<CommonAudioProcessorValueTreeState><PARAM id=\"4\" value=\"10.0\"/>&e;"
                                  "</CommonAudioProcessorValueTreeState>"), -1 });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BrimsoltAudioProcessor processor;
        // 55 is neither the default of 100 nor the 10 in the documents, so both a reset and an
        // unwanted load would show.
        setValue (processor, "4", 55.0f);
        const auto before = allValues (processor);
        NotificationCounter counter (processor.valueTreeState);

        const auto size = c.size >= 0 || c.size < -1 ? c.size : (int) c.block.getSize();
        processor.setStateInformation (c.block.getData(), size);

        EXPECT_EQ (allValues (processor), before);
        EXPECT_EQ (counter.count, 0);
        // Looks at the tree itself too: values could stay the same although the tree had been
        // replaced by one without its parameter nodes.
        EXPECT_TRUE (processor.valueTreeState.state.getChildWithProperty ("id", "4").isValid());
    }
}

TEST (StateBlock, LengthFieldIsNeverTrustedBeyondTheData)
{
    const auto text = document ("CommonAudioProcessorValueTreeState", "<PARAM id=\"2\" value=\"42.0\"/>");

    // A length larger than the data: the whole document is still there, so it loads.
    {
        BrimsoltAudioProcessor processor;
        auto block = stateBlockFromText (text, 1 << 30);
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (valueOf (processor, "2"), 42.0f);
    }

    // The block handed over ends in the middle of the document: only the bytes given are read.
    // The copy on the heap lets AddressSanitizer catch any read past the end.
    {
        BrimsoltAudioProcessor processor;
        const auto block = stateBlockFromText (text, 1 << 30);
        // The text is 140 bytes long, so the cut comes at 8 + 70 = 78 bytes, inside the opening
        // root tag. No closing zero is copied either.
        const auto cut = (size_t) 8 + (size_t) text.getNumBytesAsUTF8() / 2;
        std::unique_ptr<char[]> exact (new char[cut]);
        std::memcpy (exact.get(), block.getData(), cut);
        processor.setStateInformation (exact.get(), (int) cut);
        // 100 is the value of a new processor, so the half document changed nothing.
        EXPECT_EQ (valueOf (processor, "2"), 100.0f);
    }

    // A text longer than its length field is read only up to the length.
    {
        BrimsoltAudioProcessor processor;
        // The length field covers only the well-formed part; the unfinished tag behind it would
        // spoil the document if it were read.
        const auto block = stateBlockFromText (text + "<trailing garbage", (int) text.getNumBytesAsUTF8());
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (valueOf (processor, "2"), 42.0f);
    }
}

TEST (StateBlock, RestoreRules)
{
    BrimsoltAudioProcessor processor;
    setValue (processor, "1", 20.0f);
    setValue (processor, "3", 30.0f);

    // Root tag in other letter case loads; "0" without value takes its default; "3" is absent and stays;
    // an unknown id stays in the tree and is saved again.
    const auto text = document ("commonaudioprocessorvaluetreestate",
                                "<PARAM id=\"4\" value=\"12.5\"/><PARAM id=\"0\"/><PARAM id=\"1\" value=\"75.0\"/>"
                                "<PARAM id=\"zz\" value=\"3.0\"/>");
    // Moved away from 0 first, or the fall back to the default could not be told from no change at
    // all.
    setValue (processor, "0", 90.0f);
    const auto block = stateBlockFromText (text);
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (valueOf (processor, "4"), 12.5f);
    EXPECT_EQ (valueOf (processor, "0"), 0.0f);
    EXPECT_EQ (valueOf (processor, "1"), 75.0f);
    EXPECT_EQ (valueOf (processor, "3"), 30.0f);
    // "2" is neither set nor in the document, so it still has its initial value.
    EXPECT_EQ (valueOf (processor, "2"), 100.0f);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    // Skips the eight header bytes and leaves out the closing zero, hence the 9.
    const auto savedText = juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9);
    EXPECT_TRUE (savedText.contains ("<PARAM id=\"zz\" value=\"3.0\"/>")) << savedText;
    EXPECT_TRUE (savedText.indexOf ("id=\"4\"") < savedText.indexOf ("id=\"0\"")) << "restored order is kept";
}

TEST (StateBlock, RestoreRaisesTheChangeFlag)
{
    BrimsoltAudioProcessor processor;
    // Lowered first, so that a flag already up before the restore cannot satisfy the check below.
    BrimsoltAudioProcessorTestAccess::parametersChanged (processor) = false;
    const auto block = stateBlockFromText (document ("CommonAudioProcessorValueTreeState", "<PARAM id=\"0\" value=\"45.0\"/>"));
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_TRUE (processor.getProcessingState().parametersChanged.load());
    EXPECT_EQ (valueOf (processor, "0"), 45.0f);
}

// Nesting up to the limit loads, whatever the markup around it holds.
TEST (StateBlock, NestingUpToTheLimitLoads)
{
    // Fifteen levels plus the root reach the limit of sixteen exactly. Tags inside quotes,
    // comments or CDATA must not count, and the row of <b/> elements are siblings that add no
    // depth to each other.
    const juce::String cases[] = {
        nested ("a", 15),
        nested ("a x='</b></b></b>'", 15),
        "<!-- <a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a> -->" + nested ("a", 15),
        "<![CDATA[<a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a><a>]]>",
        "<b/><b/><b/><b/><b/><b/><b/><b/><b/><b/><b/><b/><b/><b/><b/><b/><b/><b/><b/><b/>",
    };

    for (const auto& extra : cases)
    {
        // Only the first 60 characters go into the trace, enough to tell the cases apart.
        SCOPED_TRACE (extra.substring (0, 60));
        BrimsoltAudioProcessor processor;
        const auto block = stateBlockFromText (document ("CommonAudioProcessorValueTreeState",
                                                "<PARAM id=\"4\" value=\"10.0\"/>" + extra));
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (valueOf (processor, "4"), 10.0f);
    }
}
