// The automation interface over a real local socket, driving a test window.

#include "ui_test_support.h"

#include "tests/support/temp_folder.h"
#include "ui/automation.h"
#include "ui/ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace vobi {
namespace {

// Drives a real window through the automation server and checks both the JSON answers and what
// happened in the window. The fixture starts the server on a socket in a temporary folder,
// connects a client and shows a window built from this layout. Each request is one line of JSON,
// and the test's thread pumps events until one line comes back, so the window stays alive while
// the test waits. The modal test moves its client to a second thread, because there the window's
// thread is held inside the dialog. The socket path tests at the end work without the fixture and
// start and stop the server themselves.
const char* kLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="400,300">
  <Include source="common.xml"/>
  <VerticalLayout bkcolor="#FFFFFF">
    <HorizontalLayout height="40">
      <Button name="btnGo" text="Go" width="80" tooltip="Start"/>
      <Button name="btnHidden" width="80" visible="false"/>
      <Button name="btnOff" width="80" enabled="false"/>
      <Button name="btnModal" width="80" text="Ask"/>
    </HorizontalLayout>
    <Edit name="Swrite" height="36"/>
    <List name="Wordlist" height="120"/>
    <Label name="StudyOk" height="30" text="done" visible="false"/>
  </VerticalLayout>
</Window>)";

// Records what reaches the window before passing it on to the base class: notifications as
// "type:sender" and key presses as "wParam/lParam". Tests look into these lists to prove that a
// request had its effect and was not merely answered.
class DrivenWnd : public WindowImplBase {
public:
    QString GetWindowClassName() const override { return QStringLiteral("DrivenWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("driven.xml"); }
    void Notify(TNotifyUI& msg) override {
        // The note is taken before the buttons do their work, so the click on btnModal is already
        // listed while its dialog is still open. A notification without a sender is noted with an
        // empty name.
        notes << msg.sType + u':' + (msg.pSender ? msg.pSender->GetName() : QString());
        if (msg.sType == u"click" && msg.pSender->GetName() == u"btnGo") {
            // StudyOk starts hidden in the layout and appears about 50 ms after the click, from
            // the event loop and not from within this handler. This gives the wait command a
            // change to wait for.
            QTimer::singleShot(50,
                               [this]() { SetControlVisible(QStringLiteral("StudyOk"), true); });
        }
        if (msg.sType == u"click" && msg.pSender->GetName() == u"btnModal") {
            // This call returns only when the dialog has closed, so the click notification stays
            // unfinished for the whole modal run and modalResult keeps its old value until then.
            modalResult = ShowMessageTextStub();
        }
        WindowImplBase::Notify(msg);
    }
    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                bool& handled) override {
        if (message == msg::kKeyDown) {
            keys << QStringLiteral("%1/%2").arg(wParam).arg(lParam);
        }
        return WindowImplBase::HandleMessage(message, wParam, lParam, handled);
    }
    // Defined below ModalWnd, because its body needs that class to be complete.
    int ShowMessageTextStub();
    QStringList notes;
    QStringList keys;
    // Starts at -1, which differs from the 42 that ModalWnd closes with, so the modal test can
    // tell "not finished yet" from the real result.
    int modalResult = -1;
};

// The dialog that btnModal opens. Requests address it by the class name StudyOkWnd, and a click on
// btnSure closes it with 42, the value the modal test looks for in modalResult.
class ModalWnd : public WindowImplBase {
public:
    QString GetWindowClassName() const override { return QStringLiteral("StudyOkWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("dlg_message.xml"); }
    void Notify(TNotifyUI& msg) override {
        if (msg.sType == u"click" && msg.pSender->GetName() == u"btnSure") {
            Close(42);
        }
        WindowImplBase::Notify(msg);
    }
};

int DrivenWnd::ShowMessageTextStub() {
    // The dialog lives on the stack for just as long as ShowModal runs. Passing this as the owner
    // is what makes DrivenWnd the window that must refuse clicks in the meantime.
    ModalWnd dlg;
    dlg.Create(this, QStringLiteral("Modal"));
    return dlg.ShowModal();
}

class AutomationTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBuiltSkin();
        folder_.write(QStringLiteral("driven.xml"), kLayout);
        // The folder holds driven.xml alone, so the common.xml it includes and the dlg_message.xml
        // of the modal dialog come from the built skin set up above. Both sources must be in place
        // before wnd_ is created.
        SkinPackage::Instance().SetOverrideFolder(folder_.path());
        socketPath_ = folder_.file(QStringLiteral("auto.sock"));
        QString error;
        // The server has to listen before the client connects, since a local socket cannot connect
        // to a path where nobody listens.
        ASSERT_TRUE(StartAutomationServer(socketPath_, &error)) << error.toStdString();
        client_.connectToServer(socketPath_);
        ASSERT_TRUE(
            test::PumpUntil([&] { return client_.state() == QLocalSocket::ConnectedState; }));
        ASSERT_TRUE(wnd_.Create(nullptr, QStringLiteral("Driven"), WindowStyle::Frame));
        wnd_.ShowWindow();
        auto* list = wnd_.FindControl<CListUI>(QStringLiteral("Wordlist"));
        // The four words get the indexes 0 to 3. The tree test counts them, the select test picks
        // index 2 (cherry), and index 9 in the error cases lies past the end.
        for (const char* word : {"apple", "banana", "cherry", "grape"}) {
            auto* item = new CListLabelElementUI;
            item->SetText(QString::fromUtf8(word));
            list->Add(item);
        }
    }
    void TearDown() override {
        client_.disconnectFromServer();
        StopAutomationServer();
        // SkinPackage is shared by the whole process, so the override is taken back here;
        // otherwise later tests would be pointed at a folder that goes away with this fixture.
        SkinPackage::Instance().SetOverrideFolder(QString());
    }

