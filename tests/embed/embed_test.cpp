/*
 * Runs the web page control and the movie control inside the test process, on pages and movies
 * written to temporary folders. The page tests share a fixture whose handler records the control's
 * events, and compare these records and the results of script calls with what the page should do.
 * The movie tests build a small movie in memory and look for its colour in the drawn picture. The
 * engine loads, draws and answers later, so a test starts an action, waits for its sign and then
 * checks.
 */
#include "embed/flash_player.h"
#include "embed/web_browser.h"
#include "platform/paths.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>

namespace vobi {
namespace {

using test::WaitFor;

class RecordingHandler : public WebEventHandler {
public:
    // Navigations whose address starts with this text are cancelled; while it is empty none are.
    QString cancelPrefix;
    QStringList events;
    // One entry for each click, holding the path from the clicked element outwards. The entry of
    // clickCancelled with the same index belongs to it.
    QList<QList<ClickedElement>> clicks;
    QList<bool> clickCancelled;

    bool BeforeNavigate(const QUrl& url, bool topLevel) override {
        // The test for empty is needed because every string starts with an empty one, which would
        // cancel all navigations.
        const bool cancel = !cancelPrefix.isEmpty() && url.toString().startsWith(cancelPrefix);
        // The file name alone is kept, so the expected text does not depend on the temporary
        // folder. The flag is written as a number: a top-level visit to other.html gives
        // "before:other.html:1".
        events << QStringLiteral("before:%1:%2").arg(url.fileName()).arg(topLevel);
        return cancel;
    }
    void DocumentComplete(const QUrl& url, bool) override {
        events << "complete:" + url.fileName();
    }
    void NavigateError(const QUrl& url, bool) override { events << "error:" + url.fileName(); }
    void Clicked(const QList<ClickedElement>& path, bool cancelled) override {
        clicks << path;
        clickCancelled << cancelled;
    }
};

class WebBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        // The page offers a function that answers, one that throws, and a counter that goes up
        // when the paragraph's own click listener runs.
        page_ = dir_.write("page.html", R"(<html><body>
<p name="testListItem" id="item"><span id="inner">exam</span></p>
<a id="iLantor_Retry" href="#">retry</a>
<script>
function echo(a, b) { return a + "|" + b; }
function boom() { throw new Error("x"); }
window.clickedP = 0;
document.getElementById("item").addEventListener("click", function () { window.clickedP++; });
</script></body></html>)");
        dir_.write("other.html", "<html><body>other</body></html>");
        browser_.SetEventHandler(&handler_);
        browser_.SetSilent(true);
        browser_.resize(400, 300);
    }
    bool Load(const QString& path) {
        // Without this, the completion of an earlier load of the same page would end the wait at
        // once.
        handler_.events.clear();
        browser_.Navigate(path);
        const QString done = "complete:" + QFileInfo(path).fileName();
        return WaitFor([&] { return handler_.events.contains(done); });
    }
    // Turns the callback of CallScript into a return value: it waits until the callback has set
    // the flag, then hands back success and text.
    std::pair<bool, QString> Call(const QString& name, const QStringList& args) {
        bool finished = false;
        std::pair<bool, QString> result;
        browser_.CallScript(name, args, [&](bool ok, const QString& text) {
            result = {ok, text};
            finished = true;
        });
        WaitFor([&] { return finished; });
        return result;
    }

    test::TempFolder dir_;
    QString page_;
    RecordingHandler handler_;
    // Declared after the handler and so destroyed before it, since the control was given a pointer
    // to it.
    WebBrowserControl browser_;
};

TEST_F(WebBrowser, IsEmptyUntilTheFirstPage) {
    WebBrowserControl fresh;
    EXPECT_EQ(fresh.View(), nullptr);
    EXPECT_EQ(fresh.LocationUrl(), "");
    bool answered = false;
    // There is no wait here: without a page the failure has to be reported before CallScript
    // returns.
    fresh.CallScript("echo", {}, [&](bool ok, const QString&) { answered = !ok; });
    EXPECT_TRUE(answered);
}

