/*
 * Checks what finishing a study unit leads to: a reward request when the unit's mission is still
 * open and all its cards were shown, a mark in that user's log, and the state of the dialog that
 * follows. FinishUnit runs against callbacks that record requests and notices in the fixture and
 * answer from points_ and serviceUp_. Its StudyOkInput goes to StudyOkInit, which gives the
 * dialog's view, while StudyOkClicked and ApplyStudyOkClick turn a button into changes of the
 * stored selection.
 */
#include "learning/unit_completion.h"

#include "content/book_selection.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/support/temp_folder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace vobi {
namespace {

const QString kVolume = QStringLiteral("三年级上册");

class UnitCompletionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Position 1 and unit 2 differ on purpose from the volume's name, so the tests can tell
        // the request's key (12-1-2, by position) from the log's key (12-三年级上册-2, by name).
        unit_.bookId = 12;
        unit_.volumeName = kVolume;
        unit_.volumePosition = 1;
        unit_.unitNumber = 2;
        unit_.unitCount = 3;
        session_.StartUnit({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 2, 3);
        context_.loggedIn = true;
        context_.userName = QStringLiteral("tom");
        context_.unit = unit_;
        context_.pushFormat = QStringLiteral("恭喜获得%d积分");
        // The lambda captures this, so a test may change points_ or serviceUp_ after SetUp and the
        // next call sees it. The points are written even when the call returns false, so a failed
        // call still leaves 5 in the output.
        context_.requestReward = [this](const QString& user, const QString& request, int* points) {
            requests_.append(user + u' ' + request);
            *points = points_;
            return serviceUp_;
        };
        context_.showNotice = [this](const QString& text) { notices_.append(text); };
    }

    void ShowAllCards() {
        // Word numbers start at 1 here. CardDrawn records the card that current points to, so
        // current has to be set first.
        for (int i = 1; i <= session_.wordCount; ++i) {
            session_.current = i;
            session_.CardDrawn();
        }
    }

    // Declared first, so the temporary folders exist before the other members and go after them.
    test::TempAppFolders folders_;
    FinishedUnit unit_;
    StudySession session_;
    FinishUnitContext context_;
    QStringList requests_;
    QStringList notices_;
    int points_ = 5;
    bool serviceUp_ = true;
};

TEST_F(UnitCompletionTest, RewardIsRequestedOnce) {
    MissionLog log = MissionLog::ForUser(QStringLiteral("tom"));
    EXPECT_TRUE(log.file().endsWith(QStringLiteral("/User/tom/Missonlog.dat")));
    ShowAllCards();
    StudyOkInput input = FinishUnit(session_, log, context_);
    EXPECT_EQ(requests_, QStringList{QStringLiteral("tom study&name=12-1-2")});
    EXPECT_TRUE(input.gotPoints);
    EXPECT_EQ(input.points, 5);
    EXPECT_EQ(notices_, QStringList{QStringLiteral("恭喜获得5积分")});
    EXPECT_EQ(
        GetProfileString(log.file(), QStringLiteral("Study"), QStringLiteral("12-三年级上册-2")),
        QStringLiteral("1"));

    // The first run wrote "1" under the unit's key, so this one sends nothing. The flag requested
    // tells "not asked" apart from "asked and got no points".
    input = FinishUnit(session_, log, context_);
    EXPECT_EQ(requests_.size(), 1);
    EXPECT_FALSE(input.gotPoints);
    EXPECT_FALSE(input.requested);
}

TEST_F(UnitCompletionTest, SkippedCardsEarnNothing) {
    MissionLog log = MissionLog::ForUser(QStringLiteral("tom"));
    session_.CardDrawn();  // word 1 only; words 2 and 3 skipped through the list
    // Jumping straight to 3 leaves card 2 undrawn: two of three cards are not enough for a
    // request.
    session_.current = 3;
    session_.CardDrawn();
    const StudyOkInput input = FinishUnit(session_, log, context_);
    EXPECT_TRUE(requests_.isEmpty());
    EXPECT_FALSE(input.gotPoints);
    // The log file comes into being only with the first mark, not when the log object is made.
    EXPECT_FALSE(QFileInfo::exists(log.file()));
}

TEST_F(UnitCompletionTest, ZeroPointsStillCloseTheMission) {
    MissionLog log = MissionLog::ForUser(QStringLiteral("tom"));
    ShowAllCards();
    // The service still answers true here. A successful answer closes the mission whatever the
    // points are, while the notice and the tip need points above 0.
    points_ = 0;
    const StudyOkInput input = FinishUnit(session_, log, context_);
    EXPECT_EQ(requests_.size(), 1);
    EXPECT_FALSE(input.gotPoints);
    EXPECT_TRUE(notices_.isEmpty());
    EXPECT_TRUE(log.IsDone(QStringLiteral("Study"), MissionLog::StudyKey(12, kVolume, 2)));
    const StudyOkView view = StudyOkInit(input, unit_, QStringLiteral("获得%d分"));
    EXPECT_FALSE(view.tipShown);
}

