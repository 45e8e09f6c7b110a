#pragma once

#include "learning/study_card.h"
#include "learning/study_session.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vobi {

// What the card does in answer to one event; the page carries it out in this order.
struct CardUpdate {
    enum class Mark { None, Right, Wrong };

    bool modeChanged = false;        // show ViewForMode(session.mode)
    bool optionsBuilt = false;       // show StudyCard::choice() in "TipA".."TipD" (unchecked)
    Mark choiceMark = Mark::None;    // "Chsright" / "Chswrong"
    Mark spellingMark = Mark::None;  // "right" / "wrong"
    bool caseHint = false;           // show "TipWrong" (else hide it with a spelling mark)
    bool hideNextMode = false;
    bool showNextMode = false;
    bool playMark = false;  // PlayMark(markRight)
    bool markRight = false;
    int startTimer = 0;     // 2 or 3: start that 500 ms timer
    int stopTimer = 0;      // 2 or 3: kill that timer
    bool nextWord = false;  // go to the next word: session.NextWord(false)
};

// The card's four steps over a study session: draws, "NextMode", the options, the
// spelling and the two step timers. Knows nothing of windows: every event returns a
// CardUpdate for the page to show.
class StudyCard {
public:
    // pool: the other words for the options (LoadChoicePool for the current word number);
    // meaningOf: an option word's meaning (OptionMeaning); random: draws the options, and
    // must outlive the card.
    StudyCard(StudySession& session, std::function<QStringList()> pool,
              std::function<QString(const QString&)> meaningOf, std::mt19937& random);

    // A new card (RefreshCard: back to step 0) or the hard-word card (RefreshHardCard:
    // the step is kept; options are rebuilt for the new word).
    CardUpdate Drawn(bool keepMode = false);
    // "NextMode": the following step (never past step 3).
    CardUpdate NextStep();
    // "TipA".."TipD" ("selectchanged", keys A-D): answers in steps 1 and 2 only.
    CardUpdate Choose(const QString& option);
    // "SWriteOk" or Enter: checks in step 3 only.
    CardUpdate ConfirmSpelling(const QString& answer);
    // A tick of timer 2 or 3.
    CardUpdate Tick(int timerId);

    const ChoiceSet& choice() const { return choice_; }
    const StepTimers& timers() const { return timers_; }

private:
    CardUpdate EnterMode(int mode);

    StudySession& session_;
    std::function<QStringList()> pool_;
    std::function<QString(const QString&)> meaningOf_;
    std::mt19937& random_;
    ChoiceSet choice_;
    StepTimers timers_;
};

}  // namespace vobi
