#pragma once

#include <juce_core/juce_core.h>

// What a VST3 module's factory publishes, read straight from the module as a host does.
struct ModuleFacts
{
    struct ClassFacts
    {
        juce::String name, category, subCategories, vendor, version, sdkVersion, classId;
    };

    juce::String vendor, url, email;
    std::vector<ClassFacts> classes;

    static bool read (const juce::File& bundle, ModuleFacts& facts, juce::String& error);
    static juce::File findModuleBinary (const juce::File& bundle);
};
