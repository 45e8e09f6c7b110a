// The write and listening tabs and the user centre of the real program on the sample
// content against a live vobi-server, driven through the automation interface.

#include "account/account_client.h"
#include "content/db_text.h"
#include "learning/mission_log.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "tests/e2e/program_driver.h"
#include "tests/server/server_process.h"
#include "tests/support/wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace vobi {
namespace {

// The tests compare these lists with the asked words as sets, so the order of the questions does
// not matter.
const QStringList kUnit1 = {"hello", "hi", "good morning", "good afternoon", "goodbye",
                            "bye",   "I",  "am",           "name",           "what's"};
// 三年级下册 unit 5: eight words.
const QStringList kWeather = {"weather", "sunny", "rainy",    "windy",
                              "cloudy",  "snowy", "umbrella", "rain"};

// Unlike the study fixture, SetUp here stops short of launching the program. A test first prepares
// what the program should find at launch, then calls Start() itself, or LogIn(), which registers
// an account and calls Start(). The other helpers use vobi_ and need that to have happened.
class TestPagesProgram : public ::testing::Test {
protected:
    void SetUp() override {
        RegistryStore registry(root_.file("data/config/registry.ini"));
        registry.WriteString(RegistryRoot::CurrentUser, "SOFTWARE\\Vobi", "AppPath",
                             "%AppData%\\LantorVobi");
        ASSERT_TRUE(server_.started());
    }
    void Start() {
        vobi_ = std::make_unique<test::ProgramDriver>(
            root_, QStringList{"--service-url", server_.baseUrl()});
        // The program's own output is attached to the failure message, since the reason for a
        // failed launch is not visible from the test process.
        ASSERT_TRUE(vobi_->Started()) << vobi_->Output().toStdString();
        ASSERT_TRUE(vobi_->WaitWindow("VobiWnd"));
    }
    // An account made at the service, then the login window.
    void LogIn(const QString& user) {
        // Registers directly at the service, without the register window, and expects the result
        // 1. This comes before the launch, so the login below finds an existing account.
        ASSERT_EQ(CAccountClient(server_.baseUrl(), server_.baseUrl())
                      .Register(user, "secret1", {}, false),
                  1);
        Start();
        ASSERT_TRUE(Text("VobiWnd", "UserName", user));
        ASSERT_TRUE(Text("VobiWnd", "PassWord", "secret1"));
        ASSERT_TRUE(vobi_->Click("VobiWnd", "BtnLogin"));
        ASSERT_TRUE(vobi_->WaitWindow("VobiMainFrame", 20000)) << vobi_->Output().toStdString();
        ASSERT_TRUE(vobi_->State().value("loggedIn").toBool());
    }
    bool Text(const QJsonValue& window, const char* control, const QString& text) {
        return vobi_
            ->Request(QJsonObject{
                {"cmd", "text"}, {"window", window}, {"control", control}, {"text", text}})
            .value("ok")
            .toBool();
    }
    bool Click(const char* control) { return vobi_->Click("VobiMainFrame", control); }
    // A reply without "visible" also reads as false.
    bool Visible(const char* control) {
        return vobi_->Control("VobiMainFrame", control).value("visible").toBool();
    }
    // Fetches the state anew on every call. An object kept from an earlier call does not follow
    // the program, so tests assign it again after each step that changes it.
    QJsonObject Field(const char* name) { return vobi_->State().value(name).toObject(); }
    // Polls a state field until `done` holds (the page timers run in the program).
    bool WaitField(const char* name, const std::function<bool(const QJsonObject&)>& done,
                   int ms = 8000) {
        // Same scheme as WaitStudy in the study tests, but for any named state field, with 40 ms
        // pauses and 8 seconds by default.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (done(Field(name))) {
                return true;
            }
            QThread::msleep(40);
        }
        return false;
    }
    int Points(const QString& user) {
        QString mobile;
        // Starts at -1 so that a lookup that fills in nothing cannot pass for the balance of 0
        // that the reward test expects. The balance is asked from the service itself and not from
        // the program's display.
        int points = -1;
        CAccountClient(server_.baseUrl(), server_.baseUrl()).GetUserInfo(user, mobile, points);
        return points;
    }

    // Answers the current write question as its state field tells, right or wrong on
    // purpose, and moves on; returns the word asked.
    QString AnswerWrite(bool right) {
        // One snapshot serves the whole call: after the answer the program may already be on the
        // next question, and then the state no longer describes this one. The checks are EXPECT
        // and not ASSERT because ASSERT cannot be used in a function that returns a value.
        const QJsonObject w = Field("write");
        const int question = w.value("question").toInt();
        const QString answer = w.value("answer").toString();
        const bool spelling = w.value("type").toInt() == 0;
        if (spelling) {
            // A wrong spelling is the right one with a letter added, for example "hellox" for
            // "hello", so it can never match by chance.
            EXPECT_TRUE(Text("VobiMainFrame", "Pxwrite", right ? answer : answer + "x"));
            EXPECT_TRUE(Click("PxWritesure"));
        } else {
            QString option = answer;
            for (const char* other : {"XzXxA", "XzXxB", "XzXxC", "XzXxD"}) {
                // Takes the first enabled option that is not the answer. The test option == answer
                // stops the search after one hit: for the answer "XzXxA" it settles on "XzXxB" if
                // that is enabled, for "XzXxC" on "XzXxA".
                if (!right && option == answer && answer != QLatin1String(other) &&
                    vobi_->Control("VobiMainFrame", other).value("enabled").toBool()) {
                    option = QLatin1String(other);
                }
            }
            EXPECT_TRUE(vobi_->Click("VobiMainFrame", option));
        }
        // "finished" is accepted too, because the last question may end the test before a poll
        // sees it as answered.
        EXPECT_TRUE(WaitField("write", [](const QJsonObject& s) {
            return s.value("answered").toBool() || s.value("finished").toBool();
        }));
        if (right) {
            // The next question comes by itself after the pause.
            EXPECT_TRUE(WaitField("write", [question](const QJsonObject& s) {
                // Compares with the number saved before the answer. After the last question no
                // higher number comes, so the end of the test counts as moving on.
                return s.value("question").toInt() > question || s.value("finished").toBool();
            }));
        } else {
            // After a wrong answer the program waits for a button, whose name is put together from
            // the question type and the position. Questions count from 0, so with 10 questions
            // number 9 is the last (9 + 1 == 10) and a spelling gives "PxWritend", while number 3
            // gives "PxWritenext".
            const char* prefix = spelling ? "Px" : "Xz";
            EXPECT_TRUE(Visible(spelling ? "PxWrongAnswer" : "Xzanswer"));
            const bool last = question + 1 == w.value("count").toInt();
            const QByteArray button = QByteArray(prefix) + (last ? "Writend" : "Writenext");
            EXPECT_TRUE(Click(button.constData()));
        }
        // Comes from the snapshot, so it is still the word of the question just answered.
        return w.value("word").toString();
    }
    // One whole write test; the questions in `wrong` are answered wrongly.
    QStringList RunWriteTest(const QSet<int>& wrong = {}) {
        QStringList asked;
        // The limit of 40 ends the loop if the test never stops running. The check after the loop
        // then reports it.
        while (Field("write").value("running").toBool() && asked.size() < 40) {
            // The number of words collected so far is the index of the current question, so {0, 9}
            // means the first and the tenth. The argument is worked out before the append, hence
            // the first index is 0.
            asked.append(AnswerWrite(!wrong.contains(static_cast<int>(asked.size()))));
        }
        EXPECT_TRUE(Field("write").value("finished").toBool());
        return asked;
    }

    test::TempFolder root_;
    test::ServerProcess server_;
    std::unique_ptr<test::ProgramDriver> vobi_;
};

