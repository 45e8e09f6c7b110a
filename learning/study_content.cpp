#include "learning/study_content.h"

#include "content/book_selection.h"
#include "content/content_db.h"
#include "content/db_text.h"
#include "content/dictionary.h"
#include "learning/study_card.h"
#include "learning/study_session.h"
#include "learning/unit_completion.h"
#include "platform/profile.h"
#include "platform/trace.h"
#include "wordtools/hard_word_store.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace vobi {
namespace {

QStringList ReadUnitWords(BookSelection& selection) {
    QStringList words;
    const int bookId = selection.ReadChosenBookId();
    const QString volume = selection.ReadVolumeName();
    const int unit = selection.ReadUnitNumber();
    if (bookId != 0) {
        BookDatabase::ForBook(bookId).ListUnitWords(EscapeDbText(volume), unit, words);
    }
    return words;
}

}  // namespace

UnitWords LoadUnitWords(BookSelection& selection) {
    UnitWords result;
    result.words = ReadUnitWords(selection);
    DebugTrace(QStringLiteral("本单元共有%d个单词"), static_cast<int>(result.words.size()));
    if (result.words.isEmpty()) {
        // Falls back to the default book when no book is chosen and reads once more; when
        // that cannot help, or the default book has no words either, the page gets an empty
        // list instead of reading again and again.
        result.retried = true;
        if (selection.ApplyDefaultSelection()) {
            result.words = ReadUnitWords(selection);
            DebugTrace(QStringLiteral("本单元共有%d个单词"), static_cast<int>(result.words.size()));
        }
        result.noWords = result.words.isEmpty();
    }
    return result;
}

int UnitCountOfVolume(BookSelection& selection) {
    const int bookId = selection.ReadChosenBookId();
    if (bookId == 0) {
        return 0;
    }
    return BookDatabase::ForBook(bookId).GetUnitCount(selection.ReadVolumeName());
}

FinishedUnit CurrentUnit(BookSelection& selection) {
    FinishedUnit unit;
    unit.bookId = selection.ReadChosenBookId();
    unit.volumeName = selection.ReadVolumeName();
    unit.unitNumber = selection.ReadUnitNumber();
    unit.volumePosition = selection.FindVolumePosition();
    unit.unitCount = UnitCountOfVolume(selection);
    return unit;
}

QString UnitTitle(BookSelection& selection, bool hardWordMode) {
    if (hardWordMode) {
        return StudyTitle({}, {}, 0, {}, true);
    }
    const int bookId = selection.ReadChosenBookId();
    const QString volume = selection.ReadVolumeName();
    const int unit = selection.ReadUnitNumber();
    const QString displayName = GetProfileString(selection.defaultsPath, QStringLiteral("DyName"),
                                                 UnitDisplayKey(bookId, volume, unit))
                                    .left(255);
    return StudyTitle(selection.ReadBookName(), volume, unit, displayName, false);
}

CurrentWord LoadWordRecord(DictionaryStore& dictionary, const QString& word, int bookId,
                           const QString& bookFolder) {
    CurrentWord record;
    record.word = word;
    BookWordRow row;
    record.meaning =
        BookDatabase::ForBook(bookId, bookFolder).GetBookWord(word, &row) ? row.meaning : QString();
    bool hasBritish = false;
    QString american;
    dictionary.GetDictionaryWord(word, &hasBritish, &american, nullptr);
    record.hasBritishPhonetic = hasBritish;
    record.americanPhonetic = american;
    return record;
}

CurrentWord LoadDictionaryRecord(DictionaryStore& dictionary, const QString& word) {
    if (!dictionary.LookUpWord(word)) {
        // A word the dictionary does not know shows its text alone, never the previous
        // word's meaning.
        return CurrentWord{word, {}, {}, {}, false};
    }
    return CurrentWord{dictionary.entryWord, dictionary.entryMeaning,
                       dictionary.entryAmericanPhonetic, dictionary.entryBritishPhonetic, false};
}

