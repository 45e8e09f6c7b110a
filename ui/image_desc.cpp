#include "ui/image_desc.h"

#include "ui/ui_defs.h"

namespace vobi {

namespace {

// Reads "key=value" pairs; a value is 'quoted', "quoted" or runs to the next blank.
bool NextPair(const QString& s, qsizetype& i, QString& key, QString& value, QString* error) {
    const qsizetype n = s.size();
    while (i < n && s[i].isSpace()) {
        ++i;
    }
    if (i >= n) {
        return false;
    }
    const qsizetype keyStart = i;
    while (i < n && s[i] != u'=' && !s[i].isSpace()) {
        ++i;
    }
    key = s.mid(keyStart, i - keyStart).toLower();
    while (i < n && s[i].isSpace()) {
        ++i;
    }
    if (i >= n || s[i] != u'=') {
        if (error) {
            *error = QStringLiteral("missing '=' after '%1'").arg(key);
        }
        return false;
    }
    ++i;
    while (i < n && s[i].isSpace()) {
        ++i;
    }
    if (i < n && (s[i] == u'\'' || s[i] == u'"')) {
        const QChar quote = s[i++];
        const qsizetype end = s.indexOf(quote, i);
        if (end < 0) {
            if (error) {
                *error = QStringLiteral("unterminated quote in '%1'").arg(key);
            }
            return false;
        }
        value = s.mid(i, end - i);
        i = end + 1;
    } else {
        const qsizetype start = i;
        while (i < n && !s[i].isSpace()) {
            ++i;
        }
        value = s.mid(start, i - start);
    }
    return true;
}

}  // namespace

ImageDesc ParseImageDesc(const QString& text, QString* error) {
    ImageDesc d;
    const QString s = text.trimmed();
    if (s.isEmpty()) {
        if (error) {
            *error = QStringLiteral("empty");
        }
        return d;
    }
    if (!s.contains(u'=')) {
        d.file = s;  // a bare file name
        d.valid = true;
        return d;
    }
    qsizetype i = 0;
    QString key;
    QString value;
    QString err;
    while (NextPair(s, i, key, value, &err)) {
        bool ok = true;
        if (key == u"file") {
            d.file = value;
        } else if (key == u"restype") {
            d.fullPath = value.compare(QLatin1String("fullpath"), Qt::CaseInsensitive) == 0;
        } else if (key == u"source") {
            d.source = ParseRect(value, &ok);
            d.hasSource = ok;
        } else if (key == u"corner") {
            d.corner = ParseMargins(value, &ok);
        } else if (key == u"dest") {
            d.dest = ParseRect(value, &ok);
            d.hasDest = ok;
        } else if (key == u"fade") {
            d.fade = qBound(0, value.toInt(&ok), 255);
        } else if (key == u"hole") {
            d.hole = ParseBool(value);
        }
        if (!ok && err.isEmpty()) {
            err = QStringLiteral("bad value for '%1': %2").arg(key, value);
        }
    }
    if (!err.isEmpty()) {
        if (error) {
            *error = err;
        }
        return ImageDesc{};
    }
    if (d.file.isEmpty()) {
        if (error) {
            *error = QStringLiteral("no file");
        }
        return ImageDesc{};
    }
    d.valid = true;
    return d;
}

}  // namespace vobi
