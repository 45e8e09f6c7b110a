// Kills writers of the program's files with SIGKILL at random moments and checks that every
// file they touch is then either its old or its new whole version.
//
// Each run starts this program again as a writer ("--writer KIND"): it calls the library
// code the program writes with, in a loop, until it is killed. The writers continue from the
// state the last one left, so every kill lands on the files of all earlier runs. Kinds:
//   volume    choosing a volume: config.ini, the user's count file and its mirror
//   hardword  adding and removing hard words one at a time (the SQLite book)
//   unit      finishing units: the mission log and the unit counters of the count file
//   download  a sound downloaded from a loopback server that sends it slowly
//   cabinet   a cabinet extracted over the files of another one
//   import    word lists imported into the hard-word book, old words removed again
// After each kill the bench runs the clean-up that the next run of the program does before
// it writes there again (stale temporary files of INI writes, downloads and extractions;
// without their age margin) and then checks the files.
//
//   kill_bench [--runs N] [--seed S] [--max-delay-ms M] [--kinds volume,unit,...]
// prints kill_runs, corrupt_files, temp_files_cleaned, kill_runs_<kind>,
// corrupt_files_<kind>, kills_mid_write_<kind> (kills that left a temporary file or a hot
// journal: caught between the first byte and the rename or commit), elapsed_s; the first
// findings go to standard error.
#include "content/book_selection.h"
#include "content/db_text.h"
#include "content/dictionary.h"
#include "learning/mission_log.h"
#include "learning/unit_completion.h"
#include "media/cab_file.h"
#include "media/downloader.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "settings/settings.h"
#include "wordtools/hard_word_store.h"

#include <httplib.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>

using namespace vobi;

