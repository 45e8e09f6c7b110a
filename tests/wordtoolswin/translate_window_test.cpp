// The translation window against the companion service: one request for a double press,
// nothing for an empty input, the composed result, service errors, and the watchdog when
// no answer comes.

#include "wordtools/windows/translate_wnd.h"

#include "tests/content/content_fixture.h"
#include "tests/server/server_process.h"
#include "tests/ui/ui_test_support.h"
#include "tests/wordtoolswin/word_windows_fixture.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

#include <memory>

namespace vobi {
namespace {

// Runs the window against a real local server. Starting that process is slow work, so one instance
// is shared by the whole suite, while each test opens windows of its own.
class TranslateWindow : public test::WordWindowTest {
protected:
    static void SetUpTestSuite() {
        // The callback receives the content folder and puts the dictionary at book/word.db inside
        // it.
        server_ = new test::ServerProcess({}, [](const QString& content) {
            QDir().mkpath(content + QStringLiteral("/book"));
            test::WriteWordToolDictionary(content + QStringLiteral("/book/word.db"));
        });
    }
    static void TearDownTestSuite() {
        delete server_;
        // Cleared so that no stale pointer stays behind in the static member.
        server_ = nullptr;
    }

    std::unique_ptr<CTranslate> Open(const QString& url, WordToolSettings settings = {}) {
        auto w = std::make_unique<CTranslate>(std::move(settings));
        // The address is set before the window is created and so before any request can start.
        w->serviceUrl = url;
        EXPECT_TRUE(w->Create(nullptr, QString()));
        w->ShowWindow(true);
        w->GetManager().UpdateLayout();
        return w;
    }

