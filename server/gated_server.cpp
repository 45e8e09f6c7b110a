#include "server/gated_server.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

namespace vobi::server {

struct GatedServer::Connection {
    int fd = -1;
    std::string peerIp;
    int peerPort = 0;
    std::string localIp;
    int localPort = 0;

    // Bytes received and not yet read by a request: the gate reads the head ahead.
    std::string pending;
    std::size_t consumed = 0;
    std::size_t scanned = 0;  // where the search for the end of the head resumes

    Clock::time_point waitingSince;
    Clock::time_point deadline;
    int served = 0;
    bool awaitingBody = false;   // the head is complete, its (small) body is still coming
    bool largeBody = false;      // the worker reads the body (see GateOptions::gatedBodyBytes)
    bool ambiguousBody = false;  // the head is refused (see kAmbiguousBody)

    // A head larger than the limit is read and dropped to its end, then answered with an
    // error; `firstLineEnded` tells a long request line (414) from long headers (431).
    bool oversized = false;
    bool firstLineEnded = false;
    std::string tail;

    std::size_t Unread() const { return pending.size() - consumed; }

    void Compact() {
        if (consumed > 0 && consumed == pending.size()) {
            pending.clear();
            scanned = consumed = 0;
        } else if (consumed > 4096 && consumed * 2 > pending.size()) {
            pending.erase(0, consumed);
            scanned -= std::min(scanned, consumed);
            consumed = 0;
        }
    }

    // True when the unread bytes hold a whole request head.
    bool HeadComplete() { return HeadEnd() != std::string::npos; }

    // True when the unread bytes hold a whole request head and, for a body of at most
    // `gatedBody` bytes, the whole body. Sets `largeBody` for a body left to the worker and
    // `ambiguousBody` for a head to refuse (see kAmbiguousBody); such a head is complete.
    bool RequestComplete(std::size_t gatedBody) {
        const std::size_t headEnd = HeadEnd();
        if (headEnd == std::string::npos) {
            return false;
        }
        const std::size_t body =
            AnnouncedBody(std::string_view(pending).substr(consumed, headEnd - consumed));
        ambiguousBody = body == kAmbiguousBody;
        if (ambiguousBody) {
            largeBody = false;
            return true;
        }
        largeBody = body > gatedBody;
        return largeBody || pending.size() - headEnd >= body;
    }

    // AnnouncedBody's answer for a head whose body length two readers could tell apart:
    // more than one Content-Length (equal ones too), a Content-Length that is not a plain
    // number, Content-Length beside Transfer-Encoding, or a header name with white space
    // before its colon. Where the body ends decides where the next request starts, so such
    // a head is refused with 400 and its connection closed (request smuggling).
    static constexpr std::size_t kAmbiguousBody = std::string_view::npos - 1;

    // The body length a request head announces: 0 without Content-Length, npos for a
    // chunked body, kAmbiguousBody for a head to refuse.
    static std::size_t AnnouncedBody(std::string_view head) {
        std::size_t length = 0;
        int lengths = 0;
        bool chunked = false;
        for (std::size_t at = head.find("\r\n"); at != std::string_view::npos;) {
            const std::size_t start = at + 2;
            at = head.find("\r\n", start);
            const std::string_view line = head.substr(
                start, at == std::string_view::npos ? std::string_view::npos : at - start);
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos) {
                continue;
            }
            std::string name(line.substr(0, colon));
            if (name.find_first_of(" \t") != std::string::npos) {
                return kAmbiguousBody;
            }
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
                value.remove_suffix(1);
            }
            if (name == "transfer-encoding") {
                chunked = true;
            } else if (name == "content-length") {
                ++lengths;
                const auto [end, error] =
                    std::from_chars(value.data(), value.data() + value.size(), length);
                const bool digits =
                    !value.empty() && std::all_of(value.begin(), value.end(), [](unsigned char ch) {
                        return std::isdigit(ch) != 0;
                    });
                if (!digits || error != std::errc() || end != value.data() + value.size() ||
                    length >= kAmbiguousBody) {
                    return kAmbiguousBody;
                }
            }
        }
        if (lengths > 1 || (chunked && lengths > 0)) {
            return kAmbiguousBody;
        }
        return chunked ? std::string_view::npos : length;
    }

    // Where the unread request head ends (after its blank line), or npos.
    std::size_t HeadEnd() {
        const std::size_t from = std::max(consumed, scanned >= 3 ? scanned - 3 : 0);
        const std::size_t at = pending.find("\r\n\r\n", from);
        if (at == std::string::npos) {
            scanned = pending.size();
            return at;
        }
        scanned = at;
        return at + 4;
    }
};

