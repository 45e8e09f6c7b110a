/*
 * Works out the program's folders and builds file paths below them. InitAppFolders takes the
 * options gathered by FolderOptionsFromCommandLine, fills a Folders value and stores it in one
 * process-wide object, which the accessors and path builders read. Until it has run they see empty
 * folders, so DataPath("x") would give "/x". The shared object has no lock, so initialization has
 * to finish before other threads ask for paths.
 */
#include "platform/paths.h"

#include "platform/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace vobi {
namespace {

constexpr auto kProductFolder = "LantorVobi";

struct Folders {
    QString application;
    QString appData;
    QString data;
    QString config;
    bool useAppData = false;
};

Folders& State() {
    // Constructed on first use, so it does not depend on the order of static initialization.
    static Folders folders;
    return folders;
}

QString Clean(const QString& path) {
    // An empty path stays empty; QDir would otherwise take it for the current directory.
    return path.isEmpty() ? QString() : QDir::cleanPath(QDir(path).absolutePath());
}

QString ExecutableFolder() {
    // applicationDirPath needs the application object. Before one exists, the kernel's link to the
    // running executable gives the folder.
    if (QCoreApplication::instance()) {
        return QCoreApplication::applicationDirPath();
    }
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString DefaultApplicationFolder() {
    const QString exe = ExecutableFolder();
    const QString installed = Clean(exe + QStringLiteral("/../share/vobi"));
    // The folder alone is not enough; language.ini has to be in it. A program in /opt/v/bin looks
    // for /opt/v/share/vobi/language.ini.
    if (QFileInfo::exists(installed + QStringLiteral("/language.ini"))) {
        return installed;
    }
    return Clean(exe + QStringLiteral("/../content/app"));
}

QString XdgFolder(const char* variable, const QString& fallbackBelowHome) {
    const QString value = qEnvironmentVariable(variable);
    // A relative value is ignored like an unset one, as it would change meaning with the working
    // directory.
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        return value;
    }
    return QDir::homePath() + u'/' + fallbackBelowHome;
}

bool IsWritableFolder(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        return false;
    }
    // Creating a real file also notices a read-only mount, which permission bits do not show. The
    // destructor removes the probe.
    QTemporaryFile probe(folder + QStringLiteral("/.write-probe-XXXXXX"));
    return probe.open();
}

QString Join(const QString& folder, const QString& name) {
    return folder + u'/' + ToLocalSeparators(name);
}

}  // namespace

QString ToLocalSeparators(const QString& path) {
    QString result = path;
    result.replace(u'\\', u'/');
    return result;
}

FolderOptions FolderOptionsFromCommandLine(const QStringList& arguments) {
    FolderOptions options;
    options.appDir = qEnvironmentVariable("VOBI_APP_DIR");
    options.dataDir = qEnvironmentVariable("VOBI_DATA_DIR");
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // Advances the loop's own index when the value is a separate argument, so that value is
        // not examined as an option. An option in last place without a value is ignored, and
        // "--app-dir=" clears the value from the environment.
        auto take = [&](const QString& option, QString& target) {
            if (arg == option && i + 1 < arguments.size()) {
                target = arguments[++i];
                return true;
            }
            if (arg.startsWith(option + u'=')) {
                target = arg.mid(option.size() + 1);
                return true;
            }
            return false;
        };
        if (take(QStringLiteral("--app-dir"), options.appDir)) {
            continue;
        }
        take(QStringLiteral("--data-dir"), options.dataDir);
    }
    return options;
}

void InitAppFolders(const FolderOptions& options) {
    Folders f;
    f.application = options.appDir.isEmpty() ? DefaultApplicationFolder() : Clean(options.appDir);
    if (!options.dataDir.isEmpty()) {
        f.appData = Clean(options.dataDir);
        // One option thus moves both the user's files and the configuration.
        f.config = f.appData + QStringLiteral("/config");
    } else {
        f.appData = XdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + u'/' +
                    QLatin1String(kProductFolder);
        f.config = XdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + u'/' +
                   QLatin1String(kProductFolder);
    }
    QDir().mkpath(f.appData);
    QDir().mkpath(f.config);
    // The registry file lies in the configuration folder, so that folder has to be settled before
    // this value can help to choose the data folder.
    const auto appPath =
        RegistryStore(f.config + QStringLiteral("/registry.ini"))
            .ReadString(RegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Vobi"),
                        QStringLiteral("AppPath"));
    // Only the first 260 characters count, and the match is case-sensitive. The write probe runs
    // only when the registry value has not already decided.
    f.useAppData = (appPath && appPath->left(260).contains(QStringLiteral("%AppData%"))) ||
                   !IsWritableFolder(f.application);
    f.data = f.useAppData ? f.appData : f.application;
    // Assigned as a whole, so a repeated call leaves no field from the one before.
    State() = f;
}

QString ApplicationFolder() {
    return State().application;
}
QString AppDataFolder() {
    return State().appData;
}
QString DataFolder() {
    return State().data;
}
QString ConfigFolder() {
    return State().config;
}
bool UseAppDataFolder() {
    return State().useAppData;
}

QString AppPath(const QString& name) {
    return Join(State().application, name);
}
QString DataPath(const QString& name) {
    return Join(State().data, name);
}
QString UserDataPath(const QString& name) {
    return Join(State().appData, name);
}
QString BookPath(const QString& name) {
    return State().application + QStringLiteral("/book/") + u'/' + ToLocalSeparators(name);
}
QString SkinPath(const QString& name) {
    return State().application + QStringLiteral("/skin/") + ToLocalSeparators(name);
}

QString ModuleFolder() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/" VOBI_MODULE_FOLDER);
}

QString FindModuleFile(const QString& fileName) {
    // The program's own folder comes first, so a file there wins over one of the same name in the
    // module folder.
    for (const QString& folder : {QCoreApplication::applicationDirPath(), ModuleFolder()}) {
        const QFileInfo file(folder + u'/' + fileName);
        if (file.isFile()) {
            return file.canonicalFilePath();
        }
    }
    return {};
}

}  // namespace vobi
