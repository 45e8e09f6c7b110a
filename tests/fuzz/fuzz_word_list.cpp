// The word-list files the hard-word book imports (UTF-8 with or without a byte-order mark,
// or the ANSI code page): decoding and cutting into words.

#include "tests/fuzz/fuzz_support.h"
#include "wordtools/word_list_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vobi;
    const QByteArray bytes = fuzz::Bytes(data, size);
    WordListEncoding encoding = WordListEncoding::Ascii;
    const QString text = DecodeWordListText(bytes, &encoding);
    const QStringList words = SplitWordTokens(text);
    for (const QString& word : words) {
        VOBI_FUZZ_CHECK(!word.isEmpty() && word.trimmed() == word, word);
    }
    // Well-formed UTF-8 is exactly what survives a trip through UTF-16 (which drops a
    // leading byte-order mark).
    if (IsValidUtf8(bytes)) {
        const QByteArray kept = bytes.startsWith("\xef\xbb\xbf") ? bytes.mid(3) : bytes;
        VOBI_FUZZ_CHECK(QString::fromUtf8(bytes).toUtf8() == kept,
                        QString::fromLatin1(bytes.toHex()));
    }
    // Without a byte-order mark, UTF-8 is chosen only for text that is valid UTF-8.
    if (encoding == WordListEncoding::Utf8 && !bytes.startsWith("\xef\xbb\xbf")) {
        VOBI_FUZZ_CHECK(IsValidUtf8(bytes), QString::fromLatin1(bytes.toHex()));
    }
    return 0;
}
