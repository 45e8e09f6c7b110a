#pragma once

#include "learning/mission_log.h"
#include "learning/study_session.h"

#include <QString>

#include <functional>
#include <vector>

namespace vobi {

class BookSelection;

// The unit being finished, as the progress store names it.
struct FinishedUnit {
    int bookId = 0;
    QString volumeName;      // as shown
    int volumePosition = 0;  // 1-based position of the volume in the book
    int unitNumber = 1;
    int unitCount = 0;  // units of the volume
};

// The reward request of the account service: true when the service answered (points
// receives the points, 0 when nothing was awarded), false on failure. Wire it to
// CAccountClient().OperBeiScore(userName, request, &points) == 1.
using RewardRequest =
    std::function<bool(const QString& userName, const QString& request, int* points)>;

// "study&name=%d-%d-%d" with the book id, the volume position and the unit number.
QString StudyRewardRequest(int bookId, int volumePosition, int unitNumber);

// Whether the unit's study reward is still to be earned: no "Study" entry yet, and every
// card of the unit was shown.
bool StudyMissionOpen(const MissionLog& log, const FinishedUnit& unit,
                      const std::vector<bool>& shown);
// Writes the unit's "Study" entry.
bool MarkStudyMissionDone(MissionLog& log, const FinishedUnit& unit);

// What FinishUnit hands to the unit-finished dialog.
struct StudyOkInput {
    bool gotPoints = false;
    int points = 0;
    bool hasWeakWords = false;  // the not-mastered list is not empty
    bool requested = false;     // a reward request was sent
};

// Everything FinishUnit needs from outside.
struct FinishUnitContext {
    bool loggedIn = false;
    QString userName;
    FinishedUnit unit;
    RewardRequest requestReward;
    // Shows the desktop notice ("StudyPush" formatted with the points).
    std::function<void(const QString& text)> showNotice;
    QString pushFormat;  // language.ini [Misson] "StudyPush"
};

// The unit-finished step up to the dialog: asks for the reward once (logged in, mission
// open), shows the notice for more than 0 points, writes the mission entry after any
// successful answer (also for 0 points; not after a failure), and collects the
// not-mastered words. Does not record the mastered mark of the word on the card.
StudyOkInput FinishUnit(StudySession& session, MissionLog& log, const FinishUnitContext& context);

// The dialog "StudyOkWnd" (layout "studyok.xml").
enum StudyOkResult {
    kStudyOkClosed = -1,
    kStudyOkAll = 0,
    kStudyOkHard = 1,
    kStudyOkNext = 2,
    kStudyOkTest = 3
};

// "windowinit": enabled states and the tip.
struct StudyOkView {
    bool studyNextEnabled = false;  // the volume has a following unit
    bool studyHardEnabled = false;  // there are not-mastered words
    bool tipShown = false;          // "StudyOkTip": points were awarded
    QString tipText;                // language.ini [Misson] "Study" with the points
};
StudyOkView StudyOkInit(const StudyOkInput& input, const FinishedUnit& unit,
                        const QString& tipFormat);

// "click": the result and what happens before the dialog closes.
struct StudyOkClick {
    bool handled = false;  // a known control: close with `result`
    int result = kStudyOkClosed;
    bool resetCounters = false;  // reset the finished unit's four counters
    bool setCanUpload = false;   // then "CanUpData" = 1
};
StudyOkClick StudyOkClicked(const QString& control);
// Carries out the resets of a click on the store (the finished unit is the current one).
void ApplyStudyOkClick(const StudyOkClick& click, BookSelection& selection);

}  // namespace vobi
