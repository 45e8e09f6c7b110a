#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vobi {

struct AppContext;

// What the login window returns.
enum LoginResult { kLoginClosed = 0, kLoginLoggedIn = 1, kLoginVisitor = 3 };

// The steps of start-up that belong to other subsystems. Start-up calls them in its fixed
// order; a subsystem that is not part of this build leaves its step doing nothing (the
// default implementations below), and start-up goes on as the program would without it.
class StartupServices {
public:
    virtual ~StartupServices() = default;

    // Updater: start the daily check unless its thread is still running.
    virtual void StartDailyUpdateCheck() {}
    // Updater gate: an installer was downloaded and is waiting ([main] "HasNewInstaller").
    virtual bool InstallerPending() { return false; }
    // Offers the waiting installer; true when it was started (start-up then ends).
    virtual bool OfferInstaller() { return false; }

    // The movie player's files are installed.
    virtual bool FlashPlayerInstalled() { return true; }
    // Runs the player's installation dialog and waits for it; the outcome does not matter.
    virtual void InstallFlashPlayer() {}

    // Gives the UI library the skin package; false when the package is there but cannot be
    // read (start-up then ends as for a missing one).
    virtual bool SetSkinPackage(const QString& /*path*/) { return true; }
    // Finishes what windows need that is prepared in the background; at once when it is
    // done. Start-up calls it before each window it shows itself (the error box, the
    // installer offer, the player's installation); RunLogin calls it before it shows the login
    // window, which it may build first.
    virtual void PrepareForWindows() {}

    // Shows the login window modally, once PrepareForWindows returned. Without a login window
    // the program goes on as a visitor. `userName` receives the name entered when the result is
    // kLoginLoggedIn. `shown` is called once the window is on screen (painted): start-up's own
    // background work begins then, out of the first window's way.
    virtual int RunLogin(QString& /*userName*/, const std::function<void()>& /*shown*/) {
        return kLoginVisitor;
    }

    // Loads the user's hard-word book.
    virtual void LoadHardWordBook() {}

    // Creates and shows the main window; false when this build has none.
    virtual bool CreateMainWindow() { return false; }
    // Shows and raises the main window after a second start asked for it.
    virtual void ShowMainWindow() {}

    // The address that "/sethomepage" writes as the browsers' start page ("" when none).
    virtual QString PromotedStartPage() { return {}; }

    // Shows a blocking error box before any window exists (the text also goes to the log).
    virtual void ShowStartupError(const QString& caption, const QString& text);
};

// The entry point: folders, the application-data folder's seeding (SeedAppDataFolder, on a
// worker from when the login window is on screen, done before the book selection is read after
// the login), settings (read into the context's), "/sethomepage", then the run sequence: single
// instance, skin check, updater gate, player check, login, book selection, dictionary paths,
// hard-word book, main window, event loop. Returns the process exit code (0).
int VobiMain(const QStringList& arguments, StartupServices& services, AppContext& context);

// Copies every file below the installation's appdata/ folder into the application-data
// folder where it is missing there. A copy seeded earlier is replaced when the installed file
// changed (a program update) and the copy itself did not; a file that came from elsewhere or
// was changed since is never overwritten. Returns the number of files copied. The installed
// files are what the main window's pages use (sounds, the game, the home-page package, word
// lists); nothing that start-up reads before the login ends (the settings, the registry
// file, the remembered passwords) comes from there.
int SeedAppDataFolder();

}  // namespace vobi
