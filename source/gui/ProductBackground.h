#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The product editor's background, 2130 x 1200 pixels, composed once per process and shared by
    every editor.

    Its layers below the artwork (the base gradient, the noise picture at 2 % of its alpha and three
    glows) take longer than everything else an editor does while it opens, most of it decoding the
    noise. prepareAhead composes them on a worker thread; processors call it when they are created,
    since hosts create a processor long before they open its editor. The first editor takes the
    layers (waiting for the worker if it is still busy, or composing them itself if none was
    started) and draws the artwork over them; later editors get the finished image at once.

    Editors only draw the image, never into it.
*/
class ProductBackground
{
public:
    static constexpr int width = 2130;
    static constexpr int height = 1200;

    /** Starts composing the layers on a worker thread, unless that has begun already or the
        background is finished. Never called on the audio thread. */
    static void prepareAhead();

    /** The finished background. The first call in a process runs `drawArtwork` over the layers, on
        the calling thread (the message thread, like every editor). */
    static juce::Image get (const std::function<void (juce::Graphics&)>& drawArtwork);

    /** The layers below the artwork, composed on the calling thread into a new image. */
    static juce::Image composeLayers();
};
