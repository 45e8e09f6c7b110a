/*
 * Starts the built program as a child process on temporary folders and checks it from outside: by
 * the answers of its automation interface, its exit code, the libraries mapped into it and the
 * files it leaves. Whatever the program should find at start (registry file, config.ini settings,
 * service address, skin) must be in place before a ProgramDriver is made, because the constructor
 * starts the process. The tests then drive it from the login window or the main window. Since it
 * runs on its own, results that come later are waited for with a time limit.
 */
#include "platform/codepage.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "tests/e2e/program_driver.h"
#include "tests/server/server_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QThread>

#include <gtest/gtest.h>

namespace vobi {
namespace {

class Program : public ::testing::Test {
protected:
    // Keeps config.ini in the test's own data folder, as an installation that stores its
    // settings per user does.
    void SetUp() override {
        RegistryStore registry(root_.file("data/config/registry.ini"));
        registry.WriteString(RegistryRoot::CurrentUser, "SOFTWARE\\Vobi", "AppPath",
                             "%AppData%\\LantorVobi");
    }
    // Call it before making the ProgramDriver, so that the setting is already stored when the
    // program starts. It writes the same file that EscapeAsksAndExits reads back afterwards.
    void Config(const char* section, const char* key, const char* value) {
        WriteProfileString(root_.file("data/config.ini"), section, key, value);
    }
    // Each test gets a new fixture object and so a new folder: no account, setting or log carries
    // over. It also outlives the drivers, which are local to the test bodies.
    test::TempFolder root_;
};

TEST_F(Program, ClosingTheLoginWindowEndsTheProgram) {
    test::ProgramDriver vobi(root_);
    ASSERT_TRUE(vobi.Started());
    ASSERT_TRUE(vobi.WaitWindow("VobiWnd"));
    // The result is not checked, since this click ends the process and an answer may not arrive
    // any more.
    vobi.Click("VobiWnd", "btnClose");
    EXPECT_TRUE(vobi.Process().waitForFinished(10000));
    EXPECT_EQ(vobi.Process().exitCode(), 0);
}

TEST_F(Program, RegistersAndLogsInAgainstTheService) {
    test::ServerProcess server;
    ASSERT_TRUE(server.started());
    // The server comes first because its address is an argument here; being declared earlier, it
    // is also destroyed after the driver.
    test::ProgramDriver vobi(root_, {"--service-url", server.baseUrl()});
    ASSERT_TRUE(vobi.Started());
    ASSERT_TRUE(vobi.WaitWindow("VobiWnd"));
    // The HTTP library of the file transfers comes with the first download, not with the
    // program; service requests do not need it. No database is opened before the login
    // either, so SQLite is not loaded yet, nor the cabinet and signature libraries, and the
    // settings read so far are plain ASCII, which needs no code page converter.
    const qint64 pid = vobi.Process().processId();
    // The same process is asked for libsqlite3 again after the login, where it must be found,
    // which shows that the name does match once the library is loaded.
    for (const char* library : {"libcurl", "libsqlite3", "libmspack", "libsodium", "gconv/GBK"}) {
        EXPECT_FALSE(test::LibraryMapped(pid, library)) << library;
    }
    ASSERT_TRUE(vobi.Click("VobiWnd", "BtnRegister"));
    const QJsonArray windows = vobi.Request(R"({"cmd":"windows"})").value("windows").toArray();
    ASSERT_EQ(windows.size(), 2);
    // The newest window is last in the list. From here on the registration window is addressed by
    // its numeric id instead of its class name.
    const int reg = windows.last().toObject().value("id").toInt();
    // Gives false both when the program refuses the text and when no answer comes, since the
    // driver then returns ok as false.
    auto type = [&](int window, const char* control, const char* text) {
        return vobi
            .Request(QJsonObject{
                {"cmd", "text"}, {"window", window}, {"control", control}, {"text", text}})
            .value("ok")
            .toBool();
    };
    ASSERT_TRUE(type(reg, "UserName", "xiaoming"));
    ASSERT_TRUE(type(reg, "PassWord", "secret1"));
    ASSERT_TRUE(type(reg, "PassWordOk", "secret1"));
    // Both windows have a control called BtnRegister: in the login window it opened this form,
    // here it sends it. The id decides which one is clicked.
    ASSERT_TRUE(
        vobi.Request(QJsonObject{{"cmd", "click"}, {"window", reg}, {"control", "BtnRegister"}})
            .value("ok")
            .toBool());
    // The registration message (once the service answered the worker), then the login
    // window holds the new account.
    const int message =
        vobi.WaitNewestWindow({windows.first().toObject().value("id").toInt(), reg});
    ASSERT_NE(message, 0);
    vobi.Request(QJsonObject{{"cmd", "click"}, {"window", message}, {"control", "btnsure"}});
    ASSERT_TRUE(vobi.Click("VobiWnd", "BtnLogin"));
    ASSERT_TRUE(vobi.WaitWindow("VobiMainFrame", 20000));
    EXPECT_TRUE(test::LibraryMapped(pid, "libsqlite3"));  // loaded with the user's books
    const QJsonObject state = vobi.State();
    EXPECT_TRUE(state.value("loggedIn").toBool());
    EXPECT_EQ(state.value("user").toString(), "xiaoming");
    EXPECT_TRUE(QFile::exists(vobi.DataDir() + "/User/xiaoming/LocalInfo.dll"));
    EXPECT_TRUE(QFile::exists(vobi.DataDir() + "/User/xiaoming/count.dll"));
}

TEST_F(Program, StartsAsVisitorAndSwitchesTabs) {
    test::ProgramDriver vobi(root_);
    ASSERT_TRUE(vobi.Started()) << vobi.Output().toStdString();
    ASSERT_TRUE(vobi.EnterAsVisitor());
    const QJsonObject main = vobi.Window("VobiMainFrame");
    EXPECT_EQ(main.value("w").toInt(), 970);
    EXPECT_EQ(main.value("h").toInt(), 620);
    EXPECT_TRUE(main.value("visible").toBool());
    QJsonObject state = vobi.State();
    EXPECT_FALSE(state.value("loggedIn").toBool());
    EXPECT_EQ(state.value("bookId").toInt(), 12);
    EXPECT_EQ(state.value("volume").toString(), QStringLiteral("三年级上册"));

    // The page numbers do not follow the order of the tabs (tabXue is 2, tabExam is 5), so each
    // tab carries its own. Ending with tabHome checks the way back to page 0.
    const std::pair<const char*, int> tabs[] = {
        {"tabXue", 2}, {"tabWrite", 3}, {"tabExam", 5}, {"tabGame", 6}, {"tabHome", 0}};
    for (const auto& [tab, page] : tabs) {
        SCOPED_TRACE(tab);
        EXPECT_TRUE(vobi.Click("VobiMainFrame", tab));
        EXPECT_EQ(vobi.State().value("page").toInt(), page);
    }
    // Without content lists the lesson and listening tabs stay hidden.
    const QJsonObject hidden =
        vobi.Request(R"({"cmd":"click","window":"VobiMainFrame","control":"tabRead"})");
    EXPECT_FALSE(hidden.value("ok").toBool());
}

TEST_F(Program, EscapeHidesOrExitsAsStored) {
    // These two values together mean hiding without a question; EscapeAsksAndExits shows the other
    // choice, which is stored with ExitStyle 1.
    Config("window", "ShowExit", "1");
    Config("window", "ExitStyle", "0");
    test::ProgramDriver vobi(root_);
    ASSERT_TRUE(vobi.Started());
    ASSERT_TRUE(vobi.EnterAsVisitor());
    vobi.Request(R"({"cmd":"key","window":"VobiMainFrame","key":"Escape"})");
    EXPECT_FALSE(vobi.Window("VobiMainFrame").value("visible").toBool());
    // An ended program would also give no visible window, so it is the running process that tells
    // hiding from exiting.
    EXPECT_EQ(vobi.Process().state(), QProcess::Running);
}

TEST_F(Program, EscapeAsksAndExits) {
    test::ProgramDriver vobi(root_);
    ASSERT_TRUE(vobi.Started());
    ASSERT_TRUE(vobi.EnterAsVisitor());
    vobi.Request(R"({"cmd":"key","window":"VobiMainFrame","key":"Escape"})");
    ASSERT_TRUE(vobi.WaitWindow("ExitFrame"));
    // Nothing is stored beforehand, so the program asks. ExitClose picks exiting and show has the
    // choice remembered, which is what the two values read back below stand for.
    EXPECT_TRUE(vobi.Click("ExitFrame", "ExitClose"));
    EXPECT_TRUE(vobi.Click("ExitFrame", "show"));
    vobi.Click("ExitFrame", "btnYes");
    EXPECT_TRUE(vobi.Process().waitForFinished(10000));
    EXPECT_EQ(vobi.Process().exitCode(), 0);
    // Read after the process has ended, when it has no more settings to write.
    EXPECT_EQ(GetProfileString(root_.file("data/config.ini"), "window", "ShowExit"), "1");
    EXPECT_EQ(GetProfileString(root_.file("data/config.ini"), "window", "ExitStyle"), "1");
}

TEST_F(Program, SecondStartRaisesTheFirst) {
    Config("window", "ShowExit", "1");
    Config("window", "ExitStyle", "0");
    test::ProgramDriver first(root_);
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(first.EnterAsVisitor());
    // The first program has to be hidden before the second starts, otherwise the visible window at
    // the end would prove nothing.
    first.Request(R"({"cmd":"key","window":"VobiMainFrame","key":"Escape"})");
    ASSERT_FALSE(first.Window("VobiMainFrame").value("visible").toBool());

    // A plain QProcess is enough, as this one is not driven: it should find the first program on
    // the same data folder and end by itself with code 0.
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(env);
    second.start(test::BuiltProgram("vobi"),
                 {"--app-dir", test::SampleContent() + "/app", "--data-dir", first.DataDir()});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    // The second process may be gone before the first has shown its window again. The wait of 5
    // seconds stays below the 10 seconds after which Request gives up, so the program's own answer
    // arrives in time.
    EXPECT_TRUE(
        first
            .Request(
                R"({"cmd":"wait","window":"VobiMainFrame","control":"tabHome","prop":"visible","value":true,"timeout_ms":5000})")
            .value("ok")
            .toBool());
    EXPECT_TRUE(first.Window("VobiMainFrame").value("visible").toBool());
}

// An application folder that is the sample one except for the skin package.
QString AppWithSkinPackage(const test::TempFolder& root, const QByteArray& package) {
    const QString sample = test::SampleContent() + "/app";
    const QString app = root.file("app");
    QDir().mkpath(app);
    for (const QFileInfo& entry :
         QDir(sample).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        // The skin folder must not be linked: the write below would go through the link and damage
        // the sample content that the other tests share.
        if (entry.fileName() != "skin") {
            QFile::link(entry.absoluteFilePath(), app + "/" + entry.fileName());
        }
    }
    root.write("app/skin/default.skin", package);
    return app;
}

TEST_F(Program, BrokenSkinShowsItsMessageInsteadOfAnEmptyWindow) {
    QFile built(test::SampleContent() + "/app/skin/default.skin");
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    const QByteArray whole = built.readAll();
    test::TempFolder skinFolder;
    skinFolder.write("dlg_login.xml", "<Window size=\"400,300\"><VerticalLayout></Window>");
    // A zip keeps its directory at the end, so the first half of the package has none. The third
    // case keeps the package whole and takes the broken layout from a separate folder.
    const struct {
        const char* name;
        QByteArray package;
        bool brokenLogin;
        const char* message;
    } cases[] = {
        {"truncated package", whole.left(whole.size() / 2), false, "软件皮肤文件丢失，无法运行"},
        {"not a zip", "<Window/>", false, "软件皮肤文件丢失，无法运行"},
        {"malformed login layout", whole, true, "软件界面文件 dlg_login.xml 损坏"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case keeps the log of one case from satisfying the next. SetUp has
        // prepared root_ alone, so the registry entry is written again.
        test::TempFolder root;
        RegistryStore(root.file("data/config/registry.ini"))
            .WriteString(RegistryRoot::CurrentUser, "SOFTWARE\\Vobi", "AppPath",
                         "%AppData%\\LantorVobi");
        const QString app = AppWithSkinPackage(root, c.package);
        if (c.brokenLogin) {
            // The child inherits the variable when the constructor starts it. It is removed right
            // after that, so that later cases and tests start without it.
            qputenv("VOBI_SKIN_DIR", skinFolder.path().toLocal8Bit());
        }
        test::ProgramDriver vobi(root, {"--app-dir", app});
        qunsetenv("VOBI_SKIN_DIR");
        ASSERT_TRUE(vobi.Started()) << vobi.Output().toStdString();
        QElapsedTimer waited;
        waited.start();
        // The log is decoded from its code page before the search, because the expected text is
        // UTF-8. The loop ends with the message or after 20 seconds; the check below then decides
        // and prints the log.
        while (!FromAnsi(root.read("data/ftlog.log")).contains(QString::fromUtf8(c.message)) &&
               waited.elapsed() < 20000) {
            QThread::msleep(50);
        }
        EXPECT_TRUE(FromAnsi(root.read("data/ftlog.log")).contains(QString::fromUtf8(c.message)))
            << FromAnsi(root.read("data/ftlog.log")).toStdString();
        // The message box waits for the user; no window of the program was made.
        const QJsonObject windows = vobi.Request(R"({"cmd":"windows"})");
        // Checked first, since a request without an answer would also look like an empty window
        // list.
        ASSERT_TRUE(windows.value("ok").toBool());
        EXPECT_TRUE(windows.value("windows").toArray().isEmpty());
        EXPECT_EQ(vobi.Process().state(), QProcess::Running);
    }
}

}  // namespace
}  // namespace vobi
