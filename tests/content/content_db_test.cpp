/*
 * Checks that the catalog, book and dictionary readers return the expected rows from a small set
 * of SQLite files, and that unknown or missing input gives false or an empty value. SetUp builds a
 * new folder of databases for each fixture test, so one test can rename or damage files without
 * affecting the next. A series name leads to a table and then to a book id, and that id names the
 * book file, as 12 does for 12.db. Volume names have a shown form and a form stored through
 * EscapeDbText, and passing the wrong one finds no rows.
 */
#include "content/content_db.h"
#include "content/db_text.h"
#include "content/dictionary.h"
#include "content/sqlite_query.h"
#include "tests/content/content_fixture.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace vobi {
namespace {

const QString kUp = QStringLiteral("三年级上册");
const QString kDown = QStringLiteral("三年级下册");
// Pasted between quotes into a condition such as SME = '...', this would give SME = 'x' OR
// '1'='1', which is true for every row. Bound as a value it is just an unknown name, so the tests
// expect no result.
const QString kInjection = QStringLiteral("x' OR '1'='1");

// The expected values in these tests repeat the rows written by test::BuildContentFolder, so a
// change to that data has to be matched here.
class ContentDbTest : public ::testing::Test {
protected:
    // folder_ is a subfolder of the temporary folder, which leaves room beside it for paths that
    // must not exist and for the renamed copy.
    void SetUp() override {
        folder_ = temp_.path() + QStringLiteral("/book");
        test::BuildContentFolder(folder_);
    }
    CatalogDatabase Catalog() const { return CatalogDatabase(folder_); }
    BookDatabase Book(const QString& name) const { return BookDatabase(name, folder_); }

