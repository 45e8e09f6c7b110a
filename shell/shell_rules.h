#pragma once

// Decisions of the main window, the settings window and the book chooser that do not need
// a window: kept apart so they can be tested with plain values.

#include <QString>

namespace vobi {

// Timer 31 asks for push messages only around lunch and in the evening.
bool IsPushMessageHour(int hour);

// What the close button (or Esc) does.
enum class CloseAction { Ask, Hide, Exit };
// "ShowExit" 1 applies the stored "ExitStyle" (not 0: exit, 0: hide); otherwise the exit
// window asks.
CloseAction DecideCloseAction(int showExit, int exitStyle);

// A content list ("read/List.dll", "Listen/List.dll"): the book is listed ([book] <id> = 1)
// and the volume is not switched off ([<id>] <volume> != 1).
bool IsContentListed(const QString& listFile, int bookId, const QString& volumeName);

// Auto-start: an XDG autostart entry ($XDG_CONFIG_HOME/autostart/vobi.desktop) starting
// `program`. Returns whether the change took effect; traces "[Kapo clock] Run return ...".
bool SetAutoStartEntry(bool on, const QString& program);
// True when the autostart entry exists.
bool GetAutoStartStatus();
QString AutoStartEntryPath();

// The operating-system name used to choose a layout; there is no name for Linux, so the
// result is always false (and `name` empty), and the main window uses "skin.xml".
bool GetOsName(QString* name);

// Book chooser: 1 for a book named in book.ini [new], else 2 for one named in [hot], else 0.
int BookBadge(const QString& bookIni, const QString& bookName);
// The background picture of a book's volume tile ("" when the book has none).
QString BookPicture(const QString& bookName, const QString& volumeName);
// The image description of a volume's title strip ("" when the volume has none).
QString VolumeTitleStrip(const QString& volumeName);

}  // namespace vobi
