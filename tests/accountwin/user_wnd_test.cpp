// The user centre against a live vobi-server: mission states, greeting, the password and
// phone panels with codes from the service's SMS outbox, and a service that never answers.

#include "account/windows/user_wnd.h"
#include "account/account_client.h"
#include "account/service_request.h"
#include "platform/codepage.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "tests/server/server_process.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace vobi {
namespace {

// The texts for the [login], [reset] and [Misson] sections, looked up by key. The tests compare
// labels and messages with them literally, so both places have to change together.
constexpr auto kLanguage =
    "[login]\r\nPassWordLong=密码太短\r\nPhoneError=手机号不对\r\nPhoneCodeError=验证码不对\r\n"
    "PhoneCodeFail=验证码发送失败\r\n"
    "[reset]\r\nOldPwNull=请输入原来的密码\r\nNewPwNull=请输入新密码\r\nRePwNull=请再输入一次\r\n"
    "PassWordNoSame=两次不一样\r\nOldPhoneNull=请输入原手机号\r\nNewPhoneNull=请输入新手机号\r\n"
    "OldPhoneError=原手机号不对\r\nPwReSetOk=密码修改成功\r\nPhoneReSetOk=手机修改成功\r\n"
    "[Misson]\r\nSign=签到获得%d积分\r\nSign2=已签到\r\nSignPush=签到%d\r\nError=网络不好\r\n";

// The fixed time the windows get as their clock. Its date, 8 March 2024, is the "today" of the
// mission log entries below, so the tests do not depend on the day they run.
const QDateTime kNoon(QDate(2024, 3, 8), QTime(12, 0));

class UserCentreTest : public ::testing::Test {
protected:
    // url_ starts as the live server's address. A test may put another address there before it
    // calls Services, which copies it.
    void SetUp() override {
        ASSERT_TRUE(server_.started());
        test::UseBuiltSkin();
        folders_.root().write("app/language.ini", ToAnsi(QString::fromUtf8(kLanguage)));
        url_ = server_.baseUrl();
    }
    // Creates an account directly at the service with the password "secret1". The last argument
    // follows from the phone: it is true just when a phone is given. The call blocks until the
    // service has replied.
    bool Register(const QString& user, const QString& phone = {}) {
        return CAccountClient(server_.baseUrl(), server_.baseUrl())
                   .Register(user, QStringLiteral("secret1"), phone, !phone.isEmpty()) == 1;
    }
    // Builds everything the window needs from outside, with its paths in the temporary folder and
    // the clock standing still at now. The registry pointer and the push function refer to the
    // fixture, so a window must not outlive it.
    UserCentreServices Services(const QString& user, const QDateTime& now = kNoon) {
        UserCentreServices s;
        s.userName = user;
        s.registry = &registry_;
        const QString url = url_;
        // A new client is made for each call from a copy of the URL, so this function does not
        // touch the fixture when it is called.
        s.client = [url] { return CAccountClient(url, url); };
        s.clock = [now] { return now; };
        s.push = [this](const QString& text) { pushes_.append(text); };
        s.missionLog = folders_.root().file("data/Missonlog.dat");
        s.installFolder = folders_.appDir();
        s.desktopFolder = folders_.root().file("Desktop");
        return s;
    }
    // Shows the window and waits for the user's data.
    std::unique_ptr<CUserWnd> Open(const UserCentreServices& s, int page = -1) {
        auto w = std::make_unique<CUserWnd>(s);
        // The page has to be set before Create. The tests use 0 for the missions and 1 for the
        // password panel; -1 asks for no particular page.
        w->page = page;
        EXPECT_TRUE(w->Create(nullptr, "个人中心"));
        w->ShowWindow();
        // The window asks for the user's data by itself when it opens. Returning after that
        // request has ended lets the tests read points and phone at once.
        EXPECT_TRUE(test::PumpUntil([&] { return !w->Busy(); }, 20000));
        return w;
    }
    // The newest code the service "sent" to `phone`.
    QString OutboxCode(const QString& phone) const {
        QString code;
        // A line has fields separated by tabs, with the phone in the second and the code in the
        // third. The loop runs on after a match, so the last line for the phone wins. With no
        // match the result is empty, which the tests notice by its size.
        for (const QByteArray& line : server_.ReadDataFile("sms-outbox.txt").split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            // The size is checked first, as the text after the last line break gives an entry
            // without these fields.
            if (fields.size() >= 3 && fields.at(1) == phone.toLatin1()) {
                code = QString::fromLatin1(fields.at(2));
            }
        }
        return code;
    }
    // Closes the next message dialog and keeps its text.
    void AnswerNextMessage(QString* text) {
        // Has to be set up before the click that leads to the dialog, because the dialog holds up
        // the code that opens it while timers go on firing. Unlike closed windows, those that are
        // merely hidden are told apart by IsWindowVisible.
        auto* poll = new QTimer(&guard_);
        QObject::connect(poll, &QTimer::timeout, [poll, text] {
            for (WindowImplBase* w : WindowImplBase::AllWindows()) {
                if (w->GetSkinFile() == "dlg_message.xml" && !w->IsClosed() &&
                    w->IsWindowVisible()) {
                    *text = w->GetControlText("text");
                    w->Close(1);
                    poll->stop();
                    poll->deleteLater();
                    return;
                }
            }
        });
        poll->start(20);
    }
    // Sends one message of the code timer directly, so a count-down can be run through without
    // waiting, and returns whether the window handled it.
    bool Tick(CUserWnd& w) {
        bool handled = false;
        w.HandleMessage(msg::kTimer, CUserWnd::kCodeTimer, 0, handled);
        return handled;
    }

