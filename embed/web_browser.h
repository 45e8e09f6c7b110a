#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QWebEngineView;

namespace vobi {

class EmbeddedWebView;
enum class WebLoadStatus;

// One element of a click's path, from the clicked element up to the document.
struct ClickedElement {
    QString tag;  // upper case, e.g. "A", "P"
    QString id;
    QString name;  // the "name" attribute
};

// A rule applied by the page itself while the click happens: the first element of the path
// with this tag (and, when given, this name attribute and this id, both compared without
// regard to case) cancels the click.
struct ClickCancelRule {
    QString tag;
    QString name;
    QString id;
};

// What a hosting page learns from the browser. Every call happens on the UI thread.
class WebEventHandler {
public:
    virtual ~WebEventHandler() = default;
    // Before a navigation of the top-level document or a frame; true cancels it.
    virtual bool BeforeNavigate(const QUrl& url, bool topLevel) = 0;
    virtual void DocumentComplete(const QUrl& url, bool topLevel) = 0;
    virtual void NavigateError(const QUrl& url, bool topLevel) = 0;
    // A click in the document, after the page applied its cancel rules.
    virtual void Clicked(const QList<ClickedElement>& path, bool cancelled) = 0;
};

// The embedded web browser: a native web view created the first time a page is shown, so
// start-up does not pay for the engine. Until then, and when the web view module is missing
// or the engine cannot start, the control is empty and every call is skipped.
class WebBrowserControl : public QWidget {
    Q_OBJECT

public:
    explicit WebBrowserControl(QWidget* parent = nullptr);
    ~WebBrowserControl() override;

    void Navigate(const QString& address);
    QString LocationUrl() const;
    void Refresh();
    // Silent: script dialogs (alert, confirm, prompt) are not shown.
    void SetSilent(bool silent);
    bool IsSilent() const { return silent_; }
    void SetEventHandler(WebEventHandler* handler);
    void SetClickCancelRules(const QList<ClickCancelRule>& rules);

    // Calls the page's script function `name` with text arguments. The arguments are passed
    // as JSON strings, never pasted into the script. `done` receives whether the function
    // existed and returned without throwing, and its result as text.
    void CallScript(const QString& name, const QStringList& arguments,
                    std::function<void(bool ok, const QString& result)> done = {});

    // The engine's view, or nullptr before the first navigation.
    QWebEngineView* View() const;

    // The script run for CallScript (exposed for tests of the quoting).
    static QString ScriptCall(const QString& name, const QStringList& arguments);

signals:
    void loadFinished(bool ok);
    // A page was asked for but the web engine is missing or cannot start; `notice` says
    // why, for the area the page would have filled.
    void unavailable(const QString& notice);

private:
    bool EnsureView();
    void InstallClickRules();
    bool AcceptNavigation(const QUrl& url, bool mainFrame);
    void LoadEnded(const QUrl& url, WebLoadStatus status, bool httpError);
    void ConsoleMessage(const QString& message);

    EmbeddedWebView* web_ = nullptr;  // its widget is a child, created lazily
    QSet<QUrl> cancelled_;            // refused top-level navigations not yet reported ended
    WebEventHandler* handler_ = nullptr;
    QList<ClickCancelRule> rules_;
    bool silent_ = false;
    QString token_;
};

}  // namespace vobi
