#include "shell/home_page.h"

#include "account/home_rules.h"
#include "content/user_folder.h"
#include "learning/mission_log.h"
#include "learning/study_content.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/trace.h"
#include "settings/messages.h"
#include "shell/app_context.h"
#include "ui/list.h"
#include "ui/message_dlg.h"
#include "ui/window.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace vobi {

namespace {
const QString kRegistryKey = QStringLiteral("Software\\Vobi");
const QString kBoardFile = QStringLiteral("Leaderboard.dll");
constexpr int kRankRows = 10;
constexpr int kLinksPerGroup = 8;
// A child without a photo of their own gets the mascot in its place.
constexpr auto kNoPhoto = "file='mascot.svg' dest='20,20,120,120'";

QString HomepageFolder() {
    return UserDataPath(QStringLiteral("homepage"));
}

// A service with no ranked user yet sends ten items without a name.
bool NobodyRanked(const QStringList& items) {
    return !items.isEmpty() && std::all_of(items.begin(), items.end(), [](const QString& item) {
        return SplitRankItem(item).name.trimmed().isEmpty();
    });
}
}  // namespace

// What one round of service calls brought back.
struct CHomePage::Fetch {
    QStringList all;
    QStringList mine;
    int infoResult = 0;
    UserVobiInfo info;
};

CHomePage::CHomePage(PageHost& host, AppContext& context) : host_(host), context_(context) {
    choosePhotoFile = [this] {
        const QString folder = UserDataPath(QStringLiteral("head"));
        QDir().mkpath(folder);
        return QFileDialog::getOpenFileName(
            host_.Window().GetHostWidget(), QStringLiteral("选择一张图片(支持jpg,png,gif,bmp格式)"),
            folder, QStringLiteral("图片格式(*.jpg,*.png,*.gif,*.bmp) (*.jpg *.png *.gif *.bmp)"));
    };
    openUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    usage_.setInterval(60000);
    QObject::connect(&usage_, &QTimer::timeout, [this] { CountUsage(); });
}

CHomePage::~CHomePage() = default;

QStringList CHomePage::ClickNames() const {
    QStringList names = {
        QStringLiteral("HomeLogin"),       QStringLiteral("HomeSetting"),
        QStringLiteral("HomeMyBook"),      QStringLiteral("HomeTranslate"),
        QStringLiteral("HomeSign"),        QStringLiteral("ChsPhoto"),
        QStringLiteral("BtnVideoLeft"),    QStringLiteral("BtnVideoRight"),
        QStringLiteral("BtnAboutScore"),   QStringLiteral("HomeUser"),
        QStringLiteral("HomeGetScore"),    QStringLiteral("HomeRegister"),
        QStringLiteral("HomeContinue"),    QStringLiteral("tabUser"),
        QStringLiteral("BtnHomeQuestion"), QStringLiteral("HomeGoods"),
    };
    for (int i = 1; i <= kLinksPerGroup; ++i) {
        names << QStringLiteral("video%1").arg(i);
    }
    return names;
}

void CHomePage::Attach() {
    // The first run is the start of the keep-studying count.
    if (!context_.registry.ReadBinary(RegistryRoot::CurrentUser, kRegistryKey,
                                      QStringLiteral("InstallTime"))) {
        const qint64 now = context_.clock().toSecsSinceEpoch();
        context_.registry.WriteBinary(RegistryRoot::CurrentUser, kRegistryKey,
                                      QStringLiteral("InstallTime"),
                                      QByteArray(reinterpret_cast<const char*>(&now), sizeof now));
    }
    usage_.start();
}

void CHomePage::CountUsage() {
    RegistryStore& r = context_.registry;
    const uint32_t minutes =
        r.ReadDword(RegistryRoot::CurrentUser, kRegistryKey, QStringLiteral("KeepTick"))
            .value_or(0);
    r.WriteDword(RegistryRoot::CurrentUser, kRegistryKey, QStringLiteral("KeepTick"), minutes + 1);
}

void CHomePage::Enter() {
    Refresh();
}

void CHomePage::Leave() {
    WindowImplBase& w = host_.Window();
    w.KillTimer(kAboutTimer);
    w.KillTimer(kGroupTimer);
}

