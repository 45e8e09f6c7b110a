#include "account/home_rules.h"

#include <algorithm>

namespace vobi {

namespace {
constexpr int kLevelCell = 20;
constexpr int kTopLevel = 15;
constexpr int kPhotoBox = 140;
constexpr qint64 kMinutesPerWeek = 10080;
}  // namespace

std::optional<PictureBox> LevelPictureRegion(int level) {
    if (level < 1) {
        return std::nullopt;
    }
    if (level > kTopLevel) {
        return PictureBox{5 * kLevelCell, 0, 6 * kLevelCell, kLevelCell};  // "15+"
    }
    const int row = (level - 1) / 5;
    const int column = (level - 1) % 5;
    return PictureBox{column * kLevelCell, row * kLevelCell, (column + 1) * kLevelCell,
                      (row + 1) * kLevelCell};
}

QString LevelBackground(int level) {
    const auto box = LevelPictureRegion(level);
    if (!box) {
        return {};
    }
    return QStringLiteral("file='Home_User_Level.png' source='%1,%2,%3,%4'")
        .arg(box->left)
        .arg(box->top)
        .arg(box->right)
        .arg(box->bottom);
}

QString LevelTooltip(int level) {
    return QStringLiteral("我的小红花等级 %1级").arg(level);
}

RankEntry SplitRankItem(const QString& item) {
    const qsizetype comma = item.indexOf(u',');
    if (comma < 0) {
        return {item, QString()};
    }
    return {item.left(comma), item.mid(comma + 1)};
}

std::optional<int> RankPercent(int rank, int userAmount) {
    if (rank == 1) {
        return 100;
    }
    if (rank < 1 || userAmount <= 0) {
        return std::nullopt;
    }
    const double percent = (1.0 - static_cast<double>(rank) / userAmount) * 100.0;
    if (percent < 1.0) {
        return std::nullopt;
    }
    return static_cast<int>(percent);
}

QString RankMessage(int percent) {
    return QStringLiteral("{f 4}您的排名领先{c #ff0000}%1%{/c}的用户。{/f}").arg(percent);
}

QString RankChangeText(int change) {
    if (change < 0) {
        return QStringLiteral("您的排名落后了%1位，加油哦~").arg(-static_cast<qint64>(change));
    }
    if (change > 0) {
        return QStringLiteral("您的排名提高了%1位，太棒了！").arg(change);
    }
    return {};
}

std::optional<int> StaleRankReference(int rank, const QStringList& allRanks) {
    if (rank < 2 || allRanks.isEmpty()) {
        return std::nullopt;
    }
    const qsizetype index = rank > 10 ? 9 : rank - 2;
    if (index >= allRanks.size()) {
        return std::nullopt;
    }
    bool ok = false;
    const int score = SplitRankItem(allRanks.at(index)).score.trimmed().toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return score;
}

bool IsRankingStale(int rank, const QStringList& allRanks, int redFlowers) {
    const auto reference = StaleRankReference(rank, allRanks);
    return reference && *reference < redFlowers;
}

int KeepLevel(std::optional<qint64> installTime, qint64 now, qint64 keepMinutes) {
    if (!installTime) {
        return 3;
    }
    const qint64 minutes = (now - *installTime) / 60;
    if (minutes < kMinutesPerWeek) {
        return 3;
    }
    const double perWeek =
        static_cast<double>(keepMinutes) / (static_cast<double>(minutes) / kMinutesPerWeek);
    if (perWeek <= 60) {
        return 1;
    }
    if (perWeek <= 120) {
        return 2;
    }
    if (perWeek <= 180) {
        return 3;
    }
    if (perWeek <= 240) {
        return 4;
    }
    return 5;
}

QString KeepLevelBackground(int level) {
    const int width = 30 * level;
    return QStringLiteral("file='Home_Title_Star.png' source='0,0,%1,30' dest='0,0,%1,30'")
        .arg(width);
}

QString GreetingForHour(int hour, const QString& userName) {
    QString format;
    if (hour <= 11) {
        format = QStringLiteral("早上好, %1");
    } else if (hour <= 14) {
        format = QStringLiteral("中午好, %1");
    } else if (hour <= 18) {
        format = QStringLiteral("下午好, %1");
    } else {
        format = QStringLiteral("晚上好, %1");
    }
    return format.arg(userName);
}

bool HasImageExtension(const QString& fileName) {
    const QString tail = fileName.right(3);
    return fileName.size() > 3 &&
           (tail == u"jpg" || tail == u"png" || tail == u"gif" || tail == u"bmp");
}

QString FreePhotoPath(const QString& folder, const QString& fileName,
                      const std::function<bool(const QString&)>& exists) {
    QString path = folder + u'/' + fileName;
    const QString stem = fileName.left(std::max<qsizetype>(0, fileName.size() - 4));
    const QString tail = fileName.right(std::min<qsizetype>(4, fileName.size()));
    for (int n = 1; exists(path); ++n) {
        path = folder + u'/' + stem + QStringLiteral("(%1)").arg(n) + tail;
    }
    return path;
}

QSize ThumbnailSize(QSize picture) {
    const int w = picture.width();
    const int h = picture.height();
    if (w <= kPhotoBox && h <= kPhotoBox) {
        return picture;
    }
    if (w >= h) {
        const int other = static_cast<int>(static_cast<qint64>(h) * kPhotoBox / w);
        return {kPhotoBox, other < 1 ? h : other};
    }
    const int other = static_cast<int>(static_cast<qint64>(w) * kPhotoBox / h);
    return {other < 1 ? w : other, kPhotoBox};
}

PictureBox PhotoPlacement(QSize thumbnail) {
    const int w = thumbnail.width();
    const int h = thumbnail.height();
    if (w == kPhotoBox && h != kPhotoBox) {
        const int top = (kPhotoBox - h) / 2;
        return {0, top, kPhotoBox, top + h};
    }
    if (h == kPhotoBox && w != kPhotoBox) {
        const int left = (kPhotoBox - w) / 2;
        return {left, 0, left + w, kPhotoBox};
    }
    return {0, 0, w, h};
}

QString PhotoBackground(const QString& path, QSize thumbnail) {
    const PictureBox box = PhotoPlacement(thumbnail);
    return QStringLiteral("restype='fullpath' file='%1' dest='%2,%3,%4,%5'")
        .arg(path)
        .arg(box.left)
        .arg(box.top)
        .arg(box.right)
        .arg(box.bottom);
}

QString ScoreRuleValue(const QString& rules, const QString& ruleName) {
    const qsizetype name = rules.indexOf(u'"' + ruleName + u'"');
    if (name < 0) {
        return {};
    }
    const qsizetype score = rules.indexOf(QLatin1String("score"), name);
    if (score < 0) {
        return {};
    }
    const qsizetype start = score + 7;
    const qsizetype end = rules.indexOf(u'}', start);
    if (start > rules.size() || end < 0) {
        return {};
    }
    return rules.mid(start, end - start);
}

QString ScoreRuleText(const QString& ruleName, const QString& value, bool* appPromoted) {
    const bool app = ruleName.startsWith(QLatin1String("app")) &&
                     ruleName.endsWith(QLatin1String("_1")) && value == u"10";
    if (appPromoted) {
        *appPromoted = app;
    }
    if (app) {
        return QStringLiteral("%1分").arg(300);
    }
    return value + QStringLiteral("分");
}

}  // namespace vobi
