// Service calls on workers against a service that accepts and never answers.

#include "account/service_request.h"
#include "account/account_client.h"
#include "account/http_text.h"
#include "platform/paths.h"
#include "tests/support/temp_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

namespace vobi {
namespace {

// A listening port whose connections are accepted by the system and never answered.
class SilentService {
public:
    // No port is given, so the system picks a free one and url() reads it back afterwards. The
    // outcome of listen is kept in a field because a constructor cannot use ASSERT_TRUE; the tests
    // check listening() before they use the URL.
    SilentService() { listening_ = server_.listen(QHostAddress::LocalHost); }
    bool listening() const { return listening_; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    QTcpServer server_;
    bool listening_ = false;
};

// Runs the event loop of the calling thread until the condition holds or ms have passed. The
// condition is evaluated once more at the end, so one that comes true in the last round still
// counts.
bool PumpUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

TEST(ServiceRequestTest, ResultArrivesOnTheUiThread) {
    ServiceRequest request;
    std::optional<int> result;
    // Written on the worker and read here after the result has arrived, so the two accesses do not
    // overlap.
    Qt::HANDLE worker = nullptr;
    request.Start(
        [&worker] {
            worker = QThread::currentThreadId();
            return 42;
        },
        [&result](int value) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            result = value;
        });
    // No events have been processed since Start, so the result cannot have been delivered yet,
    // even if the worker is already done.
    EXPECT_TRUE(request.Busy());
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }, 3000));
    EXPECT_EQ(*result, 42);
    EXPECT_NE(worker, QThread::currentThreadId());
    EXPECT_FALSE(request.Busy());
}

TEST(ServiceRequestTest, StalledServiceKeepsEventsFlowingAndGivingUpEndsTheWorker) {
    test::TempAppFolders folders;
    SilentService service;
    ASSERT_TRUE(service.listening());
    bool answered = false;
    QElapsedTimer sinceStart;
    {
        ServiceRequest request;
        // Taken by value into the work function, because the worker may still run when this block
        // has ended.
        const QString url = service.url();
        request.Start(
            [url] {
                CAccountClient client(url, url);
                return client.ModifyPassword(QStringLiteral("amy"), {}, QStringLiteral("secret1"));
            },
            [&answered](int) { answered = true; });
        sinceStart.start();
        // The event loop goes on while the request waits: a timer fires on time.
        QElapsedTimer timerLate;
        timerLate.start();
        bool fired = false;
        QTimer::singleShot(50, [&fired] { fired = true; });
        ASSERT_TRUE(PumpUntil([&] { return fired; }, 1000));
        EXPECT_LT(timerLate.elapsed(), 100);
        QThread::msleep(300);
        EXPECT_TRUE(request.Busy());
    }  // the owner goes away with the request still waiting
    // The worker's transfer is aborted: nothing waits for the 20 s time-out.
    EXPECT_TRUE(WaitForServiceRequests(3000));
    EXPECT_LT(sinceStart.elapsed(), 4000);
    // Anything the worker still posted would be delivered here; without this round the next check
    // would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

TEST(ServiceRequestTest, CancelFlagAbortsATransferWithoutAnErrorRecord) {
    test::TempAppFolders folders;
    SilentService service;
    ASSERT_TRUE(service.listening());
    // Shared ownership keeps the flag alive for both the raising thread and the scope.
    auto flag = std::make_shared<std::atomic<bool>>(false);
    std::thread raiser([flag] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        flag->store(true);
    });
    QElapsedTimer timer;
    timer.start();
    HttpTextResult result;
    {
        // FetchText is not given the flag: it takes effect through the scope that surrounds the
        // call on this thread.
        CancelScope scope(flag);
        result = FetchText(service.url(), 20000);
    }
    // Joined before the checks, since destroying a thread that is still joinable terminates the
    // program.
    raiser.join();
    EXPECT_EQ(result.failure, HttpFailure::Cancelled);
    // The flag goes up after 300 ms, so 2500 ms leaves room for a slow machine and is still far
    // below the 20000 ms time-out.
    EXPECT_LT(timer.elapsed(), 2500);
    EXPECT_EQ(RecordText(result), QString());
    EXPECT_FALSE(QFile::exists(AppPath(QStringLiteral("Error.txt"))));
}

}  // namespace
}  // namespace vobi
