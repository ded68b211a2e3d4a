#include "CommonPluginProcessor.h"

#include "BinaryResources.h"
#include "FiniteAudioParameterFloat.h"

#include <cmath>
#include <cstring>
#include <iostream>

//==============================================================================
namespace
{
// The 32-bit float nearest to 0.01.
constexpr float sParameterStep = 0.01f;

ParameterSpec makeContinuousSpec (float start, float end, float defaultValue)
{
    ParameterSpec spec;
    spec.kind = 0;
    spec.start = start;
    spec.end = end;
    spec.interval = sParameterStep;
    spec.defaultValue = defaultValue;
    spec.defaultIndex = 0;
    return spec;
}

constexpr juce::uint32 sStateMagic = 0x21324356; // "VC2!"
constexpr int sStateHeaderSize = 8;

// How many continuation bytes a UTF-8 lead byte announces; -1 for a byte that cannot lead.
int continuationBytesAfter (juce::uint8 lead)
{
    if (lead < 0x80) return 0;
    if (lead < 0xc0) return -1;
    if (lead < 0xe0) return 1;
    if (lead < 0xf0) return 2;
    if (lead < 0xf8) return 3;
    return -1;
}

// Each lead byte is followed by exactly as many continuation bytes (10xxxxxx) as it announces.
// JUCE 8's own UTF-8 check looks only at the value of a sequence and lets lead bytes or plain
// characters stand in for continuation bytes; the framework's string and parser code then
// disagree about where characters end and read past the text.
bool hasWholeUtf8Sequences (const char* text, int length)
{
    for (int i = 0; i < length;)
    {
        const auto continuations = continuationBytesAfter ((juce::uint8) text[i++]);

        if (continuations < 0 || continuations > length - i)
            return false;

        for (const auto end = i + continuations; i < end; ++i)
            if (((juce::uint8) text[i] & 0xc0) != 0x80)
                return false;
    }

    return true;
}

// The framework's parser never returns from a processing instruction inside an element's content
// that is followed by text. A state holds only the leading XML declaration, so any other
// processing instruction marks a block that is not ours.
bool hasProcessingInstructionAfterDeclaration (const juce::String& document)
{
    auto searchFrom = 0;
    const auto first = document.indexOf ("<?");

    if (first >= 0 && document.substring (0, first).trim().isEmpty())
    {
        const auto declarationEnd = document.indexOf (first, "?>");

        if (declarationEnd < 0)
            return true;

        searchFrom = declarationEnd + 2;
    }

    return document.indexOf (searchFrom, "<?") >= 0;
}

// A state document has two levels of elements; anything much deeper is not ours.
constexpr int sDeepestStateNesting = 16;

juce::CharPointer_UTF32 skipPast (juce::CharPointer_UTF32 text, const char* terminator)
{
    while (! text.isEmpty() && text.compareUpTo (juce::CharPointer_ASCII (terminator), (int) std::strlen (terminator)) != 0)
        ++text;

    return text.isEmpty() ? text : text + (int) std::strlen (terminator);
}

bool startsWith (juce::CharPointer_UTF32 text, const char* prefix)
{
    return text.compareUpTo (juce::CharPointer_ASCII (prefix), (int) std::strlen (prefix)) == 0;
}

// Skips a start tag from its '<' to after its '>', over quoted attribute values (which may hold
// any character) and the comments the framework allows between attributes. Tells whether the tag
// was an empty-element tag.
juce::CharPointer_UTF32 skipStartTag (juce::CharPointer_UTF32 text, bool& isEmptyElement)
{
    juce::juce_wchar quote = 0;
    juce::juce_wchar previous = 0;
    ++text;

    while (! text.isEmpty() && (quote != 0 || *text != '>'))
    {
        if (quote == 0 && startsWith (text, "<!--"))
        {
            text = skipPast (text + 4, "-->");
            previous = 0;
            continue;
        }

        if (quote == 0 && (*text == '"' || *text == '\''))
            quote = *text;
        else if (*text == quote)
            quote = 0;

        previous = *text;
        ++text;
    }

    isEmptyElement = previous == '/';
    return text.isEmpty() ? text : text + 1;
}

// The framework reads XML recursively, one stack frame per level, so a document nested deep
// enough ends the process. This measures the element nesting in one pass, without recursion:
// start tags open a level, end tags and empty-element tags close one, comments and character
// sections are skipped. Anything it misreads only makes a document look deeper, never shallower.
// A document type declaration counts as too deep: the entities it may define are expanded into
// elements that the text does not show, and a state never has one.
bool isNestedDeeperThan (const juce::String& document, int limit)
{
    auto text = document.toUTF32();
    auto depth = 0;

    while (! text.isEmpty())
    {
        if (*text != '<')
        {
            ++text;
        }
        else if (startsWith (text, "<!--"))
        {
            text = skipPast (text + 4, "-->");
        }
        else if (startsWith (text, "<![CDATA["))
        {
            text = skipPast (text + 9, "]]>");
        }
        else if (text[1] == '!')
        {
            return true;
        }
        else if (text[1] == '?')
        {
            text = skipPast (text + 2, "?>");
        }
        else if (text[1] == '/')
        {
            depth = juce::jmax (0, depth - 1);
            text = skipPast (text + 2, ">");
        }
        else
        {
            auto isEmptyElement = false;
            text = skipStartTag (text, isEmptyElement);

            if (! isEmptyElement && ++depth > limit)
                return true;
        }
    }

    return false;
}
} // namespace

