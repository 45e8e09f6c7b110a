#include "account/service_request.h"

#include <QThreadPool>

namespace vobi {

namespace {

class RequestPool {
public:
    RequestPool() {
        // Requests mostly wait on the network: more of them than cores may run at once.
        pool_.setMaxThreadCount(8);
        pool_.setExpiryTimeout(30000);
    }
    ~RequestPool() {
        CancelAllTransfers();
        pool_.waitForDone();
    }
    QThreadPool* Get() { return &pool_; }

private:
    QThreadPool pool_;
};

RequestPool& Pool() {
    static RequestPool pool;
    return pool;
}

}  // namespace

QThreadPool* ServiceRequestPool() {
    return Pool().Get();
}

bool WaitForServiceRequests(int milliseconds) {
    return Pool().Get()->waitForDone(milliseconds);
}

ServiceRequest::ServiceRequest() : context_(std::make_unique<QObject>()) {}

ServiceRequest::~ServiceRequest() {
    Cancel();
}

void ServiceRequest::Cancel() {
    if (cancel_) {
        cancel_->store(true);
        cancel_.reset();
    }
    // Deleting the watchers disconnects them: no result reaches the owner any more.
    for (QObject* watcher : context_->children()) {
        delete watcher;
    }
}

}  // namespace vobi
