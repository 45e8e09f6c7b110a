// Pictures kept between paints (text, round shapes, skin pictures) must draw what drawing
// directly draws, also after the controls change.

#include "ui_test_support.h"

#include "tests/support/temp_folder.h"
#include "ui/paint_cache.h"
#include "ui/ui.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace vobi {
namespace {

const QString kLayout = QStringLiteral(R"(<Window size="420,300">
  <Include source="common.xml"/>
  <VerticalLayout name="root" bkcolor="#FFFBF0" inset="6,6,6,6" childpadding="4">
    <HorizontalLayout height="34" childpadding="4">
      <Label name="label" text="第1单元 Unit 1" width="120"/>
      <Button name="button" text="Next" width="80" style="btnPrimary"/>
      <Option name="option" group="g" text="A" width="70" style="radio"/>
      <Edit name="edit" text="word" width="110"/>
    </HorizontalLayout>
    <HorizontalLayout height="30" childpadding="4">
      <Text name="formatted" text="{f 3}{c #ff0000}apple{/c}{/f} 苹果" width="150"/>
      <Progress name="progress" value="40" width="100" bkcolor="#E3E6EA" borderround="6,6"/>
      <Control name="picture" width="24" bkimage="check_on.svg"/>
      <Label name="long" text="a label much too long for its place" width="90" endellipsis="true"/>
    </HorizontalLayout>
    <Text name="wrapped" height="60" text="Plain words that wrap over more than one line in here."/>
    <Label name="phonetic" text="ˈæpəl" font="10" height="30" textcolor="#2496CF"/>
  </VerticalLayout></Window>)");

struct Window {
    CPaintManagerUI pm;
    Window() {
        CDialogBuilder builder;
        CControlUI* root = builder.CreateFromString(kLayout, nullptr, &pm);
        EXPECT_NE(root, nullptr) << builder.GetLastError().toStdString();
        pm.AttachRoot(root);
        pm.UpdateLayout(true);
    }
    template <typename T = CControlUI>
    T* Find(const char* name) {
        auto* c = dynamic_cast<T*>(pm.FindControl(QString::fromUtf8(name)));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Paints the whole window at `ratio`, shifted by `offset` logical pixels.
    QImage Paint(bool pictures, qreal ratio = 1, QPointF offset = QPointF()) {
        SetPaintPicturesEnabled(pictures);
        const QSize size(420, 300);
        QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::black);
        QPainter p(&image);
        p.translate(offset);
        pm.Paint(p, QRect(QPoint(0, 0), size));
        p.end();
        SetPaintPicturesEnabled(true);
        return image;
    }
};

// The largest difference of one colour channel between two pictures, and where.
int MaxDifference(const QImage& a, const QImage& b, QPoint* where) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d = std::max(
                {std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                 std::abs(qBlue(la[x]) - qBlue(lb[x])), std::abs(qAlpha(la[x]) - qAlpha(lb[x]))});
            if (d > worst) {
                worst = d;
                *where = QPoint(x, y);
            }
        }
    }
    return worst;
}

// Copies may differ from drawing by the rounding of blending in two steps.
constexpr int kTolerance = 1;

void ExpectSameAsDirect(Window& w, qreal ratio = 1, QPointF offset = QPointF()) {
    w.Paint(true, ratio, offset);  // draws directly
    w.Paint(true, ratio, offset);  // makes the pictures
    const QImage cached = w.Paint(true, ratio, offset);
    const QImage direct = w.Paint(false, ratio, offset);
    ASSERT_EQ(cached.size(), direct.size());
    QPoint where;
    EXPECT_LE(MaxDifference(cached, direct, &where), kTolerance)
        << "at " << where.x() << "," << where.y() << " ratio " << ratio << " offset " << offset.x()
        << "," << offset.y();
}

