#pragma once

#include "shell/app_context.h"
#include "shell/page.h"
#include "ui/container.h"
#include "ui/window.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>

class QSystemTrayIcon;
class QMenu;

namespace vobi {

class FlashPlayerControl;
class WebBrowserControl;
class CStudyPage;
class CHomePage;
class CLessonPage;
class CWritePage;
class CListenPage;
class CExamPage;
class CGamePage;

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
    // `callback` makes the layout's own control classes (the window's CreateControl).
    CPageUI(const QString& pageClass, const QString& layoutFile,
            IDialogBuilderCallback* callback = nullptr);
    QString GetClass() const override { return pageClass_; }
    // Builds the page's layout below this container (once, when it joins a window).
    void SetManager(CPaintManagerUI* manager, CControlUI* parent) override;

private:
    QString pageClass_;
    QString layoutFile_;
    IDialogBuilderCallback* callback_ = nullptr;
    bool built_ = false;
};

// The program's one main window: title bar, seven tab pages, tray icon, hot keys and the
// main menu. Each tab is a page controller (shell/page.h); the frame keeps the frame itself
// (tabs, tray, menu, hot keys, close rules) and routes each notification through one table
// built from its own buttons and the names the pages claim.
class CMainFrame : public WindowImplBase, public PageHost {
public:
    // The tabs keep their historical names here (kHome ... kGame) through PageHost::Tab.
    static constexpr int kPageCount = kTabCount;

    explicit CMainFrame(AppContext& context);
    ~CMainFrame() override;

    QString GetWindowClassName() const override { return QStringLiteral("VobiMainFrame"); }
    QString GetSkinFile() const override;
    CControlUI* CreateControl(const QString& className) override;
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                bool& handled) override;

    // Creation steps after the base window exists: hot keys, tray, the pages' controls,
    // registry value, push timer.
    bool CreateMainWindow();

    int CurrentPage() const { return currentPage_; }
    // Shows the window again (tray, hot key, a second program start).
    void ShowAndRaise();
    // The close button's behaviour (also Esc).
    void RequestClose();
    void ExitProgram();

    // ---- PageHost
    WindowImplBase& Window() override { return *this; }
    int CurrentTab() const override { return currentPage_; }
    void SelectTab(int page) override;
    void OpenSettings() override;
    bool Login() override;
    // Result 1 ("studyall") starts the hard-word study on the study tab; result 0 reloads
    // the study tab when it is shown (the book may have changed).
    void OpenHardWordBook() override;
    void OpenTranslation() override;

    // Hooks of the subsystems that own windows opened from the frame; a hook left empty
    // leaves its menu item or tray command without effect.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    std::function<void()> fetchPushMessages;  // timer 31 in the message hours
    // Shows the login window; returns its result and the name logged in.
    std::function<int(QString& userName)> runLogin;
    // The hard-word book ("menuMyBook", "HomeMyBook"): runs it and returns its result.
    std::function<int()> runHardWordBook;
    std::function<void()> openTranslation;  // "HomeTranslate"
    std::function<void()> checkForUpdate;   // "menuUpdata", tray command 134
    std::function<void()> openFeedback;     // "menuHelp"
    // The progress upload of a direct exit (logged in, progress to upload, upload allowed).
    std::function<void()> uploadProgress;
    int pushChecks = 0;  // times timer 31 asked for messages

    WebBrowserControl* Browser() const;
    FlashPlayerControl* LessonPlayer() const;
    FlashPlayerControl* GamePlayer() const;
    CPage& Page(int tab) const { return *pages_.at(static_cast<std::size_t>(tab)); }
    // The study tab's session and card (its sound, picture and reward hooks are wired here).
    CStudyPage& StudyPage() const { return *study_; }
    CWritePage& WritePage() const { return *write_; }
    CListenPage& ListenPage() const { return *listen_; }
    CHomePage& HomePage() const { return *home_; }
    CExamPage& ExamPage() const { return *exam_; }

private:
    using ClickHandler = void (CMainFrame::*)();
    // Where a click goes: one of the frame's own handlers or the page that claimed the name.
    struct Route {
        ClickHandler handler = nullptr;
        CPage* page = nullptr;
    };

    void BuildRoutes();
    void OnWindowInit();
    void OnClick(TNotifyUI& msg);
    void OnSelectChanged(TNotifyUI& msg);
    void OnItemSelect(TNotifyUI& msg);
    void OnMenuItem(TNotifyUI& msg);
    bool OnKeyDown(int key, int modifiers);
    void OnTimer(int id);
    void OnCommand(int id);
    void OnHotKey(int key, int modifiers);

    void ChangeTab(int selected);
    void UpdateContentTabs();
    void SetupTray();
    void SetupHotKeys();
    void ToggleVisible();
    void PlayPendingSound();

    // ---- the frame's own buttons
    void OnClose();
    void OnMenu();
    void OnMinimize();
    void OnMaximize();
    void OnRestore();
    void OnChooseBook();

    int currentPage_ = kHome;
    int selectedTab_ = kHome;
    QRect titleRect_;
    QRect closeRect_;
    QRect tabRect_;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    AppContext& context_;
    std::unique_ptr<CHomePage> home_;
    std::unique_ptr<CLessonPage> lesson_;
    std::unique_ptr<CStudyPage> study_;
    std::unique_ptr<CWritePage> write_;
    std::unique_ptr<CListenPage> listen_;
    std::unique_ptr<CExamPage> exam_;
    std::unique_ptr<CGamePage> game_;
    std::array<CPage*, kTabCount> pages_{};  // in tab order
    std::map<QString, Route> routes_;        // click routing: control name → route
    QObject mediaReceiver_;                  // receives the players' reports while the frame lives
};

// The tab option names, in page order.
const QStringList& MainTabNames();

}  // namespace vobi