namespace {

void AddressText(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
    char host[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

int Milliseconds(std::chrono::steady_clock::duration d) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 60 * 60 * 1000));
}

// Waits for `events` on a socket for at most `timeout`; true when it is ready.
bool WaitFor(int fd, short events, std::chrono::steady_clock::duration timeout) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, Milliseconds(timeout));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n > 0;
    }
}

// One request's view of a connection: first the bytes the gate read ahead, then the
// socket. Body bytes must keep up at least an average rate, so a trickling client cannot
// hold a worker for long.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(GatedServer::Connection& c, const GateOptions& options)
        : c_(c), options_(options), deadline_(std::chrono::steady_clock::now()) {
        deadline_ += options.readTimeout;
    }

    bool failed() const { return failed_; }

    bool is_readable() const override {
        return c_.Unread() > 0 || WaitFor(c_.fd, POLLIN, ReadWait());
    }

    bool is_writable() const override {
        return !failed_ && WaitFor(c_.fd, POLLOUT, options_.writeTimeout);
    }

    ssize_t read(char* ptr, std::size_t size) override {
        if (c_.Unread() > 0) {
            const std::size_t n = std::min(size, c_.Unread());
            std::memcpy(ptr, c_.pending.data() + c_.consumed, n);
            c_.consumed += n;
            c_.Compact();
            return static_cast<ssize_t>(n);
        }
        for (;;) {
            const ssize_t n = ::recv(c_.fd, ptr, size, 0);
            if (n >= 0) {
                // Each received piece buys time in proportion to its size.
                deadline_ += std::chrono::microseconds(static_cast<long long>(n) * 1000000 /
                                                       static_cast<long long>(std::max<std::size_t>(
                                                           1, options_.minBodyBytesPerSecond)));
                return n;
            }
            if (errno == EINTR) {
                continue;
            }
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(c_.fd, POLLIN, ReadWait())) {
                failed_ = true;
                return -1;
            }
        }
    }

    ssize_t write(const char* ptr, std::size_t size) override {
        std::size_t done = 0;
        while (done < size && !failed_) {
            const ssize_t n = ::send(c_.fd, ptr + done, size - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                       WaitFor(c_.fd, POLLOUT, options_.writeTimeout)) {
                continue;
            } else {
                failed_ = true;
            }
        }
        return failed_ ? -1 : static_cast<ssize_t>(done);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.peerIp;
        port = c_.peerPort;
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.localIp;
        port = c_.localPort;
    }

    socket_t socket() const override { return c_.fd; }

private:
    std::chrono::steady_clock::duration ReadWait() const {
        const auto left = deadline_ - std::chrono::steady_clock::now();
        return std::min<std::chrono::steady_clock::duration>(left, options_.readTimeout);
    }

    GatedServer::Connection& c_;
    const GateOptions& options_;
    std::chrono::steady_clock::time_point deadline_;
    bool failed_ = false;
};

