// Drives the write and listening tabs of the main window headless over a unit of 30 words
// and measures, from the pause timer's tick after a right answer to the next question
// painted:
//   next_question_p50_ms, next_question_p99_ms: the write test (median, 99th percentile)
//   listen_question_p99_ms: the listening test, sounds cached (99th percentile)
#include "content/db_text.h"
#include "content/dictionary.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "shell/listen_page.h"
#include "shell/main_frame.h"
#include "shell/write_page.h"
#include "ui/skin_package.h"
#include "wordtools/hard_word_store.h"

#include "bench/bench_support.h"

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Size of the unit in every table and also the length asked of each test, so the checks on
// progress().count compare against this one number.
constexpr int kWords = 30;
// Each round gives kWords - 1 = 29 timed steps, so ten rounds give 290 samples per test. With so
// many, the 99th percentile is the fourth largest value instead of simply the slowest one.
constexpr int kRounds = 10;

// A book (id 12) whose volume "三年级上册" has one unit of 30 words (half of them without a
// British phonetic, so both question types come up) and 30 listening sentences.
bool BuildContent(const QString& root, QStringList& words) {
    const QString book = root + QStringLiteral("/app/book");
    QDir().mkpath(book);
    words = bench::BenchWords(kWords);
    const QString volume = bench::BenchVolume();
    // The && chain stops at the first database that cannot be built. In the 12L.db statement %1 is
    // filled with the volume by arg(), while ?1 and ?2 stay for binding. The byte array behind
    // constData() is a temporary that lives until the whole expression ends, so the pointer holds
    // through the MakeDb call. The word.db statement contains a bare % operator and is passed
    // without arg(): an odd ?2 such as 3 gets a British phonetic, an even one such as 4 gets '0'.
    const bool built =
        bench::MakeBenchBook(book, words, QStringLiteral("'意思' || ?2 || '&另一个意思'")) &&
        bench::MakeDb(
            book + QStringLiteral("/12L.db"),
            {QStringLiteral("CREATE TABLE word(ID INTEGER, En TEXT, A TEXT, B TEXT, Cn TEXT, "
                            "SME TEXT, CA INTEGER)")},
            QStringLiteral("INSERT INTO word VALUES(?2, 'I can see the ' || ?1 || '.', '', '', "
                           "'我看见了' || ?2, '%1', 1)")
                .arg(volume)
                .toUtf8()
                .constData(),
            words) &&
        bench::MakeDb(
            book + QStringLiteral("/word.db"),
            {QStringLiteral("CREATE TABLE word(Word TEXT, UK TEXT, US TEXT, Meaning TEXT)")},
            "INSERT INTO word VALUES(?1, CASE WHEN ?2 % 2 THEN '英 [w]' ELSE '0' END, "
            "'美 [' || ?1 || ']', '意思' || ?2 || '&x')",
            words);
    if (!built) {
        return false;
    }
    bench::WriteBenchBookIni(book);
    // The app folder given here is the parent of the book folder just filled. This runs before
    // main asks for DataPath and BookFolder.
    vobi::InitAppFolders({root + QStringLiteral("/app"), root + QStringLiteral("/data")});
    return true;
}

// Hands the timer message straight to the frame instead of waiting for the event loop, so the
// length of the real pause never enters a measurement. The handled flag is dropped; TimeNext
// judges success by the question number instead.
void Tick(vobi::CMainFrame& frame, int id) {
    bool handled = false;
    frame.HandleMessage(vobi::msg::kTimer, static_cast<std::uintptr_t>(id), 0, handled);
}

// Sorts its own copy, so the caller's samples keep their order, and picks the nearest rank without
// interpolating. For 290 values and p = 0.99 the index is 0.99 * 289 + 0.5 = 286.61, cut to 286.
// The list must hold at least one value, because size() - 1 is unsigned.
double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

// Answers right, lets the first pause tick pass, and times the tick that brings the next
// question up to its paint. False when the test did not move on.
bool TimeNext(vobi::CMainFrame& frame, int pauseTimer, const std::function<void()>& answer,
              const std::function<int()>& current, std::vector<double>& times) {
    // Read before the answer is given, so the final comparison covers everything the answer and
    // both ticks do.
    const int before = current();
    answer();
    Tick(frame, pauseTimer);
    QElapsedTimer t;
    t.start();
    Tick(frame, pauseTimer);
    // repaint() paints before it returns. An update() would only queue the paint and leave it out
    // of the measured time.
    frame.GetHostWidget()->repaint();
    times.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    // Events still queued are handled after the sample is stored, so they neither count in it nor
    // spill into the next one.
    QApplication::processEvents();
    // Exactly one step forward counts as success; staying on the question or skipping one gives
    // false and ends the run.
    return current() == before + 1;
}

}  // namespace

