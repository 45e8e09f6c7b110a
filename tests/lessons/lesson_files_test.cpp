/*
 * Exercises two ways of turning stored study material into files for playback. A unit's pages are
 * read from the book's catalogue, checked against the lesson folder, listed for download, and
 * copied one at a time to a private folder under a movie name. The game's data is first built as
 * lines from a GameDataSource and then written as an ANSI file with limited line lengths. The
 * tests work in temporary folders, and the lesson tests write their own catalogue first.
 */
#include "learning/lesson_files.h"
#include "learning/game_data.h"
#include "platform/codepage.h"
#include "platform/profile.h"
#include "tests/support/temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace vobi {
namespace {

class LessonFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const QString catalogue = folders_.dataDir() + "/read/12.dat";
        QDir().mkpath(folders_.dataDir() + "/read");
        // The "name" section maps the volume's title to its folder. The sections below are named
        // by title and unit, and list their pages under the keys 1 to Num.
        WriteProfileString(catalogue, "name", "三年级上册", "v1");
        WriteProfileString(catalogue, "三年级上册-1", "Num", "3");
        WriteProfileString(catalogue, "三年级上册-1", "1", "Lesson_1.dat");
        WriteProfileString(catalogue, "三年级上册-1", "2", "Part_2.dat");
        // A page name that climbs out of the lesson folder, for the path checks in the tests
        // below.
        WriteProfileString(catalogue, "三年级上册-1", "3", "../../escape.dat");
    }
    test::TempAppFolders folders_;
};

TEST_F(LessonFiles, ReadsTheUnitsPagesFromTheCatalogue) {
    const LessonUnit unit = ReadLessonUnit(12, "三年级上册", 1);
    EXPECT_EQ(unit.folderName, "v1");
    EXPECT_EQ(unit.lessonFolder, folders_.dataDir() + "/read/12/v1/1");
    // The list keeps the bad name as it was read. The check comes only when PageFile builds a
    // path, so code that uses pages directly does not get it.
    EXPECT_EQ(unit.pages, QStringList({"Lesson_1.dat", "Part_2.dat", "../../escape.dat"}));
    EXPECT_EQ(unit.PageFile(0), folders_.dataDir() + "/read/12/v1/1/Lesson_1.dat");
    // A name that would lead out of the lesson folder is no page file.
    EXPECT_EQ(unit.PageFile(2), "");
    // An index past the end gives an empty path as well.
    EXPECT_EQ(unit.PageFile(3), "");
    // A unit without a section, and a book without a catalogue: no pages.
    EXPECT_TRUE(ReadLessonUnit(12, "三年级上册", 2).pages.isEmpty());
    EXPECT_TRUE(ReadLessonUnit(99, "三年级上册", 1).pages.isEmpty());
}

TEST_F(LessonFiles, PageTitles) {
    const std::pair<const char*, const char*> cases[] = {{"Lesson_1.dat", "Lesson 1"},
                                                         {"Part_2.dat", "Part 2"},
                                                         {"A_b_c.swf", "A b c.swf"},
                                                         {"plain", "plain"}};
    // Only ".dat" is cut off, and each underscore becomes a space, so "A_b_c.swf" keeps its
    // ending.
    for (const auto& [name, title] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LessonPageTitle(name), title);
    }
}

TEST_F(LessonFiles, DownloadListsNameTheServersMoviesAndTheLocalPages) {
    const LessonDownloads lists =
        ListLessonDownloads(ReadLessonUnit(12, "三年级上册", 1), "127.0.0.1:8080");
    // The server has the pages as .swf while the local copies are named .dat. The three lists run
    // in step, so the page without a valid path is left out of all of them.
    EXPECT_EQ(lists.urls, QStringList({"http://127.0.0.1:8080/read/12/v1/1/Lesson_1.swf",
                                       "http://127.0.0.1:8080/read/12/v1/1/Part_2.swf"}));
    EXPECT_EQ(lists.localPaths, QStringList({folders_.dataDir() + "/read/12/v1/1/Lesson_1.dat",
                                             folders_.dataDir() + "/read/12/v1/1/Part_2.dat"}));
    EXPECT_EQ(lists.names, QStringList({"Lesson_1.dat", "Part_2.dat"}));
    EXPECT_TRUE(ListLessonDownloads(ReadLessonUnit(12, "三年级上册", 2), "x").urls.isEmpty());
}

