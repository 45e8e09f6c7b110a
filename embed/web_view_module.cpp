#include "embed/web_view_module.h"

#include "platform/paths.h"
#include "platform/trace.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QTimer>

#include <utility>
#include <vector>

#include <unistd.h>

// Qt GUI's shared context: QGuiApplication makes it at start when Qt::AA_ShareOpenGLContexts is
// set, and the web engine draws through it. Exported by Qt GUI, declared in no public header.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace vobi {
namespace {

constexpr auto kModuleFile = "libvobi_webview.so";

struct LoadedModule {
    bool tried = false;
    WebViewModule* module = nullptr;
    QString problem;  // why it is not loaded, for the notice
    std::vector<std::function<void()>> waiting;
};

void RunWaiting(LoadedModule& loaded) {
    for (auto& ready : std::exchange(loaded.waiting, {})) {
        QTimer::singleShot(0, qApp, std::move(ready));
    }
}

LoadedModule& Loaded() {
    static LoadedModule loaded;
    return loaded;
}

// The context that Qt::AA_ShareOpenGLContexts makes at start, made now. On X11 a context loads
// the OpenGL driver (tens of megabytes and milliseconds), so the program leaves it to the first
// page or movie instead of setting the attribute before QApplication exists.
void EnsureSharedGraphicsContext() {
    if (QOpenGLContext::globalShareContext()) {
        return;
    }
    auto* context = new QOpenGLContext(qApp);
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create()) {
        DebugTrace(QStringLiteral("no OpenGL context: web pages are drawn without it"));
    }
    qt_gl_set_global_share_context(context);
    QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
}

}  // namespace

QString WebViewModulePath() {
    return FindModuleFile(QLatin1String(kModuleFile));
}

bool WebViewModuleInstalled() {
    return !WebViewModulePath().isEmpty();
}

WebViewModule* LoadWebViewModule() {
    LoadedModule& loaded = Loaded();
    if (loaded.tried) {
        return loaded.module;
    }
    loaded.tried = true;
    const QString path = WebViewModulePath();
    if (path.isEmpty()) {
        DebugTrace(QStringLiteral("web view module %s missing: embedded pages and movies are "
                                  "left out"),
                   kModuleFile);
        loaded.problem = QStringLiteral("没有找到网页组件，请重新安装本软件。");
        return nullptr;
    }
    // Started as root with its sandbox on, the web engine ends the whole process; as root it
    // runs only when its sandbox was switched off on purpose.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        DebugTrace(
            QStringLiteral("web view module left out: the web engine does not run as root "
                           "with its sandbox (set QTWEBENGINE_DISABLE_SANDBOX=1 to run "
                           "it without)"));
        loaded.problem = QStringLiteral(
            "网页组件不能以 root 身份启动（设置 QTWEBENGINE_DISABLE_SANDBOX=1 "
            "后可以）。");
        return nullptr;
    }
    EnsureSharedGraphicsContext();
    // The loader stays alive and never unloads: views made by the module live until exit.
    auto* loader = new QPluginLoader(path, qApp);
    QObject* instance = loader->instance();
    loaded.module = qobject_cast<WebViewModule*>(instance);
    if (!loaded.module) {
        DebugTrace(QStringLiteral("web view module %s cannot be loaded: %s"), path,
                   loader->errorString());
        loaded.problem = QStringLiteral("网页组件启动不了，请重新安装本软件。");
    } else {
        RunWaiting(loaded);
    }
    return loaded.module;
}

void WhenWebViewModuleLoaded(std::function<void()> ready) {
    LoadedModule& loaded = Loaded();
    loaded.waiting.push_back(std::move(ready));
    if (loaded.module) {
        RunWaiting(loaded);
    }
}

bool WebViewModuleLoaded() {
    return Loaded().module != nullptr;
}

QString UnavailableNotice(const QString& reason) {
    return QStringLiteral("这一页现在打不开。\n") + reason;
}

QString WebViewUnavailableNotice() {
    const QString& problem = Loaded().problem;
    return UnavailableNotice(
        problem.isEmpty() ? QStringLiteral("网页组件启动不了，请重新安装本软件。") : problem);
}

}  // namespace vobi
