#pragma once

#include "learning/study_session.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <random>

class QFont;

namespace vobi {

// The study card's four steps (the session's mode):
//   0 the card: word, picture, meaning; "NextMode" moves on
//   1 the English word; choose its meaning among four options ("TipA".."TipD")
//   2 the meaning; choose the English word among four options
//   3 the meaning; type the word ("Swrite") and confirm ("SWriteOk" or Enter)
// A right choice moves to the next step after 2 s (timer 2), a right spelling to the next
// word after 1.5 s (timer 3). Everything here is free of windows.

// What the card shows in a step (the "ApplyMode" table).
struct ModeView {
    bool valid = false;          // false for a mode outside 0..3: the page changes nothing
    bool word = false;           // "Sword": the word
    bool meaningAsWord = false;  // "Swordjieshi": the meaning in place of the word
    bool cardPanel = false;      // panel of step 0
    bool choicePanel = false;    // panel of steps 1 and 2
    bool spellingPanel = false;  // panel of step 3
    bool nextStepPanel = false;  // panel of "NextMode"
    bool tipWrong = false;       // "TipWrong" is always hidden when a step starts
    bool photo = false;
    bool modeEtoAEnabled = false;
    bool modeAtoEEnabled = false;
    bool spellingModeEnabled = false;
    QString checkedOption;         // "ModeDef", "ModeEtoA", "ModeAtoE" or "ModePinXie"
    QString focus;                 // "NextMode", "Swrite" or ""
    bool hideChoiceMarks = false;  // step 0: hide "Chsright" and "Chswrong"
    int optionKind = 0;  // steps 1 and 2: build the options (2: meanings, 1: words); else 0
};
ModeView ViewForMode(int mode);

// "NextMode" and the end of timer 2: the following step, never past step 3.
int NextMode(int mode);

// The four options of steps 1 and 2.
struct ChoiceSet {
    std::array<QString, 4> words;   // the word behind each option ("" when left empty)
    std::array<QString, 4> texts;   // what the option says (a meaning or a word)
    std::array<bool, 4> enabled{};  // false for an option left empty (too few words)
    int right = 0;                  // slot of the right answer
    int kind = 0;                   // 2 meanings, 1 words
};

// The option controls and their texts.
QString OptionName(int slot);                        // "TipA".."TipD"; "" otherwise
int OptionSlot(const QString& name);                 // 0..3, -1 for any other name
QString OptionLabel(int slot, const QString& text);  // "A : %s" .. "D : %s"

// The pool of other words: the unit's words without the current one's position (1-based
// number); when fewer than 3 remain, the book's words are appended (backquotes turned into
// apostrophes, so they compare equal to the listed spelling).
QStringList ChoicePool(const QStringList& unitWords, int currentNumber,
                       const QStringList& bookWords);

// Builds the options: the right option at a random slot, the other slots drawn from the
// pool, drawing again while a word equals the current word or one already placed. When the
// pool has fewer distinct other words than slots, the slots it cannot fill stay empty and
// disabled. kind 2: texts are meanings (meaningOf, cut at the first "&"); kind 1: words.
ChoiceSet BuildChoice(const QString& currentWord, const QStringList& pool, int kind,
                      const std::function<QString(const QString&)>& meaningOf,
                      std::mt19937& random);

// The child picked an option (control name, or slot through OptionName). A disabled or
// unknown option is no answer. A wrong answer clears the session's no-mistake flag.
struct ChoiceAnswer {
    bool answered = false;
    bool right = false;
    // right: show "Chsright", hide "Chswrong" and "NextMode", start timer 2;
    // wrong: hide "Chsright", show "Chswrong".
};
ChoiceAnswer AnswerChoice(StudySession& session, const ChoiceSet& choice, const QString& option);

// Step 3: exact, case-sensitive comparison. caseHint: wrong, but equal when lower-cased
// ("TipWrong" shown). Right: show "right", start timer 3; wrong: show "wrong".
struct SpellingResult {
    bool right = false;
    bool caseHint = false;
};
SpellingResult CheckSpelling(StudySession& session, const QString& answer, const QString& word);

// Timers 2 (after a right choice) and 3 (after a right spelling), 500 ms each, with one
// shared tick count that starting either resets.
class StepTimers {
public:
    enum class Action { None, NextStep, NextWord };
    static constexpr int kChoiceTimer = 2;
    static constexpr int kSpellingTimer = 3;
    static constexpr int kIntervalMs = 500;

    void Start(int id);
    void Stop(int id);
    bool Running(int id) const;
    // One tick of timer `id`. Timer 2 ends on the fourth tick: NextStep (then show
    // "NextMode"); timer 3 ends on the third: NextWord (not by navigation). The page kills
    // the native timer when Running(id) turns false.
    Action Tick(int id);
    int ticks() const { return ticks_; }

private:
    bool choice_ = false;
    bool spelling_ = false;
    int ticks_ = 0;
};

// Keys on the study tab.
struct StudyKey {
    enum class Action { None, CheckSpelling, PreviousWord, NextWord, Choose };
    Action action = Action::None;
    int slot = -1;          // Choose: 0..3 for A..D
    bool consumed = false;  // the key goes no further
};
// key: a Qt::Key value. editing: a text box is being edited (the caret owns Left/Right).
StudyKey StudyKeyAction(int key, int mode, bool editing);

// The meaning shown: the part before the first "&" (all of it when there is none).
QString ShownMeaning(const QString& meaning);
// "Sword": "{f 5}{c #000000}word{/c}{/f}".
QString WordMarkup(const QString& word);
// "SyinbiaoAn": "{f 10}phonetic{/f}".
QString PhoneticMarkup(const QString& phonetic);
// Width of "soundAn": the phonetic's width in the window's font 10, plus 25 pixels.
int PhoneticLabelWidth(const QString& phonetic, const QFont& font10);
int PhoneticLabelWidth(int textWidth);

// The red highlight of the studied word in its example sentence. The word's blanks become
// "_" in a copy of the sentence (so a phrase is one piece), the copy is split at blanks,
// and the first piece that begins with the word (ignoring case) is highlighted from its
// start to the next blank (or the end). [start, end) in the sentence; start -1: none.
struct TextRange {
    int start = -1;
    int end = -1;
    bool empty() const { return start < 0 || end <= start; }
};
TextRange FindWordHighlight(const QString& sentence, const QString& word);
// The sentence as formatted text with the range in red: "...{c #ff0000}ice cream.{/c}".
QString HighlightedSentenceMarkup(const QString& sentence, const QString& word);
// The stored English sentence as shown (backquotes back to apostrophes).
QString SentenceForDisplay(const QString& stored);

// "BookName": "生词本" in hard-word mode; otherwise "%s-%s-%s" with the unit's display name
// ([DyName]) or "%s-%s-第%d单元" without one.
QString StudyTitle(const QString& bookName, const QString& volumeName, int unitNumber,
                   const QString& displayName, bool hardWordMode);
// The [DyName] key of a unit: "%d-%s-%d".
QString UnitDisplayKey(int bookId, const QString& volumeName, int unitNumber);

// "StudyMode": 0 becomes 1, anything else 0.
int ToggledStudyMode(int mode);

}  // namespace vobi
