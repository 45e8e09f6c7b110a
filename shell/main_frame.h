#pragma once

#include "embed/flash_player.h"
#include "embed/web_browser.h"
#include "shell/app_context.h"
#include "ui/container.h"
#include "ui/window.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QSystemTrayIcon;
class QMenu;

namespace vobi {

class CStudyPage;

// Messages of the main window.
namespace mainmsg {
constexpr unsigned kTray = 1025;  // tray icon activity
constexpr int kShow = 132;        // tray / menu commands
constexpr int kExit = 133;
constexpr int kUpdate = 134;
constexpr int kSettings = 135;
constexpr int kPushTimer = 31;
constexpr int kPushTimerMs = 600000;
}  // namespace mainmsg

// A tab page: a container that builds its children from its own layout file.
class CPageUI : public CContainerUI {
public:
    CPageUI(const QString& pageClass, const QString& layoutFile);
    QString GetClass() const override { return pageClass_; }
    // Builds the page's layout below this container (once, when it joins a window).
    void SetManager(CPaintManagerUI* manager, CControlUI* parent) override;

private:
    QString pageClass_;
    QString layoutFile_;
    bool built_ = false;
};

// The program's one main window: title bar, seven tab pages, tray icon, hot keys and the
// main menu. It routes every notification, key, timer and message of its pages.
class CMainFrame : public WindowImplBase {
public:
    enum Page { kHome = 0, kRead, kStudy, kWrite, kListen, kExam, kGame, kPageCount };

    explicit CMainFrame(AppContext& context);
    ~CMainFrame() override;

    QString GetWindowClassName() const override { return QStringLiteral("VobiMainFrame"); }
    QString GetSkinFile() const override;
    CControlUI* CreateControl(const QString& className) override;
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                bool& handled) override;

    // Creation steps after the base window exists: hot keys, tray, embedded controls,
    // registry value, push timer.
    bool CreateMainWindow();

    int CurrentPage() const { return currentPage_; }
    // Shows the window again (tray, hot key, a second program start).
    void ShowAndRaise();
    // Selects a tab as a click on its option would.
    void SelectTab(int page);
    // The close button's behaviour (also Esc).
    void RequestClose();
    void ExitProgram();

    // Hooks for tests and other subsystems.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    std::function<void()> fetchPushMessages;  // set by the push-message subsystem
    // Shows the login window; returns its result and the name logged in.
    std::function<int(QString& userName)> runLogin;
    int pushChecks = 0;  // times timer 31 asked for messages

    WebBrowserControl* Browser() const { return browser_; }
    FlashPlayerControl* LessonPlayer() const { return lessonPlayer_; }
    FlashPlayerControl* GamePlayer() const { return gamePlayer_; }
    // The study tab's session and card (its sound, picture and reward hooks are wired here).
    CStudyPage& StudyPage() const { return *study_; }

private:
    using ClickHandler = void (CMainFrame::*)(const QString& name);

    void OnWindowInit();
    void OnClick(TNotifyUI& msg);
    void OnSelectChanged(TNotifyUI& msg);
    void OnItemSelect(TNotifyUI& msg);
    void OnItemClick(TNotifyUI& msg);
    void OnKillFocus(TNotifyUI& msg);
    bool OnKeyDown(int key, int modifiers);
    void OnTimer(int id);
    void OnCommand(int id);
    void OnHotKey(int key, int modifiers);

    void ChangeTab(int selected);
    void EnterPage(int page);
    void LeavePage(int page);
    void UpdateContentTabs();
    void StopPlayer(FlashPlayerControl* player);
    void SetupTray();
    void SetupHotKeys();
    void SetupEmbeddedControls();
    void ShowMainMenu(CControlUI* anchor);

    // ---- actions of this window
    void OnClose(const QString&);
    void OnMenu(const QString&);
    void OnMinimize(const QString&);
    void OnMaximize(const QString&);
    void OnRestore(const QString&);
    void OnChooseBook(const QString&);
    void OnUserCentre(const QString&);
    void OnExamTab(const QString&);
    void OpenSettings(const QString& = {});
    void ToggleVisible();

    // ---- actions of other pages and windows, filled in by the subsystems that own them
    void OpenOnlineSupport(const QString&);                 // support chat page
    void PlayHomeVideo(const QString&);                     // home page videos
    void ChooseUserPhoto(const QString&);                   // home page
    void ScrollHomeVideos(const QString&);                  // home page
    void OpenUserCentreFromHome(const QString&);            // home page
    void LoginFromHome(const QString&);                     // home page
    void RegisterFromHome(const QString&);                  // home page
    void SignIn(const QString&);                            // home page daily sign-in
    void OpenTranslation(const QString&);                   // translation window
    void ShowPointsHelp(const QString&);                    // home page points explanation
    void OpenQuestionnaire(const QString&);                 // questionnaire web window
    void OpenGoods(const QString&);                         // goods web window
    void OpenHardWordBook(const QString& = {});             // hard-word book window
    void LessonAction(const QString&);                      // lesson page buttons
    void StudyAction(const QString&);                       // study page buttons
    void PlaySentence(const QString&);                      // example sentence sound
    void PlayWordAmerican(const QString&);                  // American pronunciation
    void WriteAction(const QString&);                       // write test buttons
    void ShareResult(const QString&);                       // write test result sharing
    void ReplayLastWord(const QString&);                    // write / listening tests
    void DownloadVoicePack(const QString&);                 // voice pack window
    void ListenAction(const QString&);                      // listening test buttons
    void OpenFeedback();                                    // feedback dialog
    void ManualUpdateCheck();                               // updater
    void DrawHomePage();                                    // home page
    void PageOptionChanged(int page, const QString& name);  // options inside a page
    void StudyWordListSelect(int index);                    // study word list
    void LessonListSelect(int index);                       // lesson list
    bool StudyKey(int key, bool editing);  // Enter / arrows / A-D on the study page
    bool WriteKey(int key);                // Enter / A-D on the write test
    bool ListenKey(int key);               // Enter on the listening test
    void PageTimer(int page, int id);      // timers of the pages
    void PlayPendingSound();               // a fetched word sound arrived
    void ReloadWordPicture();              // the current word's picture arrived
    void StudyHardWordHotKey();            // Ctrl+= on the study page
    void UploadProgressBeforeExit();       // progress upload
    void ShowWhatsNew();                   // push-message notice

    int currentPage_ = kHome;
    int selectedTab_ = kHome;
    QRect titleRect_;
    QRect closeRect_;
    QRect tabRect_;
    QPointer<WebBrowserControl> browser_;
    QPointer<FlashPlayerControl> lessonPlayer_;
    QPointer<FlashPlayerControl> gamePlayer_;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    AppContext& context_;
    std::unique_ptr<CStudyPage> study_;
    QObject mediaReceiver_;  // receives the players' reports while the frame lives
};

// The tab option names, in page order.
const QStringList& MainTabNames();

}  // namespace vobi