jproj_config::jproj_config()
    : sliderPositions { 409, 59, 97, 67, 197, 67, 297, 67, 902, 67 },
      paramSpecs { makeContinuousSpec (-180.0f, 180.0f, 0.0f),
                   makeContinuousSpec (0.0f, 150.0f, 100.0f),
                   makeContinuousSpec (0.0f, 150.0f, 100.0f),
                   makeContinuousSpec (0.0f, 150.0f, 100.0f),
                   makeContinuousSpec (0.0f, 100.0f, 100.0f) },
      paramDefaults { 0.0f, 100.0f, 100.0f, 100.0f, 100.0f },
      sliderSizes { 449, 449, 66, 434, 66, 434, 66, 434, 66, 434 },
      paramNames { "Azimuth", "Latency", "Volume", "Filter", "Mix" },
      paramIds { "0", "1", "2", "3", "4" },
      sliderStyles { "RotaryLooping", "LinearVertical", "LinearVertical", "LinearVertical", "LinearVertical" },
      buttonImages { BinaryResources::INFO_ON_svg, BinaryResources::INFO_OFF_svg,
                     BinaryResources::INFO_ON_HOVER_svg, BinaryResources::INFO_OFF_HOVER_svg,
                     BinaryResources::dravik_link_svg, BinaryResources::dravik_link_hover_svg,
                     BinaryResources::dravik_link_hover_svg, BinaryResources::dravik_link_hover_svg,
                     BinaryResources::license_button_svg, BinaryResources::license_button_pressed_svg,
                     BinaryResources::license_button_hover_svg, BinaryResources::license_button_hover_svg,
                     BinaryResources::license_button_svg, BinaryResources::license_button_pressed_svg,
                     BinaryResources::license_button_hover_svg, BinaryResources::license_button_hover_svg },
      buttonImageSizes { BinaryResources::INFO_ON_svgSize, BinaryResources::INFO_OFF_svgSize,
                         BinaryResources::INFO_ON_HOVER_svgSize, BinaryResources::INFO_OFF_HOVER_svgSize,
                         BinaryResources::dravik_link_svgSize, BinaryResources::dravik_link_hover_svgSize,
                         BinaryResources::dravik_link_hover_svgSize, BinaryResources::dravik_link_hover_svgSize,
                         BinaryResources::license_button_svgSize, BinaryResources::license_button_pressed_svgSize,
                         BinaryResources::license_button_hover_svgSize, BinaryResources::license_button_hover_svgSize,
                         BinaryResources::license_button_svgSize, BinaryResources::license_button_pressed_svgSize,
                         BinaryResources::license_button_hover_svgSize, BinaryResources::license_button_hover_svgSize },
      buttonOverlayImages { nullptr, nullptr, BinaryResources::end_user_button_text_svg,
                            BinaryResources::license_button_text_svg },
      buttonOverlayImageSizes { 0, 0, BinaryResources::end_user_button_text_svgSize,
                                BinaryResources::license_button_text_svgSize },
      buttonToggleable { true, false, false, false },
      buttonPositions { 1002, 537, 956, 112, 958, 153, 958, 197 },
      buttonSizes { 32, 32, 85, 39, 81, 31, 81, 31 },
      buttonImageScales { 1.0f, 1.0f, 1.0f, 1.0f },
      backgroundTopColour (0xffffb8b8),
      backgroundBottomColour (0xffe07e7e),
      backgroundBottomGlowColour (0xffff4747),
      backgroundTopGlowColour (0xffffffff),
      backgroundTopEdgeGlowColour (0xffffffff),
      knobColours { juce::Colour (0xffa65858), juce::Colour (0xfff2aaaa), juce::Colour (0xffe8d1d1) },
      sliderShadowColours { juce::Colour (0x26ffffff), juce::Colour (0x33fe4c46), juce::Colour (0x59a75858),
                            juce::Colour (0x33a23b39), juce::Colour (0xfff1a9a9) },
      rectInnerColour (0xccdd8989),
      valueFillAlpha (0.7f),
      valueFillStartColour (0x99ff4c46),
      valueFillEndColour (0xffff4c46)
{
}

jproj_config::~jproj_config() = default;

const jproj_config j_config;

//==============================================================================
CommonAudioProcessor::CommonAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this,
                      nullptr,
                      "CommonAudioProcessorValueTreeState",
                      createParameterLayout (j_config.paramIds.data(), j_config.paramNames.data(),
                                             j_config.paramSpecs, 5))
{
}

CommonAudioProcessor::~CommonAudioProcessor() = default;