    static test::ServerProcess* server_;
};

// A static member that is not inline needs this one definition outside the class.
test::ServerProcess* TranslateWindow::server_ = nullptr;

TEST_F(TranslateWindow, EmptyInputStartsNothing) {
    ASSERT_TRUE(server_->started());
    auto w = Open(server_->baseUrl());
    test::ClickControl(*w, QStringLiteral("BtnFanyi"));
    // Nothing may be left running either: no request, no watchdog, and none of the three panels.
    EXPECT_EQ(w->requestsStarted(), 0);
    EXPECT_FALSE(w->HasTimer(CTranslate::kWatchdogTimer));
    EXPECT_FALSE(w->IsControlVisible(QStringLiteral("load")));
    EXPECT_FALSE(w->IsControlVisible(QStringLiteral("str")));
    EXPECT_FALSE(w->IsControlVisible(QStringLiteral("error")));
}

TEST_F(TranslateWindow, DoublePressStartsOneRequestAndShowsTheResult) {
    ASSERT_TRUE(server_->started());
    auto w = Open(server_->baseUrl());
    w->SetControlText(QStringLiteral("EditStr"), QStringLiteral("apple"));
    TNotifyUI click;
    click.sType = QStringLiteral("click");
    click.pSender = w->FindControl(QStringLiteral("BtnFanyi"));
    // Both notifications are delivered directly, with no events pumped between them, so the second
    // arrives while the first request is still open and has to be dropped.
    w->Notify(click);
    w->Notify(click);
    EXPECT_EQ(w->requestsStarted(), 1);
    EXPECT_TRUE(w->IsControlVisible(QStringLiteral("load")));
    EXPECT_TRUE(w->HasTimer(CTranslate::kWatchdogTimer));
    ASSERT_TRUE(test::PumpUntil([&] { return !w->requesting(); }, 10000));
    // The answer must stop the watchdog, or it could still report silence over a finished result.
    EXPECT_FALSE(w->HasTimer(CTranslate::kWatchdogTimer));
    EXPECT_FALSE(w->IsControlVisible(QStringLiteral("load")));
    EXPECT_TRUE(w->IsControlVisible(QStringLiteral("str")));
    // The phonetic keeps its own brackets inside the outer pair, the first sense stands twice, and
    // every line ends with a break, the last one included.
    EXPECT_EQ(w->GetControlText(QStringLiteral("str")),
              QStringLiteral("apple   [美 [ˈæpəl]]   \nn. 苹果\nn. 苹果\nn. 苹果树\n"));
    EXPECT_TRUE(w->IsControlEnabled(QStringLiteral("BtnFanyi")));

    test::ClickControl(*w, QStringLiteral("BtnCopy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), w->GetControlText(QStringLiteral("str")));

    test::ClickControl(*w, QStringLiteral("BtnReSet"));
    EXPECT_TRUE(w->GetControlText(QStringLiteral("EditStr")).isEmpty());
    EXPECT_FALSE(w->IsControlVisible(QStringLiteral("str")));
}

TEST_F(TranslateWindow, ServiceErrorsShowTheirTexts) {
    ASSERT_TRUE(server_->started());
    WordToolSettings wrongKey;
    // A key the service refuses; the window shows its own text for that error.
    wrongKey.translateKey = QStringLiteral("1");
    auto w = Open(server_->baseUrl(), wrongKey);
    w->SetControlText(QStringLiteral("EditStr"), QStringLiteral("apple"));
    test::ClickControl(*w, QStringLiteral("BtnFanyi"));
    ASSERT_TRUE(test::PumpUntil([&] { return !w->requesting(); }, 10000));
    EXPECT_TRUE(w->IsControlVisible(QStringLiteral("error")));
    EXPECT_EQ(w->GetControlText(QStringLiteral("error")), QStringLiteral("翻译服务暂时不可用"));

    auto blank = Open(server_->baseUrl());
    // Blanks get past the check that stops an empty field: here an error text appears, whereas the
    // empty field shows none.
    blank->SetControlText(QStringLiteral("EditStr"), QStringLiteral("   "));  // "no query"
    test::ClickControl(*blank, QStringLiteral("BtnFanyi"));
    ASSERT_TRUE(test::PumpUntil([&] { return !blank->requesting(); }, 10000));
    EXPECT_EQ(blank->GetControlText(QStringLiteral("error")), QStringLiteral("暂时无法翻译"));
}

TEST_F(TranslateWindow, WatchdogTellsSilenceFromOffline) {
    // Nothing listens on the address: the request fails, the watchdog reports after 10
    // ticks. Two windows run side by side, one online and one offline.
    const QString closed = QStringLiteral("http://127.0.0.1:9");
    auto online = Open(closed);
    // Both probes are replaced, so the outcome does not depend on the network of the machine that
    // runs the test.
    online->systemOffline = [] { return false; };
    QString checked;
    online->checkOnline = [&checked](const QString& url) {
        checked = url;
        return true;
    };
    auto offline = Open(closed);
    offline->systemOffline = [] { return true; };
    // Both are started together, so the long wait for the watchdog is spent only once.
    for (CTranslate* w : {online.get(), offline.get()}) {
        w->SetControlText(QStringLiteral("EditStr"), QStringLiteral("apple"));
        test::ClickControl(*w, QStringLiteral("BtnFanyi"));
    }
    test::Pump(1000);
    // The connection has failed by itself long before the watchdog is due, yet the window does not
    // report that failure on its own.
    EXPECT_FALSE(online->IsControlVisible(QStringLiteral("error")));  // still waiting
    ASSERT_TRUE(test::PumpUntil(
        [&] {
            return online->IsControlVisible(QStringLiteral("error")) &&
                   offline->IsControlVisible(QStringLiteral("error"));
        },
        9000));
    // The system counts as online and the probe succeeds, so the service is blamed. In the other
    // window systemOffline returns true, and the text names the network instead.
    EXPECT_EQ(online->GetControlText(QStringLiteral("error")), QStringLiteral("翻译服务没有回应"));
    EXPECT_EQ(offline->GetControlText(QStringLiteral("error")), QStringLiteral("网络没有连接"));
    // Shows that the probe really ran, and that it asked for the root of the service address, with
    // a slash added.
    EXPECT_EQ(checked, closed + QStringLiteral("/"));
    // The report also ends the loading display.
    EXPECT_FALSE(online->IsControlVisible(QStringLiteral("load")));
}

}  // namespace
}  // namespace vobi
