#pragma once

// The two download windows. Both are modal: the opener fills the public fields, calls
// Create, CenterWindow and ShowModal, and reads `completed` (and, for lessons,
// downloaded()) afterwards.
//
//   CDownFlash      the lesson files of one unit, "dlg_downflash.xml"
//   CDownMusicPack  the voice pack of a volume: each word's American sound, first example
//                   sentence and picture, then (listening mode) every listening item of
//                   every unit, "dlg_downpack.xml"
//
// The files go through a DownloadBatch worker; its signals arrive on the UI thread, which
// alone updates the controls. A stop takes effect between files; start resumes at the next
// unprocessed file; files that exist are skipped without network access.

#include "media/download_batch.h"
#include "ui/window.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace vobi {

class CDownWindowBase : public WindowImplBase {
public:
    QString GetWindowClassName() const override { return QStringLiteral("DownMainFrame"); }
    void Notify(TNotifyUI& msg) override;
    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                bool& handled) override;

    // Set when the window closed after finishing, or by "btnClose"/"btnExit".
    bool completed = false;
    bool IsRunning() const { return batch_ && batch_->IsRunning(); }

protected:
    explicit CDownWindowBase(int stopWaitMs) : stopWaitMs_(stopWaitMs) {}

    // "windowinit": fill the controls and start the first worker.
    virtual void Begin() = 0;
    // "btnStart": a new worker that resumes where the last one stopped.
    virtual void Resume() = 0;

    // Runs `batch` as the current worker (replacing the previous one, which has ended).
    void RunBatch(QList<DownloadEntry> entries);
    // Status "downing" with "btnStop" shown, or "stop" with "btnStart" shown.
    void ShowStatus(bool running);
    // A progress bar with maximum, value and the text "value/maximum".
    void SetProgress(const QString& name, int value, int maximum);
    // Ends the batch: completed, closed with result 1.
    void Finish();
    // The finished look: status "下载完成啦！", no start/pause button, "btnExit" reads "完成".
    void ShowFinished();

    virtual void OnBatchProgress(int processed) = 0;
    virtual void OnBatchFinished() = 0;
    virtual void OnEntryStarted(int, const QString&) {}
    virtual void OnFileProgress(int) {}

    std::unique_ptr<DownloadBatch> batch_;

private:
    std::vector<std::unique_ptr<DownloadBatch>> retired_;
    void Stop();
    void StopAndClose();

    const int stopWaitMs_;
};

class CDownFlash : public CDownWindowBase {
public:
    CDownFlash() : CDownWindowBase(5000) {}
    QString GetSkinFile() const override { return QStringLiteral("dlg_downflash.xml"); }

    // Filled by the opener: "%s-第%d单元" with the volume name and unit number, and three
    // parallel lists.
    QString title;
    QStringList urls;
    QStringList localPaths;
    QStringList names;

    int processed() const { return batch_ ? batch_->processed() : 0; }
    int downloaded() const { return batch_ ? batch_->downloaded() : 0; }
    int total() const { return static_cast<int>(urls.size()); }

protected:
    void Begin() override;
    void Resume() override;
    void OnBatchProgress(int processed) override;
    void OnBatchFinished() override;
    void OnEntryStarted(int index, const QString& name) override;
    void OnFileProgress(int percent) override;
};

class CDownMusicPack : public CDownWindowBase {
public:
    CDownMusicPack() : CDownWindowBase(3000) {}
    QString GetSkinFile() const override { return QStringLiteral("dlg_downpack.xml"); }

    // Set by the opener.
    QString bookId;
    QString volumeName;
    bool listeningMode = false;
    QString userName;  // the session's user: down.dll in that user's folder

    // Progress, readable by tests.
    int wordCount() const { return static_cast<int>(words_.size()); }
    int processedWords() const { return processedWords_; }
    bool listeningStarted() const { return listeningStarted_; }
    int unitCount() const { return unitCount_; }
    int currentUnit() const { return currentUnit_; }
    int itemsInUnit() const { return static_cast<int>(items_.size()); }

protected:
    void Begin() override;
    void Resume() override;
    void OnBatchProgress(int processed) override;
    void OnBatchFinished() override;

private:
    void StartUnit(int unit);
    void ShowWordProgress();
    void Complete();
    // "听力语音包：" and the unit's Chinese title, or "第N单元".
    QString ListeningUnitText(int unit) const;

    QStringList words_;
    QStringList items_;
    // The word (or listening item) each entry of the running batch belongs to.
    QList<int> entryOwner_;
    int processedWords_ = 0;
    int unitCount_ = 0;
    int currentUnit_ = 0;
    int processedItems_ = 0;
    bool listeningStarted_ = false;
};

// Opens the voice-pack window modally above `parent` for a volume of a book, recording it
// for `userName`; true when it closed with result 1 (finished, or closed by the child).
bool RunVoicePackWindow(WindowImplBase* parent, const QString& bookId, const QString& volume,
                        bool listening, const QString& userName);

}  // namespace vobi
