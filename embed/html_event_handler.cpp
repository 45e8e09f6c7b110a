/*
 * Links the pages in the embedded browser with the program: certain addresses, failed loads and
 * clicks on known elements become calls of the functions in actions_, and a function that was not
 * given is skipped. Connect installs this object as the browser's event handler together with the
 * click rules. A failed page is replaced by a local error page, while its address waits in
 * lastFailed_ until the retry link on that page leads through Clicked to Retry.
 */
#include "embed/html_event_handler.h"

#include "account/service_url.h"
#include "content/user_folder.h"
#include "platform/paths.h"
#include "platform/trace.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace vobi {
namespace {

constexpr auto kExamListPath = "/testListPage.exam";
constexpr auto kQqLoginPath = "/qqLogin.qq";
constexpr auto kSurveyCompletePath = "/wjx/join/complete.aspx?q=";
constexpr const char* kLoginSuccessPaths[] = {
    "/loginSuccess.do?type=qqlogin",
    "/loginSuccess.do?type=bindqq",
    "/loginSuccess.do?type=reg",
};

// The page shown instead of a page that could not be loaded. Its retry link is handled by
// the program, not followed.
constexpr auto kErrorPage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>网络不给力</title>
<style>
html,body{margin:0;height:100%;font-family:"Noto Sans CJK SC",sans-serif;background:#FFFBF0;color:#3D4A5C}
.box{position:absolute;left:50%;top:50%;transform:translate(-50%,-50%);text-align:center}
.face{font-size:64px;line-height:1}
h1{font-size:24px;margin:16px 0 8px}
p{font-size:16px;color:#7A8699;margin:0 0 22px}
a#iLantor_Retry{display:inline-block;padding:10px 34px;border-radius:22px;background:#FF9F1C;
  color:#fff;font-size:18px;font-weight:bold;text-decoration:none}
a#iLantor_Retry:hover{background:#FFB347}
</style></head>
<body><div class="box">
<div class="face">☁️</div>
<h1>哎呀，页面没有打开</h1>
<p>请检查一下网络，然后再试一次吧。</p>
<a id="iLantor_Retry" href="#">再试一次</a>
</div></body></html>
)HTML";

// The path constants begin with a slash, so "base//" must become "base" first; a doubled slash
// would make the address comparisons fail.
QString Trimmed(QString base) {
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    return base;
}

// Such addresses open no page, so their failure must not replace the page on show with the error
// page.
bool IsScriptOrMail(const QString& address) {
    return address.contains(QLatin1String("mailto:"), Qt::CaseInsensitive) ||
           address.contains(QLatin1String("javascript:"), Qt::CaseInsensitive);
}

}  // namespace

// An empty service base selects the account service, and an empty survey base falls back to the
// service base. The fallback reads serviceBase_, so that member has to be declared before
// surveyBase_: members are initialised in order of declaration.
CHtmlEventHandler::CHtmlEventHandler(Actions actions, QString serviceBase, QString surveyBase)
    : actions_(std::move(actions)),
      serviceBase_(Trimmed(serviceBase.isEmpty() ? ServiceBaseUrl(ServiceKind::Account)
                                                 : std::move(serviceBase))),
      surveyBase_(Trimmed(surveyBase.isEmpty() ? serviceBase_ : std::move(surveyBase))) {}

// Without this the browser would keep a pointer to a deleted handler.
CHtmlEventHandler::~CHtmlEventHandler() {
    Disconnect();
}

QString CHtmlEventHandler::ExamListAddress() const {
    return serviceBase_ + QLatin1String(kExamListPath);
}

QString CHtmlEventHandler::QqLoginAddress() const {
    return serviceBase_ + QLatin1String(kQqLoginPath);
}

// Written once and then left alone: an existing file is not overwritten, so a changed kErrorPage
// does not reach a folder that already has one. QSaveFile puts the file in place only on commit,
// so a failed write leaves no half page. The path is returned even then.
QString CHtmlEventHandler::ErrorPage() {
    const QString path = UserDataPath(QStringLiteral("error.html"));
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(kErrorPage) < 0 || !file.commit()) {
            DebugTrace(QStringLiteral("error page %s could not be written"), path);
        }
    }
    return path;
}

// One browser at a time: the previous one is released first, so its events no longer arrive here.
// A null browser just disconnects.
void CHtmlEventHandler::Connect(WebBrowserControl* browser) {
    Disconnect();
    browser_ = browser;
    if (!browser_) {
        return;
    }
    browser_->SetSilent(true);
    browser_->SetEventHandler(this);
    UpdateClickRules();
}

void CHtmlEventHandler::Disconnect() {
    if (browser_) {
        browser_->SetEventHandler(nullptr);
        // The rules go together with the handler; left behind, they would cancel clicks that
        // nobody acts on any more.
        browser_->SetClickCancelRules({});
    }
    browser_ = nullptr;
}

// The visitor rule reflects the moment of this call, whereas Clicked asks isVisitor at each click.
// Call this again after a login or logout, or the page keeps cancelling, or not cancelling, by the
// old state.
void CHtmlEventHandler::UpdateClickRules() {
    if (!browser_) {
        return;
    }
    // The program's links do their work in the program; a visitor's click on an exam item is
    // stopped in the page, before the page's own script can follow it.
    QList<ClickCancelRule> rules = {{QStringLiteral("A"), {}, QStringLiteral("iLantor_Retry")},
                                    {QStringLiteral("A"), {}, QStringLiteral("getScoreBtn")}};
    if (actions_.isVisitor && actions_.isVisitor()) {
        rules.append({QStringLiteral("P"), QStringLiteral("testListItem"), {}});
    }
    browser_->SetClickCancelRules(rules);
}

