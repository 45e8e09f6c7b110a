/*
 * Finds a plug-in library beside the program or in its module folder and loads it at most once per
 * process. The first LoadWebViewModule call settles the outcome for good. Later calls, and
 * WebViewModuleLoaded, only read the shared record, while WebViewModuleInstalled looks on the disk
 * each time.
 */
#include "ui/embed/web_view_module.h"

#include "platform/trace.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPluginLoader>

namespace vobi {
namespace {

constexpr auto kModuleFile = "libvobi_webview.so";

struct LoadedModule {
    bool tried = false;
    WebViewModule* module = nullptr;
};

LoadedModule& Loaded() {
    static LoadedModule loaded;
    return loaded;
}

}  // namespace

QString WebViewModulePath() {
    const QString programFolder = QCoreApplication::applicationDirPath();
    for (const QString& folder :
         {programFolder, programFolder + QStringLiteral("/" VOBI_MODULE_FOLDER)}) {
        const QFileInfo file(folder + u'/' + QLatin1String(kModuleFile));
        if (file.isFile()) {
            return file.canonicalFilePath();
        }
    }
    return {};
}

bool WebViewModuleInstalled() {
    return !WebViewModulePath().isEmpty();
}

WebViewModule* LoadWebViewModule() {
    LoadedModule& loaded = Loaded();
    if (loaded.tried) {
        return loaded.module;
    }
    // Set before the search, so a failure is remembered too: a library added later goes unnoticed
    // until the program restarts.
    loaded.tried = true;
    const QString path = WebViewModulePath();
    if (path.isEmpty()) {
        DebugTrace(QStringLiteral("web view module %s missing: embedded pages and movies are "
                                  "left out"),
                   kModuleFile);
        return nullptr;
    }
    // The loader stays alive and never unloads: views made by the module live until exit.
    auto* loader = new QPluginLoader(path, qApp);
    QObject* instance = loader->instance();
    // The cast gives null both when the library did not load and when its root object lacks the
    // WebViewModule interface.
    loaded.module = qobject_cast<WebViewModule*>(instance);
    if (!loaded.module) {
        DebugTrace(QStringLiteral("web view module %s cannot be loaded: %s"), path,
                   loader->errorString());
    }
    return loaded.module;
}

bool WebViewModuleLoaded() {
    return Loaded().module != nullptr;
}

}  // namespace vobi
