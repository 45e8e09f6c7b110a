#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QRunnable>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <type_traits>
#include <utility>

namespace vobi {

// Work handed to a Qt thread pool. The pool's queue is guarded by a lock inside Qt, which
// the thread sanitizer cannot see (Qt is not built with it): what the queuing thread wrote
// for a task (the task object, the values it captured) would look unordered with the
// worker's reads of it. These helpers build the task completely, publish it through an
// atomic counter (release) and queue it; the task's first act is to read the counter
// (acquire), which orders everything written before the publication before its reads.
// The worker never waits for this: the task is queued only after it was published.
namespace hand_off_detail {

inline std::atomic<unsigned long> published{0};

inline void Publish() {
    published.fetch_add(1, std::memory_order_release);
}

inline void Receive() {
    static_cast<void>(published.load(std::memory_order_acquire));
}

}  // namespace hand_off_detail

// Runs `work` on `pool`.
inline void StartHandedOff(QThreadPool& pool, std::function<void()> work) {
    class Task final : public QRunnable {
    public:
        explicit Task(std::function<void()> work) : work_(std::move(work)) {}
        void run() override {
            hand_off_detail::Receive();
            work_();
        }

    private:
        std::function<void()> work_;
    };
    auto* task = new Task(std::move(work));
    hand_off_detail::Publish();
    pool.start(task);
}

// Runs `work` on `pool` and hands its result to `watcher`, which watches the future before
// the work begins.
template <typename Work, typename Result = std::invoke_result_t<Work&>>
void RunHandedOff(QThreadPool& pool, Work work, QFutureWatcher<Result>& watcher) {
    class Task final : public QRunnable {
    public:
        explicit Task(Work work) : work_(std::move(work)) { promise_.start(); }
        QFuture<Result> future() { return promise_.future(); }
        void run() override {
            hand_off_detail::Receive();
            promise_.addResult(work_());
            promise_.finish();
        }

    private:
        Work work_;
        QPromise<Result> promise_;
    };
    auto* task = new Task(std::move(work));
    watcher.setFuture(task->future());
    hand_off_detail::Publish();
    pool.start(task);
}

}  // namespace vobi
