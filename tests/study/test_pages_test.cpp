/*
 * Drives the write and listen test pages of the main window over a small generated book and checks
 * scores, visible panes, questions and rewards. BuildTestBook writes three databases into the
 * fixture's book folder; SetUp then fills the language texts, the context and the page hooks, and
 * creates the window last. The hooks append to members such as requests_ and questions_, which the
 * tests read afterwards. Tests advance countdowns and pauses by hand through Tick and answer
 * through the controls. A reward comes back from a worker, so a test pumps events until
 * rewardBusy() clears where it has to see the outcome.
 */
#include "account/service_request.h"
#include "content/book_selection.h"
#include "content/db_text.h"
#include "learning/mission_log.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "shell/listen_page.h"
#include "shell/main_frame.h"
#include "shell/write_page.h"
#include "tests/content/content_fixture.h"
#include "tests/learning/learning_fixture.h"
#include "tests/ui/ui_test_support.h"
#include "ui/controls.h"
#include "ui/list.h"
#include "wordtools/hard_word_store.h"

#include <QSet>

#include <gtest/gtest.h>

namespace vobi {
namespace {

// The study fixture's book 12 rebuilt with four units in 三年级上册: unit 1 apple .. egg (5
// words, all with a British phonetic), unit 2 twelve number words (the odd ones without a
// British phonetic), unit 3 eight colours, unit 4 four sky words (spelling only), unit 5
// without words; listening sentences for unit 1 only.
const QStringList kUnit1 = {"apple", "banana", "cat", "dog", "egg"};
// Twelve words, so a test limit of 20 takes the whole unit while a limit of 10 leaves two words
// out; the tests below count on both cases.
const QStringList kUnit2 = {"one",   "two",   "three", "four", "five",   "six",
                            "seven", "eight", "nine",  "ten",  "eleven", "twelve"};
const QStringList kUnit3 = {"red", "blue", "green", "yellow", "pink", "black", "white", "brown"};
const QStringList kUnit4 = {"sun", "moon", "star", "sky"};
// One sentence holds an apostrophe, which makes the quoting in BuildTestBook matter.
const QStringList kSentences = {"Hello, I am Sam.", "Hi, Sam!",        "What's your name?",
                                "Good morning.",    "Good afternoon.", "Goodbye, Amy!"};
// Runs parallel to kSentences: entry i translates sentence i. BuildTestBook stores them in pairs
// and the sentence test looks a translation up by the index of its English text, so the two lists
// must change together.
const QStringList kTranslations = {"你好，我是萨姆。", "嗨，萨姆！", "你叫什么名字？",
                                   "早上好。",         "下午好。",   "再见，埃米！"};

// Collects SQL statements in three lists and hands them to MakeDatabase at the end: 12.db holds
// the words by unit, word.db their phonetics and meanings, 12L.db the listening sentences. It
// returns void because ASSERT_TRUE needs that. A failed assert leaves only this helper, so SetUp
// still runs to its end, and GoogleTest then skips the test body.
void BuildTestBook(const QString& folder) {
    const QString volume = EscapeDbText(QStringLiteral("三年级上册"));
    // The curriculum row says 5 units while the loop below fills four, and that is how unit 5
    // comes to exist without words.
    QStringList book{
        QStringLiteral("CREATE TABLE curriculum(SME TEXT, CA INTEGER)"),
        QStringLiteral("INSERT INTO curriculum VALUES('%1',5)").arg(volume),
        QStringLiteral("CREATE TABLE word(ID INTEGER, Word TEXT, Format TEXT, Note TEXT, Num "
                       "INTEGER, Meaning TEXT, C6 TEXT, C7 TEXT, C8 TEXT, C9 TEXT, SME TEXT, CA "
                       "INTEGER)")};
    QStringList dictionary{
        QStringLiteral("CREATE TABLE word(Word TEXT, UK TEXT, US TEXT, Meaning TEXT)")};
    // Keeps counting across the units, so the ids run from 1 to 29 without a gap or a repeat.
    int id = 0;
    const QList<QStringList> units = {kUnit1, kUnit2, kUnit3, kUnit4};
    for (int u = 0; u < units.size(); ++u) {
        for (int i = 0; i < units[u].size(); ++i) {
            const QString& w = units[u][i];
            const QString meaning = QStringLiteral("意思%1&另一个").arg(w);
            // The first arg() takes %1, the three-argument call fills %2 to %4 in one pass, and
            // the last puts the unit number into %5. For "two" (u = 1, i = 1) the row gets id 7
            // and unit 2. The meaning goes through EscapeDbText here, while the dictionary row
            // below stores it as plain text.
            book.append(
                QStringLiteral("INSERT INTO word VALUES(%1,'%2','%2','n',0,'%3','','','','',"
                               "'%4',%5)")
                    .arg(++id)
                    .arg(w, EscapeDbText(meaning), volume)
                    .arg(u + 1));
            // In unit 2 the index decides: "one" (i = 0) gets "0" in the UK column and "two" (i =
            // 1) gets a phonetic. Unit 4 matches no case, so its words all get "0"; the tests that
            // open it expect spelling questions.
            const bool british = u == 0 || (u == 1 && i % 2 == 1) || u == 2;
            dictionary.append(
                QStringLiteral("INSERT INTO word VALUES('%1','%2','美 [%1]','%3')")
                    .arg(w, british ? QStringLiteral("英 [%1]").arg(w) : QStringLiteral("0"),
                         meaning));
        }
    }
    QStringList listening{
        QStringLiteral("CREATE TABLE word(ID INTEGER, En TEXT, A TEXT, B TEXT, "
                       "Cn TEXT, SME TEXT, CA INTEGER)")};
    // Ids run from 1 to 6 and the unit is fixed at 1. The apostrophe is doubled for the SQL
    // literal, so "What's" goes in as 'What''s'; left single, it would end the string early and
    // break the statement.
    for (int i = 0; i < kSentences.size(); ++i) {
        listening.append(QStringLiteral("INSERT INTO word VALUES(%1,'%2','','','%3','%4',1)")
                             .arg(i + 1)
                             .arg(QString(kSentences[i]).replace(u'\'', QStringLiteral("''")),
                                  kTranslations[i], volume));
    }
    // The files are written only now, when the lists are complete.
    ASSERT_TRUE(test::MakeDatabase(folder + QStringLiteral("/12.db"), book));
    ASSERT_TRUE(test::MakeDatabase(folder + QStringLiteral("/word.db"), dictionary));
    ASSERT_TRUE(test::MakeDatabase(folder + QStringLiteral("/12L.db"), listening));
}

// The main window over the test book, user "tom" logged in; sounds, questions, the reward
// and the browser are recorded instead of played, asked or opened.
class TestPagesTest : public ::testing::Test {
protected:
    // The reward hook runs on a worker and writes `requests_`: a test that ends before the
    // reward came back must not free the members under it.
    ~TestPagesTest() override { EXPECT_TRUE(WaitForServiceRequests(10000)); }