bool CHomePage::Online() const {
    return context_.settings.loggedIn && !context_.settings.userName.isEmpty();
}

QString CHomePage::UserName() const {
    return context_.settings.userName;
}

QString CHomePage::MissionLogFile() const {
    return MissionLog::ForUser(UserName()).file();
}

QString CHomePage::InfoFile() const {
    const QString folder = UserFolderPath(UserName());
    return folder.isEmpty() ? QString() : folder + QStringLiteral("info.dll");
}

bool CHomePage::Busy() const {
    return fetch_.Busy() || sign_.Busy() || invest_.Busy();
}

void CHomePage::SetText(const QString& name, const QString& text) {
    host_.Window().SetControlText(name, text);
}

void CHomePage::Refresh() {
    WindowImplBase& w = host_.Window();
    w.SetControlVisible(QStringLiteral("RankAll"), true);
    w.SetControlVisible(QStringLiteral("RankMy"), false);
    const bool online = Online();
    for (const char* name : {"yonghu", "ScoreInfo", "AllRank", "MyRank"}) {
        w.SetControlVisible(QLatin1String(name), online);
    }
    for (const char* name : {"youke", "UserRank"}) {
        w.SetControlVisible(QLatin1String(name), !online);
    }
    ShowBookText();
    if (online) {
        w.SetCheck(QStringLiteral("AllRank"), true);
        ShowUserName();
        ShowPhoto();
        ShowKeepLevel();
    }
    LoadLinks();
    StartFetch(0, true);
}

void CHomePage::StartFetch(int rankRefresh, bool staleCheck) {
    const QString user = UserName();
    const bool online = Online();
    auto client = context_.accountClient;
    fetch_.Start(
        [client, user, online, rankRefresh] {
            Fetch f;
            client().GetRedFlowerRank(user, rankRefresh, f.all);
            if (online) {
                client().GetUserRedFlowerRank(user, f.mine);
                f.infoResult = client().GetUserVobiInfo(user, f.info);
            }
            return f;
        },
        [this, staleCheck](const Fetch& f) { Apply(f, staleCheck); });
}

void CHomePage::Apply(const Fetch& fetch, bool staleCheck) {
    ShowRanks(fetch.all, false, true);
    if (Online()) {
        ShowRanks(fetch.mine, true, false);
        ShowUserInfo(fetch.infoResult, fetch.info, staleCheck);
    }
    ranksFetched_ = true;
    ShowRankNote();
    if (!fetch_.Busy() && refreshed) {
        refreshed();
    }
}

void CHomePage::ShowRanks(const QStringList& items, bool mine, bool log) {
    const QString file = UserDataPath(kBoardFile);
    const QString section = mine ? QStringLiteral("MyLeaderboard") : QStringLiteral("Leaderboard");
    const QString names = mine ? QStringLiteral("Mylist") : QStringLiteral("Userlist");
    const QString scores = mine ? QStringLiteral("MyScorelist") : QStringLiteral("Scorelist");
    QStringList& kept = mine ? myRanks_ : allRanks_;
    kept.clear();
    if (items.isEmpty()) {
        if (log) {
            AppendLog(QStringLiteral("总排行榜获取失败,开始读取缓存"));
        }
        const auto pairs = GetProfileSection(file, section);
        QStringList cached;
        for (int i = 1; i <= kRankRows; ++i) {
            const QString key = QString::number(i);
            const auto it = std::find_if(pairs.begin(), pairs.end(),
                                         [&key](const auto& p) { return p.first == key; });
            if (it == pairs.end()) {
                break;
            }
            cached << it->second;
        }
        if (cached.size() < kRankRows) {
            if (log) {
                AppendLog(QStringLiteral("总排行榜缓存获取失败,不绘制"));
            }
            return;
        }
        if (log) {
            AppendLog(QStringLiteral("总排行榜缓存获取成功,开始绘制"));
        }
        kept = cached;
        FillRankLists(cached, names, scores);
        if (log) {
            AppendLog(QStringLiteral("总排行榜缓存绘制成功"));
        }
        return;
    }
    if (log) {
        AppendLog(QStringLiteral("总排行榜获取成功,开始绘制"));
    }
    // One write for the whole list: a cache is never half old, half new.
    QList<std::pair<QString, QString>> entries;
    for (int i = 0; i < items.size(); ++i) {
        entries.append({QString::number(i + 1), items.at(i)});
    }
    WriteProfileStrings(file, section, entries);
    kept = items;
    FillRankLists(items, names, scores);
    if (log) {
        AppendLog(QStringLiteral("总排行榜绘制成功"));
    }
}

