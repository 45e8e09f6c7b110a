/*
 * Drives two modal download dialogs from one base class. Notify turns the windowinit event into
 * Begin, which builds a list of entries and hands it to RunBatch; the batch's signals come back
 * through the On... hooks, which move the bars and decide what follows. For lessons the end of the
 * batch closes the window. For a voice pack it leads to the next batch, words first and then one
 * batch per listening unit, until Complete records the result. Once the shared completed flag is
 * set, batch signals and the start button are ignored.
 */
#include "media/windows/down_window.h"

#include "content/content_db.h"
#include "content/db_text.h"
#include "media/downloader.h"
#include "platform/profile.h"
#include "platform/trace.h"
#include "settings/messages.h"
#include "ui/controls.h"
#include "ui/message_dlg.h"

#include <QGuiApplication>
#include <QRegularExpression>

namespace vobi {

// ---------------------------------------------------------------- CDownWindowBase

void CDownWindowBase::Notify(TNotifyUI& msg) {
    if (msg.sType == u"windowinit") {
        Begin();
        return;
    }
    if (msg.sType == u"click" && msg.pSender) {
        const QString& name = msg.pSender->GetName();
        if (name == u"btnStart") {
            // Start needs a batch that exists and is not running, in a window not yet completed;
            // Resume relies on this and uses batch_ without a null check.
            if (batch_ && !batch_->IsRunning() && !completed) {
                ShowStatus(true);
                Resume();
            }
            return;
        }
        if (name == u"btnStop") {
            Stop();
            return;
        }
        if (name == u"btnClose" || name == u"btnExit") {
            StopAndClose();
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

std::intptr_t CDownWindowBase::HandleMessage(unsigned message, std::uintptr_t wParam,
                                             std::intptr_t lParam, bool& handled) {
    // The system's close and Esc do what the close button does.
    if (message == msg::kClose || (message == msg::kKeyDown && wParam == Qt::Key_Escape)) {
        StopAndClose();
        handled = true;
        return 0;
    }
    return WindowImplBase::HandleMessage(message, wParam, lParam, handled);
}

void CDownWindowBase::RunBatch(QList<DownloadEntry> entries) {
    if (batch_) {
        // The previous batch has finished, but its signal may be the one being handled
        // now: it is kept until the window goes.
        batch_->disconnect();
        retired_.push_back(std::move(batch_));
    }
    batch_ = std::make_unique<DownloadBatch>(std::move(entries));
    DownloadBatch* batch = batch_.get();
    // The batch is also the context object, so these connections end with it and the lambdas run
    // in the thread the batch object belongs to. Each tests completed first, since a signal may
    // still arrive after the window was told to close.
    QObject::connect(batch, &DownloadBatch::Progress, batch, [this](int processed, int, int) {
        if (!completed) {
            OnBatchProgress(processed);
        }
    });
    QObject::connect(batch, &DownloadBatch::EntryStarted, batch,
                     [this](int index, const QString& name) {
                         if (!completed) {
                             OnEntryStarted(index, name);
                         }
                     });
    QObject::connect(batch, &DownloadBatch::FileProgress, batch, [this](int percent) {
        if (!completed) {
            OnFileProgress(percent);
        }
    });
    QObject::connect(batch, &DownloadBatch::Finished, batch, [this] {
        if (!completed) {
            OnBatchFinished();
        }
    });
    // Started after the connections are made, so that no signal is missed.
    batch->Start();
}

void CDownWindowBase::ShowStatus(bool running) {
    if (auto* status = FindControl(QStringLiteral("Msg"))) {
        status->SetText(LoadMessageText(QStringLiteral("downmp3"), running
                                                                       ? QStringLiteral("downing")
                                                                       : QStringLiteral("stop")));
        status->SetTextColor(QColor(0, 0, 0));
    }
    SetControlVisible(QStringLiteral("btnStart"), !running);
    SetControlVisible(QStringLiteral("btnStop"), running);
}

void CDownWindowBase::ShowFinished() {
    // Nothing is running any more: no pause button, and the way out says so.
    if (auto* status = FindControl(QStringLiteral("Msg"))) {
        status->SetText(QStringLiteral("下载完成啦！"));
        status->SetTextColor(QColor(0x3E, 0x9A, 0x2A));
    }
    SetControlVisible(QStringLiteral("btnStart"), false);
    SetControlVisible(QStringLiteral("btnStop"), false);
    SetControlText(QStringLiteral("btnExit"), QStringLiteral("完成"));
}

void CDownWindowBase::SetProgress(const QString& name, int value, int maximum) {
    if (auto* bar = FindControl<CProgressUI>(name)) {
        bar->SetMaxValue(maximum);
        bar->SetValue(value);
        bar->SetText(QStringLiteral("%1/%2").arg(value).arg(maximum));
    }
}

// Pauses without dropping the batch, which stays in batch_ for Resume. The wait is limited by
// stopWaitMs_ (5000 for lessons, 3000 for voice packs), and a timeout is only traced. As long as
// IsRunning() holds after that, Notify ignores btnStart.
void CDownWindowBase::Stop() {
    ShowStatus(false);
    if (batch_ && batch_->IsRunning()) {
        // The worker ends after its current file; wait a little for it, not forever.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        if (!batch_->Stop(stopWaitMs_)) {
            DebugTrace(QStringLiteral("下载线程仍在传输当前文件"));
        }
        QGuiApplication::restoreOverrideCursor();
    }
}

void CDownWindowBase::StopAndClose() {
    Stop();
    Finish();
}

void CDownWindowBase::Finish() {
    // Set before Close, so that a batch signal handled during closing no longer reaches the
    // controls. The close button and Esc also end here and give result 1.
    completed = true;
    Close(1);
}

// ---------------------------------------------------------------- CDownFlash

void CDownFlash::Begin() {
    SetControlText(QStringLiteral("BookName"), title);
    QList<DownloadEntry> entries;
    // The length of urls decides the number of entries; value(i) yields an empty string where
    // localPaths or names is shorter.
    for (qsizetype i = 0; i < urls.size(); ++i) {
        entries.append({urls[i], {}, {}, localPaths.value(i), names.value(i)});
    }
    SetProgress(QStringLiteral("progress"), 0, total());
    ShowStatus(true);
    RunBatch(std::move(entries));
}

void CDownFlash::Resume() {
    batch_->Start();
}

void CDownFlash::OnBatchProgress(int processed) {
    SetProgress(QStringLiteral("progress"), processed, total());
}

void CDownFlash::OnBatchFinished() {
    Finish();
}

void CDownFlash::OnEntryStarted(int, const QString& name) {
    SetControlText(QStringLiteral("MsgOne"), name);
    // The bar may still show the last percentage of the previous file.
    OnFileProgress(0);
}

void CDownFlash::OnFileProgress(int percent) {
    if (auto* bar = FindControl<CProgressUI>(QStringLiteral("progressOne"))) {
        bar->SetMaxValue(100);
        bar->SetValue(percent);
        bar->SetText(QStringLiteral("%1%").arg(percent));
    }
}

// ---------------------------------------------------------------- CDownMusicPack

void CDownMusicPack::Begin() {
    SetControlText(QStringLiteral("BookName"), volumeName);
    const int id = bookId.toInt();
    // The volume's words: the book database keeps the volume name escaped.
    BookDatabase::ForBook(id).ListVolumeWords(EscapeDbText(volumeName), words_);
    if (listeningMode) {
        unitCount_ = BookDatabase::ForListening(id).GetUnitCount(volumeName);
    }
    SetControlVisible(QStringLiteral("Down_All"), listeningMode);
    SetControlVisible(QStringLiteral("Down_Word"), !listeningMode);
    if (listeningMode) {
        SetControlText(QStringLiteral("MsgW"), QStringLiteral("正在下载"));
        SetControlText(QStringLiteral("MsgL"), ListeningUnitText(1));
        SetProgress(QStringLiteral("progressL"), 0, 0);
    }
    ShowWordProgress();
    ShowStatus(true);

    const QString host = ResourceServer();
    QList<DownloadEntry> entries;
    entryOwner_.clear();
    // Asking for one word's entries at a time tells which word each file belongs to. entryOwner_
    // gets one index per entry, in batch order: two words with three files each give 0,0,0,1,1,1.
    // It must be filled before RunBatch, because OnBatchProgress reads it.
    for (int i = 0; i < wordCount(); ++i) {
        for (const DownloadEntry& entry : VoicePackWordEntries({words_[i]}, host)) {
            entries.append(entry);
            entryOwner_.append(i);
        }
    }
    RunBatch(std::move(entries));
}

void CDownMusicPack::Resume() {
    batch_->Start();  // the running phase (words or the current unit) goes on
}

void CDownMusicPack::ShowWordProgress() {
    SetProgress(listeningMode ? QStringLiteral("progressW") : QStringLiteral("progress"),
                processedWords_, wordCount());
}

// The batch counts files, the bars count words or items. With owners 0,0,0,1,1,1, processed 2
// gives owner 0, so no word is done; 3 gives owner 1, so one is done; 6 is past the end and shows
// the full count. A word without files counts as done as soon as a later word's entry is next.
void CDownMusicPack::OnBatchProgress(int processed) {
    // A word (item) is done once every file of it is: the owner of the next entry.
    const int owner = processed < entryOwner_.size() ? entryOwner_[processed] : -1;
    if (!listeningStarted_) {
        processedWords_ = owner < 0 ? wordCount() : owner;
        ShowWordProgress();
    } else {
        processedItems_ = owner < 0 ? itemsInUnit() : owner;
        SetProgress(QStringLiteral("progressL"), processedItems_, itemsInUnit());
    }
}

void CDownMusicPack::OnBatchFinished() {
    if (!listeningStarted_) {
        processedWords_ = wordCount();
        ShowWordProgress();
        if (!listeningMode) {
            Complete();
            return;
        }
        // Set before StartUnit, because from here on progress is counted against items_ and the
        // next finish moves on to another unit instead of ending the word phase again.
        listeningStarted_ = true;
        StartUnit(1);
        return;
    }
    StartUnit(currentUnit_ + 1);
}

// Units count from 1. The call past the last one, such as unit 4 of 3, completes the download, and
// so does unit 1 when unitCount_ is 0.
void CDownMusicPack::StartUnit(int unit) {
    if (unit > unitCount_) {
        Complete();
        return;
    }
    currentUnit_ = unit;
    processedItems_ = 0;
    items_.clear();
    BookDatabase::ForListening(bookId.toInt())
        .ListUnitRowWords(EscapeDbText(volumeName), unit, items_);
    SetControlText(QStringLiteral("MsgL"), ListeningUnitText(unit));
    SetProgress(QStringLiteral("progressL"), 0, itemsInUnit());

    const QString host = ResourceServer();
    QList<DownloadEntry> entries;
    entryOwner_.clear();
    for (int i = 0; i < itemsInUnit(); ++i) {
        for (const DownloadEntry& entry :
             VoicePackListeningEntries(bookId.toInt(), volumeName, unit, {items_[i]}, host)) {
            entries.append(entry);
            entryOwner_.append(i);
        }
    }
    RunBatch(std::move(entries));
}

// The lookup key joins book, volume and unit: book 12, volume A, unit 3 give 12-A-3. One Han
// character anywhere in the title is enough to use it; an empty or purely Latin title falls back
// to the numbered form.
QString CDownMusicPack::ListeningUnitText(int unit) const {
    // The unit's title from book.ini where it is a Chinese one (the theme volumes), else
    // "第N单元".
    const QString title =
        GetProfileString(BookFolder() + QStringLiteral("/book.ini"), QStringLiteral("DyName"),
                         QStringLiteral("%1-%2-%3").arg(bookId, volumeName).arg(unit))
            .trimmed();
    static const QRegularExpression chinese(QStringLiteral("\\p{Han}"));
    const QString name = title.contains(chinese) ? title : QStringLiteral("第%1单元").arg(unit);
    return QStringLiteral("听力语音包：%1").arg(name);
}

// A record that cannot be written is traced and does not keep the window from closing with result
// 1.
void CDownMusicPack::Complete() {
    if (!RecordVoicePackDone(userName, bookId, volumeName)) {
        DebugTrace(QStringLiteral("语音包下载记录写入失败:%s-%s"), bookId, volumeName);
    }
    // Set ahead of the message, so that signals and start clicks handled while it is shown have no
    // effect.
    completed = true;
    ShowFinished();
    if (listeningMode) {
        SetControlText(QStringLiteral("MsgW"), QStringLiteral("单词语音包"));
    }
    ShowMessageText(this, QString(), 9);
    Close(1);
}

// The fields are filled before Create because Begin reads them at windowinit. The window is a
// local object, so the current and retired batches it owns are destroyed when this returns.
bool RunVoicePackWindow(WindowImplBase* parent, const QString& bookId, const QString& volume,
                        bool listening, const QString& userName) {
    CDownMusicPack window;
    window.userName = userName;
    window.bookId = bookId;
    window.volumeName = volume;
    window.listeningMode = listening;
    if (!window.Create(parent, QStringLiteral("下载语音包"), WindowStyle::Dialog)) {
        return false;
    }
    window.CenterWindow();
    return window.ShowModal() == 1;
}

}  // namespace vobi
