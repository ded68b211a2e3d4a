/*
 * Finds the binary inside a plug-in bundle, loads it and copies the factory's own data and class
 * list into plain strings. The read runs as a strict sequence: open the library, call the module's
 * entry function, fetch the factory, copy, release the factory, call the exit function. The
 * strings own their text, so the facts stay usable after the module is unloaded. Failures come
 * back as false with a message in error.
 */
#include "ModuleFacts.h"

#include <pluginterfaces/base/ipluginbase.h>

namespace
{
using GetFactoryFunction = Steinberg::IPluginFactory* (PLUGIN_API*) ();
using ModuleEntryFunction = bool (*) (void*);
using ModuleExitFunction = bool (*) ();

juce::String classIdToString (const Steinberg::TUID cid)
{
    // A group size of 0 leaves out the spaces, so the 16 bytes become 32 hex digits in memory
    // order.
    return juce::String::toHexString (reinterpret_cast<const unsigned char*> (cid), 16, 0).toUpperCase();
}

// Appends to facts.classes without clearing it, so facts that are passed in twice keep the earlier
// entries.
void readClasses (Steinberg::IPluginFactory& factory, ModuleFacts& facts)
{
    Steinberg::IPluginFactory2* factory2 = nullptr;
    // If the factory lacks the newer interface, factory2 stays null and each class takes the
    // shorter PClassInfo path below.
    factory.queryInterface (Steinberg::IPluginFactory2::iid, reinterpret_cast<void**> (&factory2));

    for (Steinberg::int32 i = 0; i < factory.countClasses(); ++i)
    {
        ModuleFacts::ClassFacts facts2;
        Steinberg::PClassInfo2 info2 {};

        if (factory2 != nullptr && factory2->getClassInfo2 (i, &info2) == Steinberg::kResultOk)
        {
            facts2 = { info2.name, info2.category, info2.subCategories, info2.vendor,
                       info2.version, info2.sdkVersion, classIdToString (info2.cid) };
        }
        else
        {
            Steinberg::PClassInfo info {};
            // A class that neither call can describe is left out, so positions in the list need
            // not match factory indices.
            if (factory.getClassInfo (i, &info) != Steinberg::kResultOk)
                continue;
            facts2.name = info.name;
            facts2.category = info.category;
            facts2.classId = classIdToString (info.cid);
        }

        facts.classes.push_back (facts2);
    }

    // A successful queryInterface added a reference, which has to be given back here.
    if (factory2 != nullptr)
        factory2->release();
}
} // namespace

juce::File ModuleFacts::findModuleBinary (const juce::File& bundle)
{
    const auto name = bundle.getFileNameWithoutExtension();
   #if JUCE_LINUX
    for (const auto& folder : bundle.getChildFile ("Contents").findChildFiles (juce::File::findDirectories, false, "*-linux"))
        if (auto binary = folder.getChildFile (name + ".so"); binary.existsAsFile())
            return binary;
    // Reached when no folder holds the binary; the path is returned anyway so that the error from
    // read can name a concrete file.
    return bundle.getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile (name + ".so");
   #elif JUCE_WINDOWS
    return bundle.isDirectory() ? bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (name + ".vst3") : bundle;
   #else
    return bundle.getChildFile ("Contents").getChildFile ("MacOS").getChildFile (name);
   #endif
}

bool ModuleFacts::read (const juce::File& bundle, ModuleFacts& facts, juce::String& error)
{
    const auto binary = findModuleBinary (bundle);
    // Declared before everything taken from the module, so it unloads only on return, after
    // moduleExit has run.
    juce::DynamicLibrary library;

    if (! library.open (binary.getFullPathName()))
    {
        error = "cannot open " + binary.getFullPathName();
        return false;
    }

   #if JUCE_LINUX
    auto moduleEntry = reinterpret_cast<ModuleEntryFunction> (library.getFunction ("ModuleEntry"));
    auto moduleExit = reinterpret_cast<ModuleExitFunction> (library.getFunction ("ModuleExit"));
    // The entry function is optional here: a module without one carries on, while one that returns
    // false ends the read.
    if (moduleEntry != nullptr && ! moduleEntry (library.getNativeHandle()))
    {
        error = "ModuleEntry failed";
        return false;
    }
   #elif JUCE_WINDOWS
    auto moduleEntry = reinterpret_cast<bool (*)()> (library.getFunction ("InitDll"));
    auto moduleExit = reinterpret_cast<ModuleExitFunction> (library.getFunction ("ExitDll"));
    if (moduleEntry != nullptr)
        moduleEntry();
   #else
    ModuleExitFunction moduleExit = nullptr;
    error = "reading module facts directly is not supported on this platform";
    return false;
   #endif

    bool ok = false;

    if (auto getFactory = reinterpret_cast<GetFactoryFunction> (library.getFunction ("GetPluginFactory")))
    {
        if (auto* factory = getFactory())
        {
            Steinberg::PFactoryInfo info {};
            factory->getFactoryInfo (&info);
            facts.vendor = info.vendor;
            facts.url = info.url;
            facts.email = info.email;
            readClasses (*factory, facts);
            factory->release();
            ok = true;
        }
    }

    // Covers both a missing GetPluginFactory export and a call to it that returned null.
    if (! ok)
        error = "no plug-in factory in " + binary.getFullPathName();

    // Runs with or without a factory, but after the factory's release, since its code and data
    // belong to the module.
    if (moduleExit != nullptr)
        moduleExit();

    return ok;
}
