// Word-tool windows benchmark.
// book_open_500_words_ms: the hard-word book with 500 words, from construction to the first
//   full paint (rows looked up in the dictionary and built from their layout).
// lookup_display_ms: the word details window from construction to the result painted, the
//   look-up finished (includes the 500 ms first tick).

#include "content/book_selection.h"
#include "content/dictionary.h"
#include "media/sound_device.h"
#include "media/sound_player.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "settings/settings.h"
#include "ui/skin_package.h"
#include "wordtools/hard_word_store.h"
#include "wordtools/windows/check_wnd.h"
#include "wordtools/windows/my_book_wnd.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWords = 500;

// Writes i + 1 in base 26 with the letters a to z as digits. Index 0 gives "wordb", and index 25
// gives 26, that is digits 1 and 0, so "wordba". The leading digit is never a zero, so different
// indexes give different words, and the plain letters can go into an SQL literal without escaping.
QString WordAt(int i) {
    QString w;
    for (int n = i + 1; n > 0; n /= 26) {
        w.prepend(QChar(u'a' + (n % 26)));
    }
    return QStringLiteral("word") + w;
}

// Reports only success or failure; SQLite's error text is not requested.
bool Exec(sqlite3* db, const QString& sql) {
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool BuildDatabases() {
    // SQLite creates a missing database file but not a missing folder, so the folder has to exist
    // before the open below.
    QDir().mkpath(vobi::BookPath(QString()));
    sqlite3* db = nullptr;
    if (sqlite3_open(vobi::BookPath(QStringLiteral("word.db")).toUtf8().constData(), &db) !=
        SQLITE_OK) {
        return false;
    }
    // One transaction wraps all the inserts. Without BEGIN, SQLite would commit each of the 1000
    // rows separately, which makes building the content much slower.
    bool ok = Exec(db, QStringLiteral("CREATE TABLE word(Word TEXT, UK TEXT, US TEXT, "
                                      "Meaning TEXT)")) &&
              Exec(db, QStringLiteral("BEGIN"));
    // Stores twice as many words as the hard-word book will hold, so its rows are looked up in a
    // larger table. The first failed insert ends the loop and skips the COMMIT.
    for (int i = 0; ok && i < kWords + 500; ++i) {
        ok = Exec(db, QStringLiteral("INSERT INTO word VALUES('%1','英 [wɜːd]','美 [wɝd]',"
                                     "'n. 单词&n. 话')")
                          .arg(WordAt(i)));
    }
    ok = ok && Exec(db, QStringLiteral("COMMIT"));
    // Closed whether or not the inserts worked, since the same pointer is reused for the second
    // database.
    sqlite3_close(db);
    if (!ok || sqlite3_open(vobi::BookPath(QStringLiteral("liju.db")).toUtf8().constData(), &db) !=
                   SQLITE_OK) {
        return false;
    }
    ok = Exec(db, QStringLiteral("CREATE TABLE word(Word TEXT, Id INTEGER, Sound TEXT, En TEXT, "
                                 "Cn TEXT)"));
    // Only WordAt(0) gets example sentences, three of them with ids 0 to 2. It is the word the
    // look-up runs below use.
    for (int n = 0; ok && n < 3; ++n) {
        ok = Exec(db, QStringLiteral("INSERT INTO word VALUES('%1',%2,'1','This is %1 number "
                                     "%2.','这是第%2个。')")
                          .arg(WordAt(0))
                          .arg(n));
    }
    sqlite3_close(db);
    return ok;
}

// Needs a non-empty list. The lists passed in hold five and three runs, so it returns the third
// and the second smallest value.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Set to a loopback address before any of the program's objects exist, so later reads see this
    // value.
    qputenv("VOBI_RESOURCE_SERVER", "http://127.0.0.1:9");
    QApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid()) {
        return 1;
    }
    // BuildDatabases and the settings below take their paths from these folders, so they are set
    // first, inside the temporary root.
    vobi::InitAppFolders(
        {root.filePath(QStringLiteral("app")), root.filePath(QStringLiteral("data"))});
    const QString package = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("../skin/default.skin"));
    if (!vobi::SkinPackage::Instance().Open(package)) {
        std::fprintf(stderr, "wordtools_bench: no skin package at %s\n", qPrintable(package));
        return 1;
    }
    if (!BuildDatabases()) {
        std::fprintf(stderr, "wordtools_bench: cannot build the bench content\n");
        return 1;
    }
    vobi::WriteProfileString(vobi::BookPath(QStringLiteral("book.ini")), QStringLiteral("hardword"),
                             QStringLiteral("newname"), QStringLiteral("NewWord.db"));
    vobi::AppSettings settings;
    settings.configPath = vobi::DataPath(QStringLiteral("config.ini"));
    settings.hardWordMigrated = true;
    vobi::DictionaryStore dictionary;
    vobi::LoadDictionaryPaths(dictionary, vobi::BookPath(QString()));
    vobi::BookSelection selection;
    selection.countPath = vobi::UserDataPath(QStringLiteral("count.dll"));
    vobi::HardWordStore store(dictionary, selection);
    store.Open(settings);
    for (int i = 0; i < kWords; ++i) {
        store.SetHardWord(false, WordAt(i), 0);
    }
    // Confirms that all the words were stored. WordAt never repeats one, so a lower count means
    // that an insert did not take effect, and the timing would describe a smaller book.
    if (store.CountWords(store.userFile) != kWords) {
        std::fprintf(stderr, "wordtools_bench: the book has %d words\n",
                     store.CountWords(store.userFile));
        return 1;
    }
    // Both players are built on this one device. It is declared first, so it is destroyed after
    // them.
    vobi::SoundDevice device(vobi::CreateSoundBackend(vobi::SoundBackendKind::kRecording));
    vobi::SoundPlayer sounds(device);
    vobi::SentenceSoundPlayer sentenceSounds(device);

    std::vector<double> book;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        vobi::CMyBookWnd wnd(store, dictionary, sounds, sentenceSounds, {});
        // The row check ensures that a partly filled book is not recorded as a fast opening; such
        // a run ends the program with status 1.
        if (!wnd.Create(nullptr, QString()) || wnd.RowCount() != kWords) {
            std::fprintf(stderr, "wordtools_bench: the book shows %d rows\n", wnd.RowCount());
            return 1;
        }
        wnd.ShowWindow(true);
        // Paints synchronously, so the sample ends with the rows drawn and not merely scheduled.
        wnd.GetHostWidget()->repaint();
        book.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        // Closing comes after the sample is stored. The events it leaves are handled while wnd
        // still exists, before the next run builds another window.
        wnd.Close(0);
        QApplication::processEvents();
    }

    std::vector<double> lookup;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        vobi::CCheckWnd wnd(dictionary, sounds, sentenceSounds);
        // The word is given before Create, and both calls fall inside the timed span.
        wnd.SetWord(WordAt(0));
        if (!wnd.Create(nullptr, QString())) {
            return 1;
        }
        wnd.ShowWindow(true);
        // Keeps handling events so the look-up can progress. The limit of 5000 ms, counted from
        // before the window was constructed, stops a look-up that never finishes from hanging the
        // bench.
        while (wnd.looking() && t.elapsed() < 5000) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        wnd.GetHostWidget()->repaint();
        lookup.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        // Catches both a look-up cut off by the time limit and one that finished without finding
        // the word, so neither reaches the printed median.
        if (wnd.looking() || !wnd.found()) {
            std::fprintf(stderr, "wordtools_bench: the look-up did not finish\n");
            return 1;
        }
        wnd.Close(0);
        QApplication::processEvents();
    }
    std::printf("book_open_500_words_ms: %.1f\n", Median(book));
    std::printf("lookup_display_ms: %.1f\n", Median(lookup));
    return 0;
}
