/*
 * Checks the generated sample media in two steps. The first test builds a slideshow movie in
 * memory and takes it apart with a small tag parser to count frames, bitmaps and actions. The
 * second fills four small databases, runs the generator on them and looks for the results at the
 * paths the application itself would request, then reads the catalogue files and parses the page
 * movies they name. The same parser serves both tests, so it must accept what the movie writer
 * produces.
 */
#include "tools/media/sample_media.h"
#include "content/db_text.h"
#include "media/media_paths.h"
#include "platform/profile.h"
#include "tests/support/temp_folder.h"
#include "tools/media/swf_writer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

namespace vobi {
namespace {

// One record of the movie: its numeric code and the bytes after its header, with the header itself
// left out.
struct SwfTag {
    int code;
    QByteArray body;
};

// Splits an uncompressed movie into header fields and tags; false when it is malformed.
bool ParseSwf(const QByteArray& swf, int* frames, std::vector<SwfTag>* tags) {
    if (swf.size() < 21 || !swf.startsWith("FWS") ||
        qFromLittleEndian<quint32>(swf.constData() + 4) != quint32(swf.size())) {
        return false;
    }
    // The rectangle at byte 8 starts with five bits that give the width of its four fields, so its
    // size varies from movie to movie.
    const int rectBits = static_cast<unsigned char>(swf[8]) >> 3;
    // Rounds the rectangle up to whole bytes. With rectBits 11 it takes 5 + 44 = 49 bits, that is
    // 7 bytes, and `at` becomes 15. The frame rate is there and the frame count two bytes later.
    qsizetype at = 8 + (5 + 4 * rectBits + 7) / 8;
    *frames = qFromLittleEndian<quint16>(swf.constData() + at + 2);
    at += 4;
    while (at + 2 <= swf.size()) {
        const quint16 header = qFromLittleEndian<quint16>(swf.constData() + at);
        at += 2;
        // The low six bits hold the length and the upper ten the code: 0x0302 is code 12 with 2
        // bytes. The value 0x3f means that the real length follows in 32 bits.
        qsizetype length = header & 0x3f;
        if (length == 0x3f) {
            length = qFromLittleEndian<quint32>(swf.constData() + at);
            at += 4;
        }
        if (at + length > swf.size()) {
            return false;
        }
        tags->push_back({header >> 6, swf.mid(at, length)});
        at += length;
        // Code 0 ends the movie and must be its last tag. Bytes after it, or running out of data
        // without having met it, make the movie malformed.
        if (tags->back().code == 0) {
            return at == swf.size();
        }
    }
    return false;
}

TEST(SwfSlideshowWriterTest, SlidesBecomeBitmapsShownForTheirFramesThenStop) {
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    SwfSlideshowWriter writer(40, 30, 12, Qt::white);
    writer.AddSlide(red, 5);
    writer.AddSlide(red, 7);
    int frames = 0;
    std::vector<SwfTag> tags;
    ASSERT_TRUE(ParseSwf(writer.Finish(), &frames, &tags));
    // The slides last 5 and 7 frames, which add up to the 12 frames of the header and the 12
    // ShowFrame tags below.
    EXPECT_EQ(frames, 12);
    std::map<int, int> count;
    for (const SwfTag& tag : tags) {
        ++count[tag.code];
    }
    EXPECT_EQ(count[1], 12);  // ShowFrame
    EXPECT_EQ(count[20], 2);  // DefineBitsLossless
    EXPECT_EQ(count[2], 2);   // DefineShape
    EXPECT_EQ(count[26], 2);  // PlaceObject2
    EXPECT_EQ(count[12], 1);  // the stop action
    // The stop comes right before the last frame.
    ASSERT_GE(tags.size(), 3u);
    // The movie ends with the action, the last ShowFrame and the end tag, so the action is third
    // from the end.
    EXPECT_EQ(tags[tags.size() - 3].code, 12);
    EXPECT_EQ(tags[tags.size() - 3].body, QByteArray("\x07\x00", 2));

    // The bitmap holds the slide's pixels: opaque red, 40 x 30.
    const SwfTag& bitmap =
        *std::find_if(tags.begin(), tags.end(), [](const SwfTag& t) { return t.code == 20; });
    EXPECT_EQ(bitmap.body[2], char(5));
    // The compressed pixels start at byte 7, after a two-byte id, the format byte and two bytes
    // each for width and height.
    QByteArray zlib = bitmap.body.mid(7);
    QByteArray sized(4, '\0');
    // qUncompress expects the unpacked size as four big-endian bytes before the zlib data; the tag
    // does not store it that way, so 4800 is put in front.
    qToBigEndian<quint32>(40 * 30 * 4, sized.data());
    const QByteArray pixels = qUncompress(sized + zlib);
    ASSERT_EQ(pixels.size(), 40 * 30 * 4);
    // A pixel is stored as alpha, red, green, blue.
    EXPECT_EQ(pixels.left(4), QByteArray("\xff\xff\x00\x00", 4));

    int emptyFrames = 0;
    std::vector<SwfTag> emptyTags;
    ASSERT_TRUE(
        ParseSwf(SwfSlideshowWriter(40, 30, 12, Qt::white).Finish(), &emptyFrames, &emptyTags));
    // A movie without slides still gets one frame.
    EXPECT_EQ(emptyFrames, 1);
}

// Returns void because ASSERT_EQ leaves the function with a plain return. A failing statement is
// reported with SQLite's message and the following ones still run.
void Exec(const QString& file, const QStringList& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    for (const QString& sql : statements) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        // The message is allocated by SQLite and must be released by it; null is accepted when the
        // statement succeeded.
        sqlite3_free(error);
    }
    sqlite3_close(db);
}

TEST(SampleMediaTest, EveryFetchedFileIsWhereTheServerPathPointsAndListsAreWritten) {
    test::TempFolder out;
    const QString book = out.file("app/book");
    QDir().mkpath(book);
    const QString volume = QStringLiteral("一年级上册");
    const QString sme = EscapeDbText(volume);
    const QString table =
        "CREATE TABLE word(ID INTEGER PRIMARY KEY, Word TEXT, Format TEXT, Kind TEXT, Place "
        "INTEGER, Meaning TEXT, Note TEXT, Picture TEXT, Sentence TEXT, Extra TEXT, SME TEXT, CA "
        "INTEGER)";
    Exec(book + "/7.db",
         {"CREATE TABLE curriculum(SME TEXT, CA INTEGER)",
          "INSERT INTO curriculum VALUES('" + sme + "', 1)", table,
          "INSERT INTO word(Word, Format, SME, CA) VALUES('ice cream', 'ice "
          "cream', '" +
              sme + "', 1)",
          "INSERT INTO word(Word, Format, SME, CA) VALUES('cat', 'cat', '" + sme + "', 1)"});
    // The listening text is stored with a backtick, while the path check further down asks for it
    // with an apostrophe; both must lead to the same file.
    Exec(book + "/7L.db", {"CREATE TABLE curriculum(SME TEXT, CA INTEGER)",
                           "INSERT INTO curriculum VALUES('" + sme + "', 1)", table,
                           "INSERT INTO word(Word, Format, SME, CA) VALUES('What`s this?', "
                           "'What`s this?', '" +
                               sme + "', 1)"});
    Exec(book + "/word.db", {"CREATE TABLE word(Word TEXT, UK TEXT, US TEXT, Meaning TEXT)",
                             "INSERT INTO word VALUES('cat', '', '', '猫')"});
    Exec(book + "/liju.db",
         {"CREATE TABLE word(ID INTEGER PRIMARY KEY, Word TEXT, Sound TEXT, En TEXT, Cn TEXT)",
          "INSERT INTO word VALUES(1, 'cat', '1', 'I have a cat.', '')",
          "INSERT INTO word VALUES(2, 'cat', '1', 'The cat is black.', '')"});

    QString error;
    SampleMediaReport report;
    ASSERT_TRUE(GenerateSampleMedia(book, out.path(), &error, &report)) << error.toStdString();
    const QString server = out.file("server");
    // Server paths are percent-encoded but the files on disk have plain names, hence the decoding.
    // A file that does not exist has size 0, so one comparison covers both absent and empty files.
    auto served = [&](const QString& path) {
        return QFileInfo(server + QUrl::fromPercentEncoding(path.toUtf8())).size() > 0;
    };
    for (const QString& word : {QStringLiteral("ice cream"), QStringLiteral("cat")}) {
        SCOPED_TRACE(word.toStdString());
        EXPECT_TRUE(served(AmericanSoundServerPath(word)));
        EXPECT_TRUE(served(BritishSoundServerPath(word)));
        EXPECT_TRUE(served(WordImageServerPath(word)));
    }
    EXPECT_TRUE(served(SentenceSoundServerPath("cat", 1)));
    EXPECT_TRUE(served(SentenceSoundServerPath("cat", 2)));
    EXPECT_TRUE(served(ListeningSoundServerPath(7, volume, 1, "What's this?")));
    EXPECT_EQ(QImage(server + WordImageServerPath("cat")).size(), QSize(150, 150));
    // The sound starts directly with an MPEG frame, whose first byte is 0xFF, and not with an ID3
    // tag.
    EXPECT_TRUE(out.read("server/Vobi/Sound/c/cat.mp3").startsWith("\xff"));

    const QString appData = out.file("app/appdata");
    for (const char* file : {"sound/Write/right.mp3", "sound/Write/wrong.mp3", "empty.swf",
                             "image/load.png", "image/default.png"}) {
        EXPECT_GT(QFileInfo(appData + "/" + file).size(), 0) << file;
    }
    const QString catalogue = appData + "/read/7.dat";
    // The catalogue leads from the volume name to a folder, and its section for volume and unit,
    // here ending in "-1", lists the pages under the keys 1 to Num.
    const QString folder = GetProfileString(catalogue, "name", volume);
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(GetProfileInt(catalogue, volume + "-1", "Num", 0), 3);
    for (int page = 1; page <= 3; ++page) {
        QString name = GetProfileString(catalogue, volume + "-1", QString::number(page));
        ASSERT_TRUE(name.endsWith(".dat"));
        // The catalogue names a page with .dat, while the server keeps the same page as .swf.
        name.replace(".dat", ".swf");
        int frames = 0;
        std::vector<SwfTag> tags;
        QFile movie(server + QStringLiteral("/read/7/%1/1/").arg(folder) + name);
        ASSERT_TRUE(movie.open(QIODevice::ReadOnly)) << movie.fileName().toStdString();
        EXPECT_TRUE(ParseSwf(movie.readAll(), &frames, &tags));
    }
    EXPECT_EQ(GetProfileInt(appData + "/read/List.dll", "book", "7", 0), 1);
    EXPECT_EQ(GetProfileInt(appData + "/Listen/List.dll", "book", "7", 0), 1);
    EXPECT_EQ(report.movies, 4);

    // A second run keeps what exists.
    SampleMediaReport again;
    ASSERT_TRUE(GenerateSampleMedia(book, out.path(), &error, &again));
    // The report is a new one, so the zero speaks for the second run alone.
    EXPECT_EQ(again.sounds, 0);
}

}  // namespace
}  // namespace vobi