TEST_F(TestPagesProgram, WriteTestOfAUnitIsRewardedOnceByTheService) {
    LogIn("xiaoming");
    ASSERT_TRUE(Click("tabWrite"));
    ASSERT_EQ(vobi_->State().value("page").toInt(), 3);
    QJsonObject w = Field("write");
    ASSERT_TRUE(w.value("running").toBool());
    ASSERT_EQ(w.value("count").toInt(), 10);

    // Two wrong answers on purpose: 80, best, the wrong words offered, no reward.
    QStringList asked = RunWriteTest({0, 9});
    // The test has ten questions and the unit ten different words, so equal sets mean that each
    // word was asked once. Wrong answers at both 0 and 9 also exercise both buttons, the one for
    // the next question and the one for the end.
    EXPECT_EQ(QSet<QString>(asked.begin(), asked.end()),
              QSet<QString>(kUnit1.begin(), kUnit1.end()));
    w = Field("write");
    EXPECT_EQ(w.value("right").toInt(), 8);
    EXPECT_EQ(w.value("wrong").toInt(), 2);
    // 8 right out of 10 gives 80.
    EXPECT_EQ(w.value("score").toInt(), 80);
    EXPECT_EQ(w.value("grade").toInt(), 2);
    EXPECT_TRUE(Visible("cscw"));
    EXPECT_TRUE(Visible("ckcw"));
    // A fresh account has no points, and a test below full marks must leave it so.
    EXPECT_EQ(Points("xiaoming"), 0);

    // 10 of 10: the service's points for the unit, once.
    ASSERT_TRUE(Click("zccs"));
    RunWriteTest();
    // The reward is still being fetched when the score already shows 100. Waiting for "rewardBusy"
    // to clear keeps the checks of the text, the points and the log below from running too early.
    ASSERT_TRUE(WaitField("write", [](const QJsonObject& s) {
        return s.value("score").toInt() == 100 && !s.value("rewardBusy").toBool();
    }));
    EXPECT_FALSE(Visible("cscw"));
    EXPECT_TRUE(
        vobi_->Control("VobiMainFrame", "WGetScore").value("text").toString().contains("10"));
    EXPECT_EQ(Points("xiaoming"), 10);
    const QString log = vobi_->DataDir() + "/User/xiaoming/Missonlog.dat";
    // The entry is looked up by book, volume and unit, with the key built by the program's own
    // MissionLog code.
    EXPECT_EQ(GetProfileInt(log, "Test",
                            MissionLog::TestKey(QString::fromUtf8("小树苗英语(三年级起)"),
                                                QString::fromUtf8("三年级上册"), 1),
                            0),
              1);

    // A second perfect test of the unit earns nothing more.
    ASSERT_TRUE(Click("zccs"));
    RunWriteTest();
    ASSERT_TRUE(WaitField("write", [](const QJsonObject& s) {
        return s.value("score").toInt() == 100 && !s.value("rewardBusy").toBool();
    }));
    // The full score is reached again, but the text must stay empty and the balance at 10.
    EXPECT_TRUE(vobi_->Control("VobiMainFrame", "WGetScore").value("text").toString().isEmpty());
    EXPECT_EQ(Points("xiaoming"), 10);
    // The service's log backs this up: across both perfect tests the rule was recorded a single
    // time.
    EXPECT_EQ(server_.ReadDataFile("vobi-server.log").count("scoreRule=test"), 1);
}

