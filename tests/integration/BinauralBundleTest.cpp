// The binaural cues through the built bundle: a source on one side reaches the near ear earlier
// and louder; the opposite side mirrors it; bypass passes the input.

#include "BundleFixture.h"

namespace
{
constexpr int sResponseLength = 4096;

// Long enough for every value to finish its transition from wherever it was.
void settle (HostedPlugin& plugin)
{
    deliverParameterChanges (plugin);
    juce::AudioBuffer<float> silence (2, 2 * (int) plugin.sampleRate());
    silence.clear();
    plugin.process (silence);
}

juce::AudioBuffer<float> impulseResponse (HostedPlugin& plugin)
{
    juce::AudioBuffer<float> buffer (2, sResponseLength);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    plugin.process (buffer);
    return buffer;
}

// First sample that reaches a tenth of the channel's peak.
int onsetOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    const auto threshold = 0.1f * buffer.getMagnitude (channel, 0, buffer.getNumSamples());

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) >= threshold)
            return i;

    return buffer.getNumSamples();
}

float energyOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    const auto rms = buffer.getRMSLevel (channel, 0, buffer.getNumSamples());
    return rms * rms * (float) buffer.getNumSamples();
}

juce::AudioBuffer<float> responseAt (HostedPlugin& plugin, float azimuth)
{
    EXPECT_TRUE (plugin.setParameter ("Azimuth", azimuth));
    settle (plugin);
    return impulseResponse (plugin);
}
} // namespace

TEST (BinauralBundle, SourceOnTheRightReachesTheRightEarEarlierAndLouder)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto right = responseAt (*plugin, 90.0f);
    EXPECT_LT (onsetOf (right, 1), onsetOf (right, 0));
    EXPECT_GT (energyOf (right, 1), 2.0f * energyOf (right, 0));

    const auto left = responseAt (*plugin, -90.0f);
    EXPECT_LT (onsetOf (left, 0), onsetOf (left, 1));
    EXPECT_GT (energyOf (left, 0), 2.0f * energyOf (left, 1));

    // One set of tables serves both ears: the two sides are exact mirror images.
    for (int i = 0; i < sResponseLength; ++i)
    {
        ASSERT_EQ (left.getSample (0, i), right.getSample (1, i)) << "sample " << i;
        ASSERT_EQ (left.getSample (1, i), right.getSample (0, i)) << "sample " << i;
    }
}

TEST (BinauralBundle, BypassPassesTheInput)
{
    auto plugin = loadBuiltPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->setParameter ("Azimuth", 90.0f);
    settle (*plugin);

    ASSERT_TRUE (plugin->setParameter ("Bypass", 1.0f));
    deliverParameterChanges (*plugin);

    juce::AudioBuffer<float> input (2, 1024);
    juce::Random random (3);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (channel, i, random.nextFloat() - 0.5f);

    auto output = input;
    plugin->process (output);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (channel, i), input.getSample (channel, i)) << "channel " << channel << " sample " << i;
}
