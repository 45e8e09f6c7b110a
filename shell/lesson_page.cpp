/*
 * Lists the pages of the chosen unit and plays the selected one in a hosted movie player. A
 * refresh reads book, volume and unit from the shared selection, rebuilds the list and plays the
 * first page; a unit change writes the selection and then runs the same refresh. The player gets a
 * copy that the file store makes, while currentPage_ keeps the path of the page itself for replay
 * and for the check after a download. Entering the tab refreshes it, and leaving it unloads the
 * movie.
 */
#include "shell/lesson_page.h"

#include "content/book_selection.h"
#include "content/content_db.h"
#include "embed/flash_player.h"
#include "embed/web_view_module.h"
#include "media/downloader.h"
#include "media/windows/down_window.h"
#include "platform/trace.h"
#include "shell/app_context.h"
#include "ui/automation.h"
#include "ui/controls.h"
#include "ui/list.h"
#include "ui/message_dlg.h"
#include "ui/window.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>

namespace vobi {
namespace {

// A wait cursor for the time of one operation on the UI thread.
class WaitCursor {
public:
    // Qt stacks override cursors, so each set needs exactly one restore. The destructor gives it
    // on every return path of the caller, and copying is deleted because a copy would restore
    // twice.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

bool FileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

}  // namespace

void StopMoviePlayer(FlashPlayerControl* player) {
    if (player) {
        player->Stop();
        player->LoadEmptyMovie();
    }
}

FlashPlayerControl* AttachMoviePlayer(WindowImplBase& window, const QString& controlName) {
    auto* host = window.FindControl<CActiveXUI>(controlName);
    // The result is null when the control is missing, hosts nothing or hosts another kind of
    // widget, so the users of the player test it first.
    auto* player = host ? qobject_cast<FlashPlayerControl*>(host->GetHostedWidget()) : nullptr;
    if (player) {
        player->SetAllowFullScreen(QStringLiteral("true"));
        player->SetBackgroundColor(0xFF000000);
    }
    return player;
}

CLessonPage::CLessonPage(PageHost& host, AppContext& context) : host_(host), context_(context) {
    files_.EnsureFolder();
    // The callback holds this page, so the destructor replaces it with an empty one; a state
    // request after that cannot reach a destroyed object.
    SetAutomationStateField(QStringLiteral("lesson"), [this] { return AutomationState(); });
}

CLessonPage::~CLessonPage() {
    SetAutomationStateField(QStringLiteral("lesson"), {});
}

QStringList CLessonPage::ClickNames() const {
    return {QStringLiteral("LastReadD"), QStringLiteral("NextReadD"), QStringLiteral("DownDyFlash"),
            QStringLiteral("RePlay")};
}

void CLessonPage::Attach() {
    DebugTrace(QStringLiteral("加载看课文控件"));
    player_ = AttachMoviePlayer(host_.Window(), QStringLiteral("FlashControl"));
    // Once another page has started the web engine, the lesson player readies itself in the
    // background: the first lesson then shows without the player's own start-up.
    WhenWebViewModuleLoaded([player = player_] {
        // The lambda holds a copy of the QPointer, which reads null once the player is destroyed.
        // A player that already has a movie is left alone, so the preload does not disturb a
        // lesson on show.
        if (player && player->Movie().isEmpty()) {
            player->Preload();
        }
    });
}

void CLessonPage::Enter() {
    RefreshLessons();
}

void CLessonPage::Leave() {
    StopMoviePlayer(player_);
    playing_ = -1;
}

void CLessonPage::Click(const QString& name) {
    if (name == QLatin1String("LastReadD")) {
        ChangeLessonUnit(-1);
    } else if (name == QLatin1String("NextReadD")) {
        ChangeLessonUnit(1);
    } else if (name == QLatin1String("DownDyFlash")) {
        DownloadLessons();
    } else if (name == QLatin1String("RePlay")) {
        ReplayPage();
    }
}

void CLessonPage::ItemSelect(const QString& list, int index) {
    // A negative index names no page, so the current one is kept.
    if (list == QLatin1String("Pagelist") && index >= 0) {
        PlayPage(index);
    }
}

void CLessonPage::ShowPlayer(bool show) {
    WindowImplBase& w = host_.Window();
    w.SetControlVisible(QStringLiteral("FlashControl"), show);
    w.SetControlVisible(QStringLiteral("FlashTip"), !show);
}

void CLessonPage::LoadMovie(const QString& path) {
    if (player_) {
        player_->SetMovie(path);
        player_->SetLoop(false);
    }
}

void CLessonPage::RefreshLessons() {
    const WaitCursor wait;
    WindowImplBase& w = host_.Window();
    BookSelection& book = context_.selection;
    const int bookId = book.ReadChosenBookId();
    const QString volume = book.ReadVolumeName();
    const int unitNumber = book.ReadUnitNumber();
    w.SetControlText(
        QStringLiteral("ReadBookName"),
        QStringLiteral("%1-%2-第%3单元").arg(book.ReadBookName(), volume).arg(unitNumber));
    unit_ = ReadLessonUnit(bookId, volume, unitNumber);
    currentPage_ = unit_.PageFile(0);
    playing_ = -1;
    // An empty path counts as missing, so the tip then takes the place of the player.
    const bool present = FileExists(currentPage_);
    ShowPlayer(present);
    if (!present) {
        w.SetControlVisible(QStringLiteral("DownTip"), true);
    }

    auto* list = w.FindControl<CListUI>(QStringLiteral("Pagelist"));
    if (!list) {
        return;
    }
    list->RemoveAll();
    if (unit_.pages.isEmpty()) {
        return;  // no pages: the unit buttons keep their state
    }
    for (const QString& page : unit_.pages) {
        auto* item = new CListLabelElementUI;
        item->SetFixedHeight(40);
        item->SetText(LessonPageTitle(page));
        list->Add(item);
    }
    // With 6 units, unit 1 enables only the next button, unit 6 only the previous one, and units 2
    // to 5 enable both.
    w.SetControlEnabled(QStringLiteral("LastReadD"), unitNumber >= 2);
    const int units = BookDatabase::ForBook(bookId).GetUnitCount(volume);
    w.SetControlEnabled(QStringLiteral("NextReadD"), units >= unitNumber + 1);
    // Selected without a notification (the tab may be on its way in, not yet the page on
    // show): page 1 plays from here.
    list->SelectItem(0, false);
    PlayPage(0);
}

void CLessonPage::PlayCurrentPage() {
    const QString copy = files_.PrepareForPlay(currentPage_);
    if (copy.isEmpty()) {
        DebugTrace(QStringLiteral("lesson page %s could not be copied for the player"),
                   currentPage_);
    }
    LoadMovie(copy);
}

void CLessonPage::PlayPage(int index) {
    // The path is kept even when the file is missing, so that DownloadLessons can look for this
    // same page afterwards and play it; playing_ stays -1 until then.
    currentPage_ = unit_.PageFile(index);
    if (FileExists(currentPage_)) {
        playing_ = index;
        PlayCurrentPage();
        ShowPlayer(true);
    } else {
        playing_ = -1;
        ShowPlayer(false);
    }
}

void CLessonPage::ChangeLessonUnit(int delta) {
    BookSelection& book = context_.selection;
    book.unitNumber = book.ReadUnitNumber() + delta;
    // RefreshLessons takes the unit from the selection, so the new number has to be written before
    // it runs.
    book.WriteUnitNumber();
    // PlayPage only hides the player when a file is missing. Unloading here keeps the old unit's
    // movie from running on behind the tip.
    if (player_) {
        player_->Stop();
        player_->LoadEmptyMovie();
    }
    RefreshLessons();
}

void CLessonPage::ReplayPage() {
    if (!FileExists(currentPage_)) {
        return;
    }
    if (player_) {
        player_->LoadEmptyMovie();
    }
    PlayCurrentPage();
}

void CLessonPage::DownloadLessons() {
    const LessonDownloads lists = ListLessonDownloads(unit_, ResourceServer());
    // The three lists are parallel: entry i of each describes the same file. Lists of different
    // lengths would pair a file with the wrong path or name, so they end the download, as does an
    // empty list.
    if (lists.urls.isEmpty() || lists.urls.size() != lists.localPaths.size() ||
        lists.urls.size() != lists.names.size()) {
        return;
    }
    CDownFlash down;
    down.title = QStringLiteral("%1-第%2单元").arg(unit_.volume).arg(unit_.unit);
    down.urls = lists.urls;
    down.localPaths = lists.localPaths;
    down.names = lists.names;
    if (!down.Create(&host_.Window(), QStringLiteral("下载课文"), WindowStyle::Dialog)) {
        return;
    }
    down.CenterWindow();
    down.ShowModal();
    if (!down.completed) {
        return;
    }
    // One fetched file is enough to try the current page again. The message further down is for a
    // run that completed without fetching anything.
    if (down.downloaded() > 0) {
        const bool present = FileExists(currentPage_);
        ShowPlayer(present);
        if (present) {
            // indexOf gives -1 for a name that is not in the list, the same value that stands for
            // no page playing.
            playing_ = static_cast<int>(unit_.pages.indexOf(QFileInfo(currentPage_).fileName()));
            PlayCurrentPage();
        }
        return;
    }
    ShowMessageText(&host_.Window(),
                    QStringLiteral("很抱歉，暂时无法连接服务器下载课文，请稍后再试。"));
}

QJsonObject CLessonPage::AutomationState() const {
    QJsonArray pages;
    for (const QString& page : unit_.pages) {
        pages.append(LessonPageTitle(page));
    }
    return QJsonObject{
        {"unit", unit_.unit},        {"pages", pages},
        {"playing", playing_},       {"pageFile", currentPage_},
        {"copy", files_.LastCopy()}, {"movie", player_ ? player_->Movie() : QString()}};
}

}  // namespace vobi
