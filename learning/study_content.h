#pragma once

#include <QString>
#include <QStringList>

namespace vobi {

class BookSelection;
class HardWordStore;
class StudySession;
struct FinishedUnit;

// The study page's reads and writes of the content and progress stores. Each reads the
// key it needs from the count file right before use.

// The words of the chosen unit, in the book's order. A unit without words makes the
// default book the choice (when no book is chosen) and is read once more; when that gives
// no words either, the result is empty and noWords is set: the page shows an empty card
// with the hint to choose a book.
struct UnitWords {
    QStringList words;
    bool retried = false;  // the first read was empty
    bool noWords = false;
};
UnitWords LoadUnitWords(BookSelection& selection);

// Number of units of the chosen volume (0 when unknown).
int UnitCountOfVolume(BookSelection& selection);

// The chosen unit as the completion step names it (book id, volume, its position, unit,
// unit count), read from the store.
FinishedUnit CurrentUnit(BookSelection& selection);

// "BookName": the unit's title (book.ini [DyName]) or "生词本" in hard-word mode.
QString UnitTitle(BookSelection& selection, bool hardWordMode);

// Loads the unit word's record into Dictionary().currentWord: the word, its meaning in
// the book, and from word.db the American phonetic and whether a British one exists.
// Parts that are not found are left empty.
void LoadWordRecord(const QString& word, int bookId);

// The pool of BuildChoice for the current word number of the chosen unit.
QStringList LoadChoicePool(BookSelection& selection, int currentNumber);

// The meaning of an option's word: word.db's meaning (the part before the first "&").
QString OptionMeaning(const QString& word);

// After "NextG": raises the unit's "stadynum" to `candidate` when it is lower. Returns the
// value stored afterwards.
int RaiseStudiedCount(BookSelection& selection, int candidate);

// "Addword" / "Removeword" of the card.
struct HardWordButtons {
    bool addWord = false;
    bool removeWord = false;
};

// Reads whether the current word is in the hard-word book (session.currentIsHard) and
// gives the buttons: "Addword" when it is not, "Removeword" when it is, neither in
// hard-word mode.
HardWordButtons RefreshHardState(StudySession& session, HardWordStore& store);
// "Addword" / "Removeword": removes the current word when it is hard, adds it (with the
// book id) when it is not; then RefreshHardState.
HardWordButtons ToggleHardWord(StudySession& session, HardWordStore& store, int bookId);
// The hot key (Ctrl+=): adds the current word when it is not yet in the book.
HardWordButtons AddHardWordByHotKey(StudySession& session, HardWordStore& store, int bookId);

// "LastD" / "NextD" and the dialog's "StudyNext": the unit number moved by delta and
// written to the count file. False (nothing written) when the result is below 1.
bool MoveToUnit(BookSelection& selection, int delta);

}  // namespace vobi
