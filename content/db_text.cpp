#include "content/db_text.h"

#include "platform/codepage.h"

namespace vobi {
namespace {

constexpr qsizetype kBufferBytes = 4096;

bool KeptAsIs(unsigned char c) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        return true;
    }
    switch (c) {
        case '!':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '-':
        case '.':
        case '/':
        case ':':
        case '_':
        case '~':
        case '%':
            return true;
        default:
            return false;
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

QString EscapeDbText(const QString& text) {
    static const char kHex[] = "0123456789abcdef";
    const QByteArray bytes = ToAnsi(text);
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (KeptAsIs(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0f];
        }
    }
    // A double quote is always percent-encoded above, so only two substitutions can apply.
    out.replace('%', '|');
    out.replace('\'', '^');
    if (out.size() > kBufferBytes - 1) {
        out.truncate(kBufferBytes - 1);
    }
    return QString::fromLatin1(out);
}

QString UnescapeDbText(const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    QString restored = text;
    restored.replace(u'|', u'%');
    restored.replace(u'^', u'\'');
    restored.replace(u'`', u'"');
    const QByteArray bytes = ToAnsi(restored);
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '%') {
            decoded += c;
            continue;
        }
        const int hi = i + 1 < bytes.size() ? HexValue(bytes[i + 1]) : -1;
        const int lo = i + 2 < bytes.size() ? HexValue(bytes[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
            break;  // decoding stops at a "%" without two hexadecimal digits
        }
        decoded += static_cast<char>((hi << 4) | lo);
        i += 2;
    }
    if (decoded.size() > kBufferBytes - 1) {
        decoded.truncate(kBufferBytes - 1);
    }
    return FromAnsi(decoded);
}

QString WordToKey(const QString& word) {
    QString key = word;
    key.replace(u'\'', u'`');
    return key;
}

QString WordFromKey(const QString& key) {
    QString word = key;
    word.replace(u'`', u'\'');
    return word;
}

}  // namespace vobi
