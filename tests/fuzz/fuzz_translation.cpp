// The translation reply: cutting its sections and composing the text shown.

#include "tests/fuzz/fuzz_support.h"
#include "wordtools/translation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vobi;
    const QString reply = QString::fromUtf8(fuzz::Bytes(data, size));
    const TranslationReply parsed = ParseTranslationReply(reply);
    ComposeTranslationText(parsed);
    TranslationErrorNumber(parsed);
    return 0;
}
