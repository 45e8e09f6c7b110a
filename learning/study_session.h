#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace vobi {

// The text of the current word's item in the word list beside the card.
inline constexpr char16_t kHiddenWordText[] = u"???";

// Visibility and enabled states of the study page's navigation controls.
struct StudyButtons {
    bool lastG = false;           // previous word
    bool nextG = false;           // next word
    bool studyOk = false;         // finish the unit (last word of a unit)
    bool returnS = false;         // leave the hard-word book (hard-word mode)
    bool chsbook = false;         // open the book chooser (unit mode)
    bool unitButtons = false;     // "LastD" and "NextD" shown (unit mode)
    bool lastD = false;           // "LastD" enabled: unit number >= 2
    bool nextD = false;           // "NextD" enabled: the volume has a following unit
    bool chooseBookHint = false;  // no words at all: point at "chsbook" ("ClickChsBook")
};

// What the window does after a navigation step.
struct SessionStep {
    enum class Kind {
        None,                 // nothing changed
        ShowWord,             // a (new) current word: load its record, play it, draw the card
        FinishUnit,           // past the last word of a unit: run the unit-finished step
        AskRestartHardWords,  // past the last hard word: ask ("StudyHardWordOk", Yes/No);
                              // Yes -> StartHardWords again
    };
    Kind kind = Kind::None;
    int previousIndex = -1;      // list item that gets its word back (-1: none)
    int raiseStudiedCount = -1;  // unit mode: raise "stadynum" to this when it is lower
};

// One study session: the words of a unit (or of the hard-word book) and the walk through
// them. Pure state: it reads and writes no file; the study page feeds it the words and
// carries out the returned steps. Word numbers are 1-based.
//
// Mastery: a word is mastered when it is left without a mistake and not by navigation
// (the "NextG"/"LastG" buttons and the word list set leftByNavigation first; the arrow keys
// and the automatic step after a correct spelling do not). Arriving at a word clears its
// mark, so a word whose card is on screen when the unit is finished by "StudyOk" counts as
// not mastered. Marks are kept only in unit mode.
class StudySession {
public:
    QStringList studyList;
    int wordCount = 0;
    int current = 1;  // current word number
    int mode = 0;     // step of the card, 0..3
    std::vector<bool> mastered;
    std::vector<bool> shown;
    QStringList notMastered;
    bool leftByNavigation = false;
    bool noMistake = true;
    bool hardWordMode = false;
    bool currentIsHard = false;
    // The unit being studied: its number and the number of units of its volume.
    int unitNumber = 1;
    int unitCount = 0;

    // Unit mode at word 1 with fresh marks (OpenUnit after the words were loaded).
    void StartUnit(const QStringList& words, int unit, int unitsInVolume);
    // Hard-word mode at word 1; the marks of the unit and the card's step are kept.
    void StartHardWords(const QStringList& words);
    // Unit mode over the not-mastered words at word 1; fresh mastered marks, the shown
    // marks are kept. False (nothing changes) when there are none.
    bool StartNotMastered();

    bool empty() const { return wordCount == 0; }
    QString CurrentWord() const;

    // The card of the current word was drawn in unit or hard-word mode (RefreshCard,
    // RefreshHardCard): the flags start afresh; in unit mode the word counts as shown and
    // the card starts at step 0. RefreshHardCard keeps the step.
    void CardDrawn(bool keepMode = false);

    // A wrong answer on the card.
    void Mistake() { noMistake = false; }

    // Writes the current word's mastered mark (unit mode only).
    void RecordMastery();

    // "itemselect" of the word list, from the user. In unit mode the word left counts as
    // left by navigation. Selecting the current item redraws it.
    SessionStep SelectListWord(int index);
    // "NextG" (byNavigation true), the Right/Down keys and the automatic step (false).
    SessionStep NextWord(bool byNavigation);
    // "LastG" (byNavigation true) and the Left/Up keys (false). Nothing at word 1 except
    // the mastered mark.
    SessionStep PreviousWord(bool byNavigation);

    // Fills notMastered with the words whose mark is false, in study order.
    void CollectNotMastered();

    // The texts of the word list: every word, the current one as "???".
    QStringList WordListTexts() const;
    StudyButtons Buttons() const;

private:
    void Arrive(int number);
};

// The "stadynum" rule: the stored count raised to `candidate`, never lowered.
int RaisedStudiedCount(int stored, int candidate);

}  // namespace vobi
