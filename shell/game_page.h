#pragma once

#include "shell/page.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>

namespace vobi {

class FlashPlayerControl;
struct AppContext;

// The game tab ("tabGame", layout "Game.xml"): the word game movie and its data file. The
// data file is written anew on every entry and lives only while the tab is shown (and never
// outlives the program).
class CGamePage : public CPage {
public:
    CGamePage(PageHost& host, AppContext& context);
    ~CGamePage() override;

    void Attach() override;
    void Enter() override;
    void Leave() override;

    // Writes the game's data file for the chosen volume; false when it cannot be written.
    bool WriteGameData();

    FlashPlayerControl* Player() const { return player_; }
    // UserDataPath("Game/BallGameData.dll") and UserDataPath("Game/BallPump.swf").
    static QString DataFile();
    static QString MovieFile();
    // Removes the game's data file (leaving the tab, ending the program).
    static void RemoveDataFile();
    // "game" of the automation state: whether the data file was written, the movie loaded.
    QJsonObject AutomationState() const;

private:
    PageHost& host_;
    AppContext& context_;
    QPointer<FlashPlayerControl> player_;
    QObject receiver_;  // the player's reports reach the page only while it lives
    bool dataWritten_ = false;
    int movieLoaded_ = -1;  // -1 not yet known, 0 failed, 1 loaded
};

}  // namespace vobi
