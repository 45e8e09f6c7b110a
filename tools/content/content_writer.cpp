/*
 * Turns a loaded ContentSource into the installation folder: SQLite databases, ini files in the
 * ANSI code page and an optional skin. Each database writer opens a Database, which starts a
 * transaction, creates its tables, inserts its rows and ends with commit(). Words and sentences
 * that serve as lookup keys pass through WordToKey, while columns stored in escaped form pass
 * through Escaped. A failing step throws WriteError, which WriteContentFolder catches and turns
 * into a message and a false result. All output goes to a staging folder first and reaches its
 * final place by rename.
 */
#include "tools/content/content_writer.h"

#include "content/db_text.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariant>

#include <sqlite3.h>

#include <stdexcept>

namespace vobi {
namespace {

// The one exception type that WriteContentFolder catches. The message is held as UTF-8 and read
// back with fromStdString, so paths and book names outside ASCII survive the trip.
struct WriteError : std::runtime_error {
    explicit WriteError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// One database file written in a single transaction with bound parameters.
class Database {
public:
    // The CREATE TABLE statements that follow expect an empty database, which holds because each
    // file is made in a new staging folder.
    explicit Database(const QString& path) : path_(path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            // SQLite hands back a handle even when opening fails. The message belongs to that
            // handle, so it is copied before the handle is closed.
            const QString message =
                QStringLiteral("cannot create %1: %2").arg(path, sqlite3_errmsg(db_));
            sqlite3_close(db_);
            db_ = nullptr;
            throw WriteError(message);
        }
        // The journal mode cannot change inside a transaction, so this comes before BEGIN. In
        // DELETE mode the journal file disappears at commit, which leaves a single .db file to
        // move into place.
        exec("PRAGMA journal_mode=DELETE");
        exec("BEGIN");
    }
    // When an exception skips commit(), closing the handle rolls the open transaction back. After
    // commit() the pointer is null and nothing is closed twice.
    ~Database() {
        if (db_) {
            sqlite3_close(db_);
        }
    }
    // A copy would close the same handle a second time.
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const QString& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            // The message buffer is allocated by SQLite and can be null. It is copied into a
            // QString before being freed, because the exception needs it afterwards.
            const QString text = QString::fromUtf8(message ? message : "");
            sqlite3_free(message);
            throw WriteError(QStringLiteral("%1: %2 (%3)").arg(path_, text, sql));
        }
    }

    // Inserts one row; values are QString (TEXT) or int (INTEGER).
    void insert(const QString& sql, const QVariantList& values) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &statement, nullptr) !=
            SQLITE_OK) {
            throw WriteError(QStringLiteral("%1: %2 (%3)").arg(path_, sqlite3_errmsg(db_), sql));
        }
        // SQLite numbers parameters from 1 and the list counts from 0, so value i goes to
        // parameter i + 1.
        for (int i = 0; i < values.size(); ++i) {
            // Only a plain int becomes an INTEGER. A 64-bit size would take the other branch and
            // be stored as text, which is why callers wrap size() in int().
            if (values[i].typeId() == QMetaType::Int) {
                sqlite3_bind_int(statement, i + 1, values[i].toInt());
            } else {
                // This buffer dies at the end of the loop pass, before the statement runs.
                // SQLITE_TRANSIENT makes SQLite take its own copy.
                const QByteArray text = values[i].toString().toUtf8();
                sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()),
                                  SQLITE_TRANSIENT);
            }
        }
        // An INSERT returns no rows, so success shows as SQLITE_DONE on the first step.
        const int rc = sqlite3_step(statement);
        // Released before the result is checked, so neither path leaves a statement open; an open
        // one would make the close in commit() fail.
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) {
            throw WriteError(QStringLiteral("%1: %2 (%3)").arg(path_, sqlite3_errmsg(db_), sql));
        }
    }

    // Must be the last call on the object, since exec() and insert() need the handle that is given
    // up here. If the close fails, db_ keeps its value and the destructor tries again.
    void commit() {
        exec("COMMIT");
        if (sqlite3_close(db_) != SQLITE_OK) {
            throw WriteError(QStringLiteral("cannot close %1").arg(path_));
        }
        db_ = nullptr;
    }

private:
    QString path_;
    sqlite3* db_ = nullptr;
};

// Encodes text for an escaped column and decodes it again as a check. Text that would read back
// differently stops the whole run instead of ending up altered in a database.
QString Escaped(const QString& text) {
    const QString escaped = EscapeDbText(text);
    if (UnescapeDbText(escaped) != text) {
        throw WriteError(
            QStringLiteral("\"%1\" does not survive the escaped column encoding").arg(text));
    }
    return escaped;
}

// Writes directly to the final name, without a temporary file, because the target lies in the
// staging folder. Taking fewer bytes than given counts as a failure, just like a failed open.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        throw WriteError(QStringLiteral("cannot write %1").arg(path));
    }
}

