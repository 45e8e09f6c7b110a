/*
 * Builds the request address for the online translation, and turns the service's XML reply into
 * fields and then into display text. The parser deals with the plain "no query" answer and the
 * error code first, and reads sections only when the code is 0. The sections are found by one
 * helper, CdataSection, which hands back the position where the next search goes on, so the order
 * of the searches decides which field a text lands in. ComposeTranslationText and
 * TranslationErrorNumber work on the parsed struct alone. Nothing here sends the request.
 */
#include "wordtools/translation.h"

#include <QUrl>

namespace vobi {

namespace {

bool KeptUnescaped(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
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
            return true;
        default:
            return false;
    }
}

// The CDATA section that starts at or after `from` ("CDATA[" ... "]]"). On success the
// text goes to `text` and `next` is the position after "]]".
bool CdataSection(const QString& reply, qsizetype from, qsizetype limit, QString& text,
                  qsizetype& next) {
    static const QString open = QStringLiteral("CDATA[");
    const qsizetype start = reply.indexOf(open, from);
    // Only the start is held against `limit`. On failure `text` and `next` keep their old values,
    // so a field left unread stays as empty as it began.
    if (start < 0 || start >= limit) {
        return false;
    }
    const qsizetype body = start + open.size();
    // The section ends at "]]>"; a bare "]]" ends it only when no "]]>" follows, so a text
    // that itself ends in "]" (a phonetic "[ˈæpəl]") keeps its bracket.
    qsizetype end = reply.indexOf(QStringLiteral("]]>"), body);
    if (end < 0) {
        end = reply.indexOf(QStringLiteral("]]"), body);
    }
    if (end < 0) {
        return false;
    }
    text = reply.mid(body, end - body);
    // After "]]>" this leaves `next` on the ">", which does no harm because the next search looks
    // for "CDATA[" again.
    next = end + 2;
    return true;
}

int ParseErrorCode(const QString& reply) {
    static const QString tag = QStringLiteral("<errorCode>");
    const qsizetype at = reply.indexOf(tag);
    if (at < 0) {
        return 0;
    }
    const qsizetype start = at + tag.size();
    const qsizetype end = reply.indexOf(QStringLiteral("</"), start);
    if (end < 0) {
        return 0;
    }
    bool ok = false;
    const int code = reply.mid(start, end - start).trimmed().toInt(&ok);
    return ok ? code : 0;
}

}  // namespace

QByteArray EscapeTranslationQuery(const QString& input) {
    static const char kHex[] = "0123456789abcdef";
    QByteArray out;
    const QByteArray utf8 = input.toUtf8();
    qsizetype i = 0;
    while (i < utf8.size()) {
        // One character: a lead byte and its continuation bytes.
        qsizetype end = i + 1;
        // Continuation bytes have the form 10xxxxxx, so "é" (C3 A9) is taken as one piece and
        // becomes "%c3%a9".
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) {
            ++end;
        }
        QByteArray piece;
        for (qsizetype k = i; k < end; ++k) {
            const auto c = static_cast<unsigned char>(utf8[k]);
            if (KeptUnescaped(c)) {
                piece += static_cast<char>(c);
            } else {
                piece += '%';
                piece += kHex[c >> 4];
                piece += kHex[c & 0x0F];
            }
        }
        // The limit counts escaped characters. A three-byte character takes 9, so 113 of them make
        // 1017 and the next, which would give 1026, ends the loop. Stopping instead of skipping
        // keeps the result a prefix of the input.
        if (out.size() + piece.size() > kMaxEscapedQuery) {
            break;
        }
        out += piece;
        i = end;
    }
    return out;
}

QString TranslationRequestUrl(const QString& baseUrl, const QString& key, const QString& input) {
    return baseUrl + QStringLiteral("/openapi.do?keyfrom=lantor&key=") +
           QString::fromLatin1(QUrl::toPercentEncoding(key)) +
           QStringLiteral("&type=data&doctype=xml&version=1.1&q=") +
           QString::fromLatin1(EscapeTranslationQuery(input));
}

TranslationReply ParseTranslationReply(const QString& reply) {
    TranslationReply r;
    if (reply.isEmpty()) {
        return r;
    }
    if (reply == u"no query") {
        r.kind = TranslationReply::Kind::NoQuery;
        return r;
    }
    r.errorCode = ParseErrorCode(reply);
    if (r.errorCode != 0) {
        r.kind = TranslationReply::Kind::Error;
        return r;
    }
    r.kind = TranslationReply::Kind::Result;
    const qsizetype all = reply.size();
    qsizetype next = 0;
    if (CdataSection(reply, 0, all, r.query, next)) {
        // `next` goes in by value and comes back by reference, so the search starts after the
        // query and then moves past the translation.
        CdataSection(reply, next, all, r.translation, next);
    }
    const qsizetype phonetic = reply.indexOf(QStringLiteral("<phonetic>"));
    r.hasPhonetic = phonetic >= 0;
    if (r.hasPhonetic) {
        CdataSection(reply, phonetic, all, r.phonetic, next);
    }
    const qsizetype explains = reply.indexOf(QStringLiteral("<explains>"));
    r.hasExplanations = explains >= 0;
    if (r.hasExplanations) {
        // Without this bound, CDATA sections after "</explains>" would be taken as explanations
        // whenever the block holds fewer than three.
        qsizetype limit = reply.indexOf(QStringLiteral("</explains>"), explains);
        if (limit < 0) {
            limit = all;
        }
        qsizetype from = explains;
        for (QString& explanation : r.explanations) {
            if (!CdataSection(reply, from, limit, explanation, from)) {
                break;
            }
        }
    }
    return r;
}

QString ComposeTranslationText(const TranslationReply& reply) {
    const QString lineBreak = QStringLiteral("\n");
    QString text;
    if (reply.hasPhonetic) {
        text += reply.query + QStringLiteral("   [") + reply.phonetic + QStringLiteral("]   ") +
                lineBreak;
    } else if (reply.query.size() < 50) {
        // size() counts UTF-16 units: at 49 the query is still shown, at 50 it is left out.
        text += reply.query + lineBreak;
    }
    text += reply.translation + lineBreak;
    for (const QString& explanation : reply.explanations) {
        if (!explanation.isEmpty()) {
            text += explanation + lineBreak;
        }
    }
    return text;
}

int TranslationErrorNumber(const TranslationReply& reply) {
    // Empty and Result replies give 0 here, so a caller has to tell them apart by `kind`.
    return reply.kind == TranslationReply::Kind::NoQuery ? 30 : reply.errorCode;
}

}  // namespace vobi
