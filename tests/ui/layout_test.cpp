// Layout of nested containers: fixed, stretched and floating children, tabs and scrolling.

#include "ui/ui.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace vobi {
namespace {

// Builds a layout text into a manager that has no window (it lays out at the layout size).
struct Built {
    CPaintManagerUI pm;
    CControlUI* Build(const QString& xml) {
        CDialogBuilder builder;
        CControlUI* root = builder.CreateFromString(xml, nullptr, &pm);
        EXPECT_NE(root, nullptr) << builder.GetLastError().toStdString();
        pm.AttachRoot(root);
        pm.UpdateLayout(true);
        return root;
    }
    QRect Pos(const char* name) {
        CControlUI* c = pm.FindControl(QString::fromUtf8(name));
        EXPECT_NE(c, nullptr) << name;
        return c ? c->GetPos() : QRect();
    }
};

TEST(LayoutTest, FixedStretchedAndFloatingChildren) {
    Built b;
    b.Build(QStringLiteral(R"(<Window size="300,200">
      <VerticalLayout name="root" inset="10,10,10,10">
        <Label name="title" height="30"/>
        <Control name="body"/>
        <HorizontalLayout name="bar" height="40">
          <Button name="left" width="80"/>
          <Control name="gap"/>
          <Button name="right" width="60"/>
        </HorizontalLayout>
        <Button name="badge" float="true" pos="5,5,25,25"/>
      </VerticalLayout></Window>)"));
    EXPECT_EQ(b.Pos("root"), QRect(0, 0, 300, 200));
    EXPECT_EQ(b.Pos("title"), QRect(10, 10, 280, 30));
    EXPECT_EQ(b.Pos("body"), QRect(10, 40, 280, 110));
    EXPECT_EQ(b.Pos("bar"), QRect(10, 150, 280, 40));
    EXPECT_EQ(b.Pos("left"), QRect(10, 150, 80, 40));
    EXPECT_EQ(b.Pos("gap"), QRect(90, 150, 140, 40));
    EXPECT_EQ(b.Pos("right"), QRect(230, 150, 60, 40));
    EXPECT_EQ(b.Pos("badge"), QRect(5, 5, 20, 20));
    // Hit testing finds the floating badge above the flow and the deepest control elsewhere.
    EXPECT_EQ(b.pm.FindControlAt(QPoint(10, 10))->GetName(), QStringLiteral("badge"));
    EXPECT_EQ(b.pm.FindControlAt(QPoint(100, 160))->GetName(), QStringLiteral("gap"));
}

TEST(LayoutTest, PaddingChildPaddingSharesAndLimits) {
    Built b;
    b.Build(QStringLiteral(R"(<Window size="200,100">
      <HorizontalLayout childpadding="10">
        <Control name="a" padding="5,0,5,0"/>
        <Control name="b" maxwidth="40"/>
        <Control name="c"/>
      </HorizontalLayout></Window>)"));
    // 200 - 10 (paddings of a) - 20 (child padding) = 170 to share; b stops at 40.
    const QRect a = b.Pos("a");
    const QRect bb = b.Pos("b");
    const QRect c = b.Pos("c");
    EXPECT_EQ(a.left(), 5);
    EXPECT_EQ(bb.width(), 40);
    EXPECT_EQ(bb.left(), a.right() + 1 + 5 + 10);
    EXPECT_EQ(c.left(), bb.right() + 1 + 10);
    EXPECT_EQ(c.right(), 199);
}

TEST(LayoutTest, HidingAChildGivesItsRoomToTheOthers) {
    Built b;
    b.Build(QStringLiteral(R"(<Window size="100,300">
      <VerticalLayout><Control name="a" height="100"/><Control name="b"/></VerticalLayout></Window>)"));
    EXPECT_EQ(b.Pos("b").height(), 200);
    b.pm.FindControl(QStringLiteral("a"))->SetVisible(false);
    b.pm.UpdateLayout();
    EXPECT_EQ(b.Pos("b"), QRect(0, 0, 100, 300));
}

TEST(LayoutTest, TabLayoutShowsOnePage) {
    Built b;
    b.Build(QStringLiteral(R"(<Window size="100,100">
      <TabLayout name="tabs" selectedid="1">
        <Container name="p0"><Button name="b0"/></Container>
        <Container name="p1"><Button name="b1"/></Container>
      </TabLayout></Window>)"));
    auto* tabs = dynamic_cast<CTabLayoutUI*>(b.pm.FindControl(QStringLiteral("tabs")));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_FALSE(b.pm.FindControl(QStringLiteral("b0"))->IsReallyVisible());
    EXPECT_TRUE(b.pm.FindControl(QStringLiteral("b1"))->IsReallyVisible());
    tabs->SelectItem(0);
    b.pm.UpdateLayout();
    EXPECT_TRUE(b.pm.FindControl(QStringLiteral("b0"))->IsReallyVisible());
    EXPECT_FALSE(b.pm.FindControl(QStringLiteral("b1"))->IsReallyVisible());
    EXPECT_EQ(b.Pos("b0"), QRect(0, 0, 100, 100));
}

TEST(LayoutTest, TilesFourToARow) {
    Built b;
    b.Build(QStringLiteral(R"(<Window size="430,300">
      <TileLayout name="tiles" columns="4" childpadding="10">
        <Control name="t0" height="50"/><Control name="t1" height="50"/><Control name="t2" height="50"/>
        <Control name="t3" height="50"/><Control name="t4" height="50"/>
      </TileLayout></Window>)"));
    EXPECT_EQ(b.Pos("t0"), QRect(0, 0, 100, 50));
    EXPECT_EQ(b.Pos("t3"), QRect(330, 0, 100, 50));
    EXPECT_EQ(b.Pos("t4"), QRect(0, 60, 100, 50));
}

TEST(LayoutTest, ListScrollsToShowAnItem) {
    Built b;
    CControlUI* root = b.Build(QStringLiteral(R"(<Window size="200,100">
      <List name="list" itemheight="30"/></Window>)"));
    auto* list = dynamic_cast<CListUI*>(root);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 10; ++i) {
        auto* item = new CListLabelElementUI;
        item->SetText(QStringLiteral("第%1单元").arg(i + 1));
        list->Add(item);
    }
    b.pm.UpdateLayout();
    EXPECT_EQ(list->GetScrollRange().height(), 300 - 100);
    EXPECT_TRUE(list->GetVerticalScrollBar()->IsVisible());
    list->EnsureVisible(9);
    EXPECT_EQ(list->GetScrollPos().y(), 200);
    EXPECT_EQ(list->GetItemAt(9)->GetPos().bottom(), 99);
    list->EnsureVisible(0);
    EXPECT_EQ(list->GetScrollPos().y(), 0);
    // Styling as the pages do it.
    CScrollBarUI* sb = list->GetVerticalScrollBar();
    sb->SetLineSize(8);
    sb->SetFixedWidth(8);
    sb->SetShowButton1(false);
    sb->SetShowButton2(false);
    sb->SetThumbNormalImage(QStringLiteral("file='scroll.png' corner='0,8,0,8'"));
    b.pm.UpdateLayout();
    EXPECT_EQ(sb->GetPos().width(), 8);
    EXPECT_EQ(list->GetItemAt(0)->GetPos().width(), 192);
    list->LineDown();
    EXPECT_EQ(list->GetScrollPos().y(), 8);
}

TEST(LayoutTest, UnknownClassesComeFromTheCallbackWithTheirChildren) {
    struct Callback : IDialogBuilderCallback {
        CControlUI* CreateControl(const QString& name) override {
            return name == u"Study" ? new CVerticalLayoutUI : nullptr;
        }
    } callback;
    CPaintManagerUI pm;
    CDialogBuilder builder;
    CControlUI* root = builder.CreateFromString(QStringLiteral(R"(<Window size="100,100">
      <Study name="page"><Label name="inside"/></Study><Nothing/></Window>)"),
                                                &callback, &pm);
    ASSERT_NE(root, nullptr);
    pm.AttachRoot(root);
    EXPECT_EQ(pm.FindControl(QStringLiteral("page")), root);
    EXPECT_NE(pm.FindControl(QStringLiteral("inside")), nullptr);
    // The builder keeps the markup for building again (list items).
    ASSERT_NE(builder.GetMarkup(), nullptr);
    CControlUI* again = builder.Create(&callback, nullptr);
    ASSERT_NE(again, nullptr);
    delete again;
}

TEST(LayoutTest, PageContainersBuildTheirOwnLayoutIntoTheWindow) {
    // A page made by the window's callback fills itself from its own layout; its controls
    // join the window once the page is part of it.
    struct Callback : IDialogBuilderCallback {
        CPaintManagerUI* pm = nullptr;
        CControlUI* CreateControl(const QString& name) override {
            if (name != u"Study") {
                return nullptr;
            }
            auto* page = new CVerticalLayoutUI;
            CDialogBuilder inner;
            inner.CreateFromString(QStringLiteral(R"(<Window><Font id="10" name="Andika" size="18"/>
                <Label name="Sword" height="40"/><Button name="NextG" height="30"/></Window>)"),
                                   nullptr, pm, page);
            return page;
        }
    } callback;
    CPaintManagerUI pm;
    callback.pm = &pm;
    CDialogBuilder builder;
    CControlUI* root = builder.CreateFromString(QStringLiteral(R"(<Window size="200,200">
      <TabLayout name="tabMain"><Container name="Home"/><Study name="Study"/></TabLayout></Window>)"),
                                                &callback, &pm);
    ASSERT_NE(root, nullptr);
    pm.AttachRoot(root);
    auto* tabs = dynamic_cast<CTabLayoutUI*>(pm.FindControl(QStringLiteral("tabMain")));
    ASSERT_NE(tabs, nullptr);
    tabs->SelectItem(1);
    pm.UpdateLayout();
    CControlUI* next = pm.FindControl(QStringLiteral("NextG"));
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->IsReallyVisible());
    EXPECT_EQ(next->GetPos(), QRect(0, 40, 200, 30));
    EXPECT_EQ(pm.GetFont(10).pixelSize(), 18);
    tabs->SelectItem(0);
    EXPECT_FALSE(next->IsReallyVisible());
}

TEST(LayoutTest, ClassDefaultsThenStylesThenOwnAttributes) {
    Built b;
    b.Build(QStringLiteral(R"(<Window size="100,100">
      <Style class="Button" textcolor="#111111" font="2"/>
      <Style name="big" font="5" textcolor="#222222"/>
      <Font id="5" name="Andika" size="30"/>
      <VerticalLayout>
        <Button name="plain"/><Button name="styled" style="big"/>
        <Button name="own" style="big" textcolor="#333333"/>
      </VerticalLayout></Window>)"));
    EXPECT_EQ(b.pm.FindControl(QStringLiteral("plain"))->GetTextColor(), QColor(0x11, 0x11, 0x11));
    EXPECT_EQ(b.pm.FindControl(QStringLiteral("styled"))->GetTextColor(), QColor(0x22, 0x22, 0x22));
    EXPECT_EQ(b.pm.FindControl(QStringLiteral("styled"))->GetFont(), 5);
    EXPECT_EQ(b.pm.FindControl(QStringLiteral("own"))->GetTextColor(), QColor(0x33, 0x33, 0x33));
    EXPECT_EQ(b.pm.GetFont(5).pixelSize(), 30);
    // Latin first, then the Chinese face, then the Chinese fallback.
    const QStringList families = b.pm.GetFont(5).families();
    EXPECT_EQ(families.mid(0, 3),
              (QStringList{QStringLiteral("Andika"), QStringLiteral("WenQuanYi Micro Hei"),
                           QStringLiteral("Noto Sans CJK SC")}));
}

// Pixels of `rect` close to `color`.
int PixelsLike(const QImage& image, const QRect& rect, const QColor& color) {
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                     std::abs(c.blue() - color.blue()) <
                 60;
        }
    }
    return n;
}

TEST(LayoutTest, FormattedTextDrawsItsColoursAgainAfterAChange) {
    Built b;
    b.Build(QStringLiteral(R"(<Window size="200,60"><VerticalLayout bkcolor="#FFFFFF">
      <Label name="word" text="{f 5}{c #ff0000}apple{/c}{/f}"/></VerticalLayout></Window>)"));
    auto paint = [&]() {
        QImage image(200, 60, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        b.pm.Paint(p, QRect(0, 0, 200, 60));
        return image;
    };
    const QRect r = b.Pos("word");
    EXPECT_GT(PixelsLike(paint(), r, Qt::red), 20);
    EXPECT_EQ(PixelsLike(paint(), r, Qt::red), PixelsLike(paint(), r, Qt::red));  // kept layout
    b.pm.FindControl(QStringLiteral("word"))->SetText(QStringLiteral("{c #0000ff}pear{/c}"));
    const QImage blue = paint();
    EXPECT_EQ(PixelsLike(blue, r, Qt::red), 0);
    EXPECT_GT(PixelsLike(blue, r, Qt::blue), 10);
}

TEST(LayoutTest, MalformedLayoutReportsTheLine) {
    CDialogBuilder builder;
    EXPECT_EQ(builder.CreateFromString(QStringLiteral("<Window>\n<Label></Window>")), nullptr);
    EXPECT_TRUE(builder.GetLastError().contains(QStringLiteral("line 2")))
        << builder.GetLastError().toStdString();
}

}  // namespace
}  // namespace vobi
