/*
 * Finds the page files of a lesson unit, lists what to download for them and makes the copies that
 * are played. ReadLessonUnit fills a LessonUnit from the catalogue, and its PageFile turns a page
 * index into a path, which ListLessonDownloads pairs with a server address. LessonFileStore takes
 * such a path and keeps at most one copy on record, in a folder it checks before every copy. Names
 * read from the catalogue become local paths only after the plain-name check.
 */
#include "learning/lesson_files.h"

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace vobi {
namespace {

// A page name is a plain file name: it never leads out of the lesson folder.
bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

bool EndsWithDat(const QString& name) {
    return name.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive);
}

// The folder exists as a real folder (not a link) of this user with owner-only access.
bool IsPrivateFolder(const QString& folder) {
    // lstat describes a link itself, where stat would follow it and report the folder behind it.
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0) {
        return false;
    }
    // The mask 077 covers the group and other bits: mode 0700 gives 0 and passes, mode 0750 leaves
    // 050 and is refused.
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

QString LessonUnit::PageFile(int index) const {
    // An index out of range yields an empty name, which the plain-name check refuses, so it needs
    // no range test of its own.
    const QString name = pages.value(index);
    if (lessonFolder.isEmpty() || !IsPlainFileName(name)) {
        return {};
    }
    return lessonFolder + u'/' + name;
}

LessonUnit ReadLessonUnit(int bookId, const QString& volume, int unit) {
    LessonUnit lesson;
    lesson.bookId = bookId;
    lesson.volume = volume;
    lesson.unit = unit;
    lesson.cataloguePath = UserDataPath(QStringLiteral("read/%1.dat").arg(bookId));
    const ProfileSnapshot catalogue(lesson.cataloguePath);
    lesson.folderName = catalogue.GetString(QStringLiteral("name"), volume);
    // If the folder name is empty or not plain, lessonFolder stays empty. PageFile then returns ""
    // for every page and ListLessonDownloads returns empty lists.
    if (IsPlainFileName(lesson.folderName)) {
        lesson.lessonFolder = UserDataPath(
            QStringLiteral("read/%1/%2/%3").arg(bookId).arg(lesson.folderName).arg(unit));
    }
    const QString section = QStringLiteral("%1-%2").arg(volume).arg(unit);
    const int count = catalogue.GetInt(section, QStringLiteral("Num"), 0);
    // Names are stored unchecked so that page index i stays key i + 1; PageFile does the checking
    // later. The cap of 999 bounds the loop whatever count the catalogue gives.
    for (int key = 1; key <= count && key <= 999; ++key) {
        lesson.pages.append(catalogue.GetString(section, QString::number(key)));
    }
    return lesson;
}

QString LessonPageTitle(const QString& fileName) {
    QString title = fileName;
    title.replace(QLatin1String(".dat"), QString());
    title.replace(u'_', u' ');
    return title;
}

LessonDownloads ListLessonDownloads(const LessonUnit& unit, const QString& server) {
    LessonDownloads lists;
    if (unit.lessonFolder.isEmpty()) {
        return lists;
    }
    QString base = server;
    if (!base.contains(QLatin1String("://"))) {
        base.prepend(QLatin1String("http://"));
    }
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    auto segment = [](const QString& text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    for (int i = 0; i < unit.pages.size(); ++i) {
        const QString local = unit.PageFile(i);
        // A page without a usable name is left out of all three lists. Entry i therefore means the
        // same page in each of them, but not necessarily page i of the unit.
        if (local.isEmpty()) {
            continue;
        }
        const QString& name = unit.pages[i];
        QString remoteName = name;
        if (EndsWithDat(remoteName)) {
            remoteName = remoteName.left(remoteName.size() - 4) + QStringLiteral(".swf");
        }
        lists.urls.append(QStringLiteral("%1/read/%2/%3/%4/%5")
                              .arg(base)
                              .arg(unit.bookId)
                              .arg(segment(unit.folderName))
                              .arg(unit.unit)
                              .arg(segment(remoteName)));
        lists.localPaths.append(local);
        lists.names.append(name);
    }
    return lists;
}

QString TemporaryLessonFolder() {
    return QDir::tempPath() + QStringLiteral("/Vobi-%1").arg(::getuid());
}

LessonFileStore::LessonFileStore(QString folder)
    : folder_(folder.isEmpty() ? TemporaryLessonFolder() : std::move(folder)) {}

LessonFileStore::~LessonFileStore() {
    RemoveLastCopy();
}

bool LessonFileStore::EnsureFolder() {
    const QByteArray path = QFile::encodeName(folder_);
    // An existing folder is no failure here, but it may belong to someone else or be a link, so
    // the check below runs in both cases. Passing 0700 to mkdir means a new folder is never open
    // to others, not even briefly.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        DebugTrace(QStringLiteral("cannot make the lesson folder %s"), folder_);
        return false;
    }
    if (!IsPrivateFolder(folder_)) {
        DebugTrace(QStringLiteral("lesson folder %s is not a private folder of this user"),
                   folder_);
        return false;
    }
    return true;
}

void LessonFileStore::RemoveLastCopy() {
    // The path is forgotten even when the removal fails, so a file that could not be deleted is
    // not tried again.
    if (!lastCopy_.isEmpty()) {
        QFile::remove(lastCopy_);
        lastCopy_.clear();
    }
}

QString LessonFileStore::PrepareForPlay(const QString& pageFile) {
    // The old copy goes before anything is checked, so after a failure LastCopy() is empty and
    // does not name an earlier page.
    RemoveLastCopy();
    QString name = QFileInfo(pageFile).fileName();
    if (name.isEmpty() || !EnsureFolder()) {
        return {};
    }
    if (EndsWithDat(name)) {
        name = name.left(name.size() - 4) + QStringLiteral(".swf");
    }
    const QString copy = folder_ + u'/' + name;
    QFile source(pageFile);
    // The copy appears under its final name only at commit; the early returns before that leave no
    // partial file there.
    QSaveFile target(copy);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)) {
        return {};
    }
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        // An empty chunk before the end of the file means a read error. Without this test the loop
        // would never finish, as atEnd() could stay false.
        if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
            target.cancelWriting();
            return {};
        }
    }
    if (!target.commit()) {
        return {};
    }
    lastCopy_ = copy;
    return copy;
}

}  // namespace vobi
