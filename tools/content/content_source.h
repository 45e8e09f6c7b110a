#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace vobi {

// The sample content as read from the human-edited source files (see README.md).

struct DictionaryEntry {
    QString word;          // as written, with apostrophes
    QString partOfSpeech;  // "n.", "v.", "phr." ...
    QString british;       // IPA without brackets, or "0" when there is none
    QString american;      // IPA without brackets
    QString meaning;       // Chinese, senses separated by "&"
};

struct SentencePair {
    QString english;  // with apostrophes
    QString chinese;
};

struct UnitSource {
    QString title;  // display title of the unit
    QStringList words;
    QList<SentencePair> listening;  // explicit listening items; empty: derived from sentences
};

struct VolumeSource {
    QString name;
    QList<UnitSource> units;
};

struct BookSource {
    int id = 0;
    QString name;
    QString badge;  // "", "new" or "hot"
    QList<VolumeSource> volumes;
};

struct ContentSource {
    QString seriesName;
    QString seriesTable;
    QString hardWordFile;
    int defaultBookId = 0;
    QString defaultVolume;
    int defaultUnit = 0;
    QList<BookSource> books;
    QList<DictionaryEntry> dictionary;              // in file order
    QHash<QString, qsizetype> dictionaryIndex;      // word -> position in dictionary
    QHash<QString, QList<SentencePair>> sentences;  // word -> example sentences, in file order
    QString languageIni;                            // the text of language.ini

    const BookSource* findBook(int id) const;
};

// The listening items of a unit: its explicit items, otherwise the first example sentence
// of each of its words (a sentence already taken is skipped).
QList<SentencePair> ListeningItems(const ContentSource& source, const UnitSource& unit);

// Reads and checks books.txt, dictionary.txt, sentences.txt and language.ini of a folder.
// On bad data returns false with "file:line: problem" in error.
bool LoadContentSource(const QString& folder, ContentSource* source, QString* error);

// Sections and keys that language.ini must hold, with the printf placeholders ("%d", "%s")
// that a format text must use in this order (empty: a plain text without placeholders).
struct LanguageKey {
    const char* section;
    const char* key;
    const char* placeholders;
};
const QList<LanguageKey>& RequiredLanguageKeys();

}  // namespace vobi
