// The plug-in's own editor in a real window: our host tool opens it from the built bundle on the
// X display (Xvfb in CI), xdotool moves the pointer and clicks, and ImageMagick's import takes
// screenshots of the root window, which are kept as test artefacts. On Windows (also under Wine)
// the system's own input and screen functions take the place of the two tools.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ImageDifference.h"


#include <algorithm>
#include <cstring>
#include <functional>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
 #include <dxgi.h>
#endif

namespace
{
    const juce::Rectangle<int> sEditor { 0, 0, 1065, 600 };

    juce::File artefactsDir()
    {
        auto dir = juce::File (BRIMSOLT_TEST_ARTEFACTS_DIR).getChildFile ("editor-window");
        dir.createDirectory();
        return dir;
    }

   #if ! JUCE_WINDOWS
    bool runTool (const juce::StringArray& command)
    {
        juce::ChildProcess process;
        return process.start (command, 0) && process.waitForProcessToFinish (30000) && process.getExitCode() == 0;
    }

    bool toolExists (const juce::String& name)
    {
        return runTool ({ "sh", "-c", "command -v " + name });
    }
   #endif

    // Collects a child process's output on a thread of its own, so the test can wait for a line.
    class OutputCollector : private juce::Thread
    {
    public:
        explicit OutputCollector (juce::ChildProcess& p) : juce::Thread ("host output"), process (p) { startThread(); }
        ~OutputCollector() override { stopThread (5000); }

        bool waitFor (const juce::String& text, int timeoutMs)
        {
            for (int waited = 0; waited < timeoutMs; waited += 50)
            {
                if (output().contains (text))
                    return true;

                if (! process.isRunning() && ! isThreadRunning())
                    return output().contains (text);

                juce::Thread::sleep (50);
            }

            return false;
        }

        juce::String output() const
        {
            const juce::ScopedLock lock (mutex);
            return text;
        }

    private:
        void run() override
        {
            // One byte at a time: a longer read waits until it is filled, or until the process ends.
            char byte = 0;

            while (! threadShouldExit() && process.readProcessOutput (&byte, 1) == 1)
            {
                const juce::ScopedLock lock (mutex);
                text += juce::String::charToString ((juce::juce_wchar) (unsigned char) byte);
            }
        }

        juce::ChildProcess& process;
        juce::CriticalSection mutex;
        juce::String text;
    };

    // Screenshots are opaque, so the alpha channel never differs.
    std::vector<juce::Point<int>> changedPixels (const juce::Image& a, const juce::Image& b, int tolerance = 8)
    {
        return editortest::differingPixels (a, b, tolerance, sEditor);
    }

