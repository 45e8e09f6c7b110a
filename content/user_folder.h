#pragma once

#include <QString>

namespace vobi {

// A user name becomes a folder name below "User/" (in the application-data folder and in
// the data folder). Accepted only when it is not empty, not "." or "..", does not start
// with ".", holds no "/" or "\", no NUL or other control character (C0, DEL, C1, line
// and paragraph separators), no "[", "]" or "=" (they would break INI lines written
// about the user), is valid UTF-16 and fits a file name (at most 255 bytes as UTF-8).
bool IsValidUserFolderName(const QString& userName);

// UserDataPath("User/<name>/"): the user's own folder (count.dll, info.dll, the mission
// log, the hard-word book, LocalInfo.dll). "" when the name is not valid.
QString UserFolderPath(const QString& userName);

// DataPath("User/<name>/"): the user's folder below the data folder (down.dll).
// "" when the name is not valid.
QString UserDataFolderPath(const QString& userName);

// The user's count file, UserFolderPath + "count.dll" ("" when the name is not valid).
QString UserCountFilePath(const QString& userName);

// The user's voice-pack record, UserDataFolderPath + "down.dll" ("" when the name is not
// valid). An empty name (a visitor who never logged in) gives DataPath("User/down.dll").
QString UserDownFilePath(const QString& userName);

}  // namespace vobi
