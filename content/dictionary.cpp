#include "content/dictionary.h"

#include "content/db_text.h"
#include "content/sqlite_query.h"

namespace vobi {

void LoadDictionaryPaths(DictionaryStore& store, const QString& bookFolder) {
    store.dictionaryPath = bookFolder + QStringLiteral("/word.db");
    store.sentencesPath = bookFolder + QStringLiteral("/liju.db");
}

bool DictionaryStore::GetDictionaryWord(const QString& word, bool* hasBritish,
                                        QString* americanPhonetic, QString* meaning) {
    SqlQuery q(dictionaryPath, "SELECT * From word WHERE Word=?1", {WordToKey(word)});
    const bool found = q.next();
    if (found) {
        if (hasBritish) {
            *hasBritish = q.text(1) != QLatin1String("0");
        }
        if (americanPhonetic) {
            *americanPhonetic = q.text(2);
        }
        if (meaning) {
            *meaning = q.text(3);
        }
    }
    lastResult_ = q.resultCode();
    return found;
}

QString DictionaryStore::GetDictionaryMeaning(const QString& word) {
    SqlQuery q(dictionaryPath, "SELECT * From word WHERE Word=?1", {WordToKey(word)});
    QString meaning;
    if (q.next()) {
        meaning = q.text(3);
    }
    lastResult_ = q.resultCode();
    return meaning;
}

QString DictionaryStore::GetMeaning(const QString& word) {
    SqlQuery q(dictionaryPath, "select * from word where Word=?1;", {WordToKey(word)});
    QString meaning;
    if (q.next()) {
        meaning = q.text(3);
    }
    lastResult_ = q.resultCode();
    return meaning;
}

bool DictionaryStore::LookUpWord(const QString& word) {
    SqlQuery q(dictionaryPath, "select * from word where Word=?1 COLLATE NOCASE;",
               {WordToKey(word)});
    const bool found = q.next();
    if (found) {
        entryWord = q.text(0);
        entryBritishPhonetic = q.text(1);
        entryAmericanPhonetic = q.text(2);
        entryMeaning = q.text(3);
    }
    lastResult_ = q.resultCode();
    return found;
}

bool DictionaryStore::LookUpCurrentWord(const QString& word) {
    if (!LookUpWord(word)) {
        return false;
    }
    currentWord.word = entryWord;
    currentWord.britishPhonetic = entryBritishPhonetic;
    currentWord.americanPhonetic = entryAmericanPhonetic;
    currentWord.meaning = entryMeaning;
    return true;
}

}  // namespace vobi
