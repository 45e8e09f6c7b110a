/*
 * Runs the platform helpers against real files, sockets and a real second process, and compares
 * paths, bytes and permission bits exactly. Tests that touch the disk work in a temporary folder,
 * and SecondCopyHelper gets its folder through an environment variable from the test that starts
 * it. Environment variables, umask and the log file belong to the whole process, so a test that
 * changes one puts it back or clears it before later tests run.
 */
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/private_socket.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "platform/trace.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vobi {
namespace {

TEST(Paths, HelpersJoinFoldersAndNames) {
    test::TempAppFolders folders;
    EXPECT_EQ(ApplicationFolder(), folders.appDir());
    EXPECT_EQ(AppDataFolder(), folders.dataDir());
    EXPECT_EQ(AppPath("language.ini"), folders.appDir() + "/language.ini");
    EXPECT_EQ(UserDataPath("User\\tom\\count.dll"), folders.dataDir() + "/User/tom/count.dll");
    // The doubled slash is part of the expected text. POSIX opens the same file either way, but a
    // change that tidies the path would fail here.
    EXPECT_EQ(BookPath(""), folders.appDir() + "/book//");
    EXPECT_EQ(BookPath("catalog.db"), folders.appDir() + "/book//catalog.db");
    EXPECT_EQ(SkinPath("default.skin"), folders.appDir() + "/skin/default.skin");
    EXPECT_TRUE(folders.root().path().contains(' '));  // every consumer copes with blanks
}

TEST(Paths, DataFolderFollowsTheAppPathValue) {
    test::TempAppFolders folders;
    EXPECT_FALSE(UseAppDataFolder());
    EXPECT_EQ(DataPath("config.ini"), folders.appDir() + "/config.ini");

    // Written before InitAppFolders runs, because the test expects that call to pick the value up
    // and switch DataPath to the data folder.
    RegistryStore().WriteString(RegistryRoot::CurrentUser, "SOFTWARE\\Vobi", "AppPath",
                                "%AppData%\\LantorVobi");
    InitAppFolders({folders.appDir(), folders.dataDir()});
    EXPECT_TRUE(UseAppDataFolder());
    EXPECT_EQ(DataPath("config.ini"), folders.dataDir() + "/config.ini");

    // Names the key in another case than the write above. Registry names ignore case, so this
    // replaces the %AppData% value instead of adding a second one, and DataPath goes back to the
    // program folder.
    RegistryStore().WriteString(RegistryRoot::CurrentUser, "Software\\Vobi", "AppPath",
                                "C:\\Program Files\\Vobi");
    InitAppFolders({folders.appDir(), folders.dataDir()});
    EXPECT_FALSE(UseAppDataFolder());
}

TEST(Paths, OptionsComeFromCommandLineThenEnvironment) {
    qputenv("VOBI_APP_DIR", "/env/app");
    qputenv("VOBI_DATA_DIR", "/env/data");
    FolderOptions env = FolderOptionsFromCommandLine({"vobi"});
    EXPECT_EQ(env.appDir, "/env/app");
    EXPECT_EQ(env.dataDir, "/env/data");
    // The environment variables are still set here, so the results show that the command line
    // wins. One option has its value as the next argument and the other after an equals sign; both
    // forms must work.
    FolderOptions cli =
        FolderOptionsFromCommandLine({"vobi", "--app-dir", "/a b/app", "--data-dir=/d"});
    EXPECT_EQ(cli.appDir, "/a b/app");
    EXPECT_EQ(cli.dataDir, "/d");
    qunsetenv("VOBI_APP_DIR");
    qunsetenv("VOBI_DATA_DIR");
}

TEST(Registry, KeepsTypedValuesWithRegistryNameRules) {
    test::TempFolder dir;
    RegistryStore reg(dir.file("registry.ini"));
    const auto hkcu = RegistryRoot::CurrentUser;
    // The value is full of characters that mean something in an ini file, plus a line break and a
    // trailing blank. It must come back unchanged, so the store has to escape it.
    ASSERT_TRUE(reg.WriteString(hkcu, "Software\\Vobi", "UserName", "小明 = [x]; \r\n "));
    ASSERT_TRUE(reg.WriteDword(hkcu, "Software\\Vobi", "UpdateDay", 31));
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end. The value has an empty name, which must work as a name like others.
    ASSERT_TRUE(reg.WriteBinary(hkcu, "Software\\Vobi\\mobile", "", QByteArray("\0\1\2", 3)));

    EXPECT_EQ(reg.ReadString(hkcu, "SOFTWARE\\VOBI", "username"), "小明 = [x]; \r\n ");
    EXPECT_EQ(reg.ReadDword(hkcu, "software\\vobi", "UpdateDay"), 31u);
    EXPECT_EQ(reg.ReadBinary(hkcu, "Software\\Vobi\\Mobile", ""), QByteArray("\0\1\2", 3));
    EXPECT_FALSE(reg.ReadDword(hkcu, "Software\\Vobi", "UserName"));  // wrong type
    EXPECT_FALSE(reg.ReadString(RegistryRoot::LocalMachine, "Software\\Vobi", "UserName"));

    ASSERT_TRUE(reg.DeleteValue(hkcu, "Software\\Vobi", "UpdateDay"));
    EXPECT_FALSE(reg.ReadDword(hkcu, "Software\\Vobi", "UpdateDay"));
    ASSERT_TRUE(reg.DeleteKey(hkcu, "Software\\Vobi"));
    EXPECT_FALSE(reg.ReadString(hkcu, "Software\\Vobi", "UserName"));
    EXPECT_TRUE(reg.ReadBinary(hkcu, "Software\\Vobi\\mobile", ""));  // subkey stays
}

// Gives only the permission bits: a regular file with st_mode 0100600 yields 0600. When stat fails
// the result is 0, so a missing file fails the comparisons with 0600 and 0700 instead of passing
// by chance.
mode_t Mode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(Registry, FileAndTheFoldersItMakesAreTheOwnersOnly) {
    test::TempFolder dir;
    const mode_t outer = Mode(dir.path());
    // Neither "config" nor "deeper" exists yet, so the first write has to make two levels, and
    // both are checked.
    const QString file = dir.file("config/deeper/registry.ini");
    RegistryStore reg(file);
    const auto hkcu = RegistryRoot::CurrentUser;
    ASSERT_TRUE(reg.WriteString(hkcu, "Software\\Vobi\\mobile", "Phone", "13800000000"));
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(Mode(dir.file("config")), 0700u);
    EXPECT_EQ(Mode(dir.file("config/deeper")), 0700u);
    EXPECT_EQ(Mode(dir.path()), outer);  // folders that were there are left alone
    // Every later write replaces the file through a temporary one and keeps the mode.
    ASSERT_TRUE(reg.WriteDword(hkcu, "Software\\Vobi", "UpdateDay", 3));
    ASSERT_TRUE(reg.DeleteValue(hkcu, "Software\\Vobi", "UpdateDay"));
    EXPECT_EQ(Mode(file), 0600u);

    // A file an earlier version left readable by everyone is narrowed on the next write.
    ASSERT_TRUE(QFile::setPermissions(
        file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    // Confirms the starting point, 0600 + 0040 + 0004 = 0644; without it the check after the write
    // could pass on a file that was never widened.
    ASSERT_EQ(Mode(file), 0644u);
    ASSERT_TRUE(reg.WriteString(hkcu, "Software\\Vobi", "UserName", "amy"));
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(reg.ReadString(hkcu, "Software\\Vobi\\mobile", "Phone"), "13800000000");
}

TEST(Log, AppendLogWritesBoundedTimeStampedLines) {
    test::TempFolder dir;
    SetLogFile(dir.file("ftlog.log"));
    AppendLog(QStringLiteral("download image except."));
    AppendLog(QStringLiteral("Type=%d File=%s Line=%d"), 3, "a.cpp", 40);
    AppendLog(QString(600, QChar(u'中')));  // two bytes each in GBK
    // AppendLog takes its target from this process-wide setting, so it is cleared before later
    // tests can log into this folder.
    SetLogFile({});

    const QList<QByteArray> lines = dir.read("ftlog.log").split('\n');
    ASSERT_EQ(lines.size(), 4);  // three lines and the empty tail
    // The first 8 bytes are the time as hh:mm:ss, with colons at 2 and 5. Splitting at '\n' leaves
    // the '\r' of the CR LF on each line.
    EXPECT_TRUE(QByteArray(lines[0]).mid(8).startsWith("-download image except.\r"));
    EXPECT_TRUE(lines[0].at(2) == ':' && lines[0].at(5) == ':');
    EXPECT_TRUE(lines[1].endsWith("-Type=3 File=a.cpp Line=40\r"));
    EXPECT_LE(lines[2].size() + 1, 528);
    // The 10 bytes taken off are the 8 of the time, the dash and the '\r'. A full 528-byte line
    // has 528 - 11 = 517 bytes for text, an odd number, so a plain byte cut would halve a
    // character; at most 258 whole ones fit.
    EXPECT_EQ((lines[2].size() - 10) % 2, 0);  // no character cut in half
}

TEST(Log, AppendErrorLineCutsAt256BytesAndFailsSilently) {
    test::TempFolder dir;
    ASSERT_TRUE(AppendErrorLine(dir.file("Error.txt"), QStringLiteral("加入单词错误信息%s"), "x"));
    ASSERT_TRUE(AppendErrorLine(dir.file("Error.txt"), QString(300, u'a')));
    const QList<QByteArray> lines = dir.read("Error.txt").split('\n');
    EXPECT_EQ(lines[0], ToAnsi(QStringLiteral("加入单词错误信息x")) + "\r");
    // The limit counts the line break too: the split removed the '\n', hence the + 1.
    EXPECT_EQ(lines[1].size() + 1, 256);
    EXPECT_FALSE(AppendErrorLine(dir.file("no/such/folder/Error.txt"), QStringLiteral("x")));
}

TEST(SingleInstance, SecondCopyAsksTheFirstToShow) {
    test::TempFolder dir;
    SingleInstance first("_KAPO_VOBI_RUN_MUTEX_", dir.path());
    ASSERT_TRUE(first.TryAcquire());
    int shows = 0;
    QObject::connect(&first, &SingleInstance::showRequested, [&shows] { ++shows; });

    // The second copy is another process, as in use.
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VOBI_TEST_LOCK_DIR", dir.path());
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same test program again, filtered down to the helper test that plays the second
    // copy.
    second.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=SingleInstance.SecondCopyHelper"});
    QElapsedTimer timer;
    timer.start();
    // The first copy answers from this process's event loop, so the loop has to keep turning while
    // the child runs; a blocking wait would leave the show request unserved. The 20 seconds keep a
    // hung child from hanging the test.
    while (second.state() != QProcess::NotRunning && timer.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    // Also proves that the helper did its work, since gtest exits with 0 for a skipped test as
    // well.
    EXPECT_EQ(shows, 1);
}

// The lock goes with the copy that holds it: a lock file left behind by a copy that ended
// (here with the old contents of a pid and host) does not block, and a copy that holds it
// blocks any other, in this process too.
TEST(SingleInstance, TheLockGoesWithItsHolderNotWithTheFile) {
    test::TempFolder dir;
    dir.write("_KAPO_VOBI_RUN_MUTEX_.lock", "4242\nvobi\nhost\n");
    {
        SingleInstance first("_KAPO_VOBI_RUN_MUTEX_", dir.path());
        ASSERT_TRUE(first.TryAcquire());
        // A POSIX fcntl lock belongs to the process and would let this second object in, so the
        // lock has to be tied to the object that holds it.
        SingleInstance second("_KAPO_VOBI_RUN_MUTEX_", dir.path());
        EXPECT_FALSE(second.TryAcquire());
    }
    SingleInstance next("_KAPO_VOBI_RUN_MUTEX_", dir.path());
    EXPECT_TRUE(next.TryAcquire());
}

// The socket is the owner's alone whatever the process's umask; a path that cannot be bound
// keeps what is there.
TEST(PrivateSocket, ListensForTheOwnerAloneAndLeavesOtherFilesAlone) {
    test::TempFolder dir;
    const QString path = dir.file(QStringLiteral("s"));
    // With a umask of 0 nothing is masked out, so the 0600 checked below has to come from
    // ListenOnPrivateSocket itself. The old value returns right after the call, as umask applies
    // to the whole process.
    const mode_t umask = ::umask(0);
    const int fd = ListenOnPrivateSocket(path);
    ::umask(umask);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    {
        QLocalServer server;
        // The server takes over the listening descriptor. The inner scope destroys it before the
        // check that the socket file is gone.
        ASSERT_TRUE(server.listen(fd));
        QLocalSocket client;
        client.connectToServer(path);
        EXPECT_TRUE(client.waitForConnected(1000));
    }
    EXPECT_FALSE(QFileInfo::exists(path));  // the server takes its socket away

    // A Unix socket address holds about a hundred bytes of path (108 on Linux), so this name alone
    // is too long.
    const QString tooLong = dir.file(QString(120, u'x'));
    struct Case {
        const char* name;
        QString path;
        const char* error;
    };
    const Case refused[] = {
        {"a file", dir.write(QStringLiteral("notes.txt"), "keep me"), "bind"},
        {"no folder", dir.file(QStringLiteral("no/such/s")), "bind"},
        {"too long for a socket", tooLong, "socket path"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_EQ(ListenOnPrivateSocket(c.path, &error), -1);
        EXPECT_TRUE(error.startsWith(QLatin1StringView(c.error))) << error.toStdString();
    }
    EXPECT_EQ(dir.read(QStringLiteral("notes.txt")), "keep me");
    EXPECT_FALSE(QFileInfo::exists(tooLong));
}

TEST(SingleInstance, SecondCopyHelper) {
    const QString folder = qEnvironmentVariable("VOBI_TEST_LOCK_DIR");
    if (folder.isEmpty()) {
        GTEST_SKIP() << "only run by SecondCopyAsksTheFirstToShow";
    }
    // Lock name and folder must match those of the starting test; otherwise the two would use
    // different locks and TryAcquire would succeed here.
    SingleInstance second("_KAPO_VOBI_RUN_MUTEX_", folder);
    EXPECT_FALSE(second.TryAcquire());
    EXPECT_TRUE(second.RequestShow());
}

}  // namespace
}  // namespace vobi