namespace {

// ------------------------------------------------------------------ shared by both sides

const QStringList kKinds{QStringLiteral("volume"),  QStringLiteral("hardword"),
                         QStringLiteral("unit"),    QStringLiteral("download"),
                         QStringLiteral("cabinet"), QStringLiteral("import")};

constexpr int kHardWordWindow = 12;   // hard words kept by the hardword writer
constexpr int kImportBatch = 10;      // words per imported list
constexpr int kImportBatches = 6000;  // lists the dictionary has words for
constexpr int kSoundBytes = 96 * 1024;
constexpr int kSoundChunk = 4096;

// The selection of version n, as the volume writer stores it.
struct Selection {
    QString series, book, volume;
    int bookId = 0, unit = 0, position = 0;
};
Selection SelectionOf(int n) {
    return {QStringLiteral("人教版 %1").arg(n),
            QStringLiteral("Book %1 \"新\"").arg(n),
            QStringLiteral("三年级上册 %1").arg(n),
            100 + n,
            1 + n % 6,
            1 + n % 4};
}

// Body of version k of the downloaded sound: an ID3 tag header, k, then bytes that depend
// on both.
constexpr int kSoundVersionAt = 10;
QByteArray SoundBody(int k) {
    QByteArray body("ID3\x04\0\0\0\0\x10\0", kSoundVersionAt);
    body.append(reinterpret_cast<const char*>(&k), sizeof k);
    const int size = kSoundBytes + (k % 7) * 1000;
    body.reserve(size);
    for (int i = static_cast<int>(body.size()); i < size; ++i) {
        body.append(static_cast<char>((i * 131 + k * 17) & 0xff));
    }
    return body;
}

// The words of an imported list: letters only, one group of letters per number.
QString Letters(int n) {
    QString s;
    do {
        s.prepend(QChar(u'a' + n % 26));
        n /= 26;
    } while (n > 0);
    return s;
}
QString ImportWord(int batch, int index) {
    return QStringLiteral("imp") + Letters(batch) + u'-' + Letters(index);
}
QString HardWord(int i) {
    return QStringLiteral("hw%1").arg(i, 6, 10, QChar(u'0'));
}

// Content of file `name` of cabinet version v (0 or 1).
QByteArray CabinetEntry(const QString& name, int version) {
    QByteArray data;
    const QByteArray line = QStringLiteral("%1 version %2 line ").arg(name).arg(version).toUtf8();
    for (int i = 0; data.size() < 400 * 1024; ++i) {
        data.append(line + QByteArray::number(i * (version + 3)) + '\n');
    }
    return data;
}
const QStringList kCabinetFiles{QStringLiteral("pack/a.txt"), QStringLiteral("pack/b.txt"),
                                QStringLiteral("pack/sub/c.txt"), QStringLiteral("pack/d.txt")};

// Rows of a statement over a database (opened writable so a hot journal is rolled back
// first, as the program's own reads do).
bool Query(const QString& file, const char* sql, QList<QStringList>* rows, QString* error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        *error = QStringLiteral("cannot open");
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK;
    int rc = SQLITE_OK;
    while (ok && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            row.append(text ? QString::fromUtf8(text) : QStringLiteral("<null>"));
        }
        rows->append(row);
    }
    if (!ok || rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        ok = false;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ok;
}

QStringList HardWords(const QString& file) {
    QList<QStringList> rows;
    QString error;
    Query(file, "select Word from hardword", &rows, &error);
    QStringList words;
    for (const QStringList& row : rows) {
        words.append(row.value(0));
    }
    return words;
}

// ------------------------------------------------------------------ the writers

// Marks the writer ready: the parent starts its random delay from here. What a first call
// loads (the code page tables) is loaded before.
void Ready() {
    ToAnsi(QStringLiteral("三年级"));
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

// What CChsBook::ChooseVolume writes: the plan flag in config.ini, then the selection into
// the count file and its mirror.
int VolumeWriter(const QString& dir) {
    AppSettings settings;
    settings.configPath = dir + QStringLiteral("/config.ini");
    BookSelection selection;
    selection.countPath = dir + QStringLiteral("/User/kid/count.dll");
    int n = selection.ReadChosenBookId() - 100;
    Ready();
    for (;;) {
        ++n;
        const Selection s = SelectionOf(n);
        WriteSettingInt(settings, QStringLiteral("window"), QStringLiteral("Plan"), n % 2);
        selection.seriesName = s.series;
        selection.bookName = s.book;
        selection.volumeName = s.volume;
        selection.bookId = s.bookId;
        selection.unitNumber = s.unit;
        selection.volumePosition = s.position;
        selection.SaveBookSelection();
        selection.SaveBookSelectionMirror();
    }
}

DictionaryStore& Dictionary(const QString& dir) {
    static DictionaryStore dictionary;
    dictionary.dictionaryPath = dir + QStringLiteral("/word.db");
    return dictionary;
}

// The hard-word book of a writer in `dir`, with the volume choice it reads.
struct WriterBook {
    explicit WriterBook(const QString& dir) : store(Dictionary(dir), selection) {
        selection.countPath = dir + QStringLiteral("/count.dll");
        store.userFolder = dir + u'/';
        store.userFile = dir + QStringLiteral("/hard.db");
        store.errorLogPath = dir + QStringLiteral("/Error.txt");
    }
    BookSelection selection;
    HardWordStore store;
};

// Hard words added and removed one at a time as the card pages do: the book holds a
// window of consecutive words that moves on.
int HardWordWriter(const QString& dir) {
    WriterBook book(dir);
    HardWordStore& store = book.store;
    int low = -1;
    int high = -1;
    for (const QString& word : HardWords(store.userFile)) {
        const int i = word.mid(2).toInt();
        low = low < 0 ? i : std::min(low, i);
        high = std::max(high, i);
    }
    Ready();
    for (;;) {
        if (low < 0 || high - low + 1 < kHardWordWindow) {
            store.SetHardWord(false, HardWord(high + 1), 12);
            high += 1;
            low = low < 0 ? high : low;
        } else {
            store.SetHardWord(true, HardWord(low), 0);
            low += 1;
        }
    }
}

// Units finished one after the other: the counters of a studied unit, the end of the unit
// (the reward, then its study mission entry), then the "StudyNext" button of the
// unit-finished dialog.
int UnitWriter(const QString& dir) {
    BookSelection selection;
    selection.countPath = dir + QStringLiteral("/User/kid/count.dll");
    selection.bookId = 12;
    selection.volumeName = QStringLiteral("三年级上册");
    MissionLog log(dir + QStringLiteral("/User/kid/Missonlog.dat"));
    int n = static_cast<int>(GetProfileSection(log.file(), QStringLiteral("Study")).size());
    Ready();
    for (;;) {
        ++n;
        selection.unitNumber = n;
        WriteProfileStrings(selection.countPath, selection.UnitSection(),
                            {{QStringLiteral("lastnum"), QString::number(n)},
                             {QStringLiteral("lastallnum"), QString::number(n)}});
        selection.WriteStudiedCount(n + 10);
        StudySession session;
        session.StartUnit({QStringLiteral("apple"), QStringLiteral("cat")}, n, n + 1);
        session.shown.assign(session.shown.size(), true);
        FinishUnitContext context;
        context.loggedIn = true;
        context.userName = QStringLiteral("kid");
        context.unit.bookId = selection.bookId;
        context.unit.volumeName = selection.volumeName;
        context.unit.unitNumber = n;
        context.requestReward = [](const QString&, const QString&, int* points) {
            *points = 5;  // the service's answer
            return true;
        };
        FinishUnit(session, log, context);
        ApplyStudyOkClick(StudyOkClicked(QStringLiteral("StudyNext")), selection);
    }
}

int DownloadWriter(const QString& dir, const QString& host) {
    const QString target = dir + QStringLiteral("/Sound/s/word.mp3");
    QDir().mkpath(QFileInfo(target).absolutePath());  // as the download batch does
    HttpFileDownloader downloader;
    // The transfer library is loaded with the first transfer: a request the server refuses.
    downloader.Download(host, QStringLiteral("/Vobi/none"), target);
    Ready();
    for (int k = QRandomGenerator::global()->bounded(1000);; ++k) {
        downloader.Download(host, QStringLiteral("/Vobi/Sound/s/%1.mp3").arg(k), target);
    }
}

int CabinetWriter(const QString& dir) {
    Ready();
    for (int v = QRandomGenerator::global()->bounded(2);; v = 1 - v) {
        CCabFile::ExtractCabinet(dir + QStringLiteral("/v%1.cab").arg(v),
                                 dir + QStringLiteral("/out"));
    }
}

// Word lists imported one after the other; when three lists are in the book, the words of
// the oldest are removed one at a time.
int ImportWriter(const QString& dir) {
    WriterBook book(dir);
    HardWordStore& store = book.store;
    static const QRegularExpression kWord(QStringLiteral("^imp([a-z]+)-([a-z]+)$"));
    auto batchOf = [](const QString& word) {
        const QString letters = kWord.match(word).captured(1);
        int n = 0;
        for (const QChar c : letters) {
            n = n * 26 + (c.unicode() - u'a');
        }
        return n;
    };
    QMap<int, QStringList> batches;
    for (const QString& word : HardWords(store.userFile)) {
        batches[batchOf(word)].append(word);
    }
    int next = batches.isEmpty() ? 0 : batches.lastKey() + 1;
    const QString list = dir + QStringLiteral("/list.txt");
    Ready();
    for (;;) {
        if (batches.size() >= 3) {
            for (const QString& word : batches.first()) {
                store.SetHardWord(true, word, 0);
            }
            batches.erase(batches.begin());
            continue;
        }
        if (next >= kImportBatches) {
            return 0;  // the dictionary has no more words
        }
        QStringList words;
        for (int j = 0; j < kImportBatch; ++j) {
            words.append(ImportWord(next, j));
        }
        QFile file(list);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(words.join(QStringLiteral("\r\n")).toUtf8()) < 0) {
            return 1;
        }
        file.close();
        store.ImportWords(list);
        batches[next] = words;
        ++next;
    }
}

int RunWriter(const QString& kind, const QString& dir, const QString& host) {
    if (kind == QLatin1String("volume")) {
        return VolumeWriter(dir);
    }
    if (kind == QLatin1String("hardword")) {
        return HardWordWriter(dir);
    }
    if (kind == QLatin1String("unit")) {
        return UnitWriter(dir);
    }
    if (kind == QLatin1String("download")) {
        return DownloadWriter(dir, host);
    }
    if (kind == QLatin1String("cabinet")) {
        return CabinetWriter(dir);
    }
    if (kind == QLatin1String("import")) {
        return ImportWriter(dir);
    }
    std::fprintf(stderr, "unknown writer %s\n", qPrintable(kind));
    return 2;
}

// ------------------------------------------------------------------ set-up and checks

bool MakeDatabase(const QString& file, const QStringList& statements) {
    QFile::remove(file);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(file.toUtf8().constData(), &db) == SQLITE_OK;
    for (const QString& sql : statements) {
        ok = ok &&
             sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_close(db);
    return ok;
}

bool WriteFile(const QString& file, const QByteArray& data) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(data) == data.size() && out.commit();
}

// Keys a file is given before the first run that no writer changes: they must survive.
const QList<std::pair<QString, QString>> kConfigKeys{
    {QStringLiteral("CanUpdate"), QStringLiteral("1")},
    {QStringLiteral("AutoLogin"), QStringLiteral("1")},
    {QStringLiteral("MWChange"), QStringLiteral("1")},
    {QStringLiteral("ShortCut"), QStringLiteral("1")}};
const QString kKeptSection = QStringLiteral("12-三年级下册-1");
const QList<std::pair<QString, QString>> kKeptCounters{
    {QStringLiteral("stadynum"), QStringLiteral("7")},
    {QStringLiteral("lastallnum"), QStringLiteral("3")},
    {QStringLiteral("todaynum"), QStringLiteral("4")},
    {QStringLiteral("lastnum"), QStringLiteral("2")}};

class Checker {
public:
    QString kind;
    QString dir;
    QStringList findings;

