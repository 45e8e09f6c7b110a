/*
 * Runs the main window: it builds the seven tab pages, turns the window's messages and control
 * notifications into calls on them, and looks after the tray icon, hot keys, tab switching, login
 * and shutdown. Control events arrive in Notify and system events in HandleMessage; what the frame
 * does not handle itself goes to the page at currentPage_, except clicks, which follow the routing
 * table. currentPage_ is the page in use and selectedTab_ the one being switched to, and they
 * differ while ChangeTab runs. The pages must exist before BuildRoutes asks for their control
 * names, and the window must be created before hot keys, tray and timer are set up.
 */
#include "shell/main_frame.h"

#include "content/book_selection.h"
#include "embed/flash_player.h"
#include "embed/web_browser.h"
#include "media/sound_player.h"
#include "media/windows/down_window.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/trace.h"
#include "settings/messages.h"
#include "settings/settings.h"
#include "shell/chs_book.h"
#include "shell/exam_page.h"
#include "shell/exit_wnd.h"
#include "shell/game_page.h"
#include "shell/home_page.h"
#include "shell/lesson_page.h"
#include "shell/listen_page.h"
#include "shell/pop_wnd.h"
#include "shell/setting_wnd.h"
#include "shell/shell_rules.h"
#include "shell/study_page.h"
#include "shell/write_page.h"
#include "ui/controls.h"
#include "ui/dialog_builder.h"
#include "ui/hotkey.h"
#include "ui/list.h"
#include "ui/menu_wnd.h"
#include "ui/message_dlg.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

#include <map>

namespace vobi {
namespace {

constexpr auto kCaption = "Lantor少儿英语";

// Links a control class name used in the skin layouts to the layout file that fills it;
// CreateControl searches this table.
struct PageInfo {
    const char* className;
    const char* layout;
};
constexpr PageInfo kPages[] = {{"Home", "Home.xml"},
                               {"Read", "read.xml"},
                               {"Study", "Study.xml"},
                               {"Write", "Write.xml"},
                               {"Listen", "Listen.xml"},
                               {"Exam", "Exam.xml"},
                               {"Game", "Game.xml"},
                               // the write tab's two question panels
                               {"WritePx", "WritePx.xml"},
                               {"WriteXz", "WriteXz.xml"}};

}  // namespace

// The position of a name is its page number: "tabXue" is at 2, and so is the study page in pages_.
// OnSelectChanged turns a name into a number and SelectTab turns a number into a name, so the
// order here and in pages_ must stay the same.
const QStringList& MainTabNames() {
    static const QStringList names = {"tabHome",   "tabRead", "tabXue", "tabWrite",
                                      "tabListen", "tabExam", "tabGame"};
    return names;
}

CPageUI::CPageUI(const QString& pageClass, const QString& layoutFile,
                 IDialogBuilderCallback* callback)
    : pageClass_(pageClass), layoutFile_(layoutFile), callback_(callback) {}

// Builds the page's content the first time a manager is attached. The base call comes first, so
// this container already has its manager when the builder adds children to it. A null manager
// builds nothing and leaves built_ unset, so a later attach can still build.
void CPageUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
    CContainerUI::SetManager(manager, parent);
    if (manager && !built_) {
        // Set before the build, so that another SetManager call during or after it does not build
        // the layout twice. A failed build is not repeated either.
        built_ = true;
        CDialogBuilder builder;
        // A page whose layout cannot be built stays empty.
        if (!builder.Create(layoutFile_, callback_, manager, this)) {
            DebugTrace(QStringLiteral("page layout %s: %s"), layoutFile_, builder.GetLastError());
        }
    }
}

