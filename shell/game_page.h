#pragma once

#include "shell/page.h"

#include <QPointer>

namespace vobi {

class FlashPlayerControl;

// The game tab ("tabGame", layout "Game.xml"): the word game movie and its data file. The
// data file lives only while the tab is shown (and never outlives the program).
class CGamePage : public CPage {
public:
    explicit CGamePage(PageHost& host) : host_(host) {}

    void Attach() override;
    void Leave() override;

    FlashPlayerControl* Player() const { return player_; }
    // Removes the game's data file (leaving the tab, ending the program).
    static void RemoveDataFile();

private:
    PageHost& host_;
    QPointer<FlashPlayerControl> player_;
};

}  // namespace vobi