    // The default of 6000 ms is longer than the largest timeout_ms sent in these tests (3000), so
    // a wait that runs out on the server is still answered before the client gives up.
    QJsonObject Request(const QJsonObject& request, int ms = 6000) {
        return RequestRaw(QJsonDocument(request).toJson(QJsonDocument::Compact), ms);
    }
    // Sends the bytes as they are, which also allows a line that is not JSON; the newline marks
    // the end of the request. If no full line arrives within ms, the result is an empty object,
    // whose "ok" and "error" are both missing.
    QJsonObject RequestRaw(const QByteArray& line_, int ms = 6000) {
        client_.write(line_ + '\n');
        client_.flush();
        QByteArray line;
        test::PumpUntil(
            [&] {
                // An answer may arrive in pieces, so the bytes are collected across calls. If the
                // first read brings only half a line, no newline is found and pumping goes on; the
                // next read is appended and completes it.
                buffer_ += client_.readAll();
                const qsizetype nl = buffer_.indexOf('\n');
                if (nl < 0) {
                    return false;
                }
                line = buffer_.left(nl);
                // Removes the line together with its newline and keeps whatever follows for the
                // next request. Answers are matched to requests by their order alone, so each
                // request must take exactly one line.
                buffer_.remove(0, nl + 1);
                return true;
            },
            ms);
        return QJsonDocument::fromJson(line).object();
    }
    // Text that does not parse becomes an empty object and would be sent as {}. A deliberately
    // broken request therefore has to go through RequestRaw.
    static QJsonObject Cmd(const char* json) {
        return QJsonDocument::fromJson(QByteArray(json)).object();
    }
    // Returns the first control of that name. A name that is not in the tree gives an empty
    // object, whose fields read as false, 0 or an empty string.
    QJsonObject Control(const QJsonObject& tree, const QString& name) {
        for (const QJsonValue& v : tree.value(QStringLiteral("controls")).toArray()) {
            if (v.toObject().value(QStringLiteral("name")).toString() == name) {
                return v.toObject();
            }
        }
        return {};
    }

