/*
 * Drives the account windows against a live server started for each test, and against ports that
 * refuse or leave requests unanswered. The fixture prepares temporary folders, the skin, the
 * language file and the settings; a test then registers accounts or writes records, opens a
 * window, fills in its controls and clicks a button. Checks right after a click mostly cover what
 * the window decides by itself, while results that need the service are awaited by pumping the
 * event loop. The answer to a modal message has to be arranged before the click that opens it. The
 * last tests call the local login functions without a window.
 */
#include "account/account_client.h"
#include "account/service_request.h"
#include "account/windows/credential_store.h"
#include "account/windows/local_login.h"
#include "account/windows/login_wnd.h"
#include "account/windows/register_wnd.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "settings/settings.h"
#include "tests/server/server_process.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace vobi {
namespace {

// The texts the windows look up by key. The expectations below repeat them literally, so a changed
// text here has to be changed there too. SetUp converts the UTF-8 literal to the ANSI code page
// before it is written as language.ini.
constexpr auto kLanguage =
    "[login]\r\nUserNameNull=请输入用户名\r\nPassWordNull=请输入密码\r\nUserNameLong="
    "用户名长度不对\r\n"
    "PassWordLong=密码太短\r\nPassWordNoSame=两次密码不一样\r\nPhoneError=手机号不对\r\n"
    "PhoneNull=请输入手机号\r\nPhoneCodeNull=请先获取验证码\r\nPhoneCodeError=验证码不对\r\n"
    "PhoneCodeFail=验证码发送失败\r\nLoginOk=欢迎%s\r\nRegisterOk=注册成功\r\n"
    "NoPhone=没有绑定手机\r\n";

class AccountWindows : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without a server.
    // The language file is written before the settings are loaded and before a window can ask for
    // a text.
    void SetUp() override {
        ASSERT_TRUE(server_.started());
        test::UseBuiltSkin();
        folders_.root().write("app/language.ini", ToAnsi(QString::fromUtf8(kLanguage)));
        LoadAppSettings(settings_);
        store_ = &credentials_;
    }

    // Closes the modal message window that the window under test opens, and keeps its text.
    void AnswerNextMessage(QString* text) {
        // Has to be called before the click that leads to the message. A modal window holds up the
        // code that opened it but still processes events, so this timer can fire while the window
        // is open, read its text and close it.
        auto* poll = new QTimer(&guard_);
        QObject::connect(poll, &QTimer::timeout, [poll, text] {
            for (WindowImplBase* w : WindowImplBase::AllWindows()) {
                // The skin file tells the message window from the window under test. Windows that
                // are closed but still listed are passed over, so an earlier message is not
                // answered twice.
                if (w->GetSkinFile() == "dlg_LoginMsg.xml" && !w->IsClosed()) {
                    *text = w->GetControlText("text");
                    w->Close(1);
                    // One call answers one message: the timer stops and deletes itself, and the
                    // loop is left at once after the close.
                    poll->stop();
                    poll->deleteLater();
                    return;
                }
            }
        });
        poll->start(20);
    }
    // Creates an account directly at the service, with no window involved, no phone and no code.
    // It blocks until the service has replied; 1 is the result for success.
    bool Register(const QString& name, const QString& password) {
        return CAccountClient(server_.baseUrl(), server_.baseUrl())
                   .Register(name, password, {}, false) == 1;
    }

    // Members are built in this order and destroyed in reverse, so the temporary folders exist
    // before the server and the registry store and outlast them.
    test::TempAppFolders folders_;
    test::ServerProcess server_;
    AppSettings settings_;
    MemoryCredentialStore credentials_;
    RegistryStore registry_;  // registry.ini of the temporary configuration folder
    MemoryCredentialStore* store_ = nullptr;
    QObject guard_;  // owns the message pollers
};

// One attempt to register: the three fields as typed and the error they should lead to.
struct RegisterCase {
    const char* name;
    const char* user;
    const char* password;
    const char* again;
    const char* label;  // where the error shows ("" when registration goes through)
    // Null when the label has to show but its wording is not checked.
    const char* text;
};

