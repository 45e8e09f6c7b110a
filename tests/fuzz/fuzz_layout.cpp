// The layout builder: a layout file from bytes is parsed, built into controls, laid out and
// painted with a small skin (a PNG, an SVG and a layout to include).

#include "tests/fuzz/fuzz_support.h"
#include "ui/ui.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace {

// Builds the input into a control tree, attaches it to a paint manager, lays it out and paints it
// on a 160 by 120 image; no result is checked beyond getting through. MakeSkin writes its three
// files once per process and makes their folder the override folder of the skin package, so that
// inputs can name btn.png, bg.svg or part.xml.
void MakeSkin() {
    static bool made = false;
    if (made) {
        return;
    }
    // Set before the files are written, so a failed write is not tried again on later inputs.
    made = true;
    const QDir skin(vobi::fuzz::ScratchFolder() + QStringLiteral("/skin"));
    skin.mkpath(QStringLiteral("."));
    QImage picture(24, 12, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    picture.save(skin.filePath(QStringLiteral("btn.png")));
    QFile svg(skin.filePath(QStringLiteral("bg.svg")));
    if (svg.open(QIODevice::WriteOnly)) {
        svg.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20">)"
                  R"(<rect width="20" height="20" fill="#3a6"/></svg>)");
    }
    QFile part(skin.filePath(QStringLiteral("part.xml")));
    if (part.open(QIODevice::WriteOnly)) {
        part.write(R"(<HorizontalLayout height="20"><Button name="b" normalimage="btn.png"/>)"
                   R"(<Label text="{b}x{/b}" showhtml="true"/></HorizontalLayout>)");
    }
    vobi::SkinPackage::Instance().SetOverrideFolder(skin.path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vobi;
    // Qt's fonts and widgets need an application object, so it is made before the skin and the
    // controls.
    fuzz::EnsureApplication();
    MakeSkin();
    const QString xml = QString::fromUtf8(fuzz::Bytes(data, size));
    CPaintManagerUI pm;
    CDialogBuilder builder;
    CControlUI* root = builder.CreateFromString(xml, nullptr, &pm);
    // Input that gives no tree is an ordinary outcome, not a failure.
    if (!root) {
        return 0;
    }
    pm.AttachRoot(root);
    pm.UpdateLayout(true);
    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    pm.Paint(painter, QRect(0, 0, 160, 120));
    painter.end();
    return 0;
}
