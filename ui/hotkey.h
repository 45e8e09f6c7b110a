#pragma once

// Global hot keys. Where the session is X11 the keys are grabbed on the root window, so they
// work while another program has the focus; elsewhere (Wayland, headless) they become
// application shortcuts of the window, and a log line says so. A hot key arrives at the
// window as HandleMessage(msg::kHotKey, id, key | modifiers).

#include <QString>

#include <Qt>

namespace vobi {

class WindowImplBase;

bool RegisterHotKey(WindowImplBase* window, int id, int key, Qt::KeyboardModifiers modifiers);
void UnregisterHotKeys(WindowImplBase* window);
// True when hot keys are grabbed from the X server (global), false for shortcuts.
bool HotKeysAreGlobal();

}  // namespace vobi
