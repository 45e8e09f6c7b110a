/*
 * Drives HardWordStore against real database files under temporary folders and checks the outcome
 * from outside with raw SQL, profile reads and the error log. The fixture prepares a signed-in
 * user, a small dictionary and a book.ini that names the word file. Most tests then call Open,
 * which settles the paths and the table, before they add, remove, import or export words. The
 * upload flag, the migration flag and the transfer file are side effects of those calls, so tests
 * reset or preset them before the step they want to observe.
 */
#include "wordtools/hard_word_store.h"

#include "content/book_selection.h"
#include "content/db_text.h"
#include "content/dictionary.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "settings/settings.h"
#include "tests/content/content_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/wordtools/wordtools_fixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <memory>

namespace vobi {
namespace {

using test::MakeDatabase;
using test::QueryRows;

// Written to book.ini and used by both path helpers, so the user's file and the shared file differ
// only in their folder.
const QString kName = QStringLiteral("NewWord.db");
// Computed once at program start, so comparisons with it assume the date does not change before
// the rows are written.
const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

class HardWordStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders_ = std::make_unique<test::TempAppFolders>();
        // The folder has to exist before book.ini and word.db are put into it.
        QDir().mkpath(BookPath(QString()));
        // Open reads the word file's name from this key, so a test can change it and call Open
        // again.
        WriteProfileString(BookPath(QStringLiteral("book.ini")), QStringLiteral("hardword"),
                           QStringLiteral("newname"), kName);
        test::WriteDictionary(BookPath(QStringLiteral("word.db")));
        LoadDictionaryPaths(dictionary_, BookPath(QString()));
        AppSettings& s = settings_;
        s.configPath = DataPath(QStringLiteral("config.ini"));
        s.loggedIn = true;
        s.userName = QStringLiteral("tom");
        // Marks the takeover of shared words as done; only tests that clear this flag exercise the
        // migration.
        s.hardWordMigrated = true;
        selection_ = BookSelection{};
        selection_.countPath = UserDataPath(QStringLiteral("count.dll"));
        store_ = HardWordStore(dictionary_, selection_);
    }

    // "tom" here must match the userName set in SetUp, because the signed-in user's name is a
    // folder in the path.
    QString userFile() const { return UserDataPath(QStringLiteral("User/tom/")) + kName; }
    QString sharedFile() const { return DataPath(QStringLiteral("book/")) + kName; }
    // A log that cannot be opened reads as an empty string, so a check that some text is absent
    // also passes when nothing was logged. The text is decoded from the ANSI code page before the
    // Chinese messages are searched for.
    QString errorLog() const {
        QFile f(HardWordStore::ErrorLogPath());
        return f.open(QIODevice::ReadOnly) ? FromAnsi(f.readAll()) : QString();
    }
    // Columns are joined with "|". Numbers carry a leading "#" and an empty column shows as
    // nothing, so "apple|2024-02-29|#12|#0" also tells that 12 is held as a number.
    QStringList rows() const {
        return QueryRows(userFile(), QStringLiteral("select * from hardword"));
    }
    // The default of -1 keeps a flag that was never written apart from a written 0.
    int canUpload() const {
        return GetProfileInt(selection_.countPath, QStringLiteral("book"),
                             QStringLiteral("CanUpData"), -1);
    }
    // Builds the shared file with the store's own create statement, so both files have the same
    // columns. A failing ASSERT in here ends only this helper, not the test that called it.
    void MakeShared(const QStringList& inserts) {
        QStringList statements{QString::fromUtf8(HardWordStore::kCreateTable)};
        statements += inserts;
        ASSERT_TRUE(MakeDatabase(sharedFile(), statements));
    }

    // Declared first and therefore destroyed last, after the store and the other members that work
    // on files in these folders.
    std::unique_ptr<test::TempAppFolders> folders_;
    AppSettings settings_;
    DictionaryStore dictionary_;
    BookSelection selection_;
    // The initialiser uses dictionary_ and selection_, so both must stay declared above it.
    HardWordStore store_{dictionary_, selection_};
};

