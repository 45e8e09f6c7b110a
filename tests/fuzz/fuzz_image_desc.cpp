// The picture descriptions of the control library ("file='a.png' source='0,0,10,10' ...").

#include "tests/fuzz/fuzz_support.h"
#include "ui/image_desc.h"

// Parses the input as one description and checks the result: fade lies within 0 to 255, and a
// description marked valid names a file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vobi;
    const QString text = QString::fromUtf8(fuzz::Bytes(data, size));
    QString error;
    const ImageDesc desc = ParseImageDesc(text, &error);
    VOBI_FUZZ_CHECK(desc.fade >= 0 && desc.fade <= 255, text);
    VOBI_FUZZ_CHECK(!desc.valid || !desc.file.isEmpty(), text);
    return 0;
}
