#pragma once

#include <QString>

namespace vobi {

// The chosen book and unit of the current user and the per-unit progress counters,
// backed by the user's count file ("count.dll", an INI file):
// - a logged-in user: UserCountFilePath(user name) (the folder is created as needed),
//   with a mirror of section [book] in DataPath("count.dll");
// - a visitor, or a user whose name cannot be a folder name: UserDataPath("count.dll").
// book.ini in the book folder holds the distributor's default in section [default].
//
// Readers refresh one field from the file; writers write through at once. Used from the
// UI thread only. Section [book] keys: "choose", "Curriculum", "CurriculumNameID",
// "InfoName", "Name", "CurriculumName" (texts escaped with EscapeDbText), "Time",
// "CanUpData". Per-unit sections "<book id>-<volume name>-<unit>" hold "stadynum",
// "lastallnum", "todaynum", "lastnum".
class BookSelection {
public:
    QString defaultsPath;  // BookPath("book.ini")
    QString countPath;     // the count file in use
    int bookId = 0;        // 0: none chosen
    int unitNumber = 0;
    int volumePosition = 0;  // 1-based position of the volume in the book; 0 = unknown
    QString seriesName;
    QString bookName;
    QString volumeName;  // as shown (unescaped)
    QString userName;    // the session's user, for down.dll

    // Start-up and after a login: picks the count file for the session and takes over the
    // stored choice or the default one.
    void LoadBookSelection(bool loggedIn, const QString& user);

    // With no book chosen in the count file: the [default] values of book.ini become the
    // selection and are saved; returns true. Otherwise nothing happens and it returns
    // false, so a caller that retries after it knows when retrying cannot help.
    bool ApplyDefaultSelection();

    int ReadChosenBookId();
    int ReadUnitNumber();
    QString ReadSeriesName();
    QString ReadBookName();
    QString ReadVolumeName();
    bool HasChosenBook() const;
    // The three names, then the book id, then the unit number.
    void ReloadBookSelection();

    // Writes the selection into the count file: the names (escaped) when not empty, the
    // book id when not 0, the unit number when not 0, the volume position (negative: 0),
    // all in one replacement of the file.
    void SaveBookSelection();
    // SaveBookSelection into the mirror DataPath("count.dll"), leaving countPath as is.
    void SaveBookSelectionMirror();
    void WriteUnitNumber();

    // Position (1-based) of the chosen volume in the chosen book's volume list; the
    // stored position when it cannot be found.
    int FindVolumePosition();

    void WriteSyncTime(const QString& time);
    QString ReadSyncTime() const;
    bool ReadCanUpload() const;
    void WriteCanUpload(bool flag);

    // Counters of the current unit (book id, volume name, unit number of the record).
    QString UnitSection() const;
    int ReadStudiedCount() const;
    void WriteStudiedCount(int count);
    void ResetUnitCounters();  // the four counters to 0 in one replacement of the file
    void ResetUnitProgress();  // ResetUnitCounters, then "CanUpData" = 1

    // Whether the voice pack "<first>-<second>" (book id, volume name) is marked
    // downloaded in the user's down.dll.
    bool IsDownloaded(const QString& first, const QString& second) const;

private:
    void ReadDefaults();
};

}  // namespace vobi