TEST_F(HardWordStoreTest, FirstOpenCreatesTheTableAndSetsTheFlag) {
    // There is no shared file in this test, so the migration has nothing to take over and must
    // still be recorded as done.
    settings_.hardWordMigrated = false;
    store_.Open(settings_);
    EXPECT_EQ(store_.userFile, userFile());
    EXPECT_EQ(store_.sharedFile, sharedFile());
    // The engine keeps the statement as given, except for upper-casing its first words and
    // dropping the ";".
    QString create = QString::fromUtf8(HardWordStore::kCreateTable);
    create.chop(1);
    // Twelve is the length of "create table", so this relies on kCreateTable starting with those
    // two words and a single blank.
    create.replace(0, 12, QStringLiteral("CREATE TABLE"));
    EXPECT_EQ(QueryRows(userFile(), QStringLiteral("select sql from sqlite_master where "
                                                   "type='table'")),
              QStringList{create});
    // Zero means a readable table without rows; an unusable file would give -1.
    EXPECT_EQ(store_.CountWords(userFile()), 0);
    // The flag has to change both in the settings object and in config.ini, or the next start
    // would migrate again.
    EXPECT_TRUE(settings_.hardWordMigrated);
    EXPECT_EQ(GetProfileInt(settings_.configPath, QStringLiteral("window"),
                            QStringLiteral("MWChange"), 0),
              1);
}

TEST_F(HardWordStoreTest, VisitorsAndUnusableNamesUseTheBookFolder) {
    // Three ways to have no folder of one's own: not signed in despite a good name, a name that
    // climbs out of its folder, and an empty name.
    for (const auto& [loggedIn, name] :
         {std::pair{false, QStringLiteral("tom")}, std::pair{true, QStringLiteral("../x")},
          std::pair{true, QString()}}) {
        settings_.loggedIn = loggedIn;
        settings_.userName = name;
        store_.Open(settings_);
        EXPECT_EQ(store_.userFolder, UserDataPath(QStringLiteral("book/"))) << name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(store_.userFile));
    }
}

TEST_F(HardWordStoreTest, NoUsableFileNameLeavesTheStoreClosed) {
    // A name with any folder part is refused, whether it climbs up or goes down, and so is an
    // empty one. Open then leaves userFile empty, and the later calls report failure instead of
    // creating a file somewhere.
    for (const QString& name :
         {QStringLiteral("../evil.db"), QStringLiteral("a/b.db"), QString()}) {
        WriteProfileString(BookPath(QStringLiteral("book.ini")), QStringLiteral("hardword"),
                           QStringLiteral("newname"), name);
        store_.Open(settings_);
        EXPECT_TRUE(store_.userFile.isEmpty());
        EXPECT_FALSE(store_.SetHardWord(false, QStringLiteral("apple"), 0));
        EXPECT_EQ(store_.CountWords(store_.userFile), -1);
    }
    EXPECT_FALSE(QFileInfo::exists(UserDataPath(QStringLiteral("evil.db"))));
}

