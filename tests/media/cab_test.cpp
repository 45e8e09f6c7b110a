/*
 * Checks that cabinet extraction writes complete files below the target folder or reports failure
 * with 0. Cabinets come from two sources: the gcab tool makes real compressed ones, and tests that
 * need it are skipped where it is not installed; WriteCabinet builds uncompressed ones byte by
 * byte, for names and flags gcab would not produce. Both end up in the fixture's temporary folder,
 * are passed to CCabFile, and the files on disk are then compared. The tests also cover leftovers
 * of interrupted extractions.
 */
#include "media/cab_file.h"
#include "tests/support/temp_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vobi {
namespace {

// Writes an uncompressed cabinet with any entry names (gcab cleans up hostile ones), with
// valid data-block checksums. flags: 0 or 2 (a next cabinet follows: a multi-part set).
QByteArray WriteCabinet(const std::vector<std::pair<QByteArray, QByteArray>>& files,
                        quint16 flags = 0) {
    // Appends the low 16 bits, low byte first, as the format requires; higher bits are dropped.
    // le32 builds on it, low half first.
    auto le16 = [](QByteArray& b, quint32 v) {
        b.append(char(v & 0xff));
        b.append(char((v >> 8) & 0xff));
    };
    auto le32 = [&](QByteArray& b, quint32 v) {
        le16(b, v & 0xffff);
        le16(b, v >> 16);
    };
    // XORs the data as little-endian 32-bit words, starting from the seed. The 1 to 3 bytes left
    // over are packed the other way round, first byte highest: 01 02 03 adds 0x010203, while a
    // full word 01 02 03 04 adds 0x04030201. Reading the rest in word order would give a wrong sum
    // for sizes not divisible by 4.
    auto checksum = [](const QByteArray& data, quint32 seed) {
        quint32 sum = seed;
        const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
        const int words = int(data.size() / 4);
        for (int i = 0; i < words; ++i, p += 4) {
            sum ^= quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
        }
        quint32 rest = 0;
        switch (data.size() % 4) {
            case 3:
                rest |= quint32(*p++) << 16;
                [[fallthrough]];
            case 2:
                rest |= quint32(*p++) << 8;
                [[fallthrough]];
            case 1:
                rest |= quint32(*p++);
                break;
            default:
                break;
        }
        return sum ^ rest;
    };

    QByteArray payload;
    QByteArray fileTable;
    // The second number is the file's offset in the joined, uncompressed data, so it must be taken
    // before the content is appended. With "alpha", "beta" and a third file, the offsets are 0, 5
    // and 9.
    for (const auto& [name, content] : files) {
        le32(fileTable, quint32(content.size()));
        le32(fileTable, quint32(payload.size()));
        le16(fileTable, 0);       // folder
        le16(fileTable, 0x5821);  // date
        le16(fileTable, 0);       // time
        le16(fileTable, 0x20);    // attributes
        fileTable.append(name);
        fileTable.append('\0');
        payload.append(content);
    }
    QByteArray blocks;
    int blockCount = 0;
    // Cuts the data into blocks of at most 32768 bytes: 70009 bytes give 32768, 32768 and 4473.
    // The blockCount test makes one empty block when there is no data at all.
    for (qsizetype at = 0; at < payload.size() || blockCount == 0; at += 32768) {
        const QByteArray data = payload.mid(at, 32768);
        QByteArray sizes;
        // Stored and unpacked size are the same, because nothing is compressed.
        le16(sizes, quint32(data.size()));
        le16(sizes, quint32(data.size()));
        // The sum covers the data first and then the two size fields, with the first result as the
        // seed of the second. It goes in front of the sizes.
        le32(blocks, checksum(sizes, checksum(data, 0)));
        blocks.append(sizes);
        blocks.append(data);
        ++blockCount;
    }
    QByteArray setNames;
    if (flags & 2) {
        // The length is given because the text contains zero bytes; without it append would stop
        // after "next.cab". The 15 bytes are 8 + 1 for the cabinet name and 5 + 1 for the disk
        // name.
        setNames.append("next.cab\0disk2\0", 15);
    }
    // The fixed header takes 36 bytes and the single folder record 8. For one file "a.txt" without
    // set names, the file table starts at 44, takes 16 + 6 bytes, and the data starts at 66. The
    // parts must be appended below in this same order, or the offsets point to the wrong place.
    const quint32 headerSize = 36 + quint32(setNames.size());
    const quint32 filesOffset = headerSize + 8;
    const quint32 dataOffset = filesOffset + quint32(fileTable.size());
    QByteArray cab("MSCF");
    le32(cab, 0);
    le32(cab, dataOffset + quint32(blocks.size()));
    le32(cab, 0);
    le32(cab, filesOffset);
    le32(cab, 0);
    cab.append(char(3));
    cab.append(char(1));
    le16(cab, 1);  // folders
    le16(cab, quint32(files.size()));
    le16(cab, flags);
    le16(cab, 0x1234);  // set id
    le16(cab, 0);       // number in set
    cab.append(setNames);
    // The folder record: where its first block starts, how many blocks it has and how they are
    // compressed.
    le32(cab, dataOffset);
    le16(cab, quint32(blockCount));
    le16(cab, 0);  // no compression
    cab.append(fileTable);
    cab.append(blocks);
    return cab;
}

// Each test gets a fresh fixture and with it an empty folder, so fixed names such as "made.cab"
// and "out" don't clash.
class CabinetTest : public ::testing::Test {
protected:
    QString target() const { return folder_.file("out/"); }

