#include "ComponentState.h"

// The framework's VST3 hosting keeps a plug-in's state as an XML document whose "IComponent" child
// holds the component state in base 64. Going through it gives the full host sequence on restore:
// IComponent::setState, then IEditController::setComponentState and a refresh of the parameters.
namespace
{
constexpr const char* sHostStateTag = "VST3PluginState";
constexpr const char* sComponentTag = "IComponent";
} // namespace

namespace ComponentState
{
bool save (juce::AudioPluginInstance& instance, juce::MemoryBlock& state)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    if (xml == nullptr || ! xml->hasTagName (sHostStateTag))
        return false;

    auto* component = xml->getChildByName (sComponentTag);
    state.reset();
    return component != nullptr && state.fromBase64Encoding (component->getAllSubText());
}

bool restore (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    juce::XmlElement xml (sHostStateTag);
    xml.createNewChildElement (sComponentTag)->addTextElement (state.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (xml, hostState);
    instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
    return true;
}
} // namespace ComponentState
