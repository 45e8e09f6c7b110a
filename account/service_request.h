#pragma once

#include "account/http_text.h"
#include "platform/hand_off.h"

#include <QFutureWatcher>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QThreadPool;

namespace vobi {

// The worker threads of the service requests: apart from the shared pool, so that requests
// waiting on a stalled service never hold up other background work. At the end of the
// process every transfer still running is cancelled and the workers are awaited.
QThreadPool* ServiceRequestPool();

// Waits until no service request runs any more (for the end of the process and for tests);
// false when one still runs after `milliseconds`.
bool WaitForServiceRequests(int milliseconds);

// Runs service calls on a worker and hands their results to the UI thread. A window owns
// one as a member and starts its calls through it; the window stays responsive while a
// call waits. When the owner goes away (or calls Cancel) before a result arrives, the
// result is dropped and the transfer of the worker is aborted (text requests check the
// cancel flag every 50 ms), so a stalled service holds neither the window nor the end of
// the process. Use from the UI thread only.
class ServiceRequest {
public:
    ServiceRequest();
    ~ServiceRequest();
    ServiceRequest(const ServiceRequest&) = delete;
    ServiceRequest& operator=(const ServiceRequest&) = delete;

    // Runs `work()` on a worker and then `done(result)` on the UI thread, unless cancelled
    // first. A request still waiting is cancelled by a new one.
    template <typename Work, typename Done>
    void Start(Work work, Done done) {
        using Result = std::invoke_result_t<Work&>;
        Cancel();
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        cancel_ = cancel;
        auto* watcher = new QFutureWatcher<Result>(context_.get());
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                         [this, watcher, done = std::move(done)]() mutable {
                             watcher->deleteLater();
                             cancel_.reset();
                             done(watcher->future().result());
                         });
        RunHandedOff(
            *ServiceRequestPool(),
            [work = std::move(work), cancel]() mutable {
                CancelScope scope(cancel);
                return work();
            },
            *watcher);
    }

    // True while a request waits for its result.
    bool Busy() const { return cancel_ != nullptr; }
    // Drops the waiting request's result and aborts its transfer.
    void Cancel();

private:
    std::unique_ptr<QObject> context_;  // parent of the watchers
    std::shared_ptr<std::atomic<bool>> cancel_;
};

}  // namespace vobi