// The reply to a head over the limit, written without a worker.
void RefuseOversizedHead(const GatedServer::Connection& c) {
    const char* const reply = c.firstLineEnded ? "HTTP/1.1 431 Request Header Fields Too Large\r\n"
                                                 "Content-Length: 0\r\nConnection: close\r\n\r\n"
                                               : "HTTP/1.1 414 URI Too Long\r\n"
                                                 "Content-Length: 0\r\nConnection: close\r\n\r\n";
    [[maybe_unused]] const ssize_t sent =
        ::send(c.fd, reply, std::strlen(reply), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// The reply to a head whose body length is ambiguous, written without a worker.
void RefuseAmbiguousBody(const GatedServer::Connection& c) {
    static constexpr char kReply[] =
        "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    [[maybe_unused]] const ssize_t sent =
        ::send(c.fd, kReply, sizeof kReply - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    // Unread bytes at close would turn the close into a reset that can overtake the reply.
    ::shutdown(c.fd, SHUT_WR);
    char drain[4096];
    while (::recv(c.fd, drain, sizeof drain, MSG_DONTWAIT) > 0) {
    }
}

}  // namespace

GatedServer::GatedServer(GateOptions options) : options_(options) {
    options_.workers = std::max(1, options_.workers);
    options_.maxConnections = std::max(options_.workers + 1, options_.maxConnections);
    options_.keepAliveMaxRequests = std::max(1, options_.keepAliveMaxRequests);
    if (::pipe2(wakePipe_, O_NONBLOCK | O_CLOEXEC) != 0) {
        wakePipe_[0] = wakePipe_[1] = -1;
    }
    // The values the replies announce in their Keep-Alive header.
    set_keep_alive_max_count(static_cast<std::size_t>(options_.keepAliveMaxRequests));
    set_keep_alive_timeout(std::max<time_t>(
        1, std::chrono::duration_cast<std::chrono::seconds>(options_.idleTimeout).count()));
}

GatedServer::~GatedServer() {
    Shutdown();
    for (auto& t : workers_) {
        if (t.joinable()) {
            t.join();
        }
    }
    if (svr_sock_ != INVALID_SOCKET) {
        ::close(svr_sock_);
        svr_sock_ = INVALID_SOCKET;
    }
    for (int fd : wakePipe_) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool GatedServer::WidenBacklog() {
    return svr_sock_ != INVALID_SOCKET && ::listen(svr_sock_, SOMAXCONN) == 0;
}

void GatedServer::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    readyChanged_.notify_all();
    Wake();
}

void GatedServer::Wake() {
    if (wakePipe_[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t n = ::write(wakePipe_[1], &byte, 1);
    }
}

void GatedServer::Close(std::unique_ptr<Connection> connection) {
    ::close(connection->fd);
    std::lock_guard lock(mutex_);
    --open_;
}

void GatedServer::Dispatch(std::unique_ptr<Connection> connection) {
    if (connection->ambiguousBody) {
        // Nothing after this head can be told apart from its body: no request of the
        // connection is served.
        RefuseAmbiguousBody(*connection);
        Close(std::move(connection));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(connection));
    }
    readyChanged_.notify_one();
}

void GatedServer::Work() {
    for (;;) {
        std::unique_ptr<Connection> c;
        bool large = false;
        {
            std::unique_lock lock(mutex_);
            // The first ready connection this worker may take: one with a large body only
            // while fewer than half the workers read one.
            const auto pickable = [this] {
                const bool largeAllowed = largeBodyWorkers_ < std::max(1, options_.workers / 2);
                return std::find_if(ready_.begin(), ready_.end(),
                                    [&](const auto& r) { return largeAllowed || !r->largeBody; });
            };
            readyChanged_.wait(lock, [&] { return stopping_ || pickable() != ready_.end(); });
            const auto it = pickable();
            if (it == ready_.end()) {
                return;
            }
            c = std::move(*it);
            ready_.erase(it);
            large = c->largeBody;
            largeBodyWorkers_ += large ? 1 : 0;
        }
        bool keep = false;
        {
            ConnectionStream stream(*c, options_);
            const bool last = c->served + 1 >= options_.keepAliveMaxRequests;
            bool closed = false;
            const bool ok = process_request(stream, last, closed, {});
            ++c->served;
            keep = ok && !closed && !last && !stream.failed();
        }
        if (large) {
            {
                std::lock_guard lock(mutex_);
                --largeBodyWorkers_;
            }
            readyChanged_.notify_all();
        }
        c->awaitingBody = false;
        if (keep) {
            std::lock_guard lock(mutex_);
            if (!stopping_) {
                returned_.push_back(std::move(c));
            }
        }
        if (c) {
            Close(std::move(c));
        } else {
            Wake();
        }
    }
}

bool GatedServer::Serve() {
    const int listener = svr_sock_;
    if (listener == INVALID_SOCKET || wakePipe_[0] < 0) {
        return false;
    }
    ::fcntl(listener, F_SETFL, ::fcntl(listener, F_GETFL) | O_NONBLOCK);
    for (int i = 0; i < options_.workers; ++i) {
        workers_.emplace_back([this] { Work(); });
    }

    std::vector<std::unique_ptr<Connection>> waiting;
    std::vector<pollfd> polled;
    const auto wait = [&](std::unique_ptr<Connection> c, Clock::duration limit) {
        c->waitingSince = Clock::now();
        c->deadline = c->waitingSince + limit;
        waiting.push_back(std::move(c));
    };
    for (;;) {
        std::vector<std::unique_ptr<Connection>> back;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                break;
            }
            back.swap(returned_);
        }
        for (auto& c : back) {
            // A client may have sent its next request already.
            if (c->RequestComplete(options_.gatedBodyBytes)) {
                Dispatch(std::move(c));
            } else {
                wait(std::move(c), options_.idleTimeout);
            }
        }

        auto next = Clock::now() + std::chrono::seconds(1);
        polled.assign({{wakePipe_[0], POLLIN, 0}, {listener, POLLIN, 0}});
        for (const auto& c : waiting) {
            polled.push_back({c->fd, POLLIN, 0});
            next = std::min(next, c->deadline);
        }
        const int n = ::poll(polled.data(), polled.size(), Milliseconds(next - Clock::now()));
        if (n < 0 && errno != EINTR) {
            break;
        }
        if (polled[0].revents != 0) {
            char drain[256];
            while (::read(wakePipe_[0], drain, sizeof drain) > 0) {
            }
        }

        // Read what the waiting connections sent; hand over whole heads.
        const auto now = Clock::now();
        std::vector<std::unique_ptr<Connection>> still;
        still.reserve(waiting.size());
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            auto& c = waiting[i];
            bool drop = false;
            if (polled[i + 2].revents != 0) {
                char buffer[16 * 1024];
                for (;;) {
                    const ssize_t got = ::recv(c->fd, buffer, sizeof buffer, 0);
                    if (got > 0) {
                        if (c->oversized) {
                            c->tail.append(buffer, static_cast<std::size_t>(got));
                            if (c->tail.find("\r\n\r\n") != std::string::npos) {
                                RefuseOversizedHead(*c);
                                drop = true;
                                break;
                            }
                            c->tail.erase(0, c->tail.size() > 3 ? c->tail.size() - 3 : 0);
                            continue;
                        }
                        c->pending.append(buffer, static_cast<std::size_t>(got));
                        const bool complete = c->HeadComplete();
                        if (complete && c->HeadEnd() <= c->consumed + options_.maxHeadBytes) {
                            if (c->RequestComplete(options_.gatedBodyBytes)) {
                                break;
                            }
                            continue;  // a small body is still coming
                        }
                        if (complete) {
                            c->firstLineEnded = c->pending.find("\r\n", c->consumed) <=
                                                c->consumed + options_.maxHeadBytes;
                            RefuseOversizedHead(*c);
                            drop = true;
                            break;
                        }
                        if (c->Unread() > options_.maxHeadBytes) {
                            c->oversized = true;
                            c->firstLineEnded =
                                c->pending.find("\r\n", c->consumed) != std::string::npos;
                            c->tail = c->pending.substr(c->pending.size() - 3);
                            c->pending.clear();
                            c->consumed = c->scanned = 0;
                        }
                        continue;
                    }
                    if (got < 0 && errno == EINTR) {
                        continue;
                    }
                    drop = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                    break;
                }
            }
            if (drop) {
                Close(std::move(c));
            } else if (!c->oversized && c->Unread() > 0 &&
                       c->RequestComplete(options_.gatedBodyBytes)) {
                Dispatch(std::move(c));
            } else if (!c->oversized && !c->awaitingBody && c->Unread() > 0 && c->HeadComplete()) {
                // The head is in; its small body gets the body's time from now on.
                c->awaitingBody = true;
                c->deadline = now + options_.readTimeout;
                still.push_back(std::move(c));
            } else if (now >= c->deadline) {
                Close(std::move(c));  // idle, slow or half-sent: the head did not come in time
            } else {
                still.push_back(std::move(c));
            }
        }
        waiting.swap(still);

        // New connections; at the limit the longest-waiting connection makes room.
        if ((polled[1].revents & POLLIN) != 0) {
            for (int accepted = 0; accepted < 256; ++accepted) {
                sockaddr_storage peer{};
                socklen_t peerLength = sizeof peer;
                const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &peerLength,
                                         SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) {
                    if (errno == EINTR || errno == ECONNABORTED) {
                        continue;
                    }
                    break;  // EAGAIN, or out of descriptors: try again on the next round
                }
                bool full = false;
                {
                    std::lock_guard lock(mutex_);
                    full = open_ >= options_.maxConnections;
                    ++open_;
                }
                if (full) {
                    const auto oldest = std::min_element(
                        waiting.begin(), waiting.end(), [](const auto& a, const auto& b) {
                            return a->waitingSince < b->waitingSince;
                        });
                    if (oldest == waiting.end()) {
                        ::close(fd);
                        std::lock_guard lock(mutex_);
                        --open_;
                        continue;
                    }
                    Close(std::move(*oldest));
                    waiting.erase(oldest);
                }
                const int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                auto c = std::make_unique<Connection>();
                c->fd = fd;
                AddressText(peer, peerLength, c->peerIp, c->peerPort);
                sockaddr_storage local{};
                socklen_t localLength = sizeof local;
                if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) == 0) {
                    AddressText(local, localLength, c->localIp, c->localPort);
                }
                wait(std::move(c), options_.headTimeout);
            }
        }
    }

    for (auto& c : waiting) {
        Close(std::move(c));
    }
    ::close(listener);
    svr_sock_ = INVALID_SOCKET;
    readyChanged_.notify_all();
    for (auto& t : workers_) {
        t.join();
    }
    workers_.clear();
    std::vector<std::unique_ptr<Connection>> left;
    {
        std::lock_guard lock(mutex_);
        left.swap(returned_);
        for (auto& c : ready_) {
            left.push_back(std::move(c));
        }
        ready_.clear();
    }
    for (auto& c : left) {
        Close(std::move(c));
    }
    return true;
}

}  // namespace vobi::server
