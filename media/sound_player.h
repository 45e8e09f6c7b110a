#pragma once

#include "media/sound_device.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <utility>

namespace vobi {

// Starts fetch workers and owns them: the owner's destruction cancels running transfers and
// waits for the workers to end.
class FetchWorkers {
public:
    FetchWorkers();
    ~FetchWorkers();
    void Start(std::function<void(const std::atomic<bool>& cancel)> work);
    void WaitForIdle();

private:
    QThreadPool pool_;
    std::atomic<bool> cancel_{false};
};

// The current book for listening paths: book id and volume name (none: book 0, no volume).
using CurrentBookSource = std::function<std::pair<int, QString>()>;

// A sound to play: the file and the channel it plays on.
struct SoundRequest {
    SoundChannel channel = SoundChannel::kWord;
    QString path;

    bool operator==(const SoundRequest&) const = default;
};

// Word sounds (British, American), listening items and the answer marks. A missing file (or
// a cached one that is no sound, see UsableCachedFile) is fetched from the resource server on a
// worker thread and becomes the pending request; when the file has arrived, soundFetched is
// emitted on the player's thread, and the owner decides whether to PlayPending(). Used from the
// thread that owns it (the UI thread).
class SoundPlayer : public QObject {
    Q_OBJECT

public:
    explicit SoundPlayer(SoundDevice& device, QObject* parent = nullptr);

    // American file; true when it was on disk and played, false when a fetch was started
    // (or the word cannot be a file name).
    bool PlayWord(const QString& word);
    bool PlayWordEn(const QString& word);  // always true
    bool PlayWordAn(const QString& word);  // always true
    // Listening item of a unit of the current book; true when played at once.
    bool PlayListening(const QString& text, int unit);

    // Stop, close, open and play on the request's channel; false when the open failed (traced
    // as "Error=%s,Id=%d,Path=%s", the path written as its open command).
    bool Play(const SoundRequest& request);
    // The newest request that had to be fetched.
    bool PlayPending() { return Play(pending_); }
    // right.mp3 or wrong.mp3 of sound/Write on the mark channel; results ignored.
    void PlayMark(bool right);

    // Where the sounds are cached; empty when the name cannot be a file name.
    QString BritishLocalPath(const QString& word) const;
    QString AmericanLocalPath(const QString& word) const;
    QString ListeningLocalPath(const QString& text, int unit) const;
    QString ListeningServerPath(const QString& text, int unit) const;

    QString currentWord() const { return currentWord_; }
    SoundRequest pending() const { return pending_; }
    QString remotePath() const { return remotePath_; }
    QString localPath() const { return localPath_; }

    void SetCurrentBookSource(CurrentBookSource source) { currentBook_ = std::move(source); }
    void WaitForFetches() { workers_.WaitForIdle(); }

signals:
    // A fetched file is in the cache (`request` is the one it was fetched for).
    void soundFetched(const vobi::SoundRequest& request);

private:
    bool PlayOrFetch(const QString& local, const QString& remote, const char* foundTrace,
                     const char* missingTrace);
    void StartFetch();
    std::pair<int, QString> CurrentBook() const;

    SoundDevice& device_;
    QString currentWord_;
    SoundRequest pending_;
    QString remotePath_;
    QString localPath_;
    CurrentBookSource currentBook_;
    FetchWorkers workers_;
};

// Example-sentence sounds on the sentence channel; a missing file is fetched, played when it
// arrives and then reported by sentenceFetched, on the player's thread.
class SentenceSoundPlayer : public QObject {
    Q_OBJECT

public:
    explicit SentenceSoundPlayer(SoundDevice& device, QObject* parent = nullptr);

    // Sentence n of the word. closeWordSound: the lookup window's entry, which also closes
    // the word channel first. False when the word cannot be a file name.
    bool PlaySentence(const QString& word, int n, bool closeWordSound = false);

    QString localPath() const { return localPath_; }
    QString remotePath() const { return remotePath_; }
    void WaitForFetches() { workers_.WaitForIdle(); }

signals:
    void sentenceFetched(const vobi::SoundRequest& request);

private:
    SoundDevice& device_;
    QString localPath_;
    QString remotePath_;
    FetchWorkers workers_;
};

// Word pictures for the study cards, fetched when missing; imageFetched is emitted on the
// fetcher's thread when the fetch ends, whether it succeeded or not.
class WordImageFetcher : public QObject {
    Q_OBJECT

public:
    explicit WordImageFetcher(QObject* parent = nullptr) : QObject(parent) {}

    bool EnsureWordImage(const QString& word);  // always true

    QString localPath() const { return localPath_; }
    QString remotePath() const { return remotePath_; }
    void WaitForFetches() { workers_.WaitForIdle(); }

signals:
    void imageFetched(const QString& word);

private:
    QString localPath_;
    QString remotePath_;
    FetchWorkers workers_;
};

}  // namespace vobi
