// The small dialogs: results, texts, settings they write, the tip window and screenshots.

#include "ui_test_support.h"

#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/support/temp_folder.h"
#include "ui/message_dlg.h"
#include "ui/tip_wnd.h"

#include <QImage>
#include <QTimer>

namespace vobi {
namespace {

// Opens the message dialogs and tip windows and checks their results, buttons, texts and drawn
// pixels. SetUp first points the program at temporary folders and writes the language file there,
// so the texts are known before a dialog is made. A modal call blocks the test, so the click that
// ends it is queued beforehand with a zero timer and runs inside the dialog's own event loop. The
// drawing tests grab a widget as an image and count the pixels that stand out from a background
// colour.
class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBuiltSkin();
        InitAppFolders({folders_.appDir(), folders_.dataDir()});
        // Styles 7 and 9 are expected to show StudyHardWordOk and DownOk, and inputSuggest is
        // looked up by its key.
        folders_.root().write(
            QStringLiteral("app/language.ini"),
            ToAnsi(QStringLiteral("[message]\r\nStudyHardWordOk=生词本学完了，再学一遍吗？\r\n"
                                  "DownOk=下载完成\r\ninputSuggest=请输入意见\r\n")));
    }
    // Clicks `name` in the topmost window of `cls` once it shows.
    static void ClickLater(const QString& cls, const QString& name) {
        // The names are captured by value, because the lambda runs after ClickLater has returned
        // and its arguments may be gone.
        QTimer::singleShot(0, [cls, name]() {
            WindowImplBase* w = nullptr;
            test::PumpUntil([&] {
                w = WindowImplBase::FindWindowByClass(cls);
                return w && w->IsWindowVisible();
            });
            ASSERT_NE(w, nullptr);
            test::ClickControl(*w, name);
        });
    }
    test::TempAppFolders folders_;
};

TEST_F(DialogsTest, MessageDialogStylesShowTheirButtonsAndReturnResults) {
    const struct {
        int style;
        const char* button;
        int result;
    } cases[] = {
        {0, "btnSure", 1}, {0, "btnClose", 0}, {4, "btnSure", 1}, {5, "btnClose", 0},
        {6, "btnYes", 1},  {6, "btnNo", 0},    {7, "btnYes", 1},  {9, "btnSure", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("style %1 %2").arg(c.style).arg(c.button).toStdString());
        // Must come before the call below, which returns only once a button has been clicked.
        ClickLater(QStringLiteral("VobiWnd"), QString::fromUtf8(c.button));
        EXPECT_EQ(ShowMessageText(nullptr, QStringLiteral("你好"), c.style), c.result);
    }
    // Which buttons each style shows.
    for (int style : {0, 5, 6, 7, 9}) {
        CMessageDlg dlg(style, QStringLiteral("text"));
        ASSERT_TRUE(dlg.Create(nullptr, QStringLiteral("提示")));
        // Styles 6 and 7 ask a question and show Yes and No in place of btnSure. Style 5 shows
        // neither: question is false, but style != 5 is false as well, so btnClose alone remains.
        const bool question = style == 6 || style == 7;
        EXPECT_EQ(dlg.IsControlVisible(QStringLiteral("btnSure")), !question && style != 5);
        EXPECT_EQ(dlg.IsControlVisible(QStringLiteral("btnYes")), question);
        EXPECT_EQ(dlg.IsControlVisible(QStringLiteral("btnNo")), question);
        EXPECT_TRUE(dlg.IsControlVisible(QStringLiteral("btnClose")));
        EXPECT_EQ(dlg.GetCaption(), QStringLiteral("提示"));
    }
    // Styles 7 and 9 ignore the text passed in and use the one from the language file; style 6
    // keeps the caller's "x".
    EXPECT_EQ(CMessageDlg::TextForStyle(7, QStringLiteral("x")),
              QStringLiteral("生词本学完了，再学一遍吗？"));
    EXPECT_EQ(CMessageDlg::TextForStyle(9, QStringLiteral("x")), QStringLiteral("下载完成"));
    EXPECT_EQ(CMessageDlg::TextForStyle(6, QStringLiteral("x")), QStringLiteral("x"));
}

TEST_F(DialogsTest, ShowMessageByKeyReadsTheMessageSection) {
    QString shown;
    QTimer::singleShot(0, [&]() {
        WindowImplBase* w = nullptr;
        test::PumpUntil([&] {
            return (w = WindowImplBase::FindWindowByClass(QStringLiteral("VobiWnd"))) != nullptr;
        });
        ASSERT_NE(w, nullptr);
        // Read before the click, since the click closes the dialog and takes its controls with it.
        shown = w->GetControlText(QStringLiteral("text"));
        test::ClickControl(*w, QStringLiteral("btnSure"));
    });
    EXPECT_EQ(ShowMessageByKey(nullptr, QStringLiteral("inputSuggest"), 0), 1);
    EXPECT_EQ(shown, QStringLiteral("请输入意见"));
}