    bool identical (const juce::Image& a, const juce::Image& b)
    {
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < sEditor.getHeight(); ++y)
            if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (sEditor.getWidth() * da.pixelStride)) != 0)
                return false;

        return true;
    }

    long countInside (const std::vector<juce::Point<int>>& points, juce::Rectangle<int> area)
    {
        return (long) std::count_if (points.begin(), points.end(), [area] (auto p) { return area.contains (p); });
    }

    long countOutside (const std::vector<juce::Point<int>>& points, const std::vector<juce::Rectangle<int>>& areas)
    {
        return (long) std::count_if (points.begin(), points.end(), [&areas] (auto p)
        {
            return std::none_of (areas.begin(), areas.end(), [p] (auto a) { return a.contains (p); });
        });
    }

    double meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
    {
        double sum = 0.0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                sum += image.getPixelAt (x, y).getBrightness();

        return sum / (double) (area.getWidth() * area.getHeight());
    }

   #if JUCE_WINDOWS
    // The editor's part of the screen, copied from the desktop's device context.
    juce::Image captureScreen()
    {
        const auto width = sEditor.getWidth(), height = sEditor.getHeight();
        auto* screen = GetDC (nullptr);
        auto* memory = CreateCompatibleDC (screen);
        auto* bitmap = CreateCompatibleBitmap (screen, width, height);
        auto* previous = SelectObject (memory, bitmap);
        const bool copied = BitBlt (memory, 0, 0, width, height, screen, sEditor.getX(), sEditor.getY(), SRCCOPY) != 0;
        SelectObject (memory, previous);

        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        std::vector<juce::uint8> bgrx ((size_t) (width * height * 4));
        const bool read = copied && GetDIBits (memory, bitmap, 0, (UINT) height, bgrx.data(), &info, DIB_RGB_COLORS) == height;

        DeleteObject (bitmap);
        DeleteDC (memory);
        ReleaseDC (nullptr, screen);

        if (! read)
            return {};

        juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const auto* p = bgrx.data();

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, p += 4)
                pixels.setPixelColour (x, y, juce::Colour (p[2], p[1], p[0]));

        return image;
    }

    // Moves the pointer as a mouse would, so the window under it gets the move, then clicks there.
    bool sendPointer (juce::Point<int> p, bool clickThere)
    {
        const auto screenWidth = GetSystemMetrics (SM_CXSCREEN), screenHeight = GetSystemMetrics (SM_CYSCREEN);
        SetCursorPos (p.x, p.y);

        INPUT inputs[3] {};
        for (auto& input : inputs)
            input.type = INPUT_MOUSE;

        // Absolute positions run from 0 to 65535 across the screen; round up so they map back onto p.
        inputs[0].mi.dx = (LONG) ((p.x * 65536 + screenWidth - 1) / screenWidth);
        inputs[0].mi.dy = (LONG) ((p.y * 65536 + screenHeight - 1) / screenHeight);
        inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;

        const UINT count = clickThere ? 3 : 1;
        return SendInput (count, inputs, sizeof (INPUT)) == count;
    }

    // The framework's windows repaint on the display's vertical blank (DXGI's WaitForVBlank); where
    // that fails, as under Wine 8, a window never shows anything after its first frame by itself.
    bool displayReportsVerticalBlanks()
    {
        IDXGIFactory* factory = nullptr;
        if (FAILED (CreateDXGIFactory (__uuidof (IDXGIFactory), reinterpret_cast<void**> (&factory))))
            return false;

        bool reported = false;
        IDXGIAdapter* adapter = nullptr;

        if (factory->EnumAdapters (0, &adapter) == S_OK)
        {
            IDXGIOutput* output = nullptr;

            if (adapter->EnumOutputs (0, &output) == S_OK)
            {
                reported = output->WaitForVBlank() == S_OK;
                output->Release();
            }

            adapter->Release();
        }

        factory->Release();
        return reported;
    }

    // Has the system send every window a paint message, so each draws what it shows now. On a display
    // without vertical blanks this stands in for the framework's own repaints; there a component that
    // forgot to repaint itself would go unnoticed (the run on Linux catches that).
    void repaintEveryWindow()
    {
        EnumWindows ([] (HWND window, LPARAM) -> BOOL
        {
            RedrawWindow (window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
            return TRUE;
        }, 0);

        juce::Thread::sleep (100);
    }
   #endif

    class EditorWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
           #if JUCE_WINDOWS
            repaintsNeedHelp = ! displayReportsVerticalBlanks();
           #else
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "no X display; the test suite runs under xvfb-run";

            for (auto* tool : { "xdotool", "import" })
                ASSERT_TRUE (toolExists (tool)) << tool << " is missing (scripts/install-deps.sh installs it)";
           #endif

            ASSERT_TRUE (host.start (juce::StringArray { BRIMSOLT_HOST_TOOL, "editor", BRIMSOLT_VST3_BUNDLE, "--seconds", "600" },
                                     juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
            output = std::make_unique<OutputCollector> (host);
            ASSERT_TRUE (output->waitFor ("editor open 1065x600", 60000)) << output->output();
        }

        void TearDown() override
        {
            if (host.isRunning())
                host.kill();

            output.reset();
        }

        /** The editor's part of the screen; a binary PPM is the quickest picture for import to write. */
        juce::Image screenshot()
        {
           #if JUCE_WINDOWS
            if (repaintsNeedHelp)
                repaintEveryWindow();

            return captureScreen();
           #else
            const auto file = artefactsDir().getChildFile ("screen.ppm");
            file.deleteFile();

            const auto crop = juce::String (sEditor.getWidth()) + "x" + juce::String (sEditor.getHeight()) + "+0+0";
            if (! runTool ({ "import", "-window", "root", "-crop", crop, "+repage", "-depth", "8", "ppm:" + file.getFullPathName() }))
                return {};

            return readPpm (file);
           #endif
        }

        static juce::Image readPpm (const juce::File& file)
        {
            juce::MemoryBlock bytes;
            if (! file.loadFileAsData (bytes))
                return {};

            // "P6", width, height, maximum value, each followed by one whitespace, then RGB bytes.
            const auto* data = static_cast<const char*> (bytes.getData());
            const auto size = bytes.getSize();
            size_t pos = 0;
            juce::StringArray fields;

            while (fields.size() < 4 && pos < size)
            {
                juce::String field;
                while (pos < size && ! juce::CharacterFunctions::isWhitespace ((juce::juce_wchar) data[pos]))
                    field << data[pos++];
                ++pos;

                if (field.isNotEmpty())
                    fields.add (field);
            }

            const auto width = fields[1].getIntValue(), height = fields[2].getIntValue();
            if (fields[0] != "P6" || fields[3] != "255" || width != sEditor.getWidth() || height != sEditor.getHeight()
                || pos + (size_t) (width * height * 3) > size)
                return {};

            juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            const auto* rgb = reinterpret_cast<const juce::uint8*> (data + pos);

            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x, rgb += 3)
                    pixels.setPixelColour (x, y, juce::Colour (rgb[0], rgb[1], rgb[2]));

            return image;
        }

        /** The screen once it has stopped changing and shows what the test waits for. */
        juce::Image settledScreen (const std::function<bool (const juce::Image&)>& isWanted, const char* what)
        {
            juce::Image previous;

            for (int attempt = 0; attempt < 100; ++attempt)
            {
                auto current = screenshot();

                if (current.isValid() && previous.isValid() && identical (previous, current) && isWanted (current))
                    return current;

                previous = current;
                juce::Thread::sleep (100);
            }

            ADD_FAILURE() << "the screen did not settle into " << what;
            return previous;
        }

        juce::Image settledScreenUnlike (const juce::Image& before, const char* what)
        {
            return settledScreen ([&before] (const juce::Image& now) { return ! changedPixels (before, now).empty(); }, what);
        }

        void pointer (juce::Point<int> p, bool clickThere = false)
        {
           #if JUCE_WINDOWS
            ASSERT_TRUE (sendPointer (p, clickThere));
           #else
            juce::StringArray command { "xdotool", "mousemove", juce::String (p.x), juce::String (p.y) };
            if (clickThere)
                command.addArray ({ "click", "1" });

            ASSERT_TRUE (runTool (command));
           #endif
            ASSERT_TRUE (host.isRunning()) << output->output();
        }

        void keep (const juce::Image& image, const juce::String& name)
        {
            const auto file = artefactsDir().getChildFile (name + ".png");
            file.deleteFile();
            juce::FileOutputStream stream (file);
            juce::PNGImageFormat().writeImageToStream (image, stream);
        }

        juce::ChildProcess host;
        std::unique_ptr<OutputCollector> output;
        bool repaintsNeedHelp = false;
    };

    const juce::Rectangle<int> sVolumeSlider { 197, 67, 66, 434 };
    const juce::Rectangle<int> sKnob { 409, 59, 449, 449 };
    const juce::Rectangle<int> sButtons[] = { { 1002, 537, 32, 32 }, { 956, 112, 85, 39 }, { 958, 153, 81, 31 }, { 958, 197, 81, 31 } };
    const juce::Rectangle<int> sVersionLabel { 14, 574, 50, 10 };
    const juce::Rectangle<int> sHelpAreas[] = { { 15, 206, 101, 170 }, { 79, 480, 302, 110 }, { 499, 487, 270, 104 },
                                                { 885, 477, 100, 110 }, { 949, 94, 105, 147 } };
    const juce::Rectangle<int> sTextArea { 232, 100, 600, 400 };
    const juce::Rectangle<int> sCloseButton { 762, 110, 60, 30 };
    const juce::Point<int> sRestingPlace { 700, 580 }; // over the background, clear of every control
} // namespace

