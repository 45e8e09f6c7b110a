/*
 * Moves a word card through its study modes and answers each event with a CardUpdate that says
 * what changed. Drawing a card and stepping on both end in EnterMode, which sets the session's
 * mode and builds the options where the mode has them. A right answer starts a step timer, and its
 * ticks lead to the next mode or the next word.
 */
#include "learning/card_flow.h"

namespace vobi {

StudyCard::StudyCard(StudySession& session, std::function<QStringList()> pool,
                     std::function<QString(const QString&)> meaningOf, std::mt19937& random)
    : session_(session),
      pool_(std::move(pool)),
      meaningOf_(std::move(meaningOf)),
      random_(random) {}

CardUpdate StudyCard::EnterMode(int mode) {
    CardUpdate update;
    const ModeView view = ViewForMode(mode);
    // An unknown mode leaves the session as it was and returns an empty update.
    if (!view.valid) {
        return update;
    }
    session_.mode = mode;
    update.modeChanged = true;
    if (view.optionKind != 0) {
        // The pool is fetched anew for each build; an unset pool counts as an empty list.
        choice_ = BuildChoice(session_.CurrentWord(), pool_ ? pool_() : QStringList(),
                              view.optionKind, meaningOf_, random_);
        update.optionsBuilt = true;
    }
    return update;
}

CardUpdate StudyCard::Drawn(bool keepMode) {
    // Must come first: EnterMode then sees the mode and word that CardDrawn leaves behind.
    session_.CardDrawn(keepMode);
    return EnterMode(session_.mode);
}

CardUpdate StudyCard::NextStep() {
    return EnterMode(NextMode(session_.mode));
}

CardUpdate StudyCard::Choose(const QString& option) {
    CardUpdate update;
    // An option chosen outside modes 1 and 2 is ignored, so the options left in choice_ are not
    // graded there.
    if (session_.mode != 1 && session_.mode != 2) {
        return update;
    }
    const ChoiceAnswer answer = AnswerChoice(session_, choice_, option);
    if (!answer.answered) {
        return update;
    }
    update.playMark = true;
    update.markRight = answer.right;
    if (answer.right) {
        update.choiceMark = CardUpdate::Mark::Right;
        update.hideNextMode = true;
        timers_.Start(StepTimers::kChoiceTimer);
        update.startTimer = StepTimers::kChoiceTimer;
    } else {
        // A wrong choice starts no timer, so the card stays in its mode.
        update.choiceMark = CardUpdate::Mark::Wrong;
    }
    return update;
}

CardUpdate StudyCard::ConfirmSpelling(const QString& answer) {
    CardUpdate update;
    if (session_.mode != 3) {
        return update;
    }
    const SpellingResult result = CheckSpelling(session_, answer, session_.CurrentWord());
    update.playMark = true;
    update.markRight = result.right;
    update.caseHint = result.caseHint;
    if (result.right) {
        update.spellingMark = CardUpdate::Mark::Right;
        timers_.Start(StepTimers::kSpellingTimer);
        update.startTimer = StepTimers::kSpellingTimer;
    } else {
        update.spellingMark = CardUpdate::Mark::Wrong;
    }
    return update;
}

CardUpdate StudyCard::Tick(int timerId) {
    const StepTimers::Action action = timers_.Tick(timerId);
    CardUpdate update;
    if (action == StepTimers::Action::NextStep) {
        // This replaces the whole update, so showNextMode has to be set after it.
        update = NextStep();
        update.showNextMode = true;
    } else if (action == StepTimers::Action::NextWord) {
        update.nextWord = true;
    }
    // Asked only after the tick was handled, since that tick may have been the timer's last.
    if (!timers_.Running(timerId)) {
        update.stopTimer = timerId;
    }
    return update;
}

}  // namespace vobi
