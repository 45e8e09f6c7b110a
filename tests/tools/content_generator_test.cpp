/*
 * Runs the content generator as a separate process and checks the databases, INI files and skin it
 * leaves below "app" in the output folder. The fixture runs it once into a shared folder that its
 * tests only read, so they can run in any order. They query the SQLite files directly and read the
 * INI files through the profile functions. The remaining tests give spoilt source data to the
 * generator or to the source loader itself, and check the message and that old output survives.
 */
#include "content/db_text.h"
#include "platform/profile.h"
#include "tests/support/temp_folder.h"
#include "tools/content/content_source.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace vobi {
namespace {

// The path is a string literal supplied as a macro by the build, so the tests run the generator at
// that place and do not search PATH.
QString GeneratorPath() {
    return QStringLiteral(VOBI_CONTENT_GENERATOR);
}

QString SourceDataPath() {
    return QStringLiteral(VOBI_CONTENT_DATA);
}

// The defaults stand for a run that gave no usable result: -1 fails a check for exit code 0, and
// the empty error text fails a check for a message.
struct RunResult {
    int exitCode = -1;
    QString errors;
};

RunResult RunGenerator(const QStringList& arguments) {
    QProcess process;
    // The sample media have tests of their own; these check the text content.
    process.start(GeneratorPath(), arguments + QStringList{QStringLiteral("--no-media")});
    // Waits up to 30 seconds. A program that did not start, ran too long or crashed all end here
    // with exit code -1, and leaving the function destroys the QProcess, which kills a child still
    // running.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
}

// All rows of a query as text, with bound text parameters.
QList<QStringList> Query(const QString& file, const QString& sql, const QStringList& params = {}) {
    QList<QStringList> rows;
    sqlite3* db = nullptr;
    // Read-only mode also means that a missing database is an error here; it is not created empty,
    // which would turn a missing file into a missing table.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed as
        // well; closing a null handle does nothing.
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << file.toStdString();
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        // Records a failure without ending the test, so the caller goes on with an empty list.
        // Callers that index into the rows check the size first where a miss must stop the test.
        // The message is read before the handle is closed, since it belongs to the connection.
        ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QByteArray text = params[i].toUtf8();
        // SQLite numbers parameters from 1, the list from 0. SQLITE_TRANSIENT makes SQLite copy
        // the bytes, which is needed because text is gone at the end of each pass, before the
        // statement is stepped.
        sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            // A NULL column gives a null pointer, which fromUtf8 turns into a null string, so NULL
            // and empty text look the same to the callers.
            row.append(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(statement, c))));
        }
        rows.append(row);
    }
    // The statement has to be finalized before the close; with one still open, sqlite3_close
    // refuses and the connection leaks.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

// Every table of every database below a folder, rows in rowid order, as one text.
QString DumpDatabases(const QString& folder) {
    QString dump;
    // Sorting by name fixes the order of the files, so that two folders with equal content give
    // equal text.
    QStringList files = QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        const QString file = QDir(folder).filePath(name);
        dump += QStringLiteral("== %1\n").arg(name);
        for (const QStringList& table :
             Query(file, QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name"))) {
            dump += table.join(u'\t') + u'\n';
            // sqlite_master also lists indexes and the like. Their definition is already in the
            // dump, but only tables have rows to read.
            if (table[1].startsWith(QStringLiteral("CREATE TABLE"))) {
                for (const QStringList& row :
                     Query(file, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table[0]))) {
                    dump += row.join(u'\t') + u'\n';
                }
            }
        }
    }
    return dump;
}

// Shares one generator run among all its tests. App() and Book() turn names relative to the
// installation folder into full paths.
class ContentGenerator : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        out_ = new test::TempFolder;
        // The skin is a few plain bytes; a later test compares the copy with them, so the two
        // literals must stay equal.
        const QString skin = out_->write(QStringLiteral("skin-build/default.skin"), "PK-skin");
        const RunResult result =
            RunGenerator({QStringLiteral("--out"), out_->path(), QStringLiteral("--skin"), skin});
        ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    }
    static void TearDownTestSuite() {
        // Deleting the object also removes the folder from disk, so no path from App() or Book()
        // is valid after this.
        delete out_;
        out_ = nullptr;
    }
    static QString App(const QString& name) { return out_->file(QStringLiteral("app/") + name); }
    static QString Book(const QString& name) { return App(QStringLiteral("book/") + name); }

    static test::TempFolder* out_;
};
test::TempFolder* ContentGenerator::out_ = nullptr;