// The cases sit on both sides of the limits. Names of 2 and 16 characters are refused while 3 and
// 15 are accepted, and a password of 5 characters is refused while 6 ("secret") is enough.
TEST_F(AccountWindows, RegistrationValidatesInOrder) {
    const RegisterCase cases[] = {
        {"empty name", "", "secret1", "secret1", "NError", "请输入用户名"},
        {"empty password", "amy", "", "", "PWError", "请输入密码"},
        {"two-character name", "ab", "secret1", "secret1", "NError", "用户名长度不对"},
        {"sixteen-character name", "abcdefghijklmnop", "secret1", "secret1", "NError",
         "用户名长度不对"},
        {"five-character password", "amy", "12345", "12345", "PWCError", "密码太短"},
        {"passwords differ", "amy", "secret1", "secret2", "PWCError", "两次密码不一样"},
        {"name that cannot be a folder", "a/b..c", "secret1", "secret1", "NError", nullptr},
        {"three characters", "amy", "secret", "secret", "", ""},
        {"fifteen characters", "abcdefghijklmno", "secret1", "secret1", "", ""},
    };
    for (const RegisterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so that no error label is left over from the case before.
        CRegister w;
        w.serviceUrl = server_.baseUrl();
        ASSERT_TRUE(w.Create(nullptr, "注册"));
        w.ShowWindow();
        w.SetControlText("UserName", c.user);
        w.SetControlText("PassWord", c.password);
        w.SetControlText("PassWordOk", c.again);
        test::ClickControl(w, "BtnRegister");
        // An empty label marks a case that should succeed. The request then goes to the service
        // and the window closes itself when the answer arrives, so events have to be pumped. A
        // refusal is already visible when the click returns and is checked without pumping.
        if (QString(c.label).isEmpty()) {
            ASSERT_TRUE(test::PumpUntil([&] { return w.IsClosed(); }, 20000));
            EXPECT_EQ(w.result, 1);
            EXPECT_TRUE(w.IsClosed());
        } else {
            EXPECT_EQ(w.result, 0);
            EXPECT_TRUE(w.IsControlVisible(c.label));
            if (c.text) {
                EXPECT_EQ(w.GetControlText(c.label), QString(c.text));
            }
            // A refused attempt has to leave the button usable for the next try.
            EXPECT_TRUE(w.IsControlEnabled("BtnRegister"));
            w.Close(0);
        }
    }
}

// An error goes as soon as the child changes the field it is about; the others stay.
TEST_F(AccountWindows, RegistrationErrorsGoWhenTheirFieldChanges) {
    CRegister w;
    w.serviceUrl = server_.baseUrl();
    ASSERT_TRUE(w.Create(nullptr, "注册"));
    w.ShowWindow();
    // Sets the text and then passes the textchanged notification to the window by hand, because
    // the error is taken down in answer to that notification.
    auto type = [&](const char* field, const QString& text) {
        w.SetControlText(field, text);
        TNotifyUI changed;
        changed.sType = "textchanged";
        changed.pSender = w.FindControl(field);
        w.Notify(changed);
    };
    // All fields are still empty here; the name is checked first, so its error is the one that
    // shows.
    test::ClickControl(w, "BtnRegister");
    ASSERT_TRUE(w.IsControlVisible("NError"));
    // A change in another field must leave the name's error standing.
    type("PassWord", "x");
    EXPECT_TRUE(w.IsControlVisible("NError"));
    type("UserName", "amy");
    EXPECT_FALSE(w.IsControlVisible("NError"));

    type("PassWord", "secret1");
    type("PassWordOk", "secret2");
    test::ClickControl(w, "BtnRegister");
    ASSERT_TRUE(w.IsControlVisible("PWCError"));
    // The error for two different passwords goes as soon as the repeated one is changed.
    type("PassWordOk", "secret1");
    EXPECT_FALSE(w.IsControlVisible("PWCError"));
    // Errors are written at the size of the body text.
    EXPECT_EQ(w.FindControl("PWCError")->GetFont(), 0);
    w.Close(0);
}

