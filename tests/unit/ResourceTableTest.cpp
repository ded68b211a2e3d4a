/*
 * Checks the embedded assets in BinaryResources against a hand-kept table that pairs each
 * identifier with its file name, array and size. The first tests walk that table and compare it
 * with the name lists, with the files on disk and with the results of the lookup functions,
 * including names that must not be found. The later tests look into the contents: SVG sizes, the
 * noise image, the float tables and the character range of the two texts. Nothing here changes
 * shared state, so the tests can run in any order, but the byte comparison needs the resources
 * folder at run time.
 */
#include "BinaryResources.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstring>

namespace
{
// Ties together the ways to reach one asset. The identifier is a valid C++ name and so can differ
// from the file name: "100MARK HELP.svg" becomes _100MARK_HELP_svg, with a leading underscore
// because a name cannot start with a digit, and the hyphen in "dravik_link_button_clipboard-1.svg"
// simply disappears.
struct ResourceRow
{
    const char* identifier;
    // Used both as the expected entry in originalFilenames and as the path below the resources
    // folder, so it must match the file on disk exactly, spaces and leading dot included.
    const char* fileName;
    const char* data;
    // Counts the bytes of the file itself; the zero that follows them in the array is not
    // included.
    int size;
};

// Every asset in resource order: the generated name lists must follow it entry by entry.
const ResourceRow sResources[] = {
    { "filter_bin", "filter.bin", BinaryResources::filter_bin, BinaryResources::filter_binSize },
    { "latency_bin", "latency.bin", BinaryResources::latency_bin, BinaryResources::latency_binSize },
    { "volume_bin", "volume.bin", BinaryResources::volume_bin, BinaryResources::volume_binSize },
    { "_DS_Store", ".DS_Store", BinaryResources::_DS_Store, BinaryResources::_DS_StoreSize },
    { "_100MARK_HELP_svg", "100MARK HELP.svg", BinaryResources::_100MARK_HELP_svg, BinaryResources::_100MARK_HELP_svgSize },
    { "DIRECTION_HELP_svg", "DIRECTION HELP.svg", BinaryResources::DIRECTION_HELP_svg, BinaryResources::DIRECTION_HELP_svgSize },
    { "DIRECTION_svg", "DIRECTION.svg", BinaryResources::DIRECTION_svg, BinaryResources::DIRECTION_svgSize },
    { "DIRECTION_v2_svg", "DIRECTION_v2.svg", BinaryResources::DIRECTION_v2_svg, BinaryResources::DIRECTION_v2_svgSize },
    { "Frame_7_svg", "Frame 7.svg", BinaryResources::Frame_7_svg, BinaryResources::Frame_7_svgSize },
    { "INFO_OFF_HOVER_svg", "INFO OFF HOVER.svg", BinaryResources::INFO_OFF_HOVER_svg, BinaryResources::INFO_OFF_HOVER_svgSize },
    { "INFO_OFF_svg", "INFO OFF.svg", BinaryResources::INFO_OFF_svg, BinaryResources::INFO_OFF_svgSize },
    { "INFO_ON_HOVER_svg", "INFO ON HOVER.svg", BinaryResources::INFO_ON_HOVER_svg, BinaryResources::INFO_ON_HOVER_svgSize },
    { "INFO_ON_svg", "INFO ON.svg", BinaryResources::INFO_ON_svg, BinaryResources::INFO_ON_svgSize },
    { "MISC_HELP_svg", "MISC HELP.svg", BinaryResources::MISC_HELP_svg, BinaryResources::MISC_HELP_svgSize },
    { "Mix_HELP_svg", "Mix HELP.svg", BinaryResources::Mix_HELP_svg, BinaryResources::Mix_HELP_svgSize },
    { "Mix_HELP_v2_svg", "Mix HELP_v2.svg", BinaryResources::Mix_HELP_v2_svg, BinaryResources::Mix_HELP_v2_svgSize },
    { "PARAM_HELP_svg", "PARAM HELP.svg", BinaryResources::PARAM_HELP_svg, BinaryResources::PARAM_HELP_svgSize },
    { "Brimsolt_svg", "Brimsolt.svg", BinaryResources::Brimsolt_svg, BinaryResources::Brimsolt_svgSize },
    { "Volume_svg", "Volume.svg", BinaryResources::Volume_svg, BinaryResources::Volume_svgSize },
    { "backgroundDitherNoise_png", "backgroundDitherNoise.png", BinaryResources::backgroundDitherNoise_png, BinaryResources::backgroundDitherNoise_pngSize },
    { "end_user_button_text_svg", "end_user_button_text.svg", BinaryResources::end_user_button_text_svg, BinaryResources::end_user_button_text_svgSize },
    { "icons_svg", "icons.svg", BinaryResources::icons_svg, BinaryResources::icons_svgSize },
    { "icons_v2_svg", "icons_v2.svg", BinaryResources::icons_v2_svg, BinaryResources::icons_v2_svgSize },
    { "icons_v3_svg", "icons_v3.svg", BinaryResources::icons_v3_svg, BinaryResources::icons_v3_svgSize },
    { "labels_svg", "labels.svg", BinaryResources::labels_svg, BinaryResources::labels_svgSize },
    { "labels_v2_svg", "labels_v2.svg", BinaryResources::labels_v2_svg, BinaryResources::labels_v2_svgSize },
    { "labels_v3_svg", "labels_v3.svg", BinaryResources::labels_v3_svg, BinaryResources::labels_v3_svgSize },
    { "license_button_svg", "license_button.svg", BinaryResources::license_button_svg, BinaryResources::license_button_svgSize },
    { "license_button_hover_svg", "license_button_hover.svg", BinaryResources::license_button_hover_svg, BinaryResources::license_button_hover_svgSize },
    { "license_button_pressed_svg", "license_button_pressed.svg", BinaryResources::license_button_pressed_svg, BinaryResources::license_button_pressed_svgSize },
    { "license_button_text_svg", "license_button_text.svg", BinaryResources::license_button_text_svg, BinaryResources::license_button_text_svgSize },
    { "license_link_button_svg", "license_link_button.svg", BinaryResources::license_link_button_svg, BinaryResources::license_link_button_svgSize },
    { "license_link_button_clipboard_svg", "license_link_button_clipboard.svg", BinaryResources::license_link_button_clipboard_svg, BinaryResources::license_link_button_clipboard_svgSize },
    { "license_link_button_hover_svg", "license_link_button_hover.svg", BinaryResources::license_link_button_hover_svg, BinaryResources::license_link_button_hover_svgSize },
    { "menu_svg", "menu.svg", BinaryResources::menu_svg, BinaryResources::menu_svgSize },
    { "mix_icon_svg", "mix_icon.svg", BinaryResources::mix_icon_svg, BinaryResources::mix_icon_svgSize },
    { "mix_label_svg", "mix_label.svg", BinaryResources::mix_label_svg, BinaryResources::mix_label_svgSize },
    { "move_svg", "move.svg", BinaryResources::move_svg, BinaryResources::move_svgSize },
    { "move_v2_svg", "move_v2.svg", BinaryResources::move_v2_svg, BinaryResources::move_v2_svgSize },
    { "dravik_link_png", "dravik_link.png", BinaryResources::dravik_link_png, BinaryResources::dravik_link_pngSize },
    { "dravik_link_svg", "dravik_link.svg", BinaryResources::dravik_link_svg, BinaryResources::dravik_link_svgSize },
    { "dravik_link_button_svg", "dravik_link_button.svg", BinaryResources::dravik_link_button_svg, BinaryResources::dravik_link_button_svgSize },
    { "dravik_link_button_clipboard1_svg", "dravik_link_button_clipboard-1.svg", BinaryResources::dravik_link_button_clipboard1_svg, BinaryResources::dravik_link_button_clipboard1_svgSize },
    { "dravik_link_button_clipboard_svg", "dravik_link_button_clipboard.svg", BinaryResources::dravik_link_button_clipboard_svg, BinaryResources::dravik_link_button_clipboard_svgSize },
    { "dravik_link_button_hover_svg", "dravik_link_button_hover.svg", BinaryResources::dravik_link_button_hover_svg, BinaryResources::dravik_link_button_hover_svgSize },
    { "dravik_link_hover_svg", "dravik_link_hover.svg", BinaryResources::dravik_link_hover_svg, BinaryResources::dravik_link_hover_svgSize },
    { "dravik_logo_svg", "dravik_logo.svg", BinaryResources::dravik_logo_svg, BinaryResources::dravik_logo_svgSize },
    { "dravik_logo_brimsolt_svg", "dravik_logo_brimsolt.svg", BinaryResources::dravik_logo_brimsolt_svg, BinaryResources::dravik_logo_brimsolt_svgSize },
    { "dravik_logo_brimsolt_v2_svg", "dravik_logo_brimsolt_v2.svg", BinaryResources::dravik_logo_brimsolt_v2_svg, BinaryResources::dravik_logo_brimsolt_v2_svgSize },
    { "version_number_svg", "version_number.svg", BinaryResources::version_number_svg, BinaryResources::version_number_svgSize },
    { "version_number_v0_0_3_svg", "version_number_v0.0.3.svg", BinaryResources::version_number_v0_0_3_svg, BinaryResources::version_number_v0_0_3_svgSize },
    { "thirdpartynotice_txt", "third-party-notice.txt", BinaryResources::thirdpartynotice_txt, BinaryResources::thirdpartynotice_txtSize },
    { "enduseragreement_txt", "end-user-agreement.txt", BinaryResources::enduseragreement_txt, BinaryResources::enduseragreement_txtSize }
};

// Derived from the array, so a new row is counted by itself. The cast keeps the count signed, like
// the int index that runs up to it.
constexpr int sResourceCount = (int) (sizeof (sResources) / sizeof (sResources[0]));

// BRIMSOLT_RESOURCES_DIR has to come from the build as a string holding an absolute path. The
// assets are looked up directly below this folder, without subfolders.
juce::File resourcesFolder() { return juce::File (BRIMSOLT_RESOURCES_DIR); }
} // namespace