// The root table holds one row: the series name and the name of a second table, which lists the
// books in source order. A reader therefore has to look up the table name first.
void WriteCatalog(const ContentSource& source, const QString& folder) {
    Database db(QDir(folder).filePath(QStringLiteral("catalog.db")));
    db.exec("CREATE TABLE root(Catalog TEXT, DbName TEXT)");
    db.insert("INSERT INTO root VALUES(?,?)", {source.seriesName, source.seriesTable});
    // The table name is checked to be a plain identifier when the source is read.
    db.exec(QStringLiteral("CREATE TABLE %1(Book TEXT, BookId TEXT)").arg(source.seriesTable));
    for (const BookSource& book : source.books) {
        // A table name cannot be a bound parameter, so it is formatted into the statement; the
        // row's values are still bound.
        db.insert(QStringLiteral("INSERT INTO %1 VALUES(?,?)").arg(source.seriesTable),
                  {Escaped(book.name), QString::number(book.id)});
    }
    db.commit();
}

// The word table of the book and listening databases. The program reads its rows by
// position: 0 ID, 1 Word, 2 Format, 3 escaped text, 4 integer (the book) or text (the
// listening items), 5 escaped meaning, 6 to 9 unused texts, 10 SME, 11 CA.
QString WordTableSql(bool listening) {
    // The two variants differ in the fifth column alone. Both have twelve columns in the same
    // order, so kInsertWord fits either.
    return QStringLiteral(
               "CREATE TABLE word(ID INTEGER PRIMARY KEY, Word TEXT, Format TEXT, Kind TEXT, %1, "
               "Meaning TEXT, Note TEXT, Picture TEXT, Sentence TEXT, Extra TEXT, SME TEXT, CA "
               "INTEGER)")
        .arg(listening ? QStringLiteral("Cn TEXT") : QStringLiteral("Place INTEGER"));
}

const QString kInsertWord = QStringLiteral("INSERT INTO word VALUES(?,?,?,?,?,?,?,?,?,?,?,?)");

// Flattens volumes, units and words into one table. A unit is found by the pair SME (escaped
// volume name) and CA (unit number from 1), and the curriculum table tells how many units each
// volume has. Two units of 3 and 2 words give IDs 1 to 5, places 1, 2, 3, 1, 2 and CA 1, 1, 1, 2,
// 2.
void WriteBook(const ContentSource& source, const BookSource& book, const QString& folder) {
    Database db(QDir(folder).filePath(QStringLiteral("%1.db").arg(book.id)));
    db.exec("CREATE TABLE curriculum(SME TEXT, CA INTEGER)");
    db.exec(WordTableSql(false));
    // Runs on across all volumes of the book, so the IDs are unique and follow source order.
    int id = 0;
    for (const VolumeSource& volume : book.volumes) {
        // The same escaped string goes into curriculum and into each word row; the two must match
        // exactly for a lookup from one to the other.
        const QString sme = Escaped(volume.name);
        db.insert("INSERT INTO curriculum VALUES(?,?)", {sme, int(volume.units.size())});
        for (int u = 0; u < volume.units.size(); ++u) {
            const UnitSource& unit = volume.units[u];
            for (int w = 0; w < unit.words.size(); ++w) {
                // value() gives a default index for an absent word instead of failing, so the
                // unit's words must already be in dictionaryIndex.
                const DictionaryEntry& entry =
                    source.dictionary[source.dictionaryIndex.value(unit.words[w])];
                const QString key = WordToKey(entry.word);
                // 3: part of speech; 4: place of the word in its unit; 6: the picture name
                // (blanks as "_"); 8: the first example sentence.
                const QString sentence =
                    WordToKey(source.sentences.value(entry.word).value(0).english);
                // replace() changes the string in place, hence the copy of key: the key "ice
                // cream" gives "ice_cream.png" while columns 1 and 2 keep the blank.
                db.insert(kInsertWord, {++id, key, key, Escaped(entry.partOfSpeech), w + 1,
                                        Escaped(entry.meaning), Escaped(unit.title),
                                        QString(key).replace(u' ', u'_') + QStringLiteral(".png"),
                                        sentence, QString(), sme, u + 1});
            }
        }
    }
    // The indexes are made after the rows, so they are built once and not updated on each insert.
    db.exec("CREATE INDEX word_word ON word(Word)");
    db.exec("CREATE INDEX word_unit ON word(SME, CA)");
    db.commit();
}