TEST_F (EditorWindow, RespondsToPointerAndClicksWhereItShould)
{
    pointer (sRestingPlace);
    const auto initial = settledScreen ([] (const juce::Image& now) { return now.getPixelAt (700, 20).getRed() > 200; },
                                        "the editor's background");
    ASSERT_TRUE (initial.isValid());
    keep (initial, "1-opened");

    // The slider under the pointer glows; nothing else changes.
    pointer (sVolumeSlider.getCentre());
    const auto glowing = settledScreenUnlike (initial, "a glowing slider");
    keep (glowing, "2-slider-glow");
    const auto glow = changedPixels (initial, glowing);
    EXPECT_GT (countInside (glow, sVolumeSlider), 100);
    EXPECT_EQ (countOutside (glow, { sVolumeSlider }), 0);

    pointer (sRestingPlace);
    EXPECT_TRUE (changedPixels (initial, settledScreenUnlike (glowing, "a faded glow")).empty()) << "the glow did not fade out";

    // Information mode: the help pictures, the version label and the three buttons appear.
    pointer (sButtons[0].getCentre(), true);
    const auto information = settledScreenUnlike (initial, "the information mode");
    keep (information, "3-information");
    const auto help = changedPixels (initial, information);

    for (const auto& area : sHelpAreas)
        EXPECT_GT (countInside (help, area), 50) << "no help picture in " << area.toString();
    for (size_t j = 1; j < 4; ++j)
        EXPECT_GT (countInside (help, sButtons[j]), 50) << "button " << j << " did not appear";
    EXPECT_GT (countInside (help, sVersionLabel), 5) << "the version label did not appear";

    std::vector<juce::Rectangle<int>> expected (std::begin (sHelpAreas), std::end (sHelpAreas));
    expected.insert (expected.end(), std::begin (sButtons), std::end (sButtons));
    expected.push_back (sVersionLabel);
    EXPECT_EQ (countOutside (help, expected), 0);

    // The end-user agreement opens over everything, dimming it, and its close button closes it.
    pointer (sButtons[2].getCentre(), true);
    const auto dialog = settledScreenUnlike (information, "an open dialog");
    keep (dialog, "4-licence-dialog");
    const juce::Rectangle<int> backdrop { 20, 20, 150, 60 };
    EXPECT_NEAR (meanBrightness (dialog, backdrop), 0.4 * meanBrightness (information, backdrop), 0.05);

    int textPixels = 0;
    for (int y = sTextArea.getY(); y < sTextArea.getBottom(); ++y)
        for (int x = sTextArea.getX(); x < sTextArea.getRight(); ++x)
            if (dialog.getPixelAt (x, y).getBrightness() > 0.8f)
                ++textPixels;
    EXPECT_GT (textPixels, 500) << "no white text in the dialog";

    pointer (sCloseButton.getCentre(), true);
    pointer (sRestingPlace);
    const auto closed = settledScreenUnlike (dialog, "a closed dialog");
    keep (closed, "5-dialog-closed");
    EXPECT_EQ (countOutside (changedPixels (information, closed), { sButtons[0], sButtons[2] }), 0)
        << "the editor does not look as before the dialog opened";
}