TEST_F(LessonFiles, OneTemporaryCopyAtATimeInAPrivateFolder) {
    test::TempFolder tmp;
    const QString page1 = tmp.write("Lesson_1.dat", "FWS one");
    const QString page2 = tmp.write("Part_2.dat", "FWS two");
    QString copy1;
    {
        LessonFileStore store(tmp.file("Vobi"));
        copy1 = store.PrepareForPlay(page1);
        EXPECT_EQ(copy1, tmp.file("Vobi/Lesson_1.swf"));
        QFile f(copy1);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "FWS one");
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(tmp.file("Vobi")).constData(), &st), 0);
        // Only the owner may enter the folder that the store created.
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        const QString copy2 = store.PrepareForPlay(page2);
        EXPECT_EQ(copy2, tmp.file("Vobi/Part_2.swf"));
        EXPECT_FALSE(QFileInfo::exists(copy1));
        EXPECT_TRUE(QFileInfo::exists(copy2));
        // A missing page: no copy, and the last one is gone too.
        EXPECT_EQ(store.PrepareForPlay(tmp.file("missing.dat")), "");
        EXPECT_FALSE(QFileInfo::exists(copy2));
        copy1 = store.PrepareForPlay(page1);
    }
    EXPECT_FALSE(QFileInfo::exists(copy1));  // the store removes its copy when it goes
}

TEST_F(LessonFiles, AFolderOthersCanWriteOrALinkIsRefused) {
    test::TempFolder tmp;
    const QString page = tmp.write("Lesson_1.dat", "FWS");
    QDir().mkpath(tmp.file("open"));
    // The four hex digits stand for owner, user, group and other, so this opens the folder to
    // everyone.
    QFile::setPermissions(tmp.file("open"), QFileDevice::Permissions(0x7777));
    EXPECT_EQ(LessonFileStore(tmp.file("open")).PrepareForPlay(page), "");
    QDir().mkpath(tmp.file("real"));
    // The target is private to its owner, so the refusal below can only come from the link.
    QFile::setPermissions(tmp.file("real"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(QFile::link(tmp.file("real"), tmp.file("link")));
    EXPECT_EQ(LessonFileStore(tmp.file("link")).PrepareForPlay(page), "");
    EXPECT_FALSE(QFileInfo::exists(tmp.file("real/Lesson_1.swf")));
}

GameDataSource Source() {
    GameDataSource s;
    s.bookName = "Book 1";
    s.volumeName = "三年级上册";
    s.unitCount = 2;
    s.unitWords = [](int unit) {
        // The word is stored with a backtick but looked up and written with an apostrophe.
        // "nomeaning" has no meaning and gets no line.
        return unit == 1 ? QStringList{"apple", "don`t", "nomeaning"} : QStringList{"fish"};
    };
    s.meaning = [](const QString& word) -> QString {
        if (word == "apple")
            return "苹果&苹果树";
        if (word == "don't")
            return "不要";
        if (word == "fish")
            return QString(300, QChar(0x9C7C));  // 600 bytes in GBK
        return {};
    };
    return s;
}

TEST(GameData, VisitorAndUserLines) {
    test::TempFolder tmp;
    GameDataSource visitor = Source();
    const QStringList lines = GameDataLines(visitor);
    ASSERT_GE(lines.size(), 10);
    // Five lines of user, book, volume, unit count and photo come first, then "--", then each
    // unit's number followed by its words. Only the part of a meaning before "&" is written.
    EXPECT_EQ(lines.mid(0, 9), QStringList({"游客", "Book 1", "三年级上册", "2", "Null", "--", "1",
                                            "apple*苹果", "don't*不要"}));
    EXPECT_EQ(lines[9], "2");

    GameDataSource user = Source();
    user.userName = "tom";
    user.photoPath = tmp.write("photo.png", "png");
    EXPECT_EQ(GameDataLines(user).mid(0, 5),
              QStringList({"tom", "Book 1", "三年级上册", "2", tmp.file("photo.png")}));
    // A photo path without a file behind it is written as "Null", like no photo at all.
    user.photoPath = tmp.file("gone.png");
    EXPECT_EQ(GameDataLines(user)[4], "Null");
}

TEST(GameData, TheFileIsAnsiWithCrLfAndLinesOfAtMost256Bytes) {
    test::TempFolder tmp;
    const QString file = tmp.file("Game/BallGameData.dll");
    ASSERT_TRUE(WriteGameDataFile(file, GameDataLines(Source())));
    const QByteArray bytes = tmp.read("Game/BallGameData.dll");
    EXPECT_TRUE(bytes.startsWith(ToAnsi("游客") + "\r\nBook 1\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const QList<QByteArray> lines = bytes.split('\n');
    // The split leaves an empty piece after the final line feed, which is not a line and is
    // skipped.
    for (const QByteArray& line : lines.mid(0, lines.size() - 1)) {
        EXPECT_TRUE(line.endsWith('\r'));
        // The split took the line feed away, so it is added back to the length.
        EXPECT_LE(line.size() + 1, 256);
    }
    // The long meaning is cut at a whole character: "fish*" and 124 two-byte characters
    // (253 bytes and CR LF).
    const QByteArray last = lines[lines.size() - 2];
    // 5 bytes for "fish*" and 248 for the characters make 253, and CR makes 254. One more
    // character would bring the line with its LF to 257.
    EXPECT_EQ(last.size(), 254);
    EXPECT_EQ(FromAnsi(last.chopped(1)), "fish*" + QString(124, QChar(0x9C7C)));
}

}  // namespace
}  // namespace vobi
