/*
 * Checks which user names may serve as folder names and where the files of a user lie. One test
 * runs a table of names through the validity check alone; the other compares the path functions
 * with paths built from the two base folders and shows that they answer a bad name with an empty
 * string.
 */
#include "content/user_folder.h"
#include "platform/paths.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace vobi {
namespace {

TEST(UserFolder, NameRule) {
    struct Case {
        QString name;
        bool valid;
    };
    // Length counts in UTF-8 bytes, not characters: 86 characters of three bytes each are refused
    // although 255 plain letters pass.
    const Case cases[] = {
        {QStringLiteral("tom"), true},
        {QStringLiteral("Tom Li"), true},
        {QStringLiteral("小明2015"), true},
        {QStringLiteral("a.b"), true},
        {QStringLiteral("tom@mail.com"), true},
        {QString(255, u'a'), true},
        {QString(256, u'a'), false},  // longer than a file name may be
        {QString(86, u'明'), false},  // 258 bytes as UTF-8
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral(".hidden"), false},
        {QStringLiteral("../x"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("a\nb"), false},
        {QStringLiteral("a\rb"), false},
        {QStringLiteral("a\tb"), false},
        {QString::fromUtf16(u"a\u2028b"), false},
        {QString::fromUtf16(u"a\u0085b"), false},
        {QStringLiteral("a\x7f"), false},
        {QString(QChar(0)) + QStringLiteral("a"), false},
        {QStringLiteral("[book]"), false},
        {QStringLiteral("a]b"), false},
        {QStringLiteral("a=b"), false},
        {QString(QChar(0xd800)), false},  // lone surrogate
    };
    for (const Case& c : cases) {
        // All cases share one check, so the trace tells which name failed.
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(IsValidUserFolderName(c.name), c.valid);
    }
}

TEST(UserFolder, Paths) {
    test::TempAppFolders folders;
    EXPECT_EQ(UserFolderPath(QStringLiteral("tom")), UserDataPath(QStringLiteral("User/tom/")));
    EXPECT_EQ(UserCountFilePath(QStringLiteral("tom")),
              UserDataPath(QStringLiteral("User/tom/count.dll")));
    EXPECT_EQ(UserDataFolderPath(QStringLiteral("tom")), DataPath(QStringLiteral("User/tom/")));
    // An empty name is no valid folder name, yet here it gives the file directly under User/
    // instead of an empty string.
    EXPECT_EQ(UserDownFilePath(QString()), DataPath(QStringLiteral("User/down.dll")));
    for (const QString& bad : {QStringLiteral(".."), QStringLiteral("a/b")}) {
        EXPECT_EQ(UserFolderPath(bad), QString());
        EXPECT_EQ(UserCountFilePath(bad), QString());
        EXPECT_EQ(UserDataFolderPath(bad), QString());
        EXPECT_EQ(UserDownFilePath(bad), QString());
    }
}

}  // namespace
}  // namespace vobi
