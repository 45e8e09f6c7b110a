#pragma once

// Basic types shared by the whole UI library: message numbers, notifications, input
// events, text style flags and the small value parsers used by attributes.

#include <QColor>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace vobi {

class CControlUI;

// Window message numbers. Custom messages of the program (1025, 1030, ...) are numbers of
// kMsgUser and above; the library itself sends only the ones below.
namespace msg {
constexpr unsigned kClose = 0x0010;    // the user or the system asks to close the window
constexpr unsigned kKeyDown = 0x0100;  // wParam: Qt::Key, lParam: Qt::KeyboardModifiers
constexpr unsigned kChar = 0x0102;     // wParam: first UTF-16 unit of the typed text
constexpr unsigned kCommand = 0x0111;  // wParam: command id (menus)
constexpr unsigned kTimer = 0x0113;    // wParam: timer id
constexpr unsigned kHotKey = 0x0312;   // wParam: hot-key id, lParam: Qt key | modifiers
constexpr unsigned kUser = 0x0400;     // 1024: first custom message number
}  // namespace msg

// Text style flags (the values of the classic drawing flags, so "text style 0" means
// left/top aligned, several lines).
namespace textstyle {
constexpr unsigned kLeft = 0x0000;
constexpr unsigned kTop = 0x0000;
constexpr unsigned kCenter = 0x0001;
constexpr unsigned kRight = 0x0002;
constexpr unsigned kVCenter = 0x0004;
constexpr unsigned kBottom = 0x0008;
constexpr unsigned kWordBreak = 0x0010;
constexpr unsigned kSingleLine = 0x0020;
constexpr unsigned kNoPrefix = 0x0800;
constexpr unsigned kEndEllipsis = 0x8000;
}  // namespace textstyle

// A notification from a control to the window's notifiers.
// Types: "windowinit", "click", "selectchanged", "itemselect" (sender: the list, wParam:
// new index, lParam: old index), "itemclick" (sender: the list element), "killfocus",
// "setfocus", "textchanged", "return", "tab", "timer", "menu", "scroll".
struct TNotifyUI {
    QString sType;
    CControlUI* pSender = nullptr;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    QPoint ptMouse;
};

class INotifyUI {
public:
    virtual ~INotifyUI() = default;
    virtual void Notify(TNotifyUI& msg) = 0;
};

// Input events delivered to controls.
enum class UIEvent {
    MouseMove,
    MouseLeave,
    MouseEnter,
    MouseHover,
    ButtonDown,
    ButtonUp,
    DblClick,
    RButtonDown,
    ScrollWheel,
    KeyDown,
    Char,
    SetFocus,
    KillFocus,
    Timer,
};

struct TEventUI {
    UIEvent type = UIEvent::MouseMove;
    CControlUI* pSender = nullptr;
    QPoint ptMouse;
    int key = 0;         // Qt::Key for KeyDown, timer id for Timer
    int modifiers = 0;   // Qt::KeyboardModifiers
    int wheelDelta = 0;  // positive: away from the user (scroll up)
    QString text;        // typed text for Char
};

// Attribute value parsers. Bad input gives the fallback, never an exception.
QColor ParseColor(const QString& value, const QColor& fallback = QColor());
QRect ParseRect(const QString& value, bool* ok = nullptr);        // "l,t,r,b"
QMargins ParseMargins(const QString& value, bool* ok = nullptr);  // "l,t,r,b"
QSize ParseSize(const QString& value, bool* ok = nullptr);        // "w,h"
// One layout number (a width, a padding, a scroll position): the integer, kept within
// +-2^20 like the numbers above; 0 when it is not a number.
int ParseLayoutInt(const QString& value);
bool ParseBool(const QString& value);  // "true"/"1"
// 'name="v" other='w'' into pairs, in order; parsing stops at the first malformed pair.
std::vector<std::pair<QString, QString>> ParseAttributeList(const QString& list);

}  // namespace vobi
