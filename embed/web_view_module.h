#pragma once

// The web engine lives in a module of its own that is loaded the first time an embedded
// control needs a view. The engine's libraries are large; loading them with the program
// would make every start pay for them, also when no page or movie is ever shown.
//
// This header is all the controls know of the module: it names no engine type except as an
// opaque pointer, so nothing that includes it links the engine.

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtPlugin>

#include <functional>

class QWebEngineView;
class QWidget;

namespace vobi {

enum class WebLoadStatus { Succeeded, Stopped, Failed };
enum class ScriptWorld { Main, Application };

// What an embedded view reports to its owner. Every call happens on the UI thread; an unset
// function is skipped.
struct WebViewEvents {
    // Before a navigation of the document or of a frame; false refuses it.
    std::function<bool(const QUrl& url, bool mainFrame)> acceptNavigation;
    // A load of the document ended. `httpError`: the server answered with a status >= 400.
    std::function<void(const QUrl& url, WebLoadStatus status, bool httpError)> loadEnded;
    std::function<void(const QString& message, int line)> consoleMessage;
    // The page asks to enter (true) or leave full screen; false refuses.
    std::function<bool(bool enter)> fullScreenRequested;
};

struct WebViewSettings {
    bool fullScreenSupport = false;
    bool localContentCanAccessFileUrls = false;
    bool playbackWithoutGesture = false;
};

// One view with its page on the engine's default profile.
class EmbeddedWebView {
public:
    virtual ~EmbeddedWebView() = default;
    // The view widget, a child of the widget it was created for.
    virtual QWidget* Widget() const = 0;
    virtual QWebEngineView* View() const = 0;
    virtual void Load(const QUrl& url) = 0;
    virtual void SetHtml(const QString& html, const QUrl& baseUrl) = 0;
    virtual QUrl Url() const = 0;
    virtual void Reload() = 0;
    // Silent: script dialogs (alert, confirm, prompt) are refused without being shown.
    virtual void SetSilent(bool silent) = 0;
    // Runs `source` in the application world of every document and frame once it is ready;
    // replaces an earlier script of the same name.
    virtual void SetDocumentScript(const QString& name, const QString& source) = 0;
    // `done` receives the script's value (an empty value when the page goes first).
    virtual void RunScript(const QString& source, ScriptWorld world,
                           std::function<void(const QVariant&)> done = {}) = 0;
};

class WebViewModule {
public:
    virtual ~WebViewModule() = default;
    // Null when the engine cannot make a view.
    virtual EmbeddedWebView* CreateView(QWidget* parent, const WebViewSettings& settings,
                                        WebViewEvents events) = 0;
};

// The module file: next to the program, or in the program's module folder (the build's and
// the installed layout). Empty when it is not found.
QString WebViewModulePath();
bool WebViewModuleInstalled();
// Loads the module once; null, with a trace line, when it is missing or cannot be loaded.
WebViewModule* LoadWebViewModule();
// The module was loaded by this process.
bool WebViewModuleLoaded();
// What a page or movie area shows in place of what it cannot show: that the page cannot be
// opened, then `reason` (why, and what to do), in words a child's parent can act on.
QString UnavailableNotice(const QString& reason);
// The notice for an engine that is not there: why it could not start (after
// LoadWebViewModule failed) and what to do.
QString WebViewUnavailableNotice();
// Runs `ready` on the UI thread once the module has been loaded (soon after now when it
// already is): work that can wait for the engine without starting it.
void WhenWebViewModuleLoaded(std::function<void()> ready);

}  // namespace vobi

#define VOBI_WEB_VIEW_MODULE_IID "vobi.WebViewModule/1"
Q_DECLARE_INTERFACE(vobi::WebViewModule, VOBI_WEB_VIEW_MODULE_IID)
