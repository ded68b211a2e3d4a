#pragma once

// A bare X server without a window manager does not know the window-manager atoms, which the
// framework's windows look up without creating them; X requests that name such an atom then fail
// with BadAtom, and without an error handler of the application's own the process ends. JUCE 7
// reads WM_STATE and sets WM_PROTOCOLS; JUCE 8 also reads _NET_WM_STATE to tell whether a window
// is minimised. Interning the whole fixed set that both versions look up, on a connection held
// open while the editor is shown, keeps them on the server (an X server forgets its atoms when its
// last client leaves). The optional hints that the framework probes for (_MOTIF_WM_HINTS,
// _NET_FRAME_EXTENTS, _NET_WORKAREA and the like) stay undefined, as on a bare server they should.
// Does nothing elsewhere.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();

private:
    void* library = nullptr;
    void* display = nullptr;
};
