#include "maintenance/update_package.h"
#include "tests/support/temp_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <zip.h>

#include <gtest/gtest.h>

namespace vobi {
namespace {

// A package whose program is a script that writes its version beside itself when run.
QString MakePackage(const test::TempFolder& folder, const QString& version) {
    const QString source = folder.file(QStringLiteral("source-") + version);
    folder.write(QStringLiteral("source-") + version + QStringLiteral("/bin/vobi"),
                 "#!/bin/sh\necho " + version.toUtf8() + " > \"$(dirname \"$0\")/ran\"\n");
    folder.write(QStringLiteral("source-") + version + QStringLiteral("/share/vobi/language.ini"),
                 "[Message]\nA=" + version.toUtf8() + "\n");
    const QString helper =
        folder.write(QStringLiteral("source-") + version + QStringLiteral("/lib/vobi/helper"), "x");
    QFile::setPermissions(helper, QFile::permissions(helper) | QFile::ExeOwner);
    const QString package = folder.file(QStringLiteral("VobiSetupU-") + version);
    EXPECT_TRUE(BuildPackage(source, {version, QStringLiteral("bin/vobi")}, package));
    return package;
}

TEST(UpdatePackage, InstallsOverTheOldFilesAndTheProgramRuns) {
    test::TempFolder folder;
    const QString prefix = folder.file(QStringLiteral("prefix"));
    folder.write(QStringLiteral("prefix/bin/vobi"), "old program");
    folder.write(QStringLiteral("prefix/share/vobi/keep.txt"), "user data");
    const QString package = MakePackage(folder, QStringLiteral("2.1"));

    const auto info = ReadPackageInfo(package);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, QStringLiteral("2.1"));
    QString error;
    const auto installed = InstallPackage(package, prefix, &error);
    ASSERT_TRUE(installed) << error.toStdString();
    EXPECT_TRUE(QFileInfo(prefix + QStringLiteral("/bin/vobi")).isExecutable());
    EXPECT_FALSE(QFileInfo(prefix + QStringLiteral("/share/vobi/language.ini")).isExecutable());
    EXPECT_TRUE(QFileInfo(prefix + QStringLiteral("/lib/vobi/helper")).isExecutable());
    EXPECT_EQ(folder.read(QStringLiteral("prefix/share/vobi/keep.txt")), "user data");
    EXPECT_EQ(QProcess::execute(prefix + QStringLiteral("/bin/vobi"), {}), 0);
    EXPECT_EQ(folder.read(QStringLiteral("prefix/bin/ran")), "2.1\n");
    // No staging folder is left behind.
    EXPECT_EQ(QDir(prefix).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("bin"), QStringLiteral("lib"), QStringLiteral("share")}));
}

// Writes a package by hand, with entry names a builder would not make. Entries are stored
// uncompressed, so that a test can find their bytes in the file.
QString RawPackage(const test::TempFolder& folder, const QString& name,
                   const QList<std::pair<QByteArray, QByteArray>>& entries) {
    const QString path = folder.file(name);
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const auto& [entry, bytes] : entries) {
        void* copy = malloc(static_cast<size_t>(bytes.size() + 1));
        memcpy(copy, bytes.constData(), static_cast<size_t>(bytes.size()));
        zip_source_t* s = zip_source_buffer(z, copy, static_cast<zip_uint64_t>(bytes.size()), 1);
        const zip_int64_t index = zip_file_add(z, entry.constData(), s, 0);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    zip_close(z);
    return path;
}

TEST(UpdatePackage, RefusedPackagesChangeNothing) {
    test::TempFolder folder;
    const QByteArray manifest = "[package]\nversion=3\nprogram=bin/vobi\n";
    struct Case {
        const char* why;
        QList<std::pair<QByteArray, QByteArray>> entries;
    };
    const QList<Case> cases = {
        {"climbs out",
         {{"vobi-package.ini", manifest}, {"files/bin/vobi", "x"}, {"files/../../evil", "x"}}},
        {"absolute", {{"vobi-package.ini", manifest}, {"files/bin/vobi", "x"}, {"/tmp/evil", "x"}}},
        {"backslash",
         {{"vobi-package.ini", manifest}, {"files/bin/vobi", "x"}, {"files/a\\..\\..\\evil", "x"}}},
        {"outside files/",
         {{"vobi-package.ini", manifest}, {"files/bin/vobi", "x"}, {"evil", "x"}}},
        {"no program", {{"vobi-package.ini", manifest}, {"files/bin/other", "x"}}},
        {"no manifest", {{"files/bin/vobi", "x"}}},
        {"no version",
         {{"vobi-package.ini", "[package]\nprogram=bin/vobi\n"}, {"files/bin/vobi", "x"}}},
        {"program outside",
         {{"vobi-package.ini", "[package]\nversion=3\nprogram=../x\n"}, {"files/bin/vobi", "x"}}},
        {"name not UTF-8",
         {{"vobi-package.ini", manifest}, {"files/bin/vobi", "x"}, {"files/\xff\xfe", "x"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QString prefix = folder.file(QStringLiteral("prefix-") + QLatin1String(c.why));
        folder.write(QStringLiteral("prefix-") + QLatin1String(c.why) + QStringLiteral("/bin/vobi"),
                     "old");
        const QString package = RawPackage(folder, QStringLiteral("p.zip"), c.entries);
        QString error;
        EXPECT_FALSE(InstallPackage(package, prefix, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(folder.read(QStringLiteral("prefix-") + QLatin1String(c.why) +
                              QStringLiteral("/bin/vobi")),
                  "old");
        EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("evil"))));
    }
    // Damaged after it was made: a byte of an entry changed (its CRC no longer matches), the
    // archive cut short. The manifest alone is whole in the first, yet nothing is read.
    const QString whole = RawPackage(
        folder, QStringLiteral("whole.zip"),
        {{"vobi-package.ini", manifest}, {"files/bin/vobi", "#!/bin/sh\nPAYLOAD TO BREAK\n"}});
    QFile wholeFile(whole);
    ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = wholeFile.readAll();
    ASSERT_EQ(bytes.count("PAYLOAD TO BREAK"), 1);
    QByteArray flipped = bytes;
    flipped.replace("PAYLOAD TO BREAK", "PAYLOAD TO BREAk");
    const struct {
        const char* why;
        QByteArray bytes;
    } damaged[] = {{"changed byte", flipped}, {"cut short", bytes.left(bytes.size() - 10)}};
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.why);
        const QString package = folder.write(QStringLiteral("damaged.zip"), d.bytes);
        const QString prefix = folder.file(QStringLiteral("prefix-damaged"));
        folder.write(QStringLiteral("prefix-damaged/bin/vobi"), "old");
        QString error;
        EXPECT_FALSE(ReadPackageInfo(package, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("not a readable package")))
            << error.toStdString();
        EXPECT_FALSE(InstallPackage(package, prefix));
        EXPECT_EQ(folder.read(QStringLiteral("prefix-damaged/bin/vobi")), "old");
    }
    EXPECT_TRUE(ReadPackageInfo(whole));

    // Not a zip archive at all.
    const QString junk = folder.write(QStringLiteral("junk"), "MZ not a package");
    EXPECT_FALSE(InstallPackage(junk, folder.file(QStringLiteral("prefix-junk"))));
}

}  // namespace
}  // namespace vobi