TEST_F(WebBrowser, LoadsALocalPageAndCallsScriptFunctionsWithQuotedArguments) {
    ASSERT_TRUE(Load(page_));
    EXPECT_TRUE(browser_.LocationUrl().endsWith("page.html"));
    // Quotes, a backslash, a closing script tag, a line break and Chinese characters must all come
    // back unchanged from echo, which joins its two arguments with a bar.
    const QString tricky = QStringLiteral("a\"b'c\\d</script>\n考试");
    EXPECT_EQ(Call("echo", {tricky, "2"}), std::make_pair(true, tricky + "|2"));
    EXPECT_FALSE(Call("noSuchFunction", {}).first);
    EXPECT_FALSE(Call("boom", {}).first);
    EXPECT_FALSE(Call("echo\"]; alert(1); [\"", {}).first);
}

TEST_F(WebBrowser, CancelsNavigationsByPrefix) {
    ASSERT_TRUE(Load(page_));
    // The prefix has no extension, so it matches the address of other.html but not that of
    // page.html.
    handler_.cancelPrefix = QUrl::fromLocalFile(dir_.file("other")).toString();
    handler_.events.clear();
    browser_.Navigate(dir_.file("other.html"));
    ASSERT_TRUE(WaitFor([&] { return !handler_.events.isEmpty(); }));
    // The condition is never true, so this waits the full 500 ms and gives a completion or error
    // event time to appear before the list is compared.
    WaitFor([] { return false; }, 500);
    EXPECT_EQ(handler_.events, QStringList{"before:other.html:1"});
    EXPECT_TRUE(browser_.LocationUrl().endsWith("page.html"));
}

TEST_F(WebBrowser, ReportsClicksAndAppliesCancelRules) {
    // The rule names the paragraph while the click goes to the span inside it, so an element
    // further out on the path must be enough to cancel.
    browser_.SetClickCancelRules({{"P", "testListItem", {}}});
    ASSERT_TRUE(Load(page_));
    // The script function eval is called like any other, which lets the test run its own script in
    // the page.
    Call("eval", {"document.getElementById('inner').click()"});
    ASSERT_TRUE(WaitFor([&] { return !handler_.clicks.isEmpty(); }));
    EXPECT_EQ(handler_.clicks[0][0].id, "inner");
    EXPECT_EQ(handler_.clicks[0][1].tag, "P");
    EXPECT_EQ(handler_.clicks[0][1].name, "testListItem");
    EXPECT_TRUE(handler_.clickCancelled[0]);
    // The page's listener has not run, so cancelling keeps the click from the page and does more
    // than mark it in the report.
    EXPECT_EQ(Call("eval", {"String(window.clickedP)"}).second, "0");

    // The page is not loaded again: the empty rules have to apply to the one already shown.
    browser_.SetClickCancelRules({});
    Call("eval", {"document.getElementById('iLantor_Retry').click()"});
    ASSERT_TRUE(WaitFor([&] { return handler_.clicks.size() == 2; }));
    EXPECT_EQ(handler_.clicks[1][0].id, "iLantor_Retry");
    EXPECT_FALSE(handler_.clickCancelled[1]);
}

TEST_F(WebBrowser, ReportsNavigationErrors) {
    handler_.events.clear();
    browser_.Navigate(dir_.file("missing.html"));
    EXPECT_TRUE(WaitFor([&] { return handler_.events.contains("error:missing.html"); }));
}

// A movie of one frame that only sets its background colour.
QByteArray MinimalSwf(uint8_t r, uint8_t g, uint8_t b) {
    QByteArray rect;
    uint64_t bits = 0;
    int count = 0;
    // Appends the lowest width bits of value, highest first, and emits a byte whenever eight are
    // complete. Older bits may fall out of the 64-bit store, as they have been written by then.
    auto put = [&](uint32_t value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            bits = (bits << 1) | ((value >> i) & 1u);
            if (++count % 8 == 0) {
                rect.append(static_cast<char>(bits & 0xFF));
            }
        }
    };
    // The frame rectangle starts with the width of its fields, 15 bits, followed by left, right,
    // top and bottom in twentieths of a pixel: 8000 by 6000 is 400 by 300. The first byte is 01111
    // and three zero bits, 0x78.
    put(15, 5);
    for (uint32_t v : {0u, 8000u, 0u, 6000u}) {
        put(v, 15);
    }
    // The rectangle takes 5 + 4 * 15 = 65 bits; seven zero bits fill it up to 9 bytes, because the
    // next field starts on a whole byte.
    while (count % 8 != 0) {
        put(0, 1);
    }
    QByteArray body = rect;
    body += QByteArray("\x00\x18", 2);  // 24 frames a second
    body += QByteArray("\x01\x00", 2);  // one frame
    body += QByteArray("\x43\x02", 2);  // SetBackgroundColor, 3 bytes
    body += static_cast<char>(r);
    body += static_cast<char>(g);
    body += static_cast<char>(b);
    body += QByteArray("\x40\x00", 2);  // ShowFrame
    body += QByteArray("\x00\x00", 2);  // End
    QByteArray swf("FWS\x0A", 4);
    // The length covers the whole file, including the 4 bytes before it and its own 4. The body
    // has 22 bytes, so 30 is stored, lowest byte first: 1E 00 00 00.
    const uint32_t length = static_cast<uint32_t>(8 + body.size());
    for (int i = 0; i < 4; ++i) {
        swf += static_cast<char>((length >> (8 * i)) & 0xFF);
    }
    return swf + body;
}