    void Fail(const QString& file, const QString& what) {
        findings.append(kind + u' ' + QFileInfo(file).fileName() + QStringLiteral(": ") + what);
    }

    // The keys of `section` must read as `expected`.
    void ExpectKeys(const ProfileSnapshot& ini, const QString& section,
                    const QList<std::pair<QString, QString>>& expected) {
        for (const auto& [key, value] : expected) {
            const QString stored = ini.GetString(section, key, QStringLiteral("<missing>"));
            if (stored != value) {
                Fail(ini.File(),
                     QStringLiteral("[%1] %2=%3, not %4").arg(section, key, stored, value));
            }
        }
    }

    // [book] of a count file written by the volume writer: all keys of one version.
    void CheckSelection(const QString& file) {
        const ProfileSnapshot ini(file);
        const int n = ini.GetInt(QStringLiteral("book"), QStringLiteral("choose"), 0) - 100;
        const Selection s = SelectionOf(n);
        ExpectKeys(ini, QStringLiteral("book"),
                   {{QStringLiteral("InfoName"), EscapeDbText(s.series)},
                    {QStringLiteral("Name"), EscapeDbText(s.book)},
                    {QStringLiteral("CurriculumName"), EscapeDbText(s.volume)},
                    {QStringLiteral("Curriculum"), QString::number(s.unit)},
                    {QStringLiteral("CurriculumNameID"), QString::number(s.position)},
                    {QStringLiteral("Time"), QStringLiteral("2024-05-01")}});
        ExpectKeys(ini, kKeptSection, kKeptCounters);
    }

