#pragma once

#include <QDate>
#include <QString>

namespace vobi {

// The user's mission log, "Missonlog.dat" in the user's folder (an INI file). Every entry
// that exists has the value "1": the mission was done and rewarded; a missing entry reads
// as 0. Entries are never deleted. Sections: "Sign", "url", "HomePage", "SetUpAppOk_<n>"
// (date keys), "Study" (StudyKey), "Test" (TestKey), "App" ("App<n>").
class MissionLog {
public:
    explicit MissionLog(QString file = {}) : file_(std::move(file)) {}
    // The log of a user: UserFolderPath(name) + "Missonlog.dat". A visitor or a name that
    // cannot be a folder has no log: reads give 0 and writes fail.
    static MissionLog ForUser(const QString& userName);

    const QString& file() const { return file_; }
    bool IsDone(const QString& section, const QString& key) const;
    // Writes "1". False when the log cannot be written.
    bool MarkDone(const QString& section, const QString& key);

    // "%d-%02d-%02d" of a local date, e.g. 2015-06-08.
    static QString DateKey(const QDate& date = QDate::currentDate());
    // "Study": "%d-%s-%d" (book id, volume name, unit number).
    static QString StudyKey(int bookId, const QString& volumeName, int unitNumber);
    // "Test": "%s-%s-%d" (book name, volume name, unit number).
    static QString TestKey(const QString& bookName, const QString& volumeName, int unitNumber);

private:
    QString file_;
};

}  // namespace vobi