TEST_F(ContentGenerator, WritesTheInstallationFolder) {
    for (const char* name :
         {"language.ini", "book/catalog.db", "book/12.db", "book/12L.db", "book/15.db",
          "book/15L.db", "book/word.db", "book/liju.db", "book/book.ini", "skin/default.skin"}) {
        EXPECT_TRUE(QFile::exists(App(QString::fromLatin1(name)))) << name;
    }
    EXPECT_TRUE(QDir(App(QStringLiteral("appdata"))).exists());
    QFile skin(App(QStringLiteral("skin/default.skin")));
    ASSERT_TRUE(skin.open(QIODevice::ReadOnly));
    // The exact match shows that the package is copied byte for byte and not unpacked or
    // rewritten.
    EXPECT_EQ(skin.readAll(), QByteArray("PK-skin"));
    // Nothing of the staging folder is left beside the result.
    EXPECT_EQ(QDir(out_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({QStringLiteral("app"), QStringLiteral("skin-build")}));
}

// Walks the content the way the program does: catalog -> books -> volumes -> units -> words.
TEST_F(ContentGenerator, EveryUnitWordIsInTheDictionaryAndHasSentences) {
    // The root table names, in its second column, the table that lists the books; that name is put
    // into the next query.
    const auto series = Query(Book(QStringLiteral("catalog.db")),
                              QStringLiteral("SELECT Catalog, DbName FROM root"));
    ASSERT_EQ(series.size(), 1);
    const auto books = Query(Book(QStringLiteral("catalog.db")),
                             QStringLiteral("SELECT Book, BookId FROM %1").arg(series[0][1]));
    // Maps the readable title to the id, which is also the file name: id 12 leads to 12.db for the
    // words and 12L.db for the listening items.
    QHash<QString, QString> bookIds;
    for (const QStringList& row : books) {
        bookIds.insert(UnescapeDbText(row[0]), row[1]);
    }
    ASSERT_TRUE(bookIds.contains(QStringLiteral("日常用语")));
    EXPECT_EQ(bookIds.value(QStringLiteral("日常用语")), QStringLiteral("15"));
    EXPECT_EQ(bookIds.value(QStringLiteral("小树苗英语(三年级起)")), QStringLiteral("12"));

    // Volumes per book id, in the order the curriculum table must return them. A book with an id
    // not listed here would be compared with an empty list and fail.
    const QHash<QString, QStringList> expectedVolumes = {
        {QStringLiteral("15"),
         {QStringLiteral("动物|水果|服饰"), QStringLiteral("交通|职称|称呼"),
          QStringLiteral("数字|五官|颜色"), QStringLiteral("时间|季节|节日")}},
        {QStringLiteral("12"), {QStringLiteral("三年级上册"), QStringLiteral("三年级下册")}}};
    // Collects the words of both books; one that appears in several units counts once.
    QSet<QString> distinct;
    for (auto it = bookIds.cbegin(); it != bookIds.cend(); ++it) {
        const QString bookDb = Book(it.value() + QStringLiteral(".db"));
        const QString listenDb = Book(it.value() + QStringLiteral("L.db"));
        QStringList volumes;
        for (const QStringList& volume :
             Query(bookDb, QStringLiteral("SELECT SME, CA FROM curriculum"))) {
            const QString name = UnescapeDbText(volume[0]);
            volumes.append(name);
            const int units = volume[1].toInt();
            // CA in this table is the number of units, while in the word tables it is the number
            // of one unit, starting at 1.
            EXPECT_EQ(units, it.value() == u"15" ? 3 : 6) << name.toStdString();
            for (int unit = 1; unit <= units; ++unit) {
                SCOPED_TRACE(
                    QStringLiteral("%1 %2 unit %3").arg(it.key(), name).arg(unit).toStdString());
                // The program queries with the escaped volume name as a literal.
                const auto words = Query(
                    bookDb, QStringLiteral(
                                "SELECT Format, Word, Meaning FROM word WHERE SME='%1' AND CA=%2")
                                .arg(EscapeDbText(name))
                                .arg(unit));
                EXPECT_GE(words.size(), 6);
                EXPECT_LE(words.size(), 12);
                for (const QStringList& word : words) {
                    EXPECT_FALSE(word[0].contains(u'\'')) << word[0].toStdString();
                    // The form shown and the form looked up must be identical, so either can serve
                    // as the key into the dictionary.
                    EXPECT_EQ(word[0], word[1]);
                    distinct.insert(word[0]);
                    const auto entry =
                        Query(Book(QStringLiteral("word.db")),
                              QStringLiteral("SELECT * FROM word WHERE Word=?"), {word[1]});
                    // Exactly one row is required before entry[0] is used; an empty result would
                    // make the index below invalid. The columns are then taken by position, so
                    // their order in the table matters.
                    ASSERT_EQ(entry.size(), 1) << word[1].toStdString();
                    EXPECT_FALSE(entry[0][2].isEmpty());
                    // Only the book's meaning is unescaped, so the dictionary must hold the same
                    // text in its plain form.
                    EXPECT_EQ(UnescapeDbText(word[2]), entry[0][3]);
                    EXPECT_FALSE(Query(Book(QStringLiteral("liju.db")),
                                       QStringLiteral("SELECT * FROM word WHERE Word=?"), {word[1]})
                                     .isEmpty())
                        << word[1].toStdString();
                }
                const auto items =
                    Query(listenDb, QStringLiteral("SELECT * FROM word WHERE SME='%1' AND CA=%2")
                                        .arg(EscapeDbText(name))
                                        .arg(unit));
                // A set, so that the minimum of four below counts different sentences and not
                // repeated rows.
                QSet<QString> sentences;
                for (const QStringList& item : items) {
                    EXPECT_FALSE(item[1].contains(u'\''));
                    EXPECT_FALSE(item[4].isEmpty());
                    sentences.insert(item[1]);
                }
                EXPECT_GE(sentences.size(), 4);
            }
        }
        EXPECT_EQ(volumes, expectedVolumes.value(it.value()));
    }
    EXPECT_GE(distinct.size(), 200);
    for (const char* phrase :
         {"ice cream", "hot dog", "good morning", "don`t", "what`s", "let`s"}) {
        // The phrases carry backquotes because the set holds the stored form, not the readable
        // one.
        EXPECT_TRUE(distinct.contains(QString::fromLatin1(phrase))) << phrase;
    }
}

TEST_F(ContentGenerator, ApostrophesAreStoredAsBackquotes) {
    // The capitals match the stored "don`t" only through NOCASE; the check below then shows that
    // the stored spelling is lower case.
    const auto entry =
        Query(Book(QStringLiteral("word.db")),
              QStringLiteral("SELECT * FROM word WHERE Word='DON`T' COLLATE NOCASE"));
    ASSERT_EQ(entry.size(), 1);
    EXPECT_EQ(entry[0][0], QStringLiteral("don`t"));
    for (const char* file : {"word.db", "liju.db", "12.db", "15.db", "12L.db", "15L.db"}) {
        const QString path = Book(QString::fromLatin1(file));
        const bool dictionary = QByteArray(file) == "word.db";
        const bool sentences = QByteArray(file) == "liju.db";
        // Each kind of database keeps its second text in a different column. The dictionary has
        // none to add, so Word is simply tested twice there.
        const QString column = dictionary  ? QStringLiteral("Word")
                               : sentences ? QStringLiteral("En")
                                           : QStringLiteral("Format");
        // Inside an SQL literal a doubled quote means one quote, so the pattern finds any text
        // with an apostrophe. arg() replaces only %1; the other percent signs are LIKE wildcards
        // and stay.
        EXPECT_TRUE(Query(path, QStringLiteral(
                                    "SELECT * FROM word WHERE Word LIKE '%''%' OR %1 LIKE '%''%'")
                                    .arg(column))
                        .isEmpty())
            << file;
    }
    const auto sentence =
        Query(Book(QStringLiteral("liju.db")),
              QStringLiteral("SELECT Sound, En, Cn FROM word WHERE Word='what`s'"));
    ASSERT_FALSE(sentence.isEmpty());
    EXPECT_EQ(sentence[0][0], QStringLiteral("1"));
    EXPECT_EQ(sentence[0][1], QStringLiteral("What`s your name?"));
    EXPECT_EQ(Query(Book(QStringLiteral("word.db")),
                    QStringLiteral("SELECT UK FROM word WHERE Word='Children`s Day'")),
              QList<QStringList>({{QStringLiteral("0")}}));
}

TEST_F(ContentGenerator, BookIniNamesTheDefaultBookAndEveryUnitTitle) {
    const QString ini = Book(QStringLiteral("book.ini"));
    // The fallback 0 differs from the expected 12, so a missing key fails and cannot pass by
    // chance. The same holds for the other numbers read here.
    EXPECT_EQ(GetProfileInt(ini, QStringLiteral("default"), QStringLiteral("choose"), 0), 12);
    EXPECT_EQ(GetProfileString(ini, QStringLiteral("default"), QStringLiteral("Name")),
              QStringLiteral("小树苗英语(三年级起)"));
    EXPECT_EQ(GetProfileString(ini, QStringLiteral("default"), QStringLiteral("InfoName")),
              QStringLiteral("小树苗英语乐园"));
    EXPECT_EQ(GetProfileString(ini, QStringLiteral("default"), QStringLiteral("CurriculumName")),
              QStringLiteral("三年级上册"));
    EXPECT_EQ(GetProfileInt(ini, QStringLiteral("default"), QStringLiteral("Curriculum"), 0), 1);
    EXPECT_EQ(GetProfileString(ini, QStringLiteral("hardword"), QStringLiteral("newname")),
              QStringLiteral("NewWord.db"));
    EXPECT_EQ(GetProfileString(ini, QStringLiteral("new"), QStringLiteral("1")),
              QStringLiteral("日常用语"));
    EXPECT_EQ(GetProfileInt(ini, QStringLiteral("hot"), QStringLiteral("num"), 0), 1);
    // The key is book id, volume name and unit number joined by hyphens. The title keeps its real
    // apostrophe, unlike text in the databases.
    EXPECT_EQ(GetProfileString(ini, QStringLiteral("DyName"), QStringLiteral("12-三年级下册-3")),
              QStringLiteral("Unit 3 Don't Be Late!"));
    EXPECT_EQ(
        GetProfileString(ini, QStringLiteral("DyName"), QStringLiteral("15-时间|季节|节日-3")),
        QStringLiteral("节日 Festivals"));
    // One title per unit: book 15 has 4 volumes of 3 units, book 12 has 2 volumes of 6, so 12 + 12
    // = 24.
    EXPECT_EQ(GetProfileSection(ini, QStringLiteral("DyName")).size(), 24);
    // INI files are in the ANSI code page, not UTF-8.
    QFile file(ini);
    // Looks at the raw bytes, past any decoding by the profile functions. The four characters take
    // two bytes each here, where UTF-8 would need three.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        file.readAll().contains(QByteArray("\xc8\xd5\xb3\xa3\xd3\xc3\xd3\xef")));  // 日常用语
}

TEST_F(ContentGenerator, LanguageIniHoldsEveryMessage) {
    const QString ini = App(QStringLiteral("language.ini"));
    // The list comes from the generator's own source code, so a key added there is checked here
    // without a change to this test.
    for (const LanguageKey& key : RequiredLanguageKeys()) {
        EXPECT_FALSE(
            GetProfileString(ini, QString::fromLatin1(key.section), QString::fromLatin1(key.key))
                .isEmpty())
            << key.section << " " << key.key;
    }
    EXPECT_EQ(GetProfileString(ini, QStringLiteral("write"), QStringLiteral("CountTime")),
              QStringLiteral("共%d题，用时%d分%d秒"));
}

TEST_F(ContentGenerator, RunsAreDeterministicAndReplaceOldContent) {
    test::TempFolder other;
    QDir().mkpath(other.file(QStringLiteral("app/book")));
    // A leftover from an earlier run; it must be gone afterwards, which shows that the book folder
    // is replaced and not merged.
    other.write(QStringLiteral("app/book/stale.db"), "old");
    const RunResult result =
        RunGenerator({QStringLiteral("--out"), other.path(), QStringLiteral("--skin"),
                      other.file(QStringLiteral("none.skin"))});
    ASSERT_EQ(result.exitCode, 0);
    // A missing skin package is only noted.
    EXPECT_TRUE(result.errors.contains(QStringLiteral("none.skin"))) << result.errors.toStdString();
    EXPECT_FALSE(QFile::exists(other.file(QStringLiteral("app/skin/default.skin"))));
    EXPECT_FALSE(QFile::exists(other.file(QStringLiteral("app/book/stale.db"))));
    // The empty name makes Book() return the folder itself. Comparing dumps, not files, tests
    // schema and rows without depending on the byte layout of the databases.
    EXPECT_EQ(DumpDatabases(other.file(QStringLiteral("app/book"))),
              DumpDatabases(Book(QString())));
    for (const char* name : {"app/language.ini", "app/book/book.ini"}) {
        EXPECT_EQ(other.read(QString::fromLatin1(name)), out_->read(QString::fromLatin1(name)))
            << name;
    }
}

// One way to spoil a source file. Without replace, append is added as a new line; with it, append
// is the text to find and replace is what takes its place.
struct BadSource {
    const char* file;
    const char* append;    // line appended to the file, or with replace: the text replaced
    const char* expected;  // part of the message
    const char* replace = nullptr;
};

TEST(ContentGeneratorSource, BadSourceDataFailsWithFileAndLineAndKeepsOldContent) {
    const BadSource cases[] = {
        {"dictionary.txt", "kangaroo | n. | ˈkæŋɡəˈruː | 袋鼠", "dictionary.txt:"},
        {"dictionary.txt", "hello | int. | həˈləʊ | həˈloʊ | 你好", "listed twice"},
        {"sentences.txt", "kangaroo | A kangaroo can jump. | 袋鼠会跳。", "not in dictionary.txt"},
        {"books.txt", "words: hello, unicorn", "books.txt:"},
        {"books.txt", "chapter: 1", "unknown keyword"},
        {"language.ini", "[write]\nTestTime=x", "appears twice"},
        {"language.ini", "TestTime=剩余时间：%d秒", "language.ini:", "TestTime=剩余时间：%s秒"},
        {"sentences.txt", "Don't be late!", "bad English sentence", "Don't be late/"},
    };
    for (const BadSource& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " + " + c.append);
        test::TempFolder folder;
        const QString data = folder.file(QStringLiteral("data"));
        QDir().mkpath(data);
        // Each case spoils a fresh copy, so the real source data stays unchanged and no case sees
        // the damage of another.
        for (const QString& name : QDir(SourceDataPath()).entryList(QDir::Files)) {
            ASSERT_TRUE(
                QFile::copy(QDir(SourceDataPath()).filePath(name), QDir(data).filePath(name)));
        }
        QFile file(QDir(data).filePath(QString::fromLatin1(c.file)));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray text = file.readAll();
        if (c.replace) {
            // If the source data is edited and the text is no longer there, the case stops here;
            // otherwise the generator would run on unspoilt data.
            ASSERT_TRUE(text.contains(c.append));
            text.replace(c.append, c.replace);
        } else {
            // The leading newline keeps the added entry on its own line even if the file does not
            // end with one.
            text += QByteArray("\n") + c.append + "\n";
        }
        // Truncating also moves the file position back to 0, since it lay beyond the new end after
        // readAll(), so the write starts at the beginning.
        file.resize(0);
        file.write(text);
        file.close();
        folder.write(QStringLiteral("out/app/book/old.db"), "previous content");

        const RunResult result =
            RunGenerator({QStringLiteral("--out"), folder.file(QStringLiteral("out")),
                          QStringLiteral("--data"), data});
        // A crash or timeout gives -1 and gets past this line, but its error text is empty and
        // fails the next check.
        EXPECT_NE(result.exitCode, 0);
        EXPECT_TRUE(result.errors.contains(QString::fromUtf8(c.expected)))
            << result.errors.toStdString();
        // The bad data must be noticed before the old installation folder is touched.
        EXPECT_EQ(folder.read(QStringLiteral("out/app/book/old.db")),
                  QByteArray("previous content"));
    }
}

TEST(ContentGeneratorSource, ReportsTheLineOfTheBadEntry) {
    test::TempFolder folder;
    folder.write(QStringLiteral("dictionary.txt"),
                 "# words\n\napple | n. | ˈæpl | ˈæpl | 苹果\npear | n. | peə | 梨\n");
    ContentSource source;
    QString error;
    EXPECT_FALSE(LoadContentSource(folder.path(), &source, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("dictionary.txt:4: "))) << error.toStdString();
}

}  // namespace
}  // namespace vobi