void CHomePage::FillRankLists(const QStringList& items, const QString& names,
                              const QString& scores) {
    WindowImplBase& w = host_.Window();
    auto* nameList = w.FindControl<CListUI>(names);
    auto* scoreList = w.FindControl<CListUI>(scores);
    if (!nameList || !scoreList) {
        return;
    }
    nameList->RemoveAll();
    scoreList->RemoveAll();
    if (NobodyRanked(items)) {
        return;  // ten empty rows would only push the note's space into scroll bars
    }
    for (const QString& item : items) {
        const RankEntry entry = SplitRankItem(item);
        for (auto [list, text] :
             {std::pair{nameList, entry.name}, std::pair{scoreList, entry.score}}) {
            auto* label = new CListLabelElementUI;
            label->SetFixedHeight(33);
            label->SetText(text);
            list->Add(label);
        }
    }
}

bool CHomePage::SignedToday() const {
    return MissionLog(MissionLogFile())
        .IsDone(QStringLiteral("Sign"), MissionLog::DateKey(context_.clock().date()));
}

void CHomePage::ShowUserInfo(int result, const UserVobiInfo& info, bool staleCheck) {
    WindowImplBase& w = host_.Window();
    level_ = redFlowers_ = rank_ = rankChange_ = userAmount_ = 0;
    questionnaireOpen_ = false;
    ShowBookText();
    ShowKeepLevel();
    infoFromService_ = result == 1;
    if (result != 1) {
        ShowCachedInfo();
        return;
    }
    level_ = info.level;
    redFlowers_ = info.redFlowerScore;
    rank_ = info.rank;
    rankChange_ = info.rankChange;
    userAmount_ = info.userAmount;
    points_ = info.score;
    questionnaireOpen_ = info.questionnaireOpen;
    const QString file = InfoFile();
    if (!file.isEmpty()) {
        const std::pair<const char*, int> values[] = {
            {"Level", info.level},     {"FlowerScore", info.redFlowerScore},
            {"FlowerRank", info.rank}, {"FlowerRankChange", info.rankChange},
            {"Score", info.score},     {"SignCount", info.signCount},
        };
        for (const auto& [key, value] : values) {
            WriteProfileInt(file, QStringLiteral("Info"), QLatin1String(key), value);
        }
    }
    ShowLevel(level_);
    ShowUserName();
    w.SetControlVisible(QStringLiteral("HomeGoods"),
                        GetProfileInt(HomepageFolder() + QStringLiteral("/cfg.ini"),
                                      QStringLiteral("main"), QStringLiteral("goods"), 0) == 1);
    SetText(QStringLiteral("HomeScore"), QString::number(info.score));
    w.SetControlVisible(QStringLiteral("BtnHomeQuestion"), questionnaireOpen_);
    SetText(QStringLiteral("SignDay"), QStringLiteral("%1天").arg(info.signCount));
    w.SetControlEnabled(QStringLiteral("HomeSign"), !SignedToday() && !sign_.Busy());
    SetText(QStringLiteral("flower"), QString::number(redFlowers_));
    SetText(QStringLiteral("Rank"), QString::number(rank_));
    const auto percent = RankPercent(rank_, userAmount_);
    rankText_ = percent ? RankMessage(*percent) : QString();
    w.SetControlVisible(QStringLiteral("RankInfo"), percent.has_value());
    if (percent) {
        SetText(QStringLiteral("RankInfo"), rankText_);
    }
    const QString change = RankChangeText(rankChange_);
    SetText(QStringLiteral("UpAndDown"), change);
    if (showRankChange_ && !change.isEmpty()) {
        context_.pushes.ShowPushMessage(change);
        showRankChange_ = false;
    }
    if (staleCheck && IsRankingStale(rank_, allRanks_, redFlowers_)) {
        StartFetch(1, false);
    }
}