    test::TempFolder temp_;
    QString folder_;
};

TEST_F(ContentDbTest, CatalogListsSeriesBooksAndIds) {
    CatalogDatabase catalog = Catalog();
    // The entry put in beforehand shows that ListCatalogs appends to the caller's list and does
    // not replace it. The rows then follow in the order they were inserted.
    QStringList series{QStringLiteral("kept")};
    EXPECT_TRUE(catalog.ListCatalogs(series));
    EXPECT_EQ(series, (QStringList{QStringLiteral("kept"), QStringLiteral("人教版"),
                                   QStringLiteral("Oxford"), QStringLiteral("Hostile"),
                                   QStringLiteral("Ghost")}));
    // SQLITE_DONE means that stepping reached the end of the rows, so the list was not cut short
    // by an error.
    EXPECT_EQ(catalog.lastResult(), SQLITE_DONE);

    EXPECT_EQ(catalog.GetCatalogTable(QStringLiteral("人教版")), QStringLiteral("pep"));
    QStringList books;
    EXPECT_TRUE(catalog.ListBooks(QStringLiteral("人教版"), books));
    EXPECT_EQ(books, (QStringList{QStringLiteral("Book 1"), QStringLiteral("三年级起点")}));
    // The fixture stores this book as Book|201, where |20 stands for the space and the 1 belongs
    // to the name. The lookup is given the shown form, Book 1, and still has to find the row.
    EXPECT_EQ(catalog.GetBookId(QStringLiteral("人教版"), QStringLiteral("Book 1")),
              QStringLiteral("12"));
    EXPECT_EQ(catalog.GetBookId(QStringLiteral("人教版"), QStringLiteral("三年级起点")),
              QStringLiteral("13"));
    EXPECT_EQ(catalog.GetBookId(QStringLiteral("Oxford"), QStringLiteral("Starter")),
              QStringLiteral("20"));
    // Book 1 exists only under the other series, so an id lookup must stay within the table of the
    // series it was given.
    EXPECT_EQ(catalog.GetBookId(QStringLiteral("Oxford"), QStringLiteral("Book 1")), QString());
}

TEST_F(ContentDbTest, CatalogFindsNothingForUnknownHostileOrBrokenSeries) {
    CatalogDatabase catalog = Catalog();
    struct Case {
        QString series;
        QString book;
    };
    const Case cases[] = {
        {QStringLiteral("Nowhere"), QStringLiteral("Book 1")},  // not in root
        {kInjection, QStringLiteral("Book 1")},                 // would match every row if pasted
        {QStringLiteral("Hostile"), QStringLiteral("Book 1")},  // table name holds SQL
        {QStringLiteral("Ghost"), QStringLiteral("Book 1")},    // table missing
        {QStringLiteral("人教版"), kInjection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.series.toStdString() + " / " + c.book.toStdString());
        QStringList books;
        // The last case pairs a real series with an unknown book. ListBooks would succeed for that
        // series, so only the id lookup is checked there.
        if (c.book == QStringLiteral("Book 1")) {
            EXPECT_FALSE(catalog.ListBooks(c.series, books));
            EXPECT_TRUE(books.isEmpty());
        }
        EXPECT_EQ(catalog.GetBookId(c.series, c.book), QString());
    }
    EXPECT_EQ(catalog.GetCatalogTable(kInjection), QString());
    // The hostile table name never ran: root is still there.
    QStringList series;
    EXPECT_TRUE(catalog.ListCatalogs(series));
    EXPECT_EQ(series.size(), 4);
}

TEST(ContentTableName, OnlyLettersDigitsAndUnderscore) {
    // 2013 passes although a bare SQL identifier cannot start with a digit, so a name accepted
    // here may still need quoting inside a statement.
    for (const char* ok : {"pep", "PEP_3", "_x", "2013"}) {
        EXPECT_TRUE(IsValidTableName(QString::fromLatin1(ok))) << ok;
    }
    // The empty name is refused, and so is 人教, which shows that letters here do not include
    // Chinese characters. The other entries bring in spaces, quotes, brackets or punctuation that
    // could end or alter a table name in SQL.
    for (const char16_t* bad :
         {u"", u"pep root", u"pep;", u"pe\"p", u"pep'", u"[pep]", u"人教", u"a-b", u"a.b"}) {
        EXPECT_FALSE(IsValidTableName(QString::fromUtf16(bad)));
    }
}

TEST_F(ContentDbTest, BookVolumesAndUnitCounts) {
    BookDatabase book = Book(QStringLiteral("12"));
    QStringList names;
    QList<int> counts;
    EXPECT_TRUE(book.ListVolumes(names, &counts));
    EXPECT_EQ(names, (QStringList{kUp, kDown, QStringLiteral("Starter")}));
    // The counts line up with the names by position: 三年级上册 has 2 units, the other two volumes have
    // 1 each.
    EXPECT_EQ(counts, (QList<int>{2, 1, 1}));
    QStringList namesOnly;
    EXPECT_TRUE(book.ListVolumes(namesOnly));
    EXPECT_EQ(namesOnly, names);

    // The unit count takes the name as shown and escapes it like the stored column.
    EXPECT_EQ(book.GetUnitCount(kUp), 2);
    EXPECT_EQ(book.GetUnitCount(QStringLiteral("Starter")), 1);
    // An already escaped name would be escaped a second time, and the result no longer equals the
    // stored text, so the count is 0.
    EXPECT_EQ(book.GetUnitCount(EscapeDbText(kUp)), 0);
    EXPECT_EQ(book.GetUnitCount(kInjection), 0);
    EXPECT_EQ(Book(QStringLiteral("13")).GetUnitCount(QStringLiteral("Unit A")), 3);
}

TEST_F(ContentDbTest, UnitWordListsUseTheStoredVolumeName) {
    BookDatabase book = Book(QStringLiteral("12"));
    // The word list calls take the stored form of the volume name, unlike GetUnitCount, so it is
    // escaped once here and reused.
    const QString up = EscapeDbText(kUp);

    QStringList words;
    EXPECT_TRUE(book.ListUnitWords(up, 1, words));
    // The file holds don`t with a backtick. ListUnitWords turns it into an apostrophe, while
    // ListAllWords and ListVolumeWords below return the backtick as stored.
    EXPECT_EQ(words, (QStringList{QStringLiteral("apple"), QStringLiteral("don't")}));
    words = {QStringLiteral("kept")};
    EXPECT_TRUE(book.ListUnitWords(up, 2, words));
    EXPECT_EQ(words, (QStringList{QStringLiteral("kept"), QStringLiteral("pen")}));

    QStringList none;
    // Unit 3 does not exist in this volume. Finding no rows counts as false, the same answer as
    // for an unknown volume, and the list stays empty.
    EXPECT_FALSE(book.ListUnitWords(up, 3, none));
    EXPECT_FALSE(book.ListUnitWords(kInjection, 1, none));
    EXPECT_FALSE(book.ListVolumeWords(kInjection, none));
    EXPECT_TRUE(none.isEmpty());

    QStringList all;
    EXPECT_TRUE(book.ListAllWords(all));
    // Ice cream with a capital letter comes from the Format column, since the Word column of that
    // row holds ice cream.
    EXPECT_EQ(all,
              (QStringList{QStringLiteral("apple"), QStringLiteral("don`t"), QStringLiteral("pen"),
                           QStringLiteral("Ice cream"), QStringLiteral("cat")}));
    QStringList volume;
    EXPECT_TRUE(book.ListVolumeWords(up, volume));
    EXPECT_EQ(volume, (QStringList{QStringLiteral("apple"), QStringLiteral("don`t"),
                                   QStringLiteral("pen")}));
}

TEST_F(ContentDbTest, ListeningRowsReadTheItemText) {
    BookDatabase listening = BookDatabase::ForListening(12, folder_);
    EXPECT_EQ(listening.name(), QStringLiteral("12L"));
    const QString up = EscapeDbText(kUp);
    QStringList words;
    QStringList texts;
    EXPECT_TRUE(listening.ListUnitRows(up, 1, words, texts));
    // Here too the stored backtick comes back as an apostrophe: let`s go is read as let's go.
    EXPECT_EQ(words, (QStringList{QStringLiteral("apple"), QStringLiteral("let's go")}));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("I like apples."), QStringLiteral("Let's go!")}));

    // A number stored in the text column reads as its text.
    QStringList unit2Words;
    QStringList unit2Texts;
    EXPECT_TRUE(listening.ListUnitRows(up, 2, unit2Words, unit2Texts));
    EXPECT_EQ(unit2Texts, QStringList{QStringLiteral("42")});

    QStringList only;
    EXPECT_TRUE(listening.ListUnitRowWords(up, 1, only));
    EXPECT_EQ(only, words);
    QStringList none;
    EXPECT_FALSE(listening.ListUnitRowWords(kInjection, 1, none));
}

