// Drives the study page of the main window headless over a unit of 500 words and measures
// the time from a "NextG" click to the next card fully painted: the word's records from the
// databases, the picture, the card's first quiz step with its four options (BuildChoice and
// the option meanings) and a synchronous paint of the window.
//   next_card_p50_ms: median
//   next_card_p99_ms: 99th percentile
// With --cpu it also prints the UI thread's processor time over the same span
// (next_card_cpu_p50_ms, next_card_cpu_p99_ms): it leaves out the time the thread waits for
// the disk or for a processor, so it compares builds on a busy machine.
#include "content/book_selection.h"
#include "content/db_text.h"
#include "content/dictionary.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "settings/settings.h"
#include "shell/app_context.h"
#include "shell/main_frame.h"
#include "shell/study_page.h"
#include "ui/skin_package.h"
#include "wordtools/hard_word_store.h"

#include "bench/bench_support.h"

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kWords = 500;

// A book (id 12) whose volume "三年级上册" has one unit of 500 words, each with a meaning,
// a phonetic, an example sentence and a picture.
bool BuildContent(const QString& root, QStringList& words) {
    const QString book = root + QStringLiteral("/app/book");
    QDir().mkpath(book);
    words = bench::BenchWords(kWords);
    const bool built =
        bench::MakeBenchBook(book, words, QStringLiteral("'意思' || ?2")) &&
        bench::MakeDb(
            book + QStringLiteral("/word.db"),
            {QStringLiteral("CREATE TABLE word(Word TEXT, UK TEXT, US TEXT, Meaning TEXT)")},
            "INSERT INTO word VALUES(?1, '英 [w]', '美 [' || ?1 || ']', '意思' || ?2 || '&x')",
            words) &&
        bench::MakeDb(
            book + QStringLiteral("/liju.db"),
            {QStringLiteral("CREATE TABLE word(ID INTEGER PRIMARY KEY, Word TEXT, Sound TEXT, "
                            "En TEXT, Cn TEXT)")},
            "INSERT INTO word VALUES(?2, ?1, '1', 'I can see the ' || ?1 || ' here.', '句子')",
            words);
    if (!built) {
        return false;
    }
    bench::WriteBenchBookIni(book);
    // One picture per word, as the picture fetcher leaves them.
    QImage image(220, 170, QImage::Format_RGB32);
    image.fill(QColor(0xEA, 0xF7, 0xFD));
    {
        QPainter p(&image);
        p.setBrush(QColor(0xF2, 0x5C, 0x54));
        p.drawEllipse(QPoint(110, 85), 60, 50);
    }
    vobi::InitAppFolders({root + QStringLiteral("/app"), root + QStringLiteral("/data")});
    for (const QString& w : words) {
        const QString file = vobi::CStudyPage::WordPicturePath(w);
        QDir().mkpath(QFileInfo(file).path());
        if (!image.save(file)) {
            return false;
        }
    }
    return true;
}

void Click(vobi::WindowImplBase& w, const QString& name) {
    w.GetManager().UpdateLayout();
    vobi::CControlUI* c = w.FindControl(name);
    if (!c) {
        return;
    }
    QWidget* host = w.GetHostWidget();
    const QPointF pt(c->GetPos().center());
    QMouseEvent press(QEvent::MouseButtonPress, pt, host->mapToGlobal(pt), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(host, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pt, host->mapToGlobal(pt), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(host, &release);
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    const bool cpu = argc > 1 && std::strcmp(argv[1], "--cpu") == 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    QStringList words;
    if (!root.isValid() || !BuildContent(root.path(), words)) {
        std::fprintf(stderr, "study_bench: cannot build the bench content\n");
        return 1;
    }
    if (!bench::OpenBuiltSkin("study_bench")) {
        return 1;
    }
    vobi::AppContext context;
    vobi::AppSettings& s = context.settings;
    s.configPath = vobi::DataPath(QStringLiteral("config.ini"));
    s.loggedIn = true;
    s.userName = QStringLiteral("bench");
    s.chosenOnce = true;
    context.selection.LoadBookSelection(true, s.userName);
    vobi::LoadDictionaryPaths(context.dictionary, vobi::BookFolder());
    context.hardWords.Open(s);

    vobi::CMainFrame frame(context);
    if (!frame.CreateMainWindow()) {
        std::fprintf(stderr, "study_bench: no main window\n");
        return 1;
    }
    frame.ShowWindow();
    frame.SelectTab(vobi::CMainFrame::kStudy);
    QApplication::processEvents();
    const vobi::StudySession& session = frame.StudyPage().session();
    if (session.wordCount != kWords) {
        std::fprintf(stderr, "study_bench: the unit has %d words\n", session.wordCount);
        return 1;
    }
    QWidget* host = frame.GetHostWidget();
    std::vector<double> times;
    std::vector<double> cpuTimes;
    for (int i = 1; i < kWords; ++i) {
        QElapsedTimer t;
        const double cpuStart = ThreadCpuMs();
        t.start();
        Click(frame, QStringLiteral("NextG"));
        Click(frame, QStringLiteral("NextMode"));  // step 1: the four options
        host->repaint();
        times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        cpuTimes.push_back(ThreadCpuMs() - cpuStart);
        if (session.current != i + 1 || session.mode != 1) {
            std::fprintf(stderr, "study_bench: word %d did not come up\n", i + 1);
            return 1;
        }
        QApplication::processEvents();
    }
    std::printf("next_card_p50_ms: %.3f\n", Percentile(times, 0.5));
    std::printf("next_card_p99_ms: %.3f\n", Percentile(times, 0.99));
    if (cpu) {
        std::printf("next_card_cpu_p50_ms: %.3f\n", Percentile(cpuTimes, 0.5));
        std::printf("next_card_cpu_p99_ms: %.3f\n", Percentile(cpuTimes, 0.99));
    }
    return 0;
}
