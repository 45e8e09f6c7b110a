/*
 * Registers key combinations that post msg::kHotKey to a window. On X11 the key is grabbed from
 * the server and HotKeyFilter picks its presses out of the native events; elsewhere, or when the
 * grab fails, a QShortcut serves while the program is active. Both ways post the same id and key
 * values. Keys() holds the registrations of all windows until UnregisterHotKeys removes a window's
 * own.
 */
#include "ui/hotkey.h"

#include "platform/trace.h"
#include "ui/window.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>

#include <vector>

#ifdef VOBI_HAVE_X11
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
#endif

namespace vobi {

namespace {

struct HotKey {
    int windowId;
    // Only compared, to find a window's entries in UnregisterHotKeys; messages go by windowId.
    WindowImplBase* window;
    int id;
    int key;
    Qt::KeyboardModifiers modifiers;
    // Stays 0 when no grab was tried; UngrabX11 then has nothing to do.
    unsigned keycode = 0;
    unsigned x11Modifiers = 0;
    // The host widget is its parent; the QPointer turns null if the widget deletes it first.
    QPointer<QShortcut> shortcut;
};

std::vector<HotKey>& Keys() {
    static std::vector<HotKey> keys;
    return keys;
}

void Deliver(const HotKey& k) {
    WindowImplBase::PostMessageTo(k.windowId, msg::kHotKey, static_cast<std::uintptr_t>(k.id),
                                  static_cast<std::intptr_t>(k.key | k.modifiers.toInt()));
}

#ifdef VOBI_HAVE_X11
Display* X11Display() {
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        return x11->display();
    }
    return nullptr;
}

// XGrabKey reports failure later, through the error handler and not by its result; Xlib's default
// handler would end the program.
bool g_grabFailed = false;
int OnGrabError(Display*, XErrorEvent*) {
    g_grabFailed = true;
    return 0;
}

// Letters and digits run without gaps in both sets, so an offset is enough: Key_C is 2 past Key_A
// and gives XK_a + 2, which is XK_c. A key not covered here gives NoSymbol, and RegisterHotKey
// falls back to a shortcut.
unsigned long KeySymFor(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return XK_a + static_cast<unsigned long>(key - Qt::Key_A);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return XK_0 + static_cast<unsigned long>(key - Qt::Key_0);
    }
    switch (key) {
        case Qt::Key_Equal:
            return XK_equal;
        case Qt::Key_Plus:
            return XK_plus;
        case Qt::Key_Minus:
            return XK_minus;
        default:
            return NoSymbol;
    }
}

unsigned X11Modifiers(Qt::KeyboardModifiers m) {
    unsigned x = 0;
    if (m & Qt::ControlModifier)
        x |= ControlMask;
    if (m & Qt::ShiftModifier)
        x |= ShiftMask;
    if (m & Qt::AltModifier)
        x |= Mod1Mask;
    if (m & Qt::MetaModifier)
        x |= Mod4Mask;
    return x;
}

// Caps Lock and Num Lock must not stop a hot key.
const unsigned kLockCombos[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

class HotKeyFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        auto* ev = static_cast<xcb_generic_event_t*>(message);
        // The top bit only marks events sent by a client, so it is masked off.
        if ((ev->response_type & ~0x80) != XCB_KEY_PRESS) {
            return false;
        }
        auto* kp = reinterpret_cast<xcb_key_press_event_t*>(ev);
        // The stored modifiers never hold the lock keys, so they are taken out here too: Ctrl with
        // Num Lock on compares as ControlMask alone.
        const unsigned state = kp->state & ~(LockMask | Mod2Mask);
        for (const HotKey& k : Keys()) {
            if (k.keycode == kp->detail && k.x11Modifiers == state) {
                Deliver(k);
                return true;
            }
        }
        return false;
    }
};

bool GrabX11(HotKey& k) {
    Display* d = X11Display();
    if (!d) {
        return false;
    }
    static HotKeyFilter* filter = nullptr;
    if (!filter) {
        filter = new HotKeyFilter;
        qApp->installNativeEventFilter(filter);
    }
    const unsigned long sym = KeySymFor(k.key);
    if (sym == NoSymbol) {
        return false;
    }
    k.keycode = XKeysymToKeycode(d, sym);
    k.x11Modifiers = X11Modifiers(k.modifiers);
    if (k.keycode == 0) {
        return false;
    }
    g_grabFailed = false;
    auto old = XSetErrorHandler(OnGrabError);
    // A grab matches its modifiers exactly, so each lock state needs one of its own.
    for (unsigned lock : kLockCombos) {
        XGrabKey(d, static_cast<int>(k.keycode), k.x11Modifiers | lock, DefaultRootWindow(d), True,
                 GrabModeAsync, GrabModeAsync);
    }
    // Waits until the server has handled all the grabs. Were the old handler put back earlier, a
    // late error would go to it and g_grabFailed would stay false.
    XSync(d, False);
    XSetErrorHandler(old);
    return !g_grabFailed;
}

void UngrabX11(const HotKey& k) {
    Display* d = X11Display();
    if (!d || k.keycode == 0) {
        return;
    }
    for (unsigned lock : kLockCombos) {
        XUngrabKey(d, static_cast<int>(k.keycode), k.x11Modifiers | lock, DefaultRootWindow(d));
    }
    // Xlib buffers requests; without the flush the key could stay grabbed until later traffic.
    XFlush(d);
}
#endif

}  // namespace

bool HotKeysAreGlobal() {
#ifdef VOBI_HAVE_X11
    return QGuiApplication::platformName() == u"xcb" && X11Display() != nullptr;
#else
    return false;
#endif
}

// Fails only without a window or host widget; true does not tell whether the key also works
// outside the program.
bool RegisterHotKey(WindowImplBase* window, int id, int key, Qt::KeyboardModifiers modifiers) {
    if (!window || !window->GetHostWidget()) {
        return false;
    }
    HotKey k{window->WindowId(), window, id, key, modifiers, 0, 0, nullptr};
#ifdef VOBI_HAVE_X11
    if (HotKeysAreGlobal()) {
        if (GrabX11(k)) {
            Keys().push_back(k);
            return true;
        }
        AppendLog(QStringLiteral("hot key %1 could not be grabbed (another program holds it)")
                      .arg(QKeySequence(key | modifiers.toInt()).toString()));
    }
#endif
    // Not X11, or the grab failed: a shortcut that works while the program is active.
    auto* sc = new QShortcut(QKeySequence(key | modifiers.toInt()), window->GetHostWidget());
    sc->setContext(Qt::ApplicationShortcut);
    const int windowId = k.windowId;
    QObject::connect(sc, &QShortcut::activated, sc, [windowId, id, key, modifiers]() {
        WindowImplBase::PostMessageTo(windowId, msg::kHotKey, static_cast<std::uintptr_t>(id),
                                      static_cast<std::intptr_t>(key | modifiers.toInt()));
    });
    k.shortcut = sc;
    Keys().push_back(k);
    AppendLog(QStringLiteral("hot key %1: no global key grab on this desktop (%2), using an "
                             "application shortcut")
                  .arg(QKeySequence(key | modifiers.toInt()).toString(),
                       QGuiApplication::platformName()));
    return true;
}

void UnregisterHotKeys(WindowImplBase* window) {
    auto& keys = Keys();
    for (auto it = keys.begin(); it != keys.end();) {
        if (it->window == window) {
#ifdef VOBI_HAVE_X11
            UngrabX11(*it);
#endif
            // Null for a grabbed key, where delete does nothing.
            delete it->shortcut.data();
            it = keys.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace vobi