TEST_F(ContentDbTest, BookWordRowByWord) {
    BookDatabase book = Book(QStringLiteral("12"));
    BookWordRow row;
    // The apostrophe spelling and the backtick spelling must both find the row stored as don`t.
    // The text that comes back keeps its backtick.
    ASSERT_TRUE(book.GetBookWord(QStringLiteral("don't"), &row));
    EXPECT_EQ(row.text, QStringLiteral("note don`t"));
    EXPECT_EQ(row.number, 7);
    EXPECT_EQ(row.meaning, QStringLiteral("不要&别"));
    EXPECT_EQ(row.extra[0], QStringLiteral("c6"));
    EXPECT_EQ(row.extra[3], QStringLiteral("c9"));
    // A null row pointer is accepted, which lets a caller ask only whether the word exists.
    EXPECT_TRUE(book.GetBookWord(QStringLiteral("don`t"), nullptr));

    BookWordRow untouched;
    untouched.meaning = QStringLiteral("before");
    // A failed lookup must not write to the row, so the meaning set beforehand has to survive both
    // calls.
    EXPECT_FALSE(book.GetBookWord(QStringLiteral("banana"), &untouched));
    EXPECT_FALSE(book.GetBookWord(kInjection, &untouched));
    EXPECT_EQ(untouched.meaning, QStringLiteral("before"));
}

