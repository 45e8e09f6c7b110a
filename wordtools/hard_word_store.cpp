/*
 * Keeps a user's hard words in a SQLite file of their own, seeded from a shared book of the same
 * name. Open() settles the paths, so it comes before the methods that use userFile; it also
 * creates, copies or migrates the file, with Migrate() passing rows through an ini-style transfer
 * file. Database work opens a connection per call and closes it before returning. Reads go through
 * ReadOnlyOpen(), writes through Connection and Statement. A count of -1 stands for a file that
 * cannot be read as a book.
 */
#include "wordtools/hard_word_store.h"

#include "content/book_selection.h"
#include "content/db_text.h"
#include "content/dictionary.h"
#include "content/user_folder.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/trace.h"
#include "settings/settings.h"
#include "wordtools/word_list_text.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sqlite3.h>

#include <functional>

namespace vobi {

// Word has SQLite's default, case-sensitive collation, so the key refuses a second "polish" but
// accepts "Polish" beside it. Without IF NOT EXISTS, the statement fails on a file that already
// has the table.
const char* const HardWordStore::kCreateTable =
    "create table hardword (\t\t\t\t\t\t\t Word varchar(64) PRIMARY KEY,\t\t\t\t\t\t\t AddDate "
    "datetime,\t\t\t\t\t\t\t LibID integer,\t\t\t\t\t\t\t WordID integer);";

namespace {

// How long a statement waits for another connection's lock on the book before it fails.
constexpr int kBusyTimeoutMs = 3000;

const char* const kInsert = "insert into hardword values(?1,?2,?3,?4);";
const char* const kSelectWord = "select * from hardword where Word=?1 COLLATE NOCASE;";
const char* const kDeleteWord = "delete from hardword where Word=?1 COLLATE NOCASE";
const char* const kCount = "SELECT count(*) FROM hardword";
const char* const kSelectAll = "select * from hardword;";

const QString kTransferSection = QStringLiteral("OldWord");

// Column text: UTF-8 as this program writes it; bytes that are not valid UTF-8 (an older
// file written in the ANSI code page) are read in the code page.
QString DecodeColumn(sqlite3_stmt* stmt, int column, bool* isNull = nullptr) {
    // The text is fetched before its byte count, so that the count belongs to the UTF-8 form.
    // SQLite owns the buffer and may drop it at the next step or finalize, hence the copy into a
    // QByteArray.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (isNull != nullptr) {
        *isNull = data == nullptr;
    }
    if (data == nullptr) {
        return {};
    }
    const QByteArray bytes(data, sqlite3_column_bytes(stmt, column));
    return IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : FromAnsi(bytes);
}

// One connection to a hard-word file. Never creates the file unless asked to.
class Connection {
public:
    Connection(const QString& file, bool create) {
        // SQLite would take an empty name as a request for a private temporary database, and words
        // written there would vanish on closing.
        if (file.isEmpty()) {
            result_ = SQLITE_CANTOPEN;
            return;
        }
        const int flags =
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
        result_ = sqlite3_open_v2(file.toUtf8().constData(), &db_, flags, nullptr);
        if (result_ != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
            return;
        }
        // The study page reads the book ahead on a worker: a write waits for that read to end
        // instead of failing at once with "database is locked".
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return db_ != nullptr; }
    int result() const { return result_; }
    sqlite3* db() const { return db_; }
    QString error() const {
        return db_ ? QString::fromUtf8(sqlite3_errmsg(db_))
                   : QString::fromUtf8(sqlite3_errstr(result_));
    }
    bool exec(const char* sql) {
        result_ = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        return result_ == SQLITE_OK;
    }

private:
    sqlite3* db_ = nullptr;
    int result_ = SQLITE_OK;
};

// A prepared statement with its parameters bound as text, finalized on destruction. Declare it
// after its Connection: locals are destroyed in reverse order, and sqlite3_close refuses a
// connection that still has statements.
class Statement {
public:
    Statement(const Connection& c, const char* sql, const QStringList& params = {}) {
        if (!c.ok()) {
            return;
        }
        if (sqlite3_prepare_v2(c.db(), sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            return;
        }
        // SQL parameters count from 1, so params[0] fills ?1. SQLITE_TRANSIENT makes SQLite take
        // its own copy, needed because utf8 dies at the end of each pass.
        for (int i = 0; i < params.size(); ++i) {
            const QByteArray utf8 = params[i].toUtf8();
            if (sqlite3_bind_text(stmt_, i + 1, utf8.constData(), static_cast<int>(utf8.size()),
                                  SQLITE_TRANSIENT) != SQLITE_OK) {
                sqlite3_finalize(stmt_);
                stmt_ = nullptr;
                return;
            }
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    // A statement that failed to prepare answers SQLITE_MISUSE, which is neither SQLITE_ROW nor
    // SQLITE_DONE, so callers can test step() alone.
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// A connection for reading that never creates the file. It is opened writable where the
// file is (the engine falls back to reading only where it is not) so that the journal of a
// write interrupted by a crash is rolled back on the first read instead of making every
// read fail; its statements are kept from writing.
bool ReadOnlyOpen(const QString& file, sqlite3** db) {
    if (file.isEmpty()) {
        return false;
    }
    // On true the caller owns *db and must close it after finalizing its statements. If any of
    // these calls fails, the handle is closed here and set to null, so the caller has nothing to
    // release.
    if (sqlite3_open_v2(file.toUtf8().constData(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        sqlite3_busy_timeout(*db, kBusyTimeoutMs) != SQLITE_OK ||
        sqlite3_exec(*db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(*db);
        *db = nullptr;
        return false;
    }
    return true;
}

// Inserts one row; the values are bound as text, which the column affinities store
// exactly as the literal statement did ('12' as 12, '' as '', '0' as 0).
int InsertRow(const Connection& c, const QString& word, const QString& date, const QString& libId) {
    Statement s(c, kInsert, {word, date, libId, QStringLiteral("0")});
    if (!s.ok()) {
        return sqlite3_errcode(c.db());
    }
    // Success is SQLITE_DONE here and is turned into SQLITE_OK, so callers compare with one value.
    // A word already present in the same spelling comes back as SQLITE_CONSTRAINT.
    const int rc = s.step();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Copies a file through a temporary file renamed into place.
bool CopyFileAtomically(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) {
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

// The name is appended to folder paths, so separators and dot names, which could lead elsewhere,
// are refused. The limit counts UTF-8 bytes, not characters: 85 characters of three bytes make 255
// and pass, 86 make 258 and fail.
bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0)) &&
           name.toUtf8().size() <= 255;
}

}  // namespace

QString HardWordStore::ConfiguredFileName() {
    const QString name = GetProfileString(BookPath(QStringLiteral("book.ini")),
                                          QStringLiteral("hardword"), QStringLiteral("newname"))
                             .left(255);
    return IsPlainFileName(name) ? name : QString();
}

QString HardWordStore::ErrorLogPath() {
    const QString inApp = AppPath(QStringLiteral("Error.txt"));
    const QFileInfo folder(ApplicationFolder());
    const QFileInfo file(inApp);
    if (folder.isDir() && folder.isWritable() && (!file.exists() || file.isWritable())) {
        return inApp;
    }
    return UserDataPath(QStringLiteral("Error.txt"));
}

void HardWordStore::LogError(const QString& line) const {
    AppendErrorLine(errorLogPath, line);
}

void HardWordStore::Open(AppSettings& settings) {
    QString folder;
    if (settings.loggedIn) {
        folder = UserFolderPath(settings.userName);  // "" for a name that cannot be a folder
    }
    if (folder.isEmpty()) {
        folder = UserDataPath(QStringLiteral("book/"));
    }
    userFolder = folder;
    errorLogPath = ErrorLogPath();

    const QString name = ConfiguredFileName();
    // Without a usable name both paths are emptied, which makes later opens fail instead of
    // reaching some other file. hardWordMigrated is left as it is, so a later Open() can still
    // migrate.
    if (name.isEmpty()) {
        sharedFile.clear();
        userFile.clear();
        userWordCount = -1;
        DebugTrace(QStringLiteral("hard-word book: book.ini names no usable file"));
        return;
    }
    sharedFile = DataPath(QStringLiteral("book/")) + name;
    userFile = userFolder + name;

    const bool sharedExists = QFileInfo::exists(sharedFile);
    // A user without a book starts with a copy of the shared one; an existing user book is not
    // overwritten. The folder is made first because QSaveFile does not create missing folders.
    if (!QFileInfo::exists(userFile) && sharedExists) {
        QDir().mkpath(userFolder);
        CopyFileAtomically(sharedFile, userFile);
    }

    // One-time takeover of the shared words. The user file may already be a copy from the step
    // above; CreateTable() then fails on the existing table and logs it, and Migrate() skips the
    // words it finds. The flag is set whatever the outcome, so later calls with these settings
    // pass this branch by.
    if (!settings.hardWordMigrated) {
        if (sharedExists) {
            sharedWordCount = CountWords(sharedFile);
            CreateTable();
            if (sharedWordCount != 0 && sharedWordCount != -1) {
                Migrate();
            }
        } else {
            CreateTable();
        }
        settings.hardWordMigrated = true;
        WriteSettingInt(settings, QStringLiteral("window"), QStringLiteral("MWChange"), 1);
        return;
    }

    if (!QFileInfo::exists(userFile)) {
        CreateTable();
        return;
    }
    userWordCount = CountWords(userFile);
    // -1 means that the file exists but its hardword table could not be queried; 0 is a valid
    // empty book and is left alone.
    if (userWordCount != -1) {
        return;
    }
    if (sharedExists) {
        sharedWordCount = CountWords(sharedFile);
        if (sharedWordCount != 0 && sharedWordCount != -1) {
            CreateTable();
            Migrate();
        }
    } else {
        CreateTable();
    }
}

bool HardWordStore::CreateTable() {
    QDir().mkpath(userFolder);
    Connection c(userFile, true);
    if (!c.ok()) {
        LogError(FormatPrintf(QStringLiteral("打开新生词本失败 ，错误Id:%d"), {c.result()}));
        return false;
    }
    if (!c.exec(kCreateTable)) {
        LogError(QStringLiteral("新生词本创建失败"));
        LogError(FormatPrintf(QStringLiteral("错误原因:%s"), {c.error()}));
        return false;
    }
    return true;
}

namespace {

// The rows of the transfer file into the user file, in one transaction. Words already in
// the book are skipped.
void InsertTransferredWords(DictionaryStore& dictionary, const QString& transfer,
                            const QString& userFile,
                            const std::function<void(const QString&)>& log) {
    const int count = GetProfileInt(transfer, kTransferSection, QStringLiteral("AllNum"), 0);
    Connection c(userFile, false);
    if (!c.ok()) {
        log(QStringLiteral("新生词本打开失败"));
        return;
    }
    // One transaction avoids a disk sync per word; IMMEDIATE asks for the write lock up front,
    // waiting up to kBusyTimeoutMs for other connections.
    c.exec("BEGIN IMMEDIATE");
    for (int i = 1; i <= count; ++i) {
        const QString word =
            GetProfileString(transfer, kTransferSection, QStringLiteral("Word%1").arg(i)).left(259);
        const QString date =
            GetProfileString(transfer, kTransferSection, QStringLiteral("Data%1").arg(i)).left(259);
        // AllNum is the highest index written, not a number of words, so gaps are normal. If row 2
        // of 3 had no date, a new transfer file holds Word1 and Word3, AllNum is 3, and pass 2 is
        // skipped here.
        if (word.isEmpty() || date.isEmpty()) {
            continue;
        }
        // Takes the dictionary's spelling where it knows the word; others keep theirs, so unlike
        // in ImportWords() nothing is dropped for being unknown.
        const QString spelled = dictionary.LookUpWord(word) ? dictionary.entryWord : word;
        // Compared without NOCASE, as the primary key compares, so only a row that the insert
        // would refuse is skipped.
        Statement present(c, "select 1 from hardword where Word=?1;", {spelled});
        if (present.step() == SQLITE_ROW) {
            continue;
        }
        const int rc = InsertRow(c, spelled, date, QString());
        if (rc == SQLITE_OK) {
            log(QStringLiteral("新生词本添加单词成功"));
        } else {
            log(QStringLiteral("转换新生词本添加单词失败"));
            log(FormatPrintf(QStringLiteral("错误原因:%s"), {c.error()}));
        }
    }
    if (!c.exec("COMMIT")) {
        c.exec("ROLLBACK");
    }
}

}  // namespace

// Expects Open() to have set the paths and sharedWordCount, which limits the rows read in step 1.
// The transfer file is not deleted afterwards, so step 3 can replay it into a new book.
void HardWordStore::Migrate() {
    const QString transfer = DataPath(QStringLiteral("book/MyWord.txt"));
    const auto log = [this](const QString& line) { LogError(line); };

    // 1. The shared file's rows into the transfer file.
    sqlite3* db = nullptr;
    if (!ReadOnlyOpen(sharedFile, &db)) {
        LogError(QStringLiteral("旧生词本打开失败"));
    } else {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, kSelectAll, -1, &stmt, nullptr) != SQLITE_OK) {
            LogError(QStringLiteral("旧生词本查询失败"));
        } else {
            for (int i = 1; i <= sharedWordCount && sqlite3_step(stmt) == SQLITE_ROW; ++i) {
                LogError(QStringLiteral("旧生词本打开成功，开始获取旧生词本单词信息"));
                migratingWord = DecodeColumn(stmt, 0);
                migratingDate = DecodeColumn(stmt, 1);
                if (!migratingWord.isEmpty() && !migratingDate.isEmpty()) {
                    WriteProfileString(transfer, kTransferSection, QStringLiteral("Word%1").arg(i),
                                       migratingWord);
                    WriteProfileString(transfer, kTransferSection, QStringLiteral("Data%1").arg(i),
                                       migratingDate);
                    WriteProfileInt(transfer, kTransferSection, QStringLiteral("AllNum"), i);
                }
            }
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }

    // 2. The transfer file into the user file.
    if (QFileInfo::exists(transfer)) {
        InsertTransferredWords(*dictionary_, transfer, userFile, log);
    }

    // 3. An unusable user file is made anew; the transfer file still holds the words, so
    // they are taken over into the new file rather than lost.
    userWordCount = CountWords(userFile);
    if (userWordCount == -1) {
        // The old file has to go first, because CreateTable() would open it as it is instead of
        // starting an empty one.
        QFile::remove(userFile);
        if (CreateTable() && QFileInfo::exists(transfer)) {
            InsertTransferredWords(*dictionary_, transfer, userFile, log);
        }
        userWordCount = CountWords(userFile);
    }
}

// True means that the book could be opened, not that a row changed: a failed insert or delete is
// only logged. WriteCanUpload(true) runs only after the statement succeeds. Deleting a word that
// is not there also counts as success, since SQLite reports SQLITE_DONE for zero rows.
bool HardWordStore::SetHardWord(bool remove, const QString& word, int bookId) {
    DebugTrace(QStringLiteral("strHardName=%s"), userFile);
    Connection c(userFile, false);
    if (!c.ok()) {
        DebugTrace(QStringLiteral("SetHardWord false"));
        return false;
    }
    if (remove) {
        DebugTrace(QStringLiteral("SetHardWord del"));
        Statement s(c, kDeleteWord, {word});
        if (s.step() != SQLITE_DONE) {
            LogError(FormatPrintf(QStringLiteral("删除单词错误信息%s"), {c.error()}));
        } else {
            selection_->WriteCanUpload(true);
        }
        return true;
    }
    DebugTrace(QStringLiteral("SetHardWord add"));
    const QString libId = bookId == 0 ? QString() : QString::number(bookId);
    if (InsertRow(c, word, Today(), libId) != SQLITE_OK) {
        LogError(FormatPrintf(QStringLiteral("加入单词错误信息%s"), {c.error()}));
    } else {
        selection_->WriteCanUpload(true);
    }
    return true;
}

QString HardWordStore::Today() const {
    const QDate date = clock_ ? clock_().date() : QDate::currentDate();
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

bool HardWordStore::CheckDb(const QString& file, const QString& word) {
    sqlite3* db = nullptr;
    if (!ReadOnlyOpen(file, &db)) {
        LogError(QStringLiteral("CheckDb Open Error "));
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, kSelectWord, -1, &stmt, nullptr) != SQLITE_OK) {
        LogError(QStringLiteral("CheckDb Seach Error"));
        LogError(
            FormatPrintf(QStringLiteral("错误原因:%s"), {QString::fromUtf8(sqlite3_errmsg(db))}));
    } else {
        const QByteArray utf8 = word.toUtf8();
        sqlite3_bind_text(stmt, 1, utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
        found = sqlite3_step(stmt) == SQLITE_ROW;
    }
    // The order matters: sqlite3_close fails and leaves the connection open while a statement is
    // still unfinalized. sqlite3_finalize accepts the null left by a failed prepare.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return found;
}

// A missing file, a file that is no database or a missing table gives -1; a readable empty table
// gives 0. Open() and Migrate() choose between keeping and rebuilding a book on this difference.
int HardWordStore::CountWords(const QString& file) {
    sqlite3* db = nullptr;
    if (!ReadOnlyOpen(file, &db)) {
        return -1;
    }
    sqlite3_stmt* stmt = nullptr;
    int count = -1;
    if (sqlite3_prepare_v2(db, kCount, -1, &stmt, nullptr) == SQLITE_OK) {
        count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return count;
}

namespace {

// Every row of the statement's result through `row`; false when the file cannot be opened
// or the statement prepared.
bool ForEachRow(const QString& file, const char* sql,
                const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3* db = nullptr;
    if (!ReadOnlyOpen(file, &db)) {
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    const bool ok = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK;
    if (ok) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // `row` may read columns only during its call, because the next step invalidates them.
            row(stmt);
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
}

}  // namespace

bool HardWordStore::LoadAll(const QString& file, QStringList& words, QStringList& dates) {
    words.clear();
    dates.clear();
    ForEachRow(file, "SELECT * FROM hardword", [&](sqlite3_stmt* stmt) {
        bool wordNull = false;
        bool dateNull = false;
        const QString word = DecodeColumn(stmt, 0, &wordNull);
        const QString date = DecodeColumn(stmt, 1, &dateNull);
        // words[i] and dates[i] must describe the same row, so a NULL in either column drops both.
        // SQLite allows NULL in a primary key that is not an integer, so Word needs the test too.
        if (!wordNull && !dateNull) {
            words.append(WordFromKey(word));
            dates.append(date);
        }
    });
    return !words.isEmpty();
}

bool HardWordStore::LoadWords(const QString& file, QStringList& words) {
    words.clear();
    ForEachRow(file, kSelectAll, [&](sqlite3_stmt* stmt) {
        bool isNull = false;
        const QString word = DecodeColumn(stmt, 0, &isNull);
        if (!isNull) {
            words.append(word);
        }
    });
    return !words.isEmpty();
}

// Gives 0 when the file cannot be opened, -1 when the query cannot be prepared, and otherwise the
// number of rows. That can exceed 1, because the search ignores ASCII case and the key does not:
// with "Polish" and "polish" both stored, either spelling counts 2.
int HardWordStore::CountMatches(const QString& file, const QString& word) {
    sqlite3* db = nullptr;
    if (!ReadOnlyOpen(file, &db)) {
        return 0;
    }
    sqlite3_stmt* stmt = nullptr;
    int count = -1;
    if (sqlite3_prepare_v2(db, kSelectWord, -1, &stmt, nullptr) == SQLITE_OK) {
        const QByteArray utf8 = word.toUtf8();
        sqlite3_bind_text(stmt, 1, utf8.constData(), static_cast<int>(utf8.size()),
                          SQLITE_TRANSIENT);
        count = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++count;
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return count;
}

// Reads book.ini again, so the deletion goes to the file it names now, inside the folder Open()
// chose. With no usable name userFile becomes empty, Connection refuses it and the result is
// false.
bool HardWordStore::RemoveFromBook(const QString& word) {
    const QString name = ConfiguredFileName();
    userFile = name.isEmpty() ? QString() : userFolder + name;
    return DeleteWord(word, "生词本界面删除单词错误信息%s");
}

// failureText is UTF-8 with one %s for SQLite's message. Unlike SetHardWord(), this returns false
// when the statement itself fails; a word that matches no row still gives true.
bool HardWordStore::DeleteWord(const QString& word, const char* failureText) {
    Connection c(userFile, false);
    if (!c.ok()) {
        return false;
    }
    Statement s(c, kDeleteWord, {word});
    if (s.step() != SQLITE_DONE) {
        LogError(FormatPrintf(QString::fromUtf8(failureText), {c.error()}));
        return false;
    }
    selection_->WriteCanUpload(true);
    return true;
}

bool HardWordStore::ExportWords(const QString& target) {
    QStringList words;
    // Collects the words before touching the target, so an unreadable or empty book leaves an
    // existing export as it was.
    const bool readable = ForEachRow(userFile, kSelectAll, [&](sqlite3_stmt* stmt) {
        bool isNull = false;
        const QString word = DecodeColumn(stmt, 0, &isNull);
        if (!isNull) {
            words.append(word);
        }
    });
    if (!readable) {
        LogError(QStringLiteral("CheckDb Open Error "));
        return false;
    }
    if (words.isEmpty()) {
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        return false;
    }
    for (const QString& word : words) {
        // The write results need no check here: QSaveFile remembers an error, and commit() then
        // returns false and keeps the old target.
        out.write(word.toUtf8() + "\r\n");
    }
    return out.commit();
}

bool HardWordStore::ImportWords(const QString& source) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QStringList tokens = SplitWordTokens(DecodeWordListText(in.readAll()));
    in.close();

    DictionaryStore& dictionary = *dictionary_;
    QStringList collected;
    QString previous;
    bool previousAdded = true;
    for (const QString& token : tokens) {
        // A repeat directly after a token that was unknown or already in the book would end the
        // same way, so its dictionary and database lookups are saved.
        if (token == previous && !previousAdded) {
            continue;
        }
        previous = token;
        previousAdded = false;
        if (!dictionary.LookUpWord(token)) {
            continue;
        }
        const QString word = dictionary.entryWord;
        if (CheckDb(userFile, word)) {
            continue;
        }
        collected.append(word);
        previousAdded = true;
    }
    if (collected.isEmpty()) {
        return false;  // nothing new: every word was unknown or already in the book
    }
    Connection c(userFile, false);
    if (!c.ok()) {
        LogError(QStringLiteral("CheckDb Open Error "));
        return false;
    }
    if (!c.exec("BEGIN IMMEDIATE")) {
        LogError(FormatPrintf(QStringLiteral("加入单词错误信息%s"), {c.error()}));
        return false;
    }
    const QString today = Today();
    for (const QString& word : collected) {
        // A refused row, such as a duplicate key, undoes only its own statement; the transaction
        // stays open and the other words still go in.
        if (InsertRow(c, word, today, QString()) != SQLITE_OK) {
            LogError(FormatPrintf(QStringLiteral("加入单词错误信息%s"), {c.error()}));
        }
    }
    if (!c.exec("COMMIT")) {
        LogError(FormatPrintf(QStringLiteral("加入单词错误信息%s"), {c.error()}));
        c.exec("ROLLBACK");
        return false;
    }
    return true;
}

// The result has one entry per word at the same index, so callers can pair them; a word that is
// not found, or a dictionary that cannot be read, leaves default entries.
std::vector<BookRowEntry> LookUpBookRows(const QString& dictionaryPath, const QStringList& words) {
    std::vector<BookRowEntry> entries(static_cast<std::size_t>(words.size()));
    sqlite3* db = nullptr;
    if (words.isEmpty() || !ReadOnlyOpen(dictionaryPath, &db)) {
        return entries;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "select * from word where Word=?1 COLLATE NOCASE;", -1, &stmt,
                           nullptr) == SQLITE_OK) {
        const int columns = sqlite3_column_count(stmt);
        // Reading a column past the last one is undefined in SQLite, so a narrower table yields
        // empty text instead.
        auto text = [&](int column) {
            if (column >= columns) {
                return QString();
            }
            const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            return data ? QString::fromUtf8(data, sqlite3_column_bytes(stmt, column)) : QString();
        };
        for (qsizetype i = 0; i < words.size(); ++i) {
            const QByteArray key = WordToKey(words[i]).toUtf8();
            // One statement serves all the words. It has to be reset before binding, since SQLite
            // rejects a bind on a statement that has been stepped and not reset.
            sqlite3_reset(stmt);
            if (sqlite3_bind_text(stmt, 1, key.constData(), static_cast<int>(key.size()),
                                  SQLITE_TRANSIENT) != SQLITE_OK) {
                continue;
            }
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                BookRowEntry& entry = entries[static_cast<std::size_t>(i)];
                entry.known = true;
                entry.americanPhonetic = text(2);
                entry.meaning = text(3);
            }
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return entries;
}

}  // namespace vobi
