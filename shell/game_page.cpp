#include "shell/game_page.h"

#include "embed/flash_player.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "shell/lesson_page.h"
#include "ui/window.h"

#include <QFile>

namespace vobi {

void CGamePage::RemoveDataFile() {
    QFile::remove(UserDataPath(QStringLiteral("Game\\BallGameData.dll")));
}

void CGamePage::Attach() {
    DebugTrace(QStringLiteral("加载游戏控件"));
    player_ = AttachMoviePlayer(host_.Window(), QStringLiteral("FlashGameControl"));
}

void CGamePage::Leave() {
    StopMoviePlayer(player_);
    RemoveDataFile();
}

}  // namespace vobi
