// The lesson, game and exam tabs in the real main window, with the real movie player and web
// view, against a live vobi-server.
#include "embed/flash_player.h"
#include "embed/web_browser.h"
#include "media/downloader.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "shell/app_context.h"
#include "shell/lesson_page.h"
#include "shell/main_frame.h"
#include "tests/learning/learning_fixture.h"
#include "tests/server/server_process.h"
#include "tests/ui/ui_test_support.h"
#include "tools/media/swf_writer.h"
#include "ui/controls.h"
#include "ui/list.h"
#include "ui/message_dlg.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace vobi {
namespace {

constexpr auto kFlashClsid = "D27CDB6E-AE6D-11cf-96B8-444553540000";
constexpr auto kBrowserClsid = "8856F961-340A-11D0-A96B-00C04FD705A2";

// A movie of one slide in one colour.
QByteArray ColourMovie(QColor colour) {
    SwfSlideshowWriter movie(200, 150, 12, colour);
    QImage slide(200, 150, QImage::Format_RGB32);
    slide.fill(colour);
    movie.AddSlide(slide, 12);
    return movie.Finish();
}

void RegisterEmbeddedControls() {
    CActiveXUI::RegisterFactory(kFlashClsid, [](const QString&, CActiveXUI*) -> QWidget* {
        return new FlashPlayerControl;
    });
    CActiveXUI::RegisterFactory(kBrowserClsid, [](const QString&, CActiveXUI*) -> QWidget* {
        return new WebBrowserControl;
    });
}

// The main window over the study fixture (book 12 "Book 1", volume 三年级上册 with units
// 1 to 3), user "tom" logged in; the lesson catalogue lists three pages for every unit, and
// only unit 1's page files are on disk (page 1 red, page 2 green).
class LessonPage : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBuiltSkin();
        RegisterEmbeddedControls();
        context_.settings = fixture_.settings;
        context_.dictionary = fixture_.dictionary;
        context_.selection = fixture_.selection;
        const QString catalogue = UserDataPath("read/12.dat");
        QDir().mkpath(UserDataPath("read"));
        WriteProfileString(catalogue, "name", "三年级上册", "v1");
        for (int unit = 1; unit <= 3; ++unit) {
            const QString section = QStringLiteral("三年级上册-%1").arg(unit);
            WriteProfileString(catalogue, section, "Num", "3");
            WriteProfileString(catalogue, section, "1", "Lesson_1.dat");
            WriteProfileString(catalogue, section, "2", "Part_2.dat");
            WriteProfileString(catalogue, section, "3", "Part_3.dat");
        }
        WriteFile(UserDataPath("read/12/v1/1/Lesson_1.dat"), ColourMovie(Qt::red));
        WriteFile(UserDataPath("read/12/v1/1/Part_2.dat"), ColourMovie(Qt::green));
        WriteFile(UserDataPath("read/12/v1/1/Part_3.dat"), ColourMovie(Qt::blue));
        ASSERT_TRUE(frame_.CreateMainWindow());
        frame_.ShowWindow();
        frame_.GetHostWidget()->resize(970, 620);
    }
    static void WriteFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void EnterLessons() {
        frame_.SelectTab(CMainFrame::kRead);
        test::Pump(20);
        ASSERT_EQ(frame_.CurrentPage(), CMainFrame::kRead);
    }
    CLessonPage& Page() { return static_cast<CLessonPage&>(frame_.Page(CMainFrame::kRead)); }
    QStringList ListTexts() const {
        QStringList texts;
        auto* list = frame_.FindControl<CListUI>("Pagelist");
        for (int i = 0; list && i < list->GetCount(); ++i) {
            texts.append(list->GetItemAt(i)->GetText());
        }
        return texts;
    }
    // The colour the movie player shows in the middle of its view, once it is `want`.
    bool PlayerShows(QColor want, int ms = 30000) {
        return test::PumpUntil(
            [&] {
                FlashPlayerControl* player = Page().Player();
                if (!player || !player->View()) {
                    return false;
                }
                const QImage shot = player->View()->grab().toImage();
                if (shot.isNull()) {
                    return false;
                }
                const QColor c = shot.pixelColor(shot.width() / 2, shot.height() / 2);
                return std::abs(c.red() - want.red()) < 40 &&
                       std::abs(c.green() - want.green()) < 40 &&
                       std::abs(c.blue() - want.blue()) < 40;
            },
            ms);
    }
    // Closes the next message dialog when it shows, keeping its text.
    void AnswerMessage(QString* text) {
        auto* poll = new QTimer(&guard_);
        QObject::connect(poll, &QTimer::timeout, [poll, text] {
            auto* dlg =
                dynamic_cast<CMessageDlg*>(WindowImplBase::FindWindowByClass("VobiWnd"));
            if (dlg && !dlg->IsClosed() && dlg->IsWindowVisible()) {
                *text = dlg->GetControlText("text");
                poll->stop();
                dlg->Close(0);
            }
        });
        poll->start(20);
    }

    test::StudyFixture fixture_;
    AppContext context_;
    CMainFrame frame_{context_};
    QObject guard_;
};

