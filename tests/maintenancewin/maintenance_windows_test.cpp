/*
 * Drives the install, feedback and push notice windows against a local service process, from
 * opening the window to the result a user would see. A test fills the service's content folder or
 * sets a reply, points the window at the service's base address, then pumps events until the
 * window reaches the expected state. Downloads and answers arrive while events are pumped, so
 * state that depends on them is checked after a PumpUntil. Files and registry values go to
 * temporary folders.
 */
#include "maintenance/shell_integration.h"
#include "maintenance/signature.h"
#include "maintenance/update_package.h"
#include "maintenance/windows/online_install_dlg.h"
#include "maintenance/windows/push_notices.h"
#include "maintenance/windows/up_url_dlg.h"
#include "platform/registry.h"
#include "tests/server/server_process.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_test_support.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace vobi {
namespace {

// Creates the parent folders first, because QFile::open does not. A failed ASSERT_TRUE returns
// from this helper alone; the calling test goes on with the failure recorded.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The movie player's files as a package the service hands out.
class OnlineInstall : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBuiltSkin();
        local.write(QStringLiteral("src/lib/vobi/player/player.js"), "player");
        // The listed path is relative to "src" and comes back below the install prefix. If the
        // package can't be built, the fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(
            BuildPackage(local.file(QStringLiteral("src")),
                         {QStringLiteral("1.0"), QStringLiteral("lib/vobi/player/player.js")},
                         local.file(QStringLiteral("player.pkg"))));
    }
    // Creates the download folder but not the prefix folder, so a prefix that exists later shows
    // that an install wrote something.
    OnlineInstallOptions Options(const QString& address) {
        OnlineInstallOptions o;
        o.address = address;
        o.displayName = QStringLiteral("安装Flash控件");
        o.installPrefix = local.file(QStringLiteral("prefix"));
        o.publicKey = UpdatePublicKey();
        o.downloadFolder = local.file(QStringLiteral("temp"));
        QDir().mkpath(o.downloadFolder);
        return o;
    }
    test::TempFolder local;
};

TEST_F(OnlineInstall, SignedPackageIsInstalledAndTheWindowCloses) {
    // The callback receives the service's content folder and puts the package there. The server is
    // declared before the dialog, so it is destroyed after it and outlives the download.
    test::ServerProcess server({}, [&](const QString& dir) {
        QFile::copy(local.file(QStringLiteral("player.pkg")), dir + QStringLiteral("/player.pkg"));
    });
    ASSERT_TRUE(server.started());
    COnlineInstallDlg dialog(Options(server.baseUrl() + QStringLiteral("/player.pkg")));
    ASSERT_TRUE(dialog.Create(nullptr, QStringLiteral("在线安装")));
    // The target is the download folder plus the last part of the address.
    EXPECT_EQ(dialog.TargetFile(), local.file(QStringLiteral("temp/player.pkg")));
    dialog.ShowWindow();
    EXPECT_EQ(dialog.GetControlText(QStringLiteral("Title")),
              QStringLiteral("请稍候，正在下载 安装Flash控件"));
    ASSERT_TRUE(test::PumpUntil([&] { return dialog.IsClosed(); }, 20000));
    // Result 1 stands for a finished install; the cancel test below expects 0.
    EXPECT_EQ(dialog.GetResult(), 1);
    EXPECT_EQ(local.read(QStringLiteral("prefix/lib/vobi/player/player.js")), "player");
    // The downloaded package is removed once its files are in place.
    EXPECT_FALSE(QFileInfo::exists(dialog.TargetFile()));
}

TEST_F(OnlineInstall, UnsignedOrTamperedInstallerShowsTheFailureAndRunsNothing) {
    test::ServerProcess server({}, [&](const QString& dir) {
        QFile::copy(local.file(QStringLiteral("player.pkg")), dir + QStringLiteral("/player.pkg"));
        // bad.pkg has the same bytes as the good package, so it is the 64 bytes of 'x' in its
        // signature file that make it fail. missing.pkg is never placed, which covers a failed
        // download in the same loop.
        WriteFile(dir + QStringLiteral("/bad.pkg.sig"), QByteArray(64, 'x'));
        QFile::copy(local.file(QStringLiteral("player.pkg")), dir + QStringLiteral("/bad.pkg"));
    });
    ASSERT_TRUE(server.started());
    for (const char* name : {"/bad.pkg", "/missing.pkg"}) {
        SCOPED_TRACE(name);
        COnlineInstallDlg dialog(Options(server.baseUrl() + QLatin1String(name)));
        ASSERT_TRUE(dialog.Create(nullptr, QStringLiteral("在线安装")));
        dialog.ShowWindow();
        ASSERT_TRUE(test::PumpUntil(
            [&] { return dialog.state() == COnlineInstallDlg::State::Failed; }, 20000));
        EXPECT_EQ(dialog.GetControlText(QStringLiteral("Title")), QStringLiteral("错误"));
        EXPECT_TRUE(dialog.IsControlVisible(QStringLiteral("downFail")));
        EXPECT_FALSE(dialog.IsControlVisible(QStringLiteral("progress")));
        EXPECT_FALSE(dialog.IsClosed());  // stays until the user closes it
        // Neither round may create the prefix. Both rounds share it, so a folder made by the first
        // would also show up in the second.
        EXPECT_FALSE(QFileInfo::exists(local.file(QStringLiteral("prefix"))));
        test::ClickControl(dialog, QStringLiteral("btnClose"));
        EXPECT_TRUE(dialog.IsClosed());
    }
}