TEST_F(ContentDbTest, MissingFilesAndTablesGiveEmptyResultsAndCreateNothing) {
    BookDatabase missing = Book(QStringLiteral("99"));
    QStringList list;
    QList<int> counts;
    EXPECT_FALSE(missing.ListVolumes(list, &counts));
    EXPECT_EQ(missing.GetUnitCount(kUp), 0);
    EXPECT_FALSE(missing.ListUnitWords(QStringLiteral("x"), 1, list));
    EXPECT_FALSE(missing.ListAllWords(list));
    EXPECT_FALSE(missing.GetBookWord(QStringLiteral("apple"), nullptr));
    EXPECT_NE(missing.lastResult(), SQLITE_OK);
    // SQLite's plain open call creates a file that is missing, so a reader must open without that
    // behaviour or a mere lookup would leave a stray 99.db behind.
    EXPECT_FALSE(QFileInfo::exists(missing.file()));

    // 13.db has no word table.
    BookDatabase noWords = Book(QStringLiteral("13"));
    EXPECT_FALSE(noWords.ListUnitWords(QStringLiteral("Unit|20A"), 1, list));
    EXPECT_FALSE(noWords.GetBookWord(QStringLiteral("apple"), nullptr));
    // Unlike 99.db, this file opens normally. The error comes from the statement, because its
    // table does not exist.
    EXPECT_EQ(noWords.lastResult(), SQLITE_ERROR);
    // The same list went through the failed list calls above, so this one check shows that none of
    // them left an entry in it.
    EXPECT_TRUE(list.isEmpty());

    CatalogDatabase nowhere(temp_.path() + QStringLiteral("/none"));
    EXPECT_FALSE(nowhere.ListCatalogs(list));
    EXPECT_EQ(nowhere.GetBookId(QStringLiteral("人教版"), QStringLiteral("Book 1")), QString());
    EXPECT_FALSE(QFileInfo::exists(nowhere.file()));
    EXPECT_FALSE(QFileInfo::exists(temp_.path() + QStringLiteral("/none")));
}

TEST_F(ContentDbTest, JournalOfAnInterruptedWriteIsRolledBackOnRead) {
    BookDatabase book = Book(QStringLiteral("12"));
    QStringList before;
    ASSERT_TRUE(book.ListAllWords(before));
    // From here the database file holds half-written pages and a journal with the old ones lies
    // beside it, as after a crash in the middle of a transaction.
    ASSERT_TRUE(test::MakeHotJournal(book.file(), "INSERT INTO word(Word) VALUES(?1)"));

    QStringList after;
    // The first read has to restore the old pages. SQLite needs write access to the file and must
    // remove the journal for that, so a connection opened strictly read-only could not pass this
    // test.
    EXPECT_TRUE(book.ListAllWords(after)) << book.lastResult();
    EXPECT_EQ(after, before);
    EXPECT_FALSE(QFileInfo::exists(book.file() + QStringLiteral("-journal")));

    // Reading connections still never write.
    SqlQuery erase(book.file(), "DELETE FROM word");
    ASSERT_TRUE(erase.ok());
    // A DELETE gives no rows whether or not it takes effect, so the second read below is what
    // proves that the words are still there.
    EXPECT_FALSE(erase.next());
    after.clear();
    EXPECT_TRUE(book.ListAllWords(after));
    EXPECT_EQ(after, before);
}

TEST_F(ContentDbTest, FileNamesWithSpacesAndChinese) {
    const QString other = temp_.path() + QStringLiteral("/书 folder");
    // The whole folder moves, so folder_ no longer points at anything after this line and the new
    // path must be passed explicitly.
    ASSERT_TRUE(QDir().rename(folder_, other));
    QStringList names;
    EXPECT_TRUE(BookDatabase(QStringLiteral("12"), other).ListVolumes(names));
}

class DictionaryTest : public ContentDbTest {
protected:
    void SetUp() override {
        // The base SetUp must run first, because it sets folder_ and creates the files that the
        // dictionary paths refer to.
        ContentDbTest::SetUp();
        LoadDictionaryPaths(dictionary_, folder_);
    }
    DictionaryStore dictionary_;
};

TEST_F(DictionaryTest, PathsComeFromTheBookFolder) {
    EXPECT_EQ(dictionary_.dictionaryPath, folder_ + QStringLiteral("/word.db"));
    EXPECT_EQ(dictionary_.sentencesPath, folder_ + QStringLiteral("/liju.db"));
}