    // The order matters: the book and language.ini are written first, the context is filled next,
    // the hooks follow, and the window is created and shown at the end. Creation and the first
    // page then find their data, and sounds or questions they trigger already go to the recorders.
    void SetUp() override {
        test::UseBuiltSkin();
        BuildTestBook(fixture_.bookFolder());
        const QString language = AppPath(QStringLiteral("language.ini"));
        // In a row the first pair is section and key and the second pair is the text with an
        // unused empty half, which is there because both halves of a row share one type. The tests
        // compare these texts with their placeholders filled in, for example 剩余时间：20秒.
        const std::pair<const char*, const char*> texts[][2] = {
            {{"write", "chose"}, {"测试还没有完成，确定要换一个单元吗？", ""}},
            {{"write", "chsListen"}, {"测试还没有完成，确定要退出吗？", ""}},
            {{"write", "TestTime"}, {"剩余时间：%d秒", ""}},
            {{"write", "CountTime"}, {"共%d题，用时%d分%d秒", ""}},
            {{"Misson", "Test"}, {"测试完成，获得%d积分！", ""}},
            {{"Misson", "TestPush"}, {"你完成了单元测试，获得%d积分！", ""}},
            {{"weiboSina", "Write1"}, {"我刚完成了一次单词测试！", ""}},
            {{"weiboSina", "Write2"}, {"我在单词测试中得了%d分！", ""}},
            {{"weiboQQ", "Write1"}, {"我刚完成了一次单词测试！", ""}},
            {{"weiboQQ", "Write2"}, {"我在单词测试中得了%d分！", ""}},
        };
        for (const auto& t : texts) {
            WriteProfileString(language, QLatin1String(t[0].first), QLatin1String(t[0].second),
                               QString::fromUtf8(t[1].first));
        }
        context_.settings = fixture_.settings;
        // Twenty seconds a question and at most twenty questions a test. The countdown tests tick
        // 20 times to run out of time, so their numbers depend on this value.
        context_.settings.testTime = 20;
        context_.settings.testCount = 20;
        context_.settings.chosenOnce = true;
        context_.dictionary = fixture_.dictionary;
        context_.selection = fixture_.selection;
        // A fixed seed makes the random choices drawn from this generator repeat from run to run.
        // The tests still compare words as sets, so they do not depend on the order that this seed
        // gives.
        context_.random.seed(42);
        context_.hardWords.Open(context_.settings);
        CWritePage& write = frame_.WritePage();
        write.playWord = [this](const QString& w) {
            played_.append(w);
            return true;
        };
        write.playMark = [this](bool right) { marks_.append(right); };
        // Answers with 8 points and success; the 8 shows up again in the expected WGetScore text.
        // The user and the rule are joined with a space, which is the form the tests compare.
        write.requestReward = [this](const QString& user, const QString& rule, int* points) {
            requests_.append(user + " " + rule);
            *points = 8;
            return true;
        };
        write.showNotice = [this](const QString& text) { notices_.append(text); };
        write.openUrl = [this](const QString& address) { opened_.append(address); };
        // Records the question before it answers, so a refused switch can be checked as well.
        // answerYes_ is read at call time, and a test can change the answer between two clicks.
        write.ask = [this](const QString& text) {
            questions_.append(text);
            return answerYes_ ? 1 : 0;
        };
        write.showWrongWords = [this](const QStringList& words) { wrongShown_ = words; };
        write.beep = [this] { ++beeps_; };
        write.runTestSettings = [] { return 0; };
        CListenPage& listen = frame_.ListenPage();
        listen.playWord = [this](const QString& w) {
            played_.append(w);
            return soundCached_;
        };
        // Sentences land in the same list as words, and both listen hooks report soundCached_, so
        // a test can play the case where a sound is not there yet.
        listen.playListening = [this](const QString& s, int) {
            played_.append(s);
            return soundCached_;
        };
        listen.playMark = [this](bool right) { marks_.append(right); };
        // Both pages record into the same questions_ list and obey the same answerYes_.
        listen.ask = write.ask;
        ASSERT_TRUE(frame_.CreateMainWindow());
        frame_.ShowWindow();
    }