TEST (ResourceTable, NameListsFollowResourceOrder)
{
    // Both counts are asserted before the loop, because the loop indexes the generated lists with
    // the table's count and would read past their end if they were shorter. Adding an asset means
    // adding its row and raising both numbers here.
    ASSERT_EQ (sResourceCount, 53);
    ASSERT_EQ (BinaryResources::namedResourceListSize, 53);

    for (int i = 0; i < sResourceCount; ++i)
    {
        // Adds the file name to a failure inside this pass of the loop; the failing line alone
        // would not tell which row was wrong.
        SCOPED_TRACE (sResources[i].fileName);
        // Compares characters. A plain EXPECT_EQ would compare the addresses of two separate
        // string literals.
        EXPECT_STREQ (BinaryResources::namedResourceList[i], sResources[i].identifier);
        EXPECT_STREQ (BinaryResources::originalFilenames[i], sResources[i].fileName);
    }
}

TEST (ResourceTable, EveryAssetHoldsItsFileBytesFollowedByZero)
{
    for (const auto& row : sResources)
    {
        SCOPED_TRACE (row.fileName);
        juce::MemoryBlock onDisk;
        // An asset that cannot be read ends the whole test here, so rows after it are not checked
        // in that run.
        ASSERT_TRUE (resourcesFolder().getChildFile (row.fileName).loadFileAsData (onDisk));

        // The sizes must agree before memcmp runs: it reads as many bytes as the file has, and a
        // shorter array would be read beyond its end.
        ASSERT_EQ ((size_t) row.size, onDisk.getSize());
        EXPECT_EQ (std::memcmp (row.data, onDisk.getData(), onDisk.getSize()), 0);
        // Index row.size is one past the counted bytes. For volume_bin, with its 720 bytes, this
        // reads index 720. The zero lets text assets be used as C strings as well.
        EXPECT_EQ (row.data[row.size], 0);
    }
}