// Follows the phone part of the registration from the hidden button through the code and its
// count-down to an account with a phone.
TEST_F(AccountWindows, PhoneCodeControlsAndCountDown) {
    CRegister w;
    w.serviceUrl = server_.baseUrl();
    ASSERT_TRUE(w.Create(nullptr, "注册"));
    w.ShowWindow();
    EXPECT_FALSE(w.IsControlVisible("GetPhoneCode"));
    // As in the test above, the window learns of the new number through a textchanged notification
    // sent by hand.
    auto type = [&](const QString& text) {
        w.SetControlText("Phone", text);
        TNotifyUI changed;
        changed.sType = "textchanged";
        changed.pSender = w.FindControl("Phone");
        w.Notify(changed);
    };
    // Ten digits are not yet a phone number, so the code row stays hidden; the eleventh digit
    // brings it up.
    type("1380013800");
    EXPECT_FALSE(w.IsControlVisible("CodeBk"));
    type("13800138000");
    EXPECT_TRUE(w.IsControlVisible("CodeBk"));
    EXPECT_TRUE(w.IsControlVisible("GetPhoneCode"));

    EXPECT_FALSE(w.IsControlVisible("CodeSent"));
    test::ClickControl(w, "GetPhoneCode");
    // The code comes back from the service, so the window's receivedCode stays empty until the
    // request has been answered.
    ASSERT_TRUE(test::PumpUntil([&] { return !w.receivedCode.isEmpty(); }, 20000));
    EXPECT_EQ(w.receivedCode.size(), 6);
    EXPECT_TRUE(w.IsControlVisible("CodeSent"));
    EXPECT_EQ(w.GetControlText("CodeSent"), "验证码已发送");
    // The button gives way to the count-down, which keeps the child from asking for another code
    // at once.
    EXPECT_FALSE(w.IsControlVisible("GetPhoneCode"));
    EXPECT_TRUE(w.IsControlVisible("CodeTime"));
    EXPECT_EQ(w.GetControlText("CodeTime"), "获取验证码(120)");
    bool handled = false;
    // The timer messages are sent directly, so the test need not wait two minutes. No events are
    // pumped in between, so the window's own timer cannot add a tick. After 120 ticks the text
    // reads 1, and one more tick takes it to 0, brings the button back and stops the timer.
    for (int tick = 0; tick < 120; ++tick) {
        w.HandleMessage(msg::kTimer, 99, 0, handled);
    }
    EXPECT_EQ(w.GetControlText("CodeTime"), "获取验证码(1)");
    EXPECT_TRUE(w.IsControlVisible("CodeTime"));
    w.HandleMessage(msg::kTimer, 99, 0, handled);
    EXPECT_EQ(w.GetControlText("CodeTime"), "获取验证码(0)");
    EXPECT_TRUE(w.IsControlVisible("GetPhoneCode"));
    EXPECT_FALSE(w.IsControlVisible("CodeTime"));
    EXPECT_FALSE(w.HasTimer(99));

    // A wrong code is refused; the right one registers with the phone.
    w.SetControlText("UserName", "bob");
    w.SetControlText("PassWord", "secret1");
    w.SetControlText("PassWordOk", "secret1");
    // The received code is random to the test, so the wrong one is chosen to differ from it:
    // 000000, or 111111 if the service happened to send 000000.
    w.SetControlText("PhoneCode", "000000" == w.receivedCode ? "111111" : "000000");
    test::ClickControl(w, "BtnRegister");
    // Read right after the click with no events pumped: the window compares the codes itself.
    EXPECT_EQ(w.GetControlText("PhCdError"), "验证码不对");
    w.SetControlText("PhoneCode", w.receivedCode);
    test::ClickControl(w, "BtnRegister");
    ASSERT_TRUE(test::PumpUntil([&] { return w.IsClosed(); }, 20000));
    EXPECT_EQ(w.result, 1);
    EXPECT_EQ(w.phone, "13800138000");
}