void CHtmlEventHandler::CallScript(const QString& name, const QStringList& arguments,
                                   std::function<void(bool, const QString&)> done) {
    if (!browser_) {
        // The callback is still answered, at once and with false, so a caller waiting for it is
        // not left hanging.
        if (done) {
            done(false, QString());
        }
        return;
    }
    browser_->CallScript(name, arguments, std::move(done));
}

// Needs a login success address under the given base and a "username=" in it. That marker has 9
// characters, and everything after it is the name: "type=reg&username=anna" gives "anna". The name
// must therefore come last; "username=anna&x=1" gives "anna&x=1", which the name check rejects for
// its "=".
QString CHtmlEventHandler::QqLoginUserName(const QString& address, const QString& serviceBase) {
    const QString base = Trimmed(serviceBase);
    bool success = false;
    for (const char* path : kLoginSuccessPaths) {
        success = success || address.startsWith(base + QLatin1String(path));
    }
    const qsizetype at = address.indexOf(QLatin1String("username="));
    if (!success || at < 0) {
        return {};
    }
    // The name as it stands in the address; it becomes a folder and INI section name, so it
    // must pass the check a typed name passes.
    const QString name = address.mid(at + 9);
    return IsValidUserFolderName(name) ? name : QString();
}

bool CHtmlEventHandler::BeforeNavigate(const QUrl& url, bool topLevel) {
    // The encoded form is compared and passed on, so a Chinese name arrives as percent escapes.
    const QString address = url.toString(QUrl::FullyEncoded);
    for (const char* path : kLoginSuccessPaths) {
        if (address.startsWith(serviceBase_ + QLatin1String(path))) {
            const QString name = QqLoginUserName(address, serviceBase_);
            if (name.isEmpty()) {
                DebugTrace(QStringLiteral("QQ login success address without a usable name"));
            } else if (actions_.qqLoginSucceeded) {
                actions_.qqLoginSucceeded(name);
            }
            // Answered with true even when the name was unusable, so the success address is
            // treated as handled either way. A completed survey below is only reported and leaves
            // the answer false.
            return true;
        }
    }
    if (address.startsWith(surveyBase_ + QLatin1String(kSurveyCompletePath)) &&
        actions_.questionnaireCompleted) {
        actions_.questionnaireCompleted();
    }
    static_cast<void>(topLevel);  // the click listener follows each document by itself
    return false;
}

void CHtmlEventHandler::DocumentComplete(const QUrl&, bool) {}

void CHtmlEventHandler::NavigateError(const QUrl& url, bool topLevel) {
    const QString address = url.toString();
    // A frame that fails inside a page leaves the page standing; only a failed main page is
    // replaced.
    if (!topLevel || IsScriptOrMail(address) || !browser_) {
        return;
    }
    const QString errorPage = ErrorPage();
    if (url.isLocalFile() && QFileInfo(url.toLocalFile()) == QFileInfo(errorPage)) {
        return;  // the error page itself: never a loop
    }
    // Stored before the browser moves on, because Retry has no other record of the address once
    // the error page is showing.
    lastFailed_ = address;
    DebugTrace(QStringLiteral("page %s failed; showing the error page"), address);
    browser_->Navigate(errorPage);
}

// An exam list address goes back to the program, query included, while a login address is loaded
// in the browser again. If nothing has failed yet, the empty address matches neither and nothing
// happens.
void CHtmlEventHandler::Retry() {
    const QString address = lastFailed_;
    if (address.startsWith(ExamListAddress())) {
        if (actions_.openExamAddress) {
            actions_.openExamAddress(address);
        }
    } else if (address.startsWith(QqLoginAddress()) && browser_) {
        browser_->Navigate(address.size() < 5 ? QqLoginAddress() : address);
    }
    // Other addresses are not retried.
}

// Searches the path in order and stops at the first element it knows, so one click causes at most
// one action. Tags must be in upper case; ids and names match in any case.
void CHtmlEventHandler::Clicked(const QList<ClickedElement>& path, bool cancelled) {
    static_cast<void>(cancelled);
    for (const ClickedElement& element : path) {
        if (element.tag == QLatin1String("A") && !element.id.isEmpty()) {
            if (element.id.compare(QLatin1String("iLantor_Retry"), Qt::CaseInsensitive) == 0) {
                Retry();
                return;
            }
            if (element.id.compare(QLatin1String("getScoreBtn"), Qt::CaseInsensitive) == 0) {
                if (actions_.showEarnPoints) {
                    actions_.showEarnPoints();
                }
                return;
            }
        }
        // For a logged-in user the condition fails, the search goes on, and the exam item's click
        // is left to the page.
        if (element.tag == QLatin1String("P") &&
            element.name.compare(QLatin1String("testListItem"), Qt::CaseInsensitive) == 0 &&
            actions_.isVisitor && actions_.isVisitor()) {
            if (actions_.askVisitorToLogin) {
                actions_.askVisitorToLogin();
            }
            return;
        }
    }
}

}  // namespace vobi
