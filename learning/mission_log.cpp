/*
 * Records finished missions as entries in a user's INI file and builds the keys for them. A caller
 * makes the log with ForUser, forms a key with one of the static functions and passes it to IsDone
 * or MarkDone; an empty path stands for having no log.
 */
#include "learning/mission_log.h"

#include "content/user_folder.h"
#include "platform/profile.h"

#include <QDir>
#include <QFileInfo>

namespace vobi {

MissionLog MissionLog::ForUser(const QString& userName) {
    const QString folder = UserFolderPath(userName);
    // No separator is added, so the folder path has to end with one.
    return MissionLog(folder.isEmpty() ? QString() : folder + QStringLiteral("Missonlog.dat"));
}

bool MissionLog::IsDone(const QString& section, const QString& key) const {
    return !file_.isEmpty() && GetProfileInt(file_, section, key, 0) == 1;
}

bool MissionLog::MarkDone(const QString& section, const QString& key) {
    if (file_.isEmpty()) {
        return false;
    }
    QDir().mkpath(QFileInfo(file_).absolutePath());
    return WriteProfileString(file_, section, key, QStringLiteral("1"));
}

QString MissionLog::DateKey(const QDate& date) {
    return QString::asprintf("%d-%02d-%02d", date.year(), date.month(), date.day());
}

// Unit 3 of volume "A" in book 12 gives "12-A-3".
QString MissionLog::StudyKey(int bookId, const QString& volumeName, int unitNumber) {
    return QString::number(bookId) + u'-' + volumeName + u'-' + QString::number(unitNumber);
}

QString MissionLog::TestKey(const QString& bookName, const QString& volumeName, int unitNumber) {
    return bookName + u'-' + volumeName + u'-' + QString::number(unitNumber);
}

}  // namespace vobi
