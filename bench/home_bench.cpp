// The home tab against a loopback vobi-server with ten ranked users: from the tab click to
// the page painted with every figure filled, and a full repaint of the finished page.

#include "account/account_client.h"
#include "settings/settings.h"
#include "shell/home_page.h"
#include "shell/main_frame.h"
#include "tests/content/content_fixture.h"
#include "tests/server/server_process.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_test_support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("VOBI_BINARY_DIR")) {
        // The server and the skin are found from the build folder this bench lives in.
        qputenv("VOBI_BINARY_DIR", (QCoreApplication::applicationDirPath() + "/..").toUtf8());
    }
    QDir::setCurrent(qEnvironmentVariable("VOBI_BINARY_DIR"));
    vobi::test::TempAppFolders folders;
    qputenv("XDG_CONFIG_HOME", folders.root().file("xdg").toUtf8());
    vobi::test::UseBuiltSkin();
    vobi::test::ServerProcess server;
    if (!server.started()) {
        std::fprintf(stderr, "vobi-server did not start\n");
        return 1;
    }
    const QString url = server.baseUrl();
    for (int i = 1; i <= 10; ++i) {
        const QString user = QStringLiteral("bench%1").arg(i);
        vobi::CAccountClient(url, url).Register(user, QStringLiteral("secret1"), QString(), false);
        int points = 0;
        for (int j = 0; j < i; ++j) {
            vobi::CAccountClient(url, url).OperBeiScore(user, QStringLiteral("study"), &points);
        }
    }
    vobi::AppContext context;
    vobi::LoadAppSettings(context.settings);
    vobi::test::BuildContentFolder(folders.appDir() + "/book");
    context.accountClient = [url] { return vobi::CAccountClient(url, url); };
    context.settings.loggedIn = true;
    context.settings.userName = QStringLiteral("bench5");
    context.selection.LoadBookSelection(true, context.settings.userName);
    vobi::CMainFrame frame(context);
    frame.CreateMainWindow();
    frame.ShowWindow();
    vobi::CHomePage& home = frame.HomePage();
    vobi::test::PumpUntil([&] { return !home.Busy(); }, 20000);

    std::vector<double> refresh;
    for (int run = 0; run < 15; ++run) {
        frame.SelectTab(vobi::CMainFrame::kStudy);
        vobi::test::Pump(5);
        bool filled = false;
        home.refreshed = [&] { filled = true; };
        QElapsedTimer t;
        t.start();
        frame.SelectTab(vobi::CMainFrame::kHome);
        while (!filled || home.Busy()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        frame.GetHostWidget()->repaint();
        refresh.push_back(t.nsecsElapsed() / 1e6);
    }
    std::vector<double> paint;
    for (int run = 0; run < 50; ++run) {
        QElapsedTimer t;
        t.start();
        frame.GetHostWidget()->repaint();
        paint.push_back(t.nsecsElapsed() / 1e6);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("home_refresh_ms: %.2f\n", median(refresh));
    std::printf("home_paint_ms: %.2f\n", median(paint));
    return 0;
}
