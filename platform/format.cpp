/*
 * Expands a printf-style template against typed arguments. FormatPrintf walks the template once,
 * copies ordinary characters and parses each directive into a Spec, which goes with the next
 * argument to FormatNumber or FormatText; both finish in Pad, which applies the width. The
 * arguments carry their own type, so the conversion letter only picks the presentation, and a
 * mismatch converts the value instead of misreading memory. Arguments are consumed strictly in
 * order, and only by directives that are recognised.
 */
#include "platform/format.h"

#include <algorithm>
#include <vector>

namespace vobi {
namespace {

// Limits width and precision alike: %5000d pads to 1000 characters.
constexpr int kMaxWidth = 1000;

struct Spec {
    bool left = false;
    bool zero = false;
    bool plus = false;
    bool space = false;
    int width = 0;
    // -1 means that none was given, which differs from an explicit 0: %f prints six decimals, %.0f
    // none.
    int precision = -1;
    QChar conversion;
};

// The width is a minimum, so a longer body is returned whole. The "-" flag is tested first and
// therefore wins over "0".
QString Pad(QString body, const Spec& spec, bool numeric) {
    if (body.size() >= spec.width) {
        return body;
    }
    const qsizetype fill = spec.width - body.size();
    if (spec.left) {
        return body + QString(fill, QLatin1Char(' '));
    }
    if (spec.zero && numeric) {
        // Zeros go between the sign and the digits: -42 at width 6 becomes -00042, not 000-42.
        qsizetype signEnd =
            (!body.isEmpty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' ')) ? 1 : 0;
        body.insert(signEnd, QString(fill, QLatin1Char('0')));
        return body;
    }
    return QString(fill, QLatin1Char(' ')) + body;
}

QString FormatNumber(const FormatArg& arg, const Spec& spec) {
    const auto& v = arg.value();
    if (const QString* text = std::get_if<QString>(&v)) {
        return Pad(*text, spec, false);
    }
    const QChar c = spec.conversion;
    if (c == u'f') {
        // Text has been handled above, so the variant holds a double or an int64_t here and
        // std::get cannot throw.
        double d = std::holds_alternative<double>(v) ? std::get<double>(v)
                                                     : static_cast<double>(std::get<int64_t>(v));
        QString body = QString::number(d, 'f', spec.precision < 0 ? 6 : spec.precision);
        if (d >= 0 && spec.plus) {
            body.prepend(u'+');
        } else if (d >= 0 && spec.space) {
            body.prepend(u' ');
        }
        return Pad(body, spec, true);
    }
    // The cast cuts toward zero, so 3.9 under %d prints 3.
    int64_t n = std::holds_alternative<int64_t>(v) ? std::get<int64_t>(v)
                                                   : static_cast<int64_t>(std::get<double>(v));
    if (c == u'c') {
        return Pad(QString(QChar(static_cast<char16_t>(n))), spec, false);
    }
    QString body;
    if (c == u'x' || c == u'X') {
        // Takes the low 32 bits, as printf does for an unsigned int: -1 prints as ffffffff.
        body = QString::number(static_cast<uint32_t>(n), 16);
        if (c == u'X') {
            body = body.toUpper();
        }
    } else if (c == u'u') {
        body = QString::number(static_cast<uint32_t>(n));
    } else {
        body = QString::number(n);
        if (n >= 0 && spec.plus) {
            body.prepend(u'+');
        } else if (n >= 0 && spec.space) {
            body.prepend(u' ');
        }
    }
    if (spec.precision >= 0) {
        qsizetype digits = body.size() - ((!body.isEmpty() && !body[0].isDigit()) ? 1 : 0);
        if (digits < spec.precision) {
            body.insert(body.size() - digits, QString(spec.precision - digits, QLatin1Char('0')));
        }
    }
    // An explicit precision switches zero filling off: 5 under %06.3d gives three spaces and then
    // 005.
    return Pad(body, spec, spec.precision < 0);
}

QString FormatText(const FormatArg& arg, const Spec& spec) {
    const auto& v = arg.value();
    QString body;
    if (const QString* text = std::get_if<QString>(&v)) {
        body = *text;
    } else if (const int64_t* n = std::get_if<int64_t>(&v)) {
        body = QString::number(*n);
    } else {
        body = QString::number(std::get<double>(v));
    }
    // Cut before padding, so that the width still holds: "abc" under %5.2s gives three spaces and
    // "ab".
    if (spec.precision >= 0 && body.size() > spec.precision) {
        body.truncate(spec.precision);
    }
    return Pad(body, spec, false);
}

}  // namespace

QString FormatPrintf(const QString& format, std::initializer_list<FormatArg> args) {
    // The pointers lead into the caller's initializer list, which outlives this call, so no
    // argument is copied.
    std::vector<const FormatArg*> list;
    list.reserve(args.size());
    for (const FormatArg& a : args) {
        list.push_back(&a);
    }
    size_t next = 0;
    QString out;
    out.reserve(format.size() + 16);
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = format[i];
        if (ch != u'%') {
            out += ch;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        // Parse one directive; on anything unexpected copy it through unchanged.
        const qsizetype start = i;
        ++i;
        Spec spec;
        // Flags may come in any order and repeat. A leading zero is taken here and not as part of
        // the width: %05d is the flag "0" and width 5.
        for (; i < n; ++i) {
            const QChar f = format[i];
            if (f == u'-') {
                spec.left = true;
            } else if (f == u'0') {
                spec.zero = true;
            } else if (f == u'+') {
                spec.plus = true;
            } else if (f == u' ') {
                spec.space = true;
            } else if (f == u'#') {
                // accepted, no effect
            } else {
                break;
            }
        }
        // Widths and precisions are capped so a hostile template cannot ask for gigabytes.
        while (i < n && format[i].isDigit()) {
            // Capping at each digit also keeps the arithmetic in range: the next step reaches
            // 10009 at most, however many digits follow.
            spec.width = std::min(spec.width * 10 + format[i].digitValue(), kMaxWidth);
            ++i;
        }
        if (i < n && format[i] == u'.') {
            ++i;
            // A dot without digits means precision 0, so %.s prints nothing.
            spec.precision = 0;
            while (i < n && format[i].isDigit()) {
                spec.precision = std::min(spec.precision * 10 + format[i].digitValue(), kMaxWidth);
                ++i;
            }
        }
        // Length modifiers carry no information here, since the argument knows its type. "6" and
        // "4" belong to I64; a width of 64 was already consumed above.
        while (i < n && (format[i] == u'l' || format[i] == u'h' || format[i] == u'I' ||
                         format[i] == u'6' || format[i] == u'4')) {
            ++i;
        }
        if (i >= n) {
            out += format.mid(start);
            break;
        }
        spec.conversion = format[i];
        ++i;
        const QChar c = spec.conversion;
        const bool numeric =
            c == u'd' || c == u'i' || c == u'u' || c == u'x' || c == u'X' || c == u'c' || c == u'f';
        const bool text = c == u's' || c == u'S';
        // An unknown directive takes no argument: "%q %d" with the single argument 7 gives "%q 7".
        if ((!numeric && !text) || next >= list.size()) {
            out += format.mid(start, i - start);
            continue;
        }
        const FormatArg& arg = *list[next++];
        out += numeric ? FormatNumber(arg, spec) : FormatText(arg, spec);
    }
    return out;
}

}  // namespace vobi