    void CheckVolume() {
        const ProfileSnapshot config(dir + QStringLiteral("/config.ini"));
        ExpectKeys(config, QStringLiteral("window"), kConfigKeys);
        const QString plan = config.GetString(QStringLiteral("window"), QStringLiteral("Plan"));
        if (plan != QLatin1String("0") && plan != QLatin1String("1")) {
            Fail(config.File(), QStringLiteral("Plan=%1").arg(plan));
        }
        ExpectKeys(config, QStringLiteral("Login"),
                   {{QStringLiteral("Name"), QStringLiteral("kid")}});
        CheckSelection(dir + QStringLiteral("/User/kid/count.dll"));
        CheckSelection(dir + QStringLiteral("/count.dll"));
    }

    // The book's file is sound and its rows are whole; returns the words.
    QStringList CheckBook() {
        const QString file = dir + QStringLiteral("/hard.db");
        QList<QStringList> rows;
        QString error;
        if (!Query(file, "PRAGMA integrity_check", &rows, &error) ||
            rows.value(0).value(0) != QLatin1String("ok")) {
            Fail(file,
                 QStringLiteral("integrity_check: %1 %2").arg(error, rows.value(0).join(u' ')));
            return {};
        }
        rows.clear();
        if (!Query(file, "select Word, AddDate, typeof(LibID), WordID from hardword", &rows,
                   &error)) {
            Fail(file, error);
            return {};
        }
        static const QRegularExpression kDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        QStringList words;
        for (const QStringList& row : rows) {
            if (!kDate.match(row.value(1)).hasMatch() || row.value(3) != QLatin1String("0")) {
                Fail(file, QStringLiteral("row %1").arg(row.join(u'|')));
            }
            words.append(row.value(0));
        }
        return words;
    }

    void CheckCanUpload(const QString& file, bool required) {
        const ProfileSnapshot ini(file);
        const QString flag = ini.GetString(QStringLiteral("book"), QStringLiteral("CanUpData"));
        if (flag != QLatin1String("1") && (required || !flag.isEmpty())) {
            Fail(file, QStringLiteral("CanUpData=%1").arg(flag));
        }
        ExpectKeys(ini, kKeptSection, kKeptCounters);
    }

    void CheckHardWords() {
        const QStringList words = CheckBook();
        QList<int> numbers;
        for (const QString& word : words) {
            numbers.append(word.mid(2).toInt());
            if (word != HardWord(numbers.last())) {
                Fail(QStringLiteral("hard.db"), QStringLiteral("word %1").arg(word));
            }
        }
        std::sort(numbers.begin(), numbers.end());
        for (qsizetype i = 1; i < numbers.size(); ++i) {
            if (numbers[i] != numbers[i - 1] + 1) {
                Fail(QStringLiteral("hard.db"), QStringLiteral("words %1 and %2 with none between")
                                                    .arg(numbers[i - 1])
                                                    .arg(numbers[i]));
            }
        }
        if (numbers.size() > kHardWordWindow) {
            Fail(QStringLiteral("hard.db"), QStringLiteral("%1 words").arg(numbers.size()));
        }
        CheckCanUpload(dir + QStringLiteral("/count.dll"), !words.isEmpty());
    }