TEST_F(HardWordStoreTest, MigrationTakesOverTheSharedWordsOnce) {
    settings_.hardWordMigrated = false;
    // Each row covers one case. APPLE comes over as "apple" and loses its 12, the row without a
    // date is left out, the backtick in don`t stays, and zzz is kept although an import would drop
    // it as unknown to the dictionary.
    MakeShared({QStringLiteral("insert into hardword values('APPLE','2015-06-08','12','0')"),
                QStringLiteral("insert into hardword values('x',NULL,'','0')"),
                QStringLiteral("insert into hardword values('don`t','2015-06-09','','0')"),
                QStringLiteral("insert into hardword values('zzz','2015-06-10','','0')")});
    // An existing (empty) user file is not replaced by the shared one.
    QDir().mkpath(UserDataPath(QStringLiteral("User/tom")));
    // The temporary QFile creates an empty file and closes it at the end of the statement, before
    // the store opens it.
    QFile(userFile()).open(QIODevice::WriteOnly);

    store_.Open(settings_);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("apple|2015-06-08||#0"),
                                   QStringLiteral("don`t|2015-06-09||#0"),
                                   QStringLiteral("zzz|2015-06-10||#0")}));
    const QString transfer = DataPath(QStringLiteral("book/MyWord.txt"));
    // All four shared rows are counted, including the one without a date that does not reach the
    // user's table.
    EXPECT_EQ(GetProfileInt(transfer, QStringLiteral("OldWord"), QStringLiteral("AllNum"), 0), 4);
    // The transfer file keeps the shared spelling APPLE, while the table holds "apple".
    EXPECT_EQ(GetProfileString(transfer, QStringLiteral("OldWord"), QStringLiteral("Word1")),
              QStringLiteral("APPLE"));
    // The row without a date uses up number 2 but leaves no word under it.
    EXPECT_TRUE(
        GetProfileString(transfer, QStringLiteral("OldWord"), QStringLiteral("Word2")).isEmpty());
    EXPECT_TRUE(errorLog().contains(QStringLiteral("新生词本添加单词成功")));
    EXPECT_TRUE(settings_.hardWordMigrated);

    // The flag keeps a second start from taking the words over again.
    store_.SetHardWord(true, QStringLiteral("zzz"), 0);
    // Removing zzz leaves two of the three words. A second takeover would bring it back and make
    // the count 3.
    store_.Open(settings_);
    EXPECT_EQ(store_.CountWords(userFile()), 2);
}

TEST_F(HardWordStoreTest, SharedFileSeedsANewUser) {
    // The migration flag is already set here, so the row arrives because the user has no file yet,
    // not through the migration.
    MakeShared({QStringLiteral("insert into hardword values('cat','2015-06-08','','0')")});
    store_.Open(settings_);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("cat|2015-06-08||#0")});
    EXPECT_EQ(store_.userWordCount, 1);
}

TEST_F(HardWordStoreTest, UnusableUserFileIsRebuiltWithoutLosingTheSharedWords) {
    MakeShared({QStringLiteral("insert into hardword values('cat','2015-06-08','','0')"),
                QStringLiteral("insert into hardword values('ice','2015-06-09','','0')")});
    QDir().mkpath(UserDataPath(QStringLiteral("User/tom")));
    {
        // The inner block closes the file, so its bytes are on disk before Open looks at it.
        QFile f(userFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));  // not a database
    }
    store_.Open(settings_);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("cat|2015-06-08||#0"),
                                   QStringLiteral("ice|2015-06-09||#0")}));
    // The count has to come from the rebuilt file, not from the failed first look at the unusable
    // one.
    EXPECT_EQ(store_.userWordCount, 2);
}

TEST_F(HardWordStoreTest, JournalLeftByAKilledWriteIsRolledBack) {
    store_.Open(settings_);
    ASSERT_TRUE(store_.SetHardWord(false, QStringLiteral("cat"), 12));
    ASSERT_TRUE(store_.SetHardWord(false, QStringLiteral("dog"), 12));
    const QStringList before = rows();
    // Leaves the database and its journal as a process killed in the middle of an insert would.
    // The next open has to undo that insert, so the rows must equal those saved in "before".
    ASSERT_TRUE(test::MakeHotJournal(userFile(), "INSERT INTO hardword VALUES(?1,'d','',0)"));

    // A new store stands for a restarted program, with nothing remembered from the first one.
    store_ = HardWordStore(dictionary_, selection_);
    store_.Open(settings_);
    EXPECT_EQ(store_.userWordCount, 2);
    EXPECT_EQ(store_.CountWords(userFile()), 2);
    EXPECT_EQ(rows(), before);
    EXPECT_FALSE(QFileInfo::exists(userFile() + QStringLiteral("-journal")));
    // This message would mean that Open took the database for an empty one and tried to create the
    // table again.
    EXPECT_FALSE(errorLog().contains(QStringLiteral("already exists"))) << errorLog().toStdString();
    EXPECT_TRUE(store_.CheckDb(userFile(), QStringLiteral("CAT")));
}

