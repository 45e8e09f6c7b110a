/*
 * Provides two local servers for the download tests, each running on its own thread and reached
 * through the address from host(). The first serves handlers that a test registers before calling
 * Start; the second starts in its constructor and sends fixed bytes, for replies an HTTP library
 * would not produce. Both raise an atomic stopping flag before they close the socket and join the
 * thread.
 */
#pragma once

// A cpp-httplib server on a free loopback port, run on its own thread for one test.
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace vobi::test {

class LoopbackServer {
public:
    LoopbackServer() = default;
    ~LoopbackServer() { Stop(); }

    httplib::Server& server() { return server_; }

    void Start() {
        // Binding first fixes the port before the thread exists, so host() is valid once Start
        // returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits up to about 2 seconds until the server is running, so that a quick Stop does not
        // come too early.
        for (int i = 0; i < 2000 && !server_.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void Stop() {
        // Set before the join, so that handlers still streaming can see it and finish.
        stopping_ = true;
        // False if the server was never started or is already stopped, so Stop may be called again
        // by the destructor.
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }
    bool stopping() const { return stopping_; }
    int port() const { return port_; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    QString url(const QString& path) const { return QStringLiteral("http://") + host() + path; }

private:
    httplib::Server server_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    int port_ = 0;
};

// A raw TCP server that answers every connection with the same bytes and closes it.
class RawReplyServer {
public:
    explicit RawReplyServer(std::string reply) : reply_(std::move(reply)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        // Port 0 let the system choose a free one; getsockname reads back which it was.
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        ::listen(fd_, 4);
        thread_ = std::thread([this] {
            for (;;) {
                const int client = ::accept(fd_, nullptr, nullptr);
                if (client < 0 || stopping_) {
                    if (client >= 0) {
                        ::close(client);
                    }
                    return;
                }
                // The request is read before replying, since closing a socket with unread data can
                // reset the connection and lose the reply.
                char buffer[4096];
                (void)::recv(client, buffer, sizeof buffer, 0);
                (void)::send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
                ::close(client);
            }
        });
    }
    // The shutdown wakes the thread blocked in accept, and the flag set before it makes the loop
    // return.
    ~RawReplyServer() {
        stopping_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

private:
    std::string reply_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace vobi::test