// Paints `w` with a skin override folder in which "check_on.svg" is a plain red square.
QImage PaintWithRedCheckOn(Window& w) {
    test::TempFolder over;
    over.write(QStringLiteral("check_on.svg"),
               "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
               "<rect width='20' height='20' fill='#ff0000'/></svg>");
    SkinPackage::Instance().SetOverrideFolder(over.path());
    const QImage painted = w.Paint(true);
    SkinPackage::Instance().SetOverrideFolder(QString());
    return painted;
}

class PaintCacheTest : public ::testing::Test {
protected:
    void SetUp() override { test::UseBuiltSkin(); }
};

TEST_F(PaintCacheTest, CopiesMatchDrawingAtEachRatioAndOffset) {
    Window w;
    ExpectSameAsDirect(w);
    ExpectSameAsDirect(w, 2);
    ExpectSameAsDirect(w, 1.5);
    ExpectSameAsDirect(w, 1, QPointF(3, 2));
    ExpectSameAsDirect(w, 1, QPointF(0.25, 0.5));  // text between device pixels
}

TEST_F(PaintCacheTest, ChangesShowOnTheNextPaint) {
    struct Case {
        const char* what;
        std::function<void(Window&)> change;
    };
    const std::vector<Case> cases = {
        {"label text",
         [](Window& w) { w.Find("label")->SetText(QStringLiteral("Unit 2 第2单元")); }},
        {"label colour", [](Window& w) { w.Find("label")->SetTextColor(QColor(0xFF, 0, 0)); }},
        {"label font", [](Window& w) { w.Find("label")->SetFont(5); }},
        {"formatted text",
         [](Window& w) { w.Find("formatted")->SetText(QStringLiteral("{c #0000ff}pear{/c} 梨")); }},
        {"formatted colour",
         [](Window& w) { w.Find("formatted")->SetTextColor(QColor(0, 0x80, 0)); }},
        {"wrapped text",
         [](Window& w) {
             w.Find("wrapped")->SetText(
                 QStringLiteral("Other words, also long enough to wrap twice or more."));
         }},
        {"elided text",
         [](Window& w) { w.Find("long")->SetText(QStringLiteral("another long text here")); }},
        {"edit text", [](Window& w) { w.Find("edit")->SetText(QStringLiteral("pear")); }},
        {"button colour",
         [](Window& w) { w.Find("button")->SetBkColor(QColor(0x6C, 0xC5, 0x51)); }},
        {"button round", [](Window& w) { w.Find("button")->SetBorderRound(QSize(6, 6)); }},
        {"button disabled", [](Window& w) { w.Find("button")->SetEnabled(false); }},
        {"option selected", [](Window& w) { w.Find<COptionUI>("option")->Selected(true); }},
        {"progress value", [](Window& w) { w.Find<CProgressUI>("progress")->SetValue(85); }},
        {"picture",
         [](Window& w) { w.Find("picture")->SetBkImage(QStringLiteral("radio_on.svg")); }},
        {"picture gone", [](Window& w) { w.Find("picture")->SetBkImage(QString()); }},
        {"bigger control", [](Window& w) { w.Find("label")->SetFixedWidth(160); }},
        {"phonetic moved",
         [](Window& w) { w.Find("phonetic")->SetPadding(QMargins(33, 3, 0, 0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w;
        const QImage before = w.Paint(true);
        w.Paint(true);
        c.change(w);
        w.pm.UpdateLayout(true);
        const QImage after = w.Paint(true);
        QPoint where;
        EXPECT_GT(MaxDifference(before, after, &where), kTolerance) << "nothing changed";
        ExpectSameAsDirect(w);
    }
}

TEST_F(PaintCacheTest, AnotherSkinDrawsItsPicturesAnew) {
    Window w;
    const QImage packed = w.Paint(true);
    const QImage overridden = PaintWithRedCheckOn(w);
    const QRect r = w.Find("picture")->GetPos();
    const QPoint centre = r.center();
    EXPECT_NE(packed.pixelColor(centre), QColor(Qt::red));
    EXPECT_EQ(overridden.pixelColor(centre), QColor(Qt::red));
}

// A window painted once pays for no picture; the second paint of the same look keeps them,
// later paints only copy. Also large round frames are drawn, not kept.
TEST_F(PaintCacheTest, PicturesComeWithTheSecondPaint) {
    Window w;
    const qint64 start = PicturesMade();
    const QImage first = w.Paint(true);
    EXPECT_EQ(PicturesMade(), start) << "the first paint made pictures";
    const QImage second = w.Paint(true);
    const qint64 made = PicturesMade() - start;
    EXPECT_GT(made, 0) << "the second paint kept nothing";
    const QImage third = w.Paint(true);
    EXPECT_EQ(PicturesMade() - start, made) << "the third paint made pictures again";
    QPoint where;
    EXPECT_LE(MaxDifference(first, second, &where), kTolerance) << where.x() << "," << where.y();
    EXPECT_LE(MaxDifference(first, third, &where), kTolerance) << where.x() << "," << where.y();

    // A round rectangle the size of a window, drawn with and without pictures.
    auto frame = [](bool pictures) {
        SetPaintPicturesEnabled(pictures);
        QImage image(QSize(970, 620), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        const QRect box(0, 0, 970, 620);
        DrawRoundRectCached(p, box, QRectF(box), 18, 18, QColor(0x5B, 0xC8, 0xF5),
                            QColor(0x38, 0xB0, 0xE3));
        p.end();
        SetPaintPicturesEnabled(true);
        return image;
    };
    const qint64 before = PicturesMade();
    frame(true);
    const QImage kept = frame(true);
    EXPECT_EQ(PicturesMade(), before) << "a window-sized shape was kept as a picture";
    EXPECT_LE(MaxDifference(kept, frame(false), &where), kTolerance);
}

// The pictures a window lists for drawing ahead are the ones its next paint asks for, those of
// the present states first: drawn on another thread, the paint draws none itself and looks the
// same; drawn for a skin that has been replaced since, they are not used.
TEST_F(PaintCacheTest, PicturesDrawnAheadAreTheOnesThePaintUses) {
    Window w;
    const std::vector<SvgPictureRequest> requests = w.pm.SvgPicturesToPrepare();
    const std::vector<SvgPictureRequest> expected = {
        {QStringLiteral("radio_off.svg"), QSize(20, 20), 1},  // the option, not selected
        {QStringLiteral("check_on.svg"), w.Find("picture")->GetPos().size(), 1},
        {QStringLiteral("radio_hot.svg"), QSize(20, 20), 1},  // hot and selected come later
        {QStringLiteral("radio_on.svg"), QSize(20, 20), 1},
    };
    ASSERT_EQ(requests.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(requests[i].name, expected[i].name) << i;
        EXPECT_EQ(requests[i].size, expected[i].size) << i;
    }

    std::thread([&requests] { SkinPackage::Instance().PrepareSvgPictures(requests); }).join();
    const qint64 drawn = SvgPicturesDrawn();
    const QImage ahead = w.Paint(true);
    EXPECT_EQ(SvgPicturesDrawn(), drawn) << "the paint drew pictures that were ready";

    test::UseBuiltSkin();  // opening the package again drops every picture
    const QImage direct = w.Paint(true);
    EXPECT_GT(SvgPicturesDrawn(), drawn);
    QPoint where;
    EXPECT_LE(MaxDifference(ahead, direct, &where), kTolerance) << where.x() << "," << where.y();

    std::thread([&requests] { SkinPackage::Instance().PrepareSvgPictures(requests); }).join();
    const QImage overridden = PaintWithRedCheckOn(w);
    EXPECT_EQ(overridden.pixelColor(w.Find("picture")->GetPos().center()), QColor(Qt::red));
}

// A worker drawing pictures while a paint asks for the same ones in the other order: each
// picture is drawn once, by one or the other, and is the picture drawn without the worker.
TEST_F(PaintCacheTest, PicturesAskedForWhileTheyAreDrawnAheadAreDrawnOnce) {
    SkinPackage& skin = SkinPackage::Instance();
    std::vector<SvgPictureRequest> requests;
    std::vector<QImage> expected;
    for (int side = 12; side < 60; ++side) {
        requests.push_back({QStringLiteral("check_on.svg"), QSize(side, side), 1});
        expected.push_back(
            skin.SvgImageAt(requests.back().name, QSize(side, side), 1).pixmap.toImage());
    }
    test::UseBuiltSkin();  // drops them all
    const qint64 before = SvgPicturesDrawn();
    std::thread worker([&] { skin.PrepareSvgPictures(requests); });
    for (size_t i = requests.size(); i-- > 0;) {
        const SkinImage image = skin.SvgImageAt(requests[i].name, requests[i].size, 1);
        EXPECT_EQ(image.pixmap.toImage(), expected[i]) << requests[i].size.width();
    }
    worker.join();
    EXPECT_EQ(SvgPicturesDrawn() - before, qint64(requests.size()));
    for (const SvgPictureRequest& request : requests) {
        EXPECT_FALSE(skin.SvgImageAt(request.name, request.size, 1).isNull());
    }
    EXPECT_EQ(SvgPicturesDrawn() - before, qint64(requests.size())) << "kept pictures drawn again";
}

// Large shapes are copied from their corners and one stretched row and column: the copy
// must match drawing them whole, outlined, filled or both, at each ratio and offset.
TEST_F(PaintCacheTest, LargeShapesCopyLikeDrawing) {
    struct Case {
        const char* what;
        QRect box;
        qreal inset;  // the outline's half width
        qreal radius;
        QColor fill;
        QColor pen;
        qreal penWidth;
    };
    const Case cases[] = {
        {"outline", QRect(3, 5, 700, 400), 1, 18, QColor(), QColor(0xBF, 0xE3, 0xF5), 2},
        {"fill", QRect(0, 0, 640, 480), 0, 14, QColor(0xFF, 0xF4, 0xD9), QColor(), 0},
        {"both", QRect(10, 7, 801, 333), 1.5, 24, QColor(0xFF, 0xFF, 0xFF),
         QColor(0xF2, 0x5C, 0x54), 3},
        {"see-through fill", QRect(2, 2, 600, 300), 0, 9, QColor(0x24, 0x96, 0xCF, 0x80), QColor(),
         0},
    };
    for (const Case& c : cases) {
        const qint64 before = PicturesMade();
        for (const qreal ratio : {1.0, 2.0, 1.5}) {
            for (const QPointF offset : {QPointF(), QPointF(2, 1), QPointF(0.5, 0.25)}) {
                auto paint = [&](bool pictures) {
                    SetPaintPicturesEnabled(pictures);
                    QImage image(QSize(830, 500) * ratio, QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(ratio);
                    image.fill(Qt::darkGray);
                    QPainter p(&image);
                    p.translate(offset);
                    const QRectF shape =
                        QRectF(c.box).adjusted(c.inset, c.inset, -c.inset, -c.inset);
                    DrawRoundRectCached(p, c.box, shape, c.radius, c.radius, c.fill, QColor(),
                                        c.pen, c.penWidth);
                    p.end();
                    SetPaintPicturesEnabled(true);
                    return image;
                };
                paint(true);
                paint(true);
                const QImage copied = paint(true);
                QPoint where;
                EXPECT_LE(MaxDifference(copied, paint(false), &where), kTolerance)
                    << c.what << " ratio " << ratio << " offset " << offset.x() << "," << offset.y()
                    << " at " << where.x() << "," << where.y();
            }
        }
        EXPECT_GT(PicturesMade(), before) << c.what << ": no picture was kept";
    }
}

}  // namespace
}  // namespace vobi
