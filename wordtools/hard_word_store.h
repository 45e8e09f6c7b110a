#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vobi {

struct AppSettings;
class BookSelection;
class DictionaryStore;

// The user's hard-word book: one SQLite file per user with the single table
//   hardword(Word varchar(64) PRIMARY KEY, AddDate datetime, LibID integer, WordID integer)
// Word is the word as the caller gives it, an apostrophe written as a backquote (callers
// use WordToKey); the primary key compares case-sensitively, look-ups and removals do not.
// AddDate is the local date "yyyy-mm-dd"; LibID the decimal book id the word was added
// from ("" for 0, imports and migrated words); WordID is 0.
//
// Every operation opens the file, does its work with bound statements and closes it;
// writes of several rows run in one transaction. Failures are never shown: they go to the
// error log ("Error.txt", see ErrorLogPath) and the operation answers false or -1. The
// store never creates a file except when it creates the table (Open), so asking about a
// missing file leaves nothing behind. Used from the UI thread only.
class HardWordStore {
public:
    // `dictionary` spells imported and migrated words; `selection` keeps the count file's
    // "CanUpData"; `clock` dates added words (empty: the system's time). The first two must
    // outlive the store.
    HardWordStore(DictionaryStore& dictionary, BookSelection& selection,
                  std::function<QDateTime()> clock = {})
        : dictionary_(&dictionary), selection_(&selection), clock_(std::move(clock)) {}

    QString userFolder;       // User/<name>/ below the application-data folder, or book/
    QString sharedFile;       // the machine-wide file of earlier versions (data folder)
    QString userFile;         // userFolder + file name; "" when no valid name is configured
    int userWordCount = 0;    // result of the last count of the user file
    int sharedWordCount = 0;  // result of the last count of the shared file
    QString migratingWord;    // the shared-file row being taken over
    QString migratingDate;
    QString errorLogPath;

    // Computes the paths for the session's user (settings: loggedIn, userName), seeds the
    // user file from the shared file, creates the table and takes over the shared file's
    // words once per machine (config.ini [window] "MWChange"), or repairs an unusable user
    // file. Call at start-up after the login.
    void Open(AppSettings& settings);

    // Adds (remove false) or removes (remove true, case-insensitive) one word in the user
    // file. False only when the file cannot be opened. A successful change sets the count
    // file's "CanUpData". Adding a word that is already there fails on the key and is logged.
    bool SetHardWord(bool remove, const QString& word, int bookId);
    // Whether the word is in the book (case-insensitive).
    bool CheckDb(const QString& file, const QString& word);
    // Number of rows; -1 when the file cannot be opened or holds no table.
    int CountWords(const QString& file);
    // Every word (backquotes turned into apostrophes) and its date, in stored order; rows
    // with a null word or date are skipped. True when at least one word was read.
    bool LoadAll(const QString& file, QStringList& words, QStringList& dates);
    // The words as stored.
    bool LoadWords(const QString& file, QStringList& words);
    // Rows matching the word case-insensitively; -1 when the query fails, 0 when the file
    // cannot be opened.
    int CountMatches(const QString& file, const QString& word);
    // Removal on behalf of the hard-word book window; sets "CanUpData" on success.
    bool RemoveFromBook(const QString& word);
    // Writes every stored word (backquotes kept) as UTF-8 lines ending in CR LF. False, and
    // no file written, when the book is empty or cannot be read, or the target cannot be
    // written. The target is replaced atomically.
    bool ExportWords(const QString& target);
    // Adds the words of a text file of whitespace-separated words (UTF-8 or ANSI, see
    // DecodeWordListText): each token is looked up case-insensitively in the dictionary and
    // added in the dictionary's spelling unless unknown or already in the book. All inserts
    // run in one transaction. False when the file cannot be read, when it holds no new
    // word the dictionary knows, or when the book cannot be opened.
    bool ImportWords(const QString& source);

    // book.ini [hardword] "newname" when it is a plain file name (no folder part, not "."
    // or ".."); "" otherwise.
    static QString ConfiguredFileName();
    // Where "Error.txt" goes: the application folder when it can be written, else the
    // application-data folder.
    static QString ErrorLogPath();

    // The exact statement that creates the table.
    static const char* const kCreateTable;

private:
    DictionaryStore* dictionary_;
    BookSelection* selection_;
    std::function<QDateTime()> clock_;

    QString Today() const;  // yyyy-MM-dd

    bool CreateTable();
    void Migrate();
    bool DeleteWord(const QString& word, const char* failureText);
    void LogError(const QString& line) const;
};

// What the dictionary says about one word of the hard-word book.
struct BookRowEntry {
    bool known = false;  // the dictionary has the word (compared case-insensitively)
    QString americanPhonetic;
    QString meaning;
};
// The dictionary entries of `words` (apostrophes are looked up as backquotes), in order,
// as DictionaryStore::LookUpWord finds them, read over one connection with one statement.
// Every entry is unknown when the dictionary cannot be read.
std::vector<BookRowEntry> LookUpBookRows(const QString& dictionaryPath, const QStringList& words);

}  // namespace vobi
