#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vobi::server {

struct GateOptions {
    int workers = 16;          // threads that run requests
    int maxConnections = 512;  // open connections; the longest-waiting one gives way
    int keepAliveMaxRequests = 100;
    std::chrono::milliseconds headTimeout{5000};    // a whole request head must arrive in this
    std::chrono::milliseconds idleTimeout{5000};    // a kept connection waits this for the next
    std::chrono::milliseconds readTimeout{10000};   // longest pause inside a request body
    std::chrono::milliseconds writeTimeout{30000};  // longest stall while sending a reply
    std::size_t minBodyBytesPerSecond = 8 * 1024;   // slower bodies are cut off
    std::size_t maxHeadBytes = 64 * 1024;           // larger heads get 431 without a worker
    std::size_t gatedBodyBytes = 64 * 1024;  // bodies up to this arrive whole before a worker
};

// An HTTP server whose connections wait for their request head in one polling thread, so
// that idle, slow or half-sent connections never hold a request thread. Only a connection
// with a complete request head goes to a worker, which runs the routes of httplib::Server
// on it; a kept-alive connection goes back to the polling thread after each reply.
// A body of at most `gatedBodyBytes` (Content-Length) is awaited in the polling thread as
// well (within `readTimeout` after the head); a larger or chunked body is read by the
// worker, and at most half the workers read such bodies at a time, so slow uploads cannot
// take every request thread.
//
// Use bind_to_port() or bind_to_any_port() of the base class, then Serve(); the base
// class's listen functions and stop() are not used.
class GatedServer : public httplib::Server {
public:
    explicit GatedServer(GateOptions options = {});
    ~GatedServer() override;

    // Widens the listening backlog (the library listens with a backlog of 5).
    bool WidenBacklog();
    // Serves until Shutdown(); returns false when the listening socket is unusable.
    bool Serve();
    // Stops accepting, closes waiting connections and lets running requests finish.
    void Shutdown();

    struct Connection;

private:
    using Clock = std::chrono::steady_clock;

    void Work();
    void Dispatch(std::unique_ptr<Connection> connection);
    void Wake();
    void Close(std::unique_ptr<Connection> connection);

    GateOptions options_;
    int wakePipe_[2] = {-1, -1};

    std::mutex mutex_;
    std::condition_variable readyChanged_;
    std::deque<std::unique_ptr<Connection>> ready_;  // complete heads, for the workers
    int largeBodyWorkers_ = 0;  // workers reading a body the gate did not wait for
    std::vector<std::unique_ptr<Connection>> returned_;  // kept alive, back from the workers
    bool stopping_ = false;
    int open_ = 0;  // connections accepted and not yet closed

    std::vector<std::thread> workers_;
};

}  // namespace vobi::server