    // Declared first and so destroyed last: the folder with the skin file and the socket outlives
    // the client and the window.
    test::TempFolder folder_;
    QString socketPath_;
    QLocalSocket client_;
    QByteArray buffer_;
    DrivenWnd wnd_;
};

TEST_F(AutomationTest, WindowsAndTree) {
    const QJsonObject windows = Request(Cmd(R"({"cmd":"windows","id":7})"));
    ASSERT_TRUE(windows.value("ok").toBool()) << QJsonDocument(windows).toJson().toStdString();
    EXPECT_EQ(windows.value("id").toInt(), 7);
    // The answer may list other windows too, so the one under test is picked by its class. The
    // object stays empty if the class is not found, and the caption check then fails.
    QJsonObject mine;
    for (const QJsonValue& v : windows.value("windows").toArray()) {
        if (v.toObject().value("class").toString() == u"DrivenWnd") {
            mine = v.toObject();
        }
    }
    EXPECT_EQ(mine.value("id").toInt(), wnd_.WindowId());
    EXPECT_EQ(mine.value("caption").toString(), QStringLiteral("Driven"));
    EXPECT_EQ(mine.value("w").toInt(), 400);
    EXPECT_TRUE(mine.value("visible").toBool());
    EXPECT_FALSE(mine.value("modal").toBool());

    QJsonObject req = Cmd(R"({"cmd":"tree"})");
    // Here the window is named by its number, while the other tests use the class name; the
    // "window" field takes either.
    req.insert("window", wnd_.WindowId());
    const QJsonObject tree = Request(req);
    ASSERT_TRUE(tree.value("ok").toBool());
    const QJsonObject go = Control(tree, "btnGo");
    EXPECT_EQ(go.value("class").toString(), QStringLiteral("Button"));
    EXPECT_EQ(go.value("tooltip").toString(), QStringLiteral("Start"));
    EXPECT_EQ(go.value("w").toInt(), 80);
    EXPECT_TRUE(go.value("visible").toBool());
    EXPECT_FALSE(Control(tree, "btnHidden").value("visible").toBool());
    EXPECT_FALSE(Control(tree, "btnOff").value("enabled").toBool());
    // List items appear under the list.
    const QJsonArray all = tree.value("controls").toArray();
    // The controls come as one flat array in which "parent" is the index of the parent's entry. If
    // Wordlist is entry 9, its items are the later entries with parent 9. The test for listIndex
    // >= 0 keeps an entry whose parent is -1 from being counted before the list has been found.
    int listIndex = -1;
    int items = 0;
    for (int i = 0; i < all.size(); ++i) {
        const QJsonObject c = all[i].toObject();
        if (c.value("name").toString() == u"Wordlist") {
            listIndex = i;
        } else if (c.value("parent").toInt() == listIndex && listIndex >= 0) {
            ++items;
            EXPECT_EQ(c.value("class").toString(), QStringLiteral("ListLabelElement"));
        }
    }
    EXPECT_EQ(items, 4);
}

TEST_F(AutomationTest, ClickWaitSelectTextKeyScreenshot) {
    QJsonObject r = Request(Cmd(R"({"cmd":"click","window":"DrivenWnd","control":"btnGo"})"));
    ASSERT_TRUE(r.value("ok").toBool()) << QJsonDocument(r).toJson().toStdString();
    // The answer is held back until the property has the value or the time is up. The label
    // appears about 50 ms after the click, well within the 3000 ms.
    r = Request(Cmd(
        R"({"cmd":"wait","window":"DrivenWnd","control":"StudyOk","prop":"visible","value":true,"timeout_ms":3000})"));
    EXPECT_TRUE(r.value("ok").toBool()) << QJsonDocument(r).toJson().toStdString();
    EXPECT_TRUE(wnd_.notes.contains("click:btnGo"));

    r = Request(Cmd(R"({"cmd":"select","window":"DrivenWnd","control":"Wordlist","index":2})"));
    ASSERT_TRUE(r.value("ok").toBool());
    r = Request(Cmd(
        R"({"cmd":"wait","window":"DrivenWnd","control":"Wordlist","prop":"cursel","value":2,"timeout_ms":2000})"));
    EXPECT_TRUE(r.value("ok").toBool()) << QJsonDocument(r).toJson().toStdString();
    EXPECT_TRUE(wnd_.notes.contains("itemselect:Wordlist"));

    r = Request(
        Cmd(R"({"cmd":"text","window":"DrivenWnd","control":"Swrite","text":"apple 苹果"})"));
    ASSERT_TRUE(r.value("ok").toBool()) << QJsonDocument(r).toJson().toStdString();
    EXPECT_EQ(wnd_.GetControlText("Swrite"), QStringLiteral("apple 苹果"));
    EXPECT_TRUE(wnd_.notes.contains("textchanged:Swrite"));
    // A second text replaces the first one: the box must hold "pear" and not "apple 苹果pear".
    r = Request(Cmd(R"({"cmd":"text","window":"DrivenWnd","control":"Swrite","text":"pear"})"));
    EXPECT_EQ(wnd_.GetControlText("Swrite"), QStringLiteral("pear"));

    r = Request(Cmd(R"({"cmd":"key","window":"DrivenWnd","key":"Return","modifiers":["ctrl"]})"));
    ASSERT_TRUE(r.value("ok").toBool());
    // Pumping allows for a key press that reaches the window only after the answer has been sent.
    ASSERT_TRUE(test::PumpUntil([&] { return !wnd_.keys.isEmpty(); }));
    // The window gets the Qt key code as wParam and the modifiers as lParam. For Ctrl+Return the
    // entry is "16777220/67108864".
    EXPECT_EQ(wnd_.keys.last(),
              QStringLiteral("%1/%2").arg(int(Qt::Key_Return)).arg(int(Qt::ControlModifier)));
    r = Request(Cmd(R"({"cmd":"key","window":"DrivenWnd","key":"Equal"})"));
    EXPECT_TRUE(r.value("ok").toBool());

    const QString shot = folder_.file("shot.png");
    QJsonObject req = Cmd(R"({"cmd":"screenshot","window":"DrivenWnd"})");
    // The path is absolute, as the command demands; a relative one is among the error cases.
    req.insert("path", shot);
    r = Request(req);
    ASSERT_TRUE(r.value("ok").toBool());
    const QImage image(shot);
    // The picture is in device pixels: a window of 400 by 300 gives 800 by 600 at a ratio of 2.
    const qreal dpr = wnd_.GetHostWidget()->devicePixelRatioF();
    EXPECT_EQ(image.size(), QSize(400, 300) * dpr);
}

// A client in its own thread, like the separate process of an end-to-end test: the program's
// thread may sit in a modal run while the client goes on.
QJsonObject BlockingRequest(QLocalSocket& socket, const char* json) {
    // The waitFor calls of QLocalSocket work without an event loop, which the client thread does
    // not run. That is why this thread cannot use Request, which pumps events.
    socket.write(QByteArray(json) + '\n');
    socket.waitForBytesWritten(2000);
    // One wait may bring only part of a line, so the loop goes on until a whole line is there. The
    // 6000 ms start afresh with each wait, and a timeout or a lost connection gives an empty
    // object.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(6000)) {
            return {};
        }
    }
    return QJsonDocument::fromJson(socket.readLine()).object();
}

