/*
 * Drives the study page from the outside. The fixture gives each test a fresh temporary folder,
 * server and program, registers an account through the program's own windows and logs in. After
 * that the tests send clicks, keys and text as JSON requests and judge the outcome by the "study"
 * part of the program's state. The learning steps advance on timers inside the program, so the
 * keyboard pass polls for the expected mode or word before it sends the next input. One test
 * follows a unit to its reward and into the next unit, the other covers the hot keys.
 */
#include "platform/profile.h"
#include "platform/registry.h"
#include "tests/e2e/program_driver.h"
#include "tests/server/server_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace vobi {
namespace {

// The real program on the sample content, logged in against a live vobi-server, driven
// through its automation interface.
class StudyProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry file has to exist in the folder before the driver below launches the
        // program on that same folder.
        RegistryStore registry(root_.file("data/config/registry.ini"));
        registry.WriteString(RegistryRoot::CurrentUser, "SOFTWARE\\Vobi", "AppPath",
                             "%AppData%\\LantorVobi");
        ASSERT_TRUE(server_.started());
        vobi_ = std::make_unique<test::ProgramDriver>(
            root_, QStringList{"--service-url", server_.baseUrl()});
        ASSERT_TRUE(vobi_->Started()) << vobi_->Output().toStdString();
        ASSERT_TRUE(vobi_->WaitWindow("VobiWnd"));
        // Stands last because a failed ASSERT inside it leaves only that helper. The framework
        // then sees the fatal failure from SetUp and skips the test body.
        RegisterAndLogIn();
    }

    void RegisterAndLogIn() {
        ASSERT_TRUE(vobi_->Click("VobiWnd", "BtnRegister"));
        const QJsonArray windows =
            vobi_->Request(R"({"cmd":"windows"})").value("windows").toArray();
        // Exactly two windows must be open, the login window first and the register window last,
        // because the ids are taken by position.
        ASSERT_EQ(windows.size(), 2);
        const int reg = windows.last().toObject().value("id").toInt();
        for (const auto& [control, text] :
             {std::pair{"UserName", "xiaoming"}, std::pair{"PassWord", "secret1"},
              std::pair{"PassWordOk", "secret1"}}) {
            ASSERT_TRUE(Text(reg, control, text));
        }
        vobi_->Request(QJsonObject{{"cmd", "click"}, {"window", reg}, {"control", "BtnRegister"}});
        // Both known ids are passed in so that the window found is the new message box. The
        // replies to the two raw clicks are not checked. If the first one has no effect, the wait
        // ends with id 0 and the next line fails.
        const int message =
            vobi_->WaitNewestWindow({windows.first().toObject().value("id").toInt(), reg});
        ASSERT_NE(message, 0);
        vobi_->Request(QJsonObject{{"cmd", "click"}, {"window", message}, {"control", "btnsure"}});
        // No name or password is typed into the login window here, so the login has to work with
        // what the registration left in it.
        ASSERT_TRUE(vobi_->Click("VobiWnd", "BtnLogin"));
        ASSERT_TRUE(vobi_->WaitWindow("VobiMainFrame", 20000));
        ASSERT_TRUE(vobi_->State().value("loggedIn").toBool());
    }

    // The window is a QJsonValue so that callers can pass either a numeric id, as for the register
    // window, or a window name. A reply without "ok" counts as false.
    bool Text(const QJsonValue& window, const char* control, const QString& text) {
        return vobi_
            ->Request(QJsonObject{
                {"cmd", "text"}, {"window", window}, {"control", control}, {"text", text}})
            .value("ok")
            .toBool();
    }
    bool Key(const QString& key) {
        return vobi_
            ->Request(QJsonObject{{"cmd", "key"}, {"window", "VobiMainFrame"}, {"key", key}})
            .value("ok")
            .toBool();
    }
    bool Click(const char* control) { return vobi_->Click("VobiMainFrame", control); }
    QJsonObject Study() { return vobi_->State().value("study").toObject(); }
    // Polls the study facts until `done` holds (the step timers run in the program).
    bool WaitStudy(const std::function<bool(const QJsonObject&)>& done, int ms = 6000) {
        // The state is checked before each pause, so a condition that already holds returns at
        // once. With the default of 6000 ms and 50 ms pauses there are at most about 120 polls. A
        // timeout is reported just by the return value, which callers must assert.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (done(Study())) {
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }
    bool WaitMode(int mode) {
        return WaitStudy([mode](const QJsonObject& s) { return s.value("mode").toInt() == mode; });
    }
    // The right option's key ("TipC" -> "C").
    QString RightKey() { return Study().value("rightOption").toString().right(1); }
    QJsonObject Dialog(const char* control) { return vobi_->Control("StudyOkWnd", control); }

    // Members are destroyed in reverse order, so the driver goes first, while the server and the
    // folder it was given still exist. Keep vobi_ last.
    test::TempFolder root_;
    test::ServerProcess server_;
    std::unique_ptr<test::ProgramDriver> vobi_;
};