void CHomePage::ShowCachedInfo() {
    WindowImplBase& w = host_.Window();
    const QString file = InfoFile();
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        for (const char* name : {"flower", "Rank", "HomeScore", "SignDay"}) {
            SetText(QLatin1String(name), QStringLiteral("?"));
        }
        points_ = -1;
        SetText(QStringLiteral("UpAndDown"), QString());
        w.SetControlEnabled(QStringLiteral("HomeSign"), false);
        return;
    }
    const QString section = QStringLiteral("Info");
    level_ = GetProfileInt(file, section, QStringLiteral("Level"), 0);
    ShowLevel(level_);
    ShowUserName();
    SetText(QStringLiteral("flower"),
            GetProfileString(file, section, QStringLiteral("FlowerScore")));
    SetText(QStringLiteral("Rank"), GetProfileString(file, section, QStringLiteral("FlowerRank")));
    SetText(QStringLiteral("HomeScore"), GetProfileString(file, section, QStringLiteral("Score")));
    SetText(QStringLiteral("SignDay"),
            GetProfileString(file, section, QStringLiteral("SignCount")));
    redFlowers_ = GetProfileInt(file, section, QStringLiteral("FlowerScore"), 0);
    rank_ = GetProfileInt(file, section, QStringLiteral("FlowerRank"), 0);
    points_ = GetProfileInt(file, section, QStringLiteral("Score"), -1);
    rankChange_ = GetProfileInt(file, section, QStringLiteral("FlowerRankChange"), 0);
    const QString change = RankChangeText(rankChange_);
    SetText(QStringLiteral("UpAndDown"), change);
    if (showRankChange_ && !change.isEmpty()) {
        context_.pushes.ShowPushMessage(change);
        showRankChange_ = false;
    }
    w.SetControlEnabled(QStringLiteral("HomeSign"), !SignedToday() && !sign_.Busy());
}

void CHomePage::ShowLevel(int level) {
    if (CControlUI* c = host_.Window().FindControl(QStringLiteral("HomeLevel"))) {
        c->SetBkImage(LevelBackground(level));
        c->SetToolTip(LevelTooltip(level));
    }
}

void CHomePage::ShowUserName() {
    WindowImplBase& w = host_.Window();
    CControlUI* name = w.FindControl(QStringLiteral("HomeUserName"));
    if (!name) {
        return;
    }
    name->SetText(UserName());
    const QFontMetrics metrics(w.GetManager().GetFont(name->GetFont()));
    name->SetFixedWidth(metrics.horizontalAdvance(UserName()) + 10);
}

void CHomePage::ShowBookText() {
    WindowImplBase& w = host_.Window();
    CControlUI* book = w.FindControl(QStringLiteral("HomeStudyBook"));
    if (!book) {
        return;
    }
    const QString text = context_.selection.HasChosenBook() ? UnitTitle(context_.selection, false)
                                                            : QStringLiteral("还没有选课本");
    book->SetText(text);
    const QFontMetrics metrics(w.GetManager().GetFont(book->GetFont()));
    book->SetFixedWidth(std::min(metrics.horizontalAdvance(text) + 110, 560));
}

void CHomePage::ShowKeepLevel() {
    const RegistryStore& r = context_.registry;
    std::optional<qint64> install;
    if (const auto bytes =
            r.ReadBinary(RegistryRoot::CurrentUser, kRegistryKey, QStringLiteral("InstallTime"));
        bytes && bytes->size() == sizeof(qint64)) {
        qint64 value = 0;
        std::memcpy(&value, bytes->constData(), sizeof value);
        install = value;
    }
    const qint64 minutes =
        r.ReadDword(RegistryRoot::CurrentUser, kRegistryKey, QStringLiteral("KeepTick"))
            .value_or(0);
    keepLevel_ = KeepLevel(install, context_.clock().toSecsSinceEpoch(), minutes);
    if (CControlUI* c = host_.Window().FindControl(QStringLiteral("UseKeepLevel"))) {
        c->SetBkImage(KeepLevelBackground(keepLevel_));
    }
}

void CHomePage::ShowPhoto() {
    CControlUI* photo = host_.Window().FindControl(QStringLiteral("UserPhoto"));
    if (!photo) {
        return;
    }
    const QString path = GetProfileString(UserCountFilePath(UserName()), QStringLiteral("User"),
                                          QStringLiteral("Photo"));
    photoSize_ = QSize();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        photo->SetBkImage(QLatin1String(kNoPhoto));
        return;
    }
    photoSize_ = QImageReader(path).size();
    photo->SetBkImage(PhotoBackground(path, photoSize_));
}