TEST_F(TestPagesProgram, EightWordListeningTestAsVisitor) {
    // A visitor on 三年级下册 unit 5 whose voice pack is in place.
    const QString data = root_.file("data");
    // Despite its extension this is read and written as a profile text file. All entries have to
    // be in place before Start(), so that the program opens on this book and unit.
    const QString count = data + "/count.dll";
    WriteProfileString(count, "book", "choose", "12");
    WriteProfileString(count, "book", "InfoName",
                       EscapeDbText(QString::fromUtf8("小树苗英语乐园")));
    WriteProfileString(count, "book", "Name",
                       EscapeDbText(QString::fromUtf8("小树苗英语(三年级起)")));
    WriteProfileString(count, "book", "CurriculumName",
                       EscapeDbText(QString::fromUtf8("三年级下册")));
    WriteProfileString(count, "book", "CurriculumNameID", "2");
    // This is the unit the visitor lands on, checked below as "unit" 5.
    WriteProfileString(count, "book", "Curriculum", "5");
    // The folder must exist before the list file can be created in it. The entry "12" matches the
    // "choose" value written above.
    ASSERT_TRUE(QDir().mkpath(data + "/Listen"));
    ASSERT_TRUE(WriteProfileString(data + "/Listen/List.dll", "book", "12", "1"));
    Start();
    ASSERT_TRUE(vobi_->EnterAsVisitor());
    ASSERT_EQ(vobi_->State().value("unit").toInt(), 5);
    ASSERT_TRUE(Click("tabListen"));
    ASSERT_EQ(vobi_->State().value("page").toInt(), 4);
    EXPECT_TRUE(Visible("ChsWnd"));
    ASSERT_TRUE(Click("BtnWordTest"));
    ASSERT_TRUE(Visible("TestWnd"));
    ASSERT_EQ(Field("listen").value("count").toInt(), 8);

    // Seven right, the last one wrong on purpose.
    QStringList asked;
    // The limit of 20 keeps a test that never stops from looping for ever. The size check after
    // the loop then fails.
    while (Field("listen").value("running").toBool() && asked.size() < 20) {
        const QJsonObject l = Field("listen");
        const int question = l.value("question").toInt();
        asked.append(l.value("item").toString());
        const QString answer = l.value("answer").toString();
        // Questions count from 0, so 0 to 6 are answered correctly and number 7, the eighth,
        // wrongly.
        if (question < 7) {
            ASSERT_TRUE(vobi_->Click("VobiMainFrame", answer));
            ASSERT_TRUE(WaitField("listen", [question](const QJsonObject& s) {
                return s.value("question").toInt() > question || !s.value("running").toBool();
            }));
        } else {
            // Picks "WordXzA" unless that is the answer, and then "WordXzB", so the click is wrong
            // whatever the question is.
            ASSERT_TRUE(vobi_->Click("VobiMainFrame", answer == "WordXzA" ? "WordXzB" : "WordXzA"));
            EXPECT_TRUE(Visible("XzLWrongAnswer"));
            ASSERT_TRUE(Click("ListenWEnd"));
        }
    }
    // The size is checked besides the set, since a set alone would hide a word that was asked
    // twice.
    EXPECT_EQ(asked.size(), 8);
    EXPECT_EQ(QSet<QString>(asked.begin(), asked.end()),
              QSet<QString>(kWeather.begin(), kWeather.end()));
    QJsonObject l = Field("listen");
    EXPECT_TRUE(l.value("finished").toBool());
    // 7 of 8 is 87.5 percent, and the fraction is dropped. The grade is the same 2 as for the
    // score of 80 in the write test.
    EXPECT_EQ(l.value("score").toInt(), 87);
    EXPECT_EQ(l.value("grade").toInt(), 2);
    EXPECT_TRUE(Visible("CountWnd"));
    EXPECT_TRUE(Visible("TestWL"));

    // The wrong word again, right this time: 100 and no retest offered.
    ASSERT_TRUE(Click("TestWL"));
    l = Field("listen");
    // The retest holds nothing but the missed word, which was the last one asked in the first run.
    ASSERT_EQ(l.value("count").toInt(), 1);
    EXPECT_EQ(l.value("item").toString(), asked.last());
    ASSERT_TRUE(vobi_->Click("VobiMainFrame", l.value("answer").toString()));
    ASSERT_TRUE(
        WaitField("listen", [](const QJsonObject& s) { return s.value("finished").toBool(); }));
    EXPECT_EQ(Field("listen").value("score").toInt(), 100);
    EXPECT_FALSE(Visible("TestWL"));
}