TEST_F(HardWordStoreTest, EmptyUserFileWithoutSharedFileGetsTheTable) {
    QDir().mkpath(UserDataPath(QStringLiteral("User/tom")));
    QFile(userFile()).open(QIODevice::WriteOnly);
    store_.Open(settings_);
    // userWordCount holds the count taken before the table was created, hence -1; counting again
    // afterwards gives 0.
    EXPECT_EQ(store_.userWordCount, -1);
    EXPECT_EQ(store_.CountWords(userFile()), 0);
}

TEST_F(HardWordStoreTest, AddedWordsTakeTheClocksDate) {
    // Just before midnight of a leap day: the date is the clock's, not the machine's.
    store_ = HardWordStore(dictionary_, selection_,
                           [] { return QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)); });
    store_.Open(settings_);
    EXPECT_TRUE(store_.SetHardWord(false, QStringLiteral("apple"), 12));
    // The date column follows the injected clock even though the machine's date differs, and the
    // given 12 lands in the third column.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("apple|2024-02-29|#12|#0")});
}

TEST_F(HardWordStoreTest, KeyCaseRulesLibIdAndUploadFlag) {
    store_.Open(settings_);
    // The flag is cleared before each step, so a 1 read afterwards can only come from that step.
    selection_.WriteCanUpload(false);
    EXPECT_TRUE(store_.SetHardWord(false, QStringLiteral("apple"), 12));
    EXPECT_EQ(canUpload(), 1);
    selection_.WriteCanUpload(false);
    EXPECT_TRUE(
        store_.SetHardWord(false, QStringLiteral("Apple"), 0));  // the key is case-sensitive
    // A library id of 12 is stored as a number, while 0 means none and leaves the column empty.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("apple|%1|#12|#0").arg(kToday),
                                   QStringLiteral("Apple|%1||#0").arg(kToday)}));
    EXPECT_EQ(canUpload(), 1);

    selection_.WriteCanUpload(false);
    // Adding an existing key still returns true, but it changes no row, leaves the upload flag at
    // 0 and only writes a message to the log.
    EXPECT_TRUE(store_.SetHardWord(false, QStringLiteral("apple"), 3));  // already there
    EXPECT_EQ(canUpload(), 0);
    EXPECT_TRUE(errorLog().contains(QStringLiteral("加入单词错误信息")));

    // Lookups and removals ignore case although the key does not. "APPLE" therefore matches both
    // "apple" and "Apple", giving a count of 2, and one removal takes both away.
    EXPECT_TRUE(store_.CheckDb(userFile(), QStringLiteral("APPLE")));
    EXPECT_EQ(store_.CountMatches(userFile(), QStringLiteral("APPLE")), 2);
    EXPECT_TRUE(store_.SetHardWord(true, QStringLiteral("APPLE"), 0));
    EXPECT_EQ(store_.CountWords(userFile()), 0);
    EXPECT_EQ(canUpload(), 1);

    store_.SetHardWord(false, QStringLiteral("cat"), 0);
    selection_.WriteCanUpload(false);
    // Removal from the book ignores case in the same way and also asks for an upload.
    EXPECT_TRUE(store_.RemoveFromBook(QStringLiteral("CAT")));
    EXPECT_EQ(store_.CountWords(userFile()), 0);
    EXPECT_EQ(canUpload(), 1);
}

