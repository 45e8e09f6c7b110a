#pragma once

#include "content/dictionary.h"
#include "wordtools/example_sentences.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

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

// The unit word's record: the word, its meaning in the book, and from word.db the American
// phonetic and whether a British one exists. Parts that are not found are left empty.
// `bookFolder`: where the book's database lies.
CurrentWord LoadWordRecord(DictionaryStore& dictionary, const QString& word, int bookId,
                           const QString& bookFolder = BookFolder());

// A hard word's record from word.db (case-insensitive): word, phonetics and meaning. A word
// the dictionary does not know gives its text alone.
CurrentWord LoadDictionaryRecord(DictionaryStore& dictionary, const QString& word);

// What the study page reads once per unit: the unit's words, the book's words for the
// options of a small unit, the records of the unit's words, the option meanings and the
// first example sentence of each word. It belongs to the unit the selection names in memory
// (book id, volume name, unit number); Sync drops everything when the selection names
// another unit. The content databases are read-only while a unit is studied, so what is
// read once stays right.
//
// Prefetch reads the unit's words ahead on a worker of the thread pool, a few words per
// task, so that a card finds its word's records in memory; a card whose word the worker
// has not reached yet reads it itself (the same reads, the same result). The worker works
// on copies and a state of its own: Sync to another unit and destruction only tell it to
// stop, they never wait for it.
class UnitContentCache {
public:
    explicit UnitContentCache(DictionaryStore& dictionary);
    ~UnitContentCache();
    UnitContentCache(const UnitContentCache&) = delete;
    UnitContentCache& operator=(const UnitContentCache&) = delete;

    // Keeps what is held while `selection` names the same unit; otherwise starts over.
    void Sync(const BookSelection& selection);
    // Sets the unit's words as the page read them (after Sync).
    void SetUnitWords(const QStringList& words) { unitWords_ = words; }
    // Starts reading the unit's words (those given to SetUnitWords) on a worker, from word
    // number `from` (1-based) to the end, then the words before it; with `hardWordFile`,
    // also whether each word is in that hard-word book.
    void Prefetch(int from, const QString& hardWordFile = {});

    int bookId() const { return bookId_; }
    // The pool of BuildChoice for the current word number (as LoadChoicePool).
    QStringList ChoicePool(int currentNumber);
    // OptionMeaning, read once per word.
    QString OptionMeaning(const QString& word);
    // LoadWordRecord for the unit's book, read once per word.
    CurrentWord WordRecord(const QString& word);
    // LoadExampleSentence(word, 1, ...) of the dictionary's liju.db, read once per word;
    // nullopt when the word has no sentence.
    std::optional<ExampleSentence> FirstSentence(const QString& word);
    // store.CheckDb(store.userFile, WordToKey(word)): the answer read ahead while the file
    // is still as it was then, otherwise CheckDb itself (and the words from this one on are
    // read ahead again).
    bool IsHardWord(HardWordStore& store, const QString& word);

    // What has been read of the unit (defined with the cache's code).
    struct Store;

private:
    DictionaryStore& dictionary_;
    int bookId_ = -1;
    QString volumeName_;
    int unitNumber_ = -1;
    std::optional<QStringList> unitWords_;
    std::optional<QStringList> bookWords_;
    // What has been read of the unit, shared with the worker reading ahead.
    std::shared_ptr<Store> store_;
};

// The pool of BuildChoice for the current word number of the chosen unit.
QStringList LoadChoicePool(BookSelection& selection, int currentNumber);

// The meaning of an option's word: word.db's meaning (the part before the first "&").
QString OptionMeaning(DictionaryStore& dictionary, const QString& word);

// After "NextG": raises the unit's "stadynum" (of the unit the selection holds in memory) to
// `candidate` when it is lower. Returns the value stored afterwards.
int RaiseStudiedCount(BookSelection& selection, int candidate);

// "Addword" / "Removeword" of the card.
struct HardWordButtons {
    bool addWord = false;
    bool removeWord = false;
};

// Reads whether the current word is in the hard-word book (session.currentIsHard) and
// gives the buttons: "Addword" when it is not, "Removeword" when it is, neither in
// hard-word mode.
// With `cache`, the answer comes from UnitContentCache::IsHardWord (the same answer).
HardWordButtons RefreshHardState(StudySession& session, HardWordStore& store,
                                 UnitContentCache* cache = nullptr);
// "Addword" / "Removeword": removes the current word when it is hard, adds it (with the
// book id) when it is not; then RefreshHardState.
HardWordButtons ToggleHardWord(StudySession& session, HardWordStore& store, int bookId);
// The hot key (Ctrl+=): adds the current word when it is not yet in the book.
HardWordButtons AddHardWordByHotKey(StudySession& session, HardWordStore& store, int bookId);

// "LastD" / "NextD" and the dialog's "StudyNext": the unit number moved by delta and
// written to the count file. False (nothing written) when the result is below 1.
bool MoveToUnit(BookSelection& selection, int delta);

}  // namespace vobi