CMainFrame::CMainFrame(AppContext& context)
    : context_(context),
      home_(std::make_unique<CHomePage>(*this, context)),
      lesson_(std::make_unique<CLessonPage>(*this, context)),
      study_(std::make_unique<CStudyPage>(*this, context)),
      write_(std::make_unique<CWritePage>(*this, context)),
      listen_(std::make_unique<CListenPage>(*this, context)),
      exam_(std::make_unique<CExamPage>(*this, context)),
      game_(std::make_unique<CGamePage>(*this, context)) {
    // Same order as MainTabNames, because tab numbers index this list.
    pages_ = {home_.get(),   lesson_.get(), study_.get(), write_.get(),
              listen_.get(), exam_.get(),   game_.get()};
    // The study page opens the writing test through the tab, so the normal leave and enter steps
    // of ChangeTab take place.
    study_->openWriteTest = [this] { SelectTab(kWrite); };
    BuildRoutes();
}

// Fills the table that OnClick searches. A route holds either a frame handler or a page, with the
// other pointer null, and OnClick tests the page pointer to tell them apart.
void CMainFrame::BuildRoutes() {
    static const std::pair<const char*, ClickHandler> frameButtons[] = {
        {"btnClose", &CMainFrame::OnClose},     {"btnMenu", &CMainFrame::OnMenu},
        {"btnMin", &CMainFrame::OnMinimize},    {"btnMax", &CMainFrame::OnMaximize},
        {"btnRestore", &CMainFrame::OnRestore}, {"chsbook", &CMainFrame::OnChooseBook},
    };
    for (const auto& [name, handler] : frameButtons) {
        routes_.emplace(QLatin1String(name), Route{handler, nullptr});
    }
    for (CPage* page : pages_) {
        for (const QString& name : page->ClickNames()) {
            // emplace keeps an existing entry, so with a duplicate name the first claim stands,
            // and the frame's buttons are entered before those of the pages. The assertion reports
            // a duplicate in debug builds.
            const bool added = routes_.emplace(name, Route{nullptr, page}).second;
            Q_ASSERT_X(added, "CMainFrame", "a control name is claimed twice");
            // Q_ASSERT_X does not evaluate its condition in release builds, where added would
            // otherwise count as unused.
            static_cast<void>(added);
        }
    }
}

WebBrowserControl* CMainFrame::Browser() const {
    return exam_->Browser();
}

FlashPlayerControl* CMainFrame::LessonPlayer() const {
    return lesson_->Player();
}

FlashPlayerControl* CMainFrame::GamePlayer() const {
    return game_->Player();
}

CMainFrame::~CMainFrame() {
    UnregisterHotKeys(this);
    if (tray_) {
        tray_->hide();
    }
    // The tray icon was created as a child of this menu, so deleting the menu frees both. Without
    // a system tray there is no icon, hence the test above.
    delete trayMenu_;
}

// The XP skin is chosen when the system name was read and is exactly "WindowsXP"; a failed lookup
// gives the standard skin.
QString CMainFrame::GetSkinFile() const {
    QString os;
    if (GetOsName(&os) && os == QLatin1String("WindowsXP")) {
        return QStringLiteral("skinforXp.xml");
    }
    return QStringLiteral("skin.xml");
}

// Called by the layout builder for class names it meets. Names in kPages become a CPageUI, which
// receives this frame as its callback, so a page layout can itself contain page classes such as
// "WritePx". Other names go to the base class.
CControlUI* CMainFrame::CreateControl(const QString& className) {
    for (const PageInfo& page : kPages) {
        if (className == QLatin1String(page.className)) {
            return new CPageUI(className, QLatin1String(page.layout), this);
        }
    }
    return WindowImplBase::CreateControl(className);
}

