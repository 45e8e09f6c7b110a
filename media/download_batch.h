#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <thread>

namespace vobi {

// One file of a batch: fetched from `url`, or from `path` on `host` when url is empty.
struct DownloadEntry {
    QString url;
    QString host;
    QString path;
    QString localPath;
    QString displayName;
};

// The worker behind the download windows: downloads the entries in order on its own
// thread, skipping entries without an address or local path and entries whose file
// exists and passes the check of its kind (their folder is created first; a file that
// fails it is fetched again); a failed file is traced and skipped. Stop takes
// effect between files; Start resumes at the next unprocessed entry. The signals are
// emitted on the worker: connect them with a receiver (or context object) that lives on
// the UI thread, so they arrive there queued and the window updates its controls there;
// a functor connected without one would run on the worker. Destroying the batch cancels
// the running transfer and waits for the worker.
class DownloadBatch : public QObject {
    Q_OBJECT
public:
    explicit DownloadBatch(QList<DownloadEntry> entries, QObject* parent = nullptr);
    ~DownloadBatch() override;

    // Starts a worker unless one is running; an empty batch finishes at once.
    void Start();
    // Asks the worker to stop after the current file and waits at most waitMs for it;
    // true when it has ended.
    bool Stop(int waitMs);
    bool IsRunning() const { return running_; }

    int processed() const { return processed_; }
    int downloaded() const { return downloaded_; }
    int total() const { return static_cast<int>(entries_.size()); }

signals:
    void EntryStarted(int index, const QString& displayName);
    void FileProgress(int percent);
    void Progress(int processed, int downloaded, int total);
    void Finished();  // every entry has been processed

private:
    void Run();
    void JoinWorker();

    const QList<DownloadEntry> entries_;
    std::atomic<bool> running_{false};
    std::atomic<bool> cancel_{false};
    std::atomic<bool> workerDone_{true};
    std::atomic<int> processed_{0};
    std::atomic<int> downloaded_{0};
    std::thread worker_;
};

// The voice pack of a word list: for each word its American sound, its first example
// sentence and its picture, below the sound root, from the resource server.
QList<DownloadEntry> VoicePackWordEntries(const QStringList& words, const QString& host);
// The listening items of one unit of a book.
QList<DownloadEntry> VoicePackListeningEntries(int bookId, const QString& volume, int unit,
                                               const QStringList& items, const QString& host);
// Records a complete voice pack: key "<book id>-<volume>" = "1" in section "Down" of the
// user's down.dll. False when the user name cannot be a folder name or the file cannot
// be written.
bool RecordVoicePackDone(const QString& userName, const QString& bookId, const QString& volume);

}  // namespace vobi
