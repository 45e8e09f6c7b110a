#include "shell/lesson_page.h"

#include "embed/flash_player.h"
#include "platform/trace.h"
#include "ui/controls.h"
#include "ui/window.h"

namespace vobi {

void StopMoviePlayer(FlashPlayerControl* player) {
    if (player) {
        player->Stop();
        player->LoadEmptyMovie();
    }
}

FlashPlayerControl* AttachMoviePlayer(WindowImplBase& window, const QString& controlName) {
    auto* host = window.FindControl<CActiveXUI>(controlName);
    auto* player = host ? qobject_cast<FlashPlayerControl*>(host->GetHostedWidget()) : nullptr;
    if (player) {
        player->SetAllowFullScreen(QStringLiteral("true"));
        player->SetBackgroundColor(0xFF000000);
    }
    return player;
}

void CLessonPage::Attach() {
    DebugTrace(QStringLiteral("加载看课文控件"));
    player_ = AttachMoviePlayer(host_.Window(), QStringLiteral("FlashControl"));
}

void CLessonPage::Leave() {
    StopMoviePlayer(player_);
}

}  // namespace vobi