// What the cache has read of one unit. The page's thread and the worker reading ahead both
// fill it; each entry is read at most once by each of them and both read the same.
struct UnitContentCache::Store {
    QMutex mutex;
    QHash<QString, CurrentWord> records;
    QHash<QString, QString> optionMeanings;
    QHash<QString, std::optional<ExampleSentence>> sentences;
    // Whether each word's key is in the hard-word file, for the file as SqliteFileStamp
    // named it when the answers were read (they are used only while it still is so).
    QString hardFile;
    QByteArray hardStamp;
    QHash<QString, bool> hardWords;
    std::atomic<bool> stopped{false};  // another unit came, or the cache is gone
    std::atomic<bool> running{false};  // a worker is reading ahead

    template <typename T>
    std::optional<T> Find(const QHash<QString, T>& hash, const QString& word) {
        QMutexLocker lock(&mutex);
        auto it = hash.constFind(word);
        return it == hash.constEnd() ? std::nullopt : std::optional<T>(*it);
    }
    template <typename T>
    void Insert(QHash<QString, T>& hash, const QString& word, const T& value) {
        QMutexLocker lock(&mutex);
        hash.insert(word, value);
    }
};

namespace {

std::optional<ExampleSentence> ReadFirstSentence(const QString& word, const QString& path) {
    ExampleSentence sentence;
    if (word.isEmpty() || !LoadExampleSentence(word, 1, sentence, path)) {
        return std::nullopt;
    }
    return sentence;
}

// What names the content of an SQLite file written with a rollback journal: the file's
// identity, size and times, and the change counter of its header, which every committed
// write raises. Empty when the file cannot be named so: missing, not an SQLite file, in
// write-ahead-log mode, or with a journal beside it (a write under way or not rolled back).
QByteArray SqliteFileStamp(const QString& file) {
    if (file.isEmpty()) {
        return {};
    }
    const QByteArray path = QFile::encodeName(file);
    struct stat st {};
    struct stat other {};
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::stat((path + "-journal").constData(), &other) == 0 ||
        ::stat((path + "-wal").constData(), &other) == 0) {
        return {};
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    char header[100];
    const ssize_t read = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    if (read != static_cast<ssize_t>(sizeof header) ||
        std::memcmp(header, "SQLite format 3", 16) != 0 || header[18] != 1 || header[19] != 1) {
        return {};
    }
    QByteArray stamp;
    const auto add = [&stamp](const auto& value) {
        stamp.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    add(st.st_dev);
    add(st.st_ino);
    add(st.st_size);
    add(st.st_mtim.tv_sec);
    add(st.st_mtim.tv_nsec);
    add(st.st_ctim.tv_sec);
    add(st.st_ctim.tv_nsec);
    stamp.append(header + 24, 4);  // the file change counter
    return stamp;
}

// The reading ahead of one unit: a few words per task of the thread pool, so that other
// work of the shared pool is not held up by a long unit.
struct PrefetchJob {
    std::shared_ptr<UnitContentCache::Store> store;
    DictionaryStore dictionary;
    BookSelection selection;  // unused: the hard-word store below only reads its file
    HardWordStore hardWords{dictionary, selection};
    QString hardFile;
    QString bookFolder;  // taken on the page's thread: the worker reads no process state
    int bookId = 0;
    QStringList words;
    qsizetype next = 0;
};

// The hard-word answer for one word, kept only when the file stayed the same around the
// query and the query ran (CountMatches runs CheckDb's statement; -1 when it failed).
void ReadHardWordAhead(PrefetchJob& job, const QString& word) {
    auto& store = *job.store;
    const QString key = WordToKey(word);
    const QByteArray before = SqliteFileStamp(job.hardFile);
    if (before.isEmpty()) {
        return;
    }
    {
        QMutexLocker lock(&store.mutex);
        if (store.hardStamp == before && store.hardWords.contains(key)) {
            return;
        }
    }
    const int matches = job.hardWords.CountMatches(job.hardFile, key);
    if (matches < 0 || SqliteFileStamp(job.hardFile) != before) {
        return;
    }
    QMutexLocker lock(&store.mutex);
    if (store.hardFile != job.hardFile || store.hardStamp != before) {
        store.hardFile = job.hardFile;
        store.hardStamp = before;
        store.hardWords.clear();
    }
    store.hardWords.insert(key, matches > 0);
}

constexpr int kWordsPerTask = 4;

void RunPrefetch(const std::shared_ptr<PrefetchJob>& job) {
    auto& store = *job->store;
    for (int n = 0; n < kWordsPerTask && job->next < job->words.size(); ++n) {
        if (store.stopped.load()) {
            return;
        }
        const QString word = job->words[job->next++];
        if (!store.Find(store.records, word)) {
            store.Insert(store.records, word,
                         LoadWordRecord(job->dictionary, word, job->bookId, job->bookFolder));
        }
        if (!store.Find(store.optionMeanings, word)) {
            store.Insert(store.optionMeanings, word, OptionMeaning(job->dictionary, word));
        }
        if (!store.Find(store.sentences, word)) {
            store.Insert(store.sentences, word,
                         ReadFirstSentence(word, job->dictionary.sentencesPath));
        }
        ReadHardWordAhead(*job, word);
    }
    if (job->next < job->words.size() && !store.stopped.load()) {
        QThreadPool::globalInstance()->start([job] { RunPrefetch(job); });
    } else {
        store.running.store(false);
    }
}

}  // namespace

UnitContentCache::UnitContentCache(DictionaryStore& dictionary)
    : dictionary_(dictionary), store_(std::make_shared<Store>()) {}

UnitContentCache::~UnitContentCache() {
    store_->stopped.store(true);
}

void UnitContentCache::Sync(const BookSelection& selection) {
    if (selection.bookId == bookId_ && selection.volumeName == volumeName_ &&
        selection.unitNumber == unitNumber_) {
        return;
    }
    bookId_ = selection.bookId;
    volumeName_ = selection.volumeName;
    unitNumber_ = selection.unitNumber;
    unitWords_.reset();
    bookWords_.reset();
    // A worker still reading the previous unit stops and fills only the state it holds.
    store_->stopped.store(true);
    store_ = std::make_shared<Store>();
}

void UnitContentCache::Prefetch(int from, const QString& hardWordFile) {
    if (!unitWords_ || unitWords_->isEmpty()) {
        return;
    }
    auto job = std::make_shared<PrefetchJob>();
    job->store = store_;
    job->dictionary.dictionaryPath = dictionary_.dictionaryPath;
    job->dictionary.sentencesPath = dictionary_.sentencesPath;
    job->hardFile = hardWordFile;
    job->bookFolder = BookFolder();
    job->bookId = bookId_;
    const qsizetype first = std::clamp<qsizetype>(from - 1, 0, unitWords_->size() - 1);
    job->words = unitWords_->mid(first) + unitWords_->mid(0, first);
    store_->running.store(true);
    QThreadPool::globalInstance()->start([job] { RunPrefetch(job); });
}

bool UnitContentCache::IsHardWord(HardWordStore& hardWords, const QString& word) {
    const QString key = WordToKey(word);
    const QByteArray stamp = SqliteFileStamp(hardWords.userFile);
    if (!stamp.isEmpty()) {
        QMutexLocker lock(&store_->mutex);
        if (store_->hardFile == hardWords.userFile && store_->hardStamp == stamp) {
            auto it = store_->hardWords.constFind(key);
            if (it != store_->hardWords.constEnd()) {
                return *it;
            }
        }
    }
    const bool found = hardWords.CheckDb(hardWords.userFile, key);
    // The book changed since the words were read ahead (a word added or removed): the
    // words from this one on are read again.
    const qsizetype index = unitWords_ ? unitWords_->indexOf(word) : -1;
    if (!stamp.isEmpty() && index >= 0 && !store_->running.load()) {
        Prefetch(static_cast<int>(index) + 1, hardWords.userFile);
    }
    return found;
}

QStringList UnitContentCache::ChoicePool(int currentNumber) {
    if (!unitWords_) {
        QStringList words;
        if (bookId_ != 0) {
            BookDatabase::ForBook(bookId_).ListUnitWords(EscapeDbText(volumeName_), unitNumber_,
                                                         words);
        }
        unitWords_ = words;
    }
    if (unitWords_->size() - 1 < 3 && !bookWords_) {
        QStringList words;
        if (bookId_ != 0) {
            BookDatabase::ForBook(bookId_).ListAllWords(words);
        }
        bookWords_ = words;
    }
    return vobi::ChoicePool(*unitWords_, currentNumber, bookWords_.value_or(QStringList()));
}

QString UnitContentCache::OptionMeaning(const QString& word) {
    if (auto held = store_->Find(store_->optionMeanings, word)) {
        return *held;
    }
    const QString meaning = vobi::OptionMeaning(dictionary_, word);
    store_->Insert(store_->optionMeanings, word, meaning);
    return meaning;
}

CurrentWord UnitContentCache::WordRecord(const QString& word) {
    if (auto held = store_->Find(store_->records, word)) {
        return *held;
    }
    const CurrentWord record = LoadWordRecord(dictionary_, word, bookId_);
    store_->Insert(store_->records, word, record);
    return record;
}

std::optional<ExampleSentence> UnitContentCache::FirstSentence(const QString& word) {
    if (auto held = store_->Find(store_->sentences, word)) {
        return *held;
    }
    const std::optional<ExampleSentence> sentence =
        ReadFirstSentence(word, dictionary_.sentencesPath);
    store_->Insert(store_->sentences, word, sentence);
    return sentence;
}

QStringList LoadChoicePool(BookSelection& selection, int currentNumber) {
    const QStringList unitWords = ReadUnitWords(selection);
    QStringList bookWords;
    if (unitWords.size() - 1 < 3) {
        const int bookId = selection.ReadChosenBookId();
        if (bookId != 0) {
            BookDatabase::ForBook(bookId).ListAllWords(bookWords);
        }
    }
    return ChoicePool(unitWords, currentNumber, bookWords);
}

QString OptionMeaning(DictionaryStore& dictionary, const QString& word) {
    return ShownMeaning(dictionary.GetMeaning(word));
}

int RaiseStudiedCount(BookSelection& selection, int candidate) {
    // The counter section is named by the unit the selection holds in memory.
    const int stored = selection.ReadStudiedCount();
    const int raised = RaisedStudiedCount(stored, candidate);
    if (raised != stored) {
        selection.WriteStudiedCount(raised);
    }
    return raised;
}

HardWordButtons RefreshHardState(StudySession& session, HardWordStore& store,
                                 UnitContentCache* cache) {
    session.currentIsHard = cache ? cache->IsHardWord(store, session.CurrentWord())
                                  : store.CheckDb(store.userFile, WordToKey(session.CurrentWord()));
    DebugTrace(QStringLiteral("IsHardWord=%d"), session.currentIsHard ? 1 : 0);
    HardWordButtons buttons;
    if (!session.hardWordMode) {
        buttons.addWord = !session.currentIsHard;
        buttons.removeWord = session.currentIsHard;
    }
    return buttons;
}

HardWordButtons ToggleHardWord(StudySession& session, HardWordStore& store, int bookId) {
    if (!session.CurrentWord().isEmpty()) {
        store.SetHardWord(session.currentIsHard, WordToKey(session.CurrentWord()), bookId);
    }
    return RefreshHardState(session, store);
}

HardWordButtons AddHardWordByHotKey(StudySession& session, HardWordStore& store, int bookId) {
    const HardWordButtons buttons = RefreshHardState(session, store);
    if (session.currentIsHard) {
        return buttons;
    }
    return ToggleHardWord(session, store, bookId);
}

bool MoveToUnit(BookSelection& selection, int delta) {
    const int unit = selection.ReadUnitNumber() + delta;
    if (unit < 1) {
        return false;
    }
    selection.unitNumber = unit;
    selection.WriteUnitNumber();
    return true;
}

}  // namespace vobi