// Looks at one pixel in 16, so a 400 by 300 picture gives 7500 samples. A channel may differ by up
// to 15: for red 0xE0, 209 to 239 count.
int CountPixels(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - qRed(colour)) < 16 && qAbs(qGreen(p) - qGreen(colour)) < 16 &&
                qAbs(qBlue(p) - qBlue(colour)) < 16) {
                ++n;
            }
        }
    }
    return n;
}

TEST(FlashPlayer, PlaysAMovieStopsAndLoadsTheEmptyMovie) {
    if (!MoviePlayerInstalled()) {
        GTEST_SKIP() << "movie player files are not installed";
    }
    test::TempAppFolders folders;
    const QString movie = folders.root().write("lesson.swf", MinimalSwf(0xE0, 0x20, 0x20));
    FlashPlayerControl player;
    player.resize(400, 300);
    player.show();
    player.SetAllowFullScreen("true");
    int loaded = 0;
    // A failed load adds 0, so the waits below count successful loads.
    QObject::connect(&player, &FlashPlayerControl::movieLoaded, [&](bool ok) { loaded += ok; });
    player.SetMovie(movie);
    ASSERT_TRUE(WaitFor([&] { return loaded == 1; }));
    // The movie's own background colour shows once the player has drawn its first frame.
    EXPECT_TRUE(WaitFor([&] {
        return CountPixels(player.View()->grab().toImage(), qRgb(0xE0, 0x20, 0x20)) > 100;
    }));

    // A background colour set by the program replaces the movie's.
    player.SetBackgroundColor(0xFF2040E0);
    // The same file still asks for red, so blue can come from the new setting alone. The value
    // holds alpha, red, green and blue from the highest byte down.
    player.SetMovie(movie);
    ASSERT_TRUE(WaitFor([&] { return loaded == 2; }));
    EXPECT_TRUE(WaitFor([&] {
        return CountPixels(player.View()->grab().toImage(), qRgb(0x20, 0x40, 0xE0)) > 100;
    }));

    player.Stop();
    player.LoadEmptyMovie();  // no empty.swf: the player is cleared
    // Clearing the player is reported as a successful load too.
    ASSERT_TRUE(WaitFor([&] { return loaded == 3; }));
    EXPECT_EQ(player.Movie(), "");
    // Starts at -1 because 0 is the expected answer and must not be mistaken for one before the
    // script has replied.
    int players = -1;
    player.View()->page()->runJavaScript("document.getElementById('stage').childElementCount",
                                         [&players](const QVariant& v) { players = v.toInt(); });
    ASSERT_TRUE(WaitFor([&] { return players >= 0; }));
    EXPECT_EQ(players, 0);
}

TEST(FlashPlayer, WithoutPlayerFilesEveryCallIsSkipped) {
    test::TempAppFolders folders;
    if (MoviePlayerInstalled()) {
        // Installed next to the build's programs; the absent case is covered by the check.
        EXPECT_TRUE(QFileInfo::exists(MoviePlayerFolder() + "/ruffle.js"));
        return;
    }
    // Without the files no view is made, and the calls must return without one. The movie named
    // here is not written either.
    FlashPlayerControl player;
    player.SetMovie(folders.root().file("x.swf"));
    player.Stop();
    EXPECT_EQ(player.View(), nullptr);
}

}  // namespace
}  // namespace vobi
