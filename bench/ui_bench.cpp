// UI library benchmark: a window of 300 controls built from a layout.
// Prints build_300_controls_ms (layout parse and build), full_repaint_median_ms (970 x 620)
// and hit_test_median_us.

#include "ui/ui.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vobi;

namespace {

// 30 rows of 9 controls plus the rows and the root: 300 controls.
QString BenchLayout() {
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Window size=\"970,620\" caption=\"0,0,0,40\">\n"
        "<Include source=\"common.xml\"/>\n"
        "<VerticalLayout name=\"root\" bkcolor=\"#FFFBF0\" inset=\"10,10,10,10\">\n");
    // arg() replaces every occurrence of its marker, so row 7 gets the name l7 and the text "Unit
    // 7" from a single call. Names carry the row number to stay distinct between rows.
    for (int row = 0; row < 30; ++row) {
        xml += QStringLiteral("<HorizontalLayout height=\"20\" childpadding=\"4\">");
        xml += QStringLiteral("<Label name=\"l%1\" text=\"第%1单元 Unit %1\" width=\"120\"/>")
                   .arg(row);
        xml +=
            QStringLiteral("<Button name=\"b%1\" text=\"Next\" width=\"70\" style=\"btnPrimary\"/>")
                .arg(row);
        // This option and the next share the group g%1, so each row forms its own pair of radio
        // buttons.
        xml += QStringLiteral(
                   "<Option name=\"o%1\" group=\"g%1\" text=\"A\" width=\"60\" style=\"radio\" "
                   "height=\"20\"/>")
                   .arg(row);
        xml += QStringLiteral(
                   "<Option name=\"p%1\" group=\"g%1\" text=\"B\" width=\"60\" style=\"radio\" "
                   "height=\"20\"/>")
                   .arg(row);
        xml += QStringLiteral(
                   "<Text name=\"t%1\" text=\"{f 3}{c #ff0000}apple{/c}{/f} 苹果\" width=\"140\"/>")
                   .arg(row);
        // The first arg() fills the lowest marker, %1, and the second fills %2. The values run
        // from 0 in row 0 to 87 in row 29, so the bars are drawn at different lengths.
        xml += QStringLiteral(
                   "<Progress name=\"g%1\" value=\"%2\" width=\"100\" bkcolor=\"#E3E6EA\" "
                   "borderround=\"6,6\"/>")
                   .arg(row)
                   .arg(row * 3);
        xml += QStringLiteral("<Edit name=\"e%1\" text=\"word\" width=\"120\"/>").arg(row);
        xml += QStringLiteral("<Control width=\"16\" bkimage=\"check_on.svg\"/>");
        xml += QStringLiteral("<Label text=\"ˈæpəl\" font=\"10\"/>");
        xml += QStringLiteral("</HorizontalLayout>\n");
    }
    xml += QStringLiteral("</VerticalLayout></Window>\n");
    return xml;
}

// Loads the layout by file name. main writes the BenchLayout text under that name and sets its
// folder as the override folder before the window is created.
class BenchWnd : public WindowImplBase {
public:
    QString GetWindowClassName() const override { return QStringLiteral("BenchWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("ui_bench.xml"); }
};

// Sorts a copy and takes the upper middle for an even count: 30 samples give index 15, the
// sixteenth value. An empty list gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Counts one for every call Visit makes, with the lambda always answering true. The root must not
// be null; the caller checks that.
int CountControls(CControlUI* root) {
    int n = 0;
    root->Visit([&](CControlUI*) {
        ++n;
        return true;
    });
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    // A platform already set in the environment is kept, so the bench can also run on a real
    // display. This must happen before QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // Resolved from the executable's folder, so the result does not depend on the working
    // directory.
    const QString package = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("../skin/default.skin"));
    if (!SkinPackage::Instance().Open(package)) {
        std::fprintf(stderr, "ui_bench: cannot open %s\n", qPrintable(package));
        return 1;
    }
    QTemporaryDir dir;
    const QString xml = BenchLayout();
    {
        // The inner block destroys the QFile, which flushes and closes it, before the window reads
        // the layout.
        QFile f(dir.filePath(QStringLiteral("ui_bench.xml")));
        f.open(QIODevice::WriteOnly);
        f.write(xml.toUtf8());
    }
    SkinPackage::Instance().SetOverrideFolder(dir.path());

    // Parse and build, from the layout text each time.
    std::vector<double> build;
    int controls = 0;
    for (int i = 0; i < 30; ++i) {
        // A fresh manager for each pass keeps one tree from carrying over into the next. It is
        // constructed before the timer starts and destroyed after the sample is stored, so neither
        // is timed.
        CPaintManagerUI pm;
        QElapsedTimer t;
        t.start();
        CDialogBuilder builder;
        CControlUI* root = builder.CreateFromString(xml, nullptr, &pm);
        pm.AttachRoot(root);
        build.push_back(t.nsecsElapsed() / 1e6);
        // Taken from the tree that was built, after the timed part. A null root is reported as 0
        // controls.
        controls = root ? CountControls(root) : 0;
    }

    BenchWnd wnd;
    wnd.Create(nullptr, QStringLiteral("bench"), WindowStyle::Frame);
    wnd.ShowWindow();
    QApplication::processEvents();
    CPaintManagerUI& pm = wnd.GetManager();
    // Layout is brought up to date here, ahead of the timed frames, so the loop below measures
    // painting.
    pm.UpdateLayout(true);
    const QSize size = wnd.GetHostWidget()->size();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> paint;
    for (int i = 0; i < 60; ++i) {
        QElapsedTimer t;
        t.start();
        QPainter p(&image);
        pm.Paint(p, QRect(QPoint(0, 0), size));
        // Ending the painter inside the timed span includes the work of finishing the frame. Of
        // the 60 frames, 55 are kept.
        p.end();
        if (i >= 5) {  // the first frames fill the picture caches
            paint.push_back(t.nsecsElapsed() / 1e6);
        }
    }

    std::vector<double> hits;
    // The fixed seed gives the same sequence of points on each run. bounded() excludes its upper
    // limit, so every point lies inside the window.
    QRandomGenerator rng(7);
    int found = 0;
    for (int i = 0; i < 5000; ++i) {
        const QPoint pt(rng.bounded(size.width()), rng.bounded(size.height()));
        QElapsedTimer t;
        t.start();
        CControlUI* c = pm.FindControlAt(pt);
        // Divided by 1e3 for microseconds, whereas the build and paint samples are divided by 1e6
        // for milliseconds.
        hits.push_back(t.nsecsElapsed() / 1e3);
        found += c != nullptr;
    }

    std::printf("controls: %d\n", controls);
    std::printf("build_300_controls_ms: %.3f\n", Median(build));
    std::printf("full_repaint_median_ms: %.3f\n", Median(paint));
    std::printf("hit_test_median_us: %.3f\n", Median(hits));
    // If none of the 5000 points landed on a control, the exit status is 1, so a window without
    // content does not pass as a fast result.
    return found > 0 ? 0 : 1;
}