// Four requests go over one connection: open the dialog, wait for it, try the disabled owner,
// close the dialog. The first must be answered while its click handler is still running, since
// that handler ends only after the fourth request.
TEST_F(AutomationTest, ClickThatOpensAModalIsAnsweredAndTheModalCanBeDriven) {
    std::atomic<bool> done{false};
    // Written by the client thread and read by the test only after join, so they need no lock.
    // Only done is read while both threads run, which is why it is atomic.
    QJsonObject clicked, appeared, refused, closed;
    std::thread client([&]() {
        // Created inside the thread, because a Qt socket belongs to the thread that makes it;
        // client_ belongs to the test's thread.
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(2000)) {
            clicked = BlockingRequest(
                socket, R"({"cmd":"click","window":"DrivenWnd","control":"btnModal"})");
            appeared = BlockingRequest(socket,
                                       R"({"cmd":"wait","window":"StudyOkWnd","timeout_ms":3000})");
            // The owner is disabled while the modal runs.
            refused = BlockingRequest(socket,
                                      R"({"cmd":"click","window":"DrivenWnd","control":"btnGo"})");
            closed = BlockingRequest(
                socket, R"({"cmd":"click","window":"StudyOkWnd","control":"btnSure"})");
        }
        done = true;
    });
    // This pump runs the click, and the dialog's own loop runs nested inside it. Both conditions
    // are needed: the client may have its last answer before ShowModal has returned and
    // modalResult is set.
    EXPECT_TRUE(test::PumpUntil([&] { return done && wnd_.modalResult == 42; }, 10000));
    client.join();
    EXPECT_TRUE(clicked.value("ok").toBool());
    EXPECT_TRUE(appeared.value("ok").toBool()) << QJsonDocument(appeared).toJson().toStdString();
    EXPECT_TRUE(appeared.value("window").toObject().value("modal").toBool());
    // With true as the default, a missing "ok" counts as success and fails this check. An answer
    // that never came is thus not mistaken for a refusal.
    EXPECT_FALSE(refused.value("ok").toBool(true));
    EXPECT_TRUE(closed.value("ok").toBool());
    EXPECT_EQ(wnd_.modalResult, 42);
}