    // A compressed cabinet made by gcab from files below "src".
    QString MakeWithGcab(const QStringList& names) {
        // A file's content names the file and is padded with 3000 bytes, so tests can tell files
        // apart and work out the exact size.
        for (const QString& name : names) {
            folder_.write("src/" + name, "content of " + name.toUtf8() + QByteArray(3000, 'x'));
        }
        QProcess gcab;
        // Running inside "src" makes gcab store the names relative to it, which are the paths
        // expected below the target.
        gcab.setWorkingDirectory(folder_.file("src"));
        gcab.start("gcab", QStringList{"-c", "-z", folder_.file("made.cab")} + names);
        EXPECT_TRUE(gcab.waitForFinished(20000));
        EXPECT_EQ(gcab.exitCode(), 0) << gcab.readAllStandardError().toStdString();
        return folder_.file("made.cab");
    }

    test::TempFolder folder_;
};

TEST_F(CabinetTest, GoodCabinetIsPlacedWithFoldersAndOverwrites) {
    if (QStandardPaths::findExecutable("gcab").isEmpty()) {
        GTEST_SKIP() << "gcab is not installed";
    }
    const QString cab = MakeWithGcab({"read.dat", "unit1/sounds/apple.mp3", "unit1/b.png"});
    // An older file of the same name is already there, so the check below also proves that it was
    // replaced.
    folder_.write("out/read.dat", "old");
    ASSERT_NE(CCabFile::ExtractCabinet(cab, target()), 0);
    EXPECT_TRUE(folder_.read("out/read.dat").startsWith("content of read.dat"));
    EXPECT_TRUE(folder_.read("out/unit1/sounds/apple.mp3").startsWith("content of unit1"));
    // "content of " and "unit1/b.png" have 11 characters each, which makes the 22.
    EXPECT_EQ(folder_.read("out/unit1/b.png").size(), 3000 + 22);
    // No temporary file is left; a folder without the trailing "/" works the same.
    EXPECT_EQ(QDir(folder_.file("out")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"read.dat"});
    EXPECT_NE(CCabFile::ExtractCabinet(cab, folder_.file("other")), 0);
    EXPECT_TRUE(QFile::exists(folder_.file("other/unit1/b.png")));
}

// Entry names as long as the format allows (255 bytes) are as long as a file name can be:
// the temporary file must not be named after them.
TEST_F(CabinetTest, LongestEntryNamesExtract) {
    if (QStandardPaths::findExecutable("gcab").isEmpty()) {
        GTEST_SKIP() << "gcab is not installed";
    }
    const QString chinese = QString(85, QChar(0x8BCD));  // 255 bytes in UTF-8
    const QString latin(255, QLatin1Char('a'));
    ASSERT_EQ(chinese.toUtf8().size(), 255);
    const QString cab = MakeWithGcab({chinese, latin});
    ASSERT_NE(CCabFile::ExtractCabinet(cab, target()), 0);
    EXPECT_TRUE(folder_.read("out/" + chinese).startsWith("content of " + chinese.toUtf8()));
    EXPECT_TRUE(folder_.read("out/" + latin).startsWith("content of aaa"));
    // Just the two entries, so no temporary file is left beside them.
    EXPECT_EQ(QDir(folder_.file("out")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(CabinetTest, DamagedCabinetsFailWithoutPartialFiles) {
    if (QStandardPaths::findExecutable("gcab").isEmpty()) {
        GTEST_SKIP() << "gcab is not installed";
    }
    const QByteArray good = [&] {
        QFile f(MakeWithGcab({"a.txt", "b.txt"}));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QByteArray flipped = good;
    // XOR with a nonzero value is sure to change the byte, and the file keeps its length.
    flipped[flipped.size() - 20] = char(flipped[flipped.size() - 20] ^ 0x55);
    QByteArray badSignature = good;
    badSignature[0] = 'X';
    const std::pair<const char*, QByteArray> cases[] = {
        {"truncated", good.left(good.size() / 2)},
        {"changed bytes", flipped},
        {"bad signature", badSignature},
        {"empty file", QByteArray()},
    };
    for (const auto& [why, bytes] : cases) {
        SCOPED_TRACE(why);
        const QString cab = folder_.write("damaged.cab", bytes);
        // Clears what the previous case may have left, so the files found below belong to this
        // cabinet.
        QDir(folder_.file("out")).removeRecursively();
        EXPECT_EQ(CCabFile::ExtractCabinet(cab, target()), 0);
        for (const QString& name :
             QDir(folder_.file("out")).entryList(QDir::Files | QDir::Hidden)) {
            // Only complete files may stay; never a temporary or a partly written one.
            EXPECT_EQ(folder_.read("out/" + name).size(), 3000 + 16) << name.toStdString();
        }
    }
    // A missing cabinet, an empty cabinet path and an empty target are reported by the same 0 as a
    // damaged cabinet.
    EXPECT_EQ(CCabFile::ExtractCabinet(folder_.file("none.cab"), target()), 0);
    EXPECT_EQ(CCabFile::ExtractCabinet("", target()), 0);
    EXPECT_EQ(CCabFile::ExtractCabinet(folder_.file("damaged.cab"), ""), 0);
}

// A killed extraction leaves its temporary file behind; the next extraction into that
// folder removes it once it is old enough to belong to no live extraction.
TEST_F(CabinetTest, ExtractionRemovesTheTemporaryFilesOfAKilledOne) {
    const QDateTime old = QDateTime::currentDateTime().addSecs(-120);
    // The names differ in one respect each: three have the form of a temporary file and are old,
    // one of them in a folder the cabinet doesn't touch; Fresh1 has the form but is recent;
    // notes.txt starts alike but doesn't fit the form.
    for (const char* name : {"out/.cab-Ab12Cd", "out/unit2/.cab-Zz99zz", "out/.cab-Fresh1",
                             "out/.cab-notes.txt", "out/elsewhere/.cab-Qq11qq"}) {
        QFile f(folder_.write(name, "partial"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        if (!QByteArray(name).contains("Fresh1")) {
            // Sets the modification time two minutes back, which is old enough to count as left
            // behind. It needs the open file.
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
    }
    const QString cab =
        folder_.write("w.cab", WriteCabinet({{"a.txt", "alpha"}, {"unit2\\b.txt", "beta"}}));
    ASSERT_NE(CCabFile::ExtractCabinet(cab, target()), 0);
    EXPECT_EQ(QDir(folder_.file("out")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".cab-Fresh1", ".cab-notes.txt", "a.txt"}));
    EXPECT_EQ(QDir(folder_.file("out/unit2")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"b.txt"});
    // Folders the cabinet does not write to are left alone.
    EXPECT_TRUE(QFile::exists(folder_.file("out/elsewhere/.cab-Qq11qq")));
    // With an age limit of 0 even the fresh file counts as stale. The result is 1 although
    // "elsewhere" still holds a matching old file, so subfolders are not searched.
    EXPECT_EQ(CCabFile::RemoveStaleExtractFiles(folder_.file("out"), 0), 1);
    EXPECT_TRUE(QFile::exists(folder_.file("out/.cab-notes.txt")));
}

// Both kinds of separator lead to the same unit2 folder. big.bin starts at offset 9 and runs
// through three data blocks, so its size checks that blocks are joined.
TEST_F(CabinetTest, HandWrittenCabinetExtracts) {
    const QString cab = folder_.write("w.cab", WriteCabinet({{"unit2\\a.txt", "alpha"},
                                                             {"unit2/b.txt", "beta"},
                                                             {"big.bin", QByteArray(70000, 'z')}}));
    ASSERT_NE(CCabFile::ExtractCabinet(cab, target()), 0);
    EXPECT_EQ(folder_.read("out/unit2/a.txt"), "alpha");
    EXPECT_EQ(folder_.read("out/unit2/b.txt"), "beta");
    EXPECT_EQ(folder_.read("out/big.bin").size(), 70000);
}

TEST_F(CabinetTest, MultiPartCabinetIsRefused) {
    // Flag 2 announces a following cabinet. The one entry here is complete in itself, yet the
    // whole cabinet is turned down.
    const QString cab = folder_.write("set.cab", WriteCabinet({{"a.txt", "alpha"}}, 2));
    EXPECT_EQ(CCabFile::ExtractCabinet(cab, target()), 0);
    EXPECT_FALSE(QFile::exists(folder_.file("out/a.txt")));
}

TEST_F(CabinetTest, HostileNamesAreRefusedBeforeAnythingIsWritten) {
    const QByteArray hostile[] = {"../x", "..\\x", "a\\..\\..\\x", "/etc/x",
                                  "\\x",  "C:\\x", "c:x",          "a/../../x"};
    for (const QByteArray& name : hostile) {
        SCOPED_TRACE(name.toStdString());
        // The harmless entry comes first in the cabinet. If names were checked one at a time while
        // writing, first.txt would already be on disk when the bad name is met.
        const QString cab =
            folder_.write("h.cab", WriteCabinet({{"first.txt", "harmless"}, {name, "escaped"}}));
        // The target lies two levels down, so that "../x" would land at deep/x, still inside the
        // temporary folder where the test can look for it.
        EXPECT_EQ(CCabFile::ExtractCabinet(cab, folder_.file("deep/out/")), 0);
        EXPECT_FALSE(QFile::exists(folder_.file("deep/out/first.txt")));
        EXPECT_FALSE(QFile::exists(folder_.file("deep/x")));
        EXPECT_FALSE(QFile::exists(folder_.file("x")));
    }
    // Backslashes become "/", and "." and empty parts drop out. A name that can't be accepted,
    // here one of 260 characters, comes back as an empty string.
    EXPECT_EQ(CCabFile::SafeEntryPath("a\\.\\b//c"), "a/b/c");
    EXPECT_EQ(CCabFile::SafeEntryPath(QString(260, 'a')), "");
}

}  // namespace
}  // namespace vobi