TEST_F(OnlineInstall, CancelStopsAStalledDownloadAndCloses) {
    // The address asks the service to hold its answer for 60 seconds, far longer than the test
    // waits, so the download can't end by itself before the cancel.
    test::ServerProcess server;
    ASSERT_TRUE(server.started());
    COnlineInstallDlg dialog(Options(server.baseUrl() + QStringLiteral("/__test/slow?ms=60000")));
    ASSERT_TRUE(dialog.Create(nullptr, QStringLiteral("在线安装")));
    dialog.ShowWindow();
    // Gives the download time to start, so that the cancel meets a request under way. The timer
    // starts afterwards and measures just the time from click to close.
    test::Pump(300);
    QElapsedTimer timer;
    timer.start();
    test::ClickControl(dialog, QStringLiteral("btnCancel"));
    EXPECT_EQ(dialog.GetControlText(QStringLiteral("Title")),
              QStringLiteral("取消安装，正在退出..."));
    // Waits 2 seconds beyond the dialog's own limit. A close that comes slightly late is then
    // reported by the elapsed time check below, with its figure, instead of ending the test here.
    ASSERT_TRUE(test::PumpUntil([&] { return dialog.IsClosed(); },
                                COnlineInstallDlg::kCancelWaitMs + 2000));
    EXPECT_LT(timer.elapsed(), COnlineInstallDlg::kCancelWaitMs);
    EXPECT_EQ(dialog.GetResult(), 0);
}

// Gives each feedback test its own running service. The server is a member, so it has started, or
// failed to, before SetUp looks at it.
class Feedback : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.started());
        test::UseBuiltSkin();
    }
    test::ServerProcess server;
};

TEST_F(Feedback, EmptyMessageSendsNothingAndAStoredOneThanks) {
    CUpUrlDlg dialog(server.baseUrl());
    QStringList shown;
    // Takes the place of the message display and records the keys, so the test can compare which
    // messages came and in which order.
    dialog.showMessage = [&](const QString& key) { shown << key; };
    ASSERT_TRUE(dialog.Create(nullptr, QStringLiteral("意见反馈")));
    dialog.ShowWindow();
    dialog.SetControlText(QStringLiteral("contact"), QStringLiteral("13800000000"));
    test::ClickControl(dialog, QStringLiteral("btnSubmit"));
    // Checked right after the click with no pumping: the empty message is turned down within the
    // click itself, even though a contact is filled in. The dialog stays open, so the same one can
    // be used for the second attempt.
    EXPECT_EQ(shown, QStringList({QStringLiteral("inputSuggest")}));
    EXPECT_EQ(dialog.requestsSent, 0);
    EXPECT_FALSE(dialog.IsClosed());

    dialog.SetControlText(QStringLiteral("Feedback"), QStringLiteral("单词的声音很好听 100%"));
    test::ClickControl(dialog, QStringLiteral("btnSubmit"));
    ASSERT_TRUE(test::PumpUntil([&] { return dialog.IsClosed(); }, 20000));
    // The list is not cleared between the attempts, so it holds the earlier key as well as the new
    // one.
    EXPECT_EQ(shown, QStringList({QStringLiteral("inputSuggest"), QStringLiteral("suggestOK")}));
}

TEST_F(Feedback, RefusedFeedbackSaysItFailed) {
    // Must be set before the click sends the request. The dialog closes after a refusal just as
    // after a success; the message key is what tells them apart.
    ASSERT_TRUE(server.SetReply("/add.do", "*", "400"));
    CUpUrlDlg dialog(server.baseUrl());
    QStringList shown;
    dialog.showMessage = [&](const QString& key) { shown << key; };
    ASSERT_TRUE(dialog.Create(nullptr, QStringLiteral("意见反馈")));
    dialog.ShowWindow();
    dialog.SetControlText(QStringLiteral("Feedback"), QStringLiteral("hello"));
    test::ClickControl(dialog, QStringLiteral("btnSubmit"));
    ASSERT_TRUE(test::PumpUntil([&] { return dialog.IsClosed(); }, 20000));
    EXPECT_EQ(shown, QStringList({QStringLiteral("suggestFail")}));
}

