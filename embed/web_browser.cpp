/*
 * Wraps a web view that is created on the first navigation and turns its callbacks into calls on
 * one event handler. Settings made before then are stored, and EnsureView replays them into the
 * new view. Click rules travel into the page as a script; the page applies them itself and reports
 * each click through the console, where ConsoleMessage picks out the lines that carry this
 * control's token. A refused top-level navigation is remembered from AcceptNavigation until
 * LoadEnded, so its failed end is not reported as an error.
 */
#include "embed/web_browser.h"

#include "embed/web_view_module.h"
#include "platform/trace.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace vobi {
namespace {

constexpr auto kClickScriptName = "vobi-click-rules";

// The tag is upper-cased because the script compares tags exactly against an upper-cased tagName;
// name and id go out unchanged, as the script lowers both sides itself. A rule with tag "a" and id
// "x" becomes [{"id":"x","name":"","tag":"A"}].
QString RulesJson(const QList<ClickCancelRule>& rules) {
    QJsonArray array;
    for (const ClickCancelRule& rule : rules) {
        array.append(
            QJsonObject{{"tag", rule.tag.toUpper()}, {"name", rule.name}, {"id", rule.id}});
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Runs in an isolated script world, so the page's own scripts can neither see the token
// nor change the rules. Reports each click with the element path through the console.
QString ClickScript(const QString& token, const QList<ClickCancelRule>& rules) {
    // Run again in the same document, the script only swaps the rules: the hooked flag stops a
    // second listener, which would report each click twice. An empty name or id in a rule matches
    // any element. With a rule for "A" alone, a click on a SPAN inside a link gives the path SPAN,
    // A, ... and is cancelled at the second element. The listener sits in the capture phase, so
    // stopPropagation keeps a cancelled click from handlers further down. Both placeholders are
    // filled in one pass, so a "%1" inside a rule stays text.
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
            (!rule.name || path[i].name.toLowerCase() === rule.name.toLowerCase()) &&
            (!rule.id || path[i].id.toLowerCase() === rule.id.toLowerCase())) {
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

WebBrowserControl::WebBrowserControl(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Padded to 16 hex digits, so the prefix has a fixed length: the number 255 gives
    // "vobi-00000000000000ff:".
    token_ = QStringLiteral("vobi-%1:")
                 .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

WebBrowserControl::~WebBrowserControl() {
    // The view object is no QObject, so Qt's child clean-up would free its widget but not the
    // object. It has to go here, before QWidget's destructor deletes the children, because it
    // deletes that widget itself.
    delete web_;
}

QWebEngineView* WebBrowserControl::View() const {
    return web_ ? web_->View() : nullptr;
}

// On failure web_ stays null, so the next Navigate tries again and emits the notice again; a
// module that failed to load is not retried, as LoadWebViewModule remembers its first result.
bool WebBrowserControl::EnsureView() {
    if (web_) {
        return true;
    }
    WebViewModule* module = LoadWebViewModule();
    if (!module) {
        emit unavailable(WebViewUnavailableNotice());
        return false;
    }
    WebViewEvents events;
    events.acceptNavigation = [this](const QUrl& url, bool mainFrame) {
        return AcceptNavigation(url, mainFrame);
    };
    events.loadEnded = [this](const QUrl& url, WebLoadStatus status, bool httpError) {
        LoadEnded(url, status, httpError);
    };
    events.consoleMessage = [this](const QString& message, int) { ConsoleMessage(message); };
    web_ = module->CreateView(this, WebViewSettings{}, std::move(events));
    if (!web_) {
        emit unavailable(WebViewUnavailableNotice());
        return false;
    }
    // Both settings go in before Navigate loads anything, so the first document already has them.
    // InstallClickRules does nothing while web_ is null and must come after the assignment.
    web_->SetSilent(silent_);
    layout()->addWidget(web_->Widget());
    InstallClickRules();
    return true;
}

// The two sides use opposite signs: BeforeNavigate returns true to cancel, while the view expects
// false for a refusal. Only main-frame addresses are remembered, since LoadEnded hears of document
// loads only and a frame's entry could later swallow a real failure of the same address.
bool WebBrowserControl::AcceptNavigation(const QUrl& url, bool mainFrame) {
    if (handler_ && handler_->BeforeNavigate(url, mainFrame)) {
        if (mainFrame) {
            cancelled_.insert(url);
        }
        return false;
    }
    return true;
}

void WebBrowserControl::LoadEnded(const QUrl& url, WebLoadStatus status, bool httpError) {
    // A refused navigation still ends as a failed load; it was already answered.
    const bool wasCancelled = cancelled_.remove(url);
    // A page answered with 404 goes to NavigateError even if the engine counts the load as
    // succeeded. A stopped load without an HTTP error reaches neither handler call, yet
    // loadFinished(false) is still emitted.
    const bool ok = status == WebLoadStatus::Succeeded;
    if (handler_ && !wasCancelled) {
        if (ok && !httpError) {
            handler_->DocumentComplete(url, true);
        } else if (status == WebLoadStatus::Failed || httpError) {
            handler_->NavigateError(url, true);
        }
    }
    emit loadFinished(ok && !httpError);
}

// Click reports come through the console, marked with this control's token.
void WebBrowserControl::ConsoleMessage(const QString& message) {
    if (token_.isEmpty() || !message.startsWith(token_)) {
        return;
    }
    // Text that does not parse gives an empty object, and so an empty path with cancelled false.
    const QJsonObject event = QJsonDocument::fromJson(message.mid(token_.size()).toUtf8()).object();
    QList<ClickedElement> path;
    for (const QJsonValue& item : event.value("path").toArray()) {
        const QJsonObject e = item.toObject();
        path.append(
            {e.value("tag").toString(), e.value("id").toString(), e.value("name").toString()});
    }
    if (handler_) {
        handler_->Clicked(path, event.value("cancelled").toBool());
    }
}

void WebBrowserControl::InstallClickRules() {
    if (!web_) {
        return;
    }
    // The stored script serves documents loaded from now on. The direct call after it must use the
    // application world too, because the rules and the hooked flag live in that world's window.
    web_->SetDocumentScript(QLatin1String(kClickScriptName), ClickScript(token_, rules_));
    // The document already shown takes the new rules at once.
    web_->RunScript(QStringLiteral("if (window.__vobiClickHooked) window.__vobiRules = %1;")
                        .arg(RulesJson(rules_)),
                    ScriptWorld::Application);
}

void WebBrowserControl::Navigate(const QString& address) {
    if (!EnsureView()) {
        return;
    }
    QUrl url = QUrl::fromUserInput(address);
    // An absolute path is taken as a file name, whatever fromUserInput made of it: "/tmp/a.html"
    // loads as a local file.
    if (QFileInfo(address).isAbsolute()) {
        url = QUrl::fromLocalFile(address);
    }
    web_->Load(url);
}

QString WebBrowserControl::LocationUrl() const {
    return web_ ? web_->Url().toString() : QString();
}

void WebBrowserControl::Refresh() {
    if (web_) {
        web_->Reload();
    }
}

void WebBrowserControl::SetSilent(bool silent) {
    silent_ = silent;
    if (web_) {
        web_->SetSilent(silent);
    }
}

// The handler is not owned. Whoever sets it must pass nullptr or another handler before destroying
// it.
void WebBrowserControl::SetEventHandler(WebEventHandler* handler) {
    handler_ = handler;
}

void WebBrowserControl::SetClickCancelRules(const QList<ClickCancelRule>& rules) {
    rules_ = rules;
    InstallClickRules();
}

QString WebBrowserControl::ScriptCall(const QString& name, const QStringList& arguments) {
    // The name is wrapped in a one-element array to get it quoted as JSON, and the script takes
    // element 0 again. It is looked up as a single property of window, so "a.b" does not reach a
    // function b inside an object a.
    const QString nameJson =
        QString::fromUtf8(QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact));
    const QString argsJson = QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact));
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
    // Without a view, done runs at once, inside this call; otherwise it runs later, when the
    // script's value arrives. Callers have to cope with both.
    if (!web_) {
        if (done) {
            done(false, QString());
        }
        return;
    }
    // The main world is where the page's own functions live. The callback captures done but not
    // this, so a late reply touches no member of the control. An empty value reads as ok = false
    // with an empty result.
    web_->RunScript(ScriptCall(name, arguments), ScriptWorld::Main, [done](const QVariant& value) {
        const QVariantMap reply = value.toMap();
        if (reply.value("thrown").toBool()) {
            AppendLog(QStringLiteral("Type=%d File=%s Line=%d"), 5, "web_browser.cpp", __LINE__);
        }
        if (done) {
            done(reply.value("ok").toBool(), reply.value("result").toString());
        }
    });
}

}  // namespace vobi