    CWritePage& write() { return frame_.WritePage(); }
    CListenPage& listen() { return frame_.ListenPage(); }
    bool Visible(const QString& name) const { return frame_.IsControlVisible(name); }
    void Click(const char* name) { test::ClickControl(frame_, name); }
    // Sends the timer message `times` times straight to the window, so a 20-second countdown takes
    // no real time. The ids come from the page whose timer is meant, such as
    // CWritePage::kPauseTimer.
    void Tick(int id, int times) {
        for (int i = 0; i < times; ++i) {
            bool handled = false;
            frame_.HandleMessage(msg::kTimer, static_cast<std::uintptr_t>(id), 0, handled);
        }
    }
    // Selects item `index` of a unit list the way a click on its option does.
    void SelectItem(const char* list, const char* option, int index) {
        // The asserts leave only this helper. A test that must not go on after a failed selection
        // needs a check of its own, as the first test has with its ASSERT_EQ on questions_.
        auto* l = frame_.FindControl<CListUI>(list);
        ASSERT_NE(l, nullptr);
        ASSERT_LT(index, l->GetCount());
        auto* o = dynamic_cast<COptionUI*>(
            l->GetItemAt(index)->AsContainer()->FindSubControlByName(option));
        ASSERT_NE(o, nullptr);
        o->Selected(true);
    }
    // Looks up the option in the row in the same way as SelectItem but only reads its state; a row
    // without such an option counts as not selected.
    bool ItemSelected(const char* list, const char* option, int index) {
        auto* l = frame_.FindControl<CListUI>(list);
        auto* o = dynamic_cast<COptionUI*>(
            l->GetItemAt(index)->AsContainer()->FindSubControlByName(option));
        return o && o->IsSelected();
    }
    // Answers the current write question right (or wrong) through its controls.
    void AnswerWrite(bool right) {
        const CWritePage& page = write();
        // The appended "x" makes the spelling wrong for any word, for example "sunx" for "sun".
        // Typing alone does not answer; the click on PxWritesure submits the text.
        if (page.questionType() == kSpelling) {
            frame_.SetControlText("Pxwrite", right ? page.word() : page.word() + "x");
            Click("PxWritesure");
            return;
        }
        // Starts from the right option and, for a wrong answer, moves to the first other one that
        // is enabled. With XzXxA right that is XzXxB if it is enabled. Disabled options are passed
        // over, so a wrong answer needs at least two enabled options.
        QString name = page.RightOptionName();
        if (!right) {
            for (const char* other : {"XzXxA", "XzXxB", "XzXxC", "XzXxD"}) {
                if (name != QLatin1String(other) && frame_.IsControlEnabled(other)) {
                    name = QLatin1String(other);
                    break;
                }
            }
        }
        // Checking the option is the answer itself; choice questions have no submit button here.
        frame_.SetCheck(name, true);
    }
    // Runs the whole test: the first `wrongCount` questions wrong (moving on with the next
    // button), the others right (moving on after the pause). Returns the words asked.
    QStringList RunWriteTest(int wrongCount) {
        QStringList asked;
        while (write().progress().running) {
            // Question index and word are read before answering, while they still belong to the
            // question about to be asked. The index counts from 0: with wrongCount 3, questions 0,
            // 1 and 2 go wrong and those from 3 on go right.
            const int question = write().progress().current;
            asked.append(write().word());
            const bool right = question >= wrongCount;
            AnswerWrite(right);
            if (right) {
                // A right answer moves on by itself once the pause has ticked down, also from the
                // last question to the result. A wrong answer stays until a button is clicked: the
                // end button on the last question, the next button before that, each with its own
                // control for spelling and for choice.
                Tick(CWritePage::kPauseTimer, kPauseTicks);
            } else if (write().progress().IsLastQuestion()) {
                Click(write().questionType() == kSpelling ? "PxWritend" : "XzWritend");
            } else {
                Click(write().questionType() == kSpelling ? "PxWritenext" : "XzWritenext");
            }
            // Keeps a page that never finishes from hanging the whole run. The limit is well above
            // the 20 questions that the settings allow.
            if (asked.size() > 40) {
                ADD_FAILURE() << "the test does not end";
                break;
            }
        }
        return asked;
    }
    // Selecting the tab is followed by a short event pump before the page is checked, so work that
    // the switch has queued gets a chance to run. The listen variant below follows the same steps.
    void OpenWriteTab() {
        frame_.SelectTab(CMainFrame::kWrite);
        test::Pump(10);
        ASSERT_EQ(frame_.CurrentPage(), CMainFrame::kWrite);
    }
    void OpenListenTab() {
        frame_.SelectTab(CMainFrame::kListen);
        test::Pump(10);
        ASSERT_EQ(frame_.CurrentPage(), CMainFrame::kListen);
    }

