/*
 * Lets another process inspect and drive the program's windows over a local socket that carries
 * one JSON object per line. The server cuts the incoming bytes into lines and runs one request per
 * connection at a time from the event queue; ExecuteAutomationRequest finds the command and gives
 * it a callback for its answer. Commands look up their window and control afresh, then report on
 * them or send synthesised Qt mouse and key events. click, select and key answer before their
 * input is delivered, text answers afterwards, and wait may answer much later. The facts behind
 * the state command sit in a process-wide registry that works without a server.
 */
#include "ui/automation.h"

#include "platform/private_socket.h"
#include "platform/trace.h"
#include "ui/controls.h"
#include "ui/list.h"
#include "ui/window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <sys/stat.h>

#include <deque>
#include <map>

namespace vobi {

namespace {

using Reply = std::function<void(const QJsonObject&)>;

// ---------------------------------------------------------------- program facts

// The facts {"cmd":"state"} reports. They live for the whole process because their owners
// (pages and start-up code) register them through free functions, before any
// server listens and whether or not one ever does; the registry is therefore not a part of
// the server.
struct ProgramFacts {
    // A provider is called again for each state request, so whatever it captures must stay valid
    // until its field is removed or replaced.
    std::map<QString, std::function<QJsonValue()>> fields;
    std::deque<QString> sounds;  // the last kMaxSounds sound commands, oldest first
};
constexpr size_t kMaxSounds = 20;

// Built on first use, so registration works however early in start-up it happens.
ProgramFacts& Facts() {
    static ProgramFacts facts;
    return facts;
}

// ---------------------------------------------------------------- answers

QJsonObject Error(const QString& message) {
    QJsonObject o;
    o.insert(QStringLiteral("ok"), false);
    o.insert(QStringLiteral("error"), message);
    return o;
}

QJsonObject Ok() {
    QJsonObject o;
    o.insert(QStringLiteral("ok"), true);
    return o;
}

// A success answer carrying one field.
QJsonObject Ok(const QString& key, const QJsonValue& value) {
    QJsonObject o = Ok();
    o.insert(key, value);
    return o;
}

void Fail(const Reply& reply, const QString& message) {
    reply(Error(message));
}

QString UnknownWindow(const QString& label) {
    return QStringLiteral("unknown window: %1").arg(label);
}

QString UnknownControl(const QString& name) {
    return QStringLiteral("unknown control: %1").arg(name);
}

QString BlockedByModalError() {
    return QStringLiteral("window is disabled (a modal window is open above it)");
}

// ---------------------------------------------------------------- look-ups

WindowImplBase* ResolveWindow(const QJsonValue& w) {
    // A JSON number and a string of digits both name a window id, so 12 and "12" are the same
    // window. Other text is taken as a window class name, and a missing or empty value finds
    // nothing.
    if (w.isDouble()) {
        return WindowImplBase::FromId(w.toInt());
    }
    const QString s = w.toString();
    if (s.isEmpty()) {
        return nullptr;
    }
    bool isNumber = false;
    const int id = s.toInt(&isNumber);
    if (isNumber) {
        return WindowImplBase::FromId(id);
    }
    return WindowImplBase::FindWindowByClass(s);
}

// Names the window in error messages the way the request did; a missing "window" gives an empty
// label.
QString WindowLabel(const QJsonValue& w) {
    return w.isDouble() ? QString::number(w.toInt()) : w.toString();
}

// The control named `name`: the n-th of that name when `index` is given, else the first
// visible one, else the first.
CControlUI* ResolveControl(WindowImplBase* win, const QString& name, int index) {
    const auto all = win->GetManager().FindControls(name);
    if (all.empty()) {
        return nullptr;
    }
    // An explicit index is strict and counts hidden controls too: with three controls of the name,
    // index 2 gives the last one and index 3 gives null, with no fallback to a visible one.
    if (index >= 0) {
        return index < static_cast<int>(all.size()) ? all[static_cast<size_t>(index)] : nullptr;
    }
    for (CControlUI* c : all) {
        if (c->IsReallyVisible()) {
            return c;
        }
    }
    // A hidden control is still returned, so that a click can be refused as "hidden" rather than
    // "unknown" and wait can test for "visible" being false.
    return all.front();
}

// The keys written here are also the property names that wait accepts, through ControlProp, so
// renaming one changes both commands. "cursel" and "value" exist just for the control types that
// have them. `parent` is a position in the caller's list and is passed through unchanged.
QJsonObject ControlJson(CControlUI* c, int parent) {
    QJsonObject o;
    o.insert(QStringLiteral("name"), c->GetName());
    o.insert(QStringLiteral("class"), c->GetClass());
    o.insert(QStringLiteral("parent"), parent);
    const QRect r = c->GetPos();
    o.insert(QStringLiteral("x"), r.x());
    o.insert(QStringLiteral("y"), r.y());
    o.insert(QStringLiteral("w"), r.width());
    o.insert(QStringLiteral("h"), r.height());
    o.insert(QStringLiteral("visible"), c->IsReallyVisible());
    o.insert(QStringLiteral("enabled"), c->IsReallyEnabled());
    o.insert(QStringLiteral("text"), c->GetText());
    o.insert(QStringLiteral("tooltip"), c->GetToolTip());
    // The casts give null for other control types, so a plain control reports false for "checked"
    // and "selected" instead of lacking the keys.
    auto* option = dynamic_cast<COptionUI*>(c);
    auto* item = dynamic_cast<IListItemUI*>(c);
    o.insert(QStringLiteral("checked"), option && option->IsSelected());
    o.insert(QStringLiteral("selected"),
             (item && item->IsSelected()) || (option && option->IsSelected()));
    o.insert(QStringLiteral("focused"), c->IsFocused());
    if (auto* list = dynamic_cast<CListUI*>(c)) {
        o.insert(QStringLiteral("cursel"), list->GetCurSel());
    }
    if (auto* tab = dynamic_cast<CTabLayoutUI*>(c)) {
        o.insert(QStringLiteral("cursel"), tab->GetCurSel());
    }
    if (auto* progress = dynamic_cast<CProgressUI*>(c)) {
        o.insert(QStringLiteral("value"), progress->GetValue());
    }
    return o;
}

// Gives an undefined value when the control has no such property, for example "cursel" on
// something that is neither a list nor a tab layout; Wait relies on that. The -1 stands in for the
// parent index, which has no meaning outside a tree.
QJsonValue ControlProp(CControlUI* c, const QString& prop) {
    const QJsonObject o = ControlJson(c, -1);
    return o.value(prop);
}

QJsonObject WindowJson(WindowImplBase* w) {
    QJsonObject o;
    o.insert(QStringLiteral("id"), w->WindowId());
    o.insert(QStringLiteral("class"), w->GetWindowClassName());
    o.insert(QStringLiteral("caption"), w->GetCaption());
    // Without a host widget the empty rectangle makes position and size report as 0.
    const QRect r = w->GetHostWidget() ? w->GetHostWidget()->geometry() : QRect();
    o.insert(QStringLiteral("x"), r.x());
    o.insert(QStringLiteral("y"), r.y());
    o.insert(QStringLiteral("w"), r.width());
    o.insert(QStringLiteral("h"), r.height());
    o.insert(QStringLiteral("visible"), w->IsWindowVisible());
    o.insert(QStringLiteral("modal"), w->IsModal());
    o.insert(QStringLiteral("active"), w->GetHostWidget() && w->GetHostWidget()->isActiveWindow());
    return o;
}

// ---------------------------------------------------------------- synthesised input

// Scrolls every scrolling container above `c` so that it shows.
void MakeVisible(CControlUI* c) {
    // Walks the whole parent chain, from the inside out, because scrolling containers can be
    // nested: showing the control in the inner one does not help while the outer one has it
    // scrolled away.
    for (CControlUI* p = c->GetParent(); p; p = p->GetParent()) {
        CContainerUI* box = p->AsContainer();
        if (box && box->GetVerticalScrollBar()) {
            box->EnsureVisible(c);
        }
    }
}

// Takes `pt` in the host widget's coordinates and sends move, press and release to the child
// widget under it, or to the host when no visible child is there. sendEvent delivers directly, so
// the handlers have run by the time this returns.
void SendClick(WindowImplBase* win, QPoint pt) {
    QWidget* host = win->GetHostWidget();
    if (!host) {
        return;
    }
    QWidget* target = host->childAt(pt);
    QPoint local = pt;
    if (target && target->isVisible()) {
        // A child widget expects its own coordinates: for one at 100,40 in the host, a click at
        // 110,45 arrives as 10,5.
        local = target->mapFrom(host, pt);
    } else {
        target = host;
    }
    // A handler may delete the target, for instance by closing the window, so the pointer is
    // checked again before the next event is sent.
    QPointer<QWidget> guard(target);
    const QPointF global = target->mapToGlobal(QPointF(local));
    QMouseEvent move(QEvent::MouseMove, QPointF(local), global, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!guard) {
        return;
    }
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    if (!guard) {
        return;
    }
    // The release names the left button as its cause but reports no button as held, since Qt gives
    // the state after the event.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Prefers the focused widget, but just when it belongs to this window, because the application's
// focus may be in another one. Next comes the window's visible native edit, then the host.
QWidget* KeyTarget(WindowImplBase* win) {
    QWidget* host = win->GetHostWidget();
    QWidget* focus = QApplication::focusWidget();
    if (focus && host && (focus == host || host->isAncestorOf(focus))) {
        return focus;
    }
    QWidget* edit = win->GetManager().GetNativeEdit();
    if (edit && edit->isVisible()) {
        return edit;
    }
    return host;
}

void SendKey(QWidget* target, int key, Qt::KeyboardModifiers mods, const QString& text) {
    QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    // The press may have destroyed the target, as Escape closing a dialog would; the release is
    // then dropped.
    if (!guard) {
        return;
    }
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

bool ParseKey(const QString& name, int* key) {
    static const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
    bool ok = false;
    // The name is the Qt key constant without its prefix, and case matters: "Return", "F5" and "A"
    // are found, "a" is not. `key` stays untouched on failure.
    const int value = keys.keyToValue(("Key_" + name.toLatin1()).constData(), &ok);
    if (ok) {
        *key = value;
    }
    return ok;
}

// The text that goes with a key press. Qt's edit widgets insert this text, not the key code, so a
// letter without it would type nothing.
QString KeyText(int key, Qt::KeyboardModifiers mods) {
    // With Ctrl, Alt or Meta held the press is a shortcut and must not carry a character to
    // insert.
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return QString();
    }
    // Qt's letter codes are those of the capitals, so the lower-case form is worked out here:
    // Key_C gives "c", with Shift "C". This must come before the next test, whose range includes
    // the letters.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const QChar c(static_cast<char16_t>(u'a' + (key - Qt::Key_A)));
        return (mods & Qt::ShiftModifier) ? QString(c.toUpper()) : QString(c);
    }
    // For the other printable ASCII keys the code is the character itself. Shift does not change
    // it: key "1" with Shift still gives "1", and an exclamation mark is asked for as "Exclam".
    if ((key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)) {
        return QString(QChar(static_cast<char16_t>(key)));
    }
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QStringLiteral("\r");
        case Qt::Key_Backspace:
            return QStringLiteral("\b");
        case Qt::Key_Tab:
            return QStringLiteral("\t");
        case Qt::Key_Escape:
            return QStringLiteral("\x1b");
        default:
            return QString();
    }
}

// A window whose host widget is disabled has a modal window open above it and takes no input.
bool BlockedByModal(WindowImplBase* win) {
    return win->GetHostWidget() && !win->GetHostWidget()->isEnabled();
}

// True when the control can take a click; otherwise answers why and returns false.
bool Clickable(WindowImplBase* win, CControlUI* c, const Reply& reply) {
    // The first obstacle found is the one reported. After false the request has been answered, so
    // the caller must return without replying again.
    if (!c->IsReallyVisible()) {
        Fail(reply, QStringLiteral("control is hidden: %1").arg(c->GetName()));
        return false;
    }
    if (!c->IsReallyEnabled()) {
        Fail(reply, QStringLiteral("control is disabled: %1").arg(c->GetName()));
        return false;
    }
    if (!win->IsWindowVisible()) {
        Fail(reply, QStringLiteral("window is hidden"));
        return false;
    }
    if (BlockedByModal(win)) {
        Fail(reply, BlockedByModalError());
        return false;
    }
    return true;
}

// Where to click a control: the middle of its part inside the window and its scrolling
// parents.
QPoint ClickPoint(WindowImplBase* win, CControlUI* c) {
    MakeVisible(c);
    // Scrolling moves the control, so the layout has to be brought up to date before its position
    // is read.
    win->GetManager().UpdateLayout();
    QRect r = c->GetPos();
    for (CControlUI* p = c->GetParent(); p; p = p->GetParent()) {
        // Cuts off what the parents hide. An item at y 90 to 129 in a list that ends at y 99 keeps
        // 90 to 99, so the click lands at y 94 in the list; the middle of the whole item, 109,
        // would miss it.
        r &= p->GetPos();
    }
    // With no part showing, the control's own middle is used, so there is still a point to return.
    if (r.isEmpty()) {
        r = c->GetPos();
    }
    return r.center();
}

// Runs `action` after the answer is written, outside the socket's call stack, so that an
// action that opens a modal window does not hold the answer back.
void Later(std::function<void()> action) {
    QTimer::singleShot(0, qApp, std::move(action));
}

// Clicks `pt` of the window after the answer is written, when the window is still there.
void ClickLater(WindowImplBase* win, QPoint pt) {
    // Captures the id and not the pointer, because the window can be closed and deleted before the
    // timer fires; the look-up then finds nothing and the click is dropped.
    Later([windowId = win->WindowId(), pt]() {
        if (WindowImplBase* w = WindowImplBase::FromId(windowId)) {
            SendClick(w, pt);
        }
    });
}

// ---------------------------------------------------------------- request targets

// The window the request's "window" names, its layout brought up to date; answers
// "unknown window" and returns null when there is none.
WindowImplBase* TargetWindow(const QJsonObject& req, const Reply& reply) {
    const QJsonValue w = req.value(QStringLiteral("window"));
    WindowImplBase* win = ResolveWindow(w);
    if (!win) {
        Fail(reply, UnknownWindow(WindowLabel(w)));
        return nullptr;
    }
    win->GetManager().UpdateLayout();
    return win;
}

QString ControlName(const QJsonObject& req) {
    return req.value(QStringLiteral("control")).toString();
}

// The control the request's "control" names in `win` (see ResolveControl for `index`);
// answers "unknown control" and returns null when there is none.
CControlUI* TargetControl(WindowImplBase* win, const QJsonObject& req, int index,
                          const Reply& reply) {
    CControlUI* c = ResolveControl(win, ControlName(req), index);
    if (!c) {
        Fail(reply, UnknownControl(ControlName(req)));
    }
    return c;
}

// ---------------------------------------------------------------- commands

void Windows(const QJsonObject& /*req*/, const Reply& reply) {
    QJsonArray list;
    for (WindowImplBase* w : WindowImplBase::AllWindows()) {
        list.append(WindowJson(w));
    }
    reply(Ok(QStringLiteral("windows"), list));
}

void State(const QJsonObject& /*req*/, const Reply& reply) {
    QJsonArray sounds;
    for (const QString& s : Facts().sounds) {
        sounds.append(s);
    }
    QJsonObject o = Ok(QStringLiteral("sounds"), sounds);
    // The fields are added after "ok" and "sounds", so a provider registered under one of those
    // names replaces that entry.
    for (const auto& [key, provider] : Facts().fields) {
        o.insert(key, provider());
    }
    reply(o);
}

// Checks the condition now and every 20 ms until it holds or the time is up; a window or
// control that is missing is waited for like any other condition.
void Wait(const QJsonObject& req, const Reply& reply) {
    // The values are copied out of the request because the later checks run after this call has
    // returned and the request object is gone.
    const QJsonValue w = req.value(QStringLiteral("window"));
    const QString control = ControlName(req);
    // Without "prop" and "value" the wait is for the control to become visible. When no control is
    // named, the wait is for the window to be visible and both settings are ignored.
    const QString prop = req.value(QStringLiteral("prop")).toString(QStringLiteral("visible"));
    const QJsonValue value = req.contains(QStringLiteral("value"))
                                 ? req.value(QStringLiteral("value"))
                                 : QJsonValue(true);
    const int index = req.value(QStringLiteral("index")).toInt(-1);
    const int timeout = req.value(QStringLiteral("timeout_ms")).toInt(5000);
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    auto check = std::make_shared<std::function<void()>>();
    // The function holds itself only weakly; the pending timer holds it strongly.
    const std::weak_ptr<std::function<void()>> weak = check;
    *check = [=]() {
        // Keeps the reason this attempt failed; the timeout answer quotes the one from the last
        // attempt.
        QString why;
        WindowImplBase* win = ResolveWindow(w);
        if (!win) {
            why = UnknownWindow(WindowLabel(w));
        } else if (control.isEmpty()) {
            if (win->IsWindowVisible()) {
                reply(Ok(QStringLiteral("window"), WindowJson(win)));
                return;
            }
            why = QStringLiteral("window is not visible: %1").arg(WindowLabel(w));
        } else {
            win->GetManager().UpdateLayout();
            CControlUI* c = ResolveControl(win, control, index);
            if (!c) {
                why = UnknownControl(control);
            } else {
                const QJsonValue now = ControlProp(c, prop);
                // An unknown property is answered at once, as waiting out the time would just hide
                // a misspelt name.
                if (now.isUndefined()) {
                    Fail(reply, QStringLiteral("unknown property: %1").arg(prop));
                    return;
                }
                // The JSON types must match as well: true does not equal the text "true", nor 2
                // the text "2".
                if (now == value) {
                    reply(Ok(QStringLiteral("value"), now));
                    return;
                }
                // QJsonDocument writes arrays and objects, not bare values, so the value is
                // wrapped in an array and appears in brackets, as in "list.cursel is [-1]".
                why = QStringLiteral("%1.%2 is %3")
                          .arg(control, prop,
                               QString::fromUtf8(
                                   QJsonDocument(QJsonArray{now}).toJson(QJsonDocument::Compact)));
            }
        }
        // The time is tested after the condition, so a timeout of 0 still makes one check, and a
        // condition that comes true by the last check succeeds.
        if (elapsed->elapsed() >= timeout) {
            Fail(reply, QStringLiteral("timeout after %1 ms: %2").arg(timeout).arg(why));
            return;
        }
        // lock() succeeds here because the function is held while it runs: by `check` in Wait the
        // first time, by the timer's own lambda later. A strong capture inside the function would
        // be a cycle and leak. When a check answers and sets no new timer, the last holder goes
        // and the function is freed.
        QTimer::singleShot(20, qApp, [self = weak.lock()]() {
            if (self) {
                (*self)();
            }
        });
    };
    (*check)();
}

// Every control of the window, parents before children; "parent" is the index of the
// parent's entry, -1 for the root.
void Tree(const QJsonObject& req, const Reply& reply) {
    WindowImplBase* win = TargetWindow(req, reply);
    if (!win) {
        return;
    }
    QJsonArray controls;
    // Maps a control to its position in the array. Since a parent is entered before its children,
    // looking up the parent gives its index: the root gets -1, its first child 0, and that child's
    // own child 1.
    std::map<const CControlUI*, int> index;
    if (CControlUI* root = win->GetManager().GetRoot()) {
        root->Visit([&](CControlUI* c) {
            auto it = index.find(c->GetParent());
            const int parent = it == index.end() ? -1 : it->second;
            // Must be stored before the append, while the array's size is still the index the new
            // entry will get.
            index[c] = static_cast<int>(controls.size());
            controls.append(ControlJson(c, parent));
            return true;
        });
    }
    reply(Ok(QStringLiteral("controls"), controls));
}

void Click(const QJsonObject& req, const Reply& reply) {
    WindowImplBase* win = TargetWindow(req, reply);
    if (!win) {
        return;
    }
    CControlUI* c = TargetControl(win, req, req.value(QStringLiteral("index")).toInt(-1), reply);
    if (!c || !Clickable(win, c, reply)) {
        return;
    }
    const QPoint pt = ClickPoint(win, c);
    // The answer says that the click is queued, not that it has taken effect; a client that needs
    // the result follows up with wait.
    reply(Ok());
    ClickLater(win, pt);
}

// Clicks item "index" of a list; here "index" names the item, not the n-th list of that name.
void Select(const QJsonObject& req, const Reply& reply) {
    WindowImplBase* win = TargetWindow(req, reply);
    if (!win) {
        return;
    }
    // -1 picks the list by name alone, because the request's "index" is used up by the item.
    CControlUI* c = TargetControl(win, req, -1, reply);
    if (!c) {
        return;
    }
    auto* list = dynamic_cast<CListUI*>(c);
    if (!list) {
        Fail(reply, QStringLiteral("not a list: %1").arg(ControlName(req)));
        return;
    }
    const int index = req.value(QStringLiteral("index")).toInt(-1);
    CControlUI* item = list->GetItemAt(index);
    if (!item) {
        Fail(reply, QStringLiteral("no item %1 in %2 (%3 items)")
                        .arg(index)
                        .arg(ControlName(req))
                        .arg(list->GetCount()));
        return;
    }
    // Tests the item and not the list, since a disabled item in an enabled list cannot be chosen.
    if (!Clickable(win, item, reply)) {
        return;
    }
    const QPoint pt = ClickPoint(win, item);
    reply(Ok());
    ClickLater(win, pt);
}

// Clicks into the edit box, selects everything and types the new text; answers the text the
// box then holds.
void Text(const QJsonObject& req, const Reply& reply) {
    WindowImplBase* win = TargetWindow(req, reply);
    if (!win) {
        return;
    }
    CControlUI* c = TargetControl(win, req, -1, reply);
    if (!c || !Clickable(win, c, reply)) {
        return;
    }
    const QPoint pt = ClickPoint(win, c);
    auto* edit = dynamic_cast<CEditUI*>(c);
    auto* rich = dynamic_cast<CRichEditUI*>(c);
    if (!edit && !rich) {
        Fail(reply, QStringLiteral("not an edit box: %1").arg(ControlName(req)));
        return;
    }
    const QString text = req.value(QStringLiteral("text")).toString();
    // Clicks directly instead of through ClickLater, because the native edit widget fetched below
    // may exist only once the click has been handled.
    SendClick(win, pt);
    QWidget* target = nullptr;
    if (edit) {
        target = edit->GetNativeEdit();
    } else {
        target = rich->GetNativeEdit();
    }
    if (!target) {
        Fail(reply, QStringLiteral("edit box did not open: %1").arg(ControlName(req)));
        return;
    }
    target->setFocus(Qt::OtherFocusReason);
    // Ctrl+A and Backspace remove the old content through the widget's own key handling; with an
    // empty "text" the command therefore just clears the box.
    SendKey(target, Qt::Key_A, Qt::ControlModifier, QString());
    SendKey(target, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    // Sends a press and release for each UTF-16 unit. Key code 0 is enough because the widget
    // inserts the event's text; a line break is sent as Return, so "ab" plus a line break makes
    // three key presses.
    for (const QChar ch : text) {
        if (ch == u'\n') {
            SendKey(target, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        } else {
            SendKey(target, 0, Qt::NoModifier, QString(ch));
        }
    }
    // Reads the text back from the control, so the client sees what the box accepted, which may
    // differ from what was sent.
    reply(Ok(QStringLiteral("text"), c->GetText()));
}

// Reads "modifiers" into `mods`; answers the first unknown name and returns false.
bool ParseModifiers(const QJsonArray& names, Qt::KeyboardModifiers* mods, const Reply& reply) {
    for (const QJsonValue& m : names) {
        // Case does not matter here, unlike in key names. An entry that is not a string reads as
        // empty and is refused as unknown; a request without "modifiers" gives an empty array and
        // so no modifiers.
        const QString s = m.toString().toLower();
        if (s == u"ctrl" || s == u"control") {
            *mods |= Qt::ControlModifier;
        } else if (s == u"shift") {
            *mods |= Qt::ShiftModifier;
        } else if (s == u"alt") {
            *mods |= Qt::AltModifier;
        } else if (s == u"meta") {
            *mods |= Qt::MetaModifier;
        } else {
            Fail(reply, QStringLiteral("unknown modifier: %1").arg(s));
            return false;
        }
    }
    return true;
}

void Key(const QJsonObject& req, const Reply& reply) {
    WindowImplBase* win = TargetWindow(req, reply);
    if (!win) {
        return;
    }
    int key = 0;
    const QString keyName = req.value(QStringLiteral("key")).toString();
    if (!ParseKey(keyName, &key)) {
        Fail(reply, QStringLiteral("unknown key: %1").arg(keyName));
        return;
    }
    Qt::KeyboardModifiers mods;
    if (!ParseModifiers(req.value(QStringLiteral("modifiers")).toArray(), &mods, reply)) {
        return;
    }
    if (BlockedByModal(win)) {
        Fail(reply, BlockedByModalError());
        return;
    }
    reply(Ok());
    // The receiving widget is chosen when the key is sent, not when it is asked for, so a focus
    // change in between is respected.
    Later([windowId = win->WindowId(), key, mods]() {
        if (WindowImplBase* w = WindowImplBase::FromId(windowId)) {
            SendKey(KeyTarget(w), key, mods, KeyText(key, mods));
        }
    });
}

void Screenshot(const QJsonObject& req, const Reply& reply) {
    WindowImplBase* win = TargetWindow(req, reply);
    if (!win) {
        return;
    }
    const QString path = req.value(QStringLiteral("path")).toString();
    // A relative path would depend on the program's working folder, which the client does not
    // know.
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        Fail(reply, QStringLiteral("path must be an absolute file path"));
        return;
    }
    QWidget* host = win->GetHostWidget();
    // Draws the widget into a picture and writes PNG whatever the file extension; the answer
    // follows once the file is saved, so the client can open it straight away.
    if (!host || !host->grab().save(path, "PNG")) {
        Fail(reply, QStringLiteral("cannot write %1").arg(path));
        return;
    }
    reply(Ok(QStringLiteral("path"), path));
}

// A full repaint of the window, now; answers how long it took.
void Repaint(const QJsonObject& req, const Reply& reply) {
    WindowImplBase* win = TargetWindow(req, reply);
    if (!win) {
        return;
    }
    QWidget* host = win->GetHostWidget();
    QElapsedTimer timer;
    timer.start();
    if (host) {
        // repaint() paints before it returns, whereas update() would merely queue the work and
        // leave nothing to measure. Qt skips it for a hidden widget, so the time is then close to
        // 0.
        host->repaint();
    }
    reply(Ok(QStringLiteral("ms"), static_cast<double>(timer.nsecsElapsed()) / 1e6));
}

struct Command {
    QStringView name;
    // A command must call `reply` exactly once, now or later. The connection stays busy until
    // then, so a path without an answer would block the client's further requests.
    void (*run)(const QJsonObject& req, const Reply& reply);
};

constexpr Command kCommands[] = {
    {u"windows", Windows}, {u"tree", Tree},   {u"click", Click}, {u"select", Select},
    {u"text", Text},       {u"key", Key},     {u"wait", Wait},   {u"screenshot", Screenshot},
    {u"repaint", Repaint}, {u"state", State},
};

const Command* FindCommand(const QString& name) {
    for (const Command& c : kCommands) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

}  // namespace

// An empty function removes the field; registering a name again replaces its provider.
void SetAutomationStateField(const QString& key, std::function<QJsonValue()> provider) {
    if (provider) {
        Facts().fields[key] = std::move(provider);
    } else {
        Facts().fields.erase(key);
    }
}

// Adds first and then trims from the front, so the 21st command pushes out the oldest.
void RecordAutomationSound(const QString& command) {
    auto& s = Facts().sounds;
    s.push_back(command);
    while (s.size() > kMaxSounds) {
        s.pop_front();
    }
}

void ExecuteAutomationRequest(const QJsonObject& req,
                              std::function<void(const QJsonObject&)> replyIn) {
    // The request's "id" is copied into the callback and returned with the answer, whatever its
    // JSON type, so a client can match the two. A request without one gets an answer without one.
    // The callback owns its data because wait may call it long after `req` is gone.
    const QJsonValue requestId = req.value(QStringLiteral("id"));
    const Reply reply = [replyIn = std::move(replyIn), requestId](QJsonObject o) {
        if (!requestId.isUndefined()) {
            o.insert(QStringLiteral("id"), requestId);
        }
        replyIn(o);
    };
    // A "cmd" that is not a string reads as empty and is reported as missing.
    const QString cmd = req.value(QStringLiteral("cmd")).toString();
    if (const Command* command = FindCommand(cmd)) {
        command->run(req, reply);
        return;
    }
    Fail(reply, cmd.isEmpty() ? QStringLiteral("missing cmd")
                              : QStringLiteral("unknown command: %1").arg(cmd));
}

// ---------------------------------------------------------------- server

class AutomationServer : public QObject {
public:
    // Clears a stale socket, opens the new one and then starts accepting clients. The path is
    // stored as the caller gave it, not in its resolved form, because StartAutomationServer
    // compares it with its own argument.
    bool Listen(const QString& path, QString* error) {
        const QString file = LocalSocketPath(path);
        if (!ClearSocketPath(file, error)) {
            return false;
        }
        const int fd = ListenOnPrivateSocket(file, error);
        if (fd < 0) {
            return false;
        }
        // The descriptor already listens; Qt just takes over accepting connections on it.
        server_.listen(fd);
        path_ = path;
        connect(&server_, &QLocalServer::newConnection, this, [this]() {
            // One signal may stand for several waiting clients, so the queue is emptied.
            while (QLocalSocket* s = server_.nextPendingConnection()) {
                // Shared by the socket's read handler and the requests in progress. It outlives a
                // disconnected socket while a request still holds it, and the QPointer inside then
                // turns null.
                auto conn = std::make_shared<Connection>();
                conn->socket = s;
                connect(s, &QLocalSocket::readyRead, this, [this, conn]() { Read(conn); });
                connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        return true;
    }

    const QString& Path() const { return path_; }

private:
    // The path may hold only a socket that nobody listens on any more (left by a copy that
    // ended without cleaning up); that one is removed. Anything else stays as it is.
    static bool ClearSocketPath(const QString& path, QString* error) {
        // lstat looks at a symbolic link itself, so a link counts as "not a socket" and is left
        // alone, even when it points to one.
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            return true;  // nothing there
        }
        QString reason;
        if (!S_ISSOCK(st.st_mode)) {
            reason = QStringLiteral("the path exists and is not a socket");
        } else {
            // A leftover socket file refuses the connection, while a live listener accepts it; up
            // to 200 ms are allowed to tell the two apart.
            QLocalSocket probe;
            probe.connectToServer(path);
            if (probe.waitForConnected(200)) {
                reason = QStringLiteral("another program listens on the socket");
            } else {
                QFile::remove(path);
                return true;
            }
        }
        if (error) {
            *error = reason;
        }
        return false;
    }

    struct Connection {
        QPointer<QLocalSocket> socket;
        // Bytes after the last line break, the start of a request that has not fully arrived.
        QByteArray buffer;
        // Complete requests waiting for their turn, oldest first.
        std::deque<QByteArray> lines;
        // Set from taking a line until its answer is written, which keeps answers in request order
        // even when a wait lasts for seconds.
        bool busy = false;
    };

    void Read(const std::shared_ptr<Connection>& conn) {
        if (!conn->socket) {
            return;
        }
        // One read may bring part of a line or several lines. If half a request arrives, it stays
        // in the buffer; when the rest comes together with a second request, both go into the
        // queue.
        conn->buffer += conn->socket->readAll();
        qsizetype nl;
        while ((nl = conn->buffer.indexOf('\n')) >= 0) {
            // trimmed() also removes a carriage return, and blank lines are skipped without an
            // answer.
            QByteArray line = conn->buffer.left(nl).trimmed();
            conn->buffer.remove(0, nl + 1);
            if (!line.isEmpty()) {
                conn->lines.push_back(line);
            }
        }
        // The limit of 1048576 bytes applies to the unfinished line, as the complete ones have
        // been taken out above. This error is written at once, without an "id" and ahead of
        // requests still waiting.
        if (conn->buffer.size() > 1024 * 1024) {
            conn->buffer.clear();
            Write(conn, Error(QStringLiteral("request line too long")));
        }
        Next(conn);
    }

    void Next(const std::shared_ptr<Connection>& conn) {
        if (conn->busy || conn->lines.empty()) {
            return;
        }
        // Set before the timer is started; otherwise a read arriving in the meantime would start a
        // second request alongside this one.
        conn->busy = true;
        const QByteArray line = conn->lines.front();
        conn->lines.pop_front();
        // Requests run from the event queue, in order with the input they synthesise.
        QTimer::singleShot(0, this, [this, conn, line]() {
            QJsonParseError err;
            const QJsonDocument doc = QJsonDocument::fromJson(line, &err);
            auto done = [this, conn](const QJsonObject& answer) {
                Write(conn, answer);
                conn->busy = false;
                // Next queues the following request instead of running it, which adds a second
                // step. A click queued right after its own answer is therefore delivered before
                // the following request runs.
                QTimer::singleShot(0, this, [this, conn]() { Next(conn); });
            };
            if (err.error != QJsonParseError::NoError || !doc.isObject()) {
                // Bad input also goes through `done`, so the requests behind it are still served.
                // Valid JSON such as [1] is refused as "not a JSON object".
                done(Error(QStringLiteral("bad request: %1")
                               .arg(err.error != QJsonParseError::NoError
                                        ? err.errorString()
                                        : QStringLiteral("not a JSON object"))));
                return;
            }
            ExecuteAutomationRequest(doc.object(), done);
        });
    }

    void Write(const std::shared_ptr<Connection>& conn, const QJsonObject& answer) {
        // The client has gone: the answer is dropped, but the caller still clears `busy` and the
        // queued requests still run.
        if (!conn->socket) {
            return;
        }
        // Compact JSON escapes line breaks inside strings, so the one added here marks the end of
        // the answer.
        conn->socket->write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n');
        conn->socket->flush();
    }

    QLocalServer server_;
    QString path_;
};

namespace {
// The one server of the process. VOBI_AUTOMATION names a single socket for the whole program,
// and start-up code starts it through a free function with no object to keep it in, so the
// module holds it.
std::unique_ptr<AutomationServer>& Server() {
    static std::unique_ptr<AutomationServer> server;
    return server;
}
}  // namespace

bool StartAutomationServer(const QString& path, QString* error) {
    // The old server has to go first, or the probe in ClearSocketPath would find it listening and
    // refuse the path. With a different path it stays until the new one listens, and so survives a
    // failed start.
    if (Server() && Server()->Path() == path) {
        Server().reset();  // this process's own socket is replaced, not refused
    }
    auto server = std::make_unique<AutomationServer>();
    // Collected locally so that the log gets the reason even when the caller passes no `error`.
    QString err;
    if (!server->Listen(path, &err)) {
        if (error) {
            *error = err;
        }
        const QString line = QStringLiteral("automation: cannot listen on %1: %2").arg(path, err);
        DebugTrace(line);
        AppendLog(line);
        return false;
    }
    Server() = std::move(server);
    DebugTrace(QStringLiteral("automation: listening on %1").arg(path));
    return true;
}

// Deleting the server closes the socket and its client connections; with no server running this
// does nothing.
void StopAutomationServer() {
    Server().reset();
}

// An unset or empty variable counts as success, so false means that a socket was asked for and
// could not be opened.
bool StartAutomationFromEnvironment() {
    const QString path = qEnvironmentVariable("VOBI_AUTOMATION");
    if (path.isEmpty()) {
        return true;
    }
    return StartAutomationServer(path);
}

}  // namespace vobi
