/*
 * Keeps the position, step and per-word marks of one run through a word list, and works out what
 * each move should lead to without drawing anything itself. A Start method loads the list,
 * CardDrawn marks a card as shown and clears its mistake and navigation flags, and the move
 * methods return a SessionStep for the caller to act on. Moves settle the mark of the word being
 * left before the position changes, so RecordMastery has to run before Arrive. Word numbers count
 * from 1, while list and mark indexes count from 0.
 */
#include "learning/study_session.h"

#include <algorithm>

namespace vobi {

void StudySession::StartUnit(const QStringList& words, int unit, int unitsInVolume) {
    hardWordMode = false;
    studyList = words;
    wordCount = static_cast<int>(words.size());
    mastered.assign(wordCount, false);
    shown.assign(wordCount, false);
    unitNumber = unit;
    unitCount = unitsInVolume;
    current = 1;
    mode = 0;
    noMistake = true;
    leftByNavigation = false;
}

// The unit's mastered and shown marks stay in place here; the hardWordMode checks elsewhere keep
// hard words from overwriting them.
void StudySession::StartHardWords(const QStringList& words) {
    hardWordMode = true;
    studyList = words;
    wordCount = static_cast<int>(words.size());
    current = 1;  // the step is kept: the hard-word card goes on in the step it is in
    noMistake = true;
    leftByNavigation = false;
}

bool StudySession::StartNotMastered() {
    if (notMastered.isEmpty()) {
        return false;
    }
    hardWordMode = false;
    studyList = notMastered;
    wordCount = static_cast<int>(studyList.size());
    mastered.assign(wordCount, false);
    // The shown marks are not recreated: they belong to the unit's study mission.
    if (shown.size() < static_cast<size_t>(wordCount)) {
        shown.resize(wordCount, false);
    }
    current = 1;
    mode = 0;
    noMistake = true;
    leftByNavigation = false;
    return true;
}

// An empty list still has current at 1, so the upper bound is what makes this return an empty
// string.
QString StudySession::CurrentWord() const {
    return current >= 1 && current <= wordCount ? studyList[current - 1] : QString();
}

void StudySession::CardDrawn(bool keepMode) {
    if (!keepMode) {
        mode = 0;
    }
    noMistake = true;
    leftByNavigation = false;
    if (!hardWordMode && current >= 1 && current <= static_cast<int>(shown.size())) {
        shown[current - 1] = true;
    }
}

void StudySession::RecordMastery() {
    if (hardWordMode || current < 1 || current > static_cast<int>(mastered.size())) {
        return;
    }
    // leftByNavigation stays set until CardDrawn or a Start method clears it, so a word left by
    // navigation is unmastered even without a mistake.
    mastered[current - 1] = noMistake && !leftByNavigation;
}

void StudySession::Arrive(int number) {
    current = number;
    if (!hardWordMode && current >= 1 && current <= static_cast<int>(mastered.size())) {
        // Coming back to a word drops its earlier mark, which must be earned again.
        mastered[current - 1] = false;
    }
}

SessionStep StudySession::SelectListWord(int index) {
    SessionStep step;
    if (index < 0 || index >= wordCount) {
        return step;
    }
    if (!hardWordMode) {
        leftByNavigation = true;
        RecordMastery();
    }
    step.kind = SessionStep::Kind::ShowWord;
    // Choosing the word already current gives -1, since no other row was left.
    step.previousIndex = current - 1 != index ? current - 1 : -1;
    Arrive(index + 1);
    return step;
}

SessionStep StudySession::NextWord(bool byNavigation) {
    SessionStep step;
    if (wordCount == 0) {
        return step;
    }
    if (!hardWordMode) {
        if (byNavigation) {
            leftByNavigation = true;
        }
        RecordMastery();
    }
    // The last word's mark is already recorded here, so CollectNotMastered can include it; current
    // stays where it is.
    if (wordCount < current + 1) {
        step.kind =
            hardWordMode ? SessionStep::Kind::AskRestartHardWords : SessionStep::Kind::FinishUnit;
        return step;
    }
    step.kind = SessionStep::Kind::ShowWord;
    step.previousIndex = current - 1;
    Arrive(current + 1);
    if (!hardWordMode) {
        // Arrive has already advanced current, so going from word 3 to word 4 gives 3, the number
        // of the word just left.
        step.raiseStudiedCount = current - 1;
    }
    return step;
}

SessionStep StudySession::PreviousWord(bool byNavigation) {
    SessionStep step;
    if (wordCount == 0) {
        return step;
    }
    if (!hardWordMode) {
        if (byNavigation) {
            leftByNavigation = true;
        }
        RecordMastery();
    }
    if (current <= 1) {
        return step;
    }
    step.kind = SessionStep::Kind::ShowWord;
    step.previousIndex = current - 1;
    Arrive(current - 1);
    return step;
}

void StudySession::CollectNotMastered() {
    notMastered.clear();
    for (int i = 0; i < wordCount; ++i) {
        // A position without a mark counts as not mastered; marks true, false, true collect only
        // the second word.
        if (i >= static_cast<int>(mastered.size()) || !mastered[i]) {
            notMastered.append(studyList[i]);
        }
    }
}

QStringList StudySession::WordListTexts() const {
    QStringList texts = studyList;
    if (current >= 1 && current <= texts.size()) {
        texts[current - 1] = QString::fromUtf16(kHiddenWordText);
    }
    return texts;
}

StudyButtons StudySession::Buttons() const {
    StudyButtons b;
    b.returnS = hardWordMode;
    b.chsbook = !hardWordMode;
    b.unitButtons = !hardWordMode;
    b.lastD = unitNumber >= 2;
    b.nextD = unitCount >= unitNumber + 1;
    if (wordCount == 0) {
        b.chooseBookHint = !hardWordMode;
        return b;
    }
    // Hard-word mode has no last word here: nextG stays on so that NextWord can ask about
    // restarting.
    const bool last = current == wordCount && !hardWordMode;
    b.lastG = current != 1;
    b.nextG = !last;
    b.studyOk = last;
    return b;
}

// Going back never lowers the count: stored 7 with candidate 3 stays 7.
int RaisedStudiedCount(int stored, int candidate) {
    return std::max(stored, candidate);
}

}  // namespace vobi