TEST_F(HardWordStoreTest, ApostrophesKeepTheirStoredForm) {
    store_.Open(settings_);
    store_.SetHardWord(false, QStringLiteral("don`t"), 0);
    QStringList words, dates;
    // LoadAll turns the stored backtick into an apostrophe, while LoadWords and ExportWords pass
    // on the stored form.
    EXPECT_TRUE(store_.LoadAll(userFile(), words, dates));
    EXPECT_EQ(words, QStringList{QStringLiteral("don't")});
    EXPECT_EQ(dates, QStringList{kToday});
    // The list still holds the word from LoadAll; one entry afterwards shows that LoadWords
    // replaces the contents instead of appending.
    EXPECT_TRUE(store_.LoadWords(userFile(), words));
    EXPECT_EQ(words, QStringList{QStringLiteral("don`t")});
    test::TempFolder out;
    ASSERT_TRUE(store_.ExportWords(out.file(QStringLiteral("words.txt"))));
    EXPECT_EQ(out.read(QStringLiteral("words.txt")), QByteArray("don`t\r\n"));
}

TEST_F(HardWordStoreTest, StatementsCannotBeInjected) {
    store_.Open(settings_);
    // Quotes, comment marks and wildcards must be stored as plain characters and come back
    // unchanged. The apostrophes stay as well, so SetHardWord itself does not convert them to
    // backticks.
    const QStringList hostile{QStringLiteral("x'); drop table hardword; --"),
                              QStringLiteral("' OR '1'='1"), QStringLiteral("a\"b;%_")};
    for (const QString& word : hostile) {
        EXPECT_TRUE(store_.SetHardWord(false, word, 0));
    }
    QStringList words;
    store_.LoadWords(userFile(), words);
    EXPECT_EQ(words, hostile);
    // If the text became part of the statement, this condition would be true for every row and the
    // word would be found.
    EXPECT_FALSE(store_.CheckDb(userFile(), QStringLiteral("' OR 1=1 --")));
    EXPECT_EQ(store_.CountMatches(userFile(), QStringLiteral("x' OR '1'='1")), 0);
    store_.SetHardWord(true, QStringLiteral("' OR '1'='1' --"), 0);
    // As a wildcard "%" would match all three words; taken literally it matches none, so the count
    // stays at 3.
    store_.RemoveFromBook(QStringLiteral("%"));
    EXPECT_EQ(store_.CountWords(userFile()), 3);
    EXPECT_TRUE(store_.CheckDb(userFile(), QStringLiteral("A\"B;%_")));
}