TEST_F(LessonPage, ListsTheUnitsPagesAndPlaysTheFirst) {
    EnterLessons();
    EXPECT_EQ(ListTexts(), QStringList({"Lesson 1", "Part 2", "Part 3"}));
    EXPECT_EQ(frame_.GetControlText("ReadBookName"), "Book 1-三年级上册-第1单元");
    EXPECT_TRUE(frame_.IsControlVisible("FlashControl"));
    EXPECT_FALSE(frame_.IsControlVisible("FlashTip"));
    const QString copy1 = Page().Files().LastCopy();
    EXPECT_TRUE(copy1.endsWith("/Lesson_1.swf")) << copy1.toStdString();
    EXPECT_TRUE(QFileInfo::exists(copy1));
    ASSERT_NE(Page().Player(), nullptr);
    EXPECT_EQ(Page().Player()->Movie(), copy1);
    EXPECT_TRUE(PlayerShows(Qt::red));
    EXPECT_EQ(Page().AutomationState().value("playing").toInt(), 0);

    // Page 2: its copy replaces page 1's.
    frame_.FindControl<CListUI>("Pagelist")->SelectItem(1);
    const QString copy2 = Page().Files().LastCopy();
    EXPECT_TRUE(copy2.endsWith("/Part_2.swf"));
    EXPECT_FALSE(QFileInfo::exists(copy1));
    EXPECT_TRUE(QFileInfo::exists(copy2));
    EXPECT_TRUE(PlayerShows(Qt::green));

    // Again: a fresh copy of the same page.
    test::ClickControl(frame_, "RePlay");
    EXPECT_EQ(Page().Files().LastCopy(), copy2);
    EXPECT_TRUE(QFileInfo::exists(copy2));
}

TEST_F(LessonPage, UnitButtonsAtTheEndsAndAMissingUnitOffersTheDownload) {
    EnterLessons();
    EXPECT_FALSE(frame_.IsControlEnabled("LastReadD"));
    EXPECT_TRUE(frame_.IsControlEnabled("NextReadD"));
    test::ClickControl(frame_, "NextReadD");
    EXPECT_EQ(context_.selection.ReadUnitNumber(), 2);
    EXPECT_EQ(frame_.GetControlText("ReadBookName"), "Book 1-三年级上册-第2单元");
    EXPECT_TRUE(frame_.IsControlEnabled("LastReadD"));
    EXPECT_FALSE(frame_.IsControlVisible("FlashControl"));
    EXPECT_TRUE(frame_.IsControlVisible("FlashTip"));
    EXPECT_TRUE(frame_.IsControlVisible("DownTip"));
    test::ClickControl(frame_, "NextReadD");
    EXPECT_EQ(context_.selection.ReadUnitNumber(), 3);
    EXPECT_FALSE(frame_.IsControlEnabled("NextReadD"));
    EXPECT_TRUE(frame_.IsControlEnabled("LastReadD"));
    EXPECT_EQ(ListTexts().size(), 3);
}

TEST_F(LessonPage, DownloadsTheUnitFromTheResourceServerAndPlaysIt) {
    test::ServerProcess server({}, [](const QString& content) {
        for (const char* name : {"Lesson_1", "Part_2", "Part_3"}) {
            WriteFile(content + "/server/read/12/v1/2/" + name + ".swf", ColourMovie(Qt::blue));
        }
    });
    ASSERT_TRUE(server.started());
    SetResourceServer(server.baseUrl());
    context_.selection.unitNumber = 2;
    context_.selection.WriteUnitNumber();
    EnterLessons();
    ASSERT_TRUE(frame_.IsControlVisible("DownTip"));
    test::ClickControl(frame_, "DownDyFlash");  // the download window runs until it is done
    EXPECT_TRUE(QFileInfo::exists(UserDataPath("read/12/v1/2/Part_3.dat")));
    EXPECT_TRUE(frame_.IsControlVisible("FlashControl"));
    EXPECT_FALSE(frame_.IsControlVisible("FlashTip"));
    EXPECT_TRUE(Page().Files().LastCopy().endsWith("/Lesson_1.swf"));
    EXPECT_TRUE(PlayerShows(Qt::blue));
    SetResourceServer({});
}

TEST_F(LessonPage, AFailedDownloadSaysSo) {
    test::ServerProcess server;  // serves no lesson files
    ASSERT_TRUE(server.started());
    SetResourceServer(server.baseUrl());
    context_.selection.unitNumber = 2;
    context_.selection.WriteUnitNumber();
    EnterLessons();
    QString message;
    AnswerMessage(&message);
    test::ClickControl(frame_, "DownDyFlash");
    EXPECT_EQ(message, "很抱歉，暂时无法连接服务器下载课文，请稍后再试。");
    EXPECT_TRUE(frame_.IsControlVisible("FlashTip"));
    SetResourceServer({});
}

}  // namespace
}  // namespace vobi