juce::AudioProcessorValueTreeState::ParameterLayout
    CommonAudioProcessor::createParameterLayout (const juce::String* ids, const char* const* names,
                                                 const ParameterSpec* specs, int count)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int i = 0; i < count; ++i)
    {
        const auto& spec = specs[i];
        const juce::ParameterID id { ids[i], 0 };

        if (spec.kind == 0)
        {
            layout.add (std::make_unique<FiniteAudioParameterFloat> (
                id, names[i], juce::NormalisableRange<float> (spec.start, spec.end, spec.interval, 1.0f, false),
                spec.defaultValue));
        }
        else if (spec.kind == 1)
        {
            juce::StringArray choices;
            for (auto* text : spec.choices)
                choices.add (text);

            layout.add (std::make_unique<juce::AudioParameterChoice> (id, names[i], choices, spec.defaultIndex));
        }
    }

    return layout;
}

const juce::String CommonAudioProcessor::getName() const { return "Brimsolt"; }

void CommonAudioProcessor::prepareToPlay (double, int)
{
    std::cout << "ERROR: This should be overwritten by subclass" << std::endl;
}

void CommonAudioProcessor::releaseResources() {}

double CommonAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool CommonAudioProcessor::acceptsMidi() const { return false; }
bool CommonAudioProcessor::producesMidi() const { return false; }
bool CommonAudioProcessor::isMidiEffect() const { return false; }
bool CommonAudioProcessor::hasEditor() const { return true; }

int CommonAudioProcessor::getNumPrograms() { return 1; }
int CommonAudioProcessor::getCurrentProgram() { return 0; }
void CommonAudioProcessor::setCurrentProgram (int) {}
const juce::String CommonAudioProcessor::getProgramName (int) { return "Brimsolt"; }
void CommonAudioProcessor::changeProgramName (int, const juce::String&) {}

bool CommonAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mainOutput = layouts.outputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.outputBuses.getReference (0);
    const auto mainInput = layouts.inputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.inputBuses.getReference (0);

    // The processing renders two ears; a mono layout would leave it without a second channel.
    if (mainOutput != juce::AudioChannelSet::stereo())
        return false;

    return mainInput == mainOutput;
}

//==============================================================================
void CommonAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = valueTreeState.copyState();
    const auto xml = state.createXml();

    {
        juce::MemoryOutputStream out (destData, false);
        out.writeInt ((int) sStateMagic);
        out.writeInt (0);
        xml->writeTo (out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte (0);
    }

    const auto textLength = (juce::uint32) destData.getSize() - (juce::uint32) (sStateHeaderSize + 1);
    const auto littleEndianLength = juce::ByteOrder::swapIfBigEndian (textLength);
    std::memcpy (static_cast<char*> (destData.getData()) + 4, &littleEndianLength, sizeof (littleEndianLength));
}

void CommonAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < sStateHeaderSize + 1)
        return;

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != sStateMagic)
        return;

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declaredLength < 1)
        return;

    const auto* text = bytes + sStateHeaderSize;
    const auto available = juce::jmin (declaredLength, sizeInBytes - sStateHeaderSize);
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, (size_t) available));
    const auto textLength = zero != nullptr ? (int) (zero - text) : available;

    // The framework's parser can step past the end of malformed UTF-8, so such text is rejected here.
    if (textLength == 0 || ! hasWholeUtf8Sequences (text, textLength) || ! juce::CharPointer_UTF8::isValidString (text, textLength))
        return;

    const auto document = juce::String::fromUTF8 (text, textLength);

    if (hasProcessingInstructionAfterDeclaration (document) || isNestedDeeperThan (document, sDeepestStateNesting))
        return;

    const auto xml = juce::XmlDocument (document).getDocumentElement();

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (valueTreeState.state.getType().toString()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
    keepCurrentValuesForNonFinite (restored);
    keepParametersMissingFrom (restored);
    valueTreeState.replaceState (restored);
}

// The framework reads "nan" or "inf" (or a number too large for a float) as a non-finite value
// and would pass it on to the parameter. Such a value counts as missing: the parameter keeps its
// current value, so the change notifies nobody. Finite values outside the range are limited to it
// by the parameter itself.
void CommonAudioProcessor::keepCurrentValuesForNonFinite (juce::ValueTree& restored)
{
    for (auto* parameter : getParameters())
    {
        auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (withId == nullptr)
            continue;

        for (auto child : restored)
        {
            if (child.getProperty ("id").toString() != withId->getParameterID() || ! child.hasProperty ("value"))
                continue;

            if (! std::isfinite ((float) child.getProperty ("value")))
                child.setProperty ("value", withId->convertFrom0to1 (withId->getValue()), nullptr);
        }
    }
}

// A restored document may lack some parameters; those keep their current values rather than
// falling back to their defaults, so a partial state never loses settings it does not mention.
void CommonAudioProcessor::keepParametersMissingFrom (juce::ValueTree& restored)
{
    for (auto* parameter : getParameters())
    {
        auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (withId == nullptr || restored.getChildWithProperty ("id", withId->getParameterID()).isValid())
            continue;

        juce::ValueTree child ("PARAM");
        child.setProperty ("id", withId->getParameterID(), nullptr);
        child.setProperty ("value", withId->convertFrom0to1 (withId->getValue()), nullptr);
        restored.appendChild (child, nullptr);
    }
}
