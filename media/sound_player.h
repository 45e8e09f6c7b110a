#pragma once

#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <utility>

namespace vobi {

class SoundCommandDevice;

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

// Word sounds (British, American), listening items and the answer marks. A missing file (or
// a cached one that is no sound, see UsableCachedFile) is fetched from the resource server on a
// worker thread; on success WM_SOUND_READY is posted to the main window (not while
// "DayWordMainFrame" or "HardWordMainFrame" is open), which then calls
// PlayCommand(pendingOpenCommand()). Used from the UI thread.
class SoundPlayer {
public:
    // device: nullptr for the process-wide SoundDevice().
    explicit SoundPlayer(SoundCommandDevice* device = nullptr);

    // American file; true when it was on disk and played, false when a fetch was started
    // (or the word cannot be a file name).
    bool PlayWord(const QString& word);
    bool PlayWordEn(const QString& word);  // always true
    bool PlayWordAn(const QString& word);  // always true
    // Listening item of a unit of the current book; true when played at once.
    bool PlayListening(const QString& text, int unit);

    // "stop", "close", the open command, "play" on alias MySong; false when the open failed
    // (traced as "Error=%s,Id=%d,Path=%s").
    bool PlayCommand(const QString& openCommand);
    // The same on alias MyLijuSong.
    bool PlaySentenceCommand(const QString& openCommand);
    // right.mp3 or wrong.mp3 of sound/Write on alias WriteSong; results ignored.
    void PlayMark(bool right);

    // Path builders; each stores its open command ("open <path> alias MySong").
    QString BritishLocalPath(const QString& word);
    QString AmericanLocalPath(const QString& word);
    QString ListeningLocalPath(const QString& text, int unit);
    QString ListeningServerPath(const QString& text, int unit);

    QString currentWord() const { return currentWord_; }
    QString pendingOpenCommand() const { return pendingOpenCommand_; }
    QString britishOpenCommand() const { return britishOpenCommand_; }
    QString americanOpenCommand() const { return americanOpenCommand_; }
    QString listeningOpenCommand() const { return listeningOpenCommand_; }
    QString remotePath() const { return remotePath_; }
    QString localPath() const { return localPath_; }

    void SetCurrentBookSource(CurrentBookSource source) { currentBook_ = std::move(source); }
    void WaitForFetches() { workers_.WaitForIdle(); }

private:
    int Send(const QString& command);
    bool PlayOrFetch(const QString& local, const QString& openCommand, const QString& remote,
                     const char* foundTrace, const char* missingTrace);
    void StartFetch();
    std::pair<int, QString> CurrentBook() const;

    SoundCommandDevice* device_;
    QString currentWord_;
    QString pendingOpenCommand_;
    QString britishOpenCommand_;
    QString americanOpenCommand_;
    QString listeningOpenCommand_;
    QString remotePath_;
    QString localPath_;
    CurrentBookSource currentBook_;
    FetchWorkers workers_;
};

// Example-sentence sounds on alias MyLijuSong; a missing file is fetched and played from
// the worker when it arrives.
class SentenceSoundPlayer {
public:
    explicit SentenceSoundPlayer(SoundCommandDevice* device = nullptr);

    // Sentence n of the word. closeWordSound: the lookup window's entry, which also closes
    // MySong first. False when the word cannot be a file name.
    bool PlaySentence(const QString& word, int n, bool closeWordSound = false);

    QString localPath() const { return localPath_; }
    QString remotePath() const { return remotePath_; }
    QString openCommand() const { return openCommand_; }
    void WaitForFetches() { workers_.WaitForIdle(); }

private:
    int Send(const QString& command);

    SoundCommandDevice* device_;
    QString localPath_;
    QString remotePath_;
    QString openCommand_;
    FetchWorkers workers_;
};

// Word pictures for the study cards, fetched when missing; WM_IMAGE_READY is posted when
// the fetch ends, whether it succeeded or not.
class WordImageFetcher {
public:
    bool EnsureWordImage(const QString& word);  // always true

    QString localPath() const { return localPath_; }
    QString remotePath() const { return remotePath_; }
    void WaitForFetches() { workers_.WaitForIdle(); }

private:
    QString localPath_;
    QString remotePath_;
    FetchWorkers workers_;
};

// The process-wide players.
SoundPlayer& Sounds();
SentenceSoundPlayer& SentenceSounds();
WordImageFetcher& WordImages();

}  // namespace vobi