// A login with a wrong password is followed by one with the right password in the same window. The
// second has to leave its traces in the settings, the profile, the credential store and the local
// record.
TEST_F(AccountWindows, LoginAgainstTheServiceWritesTheRecords) {
    ASSERT_TRUE(Register("amy", "secret1"));
    CLoginWnd w(settings_, registry_, credentials_);
    w.serviceUrl = server_.baseUrl();
    ASSERT_TRUE(w.Create(nullptr, "Lantor少儿英语"));
    w.ShowWindow();
    w.SetControlText("UserName", "amy");
    w.SetControlText("PassWord", "wrong1");
    QString message;
    AnswerNextMessage(&message);
    test::ClickControl(w, "BtnLogin");
    // The text is filled in by the poller when it closes the message, so a text that is not empty
    // means the service has refused and the message has been answered.
    ASSERT_TRUE(test::PumpUntil([&] { return !message.isEmpty(); }, 20000));
    EXPECT_EQ(message, "用户名或密码错误");
    // After the refusal the window has to be ready for the second attempt below.
    EXPECT_TRUE(w.IsControlEnabled("BtnLogin"));

    w.SetControlText("PassWord", "secret1");
    test::ClickControl(w, "BtnLogin");
    ASSERT_TRUE(test::PumpUntil([&] { return w.IsClosed(); }, 20000));
    EXPECT_EQ(w.result, CLoginWnd::kLoggedIn);
    EXPECT_EQ(settings_.userName, "amy");
    EXPECT_EQ(GetProfileString(settings_.configPath, "Login", "Name"), "amy");
    // The password itself goes to the credential store, from which a later start can fill it in or
    // log in with it.
    EXPECT_EQ(store_->Get("amy"), QString("secret1"));
    // The local record is what an offline login is checked against. It has to hold a PBKDF2 hash,
    // and the password must not appear anywhere in it.
    const QString record = GetProfileString(LocalInfoPath("amy"), "amy", "Pw");
    EXPECT_TRUE(record.startsWith("pbkdf2_sha256$"));
    EXPECT_FALSE(record.contains("secret1"));
}

TEST_F(AccountWindows, PasswordRecoveryAsksForTheNameAndTellsFailuresApart) {
    ASSERT_TRUE(Register("amy", "secret1"));  // no phone bound
    CLoginWnd w(settings_, registry_, credentials_);
    w.serviceUrl = server_.baseUrl();
    ASSERT_TRUE(w.Create(nullptr, "Lantor少儿英语"));
    w.ShowWindow();
    struct Case {
        const char* user;
        QString serviceUrl;
        QString expected;
    };
    // Listens for a moment to learn a free port and then closes it, so that a connection to that
    // port is refused. This stands for a service that cannot be reached, as opposed to one that
    // answers that no phone is bound.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    const Case cases[] = {
        {"", server_.baseUrl(), "请输入用户名"},
        {"amy", server_.baseUrl(), "没有绑定手机"},
        {"amy", closed, CAccountClient::kGenericMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // The same window serves the three cases, so a changed serviceUrl has to take effect at
        // the next click.
        w.serviceUrl = c.serviceUrl;
        w.SetControlText("UserName", c.user);
        QString message;
        AnswerNextMessage(&message);
        test::ClickControl(w, "BtnBackWord");
        // The wait is longer than the 20 s a request may take, so even a time-out would still end
        // in a message rather than in a failed wait.
        ASSERT_TRUE(test::PumpUntil([&] { return !message.isEmpty(); }, 25000));
        EXPECT_EQ(message, c.expected);
    }
}

TEST_F(AccountWindows, OfflineLoginUsesTheLocalRecordOnly) {
    // Writes the record directly, as if amy had logged in on this computer before. No account is
    // registered at the service, so a login can succeed through this record alone.
    WriteLocalLogin("amy", HashLocalPassword("secret1"));
    // The second value is the window's expected result: 1 for the password that matches the
    // record, 0 for the other one.
    for (const auto& [password, expected] : {std::pair{"secret1", 1}, {"other12", 0}}) {
        SCOPED_TRACE(password);
        CLoginWnd w(settings_, registry_, credentials_);
        w.serviceUrl = "http://127.0.0.1:1";  // nothing listens there
        ASSERT_TRUE(w.Create(nullptr, "Lantor少儿英语"));
        w.ShowWindow();
        w.SetControlText("UserName", "amy");
        w.SetControlText("PassWord", password);
        QString message;
        AnswerNextMessage(&message);
        test::ClickControl(w, "BtnLogin");
        // Success closes the window and a refusal shows a message, so either one ends the wait.
        ASSERT_TRUE(test::PumpUntil([&] { return w.IsClosed() || !message.isEmpty(); }, 25000));
        EXPECT_EQ(w.result, expected);
        // A refused login leaves the window open, so the test closes it itself.
        if (!expected) {
            EXPECT_FALSE(message.isEmpty());
            w.Close(0);
        }
    }
}

