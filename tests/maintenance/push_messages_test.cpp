#include "maintenance/push_messages.h"
#include "maintenance/shell_integration.h"
#include "platform/registry.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace vobi {
namespace {

PathMacroFolders Folders() {
    PathMacroFolders f;
    f.temp = QStringLiteral("/tmp/");
    f.program = QStringLiteral("/opt/vobi");
    f.currentPath = QStringLiteral("/opt/vobi/bin");
    return f;
}

TEST(PushMessages, PathMacrosExpandOnlyTheFirstKindFound) {
    struct Case {
        const char* path;
        const char* expanded;
    };
    const Case cases[] = {
        {"%System%\\drivers\\x.sys", ""},  // Windows folders never exist here
        {"%Windows%\\a;%Temp%\\b", ""},
        {"%Syswow64%\\x.dll", ""},
        {"%Temp%\\a\\%Program%\\b", "/tmp/a/%Program%/b"},
        {"%Temp%\\x;%Temp%\\y", "/tmp/x;/tmp/y"},
        {"%Program%\\Vobi\\vobi.exe", "/opt/vobi/Vobi/vobi.exe"},
        {"%CurrentPath%\\pushsoft", "/opt/vobi/bin/pushsoft"},
        {"%Program%\\a;%CurrentPath%\\b", "/opt/vobi/a;%CurrentPath%/b"},
        {"/plain/path", "/plain/path"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExpandPathMacros(QString::fromLatin1(c.path), Folders()),
                  QString::fromLatin1(c.expanded));
    }
    // An unknown temporary folder or prefix hands over to the next macro.
    PathMacroFolders unknown = Folders();
    unknown.temp = QStringLiteral("/");
    unknown.program.clear();
    EXPECT_EQ(ExpandPathMacros(QStringLiteral("%Temp%\\%Program%\\%CurrentPath%"), unknown),
              QStringLiteral("%Temp%/%Program%//opt/vobi/bin"));
}

TEST(PushMessages, PositionsSkipAnySeparatorAndFillMissingNumbers) {
    EXPECT_EQ(ParsePositionNumbers(QStringLiteral("10,20,300,140"), 4),
              QList<int>({10, 20, 300, 140}));
    EXPECT_EQ(ParsePositionNumbers(QStringLiteral("10;20"), 4), QList<int>({10, 20, 0, 0}));
    EXPECT_EQ(ParsePositionNumbers(QStringLiteral("-5 7"), 2), QList<int>({-5, 7}));
    EXPECT_EQ(ParsePositionNumbers(QString(), 2), QList<int>({0, 0}));
}

TEST(PushMessages, FileMessagesReadEveryKeyWithItsDefault) {
    test::TempFolder folder;
    const QString file = folder.write(
        QStringLiteral("message.dat"),
        "[main]\nversion=3\n"
        "[full]\nCaption=Cap\nTitle=T\nSubTitle=S\nSubTitle2=S2\nButtonText=B\n"
        "DownloadingText=D\nLogoImage=http://h/logo.png\nFont=Noto\nClick=URL\n"
        "URL=http://h/x\nRunCmd=/S\nExistPath=%Temp%\\x\nExistReg=HKEY_CURRENT_USER\\A\\v\n"
        "LogoPos=5,6\nTitlePos=1,2,301,142\nSubTitlePos=1,1,11,11\nSubTitlePos2=2,2,12,12\n"
        "TitleColor=-65536\nSubTitleColor=255\nSubTitleColor2=0\nPlayMaxCount=3\nWidth=380\n"
        "Height=260\nDelay=100\nAutoClose=9000\nTitleFontSize=14\nSubTitleFontSize=9\n"
        "ButtonWidth=80\nHasLogo=1\nWindowAnimation=1\nTitleBold=0\nSubTitleBold=1\n"
        "SubTitleBold2=1\n"
        "[bare]\n"
        "[MAIN]\nTitle=never a message\n");
    const QList<CPopMsg> messages = LoadMessageFile(file, Folders());
    ASSERT_EQ(messages.size(), 2);
    const CPopMsg& full = messages[0];
    EXPECT_EQ(full.id, QStringLiteral("full"));
    EXPECT_EQ(full.caption, QStringLiteral("Cap"));
    EXPECT_EQ(full.subtitle2, QStringLiteral("S2"));
    EXPECT_EQ(full.existPath, QStringLiteral("/tmp/x"));
    EXPECT_EQ(full.logoPos, QPoint(5, 6));
    EXPECT_EQ(full.titlePos, QRect(1, 2, 300, 140));
    EXPECT_EQ(full.titleColor, 0xFFFF0000u);
    EXPECT_EQ(full.subtitleColor, 255u);
    EXPECT_EQ(full.playMaxCount, 3);
    EXPECT_EQ(full.autoClose, 9000);
    EXPECT_TRUE(full.hasLogo);
    EXPECT_TRUE(full.windowAnimation);
    EXPECT_FALSE(full.titleBold);
    EXPECT_TRUE(full.subtitleBold2);

    const CPopMsg& bare = messages[1];
    EXPECT_EQ(bare.font, QStringLiteral("宋体"));
    EXPECT_EQ(bare.titleColor, 0xFF000000u);
    EXPECT_EQ(bare.playMaxCount, 1);
    EXPECT_EQ(bare.width, 400);
    EXPECT_EQ(bare.height, 300);
    EXPECT_EQ(bare.titleFontSize, 12);
    EXPECT_EQ(bare.subtitleFontSize, 11);
    EXPECT_TRUE(bare.titleBold);
    EXPECT_FALSE(bare.hasLogo);
    EXPECT_FALSE(bare.windowAnimation);
    EXPECT_TRUE(bare.titlePos.isEmpty());
}

TEST(PushMessages, SectionsPastTheNameBufferAreNotLoaded) {
    test::TempFolder folder;
    QByteArray text;
    for (int i = 0; i < 60; ++i) {  // 60 names of 99 characters: about 40 fit in 4096
        text += "[" + QByteArray::number(i).rightJustified(99, 'm') + "]\nTitle=x\n";
    }
    const QString file = folder.write(QStringLiteral("message.dat"), text);
    EXPECT_EQ(LoadMessageFile(file, Folders()).size(), 40);
}

class PushSelection : public ::testing::Test {
protected:
    CPopMsg Message(const char* id, int maxCount = 1) {
        CPopMsg m;
        m.id = QLatin1String(id);
        m.playMaxCount = maxCount;
        return m;
    }
    void SetCount(const char* id, uint32_t count) {
        registry.WriteDword(RegistryRoot::CurrentUser, QLatin1String(kPushKey), QLatin1String(id),
                            count);
    }
    test::TempFolder folder;
    RegistryStore registry{folder.file(QStringLiteral("registry.ini"))};
};

TEST_F(PushSelection, CountsDecideAndTheEarlierMessageWinsATie) {
    QList<CPopMsg> list = {Message("a", 2), Message("b", 2), Message("c", 5)};
    EXPECT_EQ(SelectMessage(list, registry), 0);
    SetCount("a", 1);
    EXPECT_EQ(SelectMessage(list, registry), 1);
    SetCount("b", 1);
    SetCount("c", 1);
    EXPECT_EQ(SelectMessage(list, registry), 0);  // all shown once: the first
    SetCount("a", 2);                             // reached its limit
    EXPECT_EQ(SelectMessage(list, registry), 1);
    SetCount("b", 0xFFFFFFFFu);  // never again
    EXPECT_EQ(SelectMessage(list, registry), 2);
    SetCount("c", 5);
    EXPECT_EQ(SelectMessage(list, registry), -1);
    // Counts of 1024 or more are never taken, whatever the limit.
    QList<CPopMsg> big = {Message("d", 5000)};
    SetCount("d", 1024);
    EXPECT_EQ(SelectMessage(big, registry), -1);
    SetCount("d", 1023);
    EXPECT_EQ(SelectMessage(big, registry), 0);
}

TEST_F(PushSelection, RegistryTestNeedsAnExactRootAndTwoBackslashes) {
    registry.WriteString(RegistryRoot::LocalMachine, QStringLiteral("SOFTWARE\\Some"),
                         QStringLiteral("Path"), QStringLiteral("/opt/some"));
    struct Case {
        const char* existReg;
        bool suppressed;
    };
    const Case cases[] = {
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Some\\Path", true},
        {"hkey_local_machine\\SOFTWARE\\Some\\Path", false},  // the root is exact
        {"HKEY_LOCAL_MACHINE\\Path", false},                  // one backslash: not tested
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Some\\Other", false},
        {"HKEY_CURRENT_USER\\SOFTWARE\\Some\\Path", false},
        {"HKEY_LOCAL_MACHINE\\software\\some\\path", true},  // keys compare without case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existReg);
        CPopMsg m = Message("r");
        m.existReg = QLatin1String(c.existReg);
        EXPECT_EQ(IsShowed(m, registry), c.suppressed);
    }
}

TEST_F(PushSelection, ExistingPathSuppressesTheMessage) {
    CPopMsg m = Message("p");
    m.existPath = ExpandPathMacros(QStringLiteral("%Temp%\\installed"),
                                   {folder.path(), QString(), QString()});
    EXPECT_FALSE(IsShowed(m, registry));
    folder.write(QStringLiteral("installed"), "x");
    EXPECT_TRUE(IsShowed(m, registry));
}

TEST(PushMessages, ClickActionsOpenOnlyWebAddresses) {
    struct Case {
        const char* click;
        const char* url;
        PushAction::Kind kind;
    };
    const Case cases[] = {
        {"URL", "http://h/x", PushAction::OpenUrl},
        {"URL", "https://h/x", PushAction::OpenUrl},
        {"URL", "data://Game", PushAction::Close},
        {"URL", "file:///etc/passwd", PushAction::Close},
        {"url", "http://h/x", PushAction::Close},  // exact, case-sensitive
        {"Install", "http://h/setup.exe", PushAction::Install},
        {"Install", "", PushAction::Close},
        {"Install", "ftp://h/setup.exe", PushAction::Close},
        {"", "http://h/x", PushAction::Close},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.click) + " " + c.url);
        CPopMsg m;
        m.click = QLatin1String(c.click);
        m.url = QLatin1String(c.url);
        EXPECT_EQ(ActionForClick(m).kind, c.kind);
    }
}

