#pragma once

#include <QString>

namespace vobi {

// The record of config.ini values and of the session. The program's context owns the one
// record and hands it to the windows that read or change it; filled once by LoadAppSettings,
// changed while the program runs, the persistent fields written back at once with
// WriteSettingInt.
struct AppSettings {
    QString configPath;             // DataPath("config.ini")
    bool canUpdate = false;         // [window] CanUpdate / 1
    bool plan = false;              // [window] Plan / 0
    bool autoStart = false;         // [window] AutoStart / 0
    bool autoLogin = false;         // [window] AutoLogin / 0
    bool keepPassword = false;      // [window] KeepPassword / 0
    bool hardWordMigrated = false;  // [window] MWChange / 0
    int studyMode = 0;              // [study] Mode / 0
    int play = 0;                   // [study] Play / 1
    int testTime = 0;               // [write] time / 20
    int testCount = 0;              // [write] num / 20
    int shortCut = 0;               // [window] ShortCut / 1
    int exitStyle = 0;              // [window] ExitStyle / 0
    int showExit = 0;               // [window] ShowExit / 0
    bool userUpdate = false;        // [window] UserUpdate / 0
    QString userName;               // [Login] Name / ""
    QString userFolder;             // set at login: UserDataPath("User\\" + name + "\\")
    bool loggedIn = false;
    bool chosenOnce = false;  // [window] ChsBook / 0
};

// Sets the config path (DataPath("config.ini")) and reads the file into `settings`.
// "time" and "num" missing or 0 become 20, "ShowExit" missing or 0 becomes 0, and each is
// written back at once.
void LoadAppSettings(AppSettings& settings);

// Writes the decimal value under section/key of the config.ini of `settings`.
bool WriteSettingInt(const AppSettings& settings, const QString& section, const QString& key,
                     int value);

}  // namespace vobi