// The name is known and automatic login is on, but the credential store is empty. The window has
// to clear its check box, save that choice and stay open for a login by hand.
TEST_F(AccountWindows, AutoLoginWithoutARememberedPasswordSwitchesItselfOff) {
    WriteProfileString(settings_.configPath, "window", "AutoLogin", "1");
    WriteProfileString(settings_.configPath, "Login", "Name", "amy");
    // SetUp has already loaded the settings, so they are loaded again to pick up the two values
    // just written.
    LoadAppSettings(settings_);
    CLoginWnd w(settings_, registry_, credentials_);
    w.serviceUrl = server_.baseUrl();
    ASSERT_TRUE(w.Create(nullptr, "Lantor少儿英语"));
    w.ShowWindow();
    // No button is clicked: the window takes its decision while events are processed after it has
    // been shown.
    ASSERT_TRUE(test::PumpUntil([&] { return !w.GetCheck("AutoLogin"); }));
    // The switch is also saved as 0, so the next start does not try again.
    EXPECT_EQ(GetProfileString(settings_.configPath, "window", "AutoLogin"), "0");
    EXPECT_EQ(w.GetControlText("UserName"), "amy");
    EXPECT_TRUE(w.IsControlEnabled("BtnLogin"));
    EXPECT_FALSE(w.IsClosed());
}

// Here both halves are present: the account exists at the service and its password is in the
// credential store. The window has to log in and close without a click.
TEST_F(AccountWindows, AutoLoginWithARememberedPasswordLogsIn) {
    ASSERT_TRUE(Register("amy", "secret1"));
    store_->Write("amy", "secret1");
    WriteProfileString(settings_.configPath, "window", "AutoLogin", "1");
    WriteProfileString(settings_.configPath, "Login", "Name", "amy");
    LoadAppSettings(settings_);
    CLoginWnd w(settings_, registry_, credentials_);
    w.serviceUrl = server_.baseUrl();
    ASSERT_TRUE(w.Create(nullptr, "Lantor少儿英语"));
    w.ShowWindow();
    ASSERT_TRUE(test::PumpUntil([&] { return w.IsClosed(); }, 20000));
    EXPECT_EQ(w.result, CLoginWnd::kLoggedIn);
}

// The password is in the store in both rounds, so the KeepPassword setting alone decides whether
// the field is filled.
TEST_F(AccountWindows, KeepPasswordFillsTheRememberedPassword) {
    store_->Write("amy", "secret1");
    WriteProfileString(settings_.configPath, "Login", "Name", "amy");
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        WriteProfileString(settings_.configPath, "window", "KeepPassword", keep ? "1" : "0");
        LoadAppSettings(settings_);
        CLoginWnd w(settings_, registry_, credentials_);
        ASSERT_TRUE(w.Create(nullptr, "Lantor少儿英语"));
        w.ShowWindow();
        // Gives the window time to fill its fields before they are read.
        test::Pump(50);
        EXPECT_EQ(w.GetControlText("UserName"), "amy");
        EXPECT_EQ(w.GetControlText("PassWord"), keep ? "secret1" : "");
        // A visitor leaves with a result of its own, whatever the name and password fields hold.
        test::ClickControl(w, "BtnVisitor");
        EXPECT_EQ(w.result, CLoginWnd::kVisitor);
    }
}

// The name becomes part of a path under the user data, and "../evil" would lead out of the folder
// meant for it.
TEST_F(AccountWindows, NamesThatCannotBeFoldersAreRefusedBeforeAnyRequest) {
    CLoginWnd w(settings_, registry_, credentials_);
    w.serviceUrl = server_.baseUrl();
    ASSERT_TRUE(w.Create(nullptr, "Lantor少儿英语"));
    w.ShowWindow();
    w.SetControlText("UserName", "../evil");
    w.SetControlText("PassWord", "secret1");
    QString message;
    AnswerNextMessage(&message);
    test::ClickControl(w, "BtnLogin");
    // No events are pumped between the click and this check, so the message must have been opened
    // and answered within the click itself, with no answer from the service awaited.
    EXPECT_FALSE(message.isEmpty());
    EXPECT_TRUE(w.IsControlEnabled("BtnLogin"));
    EXPECT_FALSE(QFile::exists(UserDataPath("evil")));
}

