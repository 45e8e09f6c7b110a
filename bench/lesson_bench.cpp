// The lesson tab of the main window headless, with the real movie player:
//   engine_first_start_ms: the first use of the web engine (the exam view's first blank page:
//                          module, profile, first page)
//   lesson_page_ready_ms:  the lesson tab entered with the engine started (and 3 s of idle time
//                          after it, in which the lesson player readies itself) → the first
//                          frame of page 1 drawn
//   lesson_page_again_ms:  the same when the tab is entered again (median of 5)
#include "content/db_text.h"
#include "embed/embedded_controls.h"
#include "embed/flash_player.h"
#include "embed/web_browser.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "shell/app_context.h"
#include "shell/main_frame.h"
#include "tools/media/swf_writer.h"
#include "ui/controls.h"
#include "ui/skin_package.h"

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <unistd.h>

namespace {

// Builds a small book in a temporary directory, opens the main window on it under the offscreen
// platform and times how long pages take to appear. BuildContent writes databases, profiles and
// solid red movies; main then creates the window, and WaitFor pumps the event loop until ShowsRed
// finds that red in the player's picture. The folders must be set up before the context and window
// that read from them. The web engine is started and timed first, so its cost stays out of the
// lesson figures. A failed step prints a message and ends the run with 1.
bool Exec(const QString& file, const QStringList& statements) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK;
    for (const QString& sql : statements) {
        // Once a statement or the open has failed, `ok &&` skips the remaining statements, but
        // control still reaches the close below.
        ok = ok &&
             sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // Also needed after a failed open, because sqlite3_open usually hands back a handle even then;
    // closing a null handle does nothing.
    sqlite3_close(db);
    return ok;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // The byte count is compared, so a partial write is reported as a failure just like a refused
    // open.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Book 12 "Book 1", volume 三年级上册 of 3 units; unit 1 has three lesson pages on disk.
bool BuildContent(const QString& root) {
    const QString book = root + QStringLiteral("/app/book");
    QDir().mkpath(book);
    const QString volume = vobi::EscapeDbText(QStringLiteral("三年级上册"));
    // The id 12 ties the pieces together: it is the BookId here, the name of 12.db, the `choose`
    // default and part of the read/12 paths below. Change it in all of these places or in none.
    if (!Exec(book + QStringLiteral("/catalog.db"),
              {"CREATE TABLE root(Catalog TEXT, DbName TEXT)",
               "INSERT INTO root VALUES('Bench','bench')",
               "CREATE TABLE bench(Book TEXT, BookId TEXT)",
               "INSERT INTO bench VALUES('Book|201','12')"}) ||
        !Exec(book + QStringLiteral("/12.db"),
              {"CREATE TABLE curriculum(SME TEXT, CA INTEGER)",
               QStringLiteral("INSERT INTO curriculum VALUES('%1',3)").arg(volume)})) {
        return false;
    }
    const QString ini = book + QStringLiteral("/book.ini");
    const std::pair<const char*, const char*> defaults[] = {{"choose", "12"},
                                                            {"InfoName", "Bench"},
                                                            {"Name", "Book 1"},
                                                            {"CurriculumName", "三年级上册"},
                                                            {"Curriculum", "1"}};
    for (const auto& [key, value] : defaults) {
        vobi::WriteProfileString(ini, QStringLiteral("default"), QLatin1String(key),
                                 QString::fromUtf8(value));
    }
    // Has to run before the first UserDataPath call, since the catalogue and the movies go under
    // the data folder given here. The files above use explicit paths and do not depend on it.
    vobi::InitAppFolders({root + QStringLiteral("/app"), root + QStringLiteral("/data")});
    const QString catalogue = vobi::UserDataPath(QStringLiteral("read/12.dat"));
    QDir().mkpath(QFileInfo(catalogue).absolutePath());
    // The section name is the volume and the unit number joined by a hyphen. Its Num key holds the
    // page count and keys 1 to 3 name the movie files; the value v1 stored for the volume returns
    // as a directory in read/12/v1/1/.
    const QString section = QStringLiteral("三年级上册-1");
    vobi::WriteProfileString(catalogue, QStringLiteral("name"), QStringLiteral("三年级上册"),
                             QStringLiteral("v1"));
    vobi::WriteProfileString(catalogue, section, QStringLiteral("Num"), QStringLiteral("3"));
    for (int page = 1; page <= 3; ++page) {
        const QString name = QStringLiteral("Part_%1.dat").arg(page);
        vobi::WriteProfileString(catalogue, section, QString::number(page), name);
        vobi::SwfSlideshowWriter movie(400, 300, 12, Qt::red);
        QImage slide(400, 300, QImage::Format_RGB32);
        // Pure red is what ShowsRed looks for, so another slide colour needs a matching change
        // there.
        slide.fill(Qt::red);
        movie.AddSlide(slide, 24);
        if (!WriteFile(vobi::UserDataPath(QStringLiteral("read/12/v1/1/") + name),
                       movie.Finish())) {
            return false;
        }
    }
    return true;
}

// Polls `done` between short rounds of event processing, because loading and painting need this
// thread's event loop to run. The condition is tested before the deadline, so one that already
// holds returns at once. Its own cost and the half-millisecond sleep are part of any time measured
// around the call.
bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 2);
        QThread::usleep(500);
    }
    return true;
}