// Follows one notice through its life: fetched, shown with its logo, clicked, closed and counted,
// then not shown again.
TEST(PushNotices, LogoClickOpensTheAddressAndAnOpenNoticeHoldsTheNextFetch) {
    test::UseBuiltSkin();
    QImage logo(40, 30, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray logoBytes;
    {
        // The buffer writes straight into logoBytes. The inner scope ends it before the bytes are
        // handed to the service.
        QBuffer buffer(&logoBytes);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
    }
    test::ServerProcess server({}, [&](const QString& dir) {
        // PORT is a placeholder, because this callback runs before the test can ask for the port.
        // The section name "news" later serves as the logo's folder name and as the registry value
        // that counts the showings.
        WriteFile(dir + QStringLiteral("/Vobi/Push/msg.html"),
                  "[main]\n[news]\nTitle=New words\nHasLogo=1\nLogoPos=10,40\n"
                  "LogoImage=http://127.0.0.1:PORT/Vobi/Push/logo.png\nClick=URL\n"
                  "URL=http://example.org/news\nWidth=360\nHeight=240\n");
        WriteFile(dir + QStringLiteral("/Vobi/Push/logo.png"), logoBytes);
    });
    ASSERT_TRUE(server.started());
    // The logo address names the service's port, known only now.
    test::TempFolder folder;
    const QString pushFolder = folder.file(QStringLiteral("pushsoft"));
    QFile msg(server.contentDir() + QStringLiteral("/Vobi/Push/msg.html"));
    ASSERT_TRUE(msg.open(QIODevice::ReadOnly));
    // The whole text is in memory before WriteFile opens the same path, since opening for writing
    // truncates the file.
    QByteArray text = msg.readAll();
    msg.close();
    text.replace("PORT", QByteArray::number(server.port()));
    WriteFile(server.contentDir() + QStringLiteral("/Vobi/Push/msg.html"), text);

    // The environment keeps a pointer to this store, so it is declared before the notices and
    // outlives them.
    RegistryStore registry(folder.file(QStringLiteral("registry.ini")));
    PushEnvironment env;
    env.registry = &registry;
    env.pushFolder = pushFolder;
    env.homePageIni = folder.write(QStringLiteral("cfg.ini"), "[main]\nversion=1\n");
    env.updateServer = server.baseUrl();
    CPushNotices notices(env);
    QList<QUrl> opened;
    // Records the address instead of opening a browser. Returning true reports the address as
    // opened.
    SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    // A counter rather than a flag, so that the end of the second fetch (2) can't be mistaken for
    // that of the first (1).
    int finished = 0;
    notices.fetchFinished = [&] { ++finished; };
    ASSERT_TRUE(notices.FetchPushMessages());
    ASSERT_TRUE(test::PumpUntil([&] { return finished == 1; }, 20000));
    // Use this pointer only while the notice is open; after the click CurrentNotice turns null.
    CPopWnd* notice = notices.CurrentNotice();
    ASSERT_NE(notice, nullptr);
    // The position comes from LogoPos=10,40 and the size from the 40 by 30 image itself.
    EXPECT_EQ(notice->LogoRect(), QRect(10, 40, 40, 30));
    EXPECT_TRUE(QFileInfo::exists(pushFolder + QStringLiteral("/news/logo.png")));
    // Still open: the next fetch shows nothing.
    EXPECT_FALSE(notices.FetchPushMessages());

    // Lies inside the logo, which covers x from 10 to 49 and y from 40 to 69.
    const QPointF at(25, 50);
    QMouseEvent press(QEvent::MouseButtonPress, at, notice->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(notice, &press);
    // A click needs both events. On release the button is named as the cause, but no button is
    // held any more, hence NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, notice->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(notice, &release);
    // sendEvent delivers at once, so the address is already recorded here, while the closing of
    // the notice has to be waited for.
    EXPECT_EQ(opened, QList<QUrl>({QUrl(QStringLiteral("http://example.org/news"))}));
    ASSERT_TRUE(test::PumpUntil([&] { return notices.CurrentNotice() == nullptr; }));
    EXPECT_EQ(registry.ReadDword(RegistryRoot::CurrentUser, QLatin1String(kPushKey),
                                 QStringLiteral("news")),
              1u);
    // Shown as often as allowed (once): the next fetch finds nothing to show.
    ASSERT_TRUE(notices.FetchPushMessages());
    ASSERT_TRUE(test::PumpUntil([&] { return finished == 2; }, 20000));
    EXPECT_EQ(notices.CurrentNotice(), nullptr);
    // The opener is set through a free function and would outlast this test, while its lambda
    // refers to the local list "opened".
    SetUrlOpener({});
}

}  // namespace
}  // namespace vobi
