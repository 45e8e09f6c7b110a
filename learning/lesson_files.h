#pragma once

// The lesson pages of a unit: where the catalogue says they are, what the page list shows,
// what a download fetches, and the temporary copies the movie player plays.
//
// Catalogue of a book: UserDataPath("read/<book id>.dat"), an INI file with
//   [name]               <volume name>=<volume folder name>
//   [<volume>-<unit>]    Num=<pages>, 1=<page file name>, ... Num=<page file name>
// Lesson folder of a unit: UserDataPath("read/<book id>/<folder name>/<unit>"); a page file
// is that folder + "/" + its name (a movie stored under a ".dat" name).

#include <QString>
#include <QStringList>

namespace vobi {

struct LessonUnit {
    int bookId = 0;
    QString volume;
    int unit = 0;
    QString cataloguePath;
    QString folderName;    // [name] of the volume (empty when the catalogue has none)
    QString lessonFolder;  // where the unit's page files live
    QStringList pages;     // keys "1".."Num", in order ("Num" of 0 or less: none)

    // The page file of page `index` (0-based), or "" when there is no such page.
    QString PageFile(int index) const;
};

// Reads the catalogue of `bookId` for one unit of a volume.
LessonUnit ReadLessonUnit(int bookId, const QString& volume, int unit);

// The page list's text of a page file name: ".dat" removed and "_" shown as a blank
// ("Lesson_1.dat" → "Lesson 1").
QString LessonPageTitle(const QString& fileName);

// What the lesson download window fetches: for every page, the resource server's
// "/read/<book>/<folder>/<unit>/<name with .dat as .swf>", the local page file and the name.
struct LessonDownloads {
    QStringList urls;
    QStringList localPaths;
    QStringList names;
};
// `server` is the resource server's base ("http://host:port" or "host:port").
LessonDownloads ListLessonDownloads(const LessonUnit& unit, const QString& server);

// Temporary copies of the page files for the movie player: the player takes ".swf" files,
// the pages are stored as ".dat". One copy exists at a time; making the next one deletes it.
//
// The folder is private to the user (mode 0700, checked to be the user's own real folder),
// since the system's temporary folder is shared and writable by every user: a folder that
// someone else made there, or a link, is refused and no copy is made.
class LessonFileStore {
public:
    // `folder` empty: TemporaryLessonFolder().
    explicit LessonFileStore(QString folder = {});
    ~LessonFileStore();
    LessonFileStore(const LessonFileStore&) = delete;
    LessonFileStore& operator=(const LessonFileStore&) = delete;

    // Makes the folder when missing; false when it cannot be made or is not private.
    bool EnsureFolder();
    const QString& Folder() const { return folder_; }

    // Deletes the previous copy, copies `pageFile` into the folder (".dat" named ".swf",
    // written whole or not at all) and returns the copy's path; "" when it failed.
    QString PrepareForPlay(const QString& pageFile);
    const QString& LastCopy() const { return lastCopy_; }
    // Deletes the last copy (leaving the program).
    void RemoveLastCopy();

private:
    QString folder_;
    QString lastCopy_;
};

// The system temporary folder + "/Vobi-<user id>".
QString TemporaryLessonFolder();

}  // namespace vobi
