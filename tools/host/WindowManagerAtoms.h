#pragma once

// A bare X server without a window manager does not know the atoms WM_PROTOCOLS and WM_STATE,
// which the framework's windows look up without creating them; its X calls then fail with
// BadAtom. Interning them on a connection held open while the editor is shown keeps them on the
// server (an X server forgets its atoms when its last client leaves). Does nothing elsewhere.
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();

private:
    void* library = nullptr;
    void* display = nullptr;
};