// If the window cannot be created, it returns false before hot keys, tray, registry value, timer
// or connections have been set up.
bool CMainFrame::CreateMainWindow() {
    if (!Create(nullptr, QString::fromUtf8(kCaption), WindowStyle::Frame)) {
        return false;
    }
    SetupHotKeys();
    SetupTray();
    for (CPage* page : pages_) {
        page->Attach();
    }
    // Internet Explorer's feature keys are looked up by the name of the running executable, so
    // this value applies to a process called Vobi.exe and must follow a renaming of the program
    // file.
    context_.registry.WriteDword(
        RegistryRoot::CurrentUser,
        QStringLiteral("SOFTWARE\\Microsoft\\Internet "
                       "Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION"),
        QStringLiteral("Vobi.exe"), 10000);
    SetTimer(mainmsg::kPushTimer, mainmsg::kPushTimerMs);
    if (QWidget* host = GetHostWidget()) {
        host->setMinimumSize(970, 620);
    }
    // mediaReceiver_ is the context object of both connections: Qt drops them when it is
    // destroyed, and a signal emitted in another thread runs the lambda in the receiver's thread,
    // where controls may be touched.
    QObject::connect(&context_.sounds, &SoundPlayer::soundFetched, &mediaReceiver_,
                     [this] { PlayPendingSound(); });
    QObject::connect(&context_.wordImages, &WordImageFetcher::imageFetched, &mediaReceiver_,
                     [this] { study_->ReloadWordPicture(); });
    return true;
}

void CMainFrame::SetupTray() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        DebugTrace(QStringLiteral("no system tray: the tray icon is left out"));
        return;
    }
    trayMenu_ = new QMenu;
    const std::pair<int, const char*> items[] = {{mainmsg::kShow, "显示Lantor少儿英语"},
                                                 {mainmsg::kSettings, "设置"},
                                                 {mainmsg::kUpdate, "在线升级"},
                                                 {mainmsg::kExit, "退出"}};
    for (const auto& [id, text] : items) {
        QAction* action = trayMenu_->addAction(QString::fromUtf8(text));
        // A C++17 lambda cannot capture a structured binding, so the id is copied to a plain
        // variable first.
        const int command = id;
        // The entry posts its id as a command message, which HandleMessage passes to OnCommand.
        // Choosing the settings entry, for example, posts kSettings and ends in OpenSettings.
        QObject::connect(action, &QAction::triggered, trayMenu_,
                         [this, command] { PostMessage(msg::kCommand, command); });
    }
    tray_ = new QSystemTrayIcon(QApplication::windowIcon(), trayMenu_);
    tray_->setToolTip(QString::fromUtf8(kCaption).left(128));
    tray_->setContextMenu(trayMenu_);
    QObject::connect(tray_, &QSystemTrayIcon::activated, trayMenu_,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // Trigger is the plain click on the icon; the context menu is shown by Qt
                         // itself and needs no handling here.
                         if (reason == QSystemTrayIcon::Trigger) {
                             PostMessage(mainmsg::kTray, 0, 0);
                         }
                     });
    tray_->show();
}

void CMainFrame::SetupHotKeys() {
    // Ctrl+W brings the window back from the tray (or hides it) and Ctrl+= adds the studied
    // word to the hard-word book. Where the desktop allows it they are grabbed globally, so
    // Ctrl+W works while another program (or nothing) has the focus; elsewhere the library
    // falls back to application shortcuts and logs that.
    RegisterHotKey(this, 1, Qt::Key_W, Qt::ControlModifier);
    RegisterHotKey(this, 1, Qt::Key_Equal, Qt::ControlModifier);
}

void CMainFrame::InitWindow() {}

// First setup once the controls exist. It reads the skin's rectangles, sets the home page as
// current, and enters that page directly, since no tab change does it at startup.
void CMainFrame::OnWindowInit() {
    if (CControlUI* title = FindControl(QStringLiteral("SkinTitle"))) {
        // Takes 150 off the right end of the title area: a title from x = 0 with width 970 leaves
        // a rectangle 820 wide.
        titleRect_ = title->GetPos().adjusted(0, 0, -150, 0);
    }
    if (CControlUI* close = FindControl(QStringLiteral("SkinClose"))) {
        closeRect_ = close->GetPos();
    }
    if (CControlUI* tab = FindControl(QStringLiteral("SkinTab"))) {
        tabRect_ = tab->GetPos();
    }
    currentPage_ = kHome;
    selectedTab_ = kHome;
    if (!context_.settings.loggedIn) {
        context_.settings.userName.clear();
    }
    UpdateContentTabs();
    DebugTrace(QStringLiteral("开始绘制首页"));
    home_->Enter();
    context_.pushes.ShowWhatsNew();
}

