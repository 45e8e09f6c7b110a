/*
 * Answers small questions for the shell windows with free functions that keep no state between
 * calls. Some are pure decisions on their arguments, some look up keys in profile files, and the
 * auto-start functions work on one desktop entry in the user's configuration folder. The book
 * chooser functions map names to a badge, a picture or a strip of an image, and give 0 or an empty
 * string for a name they do not know.
 */
#include "shell/shell_rules.h"

#include "platform/profile.h"
#include "platform/trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace vobi {

// Both ranges count whole hours, so 12:59 and 20:59 still pass while 13:00 and 21:00 do not. An
// hour outside 0 to 23 gives false.
bool IsPushMessageHour(int hour) {
    return hour == 11 || hour == 12 || (hour >= 17 && hour <= 20);
}

// The stored style counts only when showExit is exactly 1: (1, 2) gives Exit, (1, 0) gives Hide,
// and (0, 2) still gives Ask.
CloseAction DecideCloseAction(int showExit, int exitStyle) {
    if (showExit != 1) {
        return CloseAction::Ask;
    }
    return exitStyle != 0 ? CloseAction::Exit : CloseAction::Hide;
}

// The two defaults of 0 work in opposite directions: a book without an entry is not listed, but a
// volume without an entry is on. With "7=1" under [book] and no [7] section, each volume of book 7
// is listed.
bool IsContentListed(const QString& listFile, int bookId, const QString& volumeName) {
    const QString id = QString::number(bookId);
    if (GetProfileInt(listFile, QStringLiteral("book"), id, 0) != 1) {
        return false;
    }
    return GetProfileInt(listFile, id, volumeName, 0) != 1;
}

QString AutoStartEntryPath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is treated like an unset one, as the entry would otherwise depend
    // on the working directory.
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) {
        config = QDir::homePath() + QStringLiteral("/.config");
    }
    return config + QStringLiteral("/autostart/vobi.desktop");
}

bool SetAutoStartEntry(bool on, const QString& program) {
    const QString path = AutoStartEntryPath();
    bool ok = false;
    if (on) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString quoted = program;
        // Backslashes are doubled before quotes are escaped; the other order would double the
        // backslash just put before a quote.
        quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        const QByteArray entry = QStringLiteral(
                                     "[Desktop Entry]\n"
                                     "Type=Application\n"
                                     "Name=Lantor少儿英语\n"
                                     "Exec=\"%1\"\n"
                                     "Terminal=false\n"
                                     "X-GNOME-Autostart-enabled=true\n")
                                     .arg(quoted)
                                     .toUtf8();
        QSaveFile file(path);
        // QSaveFile replaces the target only in commit(), so a failed open or a short write leaves
        // an earlier entry as it was.
        ok = file.open(QIODevice::WriteOnly) && file.write(entry) == entry.size() && file.commit();
    } else {
        // An entry that is already absent counts as success, so switching off twice returns true
        // both times.
        ok = !QFileInfo::exists(path) || QFile::remove(path);
    }
    DebugTrace(QStringLiteral("[Kapo clock] Run return %s\n"), ok ? "true" : "false");
    return ok;
}

bool GetAutoStartStatus() {
    // Only the presence of a regular file counts; the keys inside the entry are not read.
    const bool present = QFileInfo(AutoStartEntryPath()).isFile();
    if (present) {
        DebugTrace(QStringLiteral("auto-start entry found in %s"), AutoStartEntryPath());
    }
    return present;
}

bool GetOsName(QString* name) {
    if (name) {
        name->clear();
    }
    return false;
}

int BookBadge(const QString& bookIni, const QString& bookName) {
    auto listed = [&](const QString& section) {
        // Entries are numbered from 1 to "num". A missing "num" reads as 0, so the loop does not
        // run and the section lists nothing.
        const int count = GetProfileInt(bookIni, section, QStringLiteral("num"), 0);
        for (int i = 1; i <= count; ++i) {
            if (GetProfileString(bookIni, section, QString::number(i)) == bookName) {
                return true;
            }
        }
        return false;
    };
    if (listed(QStringLiteral("new"))) {
        return 1;
    }
    return listed(QStringLiteral("hot")) ? 2 : 0;
}

QString BookPicture(const QString& bookName, const QString& volumeName) {
    struct Picture {
        const char* book;
        const char* volume;
        const char* image;
    };
    static const Picture kPictures[] = {
        {"新起点小学英语", nullptr, "bg_xqd.png"},
        {"湘少版小学英语", nullptr, "bg_xsb.jpg"},
        {"人教PEP小学英语", nullptr, "bg_rjpep.jpg"},
        {"北师大版小学英语", nullptr, "bg_bsd.jpg"},
        {"北师大版(三年级起)", nullptr, "bg_bsdqd.jpg"},
        {"广东版开心学英语", nullptr, "bg_gdkx.jpg"},
        {"江苏牛津小学英语", nullptr, "bg_jsnj.jpg"},
        {"外研三年级起点", nullptr, "bg_wy3qd.jpg"},
        {"外研新标准", nullptr, "bg_wyxbz.jpg"},
        {"新概念英语青少版", nullptr, "bg_xgnqs.png"},
        {"日常用语", "动物|水果|服饰", "bg_other_one.png"},
        {"日常用语", "交通|职称|称呼", "bg_other_tow.png"},
        {"日常用语", "数字|五官|颜色", "bg_other_three.png"},
        {"日常用语", "时间|季节|节日", "bg_other_four.jpg"},
    };
    for (const Picture& p : kPictures) {
        // A null volume matches whatever volume is passed. Rows that name a volume need both names
        // to match, so "日常用语" with another volume falls through to the empty result.
        if (bookName == QString::fromUtf8(p.book) &&
            (!p.volume || volumeName == QString::fromUtf8(p.volume))) {
            return QString::fromLatin1(p.image);
        }
    }
    return {};
}

QString VolumeTitleStrip(const QString& volumeName) {
    static const QStringList kGrades = {
        QStringLiteral("一年级上册"), QStringLiteral("一年级下册"), QStringLiteral("二年级上册"),
        QStringLiteral("二年级下册"), QStringLiteral("三年级上册"), QStringLiteral("三年级下册"),
        QStringLiteral("四年级上册"), QStringLiteral("四年级下册"), QStringLiteral("五年级上册"),
        QStringLiteral("五年级下册"), QStringLiteral("六年级上册"), QStringLiteral("六年级下册"),
        QStringLiteral("青少版1A"),   QStringLiteral("青少版1B"),   QStringLiteral("青少版2A"),
        QStringLiteral("青少版2B"),   QStringLiteral("青少版3A"),   QStringLiteral("青少版3B")};
    static const QStringList kThemes = {
        QStringLiteral("动物|水果|服饰"), QStringLiteral("交通|职称|称呼"),
        QStringLiteral("数字|五官|颜色"), QStringLiteral("时间|季节|节日")};
    // Row i of the image is 20 pixels high, so the position in the list is the position in the
    // picture: "二年级上册" has index 2 and gives source='0,40,160,60'. Reordering a list shifts the
    // titles.
    auto strip = [](const char* file, qsizetype i) {
        return QStringLiteral("file='%1' source='0,%2,160,%3'")
            .arg(QLatin1String(file))
            .arg(20 * i)
            .arg(20 * i + 20);
    };
    if (qsizetype i = kGrades.indexOf(volumeName); i >= 0) {
        return strip("BookNameAll.png", i);
    }
    if (qsizetype i = kThemes.indexOf(volumeName); i >= 0) {
        return strip("BookNameOther.png", i);
    }
    return {};
}

}  // namespace vobi