// Grabs the player's view and tests the centre pixel with some tolerance: (255, 0, 0) passes,
// while white fails on green and blue. A missing player, view or image counts as not red, so a
// caller simply goes on waiting.
bool ShowsRed(vobi::FlashPlayerControl* player) {
    if (!player || !player->View()) {
        return false;
    }
    const QImage shot = player->View()->grab().toImage();
    if (shot.isNull()) {
        return false;
    }
    const QColor c = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
}

}  // namespace

int main(int argc, char** argv) {
    // Must precede the QApplication constructor, which chooses the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");  // the engine refuses root otherwise
    }
    QApplication app(argc, argv);
    // Declared before the context and the window, so it is destroyed after them and the content
    // stays on disk as long as they exist.
    QTemporaryDir root;
    if (!root.isValid() || !BuildContent(root.path())) {
        std::fprintf(stderr, "lesson_bench: cannot build the bench content\n");
        return 1;
    }
    const QString package = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("../skin/default.skin"));
    if (!vobi::SkinPackage::Instance().Open(package)) {
        std::fprintf(stderr, "lesson_bench: no skin package at %s\n", qPrintable(package));
        return 1;
    }
    vobi::RegisterEmbeddedControls();
    vobi::AppContext context;
    context.settings.configPath = vobi::DataPath(QStringLiteral("config.ini"));
    context.settings.loggedIn = true;
    context.settings.userName = QStringLiteral("bench");
    context.selection.LoadBookSelection(true, QStringLiteral("bench"));
    vobi::CMainFrame frame(context);
    if (!frame.CreateMainWindow()) {
        std::fprintf(stderr, "lesson_bench: no main window\n");
        return 1;
    }
    frame.ShowWindow();
    frame.GetHostWidget()->resize(970, 620);
    QApplication::processEvents();

    // The engine's first start: a blank page in the exam view.
    vobi::WebBrowserControl* browser = frame.Browser();
    if (!browser) {
        std::fprintf(stderr, "lesson_bench: no web view (module missing?)\n");
        return 1;
    }
    bool blank = false;
    // Connected before Navigate, so that the signal cannot be missed.
    QObject::connect(browser, &vobi::WebBrowserControl::loadFinished, [&] { blank = true; });
    QElapsedTimer t;
    t.start();
    browser->Navigate(QStringLiteral("about:blank"));
    if (!WaitFor([&] { return blank; })) {
        std::fprintf(stderr, "lesson_bench: the web engine did not start\n");
        return 1;
    }
    // Read before the idle wait below, whose condition is never true and which therefore always
    // lasts its full time.
    const double engineMs = t.nsecsElapsed() / 1e6;
    // The lesson player readies itself in the background once the engine runs; give it the
    // idle time a child spends before choosing the lesson tab.
    WaitFor([] { return false; }, qEnvironmentVariableIntValue("LESSON_BENCH_IDLE_MS") > 0
                                      ? qEnvironmentVariableIntValue("LESSON_BENCH_IDLE_MS")
                                      : 3000);

    // If this is null, ShowsRed stays false and the run ends with the message below after the 30 s
    // limit.
    vobi::FlashPlayerControl* player = frame.LessonPlayer();
    t.restart();
    frame.SelectTab(vobi::CMainFrame::kRead);
    if (!WaitFor([&] { return ShowsRed(player); })) {
        std::fprintf(stderr, "lesson_bench: page 1 was never drawn\n");
        return 1;
    }
    const double readyMs = t.nsecsElapsed() / 1e6;

    std::vector<double> again;
    for (int i = 0; i < 5; ++i) {
        frame.SelectTab(vobi::CMainFrame::kHome);
        // The old page has to leave the view first; otherwise the timed wait below would see its
        // red and end at once.
        WaitFor([&] { return !ShowsRed(player); }, 5000);
        t.restart();
        frame.SelectTab(vobi::CMainFrame::kRead);
        if (!WaitFor([&] { return ShowsRed(player); })) {
            std::fprintf(stderr, "lesson_bench: page 1 was not drawn again\n");
            return 1;
        }
        again.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(again.begin(), again.end());
    std::printf("engine_first_start_ms: %.1f\n", engineMs);
    std::printf("lesson_page_ready_ms: %.1f\n", readyMs);
    // With five sorted values the index is 5 / 2 = 2, the third and middle one.
    std::printf("lesson_page_again_ms: %.1f\n", again[again.size() / 2]);
    return 0;
}
