#pragma once

#include "shell/page.h"

#include <QPointer>

namespace vobi {

class FlashPlayerControl;

// The lesson tab ("tabRead", layout "read.xml"): the movie player of the lesson pages. The
// player stops when the tab is left, so a lesson never plays behind another page.
class CLessonPage : public CPage {
public:
    explicit CLessonPage(PageHost& host) : host_(host) {}

    void Attach() override;
    void Leave() override;

    FlashPlayerControl* Player() const { return player_; }

private:
    PageHost& host_;
    QPointer<FlashPlayerControl> player_;
};

// The movie player hosted by the window's control `controlName`, set up for full screen on a
// black background (null when the layout has none).
FlashPlayerControl* AttachMoviePlayer(WindowImplBase& window, const QString& controlName);
// Stops a movie player and unloads its movie (a null player is left alone).
void StopMoviePlayer(FlashPlayerControl* player);

}  // namespace vobi
