// The updater, the home-page package, the message file and the feedback request against a
// real vobi-server on loopback.
#include "account/http_text.h"
#include "maintenance/feedback.h"
#include "maintenance/push_messages.h"
#include "maintenance/shell_integration.h"
#include "maintenance/signature.h"
#include "maintenance/update_package.h"
#include "maintenance/updater.h"
#include "maintenance/version_rules.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "tests/server/server_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace vobi {
namespace {

const QString kVobiKey = QStringLiteral("Software\\Vobi");

// A package whose program writes its version beside itself when run.
QByteArray PackageBytes(const test::TempFolder& folder, const QString& version) {
    const QString source = folder.file(QStringLiteral("pkg-") + version);
    folder.write(QStringLiteral("pkg-") + version + QStringLiteral("/bin/vobi"),
                 "#!/bin/sh\necho " + version.toUtf8() + " \"$@\" > \"$(dirname \"$0\")/ran\"\n");
    const QString out = folder.file(QStringLiteral("pkg-") + version + QStringLiteral(".zip"));
    EXPECT_TRUE(BuildPackage(source, {version, QStringLiteral("bin/vobi")}, out));
    QFile f(out);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Rows of the service's report table, as "kind query".
QStringList Reports(const test::ServerProcess& server) {
    QStringList rows;
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(server.dataDir() + QStringLiteral("/vobi-server.db"));
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT kind, query FROM reports ORDER BY rowid", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) +
                        u' ' +
                        QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

class UpdateService : public ::testing::Test {
protected:
    void Start(const QByteArray& versionPage, const QStringList& serverArguments = {},
               const std::function<void(const QString&)>& more = {}) {
        const QByteArray package = PackageBytes(local, QStringLiteral("2.0"));
        server = std::make_unique<test::ServerProcess>(serverArguments, [&](const QString& dir) {
            QDir().mkpath(dir + QStringLiteral("/Vobi/Update"));
            if (!versionPage.isNull()) {
                QFile page(dir + QStringLiteral("/Vobi/Update/newversion.htm"));
                ASSERT_TRUE(page.open(QIODevice::WriteOnly));
                page.write(versionPage);
            }
            QFile setup(dir + QStringLiteral("/Vobi/Update/VobiSetupU.exe"));
            ASSERT_TRUE(setup.open(QIODevice::WriteOnly));
            setup.write(package);
            setup.close();
            if (more) {
                more(dir);
            }
        });
        ASSERT_TRUE(server->started());
        env.registry = &registry;
        env.configIni = local.file(QStringLiteral("config/config.ini"));
        QDir().mkpath(local.file(QStringLiteral("config")));
        env.userDataFolder = local.file(QStringLiteral("data"));
        QDir().mkpath(env.userDataFolder);
        env.statisticsServer = env.updateServer = env.resourceServer = server->baseUrl();
        env.installPrefix = local.file(QStringLiteral("prefix"));
        env.builtInVersion = QStringLiteral("1.0");
        env.publicKey = UpdatePublicKey();
        env.dayOfMonth = [this] { return today; };
        env.autoStart = [] { return true; };
        env.machineId = [] { return QStringLiteral("0123456789abcdef0123456789abcdef"); };
    }
    void SetInstalled(const char* version) {
        registry.WriteString(RegistryRoot::CurrentUser, kVobiKey, QStringLiteral("Version"),
                             QLatin1String(version));
    }
    int HasNewInstaller() const {
        return GetProfileInt(env.configIni, QStringLiteral("main"),
                             QStringLiteral("HasNewInstaller"), 0);
    }

    test::TempFolder local;
    RegistryStore registry{local.file(QStringLiteral("registry.ini"))};
    std::unique_ptr<test::ServerProcess> server;
    UpdateEnvironment env;
    int today = 14;
};

TEST_F(UpdateService, AutomaticRunDecidesByTheVersionText) {
    struct Case {
        const char* page;
        const char* installed;
        bool downloads;
    };
    const Case cases[] = {
        {"version=2.0\n", "2.0", false},
        {"version=2.0\r\n", "2.0", true},  // the kept carriage return compares greater
        {"version=1.10", "1.9", false},
        {"version=1.9", "2.0", false},
        {"version=\t2.1\n", "2.0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Start(c.page);
        SetInstalled(c.installed);
        const AutomaticRunResult result = RunAutomaticCheck(env, {});
        EXPECT_TRUE(result.versionRead);
        EXPECT_EQ(result.downloaded, c.downloads);
        EXPECT_EQ(QFileInfo::exists(env.SetupFile()), c.downloads);
        EXPECT_EQ(HasNewInstaller(), c.downloads ? 1 : 0);
        EXPECT_EQ(InstallerPending(env), c.downloads);
        EXPECT_EQ(
            registry.ReadDword(RegistryRoot::CurrentUser, kVobiKey, QStringLiteral("UpdateDay")),
            14u);
        QFile::remove(env.SetupFile());
        WriteProfileInt(env.configIni, QStringLiteral("main"), QStringLiteral("HasNewInstaller"),
                        0);
    }
}

TEST_F(UpdateService, ReportsCarryTheirParametersAndTheInstallReportGoesOnce) {
    Start("version=2.0");
    SetInstalled("1.5");
    registry.WriteDword(RegistryRoot::CurrentUser, kVobiKey, QStringLiteral("SendInstallMessage"),
                        1);
    registry.WriteString(RegistryRoot::LocalMachine, kVobiKey, QStringLiteral("InstallerName"),
                         QStringLiteral("C:\\down\\VobiSetup_qq.exe"));
    bool hookRan = false;
    const AutomaticRunResult result = RunAutomaticCheck(env, [&] { hookRan = true; });
    EXPECT_TRUE(hookRan);
    EXPECT_TRUE(result.downloaded);
    EXPECT_FALSE(registry.ReadDword(RegistryRoot::CurrentUser, kVobiKey,
                                    QStringLiteral("SendInstallMessage")));
    EXPECT_EQ(GetProfileString(env.configIni, QStringLiteral("main"), QStringLiteral("partner")),
              QStringLiteral("qq"));
    const QString v = ReportDigest(QLatin1String(kDefaultReportPrefix), QStringLiteral("qq"));
    const QStringList reports = Reports(*server);
    ASSERT_EQ(reports.size(), 3) << reports.join(u'\n').toStdString();
    EXPECT_EQ(reports[0], QStringLiteral("install p=Vobi&ver=1.5&partner=qq&os=&v=%1&hd="
                                         "0123456789abcdef0123456789abcdef")
                              .arg(v));
    EXPECT_EQ(reports[1],
              QStringLiteral("online p=Vobi&ver=1.5&partner=qq&v=%1&hp=0&load=1").arg(v));
    EXPECT_EQ(reports[2], QStringLiteral("update p=Vobi&ver=2.0&partner=qq&v=%1&hd="
                                         "0123456789abcdef0123456789abcdef")
                              .arg(v));
    // The next run sends no install report.
    RunAutomaticCheck(env, {});
    EXPECT_EQ(Reports(*server).filter(QStringLiteral("install ")).size(), 1);
}

TEST_F(UpdateService, NoVersionFileLeavesTheDayAndAPendingInstallerIsKept) {
    Start(QByteArray());
    SetInstalled("1.0");
    EXPECT_FALSE(RunAutomaticCheck(env, {}).versionRead);
    EXPECT_FALSE(
        registry.ReadDword(RegistryRoot::CurrentUser, kVobiKey, QStringLiteral("UpdateDay")));
    // A setup file without the flag is not pending and is not offered.
    local.write(QStringLiteral("config/VobiSetupU.exe"), "x");
    EXPECT_FALSE(InstallerPending(env));
}

TEST_F(UpdateService, TamperedOrUnsignedSetupProgramIsRefused) {
    // A signature file of the service's folder that belongs to other bytes.
    Start("version=3.0", {}, [](const QString& dir) {
        QFile sig(dir + QStringLiteral("/Vobi/Update/VobiSetupU.exe.sig"));
        ASSERT_TRUE(sig.open(QIODevice::WriteOnly));
        sig.write(QByteArray(64, '\x11'));
    });
    SetInstalled("1.0");
    EXPECT_FALSE(RunAutomaticCheck(env, {}).downloaded);
    EXPECT_FALSE(QFileInfo::exists(env.SetupFile()));
    EXPECT_EQ(HasNewInstaller(), 0);
    EXPECT_TRUE(Reports(*server).filter(QStringLiteral("update ")).isEmpty());

    // A service that signs nothing.
    Start("version=3.0", {QStringLiteral("--no-sign")});
    SetInstalled("1.0");
    EXPECT_FALSE(RunAutomaticCheck(env, {}).downloaded);
    EXPECT_FALSE(QFileInfo::exists(env.SetupFile()));

    // A file replaced after its download is refused when it is to be installed.
    Start("version=3.0");
    SetInstalled("1.0");
    ASSERT_TRUE(RunAutomaticCheck(env, {}).downloaded);
    QFile setup(env.SetupFile());
    ASSERT_TRUE(setup.open(QIODevice::Append));
    setup.write("tail");
    setup.close();
    QString error;
    EXPECT_FALSE(InstallSetupProgram(env, &error));
    EXPECT_FALSE(InstallerPending(env));
    EXPECT_FALSE(QFileInfo::exists(env.installPrefix + QStringLiteral("/bin/vobi")));
}

TEST_F(UpdateService, UserRunDownloadsOffersAndTheNewVersionRuns) {
    Start("version=2.0\n");
    SetInstalled("1.0");
    CMyUpdate updater(env);
    QStringList shown;
    QStringList notices;
    int asked = 0;
    bool answer = false;
    QString started;
    updater.showMessage = [&](const QString& key) { shown << key; };
    updater.balloon = [&](const QString& text, int) { notices << text; };
    updater.askInstall = [&] {
        ++asked;
        return answer;
    };
    updater.restartArguments = {QStringLiteral("--after-update")};
    updater.startProgram = [&](const QString& program, const QStringList& arguments) {
        started = program;
        return QProcess::execute(program, arguments) == 0;
    };
    int finished = 0;
    updater.runFinished = [&] { ++finished; };

    // "No": the downloaded program stays pending.
    ASSERT_TRUE(updater.UserCheck());
    EXPECT_FALSE(updater.UserCheck());  // one run at a time
    ASSERT_TRUE(test::WaitFor([&] { return finished == 1; }));
    EXPECT_EQ(notices, QStringList({QStringLiteral("正在下载更新程序..."), QString()}));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(updater.InstallerPending());
    EXPECT_TRUE(shown.isEmpty());

    // Next start: offered again; "yes" installs and starts the new version.
    answer = true;
    EXPECT_TRUE(updater.OfferInstaller());
    EXPECT_EQ(started, env.installPrefix + QStringLiteral("/bin/vobi"));
    EXPECT_EQ(local.read(QStringLiteral("prefix/bin/ran")), "2.0 --after-update\n");
    EXPECT_EQ(registry.ReadString(RegistryRoot::CurrentUser, kVobiKey, QStringLiteral("Version")),
              QStringLiteral("2.0"));
    EXPECT_FALSE(updater.InstallerPending());
    EXPECT_EQ(GetProfileInt(env.userDataFolder + QStringLiteral("/config.ini"),
                            QStringLiteral("Main"), QStringLiteral("NewUpdata"), 0),
              1);

    // Now up to date.
    ASSERT_TRUE(updater.UserCheck());
    ASSERT_TRUE(test::WaitFor([&] { return finished == 2; }));
    EXPECT_EQ(shown, QStringList({QStringLiteral("NotUpdate")}));
}

TEST_F(UpdateService, UserRunMessagesWithoutVersionFile) {
    Start(QByteArray());
    CUpdate updater(env);
    QStringList shown;
    int finished = 0;
    updater.showMessage = [&](const QString& key) { shown << key; };
    updater.runFinished = [&] { ++finished; };
    ASSERT_TRUE(updater.UserCheck());
    ASSERT_TRUE(test::WaitFor([&] { return finished == 1; }));
    EXPECT_EQ(shown, QStringList({QStringLiteral("NoVersion")}));
}

TEST_F(UpdateService, DailyCheckSkipsTheSameDayOfTheMonth) {
    Start("version=1.0");
    registry.WriteDword(RegistryRoot::CurrentUser, kVobiKey, QStringLiteral("UpdateDay"), 14);
    CUpdate updater(env);
    EXPECT_FALSE(updater.DailyCheck());
    EXPECT_TRUE(Reports(*server).isEmpty());
    today = 15;
    updater.Environment().dayOfMonth = [] { return 15; };
    int finished = 0;
    updater.runFinished = [&] { ++finished; };
    ASSERT_TRUE(updater.DailyCheck());
    ASSERT_TRUE(test::WaitFor([&] { return finished == 1; }));
    EXPECT_EQ(registry.ReadDword(RegistryRoot::CurrentUser, kVobiKey, QStringLiteral("UpdateDay")),
              15u);
}

// The home-page package: a cabinet holding homepage/cfg.ini.
class HomePageService : public ::testing::Test {
protected:
    void Start(const QByteArray& versionPage) {
        local.write(QStringLiteral("src/homepage/cfg.ini"),
                    "[main]\nversion=5\n[HomePage]\nnav=http://nav.example/\n");
        QProcess gcab;
        gcab.setWorkingDirectory(local.file(QStringLiteral("src")));
        gcab.start(QStringLiteral("gcab"), {QStringLiteral("-c"), QStringLiteral("-z"),
                                            local.file(QStringLiteral("homepage.cab")),
                                            QStringLiteral("homepage/cfg.ini")});
        ASSERT_TRUE(gcab.waitForFinished(10000));
        ASSERT_EQ(gcab.exitCode(), 0);
        server = std::make_unique<test::ServerProcess>(QStringList(), [&](const QString& dir) {
            QDir().mkpath(dir + QStringLiteral("/Vobi/Update"));
            QFile::copy(local.file(QStringLiteral("homepage.cab")),
                        dir + QStringLiteral("/Vobi/homepage.cab"));
            if (!versionPage.isNull()) {
                QFile page(dir + QStringLiteral("/Vobi/Update/newhomeversion.htm"));
                ASSERT_TRUE(page.open(QIODevice::WriteOnly));
                page.write(versionPage);
            }
        });
        ASSERT_TRUE(server->started());
    }
    HomePageRefresh Refresh() {
        return RefreshHomePagePackage(data.path(), server->baseUrl(), server->baseUrl());
    }
    QString Ini() const { return data.file(QStringLiteral("homepage/cfg.ini")); }

    test::TempFolder local;
    test::TempFolder data;
    std::unique_ptr<test::ServerProcess> server;
};

TEST_F(HomePageService, NoLocalPackageIsFetchedEvenWithoutAVersionPage) {
    Start(QByteArray());
    EXPECT_EQ(Refresh(), HomePageRefresh::Refreshed);
    EXPECT_EQ(GetProfileString(Ini(), QStringLiteral("main"), QStringLiteral("version")),
              QStringLiteral("5"));
    EXPECT_FALSE(QFileInfo::exists(data.file(QStringLiteral("homepage.cab"))));
    EXPECT_EQ(GetPromotedStartPage(Ini()), QStringLiteral("http://nav.example/"));
}

// The update server cannot be reached: the package is not asked for, although the resource
// server would have it.
TEST_F(HomePageService, NothingIsDownloadedWhenTheUpdateServerCannotBeReached) {
    Start(QByteArray());
    EXPECT_EQ(RefreshHomePagePackage(data.path(), QStringLiteral("http://127.0.0.1:1"),
                                     server->baseUrl()),
              HomePageRefresh::DownloadFailed);
    EXPECT_FALSE(QFileInfo::exists(Ini()));
}

TEST_F(HomePageService, VersionsCompareAsText) {
    struct Case {
        const char* page;
        const char* local;
        HomePageRefresh expected;
    };
    const Case cases[] = {
        {"version=6\n", "5", HomePageRefresh::Refreshed},
        {"version=10", "9", HomePageRefresh::UpToDate},
        {"version=5", "5", HomePageRefresh::UpToDate},
        {"no version here", "4", HomePageRefresh::UpToDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Start(c.page);
        data.write(QStringLiteral("homepage/cfg.ini"),
                   "[main]\nversion=" + QByteArray(c.local) + "\n");
        EXPECT_EQ(Refresh(), c.expected);
    }
}

TEST(HomePage, StartPageFallsBackToTheNavigationSection) {
    test::TempFolder folder;
    const QString ini = folder.write(QStringLiteral("cfg.ini"),
                                     "[HomePage]\nnav=\n[Navigation]\nHomepage=http://fallback/\n");
    EXPECT_EQ(GetPromotedStartPage(ini), QStringLiteral("http://fallback/"));
    EXPECT_TRUE(GetPromotedStartPage(folder.file(QStringLiteral("none.ini")))
                    .startsWith(QStringLiteral("http://")));
}

TEST(PushService, MessageFileFollowsTheHomePageVersion) {
    test::ServerProcess server({}, [](const QString& dir) {
        QDir().mkpath(dir + QStringLiteral("/Vobi/Push"));
        QFile msg(dir + QStringLiteral("/Vobi/Push/msg.html"));
        ASSERT_TRUE(msg.open(QIODevice::WriteOnly));
        msg.write("[main]\n[first]\nTitle=one\nPlayMaxCount=2\n[second]\nTitle=two\n");
    });
    ASSERT_TRUE(server.started());
    test::TempFolder folder;
    RegistryStore registry(folder.file(QStringLiteral("registry.ini")));
    PushEnvironment env;
    env.registry = &registry;
    env.pushFolder = folder.file(QStringLiteral("pushsoft"));
    env.homePageIni = folder.file(QStringLiteral("cfg.ini"));
    env.updateServer = server.baseUrl();
    const QString push = QLatin1String(kPushKey);

    // No home-page version: nothing downloaded, nothing to show.
    EXPECT_EQ(UpdateMessageFile(env), QString());
    EXPECT_FALSE(FetchScheduledMessage(env));

    folder.write(QStringLiteral("cfg.ini"), "[main]\nversion=9\n");
    registry.WriteDword(RegistryRoot::CurrentUser, push, QStringLiteral("old"), 3);
    auto shown = FetchScheduledMessage(env);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, QStringLiteral("one"));
    EXPECT_FALSE(registry.ReadDword(RegistryRoot::CurrentUser, push, QStringLiteral("old")));
    EXPECT_EQ(registry.ReadString(RegistryRoot::CurrentUser, push, QStringLiteral("version")),
              QStringLiteral("9"));

    // The least shown comes first; "first" may be shown twice, "second" once; then nothing.
    registry.WriteDword(RegistryRoot::CurrentUser, push, QStringLiteral("first"), 1);
    EXPECT_EQ(FetchScheduledMessage(env)->title, QStringLiteral("two"));
    registry.WriteDword(RegistryRoot::CurrentUser, push, QStringLiteral("second"), 1);
    EXPECT_EQ(FetchScheduledMessage(env)->title, QStringLiteral("one"));
    registry.WriteDword(RegistryRoot::CurrentUser, push, QStringLiteral("first"), 2);
    EXPECT_FALSE(FetchScheduledMessage(env));

    // "10" is not newer than "9": the counts stay.
    folder.write(QStringLiteral("cfg.ini"), "[main]\nversion=10\n");
    EXPECT_FALSE(FetchScheduledMessage(env));
    // A newer file clears every count.
    folder.write(QStringLiteral("cfg.ini"), "[main]\nversion=91\n");
    EXPECT_EQ(FetchScheduledMessage(env)->title, QStringLiteral("one"));
}

TEST(FeedbackService, StoredFeedbackRepliesWith501) {
    test::ServerProcess server;
    ASSERT_TRUE(server.started());
    const QString url = FeedbackRequestUrl(server.baseUrl(), QStringLiteral("单词 100% & 好"),
                                           QStringLiteral("13800000000"));
    const HttpTextResult reply = FetchText(url, 20000);
    EXPECT_TRUE(FeedbackAccepted(reply.body)) << reply.body.toStdString();
    EXPECT_TRUE(IsOnline(server.baseUrl() + QStringLiteral("/missing")));
    EXPECT_FALSE(IsOnline(QStringLiteral("http://127.0.0.1:1/")));
}

}  // namespace
}  // namespace vobi

namespace vobi {
namespace {

TEST(SignatureService, ServedFilesCarrySignaturesOfTheBuildsKey) {
    test::ServerProcess server({}, [](const QString& dir) {
        QDir().mkpath(dir + QStringLiteral("/Vobi/Update"));
        QFile f(dir + QStringLiteral("/Vobi/Update/any.bin"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100000, 'z'));
    });
    ASSERT_TRUE(server.started());
    int status = 0;
    const std::string signature = server.Get("/Vobi/Update/any.bin.sig", &status);
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(VerifyFileSignature(server.contentDir() + QStringLiteral("/Vobi/Update/any.bin"),
                                    QByteArray::fromStdString(signature), UpdatePublicKey()));
    for (const char* path : {"/Vobi/Update/missing.bin.sig", "/Vobi/Update/any.bin.sig.sig",
                             "/Vobi/Update/../Update/any.bin.sig", "/.sig"}) {
        SCOPED_TRACE(path);
        server.Get(path, &status);
        EXPECT_EQ(status, 404);
    }
}

}  // namespace
}  // namespace vobi