TEST_F(AutomationTest, RepaintAnswersItsDuration) {
    const QJsonObject r = Request(Cmd(R"({"cmd":"repaint","window":"DrivenWnd"})"));
    EXPECT_TRUE(r.value("ok").toBool()) << r.value("error").toString().toStdString();
    // A missing "ms" reads as -1 and fails the check, while a repaint too quick to measure may
    // still report 0.
    EXPECT_GE(r.value("ms").toDouble(-1), 0.0);
    EXPECT_FALSE(Request(Cmd(R"({"cmd":"repaint","window":"NoSuchWnd"})")).value("ok").toBool());
}

TEST_F(AutomationTest, ErrorsAndState) {
    const struct {
        const char* request;
        const char* error;
    } cases[] = {
        {R"({"cmd":"tree","window":"NoSuchWnd"})", "unknown window: NoSuchWnd"},
        {R"({"cmd":"click","window":99999,"control":"btnGo"})", "unknown window: 99999"},
        {R"({"cmd":"click","window":"DrivenWnd","control":"nothing"})", "unknown control: nothing"},
        {R"({"cmd":"click","window":"DrivenWnd","control":"btnHidden"})", "control is hidden"},
        {R"({"cmd":"click","window":"DrivenWnd","control":"btnOff"})", "control is disabled"},
        {R"({"cmd":"select","window":"DrivenWnd","control":"Wordlist","index":9})", "no item 9"},
        {R"({"cmd":"select","window":"DrivenWnd","control":"btnGo","index":0})", "not a list"},
        {R"({"cmd":"text","window":"DrivenWnd","control":"btnGo","text":"x"})", "not an edit box"},
        {R"({"cmd":"key","window":"DrivenWnd","key":"NoSuchKey"})", "unknown key"},
        {R"({"cmd":"key","window":"DrivenWnd","key":"A","modifiers":["hyper"]})",
         "unknown modifier"},
        {R"({"cmd":"screenshot","window":"DrivenWnd","path":"relative.png"})", "absolute"},
        {R"({"cmd":"wait","window":"DrivenWnd","control":"StudyOk","prop":"visible","value":true,"timeout_ms":50})",
         "timeout"},
        {R"({"cmd":"wait","window":"NeverWnd","timeout_ms":50})", "timeout"},
        {R"({"cmd":"wait","window":"DrivenWnd","control":"StudyOk","prop":"colour","value":1})",
         "unknown property"},
        {R"({"cmd":"fly"})", "unknown command: fly"},
        {R"({"nocmd":1})", "missing cmd"},
    };
    // All cases share one connection and one window, so each also shows that the error before it
    // left the server able to answer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const QJsonObject r = Request(Cmd(c.request));
        EXPECT_FALSE(r.value("ok").toBool(true));
        // The table holds fragments, not full messages: "absolute" or "timeout" only has to occur
        // somewhere in the error.
        EXPECT_TRUE(r.value("error").toString().contains(QString::fromUtf8(c.error)))
            << r.value("error").toString().toStdString();
    }
    QJsonObject r = RequestRaw("this is not json");
    EXPECT_TRUE(r.value("error").toString().startsWith("bad request"))
        << QJsonDocument(r).toJson().toStdString();
    // The answer to the next request is still in step.
    SetAutomationStateField("page", [] { return QJsonValue(2); });
    // Records "play 0" to "play 24". The state command reports the latest 20, so the five oldest
    // are gone and the list runs from "play 5" to "play 24".
    for (int i = 0; i < 25; ++i) {
        RecordAutomationSound(QStringLiteral("play %1").arg(i));
    }
    r = Request(Cmd(R"({"cmd":"state"})"));
    ASSERT_TRUE(r.value("ok").toBool());
    EXPECT_EQ(r.value("page").toInt(), 2);
    const QJsonArray sounds = r.value("sounds").toArray();
    ASSERT_EQ(sounds.size(), 20);
    EXPECT_EQ(sounds.first().toString(), QStringLiteral("play 5"));
    EXPECT_EQ(sounds.last().toString(), QStringLiteral("play 24"));
    SetAutomationStateField("page", nullptr);
}

