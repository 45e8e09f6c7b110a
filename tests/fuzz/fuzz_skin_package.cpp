// The skin package, a zip archive from bytes: opening it and reading layouts and pictures
// by name, including names that try to climb out of it.

#include "tests/fuzz/fuzz_support.h"
#include "ui/skin_package.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vobi;
    fuzz::EnsureApplication();
    const QDir folder(fuzz::ScratchFolder() + QStringLiteral("/package"));
    folder.mkpath(QStringLiteral("."));
    const QString path = folder.filePath(QStringLiteral("default.skin"));
    if (!fuzz::WriteInput(path, data, size)) {
        return 0;
    }
    SkinPackage& package = SkinPackage::Instance();
    package.SetOverrideFolder({});
    if (!package.Open(path)) {
        return 0;
    }
    for (const char* name : {"main.xml", "dlg_message.xml", "sub/part.xml", "../default.skin",
                             "/etc/passwd", "a\\b.xml"}) {
        bool found = false;
        package.ReadFile(QString::fromLatin1(name), &found);
        package.Contains(QString::fromLatin1(name));
    }
    for (const char* name : {"btn.png", "bg.png", "bg.svg", "icon.svg"}) {
        const QString picture = QString::fromLatin1(name);
        package.ImageSize(picture);
        package.Image(picture, 2.0);
        package.SvgImageAt(picture, QSize(32, 32), 1.0);
        package.IsSvg(picture);
    }
    package.Open({});  // lets the package file go
    return 0;
}
