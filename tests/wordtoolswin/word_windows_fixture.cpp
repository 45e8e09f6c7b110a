/*
 * Builds a small program installation on disk before each test and points the shared objects at
 * it. SetUp creates temporary folders, writes two SQLite databases and two INI files into them,
 * then loads the dictionary and opens the hard-word store with the finished settings. The order
 * matters: each file is written before the call that takes its folder, and the settings are filled
 * before the store receives them. TearDown pumps once more while those objects still exist.
 */
#include "tests/wordtoolswin/word_windows_fixture.h"

#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/content/content_fixture.h"
#include "tests/ui/ui_test_support.h"

#include <QDir>

namespace vobi::test {

// The apostrophe of don't is stored as a backquote, which also needs no escaping inside the SQL
// literal. The apple row joins two senses with "&", and ice and cream are separate rows with no
// row for the phrase.
void WriteWordToolDictionary(const QString& file) {
    MakeDatabase(file,
                 {
                     QStringLiteral("CREATE TABLE word(Word TEXT, UK TEXT, US TEXT, Meaning TEXT)"),
                     QStringLiteral("INSERT INTO word VALUES('apple','英 [ˈapəl]','美 [ˈæpəl]',"
                                    "'n. 苹果&n. 苹果树')"),
                     QStringLiteral("INSERT INTO word VALUES('cat','英 [kat]','美 [kæt]','n. 猫')"),
                     QStringLiteral("INSERT INTO word VALUES('don`t','英 [dəʊnt]','美 [doʊnt]',"
                                    "'不要')"),
                     QStringLiteral("INSERT INTO word VALUES('ice','英 [ʌɪs]','美 [aɪs]','n. 冰')"),
                     QStringLiteral("INSERT INTO word VALUES('cream','英 [kriːm]','美 [kriːm]',"
                                    "'n. 奶油')"),
                 });
}

void WordWindowTest::SetUp() {
    UseBuiltSkin();
    // Sound files are missing: their fetches fail at once on a closed port.
    qputenv("VOBI_RESOURCE_SERVER", "http://127.0.0.1:9");
    // gtest makes a new fixture object for each test, so no test sees files left by another.
    folders_ = std::make_unique<TempAppFolders>();
    InitAppFolders({folders_->appDir(), folders_->dataDir()});
    QDir().mkpath(BookPath(QString()));
    WriteProfileString(BookPath(QStringLiteral("book.ini")), QStringLiteral("hardword"),
                       QStringLiteral("newname"), QStringLiteral("NewWord.db"));
    WriteWordToolDictionary(BookPath(QStringLiteral("word.db")));
    // Both rows belong to cat, but the first sentence has it at the start of "cats" and the second
    // at the end of "bobcat". Their Sound values differ too.
    MakeDatabase(BookPath(QStringLiteral("liju.db")),
                 {
                     QStringLiteral("CREATE TABLE word(Word TEXT, Id INTEGER, Sound TEXT, "
                                    "En TEXT, Cn TEXT)"),
                     QStringLiteral("INSERT INTO word VALUES('cat',1,'1','I have two cats.',"
                                    "'我有两只猫。')"),
                     QStringLiteral("INSERT INTO word VALUES('cat',2,'0','The bobcat runs.',"
                                    "'山猫在跑。')"),
                 });
    LoadDictionaryPaths(dictionary_, BookPath(QString()));
    folders_->root().write(
        QStringLiteral("app/language.ini"),
        ToAnsi(QStringLiteral(
            "[check]\r\nhardword=单词详情\r\n[HardWord]\r\nAddHelp=加入生词的帮助\r\n"
            "[fanyi]\r\nerror5=翻译服务没有回应\r\nerror10=网络没有连接\r\n"
            "error30=暂时无法翻译\r\nerror50=翻译服务暂时不可用\r\n"
            "[weiboSina]\r\nMyBook=我把“%s”加入了生词本\r\n"
            "[weiboQQ]\r\nMyBook=QQ %s\r\n")));
    settings_.configPath = DataPath(QStringLiteral("config.ini"));
    settings_.loggedIn = true;
    settings_.userName = QStringLiteral("tom");
    settings_.hardWordMigrated = true;
    selection_.countPath = UserDataPath(QStringLiteral("count.dll"));
    store_.Open(settings_);
}

// gtest destroys the fixture only after this returns, so the folders, store and players are still
// alive during the pump.
void WordWindowTest::TearDown() {
    Pump(20);
}

}  // namespace vobi::test
