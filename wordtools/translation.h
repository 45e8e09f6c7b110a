#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vobi {

// The online translation: the request address and the reading of the service's XML reply.
//
// The reply is read by plain text search, never by a document parser:
//   <errorCode>N</errorCode>
//   ...<![CDATA[query]]>... <![CDATA[translation]]>...
//   <phonetic><![CDATA[phonetic]]></phonetic>            (optional)
//   <explains><ex><![CDATA[one]]></ex>...</explains>     (optional)
// The service answers the plain text "no query" when the request carried no text.

// The input as the request's "q" value: UTF-8, every byte other than ASCII letters, digits
// and ! ' ( ) * - . / : _ ~ written as "%" and two lower-case hexadecimal digits (a "%" of
// the input too, so the service reads back exactly what was typed). At most
// kMaxEscapedQuery characters: the input is cut at a character boundary, never inside an
// escape.
inline constexpr int kMaxEscapedQuery = 1024;
QByteArray EscapeTranslationQuery(const QString& input);

// baseUrl (no trailing slash) + "/openapi.do?keyfrom=lantor&key=KEY&type=data&doctype=xml&
// version=1.1&q=" + the escaped input.
QString TranslationRequestUrl(const QString& baseUrl, const QString& key, const QString& input);

struct TranslationReply {
    enum class Kind {
        Empty,    // no reply at all (the service could not be reached)
        NoQuery,  // the plain reply "no query"
        Error,    // a non-zero <errorCode>
        Result,   // code 0 (or none): the sections below
    };
    Kind kind = Kind::Empty;
    int errorCode = 0;
    QString query;
    QString translation;
    bool hasPhonetic = false;
    QString phonetic;
    bool hasExplanations = false;
    QString explanations[3];
};

// Reads a reply. A CDATA section runs from "CDATA[" to the next "]]>" (to the next "]]"
// when the reply holds no "]]>" after it). Never fails: a missing or unterminated section reads as
// empty (and ends the search for later sections), a missing or unreadable error code as 0.
TranslationReply ParseTranslationReply(const QString& reply);

// The text shown for a result: with a phonetic "query   [phonetic]   " and a line break;
// without one the query and a line break when it is shorter than 50 characters (a longer
// one is not repeated); then the translation and a line break; then each non-empty
// explanation and a line break.
QString ComposeTranslationText(const TranslationReply& reply);

// The number of the language.ini text [fanyi] "error%d" shown for a reply that is an error:
// the error code, or 30 ("cannot translate this text") for "no query".
int TranslationErrorNumber(const TranslationReply& reply);

}  // namespace vobi
