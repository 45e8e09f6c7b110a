#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vobi {

// The book folder that holds catalog.db, the book databases, word.db and liju.db:
// BookPath("") of the installation's folders.
QString BookFolder();

// The cover picture of a book's volume (position from 0) in the book folder, for books
// without a skin picture: "cover_<book id>_<position + 1>.png".
QString BookCoverName(int bookId, int volumePosition);

// The name of a series' own table in catalog.db goes into a statement as an identifier:
// only letters, digits and "_" are accepted.
bool IsValidTableName(const QString& name);

// All content databases are read-only. No connection is kept: every operation opens its
// file, runs one statement with bound parameters, reads the rows and closes the file. A
// missing file or table or a failing statement gives the empty result (empty list or
// text, 0, false) without any message. List operations append to the caller's list and
// return whether it holds at least one entry afterwards.

// catalog.db: the textbook series and their books.
class CatalogDatabase {
public:
    explicit CatalogDatabase(const QString& bookFolder = BookFolder());

    QString bookFolder() const { return bookFolder_; }
    QString file() const;
    // The engine's result code of the last open, prepare or step.
    int lastResult() const { return lastResult_; }

    // Series names (root.Catalog).
    bool ListCatalogs(QStringList& list);
    // The series' table name (root.DbName) for the series name as shown, or "".
    QString GetCatalogTable(const QString& catalog);
    // Book names of a series, unescaped. Nothing when the series has no valid table.
    bool ListBooks(const QString& catalog, QStringList& list);
    // The decimal book id of a book (name as shown) of a series, or "".
    QString GetBookId(const QString& catalog, const QString& book);

private:
    QString bookFolder_;
    int lastResult_ = 0;
};

// The row of a book's word table for one word (see BookDatabase::GetBookWord).
struct BookWordRow {
    QString text;      // column 3, unescaped
    int number = 0;    // column 4
    QString meaning;   // column 5, unescaped: the meaning in this book, senses split by "&"
    QString extra[4];  // columns 6 to 9, as stored
};

// One book: <id>.db, or the listening items of a book: <id>L.db.
//
// Volume names: GetUnitCount takes the name as shown and escapes it itself, like the
// SME column stores it; the word list operations (ListUnitWords, ListVolumeWords,
// ListUnitRows, ListUnitRowWords) compare the given text with SME unchanged, so callers
// pass the stored form, EscapeDbText(name).
class BookDatabase {
public:
    // name: the decimal book id, or the id followed by "L".
    explicit BookDatabase(const QString& name, const QString& bookFolder = BookFolder());
    static BookDatabase ForBook(int bookId, const QString& bookFolder = BookFolder());
    static BookDatabase ForListening(int bookId, const QString& bookFolder = BookFolder());

    QString name() const { return name_; }
    QString file() const;
    int lastResult() const { return lastResult_; }

    // Volume names (unescaped) and, when counts is given, their unit counts.
    bool ListVolumes(QStringList& names, QList<int>* counts = nullptr);
    // Number of units of a volume (name as shown), 0 when unknown.
    int GetUnitCount(const QString& volume);
    // The words of a unit as listed (Format), apostrophes restored.
    bool ListUnitWords(const QString& volume, int unit, QStringList& list);
    // Every listed word of the book (Format as stored).
    bool ListAllWords(QStringList& list);
    // The listed words of a volume (Format as stored).
    bool ListVolumeWords(const QString& volume, QStringList& list);
    // The rows of a unit: column 1 (apostrophes restored) to words, column 4 as text to
    // texts (the listening database's item texts).
    bool ListUnitRows(const QString& volume, int unit, QStringList& words, QStringList& texts);
    bool ListUnitRowWords(const QString& volume, int unit, QStringList& words);
    // The first row for a word (apostrophes may be given either way). True when found;
    // `row` (when given) is filled only then.
    bool GetBookWord(const QString& word, BookWordRow* row);

private:
    QString name_;
    QString bookFolder_;
    int lastResult_ = 0;
};

}  // namespace vobi