void CHomePage::ChoosePhoto() {
    if (!Online() || !choosePhotoFile) {
        return;
    }
    const QString chosen = choosePhotoFile();
    if (chosen.isEmpty()) {
        return;
    }
    WindowImplBase& w = host_.Window();
    const QFileInfo info(chosen);
    if (!info.exists()) {
        ShowMessageText(&w, QStringLiteral("选择失败\n失败原因：选择的文件不存在。"));
        return;
    }
    const QString folder = UserDataPath(QStringLiteral("head"));
    QString target = folder + u'/' + info.fileName();
    if (!(QFileInfo::exists(target) &&
          QFileInfo(target).canonicalFilePath() == info.canonicalFilePath())) {
        if (!HasImageExtension(info.fileName())) {
            ShowMessageText(&w, QStringLiteral("选择失败\n失败原因：选择的文件不是图像文件。"));
            return;
        }
        target = FreePhotoPath(folder, info.fileName(),
                               [](const QString& p) { return QFileInfo::exists(p); });
        QImage image(chosen);
        if (image.isNull()) {
            DebugTrace(QStringLiteral("photo cannot be read: %s"), chosen);
            return;
        }
        const QSize size = ThumbnailSize(image.size());
        if (size != image.size()) {
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        QDir().mkpath(folder);
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || !image.save(&out, "PNG") || !out.commit()) {
            DebugTrace(QStringLiteral("photo cannot be saved: %s"), target);
            return;
        }
    }
    const QString countFile = UserCountFilePath(UserName());
    QDir().mkpath(QFileInfo(countFile).absolutePath());
    WriteProfileString(countFile, QStringLiteral("User"), QStringLiteral("Photo"), target);
    ShowPhoto();
}

void CHomePage::SignIn() {
    if (!Online() || sign_.Busy()) {
        return;
    }
    WindowImplBase& w = host_.Window();
    w.SetControlEnabled(QStringLiteral("HomeSign"), false);
    auto client = context_.accountClient;
    const QString user = UserName();
    struct Outcome {
        int result = 0;
        int points = 0;
        QString message;
    };
    sign_.Start(
        [client, user] {
            CAccountClient c = client();
            Outcome o;
            o.result = c.OperBeiScore(user, QStringLiteral("sign"), &o.points);
            o.message = c.message();
            return o;
        },
        [this](const Outcome& o) {
            WindowImplBase& win = host_.Window();
            if (o.result != 1) {
                ShowMessageText(&win,
                                o.message.isEmpty() ? CAccountClient::kGenericMessage : o.message);
                win.SetControlEnabled(QStringLiteral("HomeSign"), true);
                return;
            }
            MissionLog(MissionLogFile())
                .MarkDone(QStringLiteral("Sign"), MissionLog::DateKey(context_.clock().date()));
            win.SetControlEnabled(QStringLiteral("HomeSign"), false);
            if (o.points > 0) {
                context_.pushes.ShowPushMessage(
                    LoadMessageText(QStringLiteral("Misson"), QStringLiteral("SignPush"))
                        .replace(QLatin1String("%d"), QString::number(o.points)));
            } else {
                ShowMessageText(&win,
                                LoadMessageText(QStringLiteral("Misson"), QStringLiteral("Sign2")));
            }
            StartFetch(0, false);
        });
}

void CHomePage::AnswerQuestionnaire() {
    if (!Online() || !openQuestionnaire || invest_.Busy()) {
        return;
    }
    if (openQuestionnaire(UserName()) == 1) {
        RewardQuestionnaire();
    }
}

void CHomePage::RewardQuestionnaire() {
    auto client = context_.accountClient;
    const QString user = UserName();
    struct Outcome {
        int result = 0;
        int points = 0;
    };
    invest_.Start(
        [client, user] {
            Outcome o;
            o.result = client().OperBeiScore(user, QStringLiteral("invest"), &o.points);
            return o;
        },
        [this](const Outcome& o) {
            if (o.result == 1 && o.points > 0) {
                ShowMessageText(&host_.Window(),
                                LoadMessageText(QStringLiteral("Misson"), QStringLiteral("Invest"))
                                    .replace(QLatin1String("%d"), QString::number(o.points)));
            }
            // The figures (and whether the questionnaire is still open) come from the service.
            StartFetch(0, false);
        });
}

