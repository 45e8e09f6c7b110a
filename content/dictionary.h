#pragma once

#include "content/content_db.h"

#include <QString>

namespace vobi {

// The word that the learning pages show.
struct CurrentWord {
    QString word;
    QString meaning;
    QString americanPhonetic;
    QString britishPhonetic;
    bool hasBritishPhonetic = false;
};

// word.db (phonetics and meanings) and liju.db (example sentences), with the result of
// the last dictionary look-up and the shared current word. The program's context owns the
// one the windows use; used from the UI thread only. Every operation opens word.db read-only,
// runs one statement with the word bound as a parameter (apostrophes as backquotes) and
// closes the file; a missing file or word gives the empty result.
class DictionaryStore {
public:
    QString dictionaryPath;  // book folder + "word.db"
    QString sentencesPath;   // book folder + "liju.db"

    // The last dictionary entry found by LookUpWord / LookUpCurrentWord.
    QString entryWord;
    QString entryBritishPhonetic;
    QString entryAmericanPhonetic;
    QString entryMeaning;

    CurrentWord currentWord;

    int lastResult() const { return lastResult_; }

    // First row for the word: hasBritish = the British phonetic is not "0"; the American
    // phonetic; the meaning. Each output only when given. True when found.
    bool GetDictionaryWord(const QString& word, bool* hasBritish, QString* americanPhonetic,
                           QString* meaning);
    // The meaning of a word, or "".
    QString GetDictionaryMeaning(const QString& word);
    QString GetMeaning(const QString& word);
    // Case-insensitive look-up; fills the entry fields. False (entry unchanged) when the
    // word is not in the dictionary.
    bool LookUpWord(const QString& word);
    // LookUpWord, then the entry becomes the current word (word, phonetics, meaning).
    bool LookUpCurrentWord(const QString& word);

private:
    int lastResult_ = 0;
};

// Sets the two paths of `store` from the book folder.
void LoadDictionaryPaths(DictionaryStore& store, const QString& bookFolder = BookFolder());

}  // namespace vobi
