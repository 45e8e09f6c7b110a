/*
 * Pins down how ini-style profile files are read, changed and deleted, mostly by writing raw
 * bytes, calling the functions and comparing values or whole files. The early tests fix the
 * reading and writing rules with literal expectations. Later ones use those plain calls as the
 * reference: the multi-key write must match single writes, and ProfileSnapshot must match the
 * per-call readers. Two tests put the writer under stress, one by killing a forked child in
 * mid-write and one with four threads on the same file.
 */
#include "platform/profile.h"
#include "platform/codepage.h"
#include "tests/support/temp_folder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace vobi {
namespace {

// One lookup in one file. The file is raw bytes, while section, key and expected are UTF-8 and
// converted before the call.
struct ReadCase {
    const char* name;
    QByteArray file;  // ANSI (GBK) bytes
    const char* section;
    const char* key;
    const char* expected;
};

// The default passed in is "<def>", so a row expecting that text means "not found". This keeps a
// missing key apart from an empty value, which is found and gives an empty string.
TEST(Profile, ReadsWithProfileSemantics) {
    const ReadCase cases[] = {
        {"plain", "[a]\r\nk=v\r\n", "a", "k", "v"},
        {"section and key ignore case", "[Login]\r\nName=tom\r\n", "login", "NAME", "tom"},
        {"names and values trimmed", "  [ a ]  \r\n  k  =  v w  \r\n", "a", "k", "v w"},
        {"matching quotes removed", "[a]\r\nk=\"x y\"\r\nq='z'\r\n", "a", "k", "x y"},
        {"unmatched quote kept", "[a]\r\nk=\"x\r\n", "a", "k", "\"x"},
        {"first section wins", "[a]\r\nk=1\r\n[a]\r\nk=2\r\n", "a", "k", "1"},
        {"first key wins", "[a]\r\nk=1\r\nk=2\r\n", "a", "k", "1"},
        {"key of another section not seen", "[a]\r\nk=1\r\n[b]\r\n", "b", "k", "<def>"},
        {"missing section", "[a]\r\nk=1\r\n", "c", "k", "<def>"},
        {"missing key", "[a]\r\nk=1\r\n", "a", "x", "<def>"},
        {"comment line is no key", "[a]\r\n;k=1\r\n", "a", ";k", "<def>"},
        {"LF endings", "[a]\nk=v\n", "a", "k", "v"},
        {"no final line break", "[a]\nk=v", "a", "k", "v"},
        {"value with equals sign", "[a]\r\nurl=x=1&y=2\r\n", "a", "url", "x=1&y=2"},
        {"empty value", "[a]\r\nk=\r\n", "a", "k", ""},
        {"GBK value", "[a]\r\nk=" + ToAnsi(QStringLiteral("三年级上册")) + "\r\n", "a", "k",
         "三年级上册"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF[a]\r\nk=日常\r\n", "a", "k", "日常"},
    };
    test::TempFolder dir;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row rewrites the same path, often within one clock tick, so a reader that kept old
        // contents by name or time would fail here.
        const QString file = dir.write("case.ini", c.file);
        EXPECT_EQ(GetProfileString(file, QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                   QStringLiteral("<def>")),
                  QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(GetProfileString(dir.file("missing.ini"), "a", "k", "d"), "d");
}

// Reads an optional sign and the leading digits and stops at the first other character: "3.9"
// gives 3, "0x10" gives 0. Text without digits is 0, not the default; only an empty value or a
// missing file gives the default here. 4294967295 is 2^32 - 1, which wraps to -1 in a 32-bit int.
TEST(Profile, ReadsIntegersLikeTheProfileReader) {
    const std::pair<const char*, int> cases[] = {
        {"20", 20},  {"-7", -7}, {"+3", 3}, {"  42", 42},       {"12abc", 12}, {"abc", 0},
        {"0x10", 0}, {"3.9", 3}, {"-", 0},  {"4294967295", -1}, {"", 99},  // empty value: the
                                                                           // default
    };
    test::TempFolder dir;
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const QString file = dir.write("int.ini", QByteArray("[s]\r\nn=") + text + "\r\n");
        EXPECT_EQ(GetProfileInt(file, "s", "n", 99), expected);
    }
    EXPECT_EQ(GetProfileInt(dir.file("missing.ini"), "s", "n", 5), 5);
}

TEST(Profile, WriteKeepsEveryOtherLine) {
    test::TempFolder dir;
    const QByteArray original =
        "; settings\r\n[window]\r\nCanUpdate=1\r\n\r\n[study]\r\nMode = 0 \r\n; end\r\n";
    const QString file = dir.write("config.ini", original);

    // Found although the case differs. The line keeps the file's spelling of the key but loses the
    // blanks around the equals sign and at the end: "Mode = 0 " becomes "Mode=1".
    ASSERT_TRUE(WriteProfileString(file, "STUDY", "mode", "1"));
    // A new key goes after the last key of its section and before the blank line, so the gap
    // between sections stays where it was.
    ASSERT_TRUE(WriteProfileString(file, "window", "ShowExit", "0"));
    // A section that does not exist yet is added at the very end, here after the closing comment
    // line.
    ASSERT_TRUE(WriteProfileString(file, "write", "time", "20"));

    EXPECT_EQ(dir.read("config.ini"),
              "; settings\r\n[window]\r\nCanUpdate=1\r\nShowExit=0\r\n\r\n[study]\r\nMode=1\r\n"
              "; end\r\n[write]\r\ntime=20\r\n");
}

TEST(Profile, WriteCreatesFileAndKeepsLineEndingStyle) {
    test::TempFolder dir;
    ASSERT_TRUE(WriteProfileInt(dir.file("new.ini"), "book", "choose", 12));
    EXPECT_EQ(dir.read("new.ini"), "[book]\r\nchoose=12\r\n");

    // The file has bare LF endings and no final one. The writer must first end the "k=1" line, or
    // the new key would be glued to it, and must use LF rather than the CR LF of a new file.
    const QString unix = dir.write("unix.ini", "[a]\nk=1");
    ASSERT_TRUE(WriteProfileString(unix, "a", "j", "2"));
    EXPECT_EQ(dir.read("unix.ini"), "[a]\nk=1\nj=2\n");
}

TEST(Profile, WritesTextInTheAnsiCodePage) {
    test::TempFolder dir;
    const QString file = dir.file("gbk.ini");
    ASSERT_TRUE(WriteProfileString(file, "12-三年级上册-2", "stadynum", "7"));
    // Compares bytes, since reading back through the same code page could hide a wrong encoding on
    // both sides.
    EXPECT_EQ(dir.read("gbk.ini"),
              "[" + ToAnsi(QStringLiteral("12-三年级上册-2")) + "]\r\nstadynum=7\r\n");
    EXPECT_EQ(GetProfileInt(file, QStringLiteral("12-三年级上册-2"), "stadynum", 0), 7);
}

TEST(Profile, RefusesWritesThatWouldBreakTheFile) {
    test::TempFolder dir;
    const QString file = dir.file("x.ini");
    EXPECT_FALSE(WriteProfileString(file, "a]b", "k", "v"));
    // Would be stored as "k=j=v" and read back as key "k" with the value "j=v", because a line is
    // split at its first equals sign.
    EXPECT_FALSE(WriteProfileString(file, "a", "k=j", "v"));
    // Lines that would read back as a section header or a comment.
    EXPECT_FALSE(WriteProfileString(file, "a", "[wri", "[write]"));
    // Blanks around names are trimmed on reading, so the leading one does not hide the semicolon.
    EXPECT_FALSE(WriteProfileString(file, "a", " ;note", "v"));
    // The line break would put "[evil]" on a line of its own and so start a new section.
    EXPECT_FALSE(WriteProfileString(file, "a", "k", "line\r\n[evil]"));
    EXPECT_FALSE(WriteProfileString(file, "", "k", "v"));
    EXPECT_FALSE(QFile::exists(file));
}

// Several keys in one replacement read as the same keys written one by one.
TEST(Profile, WritesSeveralKeysAsOneByOne) {
    test::TempFolder dir;
    const QByteArray start = "; counters\r\n[a]\r\nStadyNum=1\r\n\r\n[b]\r\nx=1";
    const QList<std::pair<QString, QString>> entries = {
        {"stadynum", "7"}, {"todaynum", "3"}, {"stadynum", "8"}};
    for (const char* section : {"a", "b", "new"}) {
        const QString one = dir.path() + "/one.ini";
        const QString all = dir.path() + "/all.ini";
        // Both files start from the same bytes on each pass. The QFile closes at the end of the
        // loop body, which flushes it before the profile functions open the file.
        for (const QString& file : {one, all}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(start);
        }
        for (const auto& [key, value] : entries) {
            ASSERT_TRUE(WriteProfileString(one, section, key, value));
        }
        ASSERT_TRUE(WriteProfileStrings(all, section, entries));
        QFile a(one);
        QFile b(all);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(b.readAll(), a.readAll()) << section;
    }
    // One refused key: nothing is written.
    const QString file = dir.path() + "/refused.ini";
    // The first pair is valid on its own, yet it must not be written either: the list is applied
    // whole or not at all. An empty list is refused too.
    EXPECT_FALSE(WriteProfileStrings(file, "a", {{"k", "v"}, {"bad=key", "v"}}));
    EXPECT_FALSE(WriteProfileStrings(file, "a", {}));
    EXPECT_FALSE(QFile::exists(file));
}

TEST(Profile, DeletesKeysAndSections) {
    test::TempFolder dir;
    const QString file = dir.write("d.ini", "[a]\r\nk=1\r\nj=2\r\n[b]\r\nx=1\r\n");
    ASSERT_TRUE(DeleteProfileKey(file, "A", "K"));
    ASSERT_TRUE(DeleteProfileSection(file, "b"));
    EXPECT_EQ(dir.read("d.ini"), "[a]\r\nj=2\r\n");
    const auto section = GetProfileSection(file, "a");
    ASSERT_EQ(section.size(), 1);
    EXPECT_EQ(section[0].first, "j");
    EXPECT_EQ(GetProfileSectionNames(file), QStringList{"a"});
}

// The child rewrites only keys that already exist, so whenever it is killed the file must hold
// exactly 200 keys. Its values run from 1 to 50 characters, so the file size keeps changing and a
// write in place would show up as a cut or mixed file.
TEST(Profile, KilledWriterNeverLeavesAHalfWrittenFile) {
    test::TempFolder dir;
    const QString file = dir.file("count.dll");
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(
            WriteProfileInt(file, QStringLiteral("book"), QStringLiteral("key%1").arg(i), i));
    }
    for (int round = 0; round < 20; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Never ends on its own: the child must not return into the test framework, and only
            // the SIGKILL stops it.
            for (int i = 0;; ++i) {
                WriteProfileString(file, QStringLiteral("book"),
                                   QStringLiteral("key%1").arg(i % 200),
                                   QString(i % 50 + 1, QLatin1Char('x')));
            }
        }
        // The wait grows from 2 ms to 2000 + 19 * 500 = 11500 microseconds, so the kills land at
        // different points of a write.
        usleep(static_cast<useconds_t>(2000 + round * 500));
        kill(child, SIGKILL);
        // Waits until the child is really gone, so no writer is active while the file is read.
        waitpid(child, nullptr, 0);
        SCOPED_TRACE(round);
        const QByteArray bytes = dir.read("count.dll");
        ASSERT_TRUE(bytes.endsWith("\r\n"));
        EXPECT_EQ(GetProfileSection(file, "book").size(), 200);
    }
    // A kill between writing and renaming leaves the temporary file; the clean-up knows it.
    RemoveStaleProfileFiles(file, 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"count.dll"});
}

