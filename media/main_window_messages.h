#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vobi {

// Messages the media workers post to the main window.
inline constexpr int WM_SOUND_READY = 1030;  // play the pending sound command
inline constexpr int WM_IMAGE_READY = 1035;  // the current word's picture arrived

// Receives a posted message on the UI thread (the main window connects it).
using MainWindowPoster = std::function<void(int message)>;
// Whether a top-level window of the given window class ("HardWordMainFrame", ...) is
// open; asked on the UI thread.
using WindowOpenTest = std::function<bool(const QString& windowClass)>;

// Both are called on the UI thread. Without a poster, posted messages are dropped.
void SetMainWindowPoster(MainWindowPoster poster);
// Without a test of its own, a window counts as open when a visible top-level widget
// carries the window class in its "windowClass" property or as its object name.
void SetWindowOpenTest(WindowOpenTest test);

bool IsWindowOpen(const QString& windowClass);

// Posts `message` to the main window from any thread; it is delivered on the UI thread.
// When one of `unlessOpen` is open at delivery, the message is dropped.
void PostToMainWindow(int message, const QStringList& unlessOpen = {});

}  // namespace vobi