    void CheckUnits() {
        const ProfileSnapshot log(dir + QStringLiteral("/User/kid/Missonlog.dat"));
        ExpectKeys(log, QStringLiteral("Sign"),
                   {{QStringLiteral("2024-04-30"), QStringLiteral("1")}});
        const auto study = log.GetSection(QStringLiteral("Study"));
        for (qsizetype i = 0; i < study.size(); ++i) {
            const QString key = MissionLog::StudyKey(12, QStringLiteral("三年级上册"), int(i) + 1);
            if (study[i].first != key || study[i].second != QLatin1String("1")) {
                Fail(log.File(),
                     QStringLiteral("entry %1=%2").arg(study[i].first, study[i].second));
            }
        }
        const QString countFile = dir + QStringLiteral("/User/kid/count.dll");
        const ProfileSnapshot count(countFile);
        ExpectKeys(count, kKeptSection, kKeptCounters);
        for (const QString& section : count.GetSectionNames()) {
            if (section == QLatin1String("book") || section == kKeptSection) {
                continue;
            }
            const int n = section.section(u'-', 2).toInt();
            QMap<QString, QString> keys;
            for (const auto& [key, value] : count.GetSection(section)) {
                keys.insert(key, value);
            }
            const QString num = QString::number(n);
            const QMap<QString, QString> prepared{{"lastnum", num}, {"lastallnum", num}};
            QMap<QString, QString> studied = prepared;
            studied.insert("stadynum", QString::number(n + 10));
            studied.insert("todaynum", QStringLiteral("10"));
            const QMap<QString, QString> reset{
                {"lastnum", "0"}, {"lastallnum", "0"}, {"stadynum", "0"}, {"todaynum", "0"}};
            if (keys != prepared && keys != studied && keys != reset) {
                QStringList shown;
                for (auto it = keys.begin(); it != keys.end(); ++it) {
                    shown.append(it.key() + u'=' + it.value());
                }
                Fail(countFile, QStringLiteral("[%1] %2").arg(section, shown.join(u' ')));
            }
            if (n > study.size() + 1) {
                Fail(countFile, QStringLiteral("[%1] ahead of the mission log").arg(section));
            }
        }
    }

    void CheckDownload() {
        const QString target = dir + QStringLiteral("/Sound/s/word.mp3");
        if (!QFileInfo::exists(target)) {
            return;
        }
        QFile file(target);
        file.open(QIODevice::ReadOnly);
        const QByteArray data = file.readAll();
        int k = -1;
        if (data.size() >= kSoundVersionAt + 4) {
            std::memcpy(&k, data.constData() + kSoundVersionAt, sizeof k);
        }
        if (k < 0 || data != SoundBody(k)) {
            Fail(target, QStringLiteral("%1 bytes that are no whole version").arg(data.size()));
        }
    }

    void CheckCabinet() {
        for (const QString& name : kCabinetFiles) {
            const QString path = dir + QStringLiteral("/out/") + name;
            if (!QFileInfo::exists(path)) {
                continue;
            }
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QByteArray data = file.readAll();
            if (data != CabinetEntry(name, 0) && data != CabinetEntry(name, 1)) {
                Fail(path, QStringLiteral("%1 bytes that are no whole version").arg(data.size()));
            }
        }
    }

    void CheckImport() {
        static const QRegularExpression kWord(QStringLiteral("^imp([a-z]+)-([a-z]+)$"));
        QMap<QString, int> batches;
        for (const QString& word : CheckBook()) {
            const auto match = kWord.match(word);
            if (!match.hasMatch()) {
                Fail(QStringLiteral("hard.db"), QStringLiteral("word %1").arg(word));
                continue;
            }
            batches[match.captured(1).rightJustified(8, u' ')] += 1;
        }
        // Every list is in the book whole, except the oldest one while it is being removed.
        qsizetype i = 0;
        for (auto it = batches.begin(); it != batches.end(); ++it, ++i) {
            if (it.value() != kImportBatch && (i != 0 || batches.size() == 1)) {
                Fail(QStringLiteral("hard.db"), QStringLiteral("list %1 holds %2 of %3 words")
                                                    .arg(it.key().trimmed())
                                                    .arg(it.value())
                                                    .arg(kImportBatch));
            }
        }
        if (batches.size() > 3) {
            Fail(QStringLiteral("hard.db"), QStringLiteral("%1 lists").arg(batches.size()));
        }
        CheckCanUpload(dir + QStringLiteral("/count.dll"), false);
    }