TEST_F(StudyProgram, StudiesAUnitWithTheKeyboardAndEarnsTheRewardOnce) {
    ASSERT_TRUE(Click("tabXue"));
    ASSERT_EQ(vobi_->State().value("page").toInt(), 2);
    QJsonObject s = Study();
    // The number of words comes from the program, and the loops below are built on it instead of a
    // fixed unit size.
    const int count = s.value("count").toInt();
    ASSERT_GE(count, 5);
    EXPECT_EQ(vobi_->Control("VobiMainFrame", "Wordlist").value("visible").toBool(), true);

    // Every word through its four steps: "NextMode", the right key twice, the spelling.
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        s = Study();
        // "current" counts from 1 while i counts from 0, so the first round expects word 1.
        ASSERT_EQ(s.value("current").toInt(), i + 1);
        // Read at the start of the round and kept for the spelling step three modes later.
        const QString word = s.value("word").toString();
        ASSERT_TRUE(Click("NextMode"));
        ASSERT_TRUE(WaitMode(1));
        // The key is looked up after the mode has been reached, because "rightOption" belongs to
        // the question now shown. The second choice below needs a fresh lookup for the same
        // reason.
        ASSERT_TRUE(Key(RightKey()));
        ASSERT_TRUE(WaitMode(2));
        ASSERT_TRUE(Key(RightKey()));
        ASSERT_TRUE(WaitMode(3));
        ASSERT_TRUE(Text("VobiMainFrame", "Swrite", word));
        ASSERT_TRUE(Key("Return"));
        // The last word has no successor. With 10 words, round i = 8 waits for word 10, and round
        // i = 9 goes straight to the result window.
        if (i + 1 < count) {
            ASSERT_TRUE(WaitStudy(
                [i](const QJsonObject& st) { return st.value("current").toInt() == i + 2; }));
        }
    }
    // The last correct spelling finishes the unit: the reward once, every word mastered.
    ASSERT_TRUE(vobi_->WaitWindow("StudyOkWnd", 15000))
        << Study().value("current").toInt() << " " << Study().value("mode").toInt() << "\n"
        << vobi_->Output().toStdString();
    const QJsonObject tip = Dialog("StudyOkTip");
    EXPECT_TRUE(tip.value("visible").toBool());
    EXPECT_TRUE(tip.value("text").toString().contains("10"))
        << tip.value("text").toString().toStdString();
    // With every word mastered there are no weak words left to repeat, so this button must be
    // disabled.
    EXPECT_FALSE(Dialog("StudyHard").value("enabled").toBool());
    EXPECT_TRUE(Dialog("StudyNext").value("enabled").toBool());
    const QString log = vobi_->DataDir() + "/User/xiaoming/Missonlog.dat";
    // The default 0 makes a missing log entry fail as well.
    EXPECT_EQ(GetProfileInt(log, "Study", "12-三年级上册-1", 0), 1);
    ASSERT_TRUE(vobi_->Click("StudyOkWnd", "StudyAll"));
    ASSERT_TRUE(WaitStudy([](const QJsonObject& st) { return st.value("current").toInt() == 1; }));

    // A second pass with the word buttons: no reward, every word is weak.
    for (int i = 1; i < count; ++i) {
        // Runs count - 1 times, since the pass starts on word 1: nine clicks lead from word 1 to
        // word 10.
        ASSERT_TRUE(Click("NextG"));
    }
    ASSERT_TRUE(Click("StudyOk"));
    ASSERT_TRUE(vobi_->WaitWindow("StudyOkWnd", 8000));
    EXPECT_FALSE(Dialog("StudyOkTip").value("visible").toBool());
    EXPECT_TRUE(Dialog("StudyHard").value("enabled").toBool());
    ASSERT_TRUE(vobi_->Click("StudyOkWnd", "StudyHard"));
    // The repeat list being as long as the whole unit proves that each word was recorded as weak.
    ASSERT_TRUE(WaitStudy([count](const QJsonObject& st) {
        return st.value("count").toInt() == count && st.value("current").toInt() == 1;
    }));

    // On to the next unit.
    ASSERT_TRUE(Click("NextD"));
    EXPECT_EQ(vobi_->State().value("unit").toInt(), 2);
    EXPECT_EQ(Study().value("unit").toInt(), 2);
    EXPECT_EQ(Study().value("current").toInt(), 1);
}

TEST_F(StudyProgram, ArrowKeysAndHardWordHotKey) {
    ASSERT_TRUE(Click("tabXue"));
    ASSERT_TRUE(Key("Down"));
    EXPECT_EQ(Study().value("current").toInt(), 2);
    ASSERT_TRUE(Key("Right"));
    EXPECT_EQ(Study().value("current").toInt(), 3);
    ASSERT_TRUE(Key("Up"));
    EXPECT_EQ(Study().value("current").toInt(), 2);
    // The spelling box being edited keeps Left/Right for the caret; Down still moves on.
    Click("NextMode");
    Click("NextMode");
    Click("NextMode");
    ASSERT_TRUE(WaitMode(3));
    // Puts the spelling box into editing. Without it the Right key would move to the next word, as
    // it did above.
    ASSERT_TRUE(Click("Swrite"));
    ASSERT_TRUE(Key("Right"));
    EXPECT_EQ(Study().value("current").toInt(), 2);
    ASSERT_TRUE(Key("Down"));
    EXPECT_EQ(Study().value("current").toInt(), 3);
    // Ctrl+= puts the word into the hard-word book.
    EXPECT_TRUE(vobi_->Control("VobiMainFrame", "Addword").value("visible").toBool());
    // Sent as a raw request because Key() has no way to pass modifiers.
    vobi_->Request(QJsonObject{{"cmd", "key"},
                               {"window", "VobiMainFrame"},
                               {"key", "Equal"},
                               {"modifiers", QJsonArray{"ctrl"}}});
    // Borrows the polling loop for a control: the predicate ignores the study facts and asks
    // whether the button for removing the word has appeared.
    EXPECT_TRUE(WaitStudy([this](const QJsonObject&) {
        return vobi_->Control("VobiMainFrame", "Removeword").value("visible").toBool();
    }));
}

}  // namespace
}  // namespace vobi
