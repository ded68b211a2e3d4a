// Cost of one paint of the custom slider at the editor's sizes: the direction knob (449 x 449)
// and a vertical track (66 x 434), at rest and fully hovered. The buffered wrapper repaints the
// slider on every step of the hover fade, so these are paid five times per fade.

#include "DravikSlider.h"
#include "ImageBlur.h"

#include <benchmark/benchmark.h>

namespace
{
void setUpKnob (DravikSlider& slider)
{
    slider.sliderType = DravikSlider::Rotary;
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setRotaryParameters (juce::MathConstants<float>::pi, 3.0f * juce::MathConstants<float>::pi, false);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (-180.0, 180.0, 0.01);
    slider.setValue (30.0, juce::dontSendNotification);
    slider.setBounds (0, 0, 449, 449);
}

void setUpTrack (DravikSlider& slider)
{
    slider.sliderType = DravikSlider::LinearVertical;
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 150.0, 0.01);
    slider.setValue (100.0, juce::dontSendNotification);
    slider.setBounds (0, 0, 66, 434);
}

void paintRepeatedly (benchmark::State& state, void (*setUp) (DravikSlider&), float hover)
{
    DravikSlider slider;
    setUp (slider);
    slider.hoverAmount = hover;

    juce::Image image (juce::Image::ARGB, slider.getWidth(), slider.getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        image.clear (image.getBounds());
        juce::Graphics g (image);
        slider.paint (g);
        benchmark::ClobberMemory();
    }
}

// A fresh slider renders every shadow mask on its first paint (editor opening, resizing).
void BM_SliderFirstPaintKnob (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 449, 449, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        DravikSlider slider;
        setUpKnob (slider);
        juce::Graphics g (image);
        slider.paint (g);
        benchmark::ClobberMemory();
    }
}

void BM_SliderPaintKnob (benchmark::State& state)          { paintRepeatedly (state, setUpKnob, 0.0f); }
void BM_SliderPaintKnobHovered (benchmark::State& state)   { paintRepeatedly (state, setUpKnob, 1.0f); }
void BM_SliderPaintTrack (benchmark::State& state)         { paintRepeatedly (state, setUpTrack, 0.0f); }
void BM_SliderPaintTrackHovered (benchmark::State& state)  { paintRepeatedly (state, setUpTrack, 1.0f); }
}

BENCHMARK (BM_SliderFirstPaintKnob)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SliderPaintKnob)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SliderPaintKnobHovered)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SliderPaintTrack)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SliderPaintTrackHovered)->Unit (benchmark::kMicrosecond);

namespace
{
void BM_ImageBlurMask (benchmark::State& state)
{
    juce::Image mask (juce::Image::SingleChannel, 449, 449, true, juce::SoftwareImageType());
    {
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);
        g.fillEllipse (40.0f, 40.0f, 369.0f, 369.0f);
    }

    for (auto _ : state)
    {
        ImageBlur::blur (mask, (int) state.range (0));
        benchmark::ClobberMemory();
    }
}
}

BENCHMARK (BM_ImageBlurMask)->Arg (2)->Arg (24)->Unit (benchmark::kMicrosecond);