// Each service call of the account windows against a service that accepts and never answers:
// the window keeps processing events and shows that it waits, and closing it ends the wait.
TEST_F(AccountWindows, StalledServiceLeavesEveryWindowResponsive) {
    QTcpServer silent;  // the system accepts the connections; nothing is ever read or sent
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
    // One service call of one window. make builds the window with everything filled in that has to
    // be right before the click on the button reaches the service.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<WindowImplBase>()> make;
        const char* button;  // clicked; disabled or hidden while the call waits
    };
    // The URL is copied into the function, and the window is handed over unshown; the loop below
    // shows it.
    auto login = [this, url](const char* user) {
        auto w = std::make_unique<CLoginWnd>(settings_, registry_, credentials_);
        w->serviceUrl = url;
        EXPECT_TRUE(w->Create(nullptr, "Lantor少儿英语"));
        w->SetControlText("UserName", user);
        w->SetControlText("PassWord", "secret1");
        return w;
    };
    auto reg = [url] {
        auto w = std::make_unique<CRegister>();
        w->serviceUrl = url;
        EXPECT_TRUE(w->Create(nullptr, "注册"));
        w->SetControlText("UserName", "amy");
        w->SetControlText("PassWord", "secret1");
        w->SetControlText("PassWordOk", "secret1");
        return w;
    };
    const Case cases[] = {
        {"login", [&] { return login("amy"); }, "BtnLogin"},
        {"password recovery", [&] { return login("amy"); }, "BtnBackWord"},
        {"registration code",
         [&] {
             auto w = reg();
             w->SetControlText("Phone", "13800138000");
             // The button normally appears when a textchanged notification reports a full phone
             // number. Setting the text sends none here, so the button is shown by hand.
             w->SetControlVisible("GetPhoneCode", true);
             return w;
         },
         "GetPhoneCode"},
        {"registration", reg, "BtnRegister"},
        {"binding code",
         [this, url] {
             auto w = std::make_unique<CMobileBd>(registry_);
             w->serviceUrl = url;
             w->userName = "amy";
             EXPECT_TRUE(w->Create(nullptr, "绑定手机"));
             w->SetControlText("Mobile", "13800138000");
             return w;
         },
         "GetCode"},
        {"phone binding",
         [this, url] {
             auto w = std::make_unique<CMobileBd>(registry_);
             w->serviceUrl = url;
             w->userName = "amy";
             // The code that would have come from the service is set beforehand and typed in
             // below. The two have to be equal, or the window would refuse the code itself and no
             // call would be made.
             w->receivedCode = "a1b2c3";
             EXPECT_TRUE(w->Create(nullptr, "绑定手机"));
             w->SetControlText("Mobile", "13800138000");
             w->SetControlText("Code", "a1b2c3");
             return w;
         },
         "btnbd"},
        {"recovery code",
         [url] {
             auto w = std::make_unique<CBackPwWnd>();
             w->serviceUrl = url;
             w->userName = "amy";
             w->phone = "13800138000";
             EXPECT_TRUE(w->Create(nullptr, "找回密码"));
             return w;
         },
         "GetCode"},
        {"new password",
         [url] {
             auto w = std::make_unique<CBackPwWnd>();
             w->serviceUrl = url;
             w->userName = "amy";
             // As with the phone binding, a code set beforehand that matches the Code field lets
             // the click get as far as the service.
             w->receivedCode = "a1b2c3";
             EXPECT_TRUE(w->Create(nullptr, "找回密码"));
             w->SetControlText("NewPw", "secret2");
             w->SetControlText("ReNewPw", "secret2");
             w->SetControlText("Code", "a1b2c3");
             return w;
         },
         "btnSure"},
    };
    // Collected for the line printed at the end; the limit itself is checked for each case.
    qint64 longestBlock = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<WindowImplBase> w = c.make();
        w->ShowWindow();
        QElapsedTimer blocked;
        // Times the click alone: it has to start the request and return without waiting for the
        // service.
        blocked.start();
        test::ClickControl(*w, c.button);
        longestBlock = std::max(longestBlock, blocked.elapsed());
        EXPECT_LT(blocked.elapsed(), 1000);
        // The window answers: a timer fires while the call waits (well within a second even
        // on a loaded test machine; a blocked window would take the full 20 s) and the
        // control shows the wait.
        QElapsedTimer late;
        late.start();
        bool fired = false;
        QTimer::singleShot(20, [&fired] { fired = true; });
        ASSERT_TRUE(test::PumpUntil([&] { return fired; }, 1000));
        EXPECT_LT(late.elapsed(), 1000);
        // Some buttons are disabled during the wait and others are hidden, so the check fails only
        // if the button is both enabled and visible.
        EXPECT_FALSE(w->IsControlEnabled(c.button) && w->IsControlVisible(c.button));
        // Pumps a while longer to see that the window does not close of its own accord while the
        // call is pending.
        test::Pump(200);
        EXPECT_FALSE(w->IsClosed());
        // Closing the window ends the wait: the worker's transfer is aborted.
        QElapsedTimer ending;
        ending.start();
        w->Close(0);
        // The window is destroyed before the wait, so nothing of it is left to receive a result.
        // The wait then shows that no request is carried over into the next case.
        w.reset();
        EXPECT_TRUE(WaitForServiceRequests(3000));
        EXPECT_LT(ending.elapsed(), 3000);
        // Clears events that are still queued before the next window is built.
        test::Pump(20);
    }
    std::printf("longest UI block with a stalled service: %lld ms\n",
                static_cast<long long>(longestBlock));
}