    // Built first and destroyed last, so the folders are there for the whole life of the server
    // and the registry store.
    test::TempAppFolders folders_;
    test::ServerProcess server_;
    QString url_;
    RegistryStore registry_;
    QStringList pushes_;
    QObject guard_;
};

// Opens the missions page with different traces of earlier work and checks which buttons show. A
// mission counts as done through today's log entry, an installed program, a bound phone or the
// launcher on the desktop.
TEST_F(UserCentreTest, MissionStatesFollowTheLogTheRegistryAndTheDesktop) {
    ASSERT_TRUE(Register("amy"));
    ASSERT_TRUE(Register("bob", "13800138001"));
    const QString log = folders_.root().file("data/Missonlog.dat");
    const QString installed = folders_.root().file("qesk/qesk");
    // The file has to exist, since a registry path counts as an installation only if it names a
    // file.
    folders_.root().write("qesk/qesk", "#!/bin/sh\n");
    struct Case {
        const char* name;
        const char* user;
        // Runs after the log has been removed and before the window is opened, so the window finds
        // these traces when it starts.
        std::function<void()> prepare;
        QStringList shown;
        QStringList hidden;
    } const cases[] = {
        {"nothing done, no phone",
         "amy",
         [] {},
         {"Sign", "SetUrl", "SetUpApp_1", "SetUpApp_2", "SetUpApp_3", "GetHomePage", "BdPhone",
          "GetBdPhone"},
         {"SignOk", "SetUrlOk", "GetUrl", "SetUpAppOk_1", "GetSetUpApp_1", "SeHomePageOk",
          "BdPhoneOk"}},
        {"yesterday's entries do not count",
         "amy",
         [log] {
             // Dated one day before the fixed clock, so these missions have to be offered again.
             for (const char* section : {"Sign", "url", "HomePage", "SetUpAppOk_2"}) {
                 WriteProfileString(log, section, "2024-03-07", "1");
             }
         },
         {"Sign", "SetUrl", "GetHomePage", "SetUpApp_2"},
         {"SignOk", "SetUrlOk", "SeHomePageOk", "SetUpAppOk_2"}},
        {"today's entries, an installed application, a bound phone",
         "bob",
         [this, log, installed] {
             // The same entries with the clock's own date: now they count.
             for (const char* section : {"Sign", "url", "HomePage", "SetUpAppOk_2"}) {
                 WriteProfileString(log, section, "2024-03-08", "1");
             }
             // Application 1 is done because of this path, application 2 because of its log entry,
             // and application 3 stays open because its path leads to no file.
             registry_.WriteString(RegistryRoot::LocalMachine, "SOFTWARE\\Qesk", "Path", installed);
             // A path that names no file is no installation.
             registry_.WriteString(RegistryRoot::LocalMachine, "SOFTWARE\\Rilo", "Path",
                                   folders_.root().file("gone/rilo"));
         },
         {"SignOk", "SetUrlOk", "SeHomePageOk", "SetUpAppOk_1", "SetUpAppOk_2", "SetUpApp_3"},
         {"Sign", "SetUrl", "GetUrl", "GetHomePage", "SetUpApp_1", "SetUpApp_2", "SetUpAppOk_3",
          "BdPhone"}},
        {"the launcher already on the desktop: done without a reward",
         "amy",
         [this] { folders_.root().write("Desktop/在线学习资源.desktop", "[Desktop Entry]\n"); },
         {"SetUrlOk"},
         {"SetUrl", "GetUrl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log starts empty in each case. The registry and the files are not reset, so the
        // third case's installation is still recorded in the fourth, which therefore looks at the
        // launcher's buttons alone.
        QFile::remove(log);
        c.prepare();
        auto w = Open(Services(c.user), 0);
        // Page 0 has to open on the missions tab, whose index is 1.
        EXPECT_EQ(w->currentTab(), 1);
        for (const QString& name : c.shown) {
            EXPECT_TRUE(w->IsControlVisible(name)) << name.toStdString();
        }
        for (const QString& name : c.hidden) {
            EXPECT_FALSE(w->IsControlVisible(name)) << name.toStdString();
        }
        // The point values come from the service's rules.
        EXPECT_EQ(w->GetControlText("SignScore"), QString::fromUtf8("5分"));
        EXPECT_EQ(w->GetControlText("SetUpApp_1Score"), QString::fromUtf8("30分"));
        EXPECT_EQ(w->GetControlText("BdPhoneScore"), QString::fromUtf8("30分"));
        w->Close(0);
    }
}

// Replaces the installer with a function that records its calls, and checks that a mission moves
// on because the program is found afterwards, not because the installer was run.
TEST_F(UserCentreTest, InstallMissionsRunTheOnlineInstallerAndFollowTheInstallation) {
    ASSERT_TRUE(Register("amy"));
    folders_.root().write("ilantor/ilantor", "#!/bin/sh\n");
    struct Call {
        QString address;
        QString name;
        bool silent;
    };
    std::vector<Call> calls;
    UserCentreServices s = Services("amy");
    // Captures the call list by reference, so the list has to live as long as the window.
    s.runInstaller = [&](WindowImplBase* parent, const QString& address, const QString& name,
                         bool silent) {
        EXPECT_NE(parent, nullptr);
        calls.push_back({address, name, silent});
        // The second application's installer succeeds and registers the program.
        if (address.endsWith("/iLantorSetup_gw.exe")) {
            registry_.WriteString(RegistryRoot::LocalMachine, "SOFTWARE\\iLantor", "Path",
                                  folders_.root().file("ilantor/ilantor"));
        }
    };
    auto w = Open(s, 0);
    test::ClickControl(*w, "SetUpApp_3");  // an installation that did not finish
    test::ClickControl(*w, "SetUpApp_2");
    // Both calls are already recorded without any pumping, so the installer runs within the click.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].address.endsWith("/iRiloSetup.exe"));
    // The third application is installed silently and the second is not.
    EXPECT_TRUE(calls[0].silent);
    EXPECT_TRUE(calls[1].address.endsWith("/iLantorSetup_gw.exe"));
    EXPECT_FALSE(calls[1].silent);
    EXPECT_FALSE(calls[1].name.isEmpty());
    // This installer registered nothing, so the mission stays on offer and no reward appears.
    EXPECT_TRUE(w->IsControlVisible("SetUpApp_3"));
    EXPECT_FALSE(w->IsControlVisible("GetSetUpApp_3"));
    // This program is now in the registry, so the install button gives way to the one that fetches
    // the reward.
    EXPECT_FALSE(w->IsControlVisible("SetUpApp_2"));
    EXPECT_TRUE(w->IsControlVisible("GetSetUpApp_2"));
    w->Close(0);
}

// The times are the first and last minute of each greeting. It changes at 12:00, 15:00 and 19:00,
// so 11:59 still belongs to the morning and 12:00 no longer does.
TEST_F(UserCentreTest, GreetingByTheHourAndThePoints) {
    ASSERT_TRUE(Register("amy"));
    const std::pair<QTime, const char*> cases[] = {
        {QTime(0, 0), "早上好, amy"},  {QTime(11, 59), "早上好, amy"},
        {QTime(12, 0), "中午好, amy"}, {QTime(14, 59), "中午好, amy"},
        {QTime(15, 0), "下午好, amy"}, {QTime(18, 59), "下午好, amy"},
        {QTime(19, 0), "晚上好, amy"}, {QTime(23, 59), "晚上好, amy"},
    };
    for (const auto& [time, greeting] : cases) {
        SCOPED_TRACE(time.toString().toStdString());
        auto w = Open(Services("amy", QDateTime(kNoon.date(), time)));
        EXPECT_EQ(w->GetControlText("UserName"), QString::fromUtf8(greeting));
        // A newly registered user has 0 points, which is a real answer and has to look different
        // from the failure text checked below.
        EXPECT_EQ(w->GetControlText("Integral"), "0");
        EXPECT_FALSE(w->IsControlVisible("ReSetPhone"));  // no phone bound
        w->Close(0);
    }
    // An unknown user has no points.
    auto w = Open(Services("nobody"));
    EXPECT_EQ(w->GetControlText("Integral"), QString::fromUtf8("获取失败"));
}

// Goes through a password change in one window: the field checks, the code, a refusal by the
// service and finally a success that is confirmed by logging in.
TEST_F(UserCentreTest, PasswordChangeWithTheCodeFromTheOutbox) {
    ASSERT_TRUE(Register("amy", "13800138002"));
    auto w = Open(Services("amy"), 1);
    ASSERT_TRUE(w->IsControlVisible("SetPw"));
    EXPECT_EQ(w->boundPhone(), "13800138002");

    // The fields are checked in order before any code.
    struct Field {
        // Each row corrects what the row before it was refused for, or breaks the next rule. The
        // last one passes the field checks and fails for lack of a code.
        const char *oldPw, *newPw, *repeat, *label, *text;
    } const fields[] = {
        {"", "", "", "OldPwError", "请输入原来的密码"},
        {"secret1", "", "", "NewPwError", "请输入新密码"},
        {"secret1", "secret2", "", "RePwError", "请再输入一次"},
        {"secret1", "secret2", "secret3", "RePwError", "两次不一样"},
        {"secret1", "12345", "12345", "NewPwError", "密码太短"},
        {"secret1", "secret2", "secret2", "PwPhoneCodeError", "验证码不对"},  // no code yet
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.label);
        w->SetControlText("OldPw", f.oldPw);
        w->SetControlText("NewPw", f.newPw);
        w->SetControlText("RePw", f.repeat);
        test::ClickControl(*w, "PwSure");
        EXPECT_TRUE(w->IsControlVisible(f.label));
        EXPECT_EQ(w->GetControlText(f.label), QString::fromUtf8(f.text));
        // The same window is used for every row, so the error of the row before has to be gone:
        // exactly one of the four labels may show.
        int shown = 0;
        for (const char* l : {"OldPwError", "NewPwError", "RePwError", "PwPhoneCodeError"}) {
            shown += w->IsControlVisible(l) ? 1 : 0;
        }
        EXPECT_EQ(shown, 1);
    }

    test::ClickControl(*w, "PwGetCode");
    // Checked before any events are pumped: the count-down starts with the click and does not wait
    // for the service.
    EXPECT_FALSE(w->IsControlVisible("PwGetCode"));
    EXPECT_EQ(w->GetControlText("PwCodeTime"), QString::fromUtf8("获取验证码(120)"));
    ASSERT_TRUE(test::PumpUntil([&] { return !w->Busy(); }, 20000));
    // The code is read from the server's outbox, as the child would read it on the phone.
    const QString code = OutboxCode("13800138002");
    ASSERT_EQ(code.size(), 6);
    // Chosen so that it cannot equal the code that was sent, even if that happened to be 000000.
    w->SetControlText("PwPhoneCode", code == "000000" ? "111111" : "000000");
    test::ClickControl(*w, "PwSure");
    EXPECT_EQ(w->GetControlText("PwPhoneCodeError"), QString::fromUtf8("验证码不对"));

    // A wrong old password: the service refuses, the panel stays and says so.
    w->SetControlText("OldPw", "wrong1");
    // The code is right this time, so the request reaches the service and the old password is what
    // it is refused for.
    w->SetControlText("PwPhoneCode", code);
    test::ClickControl(*w, "PwSure");
    ASSERT_TRUE(test::PumpUntil([&] { return !w->Busy(); }, 20000));
    EXPECT_TRUE(w->IsControlVisible("PwPhoneCodeError"));
    EXPECT_EQ(w->GetControlText("PwPhoneCodeError"), QString::fromUtf8("修改失败"));
    EXPECT_TRUE(w->IsControlVisible("SetPw"));

    // Just the old password is corrected. The code field keeps its text, so the same code has to
    // be good for a second attempt after the refusal.
    w->SetControlText("OldPw", "secret1");
    QString message;
    AnswerNextMessage(&message);
    test::ClickControl(*w, "PwSure");
    // The message and the end of the request are both awaited, so that neither is still pending
    // when the panel is checked.
    ASSERT_TRUE(test::PumpUntil([&] { return !message.isEmpty() && !w->Busy(); }, 20000));
    EXPECT_EQ(message, QString::fromUtf8("密码修改成功"));
    test::Pump(50);
    EXPECT_FALSE(w->IsControlVisible("SetPw"));
    CAccountClient client(server_.baseUrl(), server_.baseUrl());
    // Asks the service itself: the new password has to work and the old one must not.
    EXPECT_EQ(client.Login("amy", "secret2"), 1);
    EXPECT_NE(client.Login("amy", "secret1"), 1);
}

// Takes the phone panel through its checks, a full count-down and the change, with one window and
// one code.
TEST_F(UserCentreTest, PhonePanelChecksInOrderCountsDownAndChangesThePhone) {
    ASSERT_TRUE(Register("amy", "13800138003"));
    auto w = Open(Services("amy"));
    ASSERT_TRUE(w->IsControlVisible("ReSetPhone"));
    test::ClickControl(*w, "ReSetPhone");
    ASSERT_TRUE(w->IsControlVisible("SetPhone"));
    EXPECT_FALSE(w->IsControlVisible("SetPw"));

    // The old phone is checked before the new one, so the first row, with both fields empty,
    // complains about the old one. The fourth row has a well-formed number that is not the bound
    // phone.
    struct Field {
        const char *oldPhone, *newPhone, *label, *text;
    } const fields[] = {
        {"", "", "OldPhoneError", "请输入原手机号"},
        {"", "13900139000", "OldPhoneError", "请输入原手机号"},
        {"13800138003", "", "NewPhoneError", "请输入新手机号"},
        {"13800138009", "13900139000", "OldPhoneError", "原手机号不对"},
        {"13800138003", "13900139000", "PhonePhoneCodeError", "验证码不对"},  // no code yet
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.text);
        w->SetControlText("OldPhone", f.oldPhone);
        w->SetControlText("NewPhone", f.newPhone);
        test::ClickControl(*w, "PhoneSure");
        EXPECT_FALSE(w->Busy());  // nothing is sent
        EXPECT_TRUE(w->IsControlVisible(f.label));
        EXPECT_EQ(w->GetControlText(f.label), QString::fromUtf8(f.text));
    }
    EXPECT_TRUE(server_.ReadDataFile("sms-outbox.txt").isEmpty());

    // The code goes to the new phone, which must be a phone number.
    const std::pair<const char*, const char*> targets[] = {{"", "请输入新手机号"},
                                                           {"1390013900", "手机号不对"}};
    for (const auto& [phone, text] : targets) {
        // The second number has ten digits, one short of a phone number. In both cases the button
        // stays, as no count-down may start for a code that was not asked for.
        w->SetControlText("NewPhone", phone);
        test::ClickControl(*w, "PhoneGetCode");
        EXPECT_FALSE(w->Busy());
        EXPECT_TRUE(w->IsControlVisible("PhoneGetCode"));
        EXPECT_EQ(w->GetControlText("NewPhoneError"), QString::fromUtf8(text));
    }
    EXPECT_TRUE(server_.ReadDataFile("sms-outbox.txt").isEmpty());

    // The code's count-down: 120 seconds, then the button again and no timer.
    w->SetControlText("NewPhone", "13900139000");
    // The count-down replaces the button at once; the request is still on its way.
    test::ClickControl(*w, "PhoneGetCode");
    EXPECT_FALSE(w->IsControlVisible("PhoneGetCode"));
    EXPECT_TRUE(w->IsControlVisible("PhoneCodeTime"));
    EXPECT_TRUE(w->HasTimer(CUserWnd::kCodeTimer));
    ASSERT_TRUE(test::PumpUntil([&] { return !w->Busy(); }, 20000));
    const QString code = OutboxCode("13900139000");
    ASSERT_EQ(code.size(), 6);
    // The error left by the refused numbers above has to go once a code is requested for a good
    // number.
    EXPECT_FALSE(w->IsControlVisible("NewPhoneError"));
    // The count starts at 120, so 119 ticks bring it to 1. The next tick ends it, brings the
    // button back and removes the timer.
    for (int tick = 0; tick < 119; ++tick) {
        // A tick has to be handled while the count-down runs.
        ASSERT_TRUE(Tick(*w));
    }
    EXPECT_EQ(w->GetControlText("PhoneCodeTime"), QString::fromUtf8("获取验证码(1)"));
    EXPECT_TRUE(w->IsControlVisible("PhoneCodeTime"));
    Tick(*w);
    EXPECT_TRUE(w->IsControlVisible("PhoneGetCode"));
    EXPECT_FALSE(w->IsControlVisible("PhoneCodeTime"));
    EXPECT_FALSE(w->HasTimer(CUserWnd::kCodeTimer));

    // The code proves only the phone it went to.
    w->SetControlText("OldPhone", "13800138003");
    w->SetControlText("NewPhone", "13900139001");
    // The code went to the number ending in 9000, while the field now holds the one ending in
    // 9001. The window has to refuse this itself, since a code proves nothing about another phone.
    w->SetControlText("PhonePhoneCode", code);
    test::ClickControl(*w, "PhoneSure");
    EXPECT_FALSE(w->Busy());
    EXPECT_EQ(w->GetControlText("PhonePhoneCodeError"), QString::fromUtf8("验证码不对"));

    // The received code changes the phone at the service and in the registry.
    w->SetControlText("NewPhone", "13900139000");
    QString message;
    AnswerNextMessage(&message);
    test::ClickControl(*w, "PhoneSure");
    ASSERT_TRUE(test::PumpUntil([&] { return !message.isEmpty() && !w->Busy(); }, 20000))
        << w->GetControlText("PhonePhoneCodeError").toStdString() << " "
        << w->IsControlVisible("PhonePhoneCodeError") << w->Busy();
    EXPECT_EQ(message, QString::fromUtf8("手机修改成功"));
    test::Pump(50);
    EXPECT_FALSE(w->IsControlVisible("SetPhone"));
    // The new phone is looked for in three places: the open window, the registry and the service.
    // A change that reached only some of them would fail here.
    EXPECT_EQ(w->boundPhone(), "13900139000");
    EXPECT_EQ(registry_.ReadString(RegistryRoot::CurrentUser, "SOFTWARE\\Vobi\\mobile", "amy")
                  .value_or(QString()),
              "13900139000");
    QString mobile;
    int points = 0;
    // The result 1 means that the service delivered the data; mobile and points are filled in by
    // the call.
    ASSERT_EQ(
        CAccountClient(server_.baseUrl(), server_.baseUrl()).GetUserInfo("amy", mobile, points), 1);
    EXPECT_EQ(mobile, "13900139000");
}

TEST_F(UserCentreTest, StalledServiceLeavesTheWindowResponsiveAndClosable) {
    QTcpServer silent;  // accepts connections; nothing is ever read or sent
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Has to be replaced before Services is called, because the client function copies the address
    // at that moment.
    url_ = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
    // The service will not deliver the phone here, so the number is placed in the registry, where
    // a change of phone also leaves it.
    registry_.WriteString(RegistryRoot::CurrentUser, "SOFTWARE\\Vobi\\mobile", "amy",
                          "13800138004");
    // Open is not used, since it waits for the first request to end, which this service does not
    // answer.
    auto w = std::make_unique<CUserWnd>(Services("amy"));
    QElapsedTimer blocked;
    blocked.start();
    ASSERT_TRUE(w->Create(nullptr, "个人中心"));
    w->ShowWindow();
    EXPECT_TRUE(w->Busy());
    // The points show that they are being fetched, which differs from both a number and the
    // failure text.
    EXPECT_EQ(w->GetControlText("Integral"), QString::fromUtf8("获取中..."));
    w->SetControlText("OldPw", "secret1");
    w->SetControlText("NewPw", "secret2");
    w->SetControlText("RePw", "secret2");
    // Each click comes while the first request is still waiting, so requests pile up or are held
    // back without blocking the window. The tab is switched before Sign is clicked, so that the
    // missions page is in front.
    for (const char* button : {"Refresh", "ReSetPw", "PwGetCode", "tabUserGetScore", "Sign"}) {
        SCOPED_TRACE(button);
        test::ClickControl(*w, button);
    }
    // Covers creating and showing the window and the five clicks together. Waiting for a single
    // request to time out would already take far longer.
    EXPECT_LT(blocked.elapsed(), 2000);
    // A timer fires while every call waits.
    bool fired = false;
    QTimer::singleShot(20, [&fired] { fired = true; });
    ASSERT_TRUE(test::PumpUntil([&] { return fired; }, 1000));
    test::Pump(200);
    EXPECT_TRUE(w->Busy());
    EXPECT_FALSE(w->IsClosed());
    // The click on the tab has taken effect although no request has been answered.
    EXPECT_EQ(w->currentTab(), 1);
    // Closing ends the waits.
    QElapsedTimer ending;
    ending.start();
    // Closed through the window's own button, as a child would do it, and not by a direct call.
    test::ClickControl(*w, "btnClose");
    EXPECT_TRUE(w->IsClosed());
    // The window is destroyed first, and the wait then shows that its workers end soon afterwards
    // and do not wait for an answer.
    w.reset();
    EXPECT_TRUE(WaitForServiceRequests(3000));
    EXPECT_LT(ending.elapsed(), 3000);
}

}  // namespace
}  // namespace vobi