// Shows or hides the two tabs whose content depends on the chosen book. Reading needs a login as
// well as an entry for the book and volume in its list; listening needs the entry alone. It must
// run again whenever the login or the chosen book changes, as Login and OnChooseBook do.
void CMainFrame::UpdateContentTabs() {
    BookSelection& book = context_.selection;
    const int id = book.ReadChosenBookId();
    const QString volume = book.ReadVolumeName();
    const bool read = context_.settings.loggedIn &&
                      IsContentListed(UserDataPath(QStringLiteral("\\read\\List.dll")), id, volume);
    SetControlVisible(QStringLiteral("tabRead"), read);
    SetControlVisible(
        QStringLiteral("tabListen"),
        IsContentListed(UserDataPath(QStringLiteral("\\Listen\\List.dll")), id, volume));
}

void CMainFrame::Notify(TNotifyUI& msg) {
    const QString& type = msg.sType;
    if (type == QLatin1String("windowinit")) {
        OnWindowInit();
    } else if (type == QLatin1String("click")) {
        OnClick(msg);
    } else if (type == QLatin1String("selectchanged")) {
        OnSelectChanged(msg);
    } else if (type == QLatin1String("itemselect")) {
        OnItemSelect(msg);
    } else if (type == QLatin1String("itemclick")) {
        OnMenuItem(msg);
    }
}

void CMainFrame::OnClick(TNotifyUI& msg) {
    if (!msg.pSender) {
        return;
    }
    const QString name = msg.pSender->GetName();
    // Clicks on controls that nobody claimed are ignored.
    const auto it = routes_.find(name);
    if (it == routes_.end()) {
        return;
    }
    if (it->second.page) {
        it->second.page->Click(name);
    } else {
        (this->*(it->second.handler))();
    }
}

void CMainFrame::OnSelectChanged(TNotifyUI& msg) {
    if (!msg.pSender) {
        return;
    }
    const QString name = msg.pSender->GetName();
    const int tab = MainTabNames().indexOf(name);
    if (tab >= 0) {
        // Acts on the tab that is now checked; a change reported by an unchecked tab ends here
        // without reaching a page.
        if (GetCheck(name)) {
            ChangeTab(tab);
        }
        return;
    }
    Page(currentPage_).OptionChanged(name);
}

// Switches pages in a fixed order: leave the old page, show the new one, enter it, then record it
// as current. Going from home to study calls Leave on page 0 and Enter on page 2, and currentPage_
// becomes 2 last. While Enter runs, currentPage_ still names the old page, so code called from
// there must not take it for the new one.
void CMainFrame::ChangeTab(int selected) {
    if (currentPage_ != selected) {
        Page(currentPage_).Leave();
    }
    selectedTab_ = selected;
    if (selectedTab_ == currentPage_) {
        return;  // the page's own option change; nothing to switch
    }
    auto* tabs = FindControl<CTabLayoutUI>(QStringLiteral("tabMain"));
    if (tabs) {
        tabs->SelectItem(selectedTab_);
    }
    Page(selectedTab_).Enter();
    SetCheck(MainTabNames().at(selectedTab_), true);
    if (tabs) {
        tabs->SelectItem(selectedTab_);
        // Takes the page number from the tab layout, so currentPage_ agrees with what is really
        // displayed.
        currentPage_ = tabs->GetCurSel();
    } else {
        currentPage_ = selectedTab_;
    }
}

// Checks the tab's option and leaves the switch to the resulting "selectchanged" notification,
// which reaches ChangeTab through OnSelectChanged. A tab that is already checked therefore causes
// no Enter. Numbers out of range are ignored.
void CMainFrame::SelectTab(int page) {
    if (page < 0 || page >= kPageCount) {
        return;
    }
    SetCheck(MainTabNames().at(page), true);
}

