#pragma once

#include <QString>

namespace vobi {

// Where the program's files live.
//
// - Application folder: the installation's data (skin, book, language.ini, appdata/).
//   Chosen by --app-dir / VOBI_APP_DIR, else the installed share folder next to the
//   executable (<prefix>/share/vobi), else the build tree's generated content
//   (<build>/content/app).
// - Application-data folder: the user's own files; $XDG_DATA_HOME/LantorVobi, or the
//   folder given by --data-dir / VOBI_DATA_DIR.
// - Data folder: the application-data folder when the registry value
//   HKCU "SOFTWARE\Vobi" "AppPath" contains "%AppData%", or when the application folder
//   cannot be written (a system-wide installation); otherwise the application folder.
// - Configuration folder: the registry store and the single-instance lock;
//   $XDG_CONFIG_HOME/LantorVobi, or <data-dir>/config when --data-dir is given.
struct FolderOptions {
    QString appDir;   // empty: default as above
    QString dataDir;  // empty: default as above
};

// Reads the options from the command line ("--app-dir DIR", "--data-dir DIR", also in the
// "--opt=DIR" form) and the environment (VOBI_APP_DIR, VOBI_DATA_DIR); the command line wins.
FolderOptions FolderOptionsFromCommandLine(const QStringList& arguments);

// Computes the folders once, points the registry store at the configuration folder and
// creates the application-data and configuration folders. Call before anything else that
// uses paths; calling it again (tests) recomputes everything.
void InitAppFolders(const FolderOptions& options);

QString ApplicationFolder();
QString AppDataFolder();
QString DataFolder();
QString ConfigFolder();
bool UseAppDataFolder();

// Each returns folder + "/" + name, with "\" in name turned into "/".
QString AppPath(const QString& name);
QString DataPath(const QString& name);
QString UserDataPath(const QString& name);
// ApplicationFolder + "/book/" + "/" + name: the doubled separator is harmless and kept,
// since callers append file names to BookPath("") directly.
QString BookPath(const QString& name);
QString SkinPath(const QString& name);

// The program's module folder (loadable modules, the movie player): a fixed path relative to
// the program's folder, the same in the build tree and in the installed layout.
QString ModuleFolder();
// A module file next to the program or in its module folder, as a canonical path; empty when
// neither holds it.
QString FindModuleFile(const QString& fileName);

// "\" separators of a stored path turned into "/".
QString ToLocalSeparators(const QString& path);

}  // namespace vobi
