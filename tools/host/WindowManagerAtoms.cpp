/*
 * Loads the X11 library at run time, opens a display connection of its own and creates a fixed
 * list of atoms on it. The object holds both handles for its lifetime. If the library, a function
 * or the display is missing, the constructor just returns and the destructor cleans up what was
 * obtained.
 */
#include "WindowManagerAtoms.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>

namespace
{
using OpenDisplay = void* (*) (const char*);
using InternAtom = unsigned long (*) (void*, const char*, int);
using Flush = int (*) (void*);
using CloseDisplay = int (*) (void*);

// The atoms that JUCE 7 and JUCE 8 look up without creating them when they make a window.
const char* const sWindowManagerAtomNames[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW",
                                                "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                                                "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" };
} // namespace

WindowManagerAtoms::WindowManagerAtoms()
{
    library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return;

    auto open = reinterpret_cast<OpenDisplay> (dlsym (library, "XOpenDisplay"));
    auto intern = reinterpret_cast<InternAtom> (dlsym (library, "XInternAtom"));
    auto flush = reinterpret_cast<Flush> (dlsym (library, "XFlush"));

    if (open == nullptr || intern == nullptr || flush == nullptr || (display = open (nullptr)) == nullptr)
        return;

    // The 0 is XInternAtom's only-if-exists flag: it makes the server create an atom that it
    // doesn't know yet.
    for (auto* name : sWindowManagerAtomNames)
        intern (display, name, 0);

    flush (display);
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    // The connection is closed first, because the closing function itself lives in the library
    // that is unloaded next.
    if (display != nullptr)
        if (auto close = reinterpret_cast<CloseDisplay> (dlsym (library, "XCloseDisplay")))
            close (display);

    if (library != nullptr)
        dlclose (library);
}
#else
WindowManagerAtoms::WindowManagerAtoms() {}
WindowManagerAtoms::~WindowManagerAtoms() {}
#endif
