// The service's page windows (QQ login, questionnaire, goods) in process with the real web
// view, against a live vobi-server.
#include "account/windows/web_windows.h"
#include "account/service_url.h"
#include "embed/embedded_controls.h"
#include "embed/html_event_handler.h"
#include "embed/web_browser.h"
#include "tests/server/server_process.h"
#include "tests/ui/ui_test_support.h"
#include "ui/controls.h"

#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace vobi {
namespace {

class WebWindows : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBuiltSkin();
        RegisterEmbeddedControls();
        ASSERT_TRUE(server_.started());
        SetServiceUrlOverride(server_.baseUrl());
    }
    void TearDown() override { SetServiceUrlOverride({}); }

    // Runs the window; once its page has loaded, the service "answers" with `address`.
    void Run(CLoginWndForQQ& qq, const QString& address) {
        ASSERT_TRUE(qq.Create(nullptr, "QQ", WindowStyle::Dialog));
        auto* step = new QTimer(&guard_);
        QObject::connect(step, &QTimer::timeout, [&, step] {
            WebBrowserControl* browser = qq.Browser();
            if (qq.IsClosed() || !browser || !browser->LocationUrl().contains("/qqLogin.qq")) {
                return;
            }
            step->stop();
            browser->Navigate(address);
            // A success address closes the window; any other leaves it open: closed here.
            QTimer::singleShot(3000, &guard_, [&qq] {
                if (!qq.IsClosed())
                    qq.Close(0);
            });
        });
        step->start(50);
        qq.ShowModal();
    }

    // Runs `w` modally; `step` is called every 50 ms with the page's address until it returns
    // true; the window is closed 20 s after it started whatever happens.
    void RunWith(CWebPageWnd& w, const std::function<bool(const QString& address)>& step) {
        ASSERT_TRUE(w.Create(nullptr, "page", WindowStyle::Dialog));
        auto* poll = new QTimer(&guard_);
        QObject::connect(poll, &QTimer::timeout, [&w, poll, step] {
            WebBrowserControl* browser = w.Browser();
            if (!w.IsClosed() && browser && step(browser->LocationUrl())) {
                poll->stop();
            }
        });
        poll->start(50);
        QTimer::singleShot(20000, &guard_, [&w] {
            if (!w.IsClosed())
                w.Close(-1);
        });
        w.ShowModal();
        poll->stop();
    }
    // Runs `script` in the window's page and waits for its result.
    static QVariant Evaluate(CWebPageWnd& w, const QString& script) {
        QVariant value;
        bool done = false;
        w.Browser()->View()->page()->runJavaScript(script, [&](const QVariant& v) {
            value = v;
            done = true;
        });
        test::PumpUntil([&] { return done; }, 5000);
        return value;
    }

    test::ServerProcess server_;
    QObject guard_;
};

TEST_F(WebWindows, ASuccessAddressClosesTheWindowWithTheUserName) {
    CLoginWndForQQ qq;
    EXPECT_EQ(qq.StartAddress(), server_.baseUrl() + "/qqLogin.qq");
    Run(qq, server_.baseUrl() + "/loginSuccess.do?type=qqlogin&username=xiaoming");
    EXPECT_EQ(qq.result, 1);
    EXPECT_EQ(qq.userName, "xiaoming");
}

TEST_F(WebWindows, ANameThatCouldNotBeTypedIsRefused) {
    const QString base = server_.baseUrl();
    const std::pair<QString, QString> cases[] = {
        {base + "/loginSuccess.do?type=bindqq&username=tom", "tom"},
        {base + "/loginSuccess.do?type=reg&username=a%2Fb", "a%2Fb"},  // as it stands
        {base + "/loginSuccess.do?type=qqlogin&username=..", ""},
        {base + "/loginSuccess.do?type=qqlogin&username=a/b", ""},
        {base + "/loginSuccess.do?type=qqlogin&username=", ""},
        {base + "/loginSuccess.do?type=other&username=tom", ""},
        {"http://elsewhere.invalid/loginSuccess.do?type=qqlogin&username=tom", ""},
    };
    for (const auto& [address, name] : cases) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_EQ(CHtmlEventHandler::QqLoginUserName(address, base), name);
    }
}

TEST_F(WebWindows, TheQuestionnaireCountsOnlyWhenTheSurveyWasSent) {
    // Sent, then closed by the child: the completion is kept.
    CQuestionWnd sent;
    bool submitted = false;
    RunWith(sent, [&](const QString& address) {
        if (address.contains("/wjx/join/complete.aspx")) {
            test::ClickControl(sent, "btnClose");
            return true;
        }
        if (!submitted && address.contains("/wjx/jq/vobi.aspx")) {
            submitted = Evaluate(sent,
                                 "(function(){var b=document.getElementById("
                                 "'submitQuestionnaire');if(!b)return false;"
                                 "b.click();return true;})()")
                            .toBool();
        }
        return false;
    });
    EXPECT_TRUE(submitted);
    EXPECT_EQ(sent.result, 1);

    // Closed without sending.
    CQuestionWnd closed;
    RunWith(closed, [&](const QString& address) {
        if (!address.contains("/wjx/jq/vobi.aspx")) {
            return false;
        }
        test::ClickControl(closed, "btnClose");
        return true;
    });
    EXPECT_EQ(closed.result, 0);
}

TEST_F(WebWindows, TheGoodsPageShowsTheChildsFlowersMaximised) {
    CGoodsWnd goods;
    goods.userName = "<b>小明&x";
    goods.redFlowers = 60;
    EXPECT_FALSE(goods.StartAddress().contains('<'));
    EXPECT_TRUE(goods.StartAddress().endsWith("&score=60"));
    QString flowers;
    QString text;
    RunWith(goods, [&](const QString& address) {
        if (!address.contains("/goodsList.goods")) {
            return false;
        }
        flowers = Evaluate(goods,
                           "(function(){var f=document.getElementById('flowers');"
                           "return f?f.textContent:'';})()")
                      .toString();
        if (flowers.isEmpty()) {
            return false;  // not loaded yet
        }
        text = Evaluate(goods, "document.body.innerText").toString();
        EXPECT_TRUE(goods.IsMaximized());
        goods.Close(0);
        return true;
    });
    EXPECT_EQ(flowers, "60");
    // The name arrived whole and was shown as text, not markup.
    EXPECT_TRUE(text.contains("<b>小明&x")) << text.toStdString();
}

}  // namespace
}  // namespace vobi
