/*
 * Fills the settings record from one snapshot of config.ini and writes single integers back to
 * that file. The load also stores defaults for a few keys, so reading the settings can change the
 * file. The path kept in the record is what later writes use.
 */
#include "settings/settings.h"

#include "platform/paths.h"
#include "platform/profile.h"

namespace vobi {
namespace {

const QString kWindow = QStringLiteral("window");
const QString kStudy = QStringLiteral("study");
const QString kWrite = QStringLiteral("write");

}  // namespace

void LoadAppSettings(AppSettings& s) {
    s.configPath = DataPath(QStringLiteral("config.ini"));
    const QString& f = s.configPath;
    // One reading of the file for all keys: the writes below touch only keys already read.
    const ProfileSnapshot config(f);
    // Any nonzero number counts as true, so 2 or -1 switches a flag on just as 1 does.
    auto flag = [&config](const QString& section, const char* key, int def) {
        return config.GetInt(section, QLatin1String(key), def) != 0;
    };
    auto number = [&config](const QString& section, const char* key, int def) {
        return config.GetInt(section, QLatin1String(key), def);
    };
    s.canUpdate = flag(kWindow, "CanUpdate", 1);
    s.plan = flag(kWindow, "Plan", 0);
    s.autoStart = flag(kWindow, "AutoStart", 0);
    s.autoLogin = flag(kWindow, "AutoLogin", 0);
    s.keepPassword = flag(kWindow, "KeepPassword", 0);
    s.hardWordMigrated = flag(kWindow, "MWChange", 0);
    s.studyMode = number(kStudy, "Mode", 0);
    s.play = number(kStudy, "Play", 1);
    s.testTime = number(kWrite, "time", 0);
    // The default passed is 0 rather than 20, so a missing key and a stored 0 take the same
    // branch. With 20 as the default, a missing key would never be written to the file.
    if (s.testTime == 0) {
        s.testTime = 20;
        WriteProfileInt(f, kWrite, QStringLiteral("time"), 20);
    }
    s.testCount = number(kWrite, "num", 0);
    if (s.testCount == 0) {
        s.testCount = 20;
        WriteProfileInt(f, kWrite, QStringLiteral("num"), 20);
    }
    s.shortCut = number(kWindow, "ShortCut", 1);
    s.exitStyle = number(kWindow, "ExitStyle", 0);
    s.showExit = number(kWindow, "ShowExit", 0);
    const QString showExit = QStringLiteral("ShowExit");
    // A missing key and a stored 0 both read as 0, so the number cannot tell whether a write is
    // needed; the snapshot is asked instead.
    if (s.showExit == 0 && !config.WriteKeepsFile(kWindow, showExit, QStringLiteral("0"))) {
        WriteProfileInt(f, kWindow, showExit, 0);
    }
    s.userUpdate = flag(kWindow, "UserUpdate", 0);
    s.userName = config.GetString(QStringLiteral("Login"), QStringLiteral("Name"));
    s.chosenOnce = flag(kWindow, "ChsBook", 0);
}

bool WriteSettingInt(const AppSettings& settings, const QString& section, const QString& key,
                     int value) {
    QString path = settings.configPath;
    // A record that has not been through LoadAppSettings has no path yet, so the same location is
    // worked out here.
    if (path.isEmpty()) {
        path = DataPath(QStringLiteral("config.ini"));
    }
    return WriteProfileInt(path, section, key, value);
}

}  // namespace vobi