TEST_F(DictionaryTest, DictionaryWordPhoneticsAndMeaning) {
    DictionaryStore& dict = dictionary_;
    bool hasBritish = false;
    QString american;
    QString meaning;
    ASSERT_TRUE(dict.GetDictionaryWord(QStringLiteral("don't"), &hasBritish, &american, &meaning));
    EXPECT_TRUE(hasBritish);
    EXPECT_EQ(american, QStringLiteral("doʊnt"));
    EXPECT_EQ(meaning, QStringLiteral("aux. 不要"));

    ASSERT_TRUE(dict.GetDictionaryWord(QStringLiteral("okay"), &hasBritish, nullptr, nullptr));
    EXPECT_FALSE(hasBritish);  // British phonetic "0"

    EXPECT_FALSE(dict.GetDictionaryWord(kInjection, &hasBritish, &american, &meaning));
    // The value from the earlier successful lookup is still there, so a failed lookup leaves the
    // output arguments alone.
    EXPECT_EQ(american, QStringLiteral("doʊnt"));

    EXPECT_EQ(dict.GetDictionaryMeaning(QStringLiteral("apple")), QStringLiteral("n. 苹果"));
    EXPECT_EQ(dict.GetMeaning(QStringLiteral("don't")), QStringLiteral("aux. 不要"));
    EXPECT_EQ(dict.GetMeaning(QStringLiteral("Apple")), QString());  // exact match only
    EXPECT_EQ(dict.GetMeaning(kInjection), QString());
}

TEST_F(DictionaryTest, LookUpCurrentWordFillsEntryAndCurrentWord) {
    DictionaryStore& dict = dictionary_;
    // This lookup ignores case, unlike GetMeaning, which finds nothing for Apple. The entry takes
    // the stored spelling don`t, not the text that was typed.
    ASSERT_TRUE(dict.LookUpCurrentWord(QStringLiteral("DON'T")));  // case-insensitive
    EXPECT_EQ(dict.entryWord, QStringLiteral("don`t"));
    EXPECT_EQ(dict.currentWord.word, QStringLiteral("don`t"));
    EXPECT_EQ(dict.currentWord.britishPhonetic, QStringLiteral("dəʊnt"));
    EXPECT_EQ(dict.currentWord.americanPhonetic, QStringLiteral("doʊnt"));
    EXPECT_EQ(dict.currentWord.meaning, QStringLiteral("aux. 不要"));

    // Not found: entry and current word stay as they were.
    EXPECT_FALSE(dict.LookUpCurrentWord(QStringLiteral("banana")));
    EXPECT_FALSE(dict.LookUpWord(QStringLiteral("' OR 1=1 --")));
    EXPECT_EQ(dict.entryWord, QStringLiteral("don`t"));
    EXPECT_EQ(dict.currentWord.word, QStringLiteral("don`t"));

    // Only the entry changes with LookUpWord.
    ASSERT_TRUE(dict.LookUpWord(QStringLiteral("ice cream")));
    EXPECT_EQ(dict.entryMeaning, QStringLiteral("n. 冰淇淋"));
    EXPECT_EQ(dict.currentWord.word, QStringLiteral("don`t"));
}

TEST_F(DictionaryTest, MissingDictionaryFindsNothing) {
    // Replaces the paths that SetUp loaded, so the lookups below point at a folder that does not
    // exist.
    LoadDictionaryPaths(dictionary_, temp_.path() + QStringLiteral("/none"));
    DictionaryStore& dict = dictionary_;
    EXPECT_FALSE(dict.LookUpCurrentWord(QStringLiteral("apple")));
    EXPECT_EQ(dict.GetMeaning(QStringLiteral("apple")), QString());
    EXPECT_FALSE(dict.GetDictionaryWord(QStringLiteral("apple"), nullptr, nullptr, nullptr));
    EXPECT_FALSE(QFileInfo::exists(dict.dictionaryPath));
    // SQLite treats an empty file name as a request for a temporary database and not as an error,
    // so an empty path is a different case from a missing file and must fail as well.
    dict.dictionaryPath.clear();
    EXPECT_FALSE(dict.LookUpWord(QStringLiteral("apple")));
}

}  // namespace
}  // namespace vobi
