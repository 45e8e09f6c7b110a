#include "content/book_selection.h"

#include "content/content_db.h"
#include "content/db_text.h"
#include "content/user_folder.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/trace.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace vobi {
namespace {

const QString kBook = QStringLiteral("book");
const QString kDefault = QStringLiteral("default");
constexpr qsizetype kMaxDefaultText = 259;

QString VisitorCountFile() {
    return UserDataPath(QStringLiteral("count.dll"));
}

QString MirrorCountFile() {
    return DataPath(QStringLiteral("count.dll"));
}

// Control characters of a name are shown as "?" in trace lines.
QString Printable(const QString& text) {
    QString out = text.left(64);
    for (QChar& c : out) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            c = u'?';
        }
    }
    return out;
}

}  // namespace

void BookSelection::LoadBookSelection(bool loggedIn, const QString& user) {
    userName = user;
    defaultsPath = BookPath(QStringLiteral("book.ini"));
    volumePosition = 0;  // a position computed for the previous user's book means nothing here

    const QString userCountFile = loggedIn ? UserCountFilePath(user) : QString();
    if (loggedIn && userCountFile.isEmpty()) {
        DebugTrace(QStringLiteral("user name \"%s\" cannot be a folder name; the visitor's "
                                  "count file is used"),
                   Printable(user));
    }
    if (!userCountFile.isEmpty()) {
        countPath = userCountFile;
        if (!QFileInfo::exists(countPath)) {
            QDir().mkpath(QFileInfo(countPath).absolutePath());
        }
        if (HasChosenBook()) {
            ReloadBookSelection();
            SaveBookSelectionMirror();
        } else {
            ReadDefaults();
            SaveBookSelection();
        }
    } else {
        countPath = VisitorCountFile();
        ApplyDefaultSelection();
    }
    ReloadBookSelection();
}

void BookSelection::ReadDefaults() {
    bookId = GetProfileInt(defaultsPath, kDefault, QStringLiteral("choose"), 0);
    seriesName =
        GetProfileString(defaultsPath, kDefault, QStringLiteral("InfoName")).left(kMaxDefaultText);
    bookName =
        GetProfileString(defaultsPath, kDefault, QStringLiteral("Name")).left(kMaxDefaultText);
    volumeName = GetProfileString(defaultsPath, kDefault, QStringLiteral("CurriculumName"))
                     .left(kMaxDefaultText);
    unitNumber = GetProfileInt(defaultsPath, kDefault, QStringLiteral("Curriculum"), 1);
}

bool BookSelection::ApplyDefaultSelection() {
    if (HasChosenBook()) {
        return false;
    }
    ReadDefaults();
    SaveBookSelection();
    ReloadBookSelection();
    return true;
}

int BookSelection::ReadChosenBookId() {
    bookId = GetProfileInt(countPath, kBook, QStringLiteral("choose"), 0);
    return bookId;
}

int BookSelection::ReadUnitNumber() {
    unitNumber = GetProfileInt(countPath, kBook, QStringLiteral("Curriculum"), 1);
    return unitNumber;
}

QString BookSelection::ReadSeriesName() {
    seriesName = UnescapeDbText(GetProfileString(countPath, kBook, QStringLiteral("InfoName")));
    return seriesName;
}

QString BookSelection::ReadBookName() {
    bookName = UnescapeDbText(GetProfileString(countPath, kBook, QStringLiteral("Name")));
    return bookName;
}

QString BookSelection::ReadVolumeName() {
    volumeName =
        UnescapeDbText(GetProfileString(countPath, kBook, QStringLiteral("CurriculumName")));
    return volumeName;
}

bool BookSelection::HasChosenBook() const {
    return GetProfileInt(countPath, kBook, QStringLiteral("choose"), 0) != 0;
}

void BookSelection::ReloadBookSelection() {
    ReadSeriesName();
    ReadBookName();
    ReadVolumeName();
    ReadChosenBookId();
    ReadUnitNumber();
}