TEST(PushMessages, LogoAndInstallerNamesAreValidated) {
    EXPECT_EQ(LogoFileName(QStringLiteral("http://h/a/logo.png")), QStringLiteral("logo.png"));
    EXPECT_EQ(LogoFileName(QStringLiteral("http://h/a/LOGO.JPG")), QStringLiteral("LOGO.JPG"));
    EXPECT_EQ(LogoFileName(QStringLiteral("http://h/a/..")), QString());
    EXPECT_EQ(LogoFileName(QStringLiteral("http://h/a/.hidden.png")), QString());
    EXPECT_EQ(LogoFileName(QStringLiteral("http://h/a/x\\..\\y.png")), QString());
    EXPECT_EQ(LogoFileName(QStringLiteral("http://h/a/")), QString());
    EXPECT_EQ(LogoFileName(QStringLiteral("http://h/a/run.sh")), QString());
    EXPECT_EQ(InstallerFileName(QStringLiteral("http://h/d/setup_1.bin")),
              QStringLiteral("setup_1.bin"));
    EXPECT_EQ(InstallerFileName(QStringLiteral("setup.bin")),
              QStringLiteral("downloadinstall.exe"));
    EXPECT_EQ(InstallerFileName(QStringLiteral("http://h/d/")),
              QStringLiteral("downloadinstall.exe"));
    EXPECT_EQ(InstallerFileName(QStringLiteral("http://h/d/..")),
              QStringLiteral("downloadinstall.exe"));
}

TEST(PushMessages, MessageWithoutLogoNeedsNoPreparationAndABadLogoFails) {
    test::TempFolder folder;
    CPopMsg m;
    m.id = QStringLiteral("a");
    EXPECT_TRUE(PrepareMessageLogo(m, folder.path()));
    m.hasLogo = true;
    EXPECT_FALSE(PrepareMessageLogo(m, folder.path()));  // no address
    m.logoImage = QStringLiteral("http://127.0.0.1:1/../../x.png");
    m.id = QStringLiteral("..");
    EXPECT_FALSE(PrepareMessageLogo(m, folder.path()));  // an id that is no folder name
    m.id = QStringLiteral("a");
    folder.write(QStringLiteral("a/x.png"), "cached");
    EXPECT_TRUE(PrepareMessageLogo(m, folder.path()));  // a cached copy is used
    EXPECT_EQ(m.logoFile, folder.file(QStringLiteral("a/x.png")));
}

}  // namespace
}  // namespace vobi
