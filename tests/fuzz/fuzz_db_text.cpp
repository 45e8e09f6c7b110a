// The escaped text of the content databases: any stored text unescapes without harm, and
// text escaped by the program comes back as it was.

#include "content/db_text.h"
#include "platform/codepage.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vobi;
    const QByteArray bytes = fuzz::Bytes(data, size);
    // Stored text is ANSI; the same bytes are tried as UTF-8 for the round trip.
    const QString stored = FromAnsi(bytes);
    UnescapeDbText(stored);
    EscapeDbText(UnescapeDbText(stored));

    const QString text = QString::fromUtf8(bytes);
    const QString escaped = EscapeDbText(text);
    // "%" is kept as it is by the escaping (it marks text escaped already), so only text
    // without it, that the ANSI code page can hold and short enough not to be cut, comes back.
    const bool representable = FromAnsi(ToAnsi(text)) == text && !text.contains(u'%') &&
                               !text.contains(QChar(0)) && escaped.size() < 4095;
    if (representable) {
        VOBI_FUZZ_CHECK(
            UnescapeDbText(escaped) == text,
            QStringLiteral("%1 -> %2 -> %3").arg(text, escaped, UnescapeDbText(escaped)));
    }
    for (QChar c : escaped) {
        VOBI_FUZZ_CHECK(c != u'\'' && c != u'"' && c != u'%', escaped);
    }
    return 0;
}