TEST(LocalLogin, HashesAreSaltedAndChecked) {
    test::TempAppFolders folders;
    const QString a = HashLocalPassword("secret1");
    // Hashing the same password twice gives two different records, because each gets its own salt.
    // They can therefore not be compared with each other; CheckLocalLogin has to use the salt
    // stored in the record.
    EXPECT_NE(a, HashLocalPassword("secret1"));
    ASSERT_TRUE(WriteLocalLogin("amy", a));
    EXPECT_TRUE(CheckLocalLogin("amy", "secret1"));
    EXPECT_FALSE(CheckLocalLogin("amy", "secret2"));
    // Without a record for the name the check fails, even for a password that is right for someone
    // else.
    EXPECT_FALSE(CheckLocalLogin("bob", "secret1"));
    // The record opens the account offline: the owner alone may read it or list its folder.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFileInfo record(LocalInfoPath("amy"));
    // The mask leaves out the owner's read and write bits, so those may be set; any right of the
    // group or of others, or an owner's execute bit, makes the check fail.
    EXPECT_EQ(record.permissions() & (others | QFile::ExeOwner), QFile::Permissions());
    // The owner's execute bit is left out of this mask, because a folder needs it to be entered.
    EXPECT_EQ(QFileInfo(record.absolutePath()).permissions() & others, QFile::Permissions());
    // An older plain digest is no proof: the service decides.
    WriteProfileString(LocalInfoPath("amy"), "amy", "Pw", "e10adc3949ba59abbe56e057f20f883e");
    EXPECT_FALSE(CheckLocalLogin("amy", "123456"));
}

// Records made elsewhere with PBKDF2-HMAC-SHA256 are accepted: published known answers
// (the last one is the first 32 bytes of RFC 7914's section 11 vector).
TEST(LocalLogin, KnownPbkdf2Sha256Records) {
    test::TempAppFolders folders;
    // Salt and hash are given as hex digits, the form in which the record below stores them.
    const struct {
        const char* password;
        const char* saltHex;
        int iterations;
        const char* hashHex;
    } cases[] = {
        {"password", "73616c74", 1,
         "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {"password", "73616c74", 2,
         "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        {"password", "73616c74", 4096,
         "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
        {"passwd", "73616c74", 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iterations);
        // A record is the scheme, the iteration count, the salt and the hash, joined by $ signs.
        // The count is read from the record, which is why 1, 2 and 4096 iterations can all be
        // verified by the same function. Each case overwrites amy's record.
        ASSERT_TRUE(
            WriteLocalLogin("amy", QStringLiteral("pbkdf2_sha256$%1$%2$%3")
                                       .arg(c.iterations)
                                       .arg(QLatin1String(c.saltHex), QLatin1String(c.hashHex))));
        EXPECT_TRUE(CheckLocalLogin("amy", QString::fromUtf8(c.password)));
        // One more character must be enough to fail, so a check that accepts everything would not
        // pass.
        EXPECT_FALSE(CheckLocalLogin("amy", QString::fromUtf8(c.password) + u'x'));
    }
}

}  // namespace
}  // namespace vobi