TEST_F(UnitCompletionTest, FailureAndVisitorsLeaveTheMissionOpen) {
    MissionLog log = MissionLog::ForUser(QStringLiteral("tom"));
    ShowAllCards();
    serviceUp_ = false;
    FinishUnit(session_, log, context_);
    EXPECT_EQ(requests_.size(), 1);
    // An open mission depends on both the log and the cards shown, which is why session_.shown is
    // passed along.
    EXPECT_TRUE(StudyMissionOpen(log, unit_, session_.shown));

    // The mission is open and the service is up again, so the missing login alone holds the
    // request back.
    context_.loggedIn = false;
    serviceUp_ = true;
    FinishUnit(session_, log, context_);
    EXPECT_EQ(requests_.size(), 1);
    // An empty user name gives a log without a file, and MarkDone reports false instead of writing
    // somewhere.
    MissionLog visitor = MissionLog::ForUser(QString());
    EXPECT_TRUE(visitor.file().isEmpty());
    EXPECT_FALSE(visitor.MarkDone(QStringLiteral("Study"), QStringLiteral("x")));
}

TEST_F(UnitCompletionTest, TwoUsersKeepSeparateLogs) {
    MissionLog anna = MissionLog::ForUser(QStringLiteral("anna"));
    MissionLog ben = MissionLog::ForUser(QStringLiteral("ben"));
    ShowAllCards();
    // The name in the context goes into the request, while the log passed in decides whether to
    // ask. The two must be switched together.
    context_.userName = QStringLiteral("anna");
    FinishUnit(session_, anna, context_);
    context_.userName = QStringLiteral("ben");
    FinishUnit(session_, ben, context_);
    EXPECT_EQ(requests_, (QStringList{QStringLiteral("anna study&name=12-1-2"),
                                      QStringLiteral("ben study&name=12-1-2")}));
    EXPECT_NE(anna.file(), ben.file());
    // A name with a path step in it gets no file, just like an empty name.
    EXPECT_TRUE(MissionLog::ForUser(QStringLiteral("../anna")).file().isEmpty());
}

TEST_F(UnitCompletionTest, DialogStates) {
    MissionLog log = MissionLog::ForUser(QStringLiteral("tom"));
    ShowAllCards();
    // Every word mastered: "StudyHard" disabled.
    std::fill(session_.mastered.begin(), session_.mastered.end(), true);
    StudyOkInput input = FinishUnit(session_, log, context_);
    EXPECT_FALSE(input.hasWeakWords);
    StudyOkView view = StudyOkInit(input, unit_, QStringLiteral("获得%d分"));
    EXPECT_FALSE(view.studyHardEnabled);
    EXPECT_TRUE(view.studyNextEnabled);
    EXPECT_TRUE(view.tipShown);
    EXPECT_EQ(view.tipText, QStringLiteral("获得5分"));

    // The mastered flags count from 0, so index 1 is "b", the second word. FinishUnit rebuilds
    // notMastered even though the mission is already closed.
    session_.mastered[1] = false;
    input = FinishUnit(session_, log, context_);
    EXPECT_EQ(session_.notMastered, QStringList{QStringLiteral("b")});
    FinishedUnit last = unit_;
    // Unit 3 equals unitCount, so there is no next unit to offer.
    last.unitNumber = 3;
    view = StudyOkInit(input, last, {});
    EXPECT_TRUE(view.studyHardEnabled);
    EXPECT_FALSE(view.studyNextEnabled);  // last unit of the volume
}

TEST_F(UnitCompletionTest, DialogButtons) {
    struct Case {
        const char* control;
        int result;
        bool reset;
        bool upload;
    };
    const Case cases[] = {
        {"btnClose", kStudyOkClosed, false, false}, {"StudyHard", kStudyOkHard, true, false},
        {"StudyAll", kStudyOkAll, true, false},     {"Test", kStudyOkTest, false, false},
        {"StudyNext", kStudyOkNext, true, true},
    };
    for (const Case& c : cases) {
        BookSelection selection;
        selection.countPath = UserDataPath(QStringLiteral("count.dll"));
        selection.bookId = 12;
        selection.volumeName = kVolume;
        selection.unitNumber = 2;
        // Each case starts from count 4 and upload off, so both effects show: "StudyNext" turns
        // them into 0 and on, "btnClose" leaves them alone.
        selection.WriteStudiedCount(4);
        selection.WriteCanUpload(false);
        const StudyOkClick click = StudyOkClicked(QString::fromUtf8(c.control));
        EXPECT_TRUE(click.handled);
        EXPECT_EQ(click.result, c.result) << c.control;
        ApplyStudyOkClick(click, selection);
        EXPECT_EQ(selection.ReadStudiedCount(), c.reset ? 0 : 4) << c.control;
        EXPECT_EQ(selection.ReadCanUpload(), c.upload) << c.control;
    }
    // The tip is a control of the dialog but not a button, so a click on it is not handled.
    EXPECT_FALSE(StudyOkClicked(QStringLiteral("StudyOkTip")).handled);
}

TEST(MissionLogKeys, Formats) {
    EXPECT_EQ(MissionLog::DateKey(QDate(2015, 6, 8)), QStringLiteral("2015-06-08"));
    EXPECT_EQ(MissionLog::StudyKey(12, kVolume, 2), QStringLiteral("12-三年级上册-2"));
    // Test keys begin with the book's name, study keys with its number.
    EXPECT_EQ(MissionLog::TestKey(QStringLiteral("Book 1"), kVolume, 2),
              QStringLiteral("Book 1-三年级上册-2"));
    EXPECT_EQ(StudyRewardRequest(12, 3, 4), QStringLiteral("study&name=12-3-4"));
}

}  // namespace
}  // namespace vobi
