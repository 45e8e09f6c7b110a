// The QQ login window in process with the real web view, against a live vobi-server.
#include "account/windows/web_windows.h"
#include "account/service_url.h"
#include "embed/html_event_handler.h"
#include "embed/web_browser.h"
#include "tests/server/server_process.h"
#include "tests/ui/ui_test_support.h"
#include "ui/controls.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace vobi {
namespace {

class QqLogin : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseBuiltSkin();
        CActiveXUI::RegisterFactory(
            "8856F961-340A-11D0-A96B-00C04FD705A2",
            [](const QString&, CActiveXUI*) -> QWidget* { return new WebBrowserControl; });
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

    test::ServerProcess server_;
    QObject guard_;
};

TEST_F(QqLogin, ASuccessAddressClosesTheWindowWithTheUserName) {
    CLoginWndForQQ qq;
    EXPECT_EQ(qq.StartAddress(), server_.baseUrl() + "/qqLogin.qq");
    Run(qq, server_.baseUrl() + "/loginSuccess.do?type=qqlogin&username=xiaoming");
    EXPECT_EQ(qq.result, 1);
    EXPECT_EQ(qq.userName, "xiaoming");
}

TEST_F(QqLogin, ANameThatCouldNotBeTypedIsRefused) {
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

}  // namespace
}  // namespace vobi