    // Temporary files the clean-up did not take: anything that is no file a writer makes.
    void CheckLeftovers() {
        static const QSet<QString> kKnown{
            "config.ini", "count.dll", "Missonlog.dat", "hard.db", "word.db", "list.txt", "v0.cab",
            "v1.cab",     "word.mp3",  "Error.txt",     "a.txt",   "b.txt",   "c.txt",    "d.txt"};
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            if (!kKnown.contains(it.fileName()) &&
                !it.fileName().endsWith(QLatin1String("-journal"))) {
                Fail(it.filePath(), QStringLiteral("left behind"));
            }
        }
    }
};

// The clean-up a next start of the program runs over the writers' folders; returns how
// many files it removed.
int CleanUp(const QString& kind, const QString& dir) {
    int removed = 0;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext()) {
        files.append(it.next());
    }
    for (const QString& file : files) {
        if (file.endsWith(QLatin1String(".ini")) || file.endsWith(QLatin1String(".dll")) ||
            file.endsWith(QLatin1String(".dat"))) {
            removed += RemoveStaleProfileFiles(file, 0);
        }
    }
    if (kind == QLatin1String("download")) {
        // What the first download into the folder does in the next run.
        removed += RemoveStaleDownloadFiles(dir + QStringLiteral("/Sound/s"), 0, false);
    }
    if (kind == QLatin1String("cabinet")) {
        for (const QString& folder :
             {QStringLiteral("/out/pack"), QStringLiteral("/out/pack/sub")}) {
            removed += CCabFile::RemoveStaleExtractFiles(dir + folder, 0);
        }
    }
    return removed;
}

bool Setup(const QString& kind, const QString& dir, QString* error) {
    QDir().mkpath(dir + QStringLiteral("/User/kid"));
    const QString seededCount =
        QStringLiteral("[book]\r\nTime=2024-05-01\r\n[%1]\r\n").arg(kKeptSection);
    auto seedCount = [&](const QString& file) {
        QString text = seededCount;
        for (const auto& [key, value] : kKeptCounters) {
            text += key + u'=' + value + QStringLiteral("\r\n");
        }
        return WriteFile(file, ToAnsi(text));
    };
    if (kind == QLatin1String("volume")) {
        QString config = QStringLiteral("; written by the bench\r\n[window]\r\nPlan=0\r\n");
        for (const auto& [key, value] : kConfigKeys) {
            config += key + u'=' + value + QStringLiteral("\r\n");
        }
        config += QStringLiteral("[Login]\r\nName=kid\r\n");
        BookSelection selection;
        selection.countPath = dir + QStringLiteral("/User/kid/count.dll");
        const Selection s = SelectionOf(0);
        selection.seriesName = s.series;
        selection.bookName = s.book;
        selection.volumeName = s.volume;
        selection.bookId = s.bookId;
        selection.unitNumber = s.unit;
        selection.volumePosition = s.position;
        const bool ok = WriteFile(dir + QStringLiteral("/config.ini"), config.toLatin1()) &&
                        seedCount(selection.countPath) &&
                        seedCount(dir + QStringLiteral("/count.dll"));
        selection.SaveBookSelection();
        selection.countPath = dir + QStringLiteral("/count.dll");
        selection.SaveBookSelection();
        return ok;
    }
    if (kind == QLatin1String("unit")) {
        return seedCount(dir + QStringLiteral("/User/kid/count.dll")) &&
               WriteFile(dir + QStringLiteral("/User/kid/Missonlog.dat"),
                         "[Sign]\r\n2024-04-30=1\r\n");
    }
    if (kind == QLatin1String("hardword") || kind == QLatin1String("import")) {
        QStringList dictionary{
            QStringLiteral("CREATE TABLE word(Word TEXT, UK TEXT, US TEXT, Meaning TEXT)"),
            QStringLiteral("BEGIN")};
        if (kind == QLatin1String("import")) {
            for (int b = 0; b < kImportBatches; ++b) {
                for (int j = 0; j < kImportBatch; ++j) {
                    dictionary.append(QStringLiteral("INSERT INTO word VALUES('%1','a','b','词')")
                                          .arg(ImportWord(b, j)));
                }
            }
        }
        dictionary.append(QStringLiteral("CREATE INDEX word_nocase ON word(Word COLLATE NOCASE)"));
        dictionary.append(QStringLiteral("COMMIT"));
        if (!MakeDatabase(dir + QStringLiteral("/word.db"), dictionary) ||
            !MakeDatabase(dir + QStringLiteral("/hard.db"),
                          {QString::fromUtf8(HardWordStore::kCreateTable)})) {
            *error = QStringLiteral("cannot make the databases");
            return false;
        }
        return seedCount(dir + QStringLiteral("/count.dll"));
    }
    if (kind == QLatin1String("cabinet")) {
        const QString source = dir + QStringLiteral("/src");
        for (int v = 0; v < 2; ++v) {
            QDir(source).removeRecursively();
            for (const QString& name : kCabinetFiles) {
                if (!WriteFile(source + u'/' + name, CabinetEntry(name, v))) {
                    return false;
                }
            }
            QProcess gcab;
            gcab.setWorkingDirectory(source);
            QStringList arguments{QStringLiteral("-c"), QStringLiteral("-z"),
                                  dir + QStringLiteral("/v%1.cab").arg(v)};
            gcab.start(QStringLiteral("gcab"), arguments + kCabinetFiles);
            if (!gcab.waitForFinished(60000) || gcab.exitCode() != 0) {
                *error = QStringLiteral("gcab failed: ") +
                         QString::fromLocal8Bit(gcab.readAllStandardError());
                return false;
            }
        }
        QDir(source).removeRecursively();
        return true;
    }
    return true;
}

