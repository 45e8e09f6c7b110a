#pragma once

// The figures of the home page and the user centre worked out from plain values: the level
// picture, the rank texts, the keep-studying stars, the greeting, the photo's file name and
// thumbnail box, and the point values of the mission rules.

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vobi {

// A rectangle as left, top, right, bottom (right and bottom exclusive), the way picture
// attributes write it.
struct PictureBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const PictureBox&) const = default;
};

// The region of "Home_User_Level.png" for a red-flower level: levels 1-15 sit in three
// rows of five 20-pixel cells; every level above 15 shares the "15+" cell right of the
// first row. Levels below 1 have none.
std::optional<PictureBox> LevelPictureRegion(int level);
// The background attribute of "HomeLevel" (empty without a region).
QString LevelBackground(int level);
QString LevelTooltip(int level);

// The name and score of a ranking item "name,score" (the first comma separates them).
struct RankEntry {
    QString name;
    QString score;
};
RankEntry SplitRankItem(const QString& item);

// The percentage of users the child is ahead of: 100 for the first place, else
// (1 - rank / users) * 100 cut to an integer when at least 1; none below 1 (and for an
// unknown rank or user count).
std::optional<int> RankPercent(int rank, int userAmount);
// The "RankInfo" text for a percentage.
QString RankMessage(int percent);
// The push notice for a rank change (empty for 0).
QString RankChangeText(int change);

// The score the child's red flowers are compared with to find a ranking that is behind:
// none for rank < 2 or an empty ranking; the tenth item's score for a rank below the list,
// else the score of the item just above the child.
std::optional<int> StaleRankReference(int rank, const QStringList& allRanks);
bool IsRankingStale(int rank, const QStringList& allRanks, int redFlowers);

// Keep-studying stars (1-5) from the first run (seconds since 1970, none when unknown),
// the time now and the minutes of use in total.
int KeepLevel(std::optional<qint64> installTime, qint64 now, qint64 keepMinutes);
QString KeepLevelBackground(int level);

// "早上好, %s" ... "晚上好, %s" by the local hour.
QString GreetingForHour(int hour, const QString& userName);

// Photos. The last three characters of the file name must be "jpg", "png", "gif" or "bmp".
bool HasImageExtension(const QString& fileName);
// The first free name in `folder` for `fileName`: the name itself, else "(1)", "(2)" ...
// put before its last four characters. `exists` tells whether a path is taken.
QString FreePhotoPath(const QString& folder, const QString& fileName,
                      const std::function<bool(const QString&)>& exists);
// The thumbnail size: a picture over 140 pixels on a side is scaled so that its larger
// side is 140 (a side that would fall below 1 pixel keeps its size); smaller pictures stay.
QSize ThumbnailSize(QSize picture);
// Where a thumbnail of that size is drawn in the 140-pixel photo box.
PictureBox PhotoPlacement(QSize thumbnail);
QString PhotoBackground(const QString& path, QSize thumbnail);

// The point value of a rule in a getScoreRule reply: after the rule's quoted name, the text
// from 7 characters after the start of the next "score" up to the next "}"; empty when
// the name or its value is missing.
QString ScoreRuleValue(const QString& rules, const QString& ruleName);
// The text shown for a rule's value ("%s分"); an application rule ("app<n>_1") whose value is
// "10" shows "300分" and reports `appPromoted`.
QString ScoreRuleText(const QString& ruleName, const QString& value, bool* appPromoted = nullptr);

}  // namespace vobi