void CHomePage::LoadLinks() {
    groups_.clear();
    const QString folder = HomepageFolder();
    const int count = GetProfileInt(folder + QStringLiteral("/cfg.ini"), QStringLiteral("main"),
                                    QStringLiteral("GroupCount"), 0);
    for (int g = 1; g <= std::min(count, 100); ++g) {
        const QString file = folder + QStringLiteral("/group%1.ini").arg(g);
        LinkGroup group;
        for (int i = 1; i <= kLinksPerGroup; ++i) {
            const QString section = QStringLiteral("Item%1").arg(i);
            const QString image = GetProfileString(file, section, QStringLiteral("image"));
            group.images << (image.isEmpty() ? QString() : folder + u'/' + image);
            group.names << GetProfileString(file, section, QStringLiteral("Name"));
            group.urls << GetProfileString(file, section, QStringLiteral("url"));
        }
        groups_.push_back(group);
    }
    host_.Window().SetControlVisible(QStringLiteral("HomeLinks"), !groups_.empty());
    if (groups_.empty()) {
        return;
    }
    ShowGroup(0);
    host_.Window().SetTimer(kGroupTimer, kGroupTimerMs);
}

void CHomePage::ShowGroup(int group) {
    if (groups_.empty()) {
        return;
    }
    group_ = group % static_cast<int>(groups_.size());
    const LinkGroup& g = groups_.at(static_cast<std::size_t>(group_));
    for (int i = 0; i < kLinksPerGroup; ++i) {
        CControlUI* c = host_.Window().FindControl(QStringLiteral("video%1").arg(i + 1));
        if (!c) {
            continue;
        }
        c->SetBkImage(g.images.at(i).isEmpty()
                          ? QString()
                          : QStringLiteral("restype='fullpath' file='%1' dest='0,0,150,100'")
                                .arg(g.images.at(i)));
        c->SetText(g.names.at(i));
        c->SetToolTip(g.urls.at(i));
    }
}

void CHomePage::OpenLink(const QString& name) {
    CControlUI* c = host_.Window().FindControl(name);
    if (!c || !openUrl) {
        return;
    }
    // The addresses come from a downloaded package: only web addresses leave the program.
    const QUrl url(c->GetToolTip(), QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") &&
        !url.host().isEmpty()) {
        openUrl(url.toString());
    } else if (!c->GetToolTip().isEmpty()) {
        DebugTrace(QStringLiteral("picture link refused: %1"), c->GetToolTip());
    }
}

void CHomePage::OpenUser(int page) {
    if (!Online()) {
        if (host_.Login()) {
            Refresh();
        }
        return;
    }
    if (!openUserCentre) {
        return;
    }
    const int result = openUserCentre(page);
    if (result == 100) {
        host_.SelectTab(PageHost::kStudy);
    } else if (result == 101) {
        host_.SelectTab(PageHost::kWrite);
    } else if (host_.CurrentTab() == PageHost::kHome) {
        Refresh();
    }
}

void CHomePage::Click(const QString& name) {
    WindowImplBase& w = host_.Window();
    if (name == QLatin1String("HomeLogin")) {
        if (host_.Login()) {
            host_.SelectTab(PageHost::kHome);
            Refresh();
        }
    } else if (name == QLatin1String("HomeRegister")) {
        if (openRegister && openRegister() && host_.Login()) {
            Refresh();
        }
    } else if (name == QLatin1String("HomeSetting")) {
        host_.OpenSettings();
    } else if (name == QLatin1String("HomeMyBook")) {
        host_.OpenHardWordBook();
    } else if (name == QLatin1String("HomeTranslate")) {
        host_.OpenTranslation();
    } else if (name == QLatin1String("HomeSign")) {
        SignIn();
    } else if (name == QLatin1String("ChsPhoto")) {
        ChoosePhoto();
    } else if (name == QLatin1String("BtnVideoLeft") || name == QLatin1String("BtnVideoRight")) {
        ShowGroup(group_ + 1);
        if (!groups_.empty()) {
            w.SetTimer(kGroupTimer, kGroupTimerMs);
        }
    } else if (name.startsWith(QLatin1String("video"))) {
        OpenLink(name);
    } else if (name == QLatin1String("BtnAboutScore")) {
        w.SetControlVisible(QStringLiteral("AboutScore"), true);
        aboutTicks_ = 0;
        w.SetTimer(kAboutTimer, 1000);
    } else if (name == QLatin1String("HomeUser") || name == QLatin1String("tabUser")) {
        OpenUser(-1);
    } else if (name == QLatin1String("HomeGetScore")) {
        OpenUser(0);
    } else if (name == QLatin1String("HomeContinue")) {
        host_.SelectTab(PageHost::kStudy);
    } else if (name == QLatin1String("BtnHomeQuestion")) {
        AnswerQuestionnaire();
    } else if (name == QLatin1String("HomeGoods")) {
        if (openGoods) {
            openGoods(UserName(), std::max(redFlowers_, 0));
        }
    }
}