// Serves the sound versions slowly, so that kills land in the middle of a transfer.
class SlowServer {
public:
    SlowServer() {
        server_.Get(R"(/Vobi/Sound/s/(\d+)\.mp3)", [](const httplib::Request& request,
                                                      httplib::Response& response) {
            const auto body =
                std::make_shared<QByteArray>(SoundBody(std::stoi(request.matches[1].str())));
            response.set_content_provider(
                static_cast<size_t>(body->size()), "audio/mpeg",
                [body](size_t offset, size_t length, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    const size_t n = std::min<size_t>(length, kSoundChunk);
                    sink.write(body->constData() + offset, n);
                    return true;
                });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~SlowServer() {
        server_.stop();
        thread_.join();
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// How far the writers of a kind got over all runs (versions written, words, units): a
// writer that writes nothing would pass every check.
int Progress(const QString& kind, const QString& dir) {
    if (kind == QLatin1String("volume")) {
        return GetProfileInt(dir + QStringLiteral("/count.dll"), QStringLiteral("book"),
                             QStringLiteral("choose"), 100) -
               100;
    }
    if (kind == QLatin1String("unit")) {
        return static_cast<int>(GetProfileSection(dir + QStringLiteral("/User/kid/Missonlog.dat"),
                                                  QStringLiteral("Study"))
                                    .size());
    }
    if (kind == QLatin1String("download")) {
        QFile file(dir + QStringLiteral("/Sound/s/word.mp3"));
        return file.open(QIODevice::ReadOnly) ? static_cast<int>(file.size() / 1024) : 0;
    }
    if (kind == QLatin1String("cabinet")) {
        int present = 0;
        for (const QString& name : kCabinetFiles) {
            present += QFileInfo::exists(dir + QStringLiteral("/out/") + name) ? 1 : 0;
        }
        return present;
    }
    const QStringList words = HardWords(dir + QStringLiteral("/hard.db"));
    if (kind == QLatin1String("import")) {
        return static_cast<int>(words.size());
    }
    int last = 0;  // hardword: the number of the newest word
    for (const QString& word : words) {
        last = std::max(last, word.mid(2).toInt());
    }
    return last;
}

struct Tally {
    int runs = 0;
    int corrupt = 0;
    int unready = 0;
    int caught = 0;  // kills that left a temporary file or a hot journal: mid-write
};

int RunBench(int runs, quint64 seed, int maxDelayMs, const QStringList& only) {
    QElapsedTimer clock;
    clock.start();
    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    QStringList kinds;
    for (const QString& kind : kKinds) {
        if (!only.isEmpty() && !only.contains(kind)) {
            continue;
        }
        if (kind == QLatin1String("cabinet") && QStandardPaths::findExecutable("gcab").isEmpty()) {
            std::fprintf(stderr, "gcab is not installed: no cabinet runs\n");
            continue;
        }
        QString error;
        if (!Setup(kind, root.filePath(kind), &error)) {
            std::fprintf(stderr, "set-up of %s failed: %s\n", qPrintable(kind), qPrintable(error));
            return 1;
        }
        kinds.append(kind);
    }
    SlowServer server;
    QRandomGenerator random(seed);
    std::map<QString, Tally> tallies;
    int cleaned = 0;
    int shown = 0;
    qint64 startMs = 0;
    for (int run = 0; run < runs; ++run) {
        const QString kind = kinds[run % kinds.size()];
        const QString dir = root.filePath(kind);
        Tally& tally = tallies[kind];
        QProcess writer;
        QElapsedTimer started;
        started.start();
        writer.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--writer"), kind, QStringLiteral("--dir"), dir,
                      QStringLiteral("--host"), server.host()});
        if (!writer.waitForStarted(10000)) {
            std::fprintf(stderr, "cannot start a writer\n");
            return 1;
        }
        bool ready = false;
        while (!ready && writer.waitForReadyRead(20000)) {
            ready = writer.readAll().contains("ready");
        }
        startMs += started.elapsed();
        if (ready) {
            // A download, an import and an extraction take several times as long as the
            // other writes: the delay reaches past the end of at least one of them.
            const int scale = kind == QLatin1String("import")     ? 8
                              : kind == QLatin1String("download") ? 4
                              : kind == QLatin1String("cabinet")  ? 2
                                                                  : 1;
            std::this_thread::sleep_for(
                std::chrono::microseconds(random.bounded(scale * maxDelayMs * 1000 + 1)));
        } else {
            ++tally.unready;
        }
        if (writer.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        }
        writer.waitForFinished(10000);
        ++tally.runs;
        // The writer's own complaints (sanitizer reports, failed writes); not its trace.
        for (const QByteArray& line : writer.readAllStandardError().split('\n')) {
            if (!line.isEmpty() && !line.startsWith("vobi.trace:") && shown++ < 40) {
                std::fprintf(stderr, "run %d writer: %s\n", run, line.constData());
            }
        }

        const bool hotJournal = QFileInfo(dir + QStringLiteral("/hard.db-journal")).size() > 0;
        const int removed = CleanUp(kind, dir);
        cleaned += removed;
        tally.caught += removed > 0 || hotJournal ? 1 : 0;
        Checker checker;
        checker.kind = kind;
        checker.dir = dir;
        if (kind == QLatin1String("volume")) {
            checker.CheckVolume();
        } else if (kind == QLatin1String("hardword")) {
            checker.CheckHardWords();
        } else if (kind == QLatin1String("unit")) {
            checker.CheckUnits();
        } else if (kind == QLatin1String("download")) {
            checker.CheckDownload();
        } else if (kind == QLatin1String("cabinet")) {
            checker.CheckCabinet();
        } else if (kind == QLatin1String("import")) {
            checker.CheckImport();
        }
        checker.CheckLeftovers();
        if (!checker.findings.isEmpty()) {
            ++tally.corrupt;
            for (const QString& finding : checker.findings) {
                if (shown++ < 40) {
                    std::fprintf(stderr, "run %d: %s\n", run, qPrintable(finding));
                }
            }
            // Put the files back in order so that later runs start from a whole state.
            QDir(dir).removeRecursively();
            QString error;
            Setup(kind, dir, &error);
        }
    }
    int idle = 0;
    for (const QString& kind : kinds) {
        const int progress = Progress(kind, root.filePath(kind));
        std::printf("progress_%s: %d\n", qPrintable(kind), progress);
        idle += progress > 0 ? 0 : 1;
    }
    Tally total;
    for (const auto& [kind, tally] : tallies) {
        total.runs += tally.runs;
        total.corrupt += tally.corrupt;
        total.unready += tally.unready;
    }
    std::printf("kill_runs: %d\n", total.runs);
    std::printf("corrupt_files: %d\n", total.corrupt);
    std::printf("temp_files_cleaned: %d\n", cleaned);
    for (const auto& [kind, tally] : tallies) {
        std::printf("kill_runs_%s: %d\n", qPrintable(kind), tally.runs);
        std::printf("corrupt_files_%s: %d\n", qPrintable(kind), tally.corrupt);
        std::printf("kills_mid_write_%s: %d\n", qPrintable(kind), tally.caught);
    }
    if (total.unready > 0) {
        std::printf("writers_not_ready: %d\n", total.unready);
    }
    std::printf("writer_start_ms_avg: %.1f\n", runs > 0 ? double(startMs) / runs : 0.0);
    std::printf("elapsed_s: %.1f\n", double(clock.elapsed()) / 1000.0);
    return total.corrupt == 0 && total.unready == 0 && idle == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const char* name, const QString& fallback) {
        const qsizetype i = args.indexOf(QLatin1String(name));
        return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const QString kind = option("--writer", {});
    if (!kind.isEmpty()) {
        // A writer never outlives the bench, nor runs on for long if it is not killed.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::alarm(60);
        // Every folder of the program inside the writer's own: the mirror count file goes to
        // the data folder, which is the (writable) application folder.
        const QString dir = option("--dir", {});
        InitAppFolders({dir, dir + QStringLiteral("/appdata")});
        return RunWriter(kind, dir, option("--host", {}));
    }
    const int runs = option("--runs", QStringLiteral("540")).toInt();
    const quint64 seed = option("--seed", QStringLiteral("1")).toULongLong();
    const int maxDelayMs = option("--max-delay-ms", QStringLiteral("60")).toInt();
    const QStringList only = option("--kinds", {}).split(u',', Qt::SkipEmptyParts);
    return RunBench(runs, seed, maxDelayMs, only);
}
