// The service's web pages in the browser engine the program uses: hostile values in the
// address stay text, and the page scripts still work (items, reChooseExam, grading).

#include "account/protocol.h"
#include "tests/server/exam_book.h"
#include "tests/server/server_process.h"
#include "tests/support/wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUrlQuery>
#include <QWebEnginePage>

#include <functional>

namespace vobi {
namespace {

using test::WaitFor;

// Records every alert, confirm and prompt: the hostile values try to raise one.
class WatchedPage : public QWebEnginePage {
public:
    QStringList dialogs;
    int loads = 0;

    WatchedPage() {
        connect(this, &QWebEnginePage::loadFinished, this, [this](bool) { ++loads; });
    }

    bool Open(const QString& url) {
        const int before = loads;
        load(QUrl(url));
        return WaitFor([&] { return loads > before; });
    }

    QVariant Run(const QString& script) {
        QVariant result;
        bool done = false;
        runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        WaitFor([&] { return done; });
        return result;
    }

protected:
    void javaScriptAlert(const QUrl&, const QString& text) override { dialogs << text; }
    bool javaScriptConfirm(const QUrl&, const QString& text) override {
        dialogs << text;
        return false;
    }
    bool javaScriptPrompt(const QUrl&, const QString& text, const QString&, QString*) override {
        dialogs << text;
        return false;
    }
};

TEST(ServicePagesInTheBrowser, HostileNamesStayTextAndTheScriptsWork) {
    test::ServerProcess server({}, [](const QString& content) { test::WriteExamBook(content); });
    ASSERT_TRUE(server.started());
    const std::string hostile[] = {
        "'-alert(document.domain)-'",
        "\"><img src=x onerror=alert(1)>",
        "</script><script>alert(2)</script>",
        "\\';alert(3);//",
    };
    for (const std::string& value : hostile) {
        SCOPED_TRACE(value);
        WatchedPage page;
        const std::string v = protocol::EscapeQueryBytes(value, true);
        const QString list =
            server.baseUrl() +
            QString::fromStdString("/testListPage.exam?username=" + v + "&edition=Book%201");
        ASSERT_TRUE(page.Open(list));
        // One exam a unit of the book.
        EXPECT_EQ(
            page.Run(QStringLiteral("document.getElementsByName('testListItem').length")).toInt(),
            2);
        EXPECT_TRUE(page.Run(QStringLiteral("document.body.textContent"))
                        .toString()
                        .contains(QString::fromStdString(value)));

        // An item leads to its exam, carrying the name unchanged.
        const int loads = page.loads;
        page.Run(QStringLiteral("document.getElementsByName('testListItem')[1].click()"));
        ASSERT_TRUE(WaitFor([&] { return page.loads > loads; }));
        const QUrl exam = page.url();
        EXPECT_EQ(exam.path(), QStringLiteral("/exam.exam"));
        const QUrlQuery query(exam);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("id")), QStringLiteral("2"));
        EXPECT_EQ(
            query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded).toStdString(),
            value);

        // Every question answered right, through the page's own buttons: full marks, with the
        // link to the points.
        EXPECT_EQ(page.Run(QStringLiteral(R"JS((function () {
  var exam = JSON.parse(document.getElementById('exam').getAttribute('data-exam'));
  for (var i = 0; i < exam.questions.length; ++i) {
    var q = exam.questions[i];
    if (q.kind === 'spelling') {
      document.getElementById('spell').value = q.answer;
      document.getElementById('spellBtn').click();
    } else {
      var options = document.querySelectorAll('.opt');
      for (var j = 0; j < options.length; ++j)
        if (options[j].textContent === q.answer) { options[j].click(); break; }
    }
    document.getElementById('nextBtn').click();
  }
  return document.getElementById('score').textContent + '|' + exam.questions.length + '|' +
         !!document.getElementById('getScoreBtn');
})())JS"))
                      .toString(),
                  QStringLiteral("100 分|4|true"));

        // From the exam, reChooseExam goes back to the list with the same values.
        const int before = page.loads;
        EXPECT_EQ(page.Run(QStringLiteral("reChooseExam('')")).toString(), QStringLiteral("ok"));
        ASSERT_TRUE(WaitFor([&] { return page.loads > before; }));
        EXPECT_EQ(page.url().path(), QStringLiteral("/testListPage.exam"));
        EXPECT_EQ(QUrlQuery(page.url())
                      .queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded)
                      .toStdString(),
                  value);

        for (const QString& other : {QStringLiteral("/goodsList.goods?score=5&username="),
                                     QStringLiteral("/loginSuccess.do?type=qqlogin&username=")}) {
            ASSERT_TRUE(page.Open(server.baseUrl() + other + QString::fromStdString(v)));
            EXPECT_TRUE(page.Run(QStringLiteral("document.body.textContent"))
                            .toString()
                            .contains(QString::fromStdString(value)));
        }
        EXPECT_EQ(page.dialogs, QStringList());
    }
}

}  // namespace
}  // namespace vobi