// Same layout as WriteBook, but the rows are sentences. Book 12 goes to 12L.db; the L also keeps
// the file out of the digits-only name pattern by which GenerateSampleMedia finds books.
void WriteListening(const ContentSource& source, const BookSource& book, const QString& folder) {
    Database db(QDir(folder).filePath(QStringLiteral("%1L.db").arg(book.id)));
    db.exec("CREATE TABLE curriculum(SME TEXT, CA INTEGER)");
    db.exec(WordTableSql(true));
    int id = 0;
    for (const VolumeSource& volume : book.volumes) {
        const QString sme = Escaped(volume.name);
        db.insert("INSERT INTO curriculum VALUES(?,?)", {sme, int(volume.units.size())});
        for (int u = 0; u < volume.units.size(); ++u) {
            // A unit without items adds no rows, yet it is still counted in the curriculum row
            // above.
            const QList<SentencePair> items = ListeningItems(source, volume.units[u]);
            for (int i = 0; i < items.size(); ++i) {
                // 1: the sentence heard (apostrophes as backquotes, it names the sound file);
                // 4: its translation; 3 and 5: the same two texts escaped.
                const QString key = WordToKey(items[i].english);
                // Column 4 holds the translation as it is and column 5 holds it escaped. Columns 6
                // to 9 are filled with empty strings to keep SME and CA at positions 10 and 11.
                db.insert(kInsertWord, {++id, key, key, Escaped(items[i].english), items[i].chinese,
                                        Escaped(items[i].chinese), QString(), QString(), QString(),
                                        QString(), sme, u + 1});
            }
        }
    }
    db.exec("CREATE INDEX word_word ON word(Word)");
    db.exec("CREATE INDEX word_unit ON word(SME, CA)");
    db.commit();
}

// The value "0" is passed on bare. Anything else gets the accent mark and brackets, so the mark 英
// with "kæt" gives "英 [kæt]".
QString Phonetic(const QString& mark, const QString& ipa) {
    return ipa == u"0" ? ipa : QStringLiteral("%1 [%2]").arg(mark, ipa);
}

// One row per dictionary entry. Unlike in the book databases, the meaning is stored unescaped
// here.
void WriteDictionary(const ContentSource& source, const QString& folder) {
    Database db(QDir(folder).filePath(QStringLiteral("word.db")));
    db.exec("CREATE TABLE word(Word TEXT, UK TEXT, US TEXT, Meaning TEXT)");
    for (const DictionaryEntry& entry : source.dictionary) {
        db.insert("INSERT INTO word VALUES(?,?,?,?)",
                  {WordToKey(entry.word), Phonetic(QStringLiteral("英"), entry.british),
                   Phonetic(QStringLiteral("美"), entry.american), entry.meaning});
    }
    db.exec("CREATE INDEX word_word ON word(Word)");
    // An index serves comparisons in its own collation, so lookups that ignore case need this
    // second one.
    db.exec("CREATE INDEX word_word_nocase ON word(Word COLLATE NOCASE)");
    db.commit();
}

// IDs rise in the order of each word's own sentence list. GenerateSampleMedia reads the rows by ID
// and numbers the sound files from that order, so changing it would attach sounds to the wrong
// sentences.
void WriteSentences(const ContentSource& source, const QString& folder) {
    Database db(QDir(folder).filePath(QStringLiteral("liju.db")));
    db.exec("CREATE TABLE word(ID INTEGER PRIMARY KEY, Word TEXT, Sound TEXT, En TEXT, Cn TEXT)");
    int id = 0;
    for (const DictionaryEntry& entry : source.dictionary) {
        for (const SentencePair& sentence : source.sentences.value(entry.word)) {
            db.insert("INSERT INTO word VALUES(?,?,?,?,?)",
                      {++id, WordToKey(entry.word), QStringLiteral("1"),
                       WordToKey(sentence.english), sentence.chinese});
        }
    }
    db.exec("CREATE INDEX word_word ON word(Word)");
    db.exec("CREATE INDEX word_word_nocase ON word(Word COLLATE NOCASE)");
    db.commit();
}

// Keeps sections and keys in the given order, ends lines with CR LF and puts a blank line after
// each section. Values are written as they are, so a value must not contain a line break. The
// conversion to the ANSI code page happens once, on the complete text.
QByteArray Ini(const QList<std::pair<QString, QList<std::pair<QString, QString>>>>& sections) {
    QString text;
    for (const auto& [section, keys] : sections) {
        text += QStringLiteral("[%1]\r\n").arg(section);
        for (const auto& [key, value] : keys) {
            text += key + u'=' + value + QStringLiteral("\r\n");
        }
        text += QStringLiteral("\r\n");
    }
    return ToAnsi(text);
}