// A temporary file is the profile's name, a dot and exactly six letters or digits. The other names
// each miss by one thing: too short, seven characters, a dash, or another profile's name. They
// must stay however old they are.
TEST(Profile, FirstWriteRemovesTheTemporaryFilesOfKilledWrites) {
    test::TempFolder dir;
    const QString file = dir.file("c.ini");
    const QDateTime old = QDateTime::currentDateTime().addSecs(-120);
    for (const char* name : {"c.ini.Ab12Cd", "c.ini.Fresh1", "c.ini.bak", "c.ini.Ab12Cd7",
                             "c.ini.Ab-2Cd", "d.ini.Xy34Zw"}) {
        QFile f(dir.write(name, "[a]\r\nk="));
        // The file time can be set only on an open file, and ReadWrite opens it without emptying
        // it.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        if (QByteArray(name) != "c.ini.Fresh1") {
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
    }
    // This write also triggers the clean-up. Of the files dated 120 seconds back, only
    // c.ini.Ab12Cd fits the pattern and goes.
    ASSERT_TRUE(WriteProfileInt(file, QStringLiteral("a"), QStringLiteral("k"), 1));
    // Only the old temporary file of c.ini: a fresh one may belong to a live writer.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"c.ini", "c.ini.Ab-2Cd", "c.ini.Ab12Cd7", "c.ini.bak", "c.ini.Fresh1",
                           "d.ini.Xy34Zw"}));
    // The second argument is the least age in seconds and the result the number of files removed.
    // At 60 the fresh file is too young; at 0 it goes, and the count of 1 shows that the similar
    // names were left alone.
    EXPECT_EQ(RemoveStaleProfileFiles(file, 60), 0);
    EXPECT_EQ(RemoveStaleProfileFiles(file, 0), 1);
    EXPECT_FALSE(QFile::exists(dir.file("c.ini.Fresh1")));
    EXPECT_EQ(GetProfileInt(file, "a", "k", 0), 1);
}

