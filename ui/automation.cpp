#include "ui/automation.h"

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

// ---------------------------------------------------------------- state fields

std::map<QString, std::function<QJsonValue()>>& StateFields() {
    static std::map<QString, std::function<QJsonValue()>> fields;
    return fields;
}

std::deque<QString>& Sounds() {
    static std::deque<QString> sounds;
    return sounds;
}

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

// ---------------------------------------------------------------- look-ups

WindowImplBase* ResolveWindow(const QJsonValue& w) {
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
    if (index >= 0) {
        return index < static_cast<int>(all.size()) ? all[static_cast<size_t>(index)] : nullptr;
    }
    for (CControlUI* c : all) {
        if (c->IsReallyVisible()) {
            return c;
        }
    }
    return all.front();
}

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

QJsonValue ControlProp(CControlUI* c, const QString& prop) {
    const QJsonObject o = ControlJson(c, -1);
    return o.value(prop);
}

QJsonObject WindowJson(WindowImplBase* w) {
    QJsonObject o;
    o.insert(QStringLiteral("id"), w->WindowId());
    o.insert(QStringLiteral("class"), w->GetWindowClassName());
    o.insert(QStringLiteral("caption"), w->GetCaption());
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
    for (CControlUI* p = c->GetParent(); p; p = p->GetParent()) {
        CContainerUI* box = p->AsContainer();
        if (box && box->GetVerticalScrollBar()) {
            box->EnsureVisible(c);
        }
    }
}

