#include "wordtools/word_list_text.h"

#include "platform/codepage.h"

namespace vobi {

bool IsValidUtf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned min = 0;
        unsigned code = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            min = 0x80;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            min = 0x800;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            min = 0x10000;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= n) {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = p[i + k];
            if ((d & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (d & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

QString DecodeWordListText(const QByteArray& bytes, WordListEncoding* encoding) {
    WordListEncoding kind = WordListEncoding::Ascii;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        kind = WordListEncoding::Utf8;
        text = QString::fromUtf8(bytes.mid(3));
    } else {
        bool ascii = true;
        for (const char c : bytes) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii = false;
                break;
            }
        }
        if (ascii) {
            text = QString::fromLatin1(bytes);
        } else if (IsValidUtf8(bytes)) {
            kind = WordListEncoding::Utf8;
            text = QString::fromUtf8(bytes);
        } else {
            kind = WordListEncoding::Ansi;
            text = FromAnsi(bytes);
        }
    }
    if (encoding != nullptr) {
        *encoding = kind;
    }
    return text;
}

QStringList SplitWordTokens(const QString& text) {
    QStringList tokens;
    QString token;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!token.isEmpty()) {
                tokens.append(token);
                token.clear();
            }
        } else {
            token.append(c);
        }
    }
    if (!token.isEmpty()) {
        tokens.append(token);
    }
    return tokens;
}

}  // namespace vobi
