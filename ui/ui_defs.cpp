/*
 * Turns attribute strings into colours, numbers, rectangles, flags and name/value pairs.
 * ParseRect, ParseMargins and ParseSize share ParseInts, which wants an exact count of numbers and
 * limits their range. Bad input yields a fallback, an empty value, false or the pairs read so far.
 */
#include "ui/ui_defs.h"

#include <QStringList>

namespace vobi {

// Needs "#" or "0x", then the digit count picks the form: "#FF0000" is opaque red, "0x80FF0000"
// half-transparent red and "#F00" short for the first. Other lengths give the fallback.
QColor ParseColor(const QString& value, const QColor& fallback) {
    QString v = value.trimmed();
    if (v.startsWith(u'#')) {
        v = v.mid(1);
    } else if (v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        v = v.mid(2);
    } else {
        return fallback;
    }
    bool ok = false;
    const uint n = v.toUInt(&ok, 16);
    if (!ok) {
        return fallback;
    }
    if (v.size() == 6) {
        return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | n));
    }
    if (v.size() == 8) {
        return QColor::fromRgba(static_cast<QRgb>(n));  // AARRGGBB
    }
    if (v.size() == 3) {
        return QColor(QLatin1Char('#') + v);
    }
    return fallback;
}

// Numbers of a layout (positions, sizes, margins) are kept within this, so that the sums and
// differences layouts compute from them cannot overflow.
constexpr int kLayoutNumberLimit = 1 << 20;

// On failure `out` may be partly filled, so callers use it only when the result is true. Spaces
// around a number are allowed.
static bool ParseInts(const QString& value, int count, int* out) {
    const QStringList parts = value.split(u',');
    if (parts.size() != count) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        // 5000000 is cut to 1048576, but 3000000000 does not fit an int, so toInt fails and the
        // whole list is refused.
        out[i] = qBound(-kLayoutNumberLimit, parts[i].trimmed().toInt(&ok), kLayoutNumberLimit);
        if (!ok) {
            return false;
        }
    }
    return true;
}

int ParseLayoutInt(const QString& value) {
    return qBound(-kLayoutNumberLimit, value.trimmed().toInt(), kLayoutNumberLimit);
}

QRect ParseRect(const QString& value, bool* ok) {
    int v[4] = {0, 0, 0, 0};
    const bool good = ParseInts(value, 4, v);
    if (ok) {
        *ok = good;
    }
    // QRect's bottom-right corner is inclusive, hence the -1: "10,20,110,70" becomes 100 wide and
    // 50 high.
    return good ? QRect(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1)) : QRect();
}

QMargins ParseMargins(const QString& value, bool* ok) {
    int v[4] = {0, 0, 0, 0};
    const bool good = ParseInts(value, 4, v);
    if (ok) {
        *ok = good;
    }
    return good ? QMargins(v[0], v[1], v[2], v[3]) : QMargins();
}

QSize ParseSize(const QString& value, bool* ok) {
    int v[2] = {0, 0};
    const bool good = ParseInts(value, 2, v);
    if (ok) {
        *ok = good;
    }
    // The failure value QSize() is -1x-1 and so differs from a parsed "0,0".
    return good ? QSize(v[0], v[1]) : QSize();
}

// Anything else, such as "yes" or an empty string, is false.
bool ParseBool(const QString& value) {
    const QString v = value.trimmed();
    return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

std::vector<std::pair<QString, QString>> ParseAttributeList(const QString& list) {
    std::vector<std::pair<QString, QString>> out;
    const qsizetype n = list.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && list[i].isSpace()) {
            ++i;
        }
        const qsizetype keyStart = i;
        while (i < n && list[i] != u'=' && !list[i].isSpace()) {
            ++i;
        }
        const QString key = list.mid(keyStart, i - keyStart);
        while (i < n && list[i].isSpace()) {
            ++i;
        }
        // Trailing spaces end here too, with an empty key; pairs already read are kept.
        if (key.isEmpty() || i >= n || list[i] != u'=') {
            break;
        }
        ++i;
        while (i < n && list[i].isSpace()) {
            ++i;
        }
        if (i >= n || (list[i] != u'"' && list[i] != u'\'')) {
            break;
        }
        const QChar quote = list[i++];
        // The value runs to the next quote of the same kind, so the other kind may stand inside
        // it. There are no escapes.
        const qsizetype end = list.indexOf(quote, i);
        if (end < 0) {
            break;
        }
        out.emplace_back(key, list.mid(i, end - i));
        i = end + 1;
    }
    return out;
}

}  // namespace vobi