int main(int argc, char** argv) {
    // QApplication picks its platform plugin while it is constructed, so the variable has to be
    // set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared before the context and the frame, so the temporary folder is removed only after
    // both are destroyed.
    QTemporaryDir root;
    QStringList words;
    if (!root.isValid() || !BuildContent(root.path(), words)) {
        std::fprintf(stderr, "test_bench: cannot build the bench content\n");
        return 1;
    }
    if (!bench::OpenBuiltSkin("test_bench")) {
        return 1;
    }
    vobi::AppContext context;
    vobi::AppSettings& s = context.settings;
    s.configPath = vobi::DataPath(QStringLiteral("config.ini"));
    s.loggedIn = false;
    s.chosenOnce = true;
    s.testTime = 20;
    s.testCount = kWords;
    context.selection.LoadBookSelection(true, QStringLiteral("bench"));
    vobi::LoadDictionaryPaths(context.dictionary, vobi::BookFolder());
    context.hardWords.Open(s);

    vobi::CMainFrame frame(context);
    vobi::CWritePage& write = frame.WritePage();
    vobi::CListenPage& listen = frame.ListenPage();
    // Sounds count as cached: the players are not part of the figure.
    write.playWord = [](const QString&) { return true; };
    write.playMark = [](bool) {};
    listen.playWord = [](const QString&) { return true; };
    listen.playListening = [](const QString&, int) { return true; };
    listen.playMark = [](bool) {};
    if (!frame.CreateMainWindow()) {
        std::fprintf(stderr, "test_bench: no main window\n");
        return 1;
    }
    frame.ShowWindow();

    std::vector<double> writeTimes;
    for (int round = 0; round < kRounds; ++round) {
        frame.SelectTab(round == 0 ? vobi::CMainFrame::kWrite : vobi::CMainFrame::kWrite);
        // Round 0 takes the test that comes with selecting the tab; later rounds start a new one
        // explicitly. Either way the count check below confirms a full test before anything is
        // timed.
        if (round > 0) {
            write.StartWriteTest();
        }
        QApplication::processEvents();
        if (write.progress().count != kWords) {
            std::fprintf(stderr, "test_bench: the write test has %d questions\n",
                         write.progress().count);
            return 1;
        }
        // The last question has no successor, so the loop stops one short. Pass q = 0 goes from
        // question 1 to question 2, which is why the message prints q + 2.
        for (int q = 0; q + 1 < kWords; ++q) {
            const bool moved = TimeNext(
                frame, vobi::CWritePage::kPauseTimer,
                [&] {
                    // A spelling question is typed into the edit box and then evaluated by an
                    // explicit call. For the other type, checking the right option is all that is
                    // done, with no EvaluateAnswer call here.
                    if (write.questionType() == vobi::kSpelling) {
                        frame.SetControlText(QStringLiteral("Pxwrite"), write.word());
                        write.EvaluateAnswer(write.CheckAnswer());
                    } else {
                        frame.SetCheck(write.RightOptionName(), true);
                    }
                },
                [&] { return write.progress().current; }, writeTimes);
            if (!moved) {
                std::fprintf(stderr, "test_bench: write question %d did not come up\n", q + 2);
                return 1;
            }
        }
    }

    std::vector<double> listenTimes;
    frame.SelectTab(vobi::CMainFrame::kListen);
    QApplication::processEvents();
    for (int round = 0; round < kRounds; ++round) {
        // Even rounds ask words and odd rounds ask sentences, five of each, and both kinds go into
        // the same list. The printed percentile therefore covers the mix.
        listen.StartListening(round % 2 == 0 ? vobi::kListenWords : vobi::kListenSentences);
        if (listen.progress().count != kWords) {
            std::fprintf(stderr, "test_bench: the listening test has %d questions\n",
                         listen.progress().count);
            return 1;
        }
        for (int q = 0; q + 1 < kWords; ++q) {
            const bool moved = TimeNext(
                frame, vobi::CListenPage::kPauseTimer,
                [&] { frame.SetCheck(listen.RightAnswer(), true); },
                [&] { return listen.progress().current; }, listenTimes);
            if (!moved) {
                std::fprintf(stderr, "test_bench: listening question %d did not come up\n", q + 2);
                return 1;
            }
        }
    }
    std::printf("next_question_p50_ms: %.3f\n", Percentile(writeTimes, 0.5));
    std::printf("next_question_p99_ms: %.3f\n", Percentile(writeTimes, 0.99));
    std::printf("listen_question_p99_ms: %.3f\n", Percentile(listenTimes, 0.99));
    return 0;
}