// A write reads the file, changes a line and replaces the whole file, so two overlapping writers
// could each drop the other's key. Key names hold thread and index, such as "k3-24", so 4 * 25 =
// 100 different keys must remain.
TEST(Profile, ConcurrentWritersLoseNoKey) {
    test::TempFolder dir;
    const QString file = dir.file("c.ini");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The index t is copied because the loop goes on changing it; file can be a reference, as
        // the threads are joined before it goes away.
        threads.emplace_back([&file, t] {
            for (int i = 0; i < 25; ++i) {
                WriteProfileInt(file, QStringLiteral("s"), QStringLiteral("k%1-%2").arg(t).arg(i),
                                i);
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    EXPECT_EQ(GetProfileSection(file, "s").size(), 100);
}

// A snapshot answers every question as the per-call functions do on the same file.
TEST(Profile, SnapshotAnswersLikeTheCallsOnTheSameFile) {
    // No expected values are listed, because the per-call functions supply them. That lets odd
    // input in cheaply: repeated sections, a key before the first header, an empty section name, a
    // header without its bracket and an empty file.
    const QByteArray files[] = {
        "[a]\r\nk=v\r\n",
        "  [ A ]  \r\n  K  =  v w  \r\n;n=1\r\nq='z'\r\nu=\"x\r\n[b]\r\nn=12abc\r\n",
        "[a]\r\nk=1\r\nk=2\r\n[a]\r\nk=3\r\nbare\r\n\r\n[c]\r\nn=-7\r\nn2=\r\n",
        "[a]\nk=v\nn=4294967295\n[b]\nk=" + ToAnsi(QStringLiteral("三年级上册")),
        "\xEF\xBB\xBF[a]\r\nk=日常\r\n[ b ]\r\nn= 42\r\n",
        "no section=1\r\n[]\r\nk=empty name\r\n[a\r\nk=broken header\r\n",
        "",
    };
    const char* sections[] = {"a", "A", "b", "c", "", "missing"};
    const char* keys[] = {"k", "K", "n", "n2", "q", "u", "bare", ";n", "missing"};
    test::TempFolder dir;
    int file = 0;
    for (const QByteArray& bytes : files) {
        SCOPED_TRACE(file++);
        const QString path = dir.write("snap.ini", bytes);
        const ProfileSnapshot snapshot(path);
        EXPECT_EQ(snapshot.File(), path);
        EXPECT_EQ(snapshot.GetSectionNames(), GetProfileSectionNames(path));
        for (const char* section : sections) {
            SCOPED_TRACE(section);
            EXPECT_EQ(snapshot.GetSection(section), GetProfileSection(path, section));
            for (const char* key : keys) {
                SCOPED_TRACE(key);
                // Asked without a default as well, since the two functions declare their default
                // arguments separately and could drift apart.
                EXPECT_EQ(snapshot.GetString(section, key), GetProfileString(path, section, key));
                EXPECT_EQ(snapshot.GetString(section, key, "d"),
                          GetProfileString(path, section, key, "d"));
                EXPECT_EQ(snapshot.GetInt(section, key, 99), GetProfileInt(path, section, key, 99));
            }
        }
    }
    // No file: defaults and empty lists, as the calls give.
    const ProfileSnapshot none(dir.file("missing.ini"));
    EXPECT_EQ(none.GetString("a", "k", "d"), "d");
    EXPECT_EQ(none.GetInt("a", "k", 5), 5);
    EXPECT_TRUE(none.GetSection("a").isEmpty());
    EXPECT_TRUE(none.GetSectionNames().isEmpty());
    // The file as it was when read: a later write is not seen.
    const QString path = dir.write("later.ini", "[a]\r\nk=1\r\n");
    // The file is read once, here, so code that writes and then needs the new value has to build a
    // new snapshot, as the last check does.
    const ProfileSnapshot before(path);
    ASSERT_TRUE(WriteProfileInt(path, "a", "k", 2));
    EXPECT_EQ(before.GetInt("a", "k", 0), 1);
    EXPECT_EQ(ProfileSnapshot(path).GetInt("a", "k", 0), 2);
}

// WriteKeepsFile is true exactly when a write would give the file back unchanged.
TEST(Profile, SnapshotKnowsWhenAWriteChangesNothing) {
    // A file and a write to try on it. There is no expected column: the real write decides the
    // answer.
    struct Case {
        QByteArray file;
        const char* section;
        const char* key;
        const char* value;
    };
    // Equal values are not enough: "ShowExit = 0" reads as "0", but writing it gives "ShowExit=0",
    // so the file changes.
    const Case cases[] = {
        {"[window]\r\nShowExit=0\r\n", "window", "ShowExit", "0"},
        {"[Window]\r\nshowexit=0\r\n", "WINDOW", "ShowExit", "0"},
        {"[window]\nShowExit=0", "window", "ShowExit", "0"},
        {"[window]\r\nShowExit = 0\r\n", "window", "ShowExit", "0"},
        {"[window]\r\nShowExit=00\r\n", "window", "ShowExit", "0"},
        {"[window]\r\nShowExit=\"0\"\r\n", "window", "ShowExit", "0"},
        {"[window]\r\nShowExit=1\r\n", "window", "ShowExit", "0"},
        {"[window]\r\nOther=0\r\n", "window", "ShowExit", "0"},
        {"[other]\r\nShowExit=0\r\n", "window", "ShowExit", "0"},
        {"[window]\r\nk=a b\r\n", "window", "k", "a b"},
        {"", "window", "ShowExit", "0"},
    };
    test::TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.constData());
        const QString path = dir.write("keep.ini", c.file);
        // Must be asked before the write, which may change the very file the answer is about.
        const bool keeps = ProfileSnapshot(path).WriteKeepsFile(c.section, c.key, c.value);
        WriteProfileString(path, c.section, c.key, c.value);
        EXPECT_EQ(keeps, dir.read("keep.ini") == c.file);
    }
    // A write would create the missing file, so it cannot count as leaving things unchanged.
    EXPECT_FALSE(ProfileSnapshot(dir.file("missing.ini")).WriteKeepsFile("a", "k", "v"));
}

}  // namespace
}  // namespace vobi
