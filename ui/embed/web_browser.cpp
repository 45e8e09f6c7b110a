/*
 * Shows web pages in a view that is created at the first Navigate, and reports navigation, load
 * results and clicks to a WebEventHandler. Settings made earlier wait in the control's members,
 * and EnsureView copies them to the BrowserPage. Clicks take a longer path: a script injected into
 * the documents compares the clicked elements with the cancel rules and writes a console line that
 * starts with token_, which BrowserPage recognises, parses and passes to the handler. CallScript
 * goes the other way, running a function of the page and returning its result through a callback.
 */
#include "ui/embed/web_browser.h"

#include "platform/trace.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace vobi {
namespace {

constexpr auto kClickScriptName = "vobi-click-rules";

QString RulesJson(const QList<ClickCancelRule>& rules) {
    QJsonArray array;
    for (const ClickCancelRule& rule : rules) {
        // The tag is put in upper case because the script compares it exactly with upper-case tag
        // names. The name stays as given, since the script lowers both sides.
        array.append(QJsonObject{{"tag", rule.tag.toUpper()}, {"name", rule.name}});
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Runs in an isolated script world, so the page's own scripts can neither see the token
// nor change the rules. Reports each click with the element path through the console.
QString ClickScript(const QString& token, const QList<ClickCancelRule>& rules) {
    // The rules are assigned before the hooked test, so a second run in the same document renews
    // them without adding a second listener. The listener runs in the capture phase, ahead of
    // handlers on the elements themselves. With the rule tag "a", name "help", a click on a B
    // inside an A named "Help" gives the path B, A and so on; B fails, A matches, and the click is
    // cancelled. An empty rule name matches on the tag alone. Clicks that are not cancelled are
    // reported too.
    return QStringLiteral(R"JS(
(function () {
  window.__vobiRules = %2;
  if (window.__vobiClickHooked) return;
  window.__vobiClickHooked = true;
  document.addEventListener('click', function (ev) {
    var path = [];
    for (var el = ev.target; el && el.nodeType === 1; el = el.parentElement) {
      path.push({tag: el.tagName.toUpperCase(), id: el.id || '',
                 name: el.getAttribute('name') || ''});
    }
    var cancelled = false;
    for (var i = 0; i < path.length && !cancelled; ++i) {
      for (var j = 0; j < window.__vobiRules.length; ++j) {
        var rule = window.__vobiRules[j];
        if (path[i].tag === rule.tag &&
            (!rule.name || path[i].name.toLowerCase() === rule.name.toLowerCase())) {
          cancelled = true;
          break;
        }
      }
    }
    if (cancelled) { ev.preventDefault(); ev.stopPropagation(); }
    console.log('%1' + JSON.stringify({path: path, cancelled: cancelled}));
  }, true);
})();
)JS")
        .arg(token, RulesJson(rules));
}

}  // namespace

// The page: navigation decisions, silent script dialogs and the click channel.
class BrowserPage : public QWebEnginePage {
public:
    BrowserPage(WebBrowserControl* owner, QWebEngineProfile* profile)
        : QWebEnginePage(profile, owner), owner_(owner) {}

    WebEventHandler* handler = nullptr;
    bool silent = false;
    QString token;
    QSet<QUrl> cancelled;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (handler && handler->BeforeNavigate(url, isMainFrame)) {
            // Only refused main-frame addresses are remembered, for the loadingChanged handler to
            // tell a refusal from a failed load. A refused subframe leaves the result of the main
            // document alone.
            if (isMainFrame) {
                cancelled.insert(url);
            }
            return false;
        }
        return true;
    }

    void javaScriptAlert(const QUrl& origin, const QString& text) override {
        if (!silent) {
            QWebEnginePage::javaScriptAlert(origin, text);
        }
    }
    bool javaScriptConfirm(const QUrl& origin, const QString& text) override {
        // In silent mode the page gets the answer of a user who pressed Cancel; a prompt likewise
        // leaves its result untouched.
        return silent ? false : QWebEnginePage::javaScriptConfirm(origin, text);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& text, const QString& value,
                          QString* result) override {
        return silent ? false : QWebEnginePage::javaScriptPrompt(origin, text, value, result);
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        // Ordinary console output of the page ends here. The empty-token test is needed because
        // every string starts with an empty one.
        if (token.isEmpty() || !message.startsWith(token)) {
            return;
        }
        const QJsonObject event =
            QJsonDocument::fromJson(message.mid(token.size()).toUtf8()).object();
        QList<ClickedElement> path;
        for (const QJsonValue& item : event.value("path").toArray()) {
            const QJsonObject e = item.toObject();
            path.append(
                {e.value("tag").toString(), e.value("id").toString(), e.value("name").toString()});
        }
        if (handler) {
            handler->Clicked(path, event.value("cancelled").toBool());
        }
    }

private:
    WebBrowserControl* owner_;
};

WebBrowserControl::WebBrowserControl(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // 64 random bits written as 16 hex digits, padded with zeros. The text has no quotes, so it
    // fits into the script's string literal as it is.
    token_ = QStringLiteral("vobi-%1:")
                 .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

WebBrowserControl::~WebBrowserControl() {
    // The page goes before the view and the profile it uses.
    if (view_) {
        view_->setPage(nullptr);
    }
    delete page_;
}

bool WebBrowserControl::EnsureView() {
    if (view_) {
        return true;
    }
    view_ = new QWebEngineView(this);
    page_ = new BrowserPage(this, QWebEngineProfile::defaultProfile());
    page_->handler = handler_;
    page_->silent = silent_;
    page_->token = token_;
    view_->setPage(page_);
    layout()->addWidget(view_);
    InstallClickRules();
    connect(
        page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
            if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
                return;
            }
            const QUrl url = info.url();
            // remove() also takes the address out of the set, so a later load of the same address
            // is reported normally.
            const bool wasCancelled = page_->cancelled.remove(url);
            const bool httpError =
                info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain &&
                info.errorCode() >= 400;
            const bool ok = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
            // A server's error page can load successfully and still be an error: success with HTTP
            // status 404 makes ok and httpError both true, so NavigateError is called and
            // loadFinished carries false. A load that was merely stopped reaches neither handler
            // call but still emits loadFinished(false).
            if (handler_ && !wasCancelled) {
                if (ok && !httpError) {
                    handler_->DocumentComplete(url, true);
                } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus || httpError) {
                    handler_->NavigateError(url, true);
                }
            }
            emit loadFinished(ok && !httpError);
        });
    return true;
}