TEST (ResourceTable, LookupByIdentifierGivesPointerAndSize)
{
    for (const auto& row : sResources)
    {
        SCOPED_TRACE (row.identifier);
        // No asset has a size of -1, so a lookup that leaves the argument untouched fails the size
        // check below.
        int size = -1;
        // Both sides are char pointers, so this compares addresses: the lookup has to hand out the
        // embedded array itself, and a copy with equal bytes would fail.
        EXPECT_EQ (BinaryResources::getNamedResource (row.identifier, size), row.data);
        EXPECT_EQ (size, row.size);
        EXPECT_STREQ (BinaryResources::getNamedResourceOriginalFilename (row.identifier), row.fileName);
    }
}

TEST (ResourceTable, LookupMisses)
{
    // Near misses that pin down an exact match on the identifier: original file names are not
    // accepted, upper and lower case count, and a trailing space is enough to miss.
    const char* misses[] = { "filter.bin", "FILTER_BIN", "Filter_bin", "100MARK HELP.svg", "", "filter_bin ", "nothing" };

    for (auto* name : misses)
    {
        SCOPED_TRACE (name);
        // Starts away from zero so that the check below proves the lookup wrote the size on a
        // miss.
        int size = 123;
        EXPECT_EQ (BinaryResources::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (BinaryResources::getNamedResourceOriginalFilename (name), nullptr);
    }

    // A null name must behave like an unknown one: null comes back from both functions and the
    // size is set to zero.
    int size = 123;
    EXPECT_EQ (BinaryResources::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
    EXPECT_EQ (BinaryResources::getNamedResourceOriginalFilename (nullptr), nullptr);
}

TEST (ResourceTable, UsedPicturesParseAtTheirSizes)
{
    // The width and height are the figures the SVG root element must declare. There is no name
    // field, so the trace in the loop identifies a picture by its markup.
    struct Picture { const char* data; int size; int width; int height; };
    using namespace BinaryResources;
    // The data and size of a row must belong to the same asset, since the size decides how many
    // bytes are parsed.
    const Picture pictures[] = {
        { INFO_ON_svg, INFO_ON_svgSize, 67, 66 },
        { INFO_OFF_svg, INFO_OFF_svgSize, 67, 66 },
        { INFO_ON_HOVER_svg, INFO_ON_HOVER_svgSize, 67, 66 },
        { INFO_OFF_HOVER_svg, INFO_OFF_HOVER_svgSize, 67, 66 },
        { dravik_link_svg, dravik_link_svgSize, 171, 77 },
        { dravik_link_hover_svg, dravik_link_hover_svgSize, 171, 77 },
        { license_button_svg, license_button_svgSize, 191, 89 },
        { license_button_pressed_svg, license_button_pressed_svgSize, 191, 89 },
        { license_button_hover_svg, license_button_hover_svgSize, 191, 89 },
        { end_user_button_text_svg, end_user_button_text_svgSize, 136, 54 },
        { license_button_text_svg, license_button_text_svgSize, 89, 20 },
        { Brimsolt_svg, Brimsolt_svgSize, 412, 59 },
        { dravik_logo_brimsolt_v2_svg, dravik_logo_brimsolt_v2_svgSize, 302, 90 },
        { icons_v3_svg, icons_v3_svgSize, 500, 80 },
        { labels_v3_svg, labels_v3_svgSize, 500, 25 },
        { move_v2_svg, move_v2_svgSize, 80, 80 },
        { DIRECTION_v2_svg, DIRECTION_v2_svgSize, 106, 16 },
        { mix_icon_svg, mix_icon_svgSize, 108, 80 },
        { mix_label_svg, mix_label_svgSize, 100, 25 },
        { Frame_7_svg, Frame_7_svgSize, 122, 25 },
        { _100MARK_HELP_svg, _100MARK_HELP_svgSize, 202, 339 },
        { PARAM_HELP_svg, PARAM_HELP_svgSize, 604, 220 },
        { DIRECTION_HELP_svg, DIRECTION_HELP_svgSize, 540, 207 },
        { Mix_HELP_v2_svg, Mix_HELP_v2_svgSize, 199, 220 },
        { MISC_HELP_svg, MISC_HELP_svgSize, 210, 294 },
    };

    for (const auto& picture : pictures)
    {
        // The explicit length makes the parser see exactly the embedded bytes, without relying on
        // the zero behind them.
        const auto xml = juce::parseXML (juce::String::fromUTF8 (picture.data, picture.size));
        ASSERT_NE (xml, nullptr);
        // Comes after the null check because it dereferences xml. The first 120 characters hold
        // enough of the markup to recognise the picture.
        SCOPED_TRACE (xml->toString().substring (0, 120));
        // A missing attribute reads as 0, which matches none of the expected figures, so leaving
        // out width or height fails too.
        EXPECT_EQ (xml->getIntAttribute ("width"), picture.width);
        EXPECT_EQ (xml->getIntAttribute ("height"), picture.height);
        // This is a comparison of text, not of numbers. For a 67 by 66 picture the attribute must
        // read "0 0 67 66"; "0 0 67.0 66" would fail although it means the same box.
        EXPECT_EQ (xml->getStringAttribute ("viewBox").trim(),
                   "0 0 " + juce::String (picture.width) + " " + juce::String (picture.height));
        // Parsing as XML does not prove that JUCE can draw the file, so the same bytes also go
        // through the loader that detects the image format by itself.
        EXPECT_NE (juce::Drawable::createFromImageData (picture.data, (size_t) picture.size), nullptr);
    }
}

TEST (ResourceTable, NoiseTextureIsA2130By1200Image)
{
    const auto noise = juce::ImageFileFormat::loadFrom (BinaryResources::backgroundDitherNoise_png,
                                                        (size_t) BinaryResources::backgroundDitherNoise_pngSize);
    // Without a valid image the size checks below would just report zeros, so the test stops here.
    ASSERT_TRUE (noise.isValid());
    EXPECT_EQ (noise.getWidth(), 2130);
    EXPECT_EQ (noise.getHeight(), 1200);
    EXPECT_TRUE (noise.hasAlphaChannel());
}

TEST (ResourceTable, AzimuthTablesHoldValidFigures)
{
    // The loops below read four bytes per value with these fixed counts, so the sizes are asserted
    // first. For the filter table the last index, 11519, covers bytes 46076 to 46079 of 46080.
    ASSERT_EQ (BinaryResources::filter_binSize, 11520 * 4);
    ASSERT_EQ (BinaryResources::volume_binSize, 180 * 4);
    ASSERT_EQ (BinaryResources::latency_binSize, 180 * 4);

    // Returns the raw 32 bits of a value, not a float; asFloat does the second half. Reading them
    // as little-endian gives the same result on any host: the bytes 00 00 80 3f become 0x3f800000,
    // which asFloat turns into 1.0f. Index 3 starts at byte 12.
    auto floatAt = [] (const char* data, int index)
    {
        return juce::ByteOrder::littleEndianInt (data + 4 * index);
    };
    auto asFloat = [] (juce::uint32 bits)
    {
        float value;
        // Copying the bits is the well-defined way to reinterpret them; reading the integer
        // through a float pointer would break the aliasing rules.
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    };

    // Stops at the first NaN or infinity and prints its index, so a table that is wrong throughout
    // does not produce thousands of failures.
    for (int i = 0; i < 11520; ++i)
        ASSERT_TRUE (std::isfinite (asFloat (floatAt (BinaryResources::filter_bin, i)))) << i;

    for (int i = 0; i < 180; ++i)
    {
        const auto level = asFloat (floatAt (BinaryResources::volume_bin, i));
        const auto delay = asFloat (floatAt (BinaryResources::latency_bin, i));
        // The finite check is needed beside the comparison, because positive infinity is also
        // greater than zero. A level of exactly zero fails here, while a delay of zero is accepted
        // on the next line.
        EXPECT_TRUE (std::isfinite (level) && level > 0.0f) << i;
        EXPECT_TRUE (std::isfinite (delay) && delay >= 0.0f) << i;
    }
}

TEST (ResourceTable, TextsArePlainAscii)
{
    // These are the last two rows, the third-party notice and the end user agreement. They are
    // picked by position, so a row inserted before them shifts the indices and this test would
    // read other assets.
    for (const auto& row : { sResources[51], sResources[52] })
    {
        SCOPED_TRACE (row.fileName);
        for (int i = 0; i < row.size; ++i)
        {
            // Plain char may be signed. The cast turns a byte such as 0xc3 into 195 on every
            // platform, which then fails the upper bound below.
            const auto byte = (unsigned char) row.data[i];
            // Accepts line feed, carriage return, tab and the range from space (0x20) to tilde
            // (0x7e). The loop ends before the closing zero, which would not pass.
            ASSERT_TRUE (byte == '\n' || byte == '\r' || byte == '\t' || (byte >= 0x20 && byte < 0x7f)) << i;
        }
    }
}