// The automation field "userCentre" reports the user centre, also while a window of its own
// is open above it.
TEST_F(TestPagesProgram, UserCentreFieldFollowsTheUserCentreOnly) {
    LogIn("xiaohong");
    EXPECT_FALSE(Field("userCentre").value("open").toBool());
    // While the user centre is closed its page reads -1, which keeps it apart from page 0, the
    // first tab.
    EXPECT_EQ(Field("userCentre").value("page").toInt(), -1);
    ASSERT_TRUE(Click("HomeUser"));
    ASSERT_TRUE(vobi_->WaitWindow("VobiUserWnd"));
    EXPECT_TRUE(Field("userCentre").value("open").toBool());
    EXPECT_EQ(Field("userCentre").value("page").toInt(), 0);
    ASSERT_TRUE(vobi_->Click("VobiUserWnd", "tabUserGetScore"));
    EXPECT_EQ(Field("userCentre").value("page").toInt(), 1);
    // The installer mission opens the online installer above the user centre; the service
    // offers no such installer, so it says the download failed and stays until closed.
    ASSERT_TRUE(vobi_->Click("VobiUserWnd", "SetUpApp_1"));
    ASSERT_TRUE(vobi_->WaitWindow("iOnlineInstallDialog"));
    // The installer window is now on top, yet the field must still give the page of the user
    // centre beneath it.
    EXPECT_EQ(Field("userCentre").value("page").toInt(), 1);
    // The failure message appears only after the program has tried the service, so it is polled
    // for.
    ASSERT_TRUE(test::WaitFor([this] {
        return vobi_->Control("iOnlineInstallDialog", "downFail").value("visible").toBool();
    }));
    ASSERT_TRUE(vobi_->Click("iOnlineInstallDialog", "btnClose"));
    // Closing the installer must leave the user centre open on the same tab, with the mission
    // still shown.
    EXPECT_TRUE(vobi_->Control("VobiUserWnd", "SetUpApp_1").value("visible").toBool());
    ASSERT_TRUE(vobi_->Click("VobiUserWnd", "btnClose"));
    // Both values are awaited in one state, so the page must be back at -1 at the moment the
    // centre counts as closed.
    ASSERT_TRUE(WaitField("userCentre", [](const QJsonObject& s) {
        return !s.value("open").toBool() && s.value("page").toInt() == -1;
    }));
}

}  // namespace
}  // namespace vobi
