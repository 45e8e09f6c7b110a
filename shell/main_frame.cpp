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
#include "shell/exit_wnd.h"
#include "shell/pop_wnd.h"
#include "shell/setting_wnd.h"
#include "shell/shell_rules.h"
#include "shell/study_page.h"
#include "ui/controls.h"
#include "ui/dialog_builder.h"
#include "ui/hotkey.h"
#include "ui/list.h"
#include "ui/menu_wnd.h"
#include "ui/message_dlg.h"

#include <QAction>
#include <QApplication>
#include <QFile>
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

struct PageInfo {
    const char* className;
    const char* layout;
};
constexpr PageInfo kPages[] = {
    {"Home", "Home.xml"},     {"Read", "read.xml"}, {"Study", "Study.xml"}, {"Write", "Write.xml"},
    {"Listen", "Listen.xml"}, {"Exam", "Exam.xml"}, {"Game", "Game.xml"}};

QString GameDataFile() {
    return UserDataPath(QStringLiteral("Game\\BallGameData.dll"));
}

}  // namespace

const QStringList& MainTabNames() {
    static const QStringList names = {"tabHome",   "tabRead", "tabXue", "tabWrite",
                                      "tabListen", "tabExam", "tabGame"};
    return names;
}

CPageUI::CPageUI(const QString& pageClass, const QString& layoutFile)
    : pageClass_(pageClass), layoutFile_(layoutFile) {}

void CPageUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
    CContainerUI::SetManager(manager, parent);
    if (manager && !built_) {
        built_ = true;
        CDialogBuilder builder;
        // A page whose layout cannot be built stays empty.
        if (!builder.Create(layoutFile_, nullptr, manager, this)) {
            DebugTrace(QStringLiteral("page layout %s: %s"), layoutFile_, builder.GetLastError());
        }
    }
}

CMainFrame::CMainFrame(AppContext& context)
    : context_(context), study_(std::make_unique<CStudyPage>(*this, context)) {
    study_->openWriteTest = [this] { SelectTab(kWrite); };
}

CMainFrame::~CMainFrame() {
    UnregisterHotKeys(this);
    if (tray_) {
        tray_->hide();
    }
    delete trayMenu_;
}

QString CMainFrame::GetSkinFile() const {
    QString os;
    if (GetOsName(&os) && os == QLatin1String("WindowsXP")) {
        return QStringLiteral("skinforXp.xml");
    }
    return QStringLiteral("skin.xml");
}

CControlUI* CMainFrame::CreateControl(const QString& className) {
    for (const PageInfo& page : kPages) {
        if (className == QLatin1String(page.className)) {
            return new CPageUI(className, QLatin1String(page.layout));
        }
    }
    return WindowImplBase::CreateControl(className);
}

bool CMainFrame::CreateMainWindow() {
    if (!Create(nullptr, QString::fromUtf8(kCaption), WindowStyle::Frame)) {
        return false;
    }
    SetupHotKeys();
    SetupTray();
    SetupEmbeddedControls();
    context_.registry.WriteDword(
        RegistryRoot::CurrentUser,
        QStringLiteral("SOFTWARE\\Microsoft\\Internet "
                       "Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION"),
        QStringLiteral("Vobi.exe"), 10000);
    SetTimer(mainmsg::kPushTimer, mainmsg::kPushTimerMs);
    if (QWidget* host = GetHostWidget()) {
        host->setMinimumSize(970, 620);
    }
    QObject::connect(&context_.sounds, &SoundPlayer::soundFetched, &mediaReceiver_,
                     [this] { PlayPendingSound(); });
    QObject::connect(&context_.wordImages, &WordImageFetcher::imageFetched, &mediaReceiver_,
                     [this] { ReloadWordPicture(); });
    return true;
}