void SendClick(WindowImplBase* win, QPoint pt) {
    QWidget* host = win->GetHostWidget();
    if (!host) {
        return;
    }
    QWidget* target = host->childAt(pt);
    QPoint local = pt;
    if (target && target->isVisible()) {
        local = target->mapFrom(host, pt);
    } else {
        target = host;
    }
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
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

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
    if (!guard) {
        return;
    }
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

bool ParseKey(const QString& name, int* key) {
    static const QMetaEnum keys = QMetaEnum::fromType<Qt::Key>();
    bool ok = false;
    const int value = keys.keyToValue(("Key_" + name.toLatin1()).constData(), &ok);
    if (ok) {
        *key = value;
    }
    return ok;
}

QString KeyText(int key, Qt::KeyboardModifiers mods) {
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return QString();
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const QChar c(static_cast<char16_t>(u'a' + (key - Qt::Key_A)));
        return (mods & Qt::ShiftModifier) ? QString(c.toUpper()) : QString(c);
    }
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

// Checks that a control can take a click; returns an error text or "".
QString CheckClickable(WindowImplBase* win, CControlUI* c) {
    if (!c->IsReallyVisible()) {
        return QStringLiteral("control is hidden: %1").arg(c->GetName());
    }
    if (!c->IsReallyEnabled()) {
        return QStringLiteral("control is disabled: %1").arg(c->GetName());
    }
    if (!win->IsWindowVisible()) {
        return QStringLiteral("window is hidden");
    }
    if (win->GetHostWidget() && !win->GetHostWidget()->isEnabled()) {
        return QStringLiteral("window is disabled (a modal window is open above it)");
    }
    return QString();
}

// Where to click a control: the middle of its part inside the window and its scrolling
// parents.
QPoint ClickPoint(WindowImplBase* win, CControlUI* c) {
    MakeVisible(c);
    win->GetManager().UpdateLayout();
    QRect r = c->GetPos();
    for (CControlUI* p = c->GetParent(); p; p = p->GetParent()) {
        r &= p->GetPos();
    }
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

// ---------------------------------------------------------------- commands

void Wait(const QJsonObject& req, std::function<void(const QJsonObject&)> reply) {
    const QJsonValue w = req.value(QStringLiteral("window"));
    const QString control = req.value(QStringLiteral("control")).toString();
    const QString prop = req.value(QStringLiteral("prop")).toString(QStringLiteral("visible"));
    const QJsonValue value = req.contains(QStringLiteral("value"))
                                 ? req.value(QStringLiteral("value"))
                                 : QJsonValue(true);
    const int timeout = req.value(QStringLiteral("timeout_ms")).toInt(5000);
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    auto check = std::make_shared<std::function<void()>>();
    // The function holds itself only weakly; the pending timer holds it strongly.
    const std::weak_ptr<std::function<void()>> weak = check;
    *check = [=]() {
        QString why;
        WindowImplBase* win = ResolveWindow(w);
        if (!win) {
            why = QStringLiteral("unknown window: %1").arg(WindowLabel(w));
        } else if (control.isEmpty()) {
            if (win->IsWindowVisible()) {
                QJsonObject o = Ok();
                o.insert(QStringLiteral("window"), WindowJson(win));
                reply(o);
                return;
            }
            why = QStringLiteral("window is not visible: %1").arg(WindowLabel(w));
        } else {
            win->GetManager().UpdateLayout();
            CControlUI* c =
                ResolveControl(win, control, req.value(QStringLiteral("index")).toInt(-1));
            if (!c) {
                why = QStringLiteral("unknown control: %1").arg(control);
            } else {
                const QJsonValue now = ControlProp(c, prop);
                if (now.isUndefined()) {
                    reply(Error(QStringLiteral("unknown property: %1").arg(prop)));
                    return;
                }
                if (now == value) {
                    QJsonObject o = Ok();
                    o.insert(QStringLiteral("value"), now);
                    reply(o);
                    return;
                }
                why = QStringLiteral("%1.%2 is %3")
                          .arg(control, prop,
                               QString::fromUtf8(
                                   QJsonDocument(QJsonArray{now}).toJson(QJsonDocument::Compact)));
            }
        }
        if (elapsed->elapsed() >= timeout) {
            reply(Error(QStringLiteral("timeout after %1 ms: %2").arg(timeout).arg(why)));
            return;
        }
        QTimer::singleShot(20, qApp, [self = weak.lock()]() {
            if (self) {
                (*self)();
            }
        });
    };
    (*check)();
}

}  // namespace

void SetAutomationStateField(const QString& key, std::function<QJsonValue()> provider) {
    if (provider) {
        StateFields()[key] = std::move(provider);
    } else {
        StateFields().erase(key);
    }
}

void RecordAutomationSound(const QString& command) {
    auto& s = Sounds();
    s.push_back(command);
    while (s.size() > 20) {
        s.pop_front();
    }
}

void ExecuteAutomationRequest(const QJsonObject& req,
                              std::function<void(const QJsonObject&)> replyIn) {
    const QJsonValue requestId = req.value(QStringLiteral("id"));
    auto reply = [replyIn, requestId](QJsonObject o) {
        if (!requestId.isUndefined()) {
            o.insert(QStringLiteral("id"), requestId);
        }
        replyIn(o);
    };
    const QString cmd = req.value(QStringLiteral("cmd")).toString();
    if (cmd == u"windows") {
        QJsonArray list;
        for (WindowImplBase* w : WindowImplBase::AllWindows()) {
            list.append(WindowJson(w));
        }
        QJsonObject o = Ok();
        o.insert(QStringLiteral("windows"), list);
        reply(o);
        return;
    }
    if (cmd == u"state") {
        QJsonObject o = Ok();
        QJsonArray sounds;
        for (const QString& s : Sounds()) {
            sounds.append(s);
        }
        o.insert(QStringLiteral("sounds"), sounds);
        for (const auto& [key, provider] : StateFields()) {
            o.insert(key, provider());
        }
        reply(o);
        return;
    }
    if (cmd == u"wait") {
        Wait(req, reply);
        return;
    }
    if (cmd != u"tree" && cmd != u"click" && cmd != u"select" && cmd != u"text" && cmd != u"key" &&
        cmd != u"screenshot" && cmd != u"repaint") {
        reply(Error(cmd.isEmpty() ? QStringLiteral("missing cmd")
                                  : QStringLiteral("unknown command: %1").arg(cmd)));
        return;
    }
    const QJsonValue wv = req.value(QStringLiteral("window"));
    WindowImplBase* win = ResolveWindow(wv);
    if (!win) {
        reply(Error(QStringLiteral("unknown window: %1").arg(WindowLabel(wv))));
        return;
    }
    const int windowId = win->WindowId();
    CPaintManagerUI& pm = win->GetManager();
    pm.UpdateLayout();

    if (cmd == u"tree") {
        QJsonArray controls;
        std::map<const CControlUI*, int> index;
        if (pm.GetRoot()) {
            pm.GetRoot()->Visit([&](CControlUI* c) {
                auto it = index.find(c->GetParent());
                const int parent = it == index.end() ? -1 : it->second;
                index[c] = static_cast<int>(controls.size());
                controls.append(ControlJson(c, parent));
                return true;
            });
        }
        QJsonObject o = Ok();
        o.insert(QStringLiteral("controls"), controls);
        reply(o);
        return;
    }
    if (cmd == u"repaint") {
        // A full repaint of the window, now; answers how long it took.
        QWidget* host = win->GetHostWidget();
        QElapsedTimer timer;
        timer.start();
        if (host) {
            host->repaint();
        }
        QJsonObject o = Ok();
        o.insert(QStringLiteral("ms"), static_cast<double>(timer.nsecsElapsed()) / 1e6);
        reply(o);
        return;
    }
    if (cmd == u"screenshot") {
        const QString path = req.value(QStringLiteral("path")).toString();
        if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
            reply(Error(QStringLiteral("path must be an absolute file path")));
            return;
        }
        QWidget* host = win->GetHostWidget();
        if (!host || !host->grab().save(path, "PNG")) {
            reply(Error(QStringLiteral("cannot write %1").arg(path)));
            return;
        }
        QJsonObject o = Ok();
        o.insert(QStringLiteral("path"), path);
        reply(o);
        return;
    }
    if (cmd == u"key") {
        int key = 0;
        const QString keyName = req.value(QStringLiteral("key")).toString();
        if (!ParseKey(keyName, &key)) {
            reply(Error(QStringLiteral("unknown key: %1").arg(keyName)));
            return;
        }
        Qt::KeyboardModifiers mods;
        for (const QJsonValue& m : req.value(QStringLiteral("modifiers")).toArray()) {
            const QString s = m.toString().toLower();
            if (s == u"ctrl" || s == u"control") {
                mods |= Qt::ControlModifier;
            } else if (s == u"shift") {
                mods |= Qt::ShiftModifier;
            } else if (s == u"alt") {
                mods |= Qt::AltModifier;
            } else if (s == u"meta") {
                mods |= Qt::MetaModifier;
            } else {
                reply(Error(QStringLiteral("unknown modifier: %1").arg(s)));
                return;
            }
        }
        if (win->GetHostWidget() && !win->GetHostWidget()->isEnabled()) {
            reply(Error(QStringLiteral("window is disabled (a modal window is open above it)")));
            return;
        }
        reply(Ok());
        Later([windowId, key, mods]() {
            if (WindowImplBase* w = WindowImplBase::FromId(windowId)) {
                SendKey(KeyTarget(w), key, mods, KeyText(key, mods));
            }
        });
        return;
    }

    const QString name = req.value(QStringLiteral("control")).toString();
    CControlUI* c = ResolveControl(
        win, name, cmd == u"click" ? req.value(QStringLiteral("index")).toInt(-1) : -1);
    if (!c) {
        reply(Error(QStringLiteral("unknown control: %1").arg(name)));
        return;
    }

    if (cmd == u"select") {
        auto* list = dynamic_cast<CListUI*>(c);
        if (!list) {
            reply(Error(QStringLiteral("not a list: %1").arg(name)));
            return;
        }
        const int index = req.value(QStringLiteral("index")).toInt(-1);
        CControlUI* item = list->GetItemAt(index);
        if (!item) {
            reply(Error(QStringLiteral("no item %1 in %2 (%3 items)")
                            .arg(index)
                            .arg(name)
                            .arg(list->GetCount())));
            return;
        }
        const QString why = CheckClickable(win, item);
        if (!why.isEmpty()) {
            reply(Error(why));
            return;
        }
        const QPoint pt = ClickPoint(win, item);
        reply(Ok());
        Later([windowId, pt]() {
            if (WindowImplBase* w = WindowImplBase::FromId(windowId)) {
                SendClick(w, pt);
            }
        });
        return;
    }

    const QString why = CheckClickable(win, c);
    if (!why.isEmpty()) {
        reply(Error(why));
        return;
    }
    const QPoint pt = ClickPoint(win, c);
    if (cmd == u"click") {
        reply(Ok());
        Later([windowId, pt]() {
            if (WindowImplBase* w = WindowImplBase::FromId(windowId)) {
                SendClick(w, pt);
            }
        });
        return;
    }
    // text: click into the edit box, select everything and type the new text.
    auto* edit = dynamic_cast<CEditUI*>(c);
    auto* rich = dynamic_cast<CRichEditUI*>(c);
    if (!edit && !rich) {
        reply(Error(QStringLiteral("not an edit box: %1").arg(name)));
        return;
    }
    const QString text = req.value(QStringLiteral("text")).toString();
    SendClick(win, pt);
    QWidget* target = nullptr;
    if (edit) {
        target = edit->GetNativeEdit();
    } else {
        target = rich->GetNativeEdit();
    }
    if (!target) {
        reply(Error(QStringLiteral("edit box did not open: %1").arg(name)));
        return;
    }
    target->setFocus(Qt::OtherFocusReason);
    SendKey(target, Qt::Key_A, Qt::ControlModifier, QString());
    SendKey(target, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    for (const QChar ch : text) {
        if (ch == u'\n') {
            SendKey(target, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        } else {
            SendKey(target, 0, Qt::NoModifier, QString(ch));
        }
    }
    QJsonObject o = Ok();
    o.insert(QStringLiteral("text"), c->GetText());
    reply(o);
}

// ---------------------------------------------------------------- server

class AutomationServer : public QObject {
public:
    bool Listen(const QString& path, QString* error) {
        if (!ClearSocketPath(path, error)) {
            return false;
        }
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        if (!server_.listen(path)) {
            if (error) {
                *error = server_.errorString();
            }
            return false;
        }
        path_ = path;
        connect(&server_, &QLocalServer::newConnection, this, [this]() {
            while (QLocalSocket* s = server_.nextPendingConnection()) {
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
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            return true;  // nothing there
        }
        QString reason;
        if (!S_ISSOCK(st.st_mode)) {
            reason = QStringLiteral("the path exists and is not a socket");
        } else {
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
        QByteArray buffer;
        std::deque<QByteArray> lines;
        bool busy = false;
    };

    void Read(const std::shared_ptr<Connection>& conn) {
        if (!conn->socket) {
            return;
        }
        conn->buffer += conn->socket->readAll();
        qsizetype nl;
        while ((nl = conn->buffer.indexOf('\n')) >= 0) {
            QByteArray line = conn->buffer.left(nl).trimmed();
            conn->buffer.remove(0, nl + 1);
            if (!line.isEmpty()) {
                conn->lines.push_back(line);
            }
        }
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
                QTimer::singleShot(0, this, [this, conn]() { Next(conn); });
            };
            if (err.error != QJsonParseError::NoError || !doc.isObject()) {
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
        if (!conn->socket) {
            return;
        }
        conn->socket->write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n');
        conn->socket->flush();
    }

    QLocalServer server_;
    QString path_;
};

namespace {
std::unique_ptr<AutomationServer>& Server() {
    static std::unique_ptr<AutomationServer> server;
    return server;
}
}  // namespace

bool StartAutomationServer(const QString& path, QString* error) {
    if (Server() && Server()->Path() == path) {
        Server().reset();  // this process's own socket is replaced, not refused
    }
    auto server = std::make_unique<AutomationServer>();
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

void StopAutomationServer() {
    Server().reset();
}

bool StartAutomationFromEnvironment() {
    const QString path = qEnvironmentVariable("VOBI_AUTOMATION");
    if (path.isEmpty()) {
        return true;
    }
    return StartAutomationServer(path);
}

}  // namespace vobi