void BookSelection::SaveBookSelection() {
    // All keys in one replacement of the file: a crash leaves the old selection or the new
    // one, never the names of one with the numbers of the other.
    QList<std::pair<QString, QString>> entries;
    const auto addText = [&entries](const QString& key, const QString& value) {
        if (!value.isEmpty()) {
            entries.append({key, EscapeDbText(value)});
        }
    };
    addText(QStringLiteral("InfoName"), seriesName);
    addText(QStringLiteral("Name"), bookName);
    addText(QStringLiteral("CurriculumName"), volumeName);
    if (bookId != 0) {
        entries.append({QStringLiteral("choose"), EscapeDbText(QString::number(bookId))});
    }
    if (unitNumber != 0) {
        entries.append({QStringLiteral("Curriculum"), QString::number(unitNumber)});
    }
    entries.append({QStringLiteral("CurriculumNameID"),
                    QString::number(volumePosition < 0 ? 0 : volumePosition)});
    WriteProfileStrings(countPath, kBook, entries);
}

void BookSelection::SaveBookSelectionMirror() {
    const QString own = countPath;
    countPath = MirrorCountFile();
    SaveBookSelection();
    countPath = own;
}

void BookSelection::WriteUnitNumber() {
    if (unitNumber != 0) {
        WriteProfileInt(countPath, kBook, QStringLiteral("Curriculum"), unitNumber);
    }
}

int BookSelection::FindVolumePosition() {
    CatalogDatabase catalog;
    QStringList series;
    if (!catalog.ListCatalogs(series)) {
        return volumePosition;
    }
    QStringList books;
    if (!catalog.ListBooks(series.first(), books)) {
        return volumePosition;
    }
    QStringList volumes;
    BookDatabase::ForBook(bookId).ListVolumes(volumes);
    const QString current = ReadVolumeName();
    const qsizetype index = volumes.indexOf(current);
    if (index >= 0) {
        volumePosition = static_cast<int>(index) + 1;
    }
    return volumePosition;
}

void BookSelection::WriteSyncTime(const QString& time) {
    WriteProfileString(countPath, kBook, QStringLiteral("Time"), time);
}

QString BookSelection::ReadSyncTime() const {
    return GetProfileString(countPath, kBook, QStringLiteral("Time"));
}

bool BookSelection::ReadCanUpload() const {
    return GetProfileInt(countPath, kBook, QStringLiteral("CanUpData"), 0) != 0;
}

void BookSelection::WriteCanUpload(bool flag) {
    WriteProfileInt(countPath, kBook, QStringLiteral("CanUpData"), flag ? 1 : 0);
}

QString BookSelection::UnitSection() const {
    return QString::number(bookId) + u'-' + volumeName + u'-' + QString::number(unitNumber);
}

int BookSelection::ReadStudiedCount() const {
    return GetProfileInt(countPath, UnitSection(), QStringLiteral("stadynum"), 0);
}

void BookSelection::WriteStudiedCount(int count) {
    const QString section = UnitSection();
    const int base = GetProfileInt(countPath, section, QStringLiteral("lastallnum"), 0);
    // Both counters in one replacement of the file: it is written on every new card.
    WriteProfileStrings(countPath, section,
                        {{QStringLiteral("stadynum"), QString::number(count)},
                         {QStringLiteral("todaynum"),
                          QString::number(static_cast<int>(static_cast<qint64>(count) - base))}});
}

void BookSelection::ResetUnitCounters() {
    // One replacement of the file: a crash never leaves half the counters reset.
    QList<std::pair<QString, QString>> entries;
    for (const char* key : {"lastnum", "lastallnum", "todaynum", "stadynum"}) {
        entries.append({QLatin1String(key), QStringLiteral("0")});
    }
    WriteProfileStrings(countPath, UnitSection(), entries);
}

void BookSelection::ResetUnitProgress() {
    // The upload flag first: a crash between the two writes then costs one needless upload,
    // never a reset the service is not told about.
    WriteCanUpload(true);
    ResetUnitCounters();
}

bool BookSelection::IsDownloaded(const QString& first, const QString& second) const {
    const QString file = UserDownFilePath(userName);
    if (file.isEmpty()) {
        return false;
    }
    return GetProfileInt(file, QStringLiteral("Down"), first + u'-' + second, 0) != 0;
}

}  // namespace vobi
