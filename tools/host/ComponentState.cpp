#include "ComponentState.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <atomic>

namespace
{
// A growable in-memory stream, as hosts hand to IComponent::getState and setState.
class MemoryStream : public Steinberg::IBStream
{
public:
    explicit MemoryStream (juce::MemoryBlock& blockToUse) : block (blockToUse) {}
    virtual ~MemoryStream() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queryIid, void** object) override
    {
        if (Steinberg::FUnknownPrivate::iidEqual (queryIid, Steinberg::IBStream::iid)
            || Steinberg::FUnknownPrivate::iidEqual (queryIid, Steinberg::FUnknown::iid))
        {
            addRef();
            *object = this;
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32) ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32) --references; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const auto available = (Steinberg::int64) block.getSize() - position;
        const auto count = (Steinberg::int32) juce::jlimit ((Steinberg::int64) 0, available, (Steinberg::int64) juce::jmax (0, numBytes));
        if (count > 0)
            std::memcpy (buffer, static_cast<const char*> (block.getData()) + position, (size_t) count);
        position += count;
        if (numBytesRead != nullptr)
            *numBytesRead = count;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return Steinberg::kInvalidArgument;
        const auto end = (size_t) position + (size_t) numBytes;
        if (end > block.getSize())
            block.setSize (end, false);
        std::memcpy (static_cast<char*> (block.getData()) + position, buffer, (size_t) numBytes);
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (Steinberg::int64) block.getSize();
        const auto target = base + pos;
        if (target < 0)
            return Steinberg::kInvalidArgument;
        position = target;
        if (result != nullptr)
            *result = position;
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos == nullptr)
            return Steinberg::kInvalidArgument;
        *pos = position;
        return Steinberg::kResultOk;
    }

private:
    juce::MemoryBlock& block;
    Steinberg::int64 position = 0;
    std::atomic<int> references { 1 };
};

Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& instance)
{
    return static_cast<Steinberg::Vst::IComponent*> (instance.getPlatformSpecificData());
}
} // namespace

namespace ComponentState
{
bool save (juce::AudioPluginInstance& instance, juce::MemoryBlock& state)
{
    auto* component = componentOf (instance);
    if (component == nullptr)
        return false;

    state.reset();
    MemoryStream stream (state);
    return component->getState (&stream) == Steinberg::kResultOk;
}

bool restore (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    auto* component = componentOf (instance);
    if (component == nullptr)
        return false;

    juce::MemoryBlock copy (state);
    MemoryStream stream (copy);
    return component->setState (&stream) == Steinberg::kResultOk;
}
} // namespace ComponentState