    test::StudyFixture fixture_;
    AppContext context_;
    // Built from context_, so it must be declared after it: members are constructed in declaration
    // order and destroyed in reverse. SetUp fills the context after this construction, and tests
    // may still change its settings before they open a tab.
    CMainFrame frame_{context_};
    QStringList played_;
    QList<bool> marks_;
    QStringList requests_;
    QStringList notices_;
    QStringList opened_;
    QStringList questions_;
    QStringList wrongShown_;
    int beeps_ = 0;
    bool answerYes_ = true;
    bool soundCached_ = true;
};

// Follows a perfect run from the opening tab to the reward, then repeats it to show that the same
// unit pays once. Rows 0 and 1 of the source list are the studied unit and the hard-word book, so
// unit n sits in row n + 1.
TEST_F(TestPagesTest, TwelveWordUnitWithCountTwentyIsPerfectAndRewardedOnce) {
    OpenWriteTab();
    // The tab opens on the unit being studied (5 words, all choice questions).
    EXPECT_EQ(write().source(), CWritePage::kStudiedUnit);
    EXPECT_EQ(write().progress().count, 5);
    EXPECT_EQ(write().questionType(), kChoice);
    EXPECT_TRUE(Visible("Writing"));
    EXPECT_EQ(frame_.GetControlText("Xztestnum"), QString::fromUtf8("第1单元:1/5"));
    EXPECT_EQ(frame_.GetControlText("Xztime"), QString::fromUtf8("剩余时间：20秒"));
    EXPECT_TRUE(frame_.GetControlText("XzXxA").startsWith(QString::fromUtf8("A：")));
    // Unit 2 (item 3) while a test runs: the "chose" question, Yes.
    SelectItem("Dylist", "DyName", 3);
    // answerYes_ is true by default, so the one recorded question is answered Yes and the running
    // 5-word test gives way to the new unit. For row 3 the source value is 4, which is neither the
    // row nor the unit number.
    ASSERT_EQ(questions_.size(), 1);
    EXPECT_EQ(write().source(), 4);
    EXPECT_EQ(write().progress().count, 12);
    const QStringList asked = RunWriteTest(0);
    // The set shows that no word is missing and the size check below shows that none came twice; a
    // set alone would hide a repeat.
    EXPECT_EQ(QSet<QString>(asked.begin(), asked.end()),
              QSet<QString>(kUnit2.begin(), kUnit2.end()));
    EXPECT_EQ(asked.size(), 12);
    EXPECT_TRUE(write().progress().finished);
    EXPECT_EQ(write().progress().score, 100);
    EXPECT_TRUE(Visible("Wbest"));
    EXPECT_FALSE(Visible("Wgood"));
    EXPECT_FALSE(Visible("cscw"));
    EXPECT_FALSE(Visible("ckcw"));
    EXPECT_EQ(frame_.GetControlText("WCountAccuracy"), "100");
    EXPECT_TRUE(frame_.GetControlText("WCountTime").startsWith(QString::fromUtf8("共12题")));
    // The reward hook runs on a worker, so the test pumps events until the page is no longer busy.
    // Reading requests_ earlier would race with the worker's append.
    ASSERT_TRUE(test::PumpUntil([this] { return !write().rewardBusy(); }));
    EXPECT_EQ(requests_, QStringList({"tom test&name=12-1-2"}));
    EXPECT_EQ(frame_.GetControlText("WGetScore"), QString::fromUtf8("测试完成，获得8积分！"));
    EXPECT_EQ(notices_.size(), 1);
    // The same unit again, perfect again: no second reward.
    Click("zccs");
    // Twelve more right answers bring the right marks to 24. The 5-word test dropped at the start
    // adds none, because nothing was answered in it.
    RunWriteTest(0);
    ASSERT_TRUE(test::PumpUntil([this] { return !write().rewardBusy(); }));
    EXPECT_EQ(requests_.size(), 1);
    EXPECT_TRUE(frame_.GetControlText("WGetScore").isEmpty());
    // Every right answer was marked; the words were pronounced.
    EXPECT_EQ(marks_.count(true), 24);
    EXPECT_TRUE(played_.contains("twelve"));
}

TEST_F(TestPagesTest, SevenOfTenIsGoodAndOffersTheWrongWords) {
    // Set before the tab is opened, so that the page builds its test with the new limit: 10 of the
    // 12 words of unit 2.
    context_.settings.testCount = 10;
    OpenWriteTab();
    SelectItem("Dylist", "DyName", 3);
    ASSERT_EQ(write().progress().count, 10);
    // Questions 0 to 2 are answered wrong and the other seven right, so the score is 7 of 10, or
    // 70. That brings the middle grade, the two buttons for wrong words and no reward.
    const QStringList asked = RunWriteTest(3);
    EXPECT_EQ(write().progress().score, 70);
    EXPECT_EQ(write().progress().right, 7);
    EXPECT_TRUE(Visible("Wgood"));
    EXPECT_FALSE(Visible("Wbest"));
    EXPECT_TRUE(Visible("cscw"));
    EXPECT_TRUE(Visible("ckcw"));
    EXPECT_TRUE(requests_.isEmpty());
    Click("ckcw");
    // The list handed over must hold the three missed words in the order they were asked. The
    // retest further down is compared as a set, since its order may differ.
    EXPECT_EQ(wrongShown_, asked.mid(0, 3));
    // Only the wrong words again.
    Click("cscw");
    EXPECT_EQ(write().progress().count, 3);
    // All three are answered right this time, so this short test reaches 100 and the top grade
    // although it covers just a part of the unit.
    const QStringList again = RunWriteTest(0);
    EXPECT_EQ(QSet<QString>(again.begin(), again.end()),
              QSet<QString>(asked.begin(), asked.begin() + 3));
    EXPECT_EQ(write().progress().score, 100);
    EXPECT_TRUE(Visible("Wbest"));
    // A perfect retest of the missed words earns no unit reward.
    EXPECT_FALSE(write().rewardBusy());
    EXPECT_TRUE(requests_.isEmpty());
}

TEST_F(TestPagesTest, CountdownToZeroWithAnEmptyBoxCountsWrong) {
    OpenWriteTab();
    SelectItem("Dylist", "DyName", 5);  // unit 4: spelling only
    ASSERT_EQ(write().questionType(), kSpelling);
    // One tick stands for one second. After 19 of the 20 seconds the label says 1 and nothing is
    // judged yet; the next tick reaches zero and judges the empty box as a wrong answer.
    Tick(CWritePage::kCountdownTimer, 19);
    EXPECT_EQ(frame_.GetControlText("Pxtime"), QString::fromUtf8("剩余时间：1秒"));
    EXPECT_EQ(write().progress().wrong, 0);
    Tick(CWritePage::kCountdownTimer, 1);
    EXPECT_EQ(write().progress().wrong, 1);
    EXPECT_TRUE(Visible("PxWrongAnswer"));
    EXPECT_TRUE(frame_.GetControlText("PxWrongAnswer").contains(write().word()));
    EXPECT_TRUE(Visible("PxWritenext"));
    EXPECT_TRUE(Visible("PxWAddHW"));
    EXPECT_EQ(write().progress().secondsUsed, 20);
    // Further ticks change nothing.
    Tick(CWritePage::kCountdownTimer, 3);
    EXPECT_EQ(write().progress().wrong, 1);
    // Put it into the hard-word book from here, and out again.
    Click("PxWAddHW");
    EXPECT_TRUE(context_.hardWords.CheckDb(context_.hardWords.userFile, write().word()));
    // Adding the word swaps the button for the one that removes it. The store is asked directly
    // after each click, so the test covers the saved state and not just the button.
    EXPECT_TRUE(Visible("PxWReMoveHW"));
    Click("PxWReMoveHW");
    EXPECT_FALSE(context_.hardWords.CheckDb(context_.hardWords.userFile, write().word()));
}

TEST_F(TestPagesTest, DifferentCaseIsWrongAndTheRightRetryMovesOn) {
    OpenWriteTab();
    SelectItem("Dylist", "DyName", 5);
    ASSERT_EQ(write().questionType(), kSpelling);
    const QString word = write().word();
    // An empty answer with Enter only beeps.
    EXPECT_TRUE(write().Key(Qt::Key_Return, true));
    EXPECT_EQ(beeps_, 1);
    EXPECT_FALSE(write().progress().answered);
    // Only the case differs, for example "SUN" for "sun", so this step shows that the comparison
    // is case-sensitive.
    frame_.SetControlText("Pxwrite", word.toUpper());
    EXPECT_TRUE(write().Key(Qt::Key_Return, true));
    EXPECT_EQ(write().progress().wrong, 1);
    EXPECT_TRUE(Visible("PxWrongTip"));
    frame_.SetControlText("Pxwrite", word);
    EXPECT_TRUE(write().Key(Qt::Key_Return, true));
    // Retyping the word correctly after a miss clears the way to the next question but changes no
    // count: wrong stays 1 and right stays 0. The question index also stays 0 until the pause has
    // run.
    EXPECT_EQ(write().progress().wrong, 1);
    EXPECT_EQ(write().progress().right, 0);
    EXPECT_EQ(frame_.GetControlText("Pxwrongnum"), "1");
    EXPECT_TRUE(Visible("PxRightAnswer"));
    EXPECT_EQ(write().progress().current, 0);
    Tick(CWritePage::kPauseTimer, kPauseTicks);
    EXPECT_EQ(write().progress().current, 1);
    EXPECT_NE(write().word(), word);
}

TEST_F(TestPagesTest, SourcesListAndSwitchingUnitsAsksFirst) {
    OpenWriteTab();
    auto* list = frame_.FindControl<CListUI>("Dylist");
    ASSERT_NE(list, nullptr);
    // Two special sources and five units make seven rows. The hard-word row is disabled because
    // the book is still empty.
    ASSERT_EQ(list->GetCount(), 7);  // studied unit, hard-word book, units 1..5
    auto* hard = list->GetItemAt(1)->AsContainer()->FindSubControlByName("DyName");
    EXPECT_FALSE(hard->IsEnabled());
    EXPECT_EQ(hard->GetText(), QString::fromUtf8("测试生词本"));
    EXPECT_EQ(list->GetItemAt(6)->AsContainer()->FindSubControlByName("DyName")->GetText(),
              QString::fromUtf8("第5单元"));
    // No keeps the test and the selection.
    answerYes_ = false;
    const QString word = write().word();
    // Row 4 is unit 3. With the answer No the page has to undo the click: row 0 is selected again,
    // row 4 is not, and the word being asked stays the same.
    SelectItem("Dylist", "DyName", 4);
    EXPECT_EQ(questions_, QStringList({QString::fromUtf8("测试还没有完成，确定要换一个单元吗？")}));
    EXPECT_EQ(write().source(), CWritePage::kStudiedUnit);
    EXPECT_TRUE(ItemSelected("Dylist", "DyName", 0));
    EXPECT_FALSE(ItemSelected("Dylist", "DyName", 4));
    EXPECT_EQ(write().word(), word);
    EXPECT_TRUE(write().progress().running);
    // A unit without words: a clear empty state, no question.
    answerYes_ = true;
    // Row 6 is unit 5, which has no words. The result pane is shown in place of the question, but
    // without a grade, since zero questions are not a bad result.
    SelectItem("Dylist", "DyName", 6);
    EXPECT_FALSE(write().progress().running);
    EXPECT_EQ(write().progress().count, 0);
    EXPECT_TRUE(Visible("WriteCount"));
    EXPECT_FALSE(Visible("Writing"));
    EXPECT_FALSE(Visible("Wbad"));
    // With a word in the hard-word book its source can be chosen and tests that word.
    ASSERT_TRUE(context_.hardWords.SetHardWord(false, "cat", 0));
    // Leaves the tab and comes back so that the page takes in the word just added; row 1 was
    // disabled until then.
    frame_.SelectTab(CMainFrame::kHome);
    OpenWriteTab();
    SelectItem("Dylist", "DyName", 1);
    EXPECT_EQ(write().source(), CWritePage::kHardWordBook);
    EXPECT_EQ(write().progress().count, 1);
    EXPECT_EQ(write().word(), "cat");
    RunWriteTest(0);
    // Waits before checking for the absence of a request, so that one already under way would be
    // seen.
    ASSERT_TRUE(test::PumpUntil([this] { return !write().rewardBusy(); }));
    EXPECT_TRUE(requests_.isEmpty());  // no reward for the hard-word book
}

TEST_F(TestPagesTest, ShareOpensTheAddressWithTheEncodedText) {
    OpenWriteTab();
    // The perfect run can leave a reward on the worker when this test ends; the fixture's
    // destructor waits for it.
    RunWriteTest(0);
    Click("WriteSina");
    Click("WriteQQ");
    ASSERT_EQ(opened_.size(), 2) << opened_.join(" ").toStdString();
    // The share texts written in SetUp begin with 我, which is E6 88 91 in UTF-8. A %E6 right after
    // "title=" therefore shows that the text was percent-encoded as UTF-8.
    EXPECT_TRUE(opened_[0].startsWith("http://service.weibo.com/share/share.php?title=%E6"))
        << opened_[0].toStdString();
    EXPECT_TRUE(opened_[1].contains("?c=share&a=index&title=%E6"));
}

TEST_F(TestPagesTest, EightWordListeningTestAsksEachWordOnce) {
    OpenListenTab();
    EXPECT_TRUE(Visible("ChsWnd"));
    auto* list = frame_.FindControl<CListUI>("ListenDylist");
    // There is no hard-word row on this page: the studied unit and five units make six rows, so
    // unit n sits in row n, unlike in the write page's list.
    ASSERT_EQ(list->GetCount(), 6);
    SelectItem("ListenDylist", "ListenDyName", 3);
    Click("BtnWordTest");
    ASSERT_TRUE(Visible("TestWnd"));
    ASSERT_EQ(listen().progress().count, 8);
    EXPECT_EQ(frame_.GetControlText("ListenNum"), QString::fromUtf8("第3单元: 1 / 8"));
    QStringList asked;
    // The size limit ends the loop even if the page keeps running; the check for 8 after it would
    // then fail.
    while (listen().progress().running && asked.size() < 20) {
        asked.append(listen().CurrentItem());
        frame_.SetCheck(listen().RightAnswer(), true);
        EXPECT_TRUE(Visible("XzLRightAnswer"));
        Tick(CListenPage::kPauseTimer, kPauseTicks);
    }
    EXPECT_EQ(asked.size(), 8);
    EXPECT_EQ(QSet<QString>(asked.begin(), asked.end()),
              QSet<QString>(kUnit3.begin(), kUnit3.end()));
    EXPECT_TRUE(Visible("CountWnd"));
    EXPECT_TRUE(Visible("best"));
    EXPECT_FALSE(Visible("TestWL"));
    EXPECT_EQ(frame_.GetControlText("CountAccuracy"), "100");
    Click("TestRL");
    EXPECT_TRUE(Visible("ChsWnd"));
}

TEST_F(TestPagesTest, ListeningSpellingInAnotherCaseIsWrongAndTheTestCanBeRetaken) {
    OpenListenTab();
    SelectItem("ListenDylist", "ListenDyName", 4);  // sun, moon, star, sky
    // Makes the play hooks report a missing sound, which is what brings up the tip checked after
    // the test starts.
    soundCached_ = false;
    Click("BtnWordTest");
    EXPECT_TRUE(Visible("SoundTipW"));  // the sound is being fetched
    // Three options only exist besides... four words: all four options are filled.
    frame_.SetCheck("WordPX", true);
    EXPECT_EQ(listen().mode(), 1);
    EXPECT_TRUE(Visible("PxModel"));
    frame_.SetControlText("Pxlisten", listen().CurrentItem().toUpper());
    EXPECT_TRUE(listen().Key(Qt::Key_Return, true));
    EXPECT_EQ(listen().progress().wrong, 1);
    EXPECT_TRUE(Visible("PxLWrongAnswer"));
    EXPECT_TRUE(Visible("ListenWNext"));
    // The countdown of each remaining question runs out.
    while (listen().progress().running) {
        if (listen().progress().answered) {
            Click(listen().progress().IsLastQuestion() ? "ListenWEnd" : "ListenWNext");
            continue;
        }
        Tick(CListenPage::kCountdownTimer, 20);
    }
    EXPECT_EQ(listen().progress().score, 0);
    EXPECT_TRUE(Visible("bad"));
    EXPECT_TRUE(Visible("TestWL"));
    Click("TestWL");
    EXPECT_TRUE(listen().progress().running);
    EXPECT_EQ(listen().progress().count, 4);
    // Another unit during the test: "chose"; No keeps the test and the list selection.
    answerYes_ = false;
    // Just one question is on record, because the first selection was made before a test was
    // running and needed no confirmation.
    SelectItem("ListenDylist", "ListenDyName", 1);
    EXPECT_EQ(questions_.size(), 1);
    EXPECT_TRUE(ItemSelected("ListenDylist", "ListenDyName", 4));
    EXPECT_TRUE(listen().progress().running);
    // Leaving with "ReChsListen" asks too; Yes goes back to the choice.
    answerYes_ = true;
    Click("ReChsListen");
    EXPECT_EQ(questions_.last(), QString::fromUtf8("测试还没有完成，确定要退出吗？"));
    EXPECT_TRUE(Visible("ChsWnd"));
    EXPECT_FALSE(listen().progress().running);
}

TEST_F(TestPagesTest, SentenceTestShowsEnglishThenChineseOptions) {
    OpenListenTab();
    // No row is selected first, so the test takes the studied unit, the one unit that
    // BuildTestBook gives sentences.
    Click("BtnSentenceTest");  // the unit being studied: unit 1, six sentences
    ASSERT_EQ(listen().progress().count, 6);
    EXPECT_TRUE(frame_.GetCheck("SentenceEn"));
    QStringList english;
    for (const char* name : {"SentenceXzA", "SentenceXzB", "SentenceXzC", "SentenceXzD"}) {
        // mid(2) drops the letter and the colon in front of the option text, so that the rest can
        // be compared with the plain sentences.
        english.append(frame_.GetControlText(name).mid(2));
    }
    for (const QString& s : english) {
        EXPECT_TRUE(kSentences.contains(s)) << s.toStdString();
    }
    EXPECT_TRUE(english.contains(listen().CurrentItem()));
    // Changing the language must keep each option on its sentence. If option A showed "Hi, Sam!",
    // it must now show 嗨，萨姆！, the translation at the same index.
    frame_.SetCheck("SentenceCn", true);
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("SentenceXz%1").arg(QChar(u'A' + i));
        EXPECT_EQ(frame_.GetControlText(name).mid(2),
                  kTranslations.at(kSentences.indexOf(english.at(i))));
    }
    frame_.SetCheck(listen().RightAnswer(), true);
    EXPECT_TRUE(Visible("SentenceRightAnswer"));
    EXPECT_EQ(listen().progress().right, 1);
    // A unit without listening sentences says so instead of starting a test of 0 questions.
    SelectItem("ListenDylist", "ListenDyName", 3);
    Click("BtnSentenceTest");
    EXPECT_TRUE(listen().AutomationState().value("empty").toBool());
    EXPECT_TRUE(Visible("ListenEmpty"));
    EXPECT_TRUE(Visible("ChsWnd"));
    EXPECT_FALSE(Visible("TestWnd"));
    EXPECT_FALSE(listen().progress().running);
}

}  // namespace
}  // namespace vobi