void CMainFrame::SetupEmbeddedControls() {
    if (auto* web = FindControl<CActiveXUI>(QStringLiteral("WebControl"))) {
        browser_ = qobject_cast<WebBrowserControl*>(web->GetHostedWidget());
        if (browser_) {
            browser_->SetSilent(true);
            // The web-page event handler connects here once it exists.
        }
    }
    DebugTrace(QStringLiteral("加载看课文控件"));
    if (auto* flash = FindControl<CActiveXUI>(QStringLiteral("FlashControl"))) {
        lessonPlayer_ = qobject_cast<FlashPlayerControl*>(flash->GetHostedWidget());
        if (lessonPlayer_) {
            lessonPlayer_->SetAllowFullScreen(QStringLiteral("true"));
            lessonPlayer_->SetBackgroundColor(0xFF000000);
        }
    }
    DebugTrace(QStringLiteral("加载游戏控件"));
    if (auto* flash = FindControl<CActiveXUI>(QStringLiteral("FlashGameControl"))) {
        gamePlayer_ = qobject_cast<FlashPlayerControl*>(flash->GetHostedWidget());
        if (gamePlayer_) {
            gamePlayer_->SetAllowFullScreen(QStringLiteral("true"));
            gamePlayer_->SetBackgroundColor(0xFF000000);
        }
    }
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
        const int command = id;
        QObject::connect(action, &QAction::triggered, trayMenu_,
                         [this, command] { PostMessage(msg::kCommand, command); });
    }
    tray_ = new QSystemTrayIcon(QApplication::windowIcon(), trayMenu_);
    tray_->setToolTip(QString::fromUtf8(kCaption).left(128));
    tray_->setContextMenu(trayMenu_);
    QObject::connect(tray_, &QSystemTrayIcon::activated, trayMenu_,
                     [this](QSystemTrayIcon::ActivationReason reason) {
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

void CMainFrame::OnWindowInit() {
    if (CControlUI* title = FindControl(QStringLiteral("SkinTitle"))) {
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
    DrawHomePage();
    ShowWhatsNew();
}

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
        OnItemClick(msg);
    } else if (type == QLatin1String("killfocus")) {
        OnKillFocus(msg);
    }
}

void CMainFrame::OnClick(TNotifyUI& msg) {
    if (!msg.pSender) {
        return;
    }
    const QString name = msg.pSender->GetName();
    static const std::map<QString, ClickHandler> table = {
        {"btnClose", &CMainFrame::OnClose},
        {"btnMenu", &CMainFrame::OnMenu},
        {"btnMin", &CMainFrame::OnMinimize},
        {"btnMax", &CMainFrame::OnMaximize},
        {"btnRestore", &CMainFrame::OnRestore},
        {"btnOnline", &CMainFrame::OpenOnlineSupport},
        {"ChsPhoto", &CMainFrame::ChooseUserPhoto},
        {"BtnVideoLeft", &CMainFrame::ScrollHomeVideos},
        {"BtnVideoRight", &CMainFrame::ScrollHomeVideos},
        {"HomeUser", &CMainFrame::OpenUserCentreFromHome},
        {"HomeGetScore", &CMainFrame::OpenUserCentreFromHome},
        {"HomeLogin", &CMainFrame::LoginFromHome},
        {"HomeRegister", &CMainFrame::RegisterFromHome},
        {"HomeSign", &CMainFrame::SignIn},
        {"HomeTranslate", &CMainFrame::OpenTranslation},
        {"HomeSetting", &CMainFrame::OpenSettings},
        {"BtnAboutScore", &CMainFrame::ShowPointsHelp},
        {"BtnHomeQuestion", &CMainFrame::OpenQuestionnaire},
        {"HomeGoods", &CMainFrame::OpenGoods},
        {"HomeMyBook", &CMainFrame::OpenHardWordBook},
        {"DownDyFlash", &CMainFrame::LessonAction},
        {"RePlay", &CMainFrame::LessonAction},
        {"LastReadD", &CMainFrame::LessonAction},
        {"NextReadD", &CMainFrame::LessonAction},
        {"NextMode", &CMainFrame::StudyAction},
        {"NextG", &CMainFrame::StudyAction},
        {"LastG", &CMainFrame::StudyAction},
        {"StudyOk", &CMainFrame::StudyAction},
        {"LastD", &CMainFrame::StudyAction},
        {"NextD", &CMainFrame::StudyAction},
        {"SWriteOk", &CMainFrame::StudyAction},
        {"StudyMode", &CMainFrame::StudyAction},
        {"Addword", &CMainFrame::StudyAction},
        {"Removeword", &CMainFrame::StudyAction},
        {"returnS", &CMainFrame::StudyAction},
        {"chsbook", &CMainFrame::OnChooseBook},
        {"LijuMp3", &CMainFrame::PlaySentence},
        {"SsoundAn", &CMainFrame::PlayWordAmerican},
        {"WriteQQ", &CMainFrame::ShareResult},
        {"WriteSina", &CMainFrame::ShareResult},
        {"Wsound", &CMainFrame::ReplayLastWord},
        {"LWsound", &CMainFrame::ReplayLastWord},
        {"downpack", &CMainFrame::DownloadVoicePack},
        {"tabUser", &CMainFrame::OnUserCentre},
        {"tabExam", &CMainFrame::OnExamTab},
    };
    static const QStringList writeButtons = {
        "WriteStart", "DyName",      "zccs",        "cscw",        "ckcw",
        "BtnSetTime", "PxWritesure", "PxWritenext", "XzWritenext", "PxWritend",
        "XzWritend",  "PxWAddHW",    "PxWReMoveHW", "XzWAddHW",    "XzWReMoveHW"};
    static const QStringList listenButtons = {"ListenDyName", "BtnWordTest", "BtnSentenceTest",
                                              "PxListensure", "LSsound",     "ReChsListen",
                                              "TestRL",       "TestWL",      "ListenWNext",
                                              "ListenSNext",  "ListenWEnd",  "ListenSEnd"};
    if (auto it = table.find(name); it != table.end()) {
        (this->*(it->second))(name);
    } else if (name.startsWith(QLatin1String("video"))) {
        PlayHomeVideo(name);
    } else if (writeButtons.contains(name)) {
        WriteAction(name);
    } else if (listenButtons.contains(name)) {
        ListenAction(name);
    }
}

void CMainFrame::OnSelectChanged(TNotifyUI& msg) {
    if (!msg.pSender) {
        return;
    }
    const QString name = msg.pSender->GetName();
    const int tab = MainTabNames().indexOf(name);
    if (tab >= 0) {
        if (GetCheck(name)) {
            ChangeTab(tab);
        }
        return;
    }
    PageOptionChanged(currentPage_, name);
}

void CMainFrame::ChangeTab(int selected) {
    if (currentPage_ != selected) {
        LeavePage(currentPage_);
    }
    selectedTab_ = selected;
    if (selectedTab_ == currentPage_) {
        return;  // the page's own option change; nothing to switch
    }
    auto* tabs = FindControl<CTabLayoutUI>(QStringLiteral("tabMain"));
    if (tabs) {
        tabs->SelectItem(selectedTab_);
    }
    EnterPage(selectedTab_);
    SetCheck(MainTabNames().at(selectedTab_), true);
    if (tabs) {
        tabs->SelectItem(selectedTab_);
        currentPage_ = tabs->GetCurSel();
    } else {
        currentPage_ = selectedTab_;
    }
}

void CMainFrame::LeavePage(int page) {
    if (page == kRead) {
        StopPlayer(lessonPlayer_);
    } else if (page == kGame) {
        StopPlayer(gamePlayer_);
        QFile::remove(GameDataFile());
    }
}

void CMainFrame::StopPlayer(FlashPlayerControl* player) {
    if (player) {
        player->Stop();
        player->LoadEmptyMovie();
    }
}

void CMainFrame::EnterPage(int page) {
    switch (page) {
        case kHome:
            DrawHomePage();
            break;
        case kStudy:
            study_->Enter();
            break;
        case kListen:
            SetControlVisible(QStringLiteral("ChsWnd"), true);
            SetControlVisible(QStringLiteral("TestWnd"), false);
            SetControlVisible(QStringLiteral("CountWnd"), false);
            break;
        default:
            // The lesson, study, write, exam and game pages start their own sessions.
            break;
    }
}

void CMainFrame::SelectTab(int page) {
    if (page < 0 || page >= kPageCount) {
        return;
    }
    SetCheck(MainTabNames().at(page), true);
}

void CMainFrame::OnItemSelect(TNotifyUI& msg) {
    if (!msg.pSender) {
        return;
    }
    const QString name = msg.pSender->GetName();
    if (name == QLatin1String("Wordlist")) {
        StudyWordListSelect(static_cast<int>(msg.wParam));
    } else if (name == QLatin1String("Pagelist")) {
        LessonListSelect(static_cast<int>(msg.wParam));
    }
}

void CMainFrame::OnItemClick(TNotifyUI& msg) {
    if (!msg.pSender) {
        return;
    }
    const QString name = msg.pSender->GetName();
    if (name == QLatin1String("menuSetting")) {
        OpenSettings();
    } else if (name == QLatin1String("menuMyBook")) {
        OpenHardWordBook();
    } else if (name == QLatin1String("menuUpdata")) {
        ManualUpdateCheck();
    } else if (name == QLatin1String("menuHelp")) {
        OpenFeedback();
    }
}

void CMainFrame::OnKillFocus(TNotifyUI& msg) {
    // "Swrite": the native edit of the study page's spelling box closes by itself when it
    // loses the focus, so the next click starts a fresh edit.
    Q_UNUSED(msg);
}

std::intptr_t CMainFrame::HandleMessage(unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam, bool& handled) {
    switch (message) {
        case msg::kKeyDown:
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
    if (key == Qt::Key_Escape) {
        RequestClose();
        return true;
    }
    const bool editing = FocusedWindowClassName() == QLatin1String("EditWnd");
    switch (currentPage_) {
        case kStudy:
            return StudyKey(key, editing);
        case kWrite:
            return WriteKey(key);
        case kListen:
            return ListenKey(key);
        default:
            return false;
    }
}

void CMainFrame::OnTimer(int id) {
    if (id == mainmsg::kPushTimer) {
        if (IsPushMessageHour(clock().time().hour())) {
            ++pushChecks;
            if (fetchPushMessages) {
                fetchPushMessages();
            }
        }
        return;
    }
    PageTimer(currentPage_, id);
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
            ManualUpdateCheck();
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
        if (context_.settings.shortCut == 1) {
            ToggleVisible();
        }
    } else if (key == Qt::Key_Equal && currentPage_ == kStudy) {
        StudyHardWordHotKey();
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
        if (host->isMinimized()) {
            host->showNormal();
        }
    }
    ShowWindow(true);
    BringToFront();
}

void CMainFrame::RequestClose() {
    const AppSettings& s = context_.settings;
    switch (DecideCloseAction(s.showExit, s.exitStyle)) {
        case CloseAction::Hide:
            ShowWindow(false);
            return;
        case CloseAction::Exit:
            if (s.loggedIn && context_.selection.ReadCanUpload() && s.userUpdate) {
                UploadProgressBeforeExit();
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

void CMainFrame::ExitProgram() {
    for (const char* cls : {"HardWordMainFrame", "DownMainFrame", "ExitFrame"}) {
        while (WindowImplBase* w = WindowImplBase::FindWindowByClass(QLatin1String(cls))) {
            if (w == this) {
                break;
            }
            w->Close(0);
        }
    }
    QFile::remove(GameDataFile());
    KillTimer(mainmsg::kPushTimer);
    if (tray_) {
        tray_->hide();
    }
    Close(0);
    QCoreApplication::quit();
}

void CMainFrame::OnClose(const QString&) {
    RequestClose();
}

void CMainFrame::OnMenu(const QString&) {
    ShowMainMenu(FindControl(QStringLiteral("btnMenu")));
}

void CMainFrame::OnMinimize(const QString&) {
    Minimize();
}

void CMainFrame::OnMaximize(const QString&) {
    Maximize();
    SetControlVisible(QStringLiteral("btnMax"), false);
    SetControlVisible(QStringLiteral("btnRestore"), true);
}

void CMainFrame::OnRestore(const QString&) {
    Restore();
    SetControlVisible(QStringLiteral("btnMax"), true);
    SetControlVisible(QStringLiteral("btnRestore"), false);
}

void CMainFrame::ShowMainMenu(CControlUI* anchor) {
    if (!anchor) {
        return;
    }
    const QRect r = anchor->GetPos();
    QPoint at(r.left() - 144, r.top() + r.height());
    if (QWidget* host = GetHostWidget()) {
        at = host->mapToGlobal(at);
    }
    CMenuWnd::Show(this, at);
}

void CMainFrame::OnChooseBook(const QString&) {
    AppSettings& s = context_.settings;
    if (!s.loggedIn) {
        const int answer = ShowMessageText(
            this, LoadMessageText(QStringLiteral("Login"), QStringLiteral("NoLogin")), 6);
        if (answer == 1) {
            LoginFromHome(QString());
        }
        return;
    }
    if (!s.chosenOnce) {
        s.chosenOnce = true;
        SetControlVisible(QStringLiteral("ClickChsBook"), false);
        WriteSettingInt(s, QStringLiteral("window"), QStringLiteral("ChsBook"), 1);
    }
    CChsBook chooser(s, context_.selection);
    chooser.openVoicePack = [&chooser, &s](const QString& bookId, const QString& volume,
                                           bool listening) {
        return RunVoicePackWindow(&chooser, bookId, volume, listening, s.userName);
    };
    chooser.Create(this, QString::fromUtf8(kCaption), WindowStyle::Dialog);
    chooser.CenterWindow();
    if (chooser.ShowModal() == 1) {
        UpdateContentTabs();
        const bool studyShown = currentPage_ == kStudy;
        SelectTab(kStudy);
        if (studyShown) {
            study_->Enter();  // the tab is already selected: no tab change enters it
        }
    }
}

void CMainFrame::LoginFromHome(const QString&) {
    if (!runLogin) {
        return;
    }
    QString name;
    if (runLogin(name) != 1) {
        return;
    }
    // The home page redraws itself for the new user once it exists.
    AppSettings& s = context_.settings;
    s.loggedIn = true;
    s.userName = name;
    context_.selection.LoadBookSelection(true, name);
    UpdateContentTabs();
    SetControlVisible(QStringLiteral("tabUser"), true);
}

void CMainFrame::OnUserCentre(const QString&) {
    // The user centre window opens here once it exists; its results 100 and 101 select the
    // study and the write tab.
}

void CMainFrame::OnExamTab(const QString&) {
    if (browser_ && browser_->LocationUrl().contains(QLatin1String("/testListPage.exam"))) {
        browser_->CallScript(QStringLiteral("reChooseExam"), {});
    }
}

void CMainFrame::OpenSettings(const QString&) {
    CSettingWnd settings(context_.settings, context_.registry);
    settings.Create(this, QStringLiteral("设置"), WindowStyle::Dialog);
    settings.CenterWindow();
    settings.ShowModal();
    if (settings.result == 1 && currentPage_ == kStudy) {
        StudyAction(QStringLiteral("returnS"));
    }
}

// ---- filled in by the subsystems that own these pages and windows ----

void CMainFrame::OpenOnlineSupport(const QString&) {}       // shell integration
void CMainFrame::PlayHomeVideo(const QString&) {}           // home page
void CMainFrame::ChooseUserPhoto(const QString&) {}         // home page
void CMainFrame::ScrollHomeVideos(const QString&) {}        // home page
void CMainFrame::OpenUserCentreFromHome(const QString&) {}  // home page / user centre
void CMainFrame::RegisterFromHome(const QString&) {}        // home page / registration
void CMainFrame::SignIn(const QString&) {}                  // home page daily sign-in
void CMainFrame::OpenTranslation(const QString&) {}         // translation window
void CMainFrame::ShowPointsHelp(const QString&) {}          // home page
void CMainFrame::OpenQuestionnaire(const QString&) {}       // web pages
void CMainFrame::OpenGoods(const QString&) {}               // web pages
void CMainFrame::OpenHardWordBook(const QString&) {}        // hard-word book window
void CMainFrame::LessonAction(const QString&) {}            // lesson page
void CMainFrame::StudyAction(const QString& name) {
    study_->Action(name);
}
void CMainFrame::PlaySentence(const QString&) {
    study_->PlaySentence();
}
void CMainFrame::PlayWordAmerican(const QString&) {
    study_->PlayWordAmerican();
}
void CMainFrame::WriteAction(const QString&) {}                      // write test
void CMainFrame::ShareResult(const QString&) {}                      // write test
void CMainFrame::ReplayLastWord(const QString&) {}                   // write and listening tests
void CMainFrame::DownloadVoicePack(const QString&) {}                // download windows
void CMainFrame::ListenAction(const QString&) {}                     // listening test
void CMainFrame::OpenFeedback() {}                                   // feedback dialog
void CMainFrame::ManualUpdateCheck() {}                              // updater
void CMainFrame::DrawHomePage() {}                                   // home page
void CMainFrame::PageOptionChanged(int page, const QString& name) {  // home, write, listen
    if (page == kStudy) {
        study_->OptionChanged(name);
    }
}
void CMainFrame::StudyWordListSelect(int index) {
    study_->ListSelect(index);
}
void CMainFrame::LessonListSelect(int) {}  // lesson page
bool CMainFrame::StudyKey(int key, bool editing) {
    return study_->Key(key, editing);
}
bool CMainFrame::WriteKey(int) {
    return false;
}  // write test
bool CMainFrame::ListenKey(int) {
    return false;
}  // listening test
void CMainFrame::PageTimer(int page, int id) {  // home, write, listen
    if (page == kStudy) {
        study_->Timer(id);
    }
}
void CMainFrame::PlayPendingSound() {
    // A word sound fetched by a worker: play the newest request that waited for a file, unless
    // the day-word window or the hard-word book is open.
    for (const char* cls : {"DayWordMainFrame", "HardWordMainFrame"}) {
        const WindowImplBase* w = WindowImplBase::FindWindowByClass(QLatin1String(cls));
        if (w != nullptr && w->IsWindowVisible()) {
            return;
        }
    }
    context_.sounds.PlayPending();
}
void CMainFrame::ReloadWordPicture() {
    study_->ReloadWordPicture();
}
void CMainFrame::StudyHardWordHotKey() {
    study_->HardWordHotKey();
}
void CMainFrame::UploadProgressBeforeExit() {}  // progress upload
void CMainFrame::ShowWhatsNew() {
    context_.pushes.ShowWhatsNew();
}

}  // namespace vobi
