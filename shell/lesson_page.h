#pragma once

#include "learning/lesson_files.h"
#include "shell/page.h"

#include <QJsonObject>
#include <QPointer>

namespace vobi {

class FlashPlayerControl;
struct AppContext;

// The lesson tab ("tabRead", layout "read.xml"): the pages of the chosen unit in "Pagelist",
// the selected one playing in the movie player; the unit buttons, "RePlay" and, when the
// unit's files are not on disk, the download offer. The player stops when the tab is left,
// so a lesson never plays behind another page.
class CLessonPage : public CPage {
public:
    CLessonPage(PageHost& host, AppContext& context);
    ~CLessonPage() override;

    QStringList ClickNames() const override;
    void Attach() override;
    void Enter() override;
    void Leave() override;
    void Click(const QString& name) override;
    void ItemSelect(const QString& list, int index) override;

    // Re-reads the unit's catalogue and fills the page list (selecting page 1 plays it).
    void RefreshLessons();
    void PlayPage(int index);
    void ChangeLessonUnit(int delta);
    void ReplayPage();
    void DownloadLessons();

    FlashPlayerControl* Player() const { return player_; }
    const LessonUnit& Unit() const { return unit_; }
    const QString& CurrentPageFile() const { return currentPage_; }
    LessonFileStore& Files() { return files_; }
    // "lesson" of the automation state: unit, pages listed, page playing and its copy.
    QJsonObject AutomationState() const;

private:
    void ShowPlayer(bool show);
    void LoadMovie(const QString& path);
    void PlayCurrentPage();

    PageHost& host_;
    AppContext& context_;
    QPointer<FlashPlayerControl> player_;
    LessonUnit unit_;
    QString currentPage_;
    int playing_ = -1;  // index of the page playing, -1 none
    LessonFileStore files_;
};

// The movie player hosted by the window's control `controlName`, set up for full screen on a
// black background (null when the layout has none).
FlashPlayerControl* AttachMoviePlayer(WindowImplBase& window, const QString& controlName);
// Stops a movie player and unloads its movie (a null player is left alone).
void StopMoviePlayer(FlashPlayerControl* player);

}  // namespace vobi