void CHomePage::OptionChanged(const QString& name) {
    WindowImplBase& w = host_.Window();
    if (name == QLatin1String("AllRank") && w.GetCheck(name)) {
        w.SetControlVisible(QStringLiteral("RankAll"), true);
        w.SetControlVisible(QStringLiteral("RankMy"), false);
    } else if (name == QLatin1String("MyRank") && w.GetCheck(name)) {
        w.SetControlVisible(QStringLiteral("RankAll"), false);
        w.SetControlVisible(QStringLiteral("RankMy"), true);
    }
    ShowRankNote();
}

// A ranking that neither the service nor the kept copy could fill says so instead of leaving
// the panel blank.
void CHomePage::ShowRankNote() {
    WindowImplBase& w = host_.Window();
    const bool mine = Online() && w.GetCheck(QStringLiteral("MyRank"));
    const QStringList& ranks = mine ? myRanks_ : allRanks_;
    // Without a name to show, the panel says why rather than staying blank.
    const bool nobodyYet = NobodyRanked(ranks);
    w.SetControlText(QStringLiteral("RankNote"),
                     nobodyYet ? QStringLiteral("还没有小朋友上榜，\n快去学单词得小红花吧！")
                               : QStringLiteral("排行榜暂时看不到，稍后再来吧！"));
    w.SetControlVisible(QStringLiteral("RankNote"),
                        ranksFetched_ && (ranks.isEmpty() || nobodyYet));
}

void CHomePage::Timer(int id) {
    WindowImplBase& w = host_.Window();
    if (id == kAboutTimer) {
        if (++aboutTicks_ >= 5) {
            w.SetControlVisible(QStringLiteral("AboutScore"), false);
            w.KillTimer(kAboutTimer);
        }
    } else if (id == kGroupTimer) {
        ShowGroup(group_ + 1);
    }
}

QJsonObject CHomePage::State() const {
    const WindowImplBase& w = host_.Window();
    QJsonArray all;
    for (const QString& item : allRanks_) {
        all.append(item);
    }
    return QJsonObject{
        {QStringLiteral("points"), w.GetControlText(QStringLiteral("HomeScore"))},
        {QStringLiteral("redFlowers"), w.GetControlText(QStringLiteral("flower"))},
        {QStringLiteral("rank"), w.GetControlText(QStringLiteral("Rank"))},
        {QStringLiteral("level"), level_},
        {QStringLiteral("rankText"),
         w.IsControlVisible(QStringLiteral("RankInfo")) ? rankText_ : QString()},
        {QStringLiteral("signedToday"), Online() && SignedToday()},
        {QStringLiteral("signEnabled"), w.IsControlEnabled(QStringLiteral("HomeSign"))},
        {QStringLiteral("questionnaire"), w.IsControlVisible(QStringLiteral("BtnHomeQuestion"))},
        {QStringLiteral("stars"), keepLevel_},
        {QStringLiteral("pictureGroup"), groups_.empty() ? -1 : group_},
        {QStringLiteral("ranks"), all},
        {QStringLiteral("rankNote"), w.IsControlVisible(QStringLiteral("RankNote"))},
        {QStringLiteral("busy"), Busy()},
        {QStringLiteral("online"), infoFromService_},
    };
}

}  // namespace vobi
