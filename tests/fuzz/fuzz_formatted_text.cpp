// The formatted-text markup of the control library ("{b}", "{c #...}", "{i file}", ...):
// parsing, the plain text and measuring with a font.

#include "tests/fuzz/fuzz_support.h"
#include "ui/formatted_text.h"

#include <QFont>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vobi;
    fuzz::EnsureApplication();
    const QString text = QString::fromUtf8(fuzz::Bytes(data, size));
    const std::vector<TextRun> runs = ParseFormattedText(text);
    FormattedPlainText(text);
    TextResources res;
    res.font = [](int id) {
        QFont font;
        font.setPixelSize(id >= 0 && id < 40 ? 8 + id : 12);
        return font;
    };
    res.imageSize = [](const QString& file) { return QSize(16 + int(file.size() % 16), 16); };
    MeasureFormattedText(runs, res, 200, true);
    MeasureFormattedText(runs, res, 0, false);
    return 0;
}
