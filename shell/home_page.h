#pragma once

#include "account/account_replies.h"
#include "account/service_request.h"
#include "shell/page.h"

#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace vobi {

struct AppContext;

// The home tab ("tabHome", layout "Home.xml"): the child's figures (level, points, red
// flowers, sign-ins, rank), the daily sign-in, the two rankings, the keep-studying stars,
// the photo, the current book with the way back to it, and the rotating picture links. A
// visitor sees the rankings and an invitation to log in. Every service call runs on a
// worker; the page fills in when the answers arrive and falls back on the caches
// ("Leaderboard.dll", "info.dll") when the service cannot be reached.
class CHomePage : public CPage {
public:
    CHomePage(PageHost& host, AppContext& context);
    ~CHomePage() override;

    QStringList ClickNames() const override;
    void Attach() override;
    void Enter() override;
    void Leave() override;
    void Click(const QString& name) override;
    void OptionChanged(const QString& name) override;
    void Timer(int id) override;

    // Fetches and shows everything again.
    void Refresh();
    // True while a service call of the page waits.
    bool Busy() const;
    // The figures on show, for the automation interface.
    QJsonObject State() const;

    // ---- hooks set by the program (a hook left empty leaves its button without effect)
    // The user centre for the logged-in user with a page argument; returns its result.
    std::function<int(int page)> openUserCentre;
    // The registration window; true when an account was made.
    std::function<bool()> openRegister;
    // Asks for a picture file; empty when cancelled. The default is the open-file dialog.
    std::function<QString()> choosePhotoFile;
    // The questionnaire window for `user`; returns its result (1 when the survey was completed).
    std::function<int(const QString& user)> openQuestionnaire;
    // The goods window for `user` with the red flowers to spend.
    std::function<void(const QString& user, int redFlowers)> openGoods;
    // Opens an http(s) address outside the program. The default is the desktop's browser.
    std::function<void(const QString& url)> openUrl;
    // Called when a refresh has filled every figure (after the service answered).
    std::function<void()> refreshed;

    static constexpr int kAboutTimer = 0;
    static constexpr int kGroupTimer = 1;
    static constexpr int kGroupTimerMs = 20000;

private:
    struct Fetch;
    struct LinkGroup {
        QStringList images;
        QStringList names;
        QStringList urls;
    };

    bool Online() const;
    QString UserName() const;
    QString MissionLogFile() const;
    QString InfoFile() const;
    void StartFetch(int rankRefresh, bool staleCheck);
    void Apply(const Fetch& fetch, bool staleCheck);
    void ShowRanks(const QStringList& items, bool mine, bool log);
    void ShowRankNote();
    void FillRankLists(const QStringList& items, const QString& names, const QString& scores);
    void ShowUserInfo(int result, const UserVobiInfo& info, bool staleCheck);
    void ShowCachedInfo();
    void ShowLevel(int level);
    void ShowUserName();
    void ShowBookText();
    void ShowKeepLevel();
    void ShowPhoto();
    bool SignedToday() const;
    void SignIn();
    void AnswerQuestionnaire();
    void RewardQuestionnaire();
    void ChoosePhoto();
    void LoadLinks();
    void ShowGroup(int group);
    void OpenLink(const QString& name);
    void OpenUser(int page);
    void CountUsage();
    void SetText(const QString& name, const QString& text);

    PageHost& host_;
    AppContext& context_;
    ServiceRequest fetch_;
    ServiceRequest sign_;
    ServiceRequest invest_;
    QTimer usage_;
    // The figures on show.
    int level_ = 0;
    int redFlowers_ = 0;
    int rank_ = 0;
    int rankChange_ = 0;
    int userAmount_ = 0;
    int points_ = -1;
    int keepLevel_ = 0;
    bool questionnaireOpen_ = false;
    bool showRankChange_ = true;
    bool infoFromService_ = false;
    QString rankText_;
    QStringList allRanks_;
    QStringList myRanks_;
    bool ranksFetched_ = false;  // a ranking fetch has ended since the page was made
    std::vector<LinkGroup> groups_;
    int group_ = 0;
    int aboutTicks_ = 0;
    QSize photoSize_;
};

}  // namespace vobi