void CMainFrame::OnItemSelect(TNotifyUI& msg) {
    if (msg.pSender) {
        Page(currentPage_).ItemSelect(msg.pSender->GetName(), static_cast<int>(msg.wParam));
    }
}

void CMainFrame::OnMenuItem(TNotifyUI& msg) {
    if (!msg.pSender) {
        return;
    }
    const QString name = msg.pSender->GetName();
    // Pointers to the hook members, not copies, so the test in the loop below sees whether a hook
    // is set at the moment of the click.
    const std::pair<const char*, const std::function<void()>*> hooks[] = {
        {"menuUpdata", &checkForUpdate},
        {"menuHelp", &openFeedback},
    };
    if (name == QLatin1String("menuSetting")) {
        OpenSettings();
        return;
    }
    if (name == QLatin1String("menuMyBook")) {
        OpenHardWordBook();
        return;
    }
    for (const auto& [item, hook] : hooks) {
        if (name == QLatin1String(item) && *hook) {
            (*hook)();
        }
    }
}

std::intptr_t CMainFrame::HandleMessage(unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam, bool& handled) {
    switch (message) {
        case msg::kKeyDown:
            // The page's answer decides whether the key counts as handled; the other messages
            // dealt with here are marked handled regardless.
            handled = OnKeyDown(static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        case msg::kTimer:
            OnTimer(static_cast<int>(wParam));
            handled = true;
            return 0;
        case msg::kCommand:
            OnCommand(static_cast<int>(wParam));
            handled = true;
            return 0;
        case msg::kHotKey:
            // lParam carries key and modifiers in one number, as Qt combines them. Ctrl+W is
            // 0x04000057: clearing the modifier bits leaves 0x57, the key W, and keeping just
            // those bits leaves 0x04000000, Control.
            OnHotKey(static_cast<int>(lParam) & ~Qt::KeyboardModifierMask,
                     static_cast<int>(lParam) & Qt::KeyboardModifierMask);
            handled = true;
            return 0;
        case msg::kClose:
            RequestClose();
            handled = true;
            return 0;
        case mainmsg::kTray:
            ShowAndRaise();
            handled = true;
            return 0;
        default:
            return WindowImplBase::HandleMessage(message, wParam, lParam, handled);
    }
}

bool CMainFrame::OnKeyDown(int key, int modifiers) {
    Q_UNUSED(modifiers);
    // Escape is taken before the page sees it, so it asks to close the window on whichever page is
    // open.
    if (key == Qt::Key_Escape) {
        RequestClose();
        return true;
    }
    // Tells the page whether an edit field has the focus, so it can leave typing keys to the
    // field.
    const bool editing = FocusedWindowClassName() == QLatin1String("EditWnd");
    return Page(currentPage_).Key(key, editing);
}

// The push timer belongs to the frame. Other ids go to the current page, such as 13 and 14 of the
// listening test, so a tick that arrives after a tab change reaches the new page.
void CMainFrame::OnTimer(int id) {
    if (id == mainmsg::kPushTimer) {
        if (IsPushMessageHour(clock().time().hour())) {
            // Counts the checks made in the permitted hours, whether or not a fetch hook is set.
            ++pushChecks;
            if (fetchPushMessages) {
                fetchPushMessages();
            }
        }
        return;
    }
    Page(currentPage_).Timer(id);
}

void CMainFrame::OnCommand(int id) {
    switch (id) {
        case mainmsg::kShow:
            ShowAndRaise();
            break;
        case mainmsg::kExit:
            ExitProgram();
            break;
        case mainmsg::kUpdate:
            if (checkForUpdate) {
                checkForUpdate();
            }
            break;
        case mainmsg::kSettings:
            OpenSettings();
            break;
        default:
            break;
    }
}

void CMainFrame::OnHotKey(int key, int modifiers) {
    if (!(modifiers & Qt::ControlModifier)) {
        return;
    }
    if (key == Qt::Key_W) {
        // The setting is read at the moment the key is pressed, so the hot key can stay registered
        // while it is switched off.
        if (context_.settings.shortCut == 1) {
            ToggleVisible();
        }
    } else if (key == Qt::Key_Equal && currentPage_ == kStudy) {
        study_->HardWordHotKey();
    }
}

void CMainFrame::ToggleVisible() {
    if (IsWindowVisible()) {
        ShowWindow(false);
    } else {
        ShowAndRaise();
    }
}

void CMainFrame::ShowAndRaise() {
    if (QWidget* host = GetHostWidget()) {
        // A minimized window is returned to its normal size first; a window that was hidden rather
        // than minimized goes straight on to being shown.
        if (host->isMinimized()) {
            host->showNormal();
        }
    }
    ShowWindow(true);
    BringToFront();
}

// Common end of the close button, Escape and the close message. The saved settings decide between
// hiding, exiting and asking; in the question window 1 hides, 2 exits, and other results leave the
// program open.
void CMainFrame::RequestClose() {
    const AppSettings& s = context_.settings;
    switch (DecideCloseAction(s.showExit, s.exitStyle)) {
        case CloseAction::Hide:
            ShowWindow(false);
            return;
        case CloseAction::Exit:
            if (s.loggedIn && context_.selection.ReadCanUpload() && s.userUpdate &&
                uploadProgress) {
                uploadProgress();
            }
            ExitProgram();
            return;
        case CloseAction::Ask:
            break;
    }
    CExitWnd exit(context_.settings);
    exit.Create(this, QStringLiteral("ExitFrame"), WindowStyle::Frame);
    exit.CenterWindow();
    const int result = exit.ShowModal();
    if (result == 1) {
        ShowWindow(false);
    } else if (result == 2) {
        ExitProgram();
    }
}

// Final shutdown, which asks nothing. Open secondary windows are closed before the main window,
// and the event loop is told to stop last.
void CMainFrame::ExitProgram() {
    for (const char* cls : {"HardWordMainFrame", "DownMainFrame", "ExitFrame"}) {
        // Searches again after each close, because several windows of one class may be open; the
        // loop ends when none is found.
        while (WindowImplBase* w = WindowImplBase::FindWindowByClass(QLatin1String(cls))) {
            if (w == this) {
                break;
            }
            w->Close(0);
        }
    }
    CGamePage::RemoveDataFile();
    KillTimer(mainmsg::kPushTimer);
    if (tray_) {
        tray_->hide();
    }
    Close(0);
    QCoreApplication::quit();
}

void CMainFrame::OnClose() {
    RequestClose();
}

void CMainFrame::OnMenu() {
    CControlUI* anchor = FindControl(QStringLiteral("btnMenu"));
    if (!anchor) {
        return;
    }
    const QRect r = anchor->GetPos();
    // Window coordinates just under the button, shifted 144 to the left: a button at left 900, top
    // 10 and height 20 gives (756, 30). The menu needs screen coordinates, hence the mapping
    // below.
    QPoint at(r.left() - 144, r.top() + r.height());
    if (QWidget* host = GetHostWidget()) {
        at = host->mapToGlobal(at);
    }
    CMenuWnd::Show(this, at);
}

void CMainFrame::OnMinimize() {
    Minimize();
}

void CMainFrame::OnMaximize() {
    Maximize();
    // The maximize and restore buttons take turns, so both are updated here and in OnRestore.
    SetControlVisible(QStringLiteral("btnMax"), false);
    SetControlVisible(QStringLiteral("btnRestore"), true);
}

void CMainFrame::OnRestore() {
    Restore();
    SetControlVisible(QStringLiteral("btnMax"), true);
    SetControlVisible(QStringLiteral("btnRestore"), false);
}

void CMainFrame::OnChooseBook() {
    AppSettings& s = context_.settings;
    if (!s.loggedIn) {
        const int answer = ShowMessageText(
            this, LoadMessageText(QStringLiteral("Login"), QStringLiteral("NoLogin")), 6);
        if (answer == 1) {
            Login();
        }
        // Returns after a successful login too; the chooser opens on the next click.
        return;
    }
    // The first use hides the "ClickChsBook" control and stores that fact, so this step is done
    // once.
    if (!s.chosenOnce) {
        s.chosenOnce = true;
        SetControlVisible(QStringLiteral("ClickChsBook"), false);
        WriteSettingInt(s, QStringLiteral("window"), QStringLiteral("ChsBook"), 1);
    }
    CChsBook chooser(s, context_.selection);
    // The lambda refers to the chooser, which is its parent window, by reference. This holds
    // because the chooser lives on this stack frame until ShowModal has returned.
    chooser.openVoicePack = [&chooser, &s](const QString& bookId, const QString& volume,
                                           bool listening) {
        return RunVoicePackWindow(&chooser, bookId, volume, listening, s.userName);
    };
    chooser.Create(this, QString::fromUtf8(kCaption), WindowStyle::Dialog);
    chooser.CenterWindow();
    if (chooser.ShowModal() == 1) {
        UpdateContentTabs();
        // Noted before SelectTab, which can change currentPage_. If study was already open, the
        // page must be entered by hand to load the new book.
        const bool studyShown = currentPage_ == kStudy;
        SelectTab(kStudy);
        if (studyShown) {
            study_->Enter();  // the tab is already selected: no tab change enters it
        }
    }
}

// Result 1 starts studying the hard words, opening the study tab first if needed. With another
// result an open study page is entered again, and other pages are left alone.
void CMainFrame::OpenHardWordBook() {
    if (!runHardWordBook) {
        return;
    }
    if (runHardWordBook() == 1) {
        if (currentPage_ != kStudy) {
            SelectTab(kStudy);
        }
        study_->StartHardWordStudy();
    } else if (currentPage_ == kStudy) {
        study_->Enter();
    }
}

void CMainFrame::OpenTranslation() {
    if (openTranslation) {
        openTranslation();
    }
}

// Returns true when the login hook returns 1. Without a hook, or with another result, settings and
// book selection stay as they were.
bool CMainFrame::Login() {
    if (!runLogin) {
        return false;
    }
    QString name;
    if (runLogin(name) != 1) {
        return false;
    }
    AppSettings& s = context_.settings;
    // Must be set before UpdateContentTabs, which shows the reading tab to logged-in users only;
    // the user's book selection is loaded before it for the same reason.
    s.loggedIn = true;
    s.userName = name;
    context_.selection.LoadBookSelection(true, name);
    UpdateContentTabs();
    SetControlVisible(QStringLiteral("tabUser"), true);
    return true;
}

void CMainFrame::OpenSettings() {
    CSettingWnd settings(context_.settings, context_.registry);
    settings.Create(this, QStringLiteral("设置"), WindowStyle::Dialog);
    settings.CenterWindow();
    settings.ShowModal();
    // The window's result member decides, not the return value of ShowModal. The study page is
    // told in case it is the one on screen.
    if (settings.result == 1 && currentPage_ == kStudy) {
        study_->Action(QStringLiteral("returnS"));
    }
}

void CMainFrame::PlayPendingSound() {
    // A word sound fetched by a worker: play the newest request that waited for a file, unless
    // the day-word window or the hard-word book is open.
    for (const char* cls : {"DayWordMainFrame", "HardWordMainFrame"}) {
        const WindowImplBase* w = WindowImplBase::FindWindowByClass(QLatin1String(cls));
        // A window of these classes that exists but is hidden does not hold the sound back.
        if (w != nullptr && w->IsWindowVisible()) {
            return;
        }
    }
    context_.sounds.PlayPending();
}

}  // namespace vobi