// Every command answers, in step and carrying the request's "id", whether it succeeds or not;
// only a name that is no command gets "unknown command".
TEST_F(AutomationTest, EveryCommandAnswersWithItsId) {
    const struct {
        const char* cmd;
        const char* error;  // the exact error, or nullptr for any answer but an unknown command
    } cases[] = {
        {"windows", nullptr},
        {"tree", nullptr},
        {"click", nullptr},
        {"select", nullptr},
        {"text", nullptr},
        {"key", nullptr},
        {"wait", nullptr},
        {"screenshot", nullptr},
        {"repaint", nullptr},
        {"state", nullptr},
        {"fly", "unknown command: fly"},
        {"", "missing cmd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cmd);
        // The id is a string here, such as "r-tree", and a number in the first test; it must come
        // back as it was sent.
        const QString id = QStringLiteral("r-%1").arg(QString::fromUtf8(c.cmd));
        // Every command gets the same fields. The unknown window keeps commands such as click and
        // key from doing anything, and a timeout of 0 keeps wait from holding back its answer.
        const QJsonObject r = Request(QJsonObject{{"cmd", QString::fromUtf8(c.cmd)},
                                                  {"window", "NoSuchWnd"},
                                                  {"timeout_ms", 0},
                                                  {"id", id}});
        EXPECT_EQ(r.value("id").toString(), id) << QJsonDocument(r).toJson().toStdString();
        const QString error = r.value("error").toString();
        if (c.error) {
            EXPECT_EQ(error, QString::fromUtf8(c.error));
        } else {
            EXPECT_FALSE(error.startsWith("unknown command") || error == u"missing cmd")
                << error.toStdString();
        }
    }
}

// A socket file left behind by a bound socket whose program ended.
bool MakeStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), name.size());
    // Binding creates the socket file, and closing the descriptor does not remove it. As listen is
    // never called, nobody accepts connections there, which is just what a program that ended
    // leaves behind.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

TEST(AutomationSocketPath, OnlyAStaleSocketIsReplaced) {
    test::TempFolder folder;
    const QString file = folder.write(QStringLiteral("notes.txt"), "keep me");
    QDir().mkpath(folder.file(QStringLiteral("folder")));
    // The link leads to notes.txt, so the server has to judge the link itself; neither the link
    // nor the file behind it may be removed.
    QFile::link(file, folder.file(QStringLiteral("link")));
    QLocalServer other;
    // To the file system live.sock looks the same as a stale socket. Only the listening server
    // makes the difference, so it must stay open through the refusals.
    ASSERT_TRUE(other.listen(folder.file(QStringLiteral("live.sock"))));
    const struct {
        const char* name;
        const char* error;
    } refused[] = {{"notes.txt", "not a socket"},
                   {"folder", "not a socket"},
                   {"link", "not a socket"},
                   {"live.sock", "another program listens"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(StartAutomationServer(folder.file(QString::fromUtf8(c.name)), &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
    }
    // A refused start must leave everything as it was: the file with its content, the folder and
    // the link.
    EXPECT_EQ(folder.read(QStringLiteral("notes.txt")), "keep me");
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("folder"))).isDir());
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("link"))).isSymLink());

    const QString stale = folder.file(QStringLiteral("stale.sock"));
    ASSERT_TRUE(MakeStaleSocket(stale));
    QString error;
    ASSERT_TRUE(StartAutomationServer(stale, &error)) << error.toStdString();
    // Starting again on the same path replaces this process's own server.
    ASSERT_TRUE(StartAutomationServer(stale, &error)) << error.toStdString();
    QLocalSocket client;
    client.connectToServer(stale);
    // Connecting proves that a server really listens at the path, beyond the start having reported
    // success.
    EXPECT_TRUE(client.waitForConnected(1000));
    StopAutomationServer();
}

// A bare name is a socket in the temporary folder, where a client's QLocalSocket finds it;
// the socket is the user's alone and goes with the server.
TEST(AutomationSocketPath, ABareNameLivesInTheTemporaryFolder) {
    // The process id keeps test runs that go on at the same time from using the same socket.
    const QString name =
        QStringLiteral("vobi-automation-test-%1").arg(QCoreApplication::applicationPid());
    const QString file = QDir::tempPath() + u'/' + name;
    QString error;
    ASSERT_TRUE(StartAutomationServer(name, &error)) << error.toStdString();
    // Masks out reading and writing by the owner, which Qt reports under both its Owner and User
    // flags. Any bit left over would be a right of the group or of others, or a right to execute.
    EXPECT_EQ(QFileInfo(file).permissions() &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFileDevice::Permissions());
    QLocalSocket client;
    client.connectToServer(name);
    EXPECT_TRUE(client.waitForConnected(1000));
    StopAutomationServer();
    EXPECT_FALSE(QFileInfo::exists(file));
}

}  // namespace
}  // namespace vobi
