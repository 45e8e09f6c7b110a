// Timing of the content store on real files: one study round (the unit's word list, the
// word's row in the book, the dictionary entry; each call opens and closes its file) and
// one key read and write in a count file of 200 keys.
//
//   content_bench [--book-dir DIR]
//
// Without --book-dir the generated sample content next to the executable is used
// (<exe dir>/../content/app/book, made with <exe dir>/vobi-content when missing); when
// there is none, a fixture of the same layout with 200 words is built in a temporary folder.
#include "content/content_db.h"
#include "content/db_text.h"
#include "content/dictionary.h"
#include "platform/profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace vobi {
namespace {

constexpr int kRounds = 1000;
constexpr int kWarmUp = 20;

double MedianMs(std::vector<qint64>& nanoseconds) {
    std::sort(nanoseconds.begin(), nanoseconds.end());
    const size_t n = nanoseconds.size();
    const double median = n % 2 ? double(nanoseconds[n / 2])
                                : (double(nanoseconds[n / 2 - 1]) + double(nanoseconds[n / 2])) / 2;
    return median / 1e6;
}

double Measure(const std::function<void(int)>& round) {
    for (int i = 0; i < kWarmUp; ++i) {
        round(i);
    }
    std::vector<qint64> times;
    times.reserve(kRounds);
    QElapsedTimer timer;
    for (int i = 0; i < kRounds; ++i) {
        timer.start();
        round(i);
        times.push_back(timer.nsecsElapsed());
    }
    return MedianMs(times);
}

void Print(const char* name, double value) {
    std::printf("%s: %.4f\n", name, value);
}

// ---- a fixture in the content layout, used when no sample content exists ----

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Insert(sqlite3* db, const char* sql, const QList<QVariant>& values) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        if (values[i].typeId() == QMetaType::Int) {
            sqlite3_bind_int(stmt, i + 1, values[i].toInt());
        } else {
            const QByteArray text = values[i].toString().toUtf8();
            sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
    const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    return ok;
}

bool WriteDatabase(const QString& file, const std::function<bool(sqlite3*)>& fill) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(file.toUtf8().constData(), &db) == SQLITE_OK && Exec(db, "BEGIN") &&
              fill(db) && Exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

// One series, book 1 with two volumes of five units of twenty words: 200 words.
bool BuildFixture(const QString& folder) {
    const QStringList volumes{QStringLiteral("三年级上册"), QStringLiteral("三年级下册")};
    constexpr int kUnits = 5;
    constexpr int kWordsPerUnit = 20;
    auto word = [](int v, int u, int w) {
        return QStringLiteral("word%1x%2x%3").arg(v).arg(u).arg(w) +
               (w % 7 == 0 ? QStringLiteral("`s") : QString());
    };
    bool ok = WriteDatabase(folder + QStringLiteral("/catalog.db"), [](sqlite3* db) {
        return Exec(db, "CREATE TABLE root(Catalog TEXT, DbName TEXT)") &&
               Insert(db, "INSERT INTO root VALUES(?,?)", {QStringLiteral("人教版"), "pep"}) &&
               Exec(db, "CREATE TABLE pep(Book TEXT, BookId TEXT)") &&
               Insert(db, "INSERT INTO pep VALUES(?,?)",
                      {EscapeDbText(QStringLiteral("三年级起点")), QStringLiteral("1")});
    });
    ok = ok && WriteDatabase(folder + QStringLiteral("/1.db"), [&](sqlite3* db) {
             bool good = Exec(db, "CREATE TABLE curriculum(SME TEXT, CA INTEGER)") &&
                         Exec(db,
                              "CREATE TABLE word(ID INTEGER PRIMARY KEY, Word TEXT, Format TEXT, "
                              "Kind TEXT, Level INTEGER, Meaning TEXT, C6 TEXT, C7 TEXT, C8 TEXT, "
                              "C9 TEXT, SME TEXT, CA INTEGER)");
             int id = 1;
             for (int v = 0; v < volumes.size() && good; ++v) {
                 const QString sme = EscapeDbText(volumes[v]);
                 good = Insert(db, "INSERT INTO curriculum VALUES(?,?)", {sme, kUnits});
                 for (int u = 1; u <= kUnits && good; ++u) {
                     for (int w = 0; w < kWordsPerUnit && good; ++w) {
                         const QString key = word(v, u, w);
                         good = Insert(db, "INSERT INTO word VALUES(?,?,?,?,?,?,?,?,?,?,?,?)",
                                       {id++, key, key, EscapeDbText(QStringLiteral("名词")), 1,
                                        EscapeDbText(QStringLiteral("词义&第二义")), QString(),
                                        QString(), QString(), QString(), sme, u});
                     }
                 }
             }
             return good && Exec(db, "CREATE INDEX word_word ON word(Word)") &&
                    Exec(db, "CREATE INDEX word_unit ON word(SME, CA)");
         });
    ok = ok && WriteDatabase(folder + QStringLiteral("/word.db"), [&](sqlite3* db) {
             bool good = Exec(db, "CREATE TABLE word(Word TEXT, UK TEXT, US TEXT, Meaning TEXT)");
             for (int v = 0; v < volumes.size() && good; ++v) {
                 for (int u = 1; u <= kUnits && good; ++u) {
                     for (int w = 0; w < kWordsPerUnit && good; ++w) {
                         good = Insert(db, "INSERT INTO word VALUES(?,?,?,?)",
                                       {word(v, u, w), QStringLiteral("ˈwɜːd"),
                                        QStringLiteral("ˈwɝd"), QStringLiteral("n. 单词&字")});
                     }
                 }
             }
             return good && Exec(db, "CREATE INDEX word_word ON word(Word)") &&
                    Exec(db, "CREATE INDEX word_word_nocase ON word(Word COLLATE NOCASE)");
         });
    return ok;
}

// ---- finding a unit to study ----

struct Unit {
    QString bookId;
    QString volume;  // stored (escaped) form
    int number = 0;
    QStringList words;
};

std::optional<Unit> FindUnitInBook(const QString& folder, const QString& bookId) {
    BookDatabase book(bookId, folder);
    QStringList names;
    QList<int> counts;
    book.ListVolumes(names, &counts);
    for (qsizetype v = 0; v < names.size(); ++v) {
        for (int u = 1; u <= counts.value(v); ++u) {
            Unit unit{bookId, EscapeDbText(names[v]), u, {}};
            if (book.ListUnitWords(unit.volume, u, unit.words)) {
                return unit;
            }
        }
    }
    return std::nullopt;
}

std::optional<Unit> FindUnit(const QString& folder) {
    CatalogDatabase catalog(folder);
    QStringList series;
    catalog.ListCatalogs(series);
    for (const QString& s : series) {
        QStringList books;
        catalog.ListBooks(s, books);
        for (const QString& b : books) {
            if (auto unit = FindUnitInBook(folder, catalog.GetBookId(s, b))) {
                return unit;
            }
        }
    }
    // No usable catalog: any book database of the folder.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files);
    for (const QString& file : files) {
        const QString name = QFileInfo(file).completeBaseName();
        bool number = false;
        name.toInt(&number);
        if (number) {
            if (auto unit = FindUnitInBook(folder, name)) {
                return unit;
            }
        }
    }
    return std::nullopt;
}

QString SampleBookFolder(const QString& exeDir) {
    const QString book = QDir::cleanPath(exeDir + QStringLiteral("/../content/app/book"));
    if (QFileInfo(book).isDir()) {
        return book;
    }
    const QString generator = exeDir + QStringLiteral("/vobi-content");
    if (QFileInfo(generator).isExecutable()) {
        std::fprintf(stderr, "content_bench: generating the sample content with %s\n",
                     qPrintable(generator));
        const int code = QProcess::execute(
            generator,
            {QStringLiteral("--out"), QDir::cleanPath(exeDir + QStringLiteral("/../content"))});
        if (code == 0 && QFileInfo(book).isDir()) {
            return book;
        }
        std::fprintf(stderr, "content_bench: the generator failed (exit code %d)\n", code);
    }
    return {};
}

int Run(const QStringList& args) {
    QString bookDir;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--book-dir") && i + 1 < args.size()) {
            bookDir = args[++i];
        } else if (args[i].startsWith(QStringLiteral("--book-dir="))) {
            bookDir = args[i].mid(11);
        } else {
            std::fprintf(stderr, "usage: content_bench [--book-dir DIR]\n");
            return 2;
        }
    }

    QTemporaryDir temp;
    if (!temp.isValid()) {
        std::fprintf(stderr, "content_bench: no temporary folder\n");
        return 1;
    }
    if (bookDir.isEmpty()) {
        bookDir = SampleBookFolder(QCoreApplication::applicationDirPath());
        if (bookDir.isEmpty()) {
            bookDir = temp.filePath(QStringLiteral("book"));
            QDir().mkpath(bookDir);
            std::fprintf(stderr,
                         "content_bench: no sample content found; using a fixture of 200 words "
                         "in the content layout (%s)\n",
                         qPrintable(bookDir));
            if (!BuildFixture(bookDir)) {
                std::fprintf(stderr, "content_bench: could not build the fixture\n");
                return 1;
            }
        }
    }
    const std::optional<Unit> unit = FindUnit(bookDir);
    if (!unit) {
        std::fprintf(stderr, "content_bench: no unit with words in %s\n", qPrintable(bookDir));
        return 1;
    }
    std::fprintf(stderr, "content_bench: book %s, unit %d of %d words in %s\n",
                 qPrintable(unit->bookId), unit->number, int(unit->words.size()),
                 qPrintable(bookDir));

    // One study round, as the study page makes it for a word.
    DictionaryStore dictionary;
    LoadDictionaryPaths(dictionary, bookDir);
    BookDatabase book(unit->bookId, bookDir);
    int found = 0;
    const double round = Measure([&](int i) {
        QStringList words;
        book.ListUnitWords(unit->volume, unit->number, words);
        const QString& word = words.at(i % words.size());
        BookWordRow row;
        found += book.GetBookWord(word, &row) ? 1 : 0;
        found += dictionary.LookUpCurrentWord(word) ? 1 : 0;
    });
    std::fprintf(stderr, "content_bench: %d of %d look-ups found their word\n", found,
                 2 * (kRounds + kWarmUp));

    // A count file of 200 keys: [book] and the counters of 49 units.
    const QString countFile = temp.filePath(QStringLiteral("count.dll"));
    {
        QByteArray text =
            "[book]\r\nchoose=1\r\nCurriculum=1\r\nCurriculumNameID=1\r\n"
            "CanUpData=0\r\n";
        for (int u = 1; u <= 49; ++u) {
            text += "[1-" + EscapeDbText(QString::number(u)).toLatin1() + "-1]\r\n";
            for (const char* key : {"stadynum", "lastallnum", "todaynum", "lastnum"}) {
                text += QByteArray(key) + "=" + QByteArray::number(u) + "\r\n";
            }
        }
        QFile out(countFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) {
            std::fprintf(stderr, "content_bench: cannot write %s\n", qPrintable(countFile));
            return 1;
        }
    }
    const QString section = QStringLiteral("1-25-1");
    const QString key = QStringLiteral("stadynum");
    int sum = 0;
    const double iniRead = Measure([&](int) { sum += GetProfileInt(countFile, section, key, 0); });
    bool written = true;
    const double iniWrite =
        Measure([&](int i) { written = WriteProfileInt(countFile, section, key, i) && written; });
    if (sum == 0 || !written) {
        std::fprintf(stderr, "content_bench: warning: the count file did not read or write\n");
    }

    Print("word_round_median_ms", round);
    Print("ini_read_median_ms", iniRead);
    Print("ini_write_median_ms", iniWrite);
    return 0;
}

}  // namespace
}  // namespace vobi

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return vobi::Run(QCoreApplication::arguments());
}
