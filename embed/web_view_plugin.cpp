// The web view module: embedded views on the web engine. Built as a loadable module and
// linked with nothing of the program but Qt, so it shares the program's Qt and nothing else.
#include "embed/web_view_module.h"

#include <QObject>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace vobi {
namespace {

// Passes the engine's virtual hooks on to the owner's functions. It is needed because navigation
// requests, script dialogs and console output can only be intercepted by overriding
// QWebEnginePage.
class EventPage : public QWebEnginePage {
public:
    // Keeps a reference to the events, not a copy, so they must outlive the page. The default
    // profile is shared, so pages of different views see the same cookies.
    EventPage(const WebViewEvents& events, QObject* parent)
        : QWebEnginePage(QWebEngineProfile::defaultProfile(), parent), events_(events) {}

    bool silent = false;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        // With no function set, every navigation goes ahead.
        return !events_.acceptNavigation || events_.acceptNavigation(url, isMainFrame);
    }

    void javaScriptAlert(const QUrl& origin, const QString& text) override {
        if (!silent) {
            QWebEnginePage::javaScriptAlert(origin, text);
        }
    }
    bool javaScriptConfirm(const QUrl& origin, const QString& text) override {
        // False is what the script would get from a Cancel button, so a silent page carries on as
        // if the user had declined.
        return silent ? false : QWebEnginePage::javaScriptConfirm(origin, text);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& text, const QString& value,
                          QString* result) override {
        // When silent, result is left untouched and the script receives null, as for a cancelled
        // prompt.
        return silent ? false : QWebEnginePage::javaScriptPrompt(origin, text, value, result);
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                  const QString&) override {
        if (events_.consoleMessage) {
            events_.consoleMessage(message, line);
        }
    }

private:
    const WebViewEvents& events_;
};

// Owns the view widget and its page, and the events the page refers to. The widget also has a Qt
// parent, which would delete it as a child; an EngineView must therefore be deleted before that
// parent, or its destructor would delete the widget a second time.
class EngineView : public EmbeddedWebView {
public:
    EngineView(QWidget* parent, const WebViewSettings& settings, WebViewEvents events)
        : events_(std::move(events)) {
        view_ = new QWebEngineView(parent);
        // Created without a parent, so the destructor alone decides when the page goes.
        page_ = new EventPage(events_, nullptr);
        QWebEngineSettings* s = page_->settings();
        s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, settings.fullScreenSupport);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls,
                        settings.localContentCanAccessFileUrls);
        // The engine's attribute has the opposite sense of the setting: playbackWithoutGesture =
        // false turns the gesture requirement on.
        s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture,
                        !settings.playbackWithoutGesture);
        // With page_ as the context object, both connections end with the page. A full-screen
        // request must be answered either way; with no function set it is rejected.
        QObject::connect(page_, &QWebEnginePage::fullScreenRequested, page_,
                         [this](QWebEngineFullScreenRequest request) {
                             if (events_.fullScreenRequested &&
                                 events_.fullScreenRequested(request.toggleOn())) {
                                 request.accept();
                             } else {
                                 request.reject();
                             }
                         });
        QObject::connect(page_, &QWebEnginePage::loadingChanged, page_,
                         [this](const QWebEngineLoadingInfo& info) { LoadingChanged(info); });
        // Attached last, once settings and connections are in place, so no load can start without
        // them.
        view_->setPage(page_);
    }

    ~EngineView() override {
        // The page goes before the view and the profile it uses.
        view_->setPage(nullptr);
        // Deleted in the destructor's body, while events_ still exists; members are destroyed only
        // afterwards.
        delete page_;
        delete view_;
    }

    QWidget* Widget() const override { return view_; }
    QWebEngineView* View() const override { return view_; }
    void Load(const QUrl& url) override { view_->load(url); }
    void SetHtml(const QString& html, const QUrl& baseUrl) override {
        page_->setHtml(html, baseUrl);
    }
    QUrl Url() const override { return view_->url(); }
    void Reload() override { view_->reload(); }
    void SetSilent(bool silent) override { page_->silent = silent; }

    void SetDocumentScript(const QString& name, const QString& source) override {
        QWebEngineScriptCollection& scripts = page_->scripts();
        // The collection can hold several scripts of one name, so earlier ones are removed first;
        // otherwise old and new would both run. find returns a list of its own, which makes
        // removing inside the loop valid.
        for (const QWebEngineScript& old : scripts.find(name)) {
            scripts.remove(old);
        }
        QWebEngineScript script;
        script.setName(name);
        script.setInjectionPoint(QWebEngineScript::DocumentReady);
        // Must be the world that RunScript uses for ScriptWorld::Application, or later calls would
        // not see the variables this script sets.
        script.setWorldId(QWebEngineScript::ApplicationWorld);
        // Frames get the script as well, so clicks inside an embedded frame are caught too.
        script.setRunsOnSubFrames(true);
        script.setSourceCode(source);
        scripts.insert(script);
    }

    void RunScript(const QString& source, ScriptWorld world,
                   std::function<void(const QVariant&)> done) override {
        const quint32 worldId = world == ScriptWorld::Application
                                    ? QWebEngineScript::ApplicationWorld
                                    : QWebEngineScript::MainWorld;
        page_->runJavaScript(source, worldId, done);
    }

private:
    void LoadingChanged(const QWebEngineLoadingInfo& info) {
        // The signal also fires when a load starts; the owner hears of ends only.
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus || !events_.loadEnded) {
            return;
        }
        // Error codes are numbered per domain, so the domain is checked along with the value. A
        // 404 answer sets httpError; a refused connection does not and shows up as Failed alone.
        const bool httpError = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain &&
                               info.errorCode() >= 400;
        // Stopped is what remains when the load neither succeeded nor failed.
        WebLoadStatus status = WebLoadStatus::Stopped;
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
            status = WebLoadStatus::Succeeded;
        } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
            status = WebLoadStatus::Failed;
        }
        events_.loadEnded(info.url(), status, httpError);
    }

    // page_ holds a reference to this member, so it has to stay in place for as long as the page
    // exists.
    WebViewEvents events_;
    QWebEngineView* view_ = nullptr;
    EventPage* page_ = nullptr;
};

}  // namespace

// The plugin's root object: QPluginLoader creates it, and the program's qobject_cast finds the
// interface through the IID declared here, which must match the one in the shared header.
class WebViewPlugin : public QObject, public WebViewModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VOBI_WEB_VIEW_MODULE_IID)
    Q_INTERFACES(vobi::WebViewModule)

public:
    EmbeddedWebView* CreateView(QWidget* parent, const WebViewSettings& settings,
                                WebViewEvents events) override {
        // The caller owns the result and deletes it through the virtual destructor. That code
        // lives in this module, so the module has to stay loaded while a view exists.
        return new EngineView(parent, settings, std::move(events));
    }
};

}  // namespace vobi

#include "web_view_plugin.moc"