// Does nothing before the page exists; EnsureView calls it again once there is one, with the rules
// stored by then.
void WebBrowserControl::InstallClickRules() {
    if (!page_) {
        return;
    }
    QWebEngineScriptCollection& scripts = page_->scripts();
    // The collection can hold several scripts of one name, so the old one is removed first;
    // otherwise both would run in new documents.
    for (const QWebEngineScript& old : scripts.find(QLatin1String(kClickScriptName))) {
        scripts.remove(old);
    }
    QWebEngineScript script;
    script.setName(QLatin1String(kClickScriptName));
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(ClickScript(token_, rules_));
    scripts.insert(script);
    // The document already shown takes the new rules at once.
    page_->runJavaScript(QStringLiteral("if (window.__vobiClickHooked) window.__vobiRules = %1;")
                             .arg(RulesJson(rules_)),
                         QWebEngineScript::ApplicationWorld);
}

void WebBrowserControl::Navigate(const QString& address) {
    if (!EnsureView()) {
        return;
    }
    QUrl url = QUrl::fromUserInput(address);
    // An absolute path overrides the guess made by fromUserInput and becomes a file address,
    // whether or not the file exists.
    if (QFileInfo(address).isAbsolute()) {
        url = QUrl::fromLocalFile(address);
    }
    view_->load(url);
}

QString WebBrowserControl::LocationUrl() const {
    return view_ ? view_->url().toString() : QString();
}

void WebBrowserControl::Refresh() {
    if (view_) {
        view_->reload();
    }
}

void WebBrowserControl::SetSilent(bool silent) {
    silent_ = silent;
    if (page_) {
        page_->silent = silent;
    }
}

// The handler is not owned: it must outlive its use here or be replaced with null, which the
// callers check for. It is stored twice because load results go through handler_ and the page's
// own events through its copy.
void WebBrowserControl::SetEventHandler(WebEventHandler* handler) {
    handler_ = handler;
    if (page_) {
        page_->handler = handler;
    }
}

void WebBrowserControl::SetClickCancelRules(const QList<ClickCancelRule>& rules) {
    rules_ = rules;
    InstallClickRules();
}

QString WebBrowserControl::ScriptCall(const QString& name, const QStringList& arguments) {
    // The name is wrapped in an array because a QJsonDocument holds an array or an object, not a
    // bare string. The name "go" becomes ["go"], and the script reads it back with [0].
    const QString nameJson =
        QString::fromUtf8(QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact));
    const QString argsJson = QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact));
    // Both values are filled in by one arg call, so a "%2" inside the name is not taken for a
    // placeholder. The name is looked up as a single property of window, so "a.b" does not reach a
    // function inside an object. The arguments arrive as strings.
    return QStringLiteral(R"JS(
(function () {
  var f = window[%1[0]];
  if (typeof f !== 'function') return {ok: false, result: 'no such function'};
  try {
    var r = f.apply(window, %2);
    return {ok: true, result: r === undefined || r === null ? '' : String(r)};
  } catch (e) {
    return {ok: false, result: String(e), thrown: true};
  }
})()
)JS")
        .arg(nameJson, argsJson);
}

void WebBrowserControl::CallScript(const QString& name, const QStringList& arguments,
                                   std::function<void(bool, const QString&)> done) {
    // With no page, done runs before CallScript returns; otherwise it runs later, when the script
    // has answered.
    if (!page_) {
        if (done) {
            done(false, QString());
        }
        return;
    }
    // Functions defined by the page exist only in the main world, unlike the click script, which
    // lives in the application world.
    page_->runJavaScript(ScriptCall(name, arguments), QWebEngineScript::MainWorld,
                         [done](const QVariant& value) {
                             const QVariantMap reply = value.toMap();
                             if (reply.value("thrown").toBool()) {
                                 AppendLog(QStringLiteral("Type=%d File=%s Line=%d"), 5,
                                           "web_browser.cpp", __LINE__);
                             }
                             if (done) {
                                 done(reply.value("ok").toBool(), reply.value("result").toString());
                             }
                         });
}

}  // namespace vobi