// Counts pixels of `logical` (in window coordinates) that differ clearly from `background`,
// in pixels of the image (so at a ratio of 2 there are four times as many).
int InkPixels(const QImage& image, const QRect& logical, const QColor& background) {
    const qreal dpr = image.devicePixelRatio();
    // Scales the window rectangle to image pixels. At a ratio of 2, a rectangle at (10, 20) of 30
    // by 40 becomes (20, 40) of 60 by 80. QRect's right and bottom are inclusive, so x runs from
    // 20 to 79.
    const QRect rect(QPointF(logical.topLeft()).toPoint() * dpr, logical.size() * dpr);
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Adds up the differences of the three channels. Against the paper colour (255, 251,
            // 240), black differs by 746 and counts, while (230, 226, 215) differs by 75 and does
            // not, so faint edges and shading are ignored.
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                120) {
                ++count;
            }
        }
    }
    return count;
}

TEST_F(DialogsTest, ScreenshotsHaveTheirSizeAndShowTheirText) {
    CMessageDlg dlg(6, QStringLiteral("要先登录才能选择课本哦，现在登录吗？"));
    ASSERT_TRUE(dlg.Create(nullptr, QStringLiteral("提示")));
    dlg.ShowWindow();
    // The layout is brought up to date here, because the control positions read below decide where
    // pixels are counted.
    dlg.GetManager().UpdateLayout();
    const QImage shot = dlg.GetHostWidget()->grab().toImage();
    EXPECT_EQ(shot.size() / shot.devicePixelRatio(), QSize(400, 236));
    const QRect textRect = dlg.FindControl(QStringLiteral("text"))->GetPos();
    const QColor paper(0xFF, 0xFB, 0xF0);
    EXPECT_GT(InkPixels(shot, textRect, paper), 200);  // the text was drawn
    const QRect yes = dlg.FindControl(QStringLiteral("btnYes"))->GetPos();
    // At least half of the button must differ from the paper. The ratio enters twice because it
    // scales both width and height: 80 by 30 at a ratio of 2 needs more than 4800 pixels.
    EXPECT_GT(InkPixels(shot, yes, paper),
              yes.width() * yes.height() * shot.devicePixelRatio() * shot.devicePixelRatio() / 2);
    // An empty text draws nothing there.
    dlg.SetControlText(QStringLiteral("text"), QString());
    const QImage empty = dlg.GetHostWidget()->grab().toImage();
    EXPECT_EQ(InkPixels(empty, textRect, paper), 0);
    // Saves the picture for viewing only if the variable names a folder; it is the first shot,
    // with the text still in it.
    const QString out = qEnvironmentVariable("VOBI_UI_SHOTS");
    if (!out.isEmpty()) {
        shot.save(out + QStringLiteral("/dlg_message.png"));
    }
}

TEST_F(DialogsTest, TipWindowSizeReplacementAndMove) {
    // The width follows the text but stays within 80 to 400: one letter gets the minimum, and 200
    // characters are cut off at the maximum.
    EXPECT_EQ(CSimpleTipWnd::WidthForText(QStringLiteral("a")), 80);
    EXPECT_EQ(CSimpleTipWnd::WidthForText(QString(200, QChar(u'好'))), 400);
    const int mid = CSimpleTipWnd::WidthForText(QStringLiteral("今天学了十个单词"));
    EXPECT_GT(mid, 80);
    EXPECT_LT(mid, 400);
    CSimpleTipWnd tip;
    tip.Show(100, 50, QStringLiteral("太棒了！"), 5);
    QWidget* first = tip.Widget();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(tip.IsVisible());
    EXPECT_EQ(first->pos(), QPoint(100, 50));
    EXPECT_EQ(first->height(), 30 + 22);  // the bubble picture's height + 22
    EXPECT_TRUE(first->testAttribute(Qt::WA_ShowWithoutActivating));
    // The guard turns null when the widget is destroyed, whereas first would go on pointing at
    // freed memory. Pumping allows for a widget that is deleted from the event loop.
    QPointer<QWidget> guard(first);
    tip.Show(10, 10, QStringLiteral("第二个"), 5);
    test::PumpUntil([&] { return guard.isNull(); }, 500);
    EXPECT_TRUE(guard.isNull());  // the first tip is gone
    tip.Move(300, 40);
    // Move centres the tip on x, while Show takes the left edge. A tip 120 wide moved to 300
    // starts at 240.
    EXPECT_EQ(tip.Widget()->pos(), QPoint(300 - tip.Widget()->width() / 2, 40));
    const QImage shot = tip.Widget()->grab().toImage();
    EXPECT_GT(InkPixels(shot, QRect(QPoint(0, 0), shot.size() / shot.devicePixelRatio()),
                        QColor(0, 0, 0)),
              100);
    // It disappears by itself.
    tip.Show(0, 0, QStringLiteral("一秒"), 0);
    QPointer<QWidget> timed(tip.Widget());
    EXPECT_TRUE(test::PumpUntil([&] { return timed.isNull(); }, 2000));
}

}  // namespace
}  // namespace vobi
