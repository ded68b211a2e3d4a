// The first editor in a process decodes the noise texture on helper threads and composes each
// decoded row into its background there; every later editor composes from the kept noise. Run
// in a process of its own, so that the first editor here is the first in the process.

#include "PluginEditor.h"
#include "PluginProcessor.h"

#include "ImageDifference.h"

#include <gtest/gtest.h>

TEST (EditorBackgroundThreads, FirstEditorComposesTheSamePixelsOnHelperThreadsAsALaterOne)
{
    BrimsoltAudioProcessor processor;
    juce::Image first;
    {
        BrimsoltAudioProcessorEditor editor (processor);
        first = editor.backgroundImage;
    }

    BrimsoltAudioProcessorEditor later (processor);

    ASSERT_EQ (first.getBounds(), later.backgroundImage.getBounds());
    EXPECT_TRUE (editortest::differingPixels (first, later.backgroundImage).empty());
}