void WriteBookIni(const ContentSource& source, const QString& folder) {
    // defaultBookId has to name a book of the source, since the result is dereferenced below.
    const BookSource* defaultBook = source.findBook(source.defaultBookId);
    QList<std::pair<QString, QList<std::pair<QString, QString>>>> sections;
    sections.append({QStringLiteral("default"),
                     {{QStringLiteral("choose"), QString::number(source.defaultBookId)},
                      {QStringLiteral("InfoName"), source.seriesName},
                      {QStringLiteral("Name"), defaultBook->name},
                      {QStringLiteral("CurriculumName"), source.defaultVolume},
                      {QStringLiteral("Curriculum"), QString::number(source.defaultUnit)}}});
    sections.append(
        {QStringLiteral("hardword"), {{QStringLiteral("newname"), source.hardWordFile}}});
    // One section per badge. Two books marked "new" give num=2, then 1 and 2 with their names; a
    // badge without books still gets its section, with num=0.
    for (const char* badge : {"new", "hot"}) {
        QList<std::pair<QString, QString>> keys;
        for (const BookSource& book : source.books) {
            if (book.badge == QLatin1String(badge)) {
                // The size is read before the append, so the numbering starts at 1.
                keys.append({QString::number(keys.size() + 1), book.name});
            }
        }
        // Added last but placed first: at this point the list holds just the books, so its size is
        // the right count.
        keys.prepend({QStringLiteral("num"), QString::number(keys.size())});
        sections.append({QString::fromLatin1(badge), keys});
    }
    QList<std::pair<QString, QString>> titles;
    for (const BookSource& book : source.books) {
        for (const VolumeSource& volume : book.volumes) {
            for (int u = 0; u < volume.units.size(); ++u) {
                // Unit titles are keyed by book, volume and unit number, such as "3-A-1" for the
                // first unit of volume A in book 3. GenerateSampleMedia builds the same key to
                // read them back.
                titles.append({QStringLiteral("%1-%2-%3").arg(book.id).arg(volume.name).arg(u + 1),
                               volume.units[u].title});
            }
        }
    }
    sections.append({QStringLiteral("DyName"), titles});
    WriteFile(QDir(folder).filePath(QStringLiteral("book.ini")), Ini(sections));
}

// Creates missing parents too, and succeeds when the folder already exists.
void MakePath(const QString& path) {
    if (!QDir().mkpath(path)) {
        throw WriteError(QStringLiteral("cannot create the folder %1").arg(path));
    }
}

}  // namespace

// Text is appended to notes but replaces error. Both pointers must be valid.
bool WriteContentFolder(const ContentSource& source, const QString& outFolder,
                        const QString& skinFile, QString* notes, QString* error) {
    try {
        MakePath(outFolder);
        // The staging folder lies inside outFolder so that the final renames stay on one file
        // system. Its destructor deletes it on success and when an exception leaves the block.
        QTemporaryDir staging(QDir(outFolder).filePath(QStringLiteral(".vobi-content-XXXXXX")));
        if (!staging.isValid()) {
            throw WriteError(
                QStringLiteral("cannot create a temporary folder in %1").arg(outFolder));
        }
        const QString app = staging.filePath(QStringLiteral("app"));
        const QString book = app + QStringLiteral("/book");
        MakePath(book);
        MakePath(app + QStringLiteral("/skin"));
        MakePath(app + QStringLiteral("/appdata"));

        WriteFile(app + QStringLiteral("/language.ini"), ToAnsi(source.languageIni));
        WriteCatalog(source, book);
        for (const BookSource& b : source.books) {
            WriteBook(source, b, book);
            WriteListening(source, b, book);
        }
        WriteDictionary(source, book);
        WriteSentences(source, book);
        WriteBookIni(source, book);

        // A missing skin is just noted, whereas a skin that exists but cannot be copied ends the
        // run.
        if (!skinFile.isEmpty() && QFileInfo(skinFile).isFile()) {
            if (!QFile::copy(skinFile, app + QStringLiteral("/skin/default.skin"))) {
                throw WriteError(QStringLiteral("cannot copy the skin package %1").arg(skinFile));
            }
        } else {
            *notes += QStringLiteral("note: skin package %1 not found; skin/default.skin skipped\n")
                          .arg(skinFile.isEmpty() ? QStringLiteral("(none)") : skinFile);
        }

        // Swap the finished folder in; the old one goes into the staging folder, which is
        // removed on return.
        const QString target = QDir(outFolder).filePath(QStringLiteral("app"));
        // Without an earlier app folder the first test fails and no rename is tried.
        if (QFileInfo::exists(target) &&
            !QDir().rename(target, staging.filePath(QStringLiteral("old")))) {
            throw WriteError(QStringLiteral("cannot move the old %1 aside").arg(target));
        }
        // From here on the staging folder no longer contains the new content, so its removal
        // deletes just the old folder. If this rename fails, the old folder is moved back before
        // the error is reported.
        if (!QDir().rename(app, target)) {
            QDir().rename(staging.filePath(QStringLiteral("old")), target);
            throw WriteError(
                QStringLiteral("cannot rename the new content folder to %1").arg(target));
        }
    } catch (const WriteError& e) {
        *error = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

}  // namespace vobi