TEST_F(HardWordStoreTest, MissingAndTablelessFiles) {
    const QString missing = UserDataPath(QStringLiteral("nothing.db"));
    // The store is not opened in this test, as these calls work on the path they are given.
    // CountWords gives -1 for both files, but CountMatches gives 0 for a file that does not exist
    // and -1 for one without the table.
    EXPECT_EQ(store_.CountWords(missing), -1);
    EXPECT_EQ(store_.CountMatches(missing, QStringLiteral("a")), 0);
    EXPECT_FALSE(QFileInfo::exists(missing));  // asking creates nothing

    const QString bare = UserDataPath(QStringLiteral("bare.db"));
    ASSERT_TRUE(MakeDatabase(bare, {QStringLiteral("create table other(x)")}));
    EXPECT_EQ(store_.CountWords(bare), -1);
    EXPECT_EQ(store_.CountMatches(bare, QStringLiteral("a")), -1);
    // Without a call to Open the log path is set by hand, before the calls whose messages are read
    // back.
    store_.errorLogPath = HardWordStore::ErrorLogPath();
    EXPECT_FALSE(store_.CheckDb(missing, QStringLiteral("a")));
    EXPECT_FALSE(store_.CheckDb(bare, QStringLiteral("a")));
    const QString log = errorLog();
    // A failed open and a failed query log different messages, and only the second is followed by
    // a reason.
    EXPECT_TRUE(log.contains(QStringLiteral("CheckDb Open Error \r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("CheckDb Seach Error\r\n错误原因:")));
    QStringList words, dates;
    EXPECT_FALSE(store_.LoadAll(missing, words, dates));
}

TEST_F(HardWordStoreTest, ImportSplitsPhrasesAndTakesTheDictionarySpelling) {
    store_.Open(settings_);
    store_.SetHardWord(false, QStringLiteral("cat"), 0);
    selection_.WriteCanUpload(false);
    test::TempFolder in;
    // The phrase becomes "ice" and "cream", APPLE and DON'T take the dictionary's spelling, and
    // the blank line, the repeats, the unknown zzz and the existing cat add nothing. That leaves
    // four new words after cat, in file order. The last line ends in a bare line feed to cover
    // that ending too.
    const QString file =
        in.write(QStringLiteral("in.txt"),
                 "ice cream\r\nAPPLE\r\n\r\napple\r\nzzz\r\nzzz\r\ncat\r\nDON'T\n");
    EXPECT_TRUE(store_.ImportWords(file));
    QStringList words;
    store_.LoadWords(userFile(), words);
    EXPECT_EQ(words,
              (QStringList{QStringLiteral("cat"), QStringLiteral("ice"), QStringLiteral("cream"),
                           QStringLiteral("apple"), QStringLiteral("don`t")}));
    // Imported words get today's date and no library id.
    EXPECT_EQ(QueryRows(userFile(), QStringLiteral("select LibID, AddDate from hardword where "
                                                   "Word='ice'")),
              QStringList{QStringLiteral("|") + kToday});
    EXPECT_EQ(canUpload(), 0);               // imports do not ask for an upload
    // The result tells whether at least one word was added, not whether the file could be read.
    EXPECT_FALSE(store_.ImportWords(file));  // nothing new: every word is there already
    EXPECT_FALSE(store_.ImportWords(in.write(QStringLiteral("unknown.txt"), "zzz qqq\r\n")));
    EXPECT_FALSE(store_.ImportWords(in.file(QStringLiteral("missing.txt"))));
}

TEST_F(HardWordStoreTest, ExportedFilesImportAgainInEitherEncoding) {
    // Import drops words the dictionary lacks, so café needs an entry before it can make the round
    // trip.
    MakeDatabase(BookPath(QStringLiteral("word.db")),
                 {QStringLiteral("CREATE TABLE word(Word TEXT, UK TEXT, US TEXT, Meaning TEXT)"),
                  QStringLiteral("INSERT INTO word VALUES('café','a','b','咖啡馆')"),
                  QStringLiteral("INSERT INTO word VALUES('apple','a','b','苹果')")});
    store_.Open(settings_);
    store_.SetHardWord(false, QStringLiteral("café"), 0);
    store_.SetHardWord(false, QStringLiteral("apple"), 0);
    test::TempFolder out;
    const QString exported = out.file(QStringLiteral("out.txt"));
    ASSERT_TRUE(store_.ExportWords(exported));
    // The export is UTF-8 without a byte order mark, with é as two bytes and each line ended by CR
    // LF.
    EXPECT_EQ(out.read(QStringLiteral("out.txt")), QByteArray("caf\xC3\xA9\r\napple\r\n"));

    const QString ansi = out.write(QStringLiteral("ansi.txt"), ToAnsi(QStringLiteral("café\r\n")));
    // If both encodings gave the same bytes for é, the second file would test nothing new.
    ASSERT_NE(ToAnsi(QStringLiteral("café")), QStringLiteral("café").toUtf8());
    for (const QString& file : {exported, ansi}) {
        // Both words are removed before each import, so finding café afterwards proves that this
        // file's encoding was read correctly.
        store_.SetHardWord(true, QStringLiteral("café"), 0);
        store_.SetHardWord(true, QStringLiteral("apple"), 0);
        ASSERT_EQ(store_.CountWords(userFile()), 0);
        EXPECT_TRUE(store_.ImportWords(file));
        EXPECT_TRUE(store_.CheckDb(userFile(), QStringLiteral("café"))) << file.toStdString();
    }
}

// The book's rows read their entries together; each must be what LookUpWord finds alone.
TEST_F(HardWordStoreTest, BookRowsReadWhatLookUpWordFinds) {
    const QString file = BookPath(QStringLiteral("rows.db"));
    ASSERT_TRUE(MakeDatabase(
        file, {QStringLiteral("CREATE TABLE word(Word TEXT, UK TEXT, US TEXT, Meaning TEXT)"),
               QStringLiteral("INSERT INTO word VALUES('Apple','英 a','美 b','n. 苹果&n. 苹果树')"),
               QStringLiteral("INSERT INTO word VALUES('don`t','英 c','美 d','不要')"),
               QStringLiteral("INSERT INTO word VALUES('pear',NULL,NULL,NULL)")}));
    // Covers a match in another case, twice for the same entry, an apostrophe that is stored as a
    // backtick, a word without an entry, and an entry whose other columns are NULL.
    const QStringList words{QStringLiteral("apple"), QStringLiteral("don't"),
                            QStringLiteral("kiwi"), QStringLiteral("pear"),
                            QStringLiteral("APPLE")};
    const std::vector<BookRowEntry> rows = LookUpBookRows(file, words);
    // One row per word, in the same order, is what allows indexing by the word's position below.
    ASSERT_EQ(rows.size(), 5u);
    DictionaryStore alone;
    alone.dictionaryPath = file;
    for (int i = 0; i < words.size(); ++i) {
        const BookRowEntry& row = rows[static_cast<std::size_t>(i)];
        // LookUpWord is handed the converted key, whereas LookUpBookRows got the words as
        // displayed and has to match don't to don`t itself.
        const bool known = alone.LookUpWord(WordToKey(words[i]));
        EXPECT_EQ(row.known, known) << words[i].toStdString();
        EXPECT_EQ(row.americanPhonetic, known ? alone.entryAmericanPhonetic : QString());
        EXPECT_EQ(row.meaning, known ? alone.entryMeaning : QString());
    }
    // Fixed expectations, because the loop alone would also pass if both ways of looking up found
    // nothing.
    EXPECT_EQ(rows[1].americanPhonetic, QStringLiteral("美 d"));
    EXPECT_FALSE(rows[2].known);
    // An unreadable dictionary still yields five rows, all unknown, so callers can index the
    // result without checking the file first.
    for (const QString& unreadable : {BookPath(QStringLiteral("missing.db")), QString()}) {
        const std::vector<BookRowEntry> none = LookUpBookRows(unreadable, words);
        ASSERT_EQ(none.size(), 5u);
        EXPECT_TRUE(std::none_of(none.begin(), none.end(), [](const auto& r) { return r.known; }));
    }
    EXPECT_FALSE(QFileInfo::exists(BookPath(QStringLiteral("missing.db"))));
}

TEST_F(HardWordStoreTest, EmptyBookExportsNothing) {
    store_.Open(settings_);
    test::TempFolder out;
    // With no words to write, the export reports failure and does not leave an empty file behind.
    EXPECT_FALSE(store_.ExportWords(out.file(QStringLiteral("x.txt"))));
    EXPECT_FALSE(QFileInfo::exists(out.file(QStringLiteral("x.txt"))));
}

TEST_F(HardWordStoreTest, ErrorLogLeavesAReadOnlyInstallation) {
    EXPECT_EQ(HardWordStore::ErrorLogPath(), AppPath(QStringLiteral("Error.txt")));
    // Root can write regardless of the permission bits, so the fallback below would not be taken.
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    // The path is asked for while the folder is read-only, and the permissions are restored before
    // the comparison so that the temporary folder can be deleted again.
    QFile::setPermissions(ApplicationFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString path = HardWordStore::ErrorLogPath();
    QFile::setPermissions(ApplicationFolder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(path, UserDataPath(QStringLiteral("Error.txt")));
}

}  // namespace
}  // namespace vobi
