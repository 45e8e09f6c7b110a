/*
 * Runs a small HTTP server on the loopback address that forwards requests to an upstream port and
 * damages the replies, or withholds them, as the current fault says. One thread accepts
 * connections and starts a worker for each; the worker reads one request, acts out the fault and
 * closes the connection. mutex_ guards the open clients, the workers and the last request line,
 * which these threads share. Waits are cut into short polls that look at stopping_, so Stop can
 * end the acceptor first and then the workers without long delays.
 */
#include "tests/support/fault_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <random>

namespace vobi::test {

namespace {

using Clock = std::chrono::steady_clock;

// Limits on what a client may send: 1 MiB of head and 64 MiB of body. A larger request is dropped
// without a reply.
constexpr size_t kMaxHeadBytes = 1 << 20;
constexpr size_t kMaxBodyBytes = 64 << 20;
// 3 GiB is 3221225472 bytes, more than a signed 32-bit number can hold, hence the LL. The server
// stops after 256 MiB at the latest, so the announced length is never reached.
constexpr long long kHugeAnnounced = 3LL << 30;
constexpr size_t kHugeSentAtMost = 256 << 20;

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The value of a header field of an HTTP head (case-insensitive name), or "".
std::string HeaderValue(const std::string& head, const std::string& name) {
    const std::string lower = Lower(head);
    // The leading line break ties the match to the start of a line, so the request line and the
    // middle of a value cannot match. Lowering works byte by byte and keeps positions, so the
    // offset found in the lowered copy is valid in the original, whose value keeps its case.
    const std::string key = "\r\n" + Lower(name) + ":";
    const size_t at = lower.find(key);
    if (at == std::string::npos) {
        return {};
    }
    // For "Content-Length: 12" this starts after the colon, skips the space and returns "12". A
    // complete head ends in a blank line, so a line break follows each field.
    size_t start = at + key.size();
    const size_t end = head.find("\r\n", start);
    while (start < end && head[start] == ' ') {
        ++start;
    }
    return head.substr(start, end - start);
}

// A head without the fields that steer the connection, asking for it to close.
std::string CloseHead(const std::string& head) {
    std::string out;
    size_t start = 0;
    while (start < head.size()) {
        size_t end = head.find("\r\n", start);
        if (end == std::string::npos) {
            end = head.size();
        }
        const std::string line = head.substr(start, end - start);
        const std::string lower = Lower(line);
        // rfind(prefix, 0) == 0 tests for a prefix. The empty line that ends the head is dropped
        // too, since a new one is added after "Connection: close". "Expect" goes because this
        // server has already read the body and sends it along at once.
        if (!line.empty() && lower.rfind("connection:", 0) != 0 &&
            lower.rfind("keep-alive:", 0) != 0 && lower.rfind("expect:", 0) != 0 &&
            lower.rfind("proxy-connection:", 0) != 0) {
            out += line + "\r\n";
        }
        start = end + 2;
    }
    return out + "Connection: close\r\n\r\n";
}

std::string RandomBytes(size_t count, unsigned seed) {
    // The standard fixes the mt19937 sequence, so a given seed yields the same bytes in every run.
    // The count must be at least 1, because the first byte is overwritten.
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xFF);
    }
    bytes[0] = '\x7F';  // never the start of a status line
    return bytes;
}

// Stands in for the upstream reply when no port is set, the connection fails or no complete head
// comes back. It ends in a blank line, so StretchLength can split it like a real reply.
const std::string kBadGateway =
    "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

}  // namespace

const char* FaultName(Fault fault) {
    // There is no default case, which lets compilers warn when a new fault has no name here. The
    // "?" is left for values outside the enum.
    switch (fault) {
        case Fault::Healthy:
            return "healthy";
        case Fault::NeverAnswer:
            return "never answers";
        case Fault::Slow:
            return "one byte a second";
        case Fault::Garbage:
            return "garbage";
        case Fault::GarbageBody:
            return "garbage body";
        case Fault::HugeBody:
            return "huge body";
        case Fault::WrongLength:
            return "wrong length";
        case Fault::CloseMidway:
            return "closed midway";
        case Fault::Reset:
            return "reset";
    }
    return "?";
}

// Leaves out Healthy, so a loop over this list meets only broken replies. A new fault has to be
// added by hand.
std::vector<Fault> AllFaults() {
    return {Fault::NeverAnswer, Fault::Slow,        Fault::Garbage,     Fault::GarbageBody,
            Fault::HugeBody,    Fault::WrongLength, Fault::CloseMidway, Fault::Reset};
}

FaultServer::FaultServer(int upstreamPort) : upstreamPort_(upstreamPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        return;
    }
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The port stays 0, so the system picks a free one; getsockname then writes the chosen port
    // back into the same structure.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener_);
        // After a failure there is no listener and no thread, and Stop handles both cases.
        listener_ = -1;
        return;
    }
    port_ = ntohs(address.sin_port);
    // Started last, because the loop uses listener_ at once.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

FaultServer::~FaultServer() {
    Stop();
}

std::string FaultServer::lastRequestLine() const {
    std::lock_guard lock(mutex_);
    return lastRequestLine_;
}

void FaultServer::Stop() {
    // The first call does the work; a later one, such as the destructor's after an explicit Stop,
    // returns at once.
    if (stopping_.exchange(true)) {
        return;
    }
    // With the acceptor gone, no client or worker can be added while the rest is taken down. The
    // listener is closed only after this, since the loop still polls it.
    if (acceptor_.joinable()) {
        acceptor_.join();
    }
    if (listener_ >= 0) {
        ::close(listener_);
        listener_ = -1;
    }
    std::vector<std::thread> workers;
    {
        // shutdown wakes workers waiting on their sockets but leaves the closing to them. The
        // threads are moved out under the lock and joined without it: a worker needs the same
        // mutex to sign off, so joining with it held would deadlock.
        std::lock_guard lock(mutex_);
        for (const int fd : openClients_) {
            ::shutdown(fd, SHUT_RDWR);
        }
        workers.swap(workers_);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
}

void FaultServer::AcceptLoop() {
    while (Alive()) {
        // The 50 ms timeout lets the loop look at Alive() about twenty times a second when nobody
        // connects.
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        // The client is entered before its worker starts, and both happen under one lock, so Stop
        // never sees a worker whose socket is missing from the list.
        std::lock_guard lock(mutex_);
        openClients_.push_back(client);
        workers_.emplace_back([this, client] { Serve(client); });
    }
}

namespace {

// Waits until fd is ready for `events`; false when the server stops or the deadline passes.
bool WaitFor(int fd, short events, const std::atomic<bool>& stopping, Clock::time_point deadline) {
    while (!stopping.load() && Clock::now() < deadline) {
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, 50);
        // poll also reports errors and hang-ups as ready, so true does not promise data; the send
        // or recv that follows finds out.
        if (ready > 0) {
            return true;
        }
    }
    return false;
}

bool SendAll(int fd, const char* data, size_t size, const std::atomic<bool>& stopping,
             Clock::time_point deadline) {
    while (size > 0) {
        if (!WaitFor(fd, POLLOUT, stopping, deadline)) {
            return false;
        }
        // MSG_DONTWAIT sends just what fits now, so a slow reader cannot hold the thread past the
        // deadline. MSG_NOSIGNAL turns a closed peer into an error return, where SIGPIPE would by
        // default end the process.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

bool SendAll(int fd, const std::string& data, const std::atomic<bool>& stopping) {
    return SendAll(fd, data.data(), data.size(), stopping, Clock::now() + std::chrono::seconds(30));
}

// Reads one request (head and Content-Length body). A client that announces
// "Expect: 100-continue" is told to go on when `answerContinue`.
bool ReadRequest(int fd, bool answerContinue, const std::atomic<bool>& stopping, std::string* head,
                 std::string* body) {
    // One deadline covers head and body together, so a client that trickles bytes cannot extend
    // it.
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    std::string data;
    char buffer[16384];
    size_t headEnd = std::string::npos;
    while (headEnd == std::string::npos) {
        if (data.size() > kMaxHeadBytes || !WaitFor(fd, POLLIN, stopping, deadline)) {
            return false;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return false;
        }
        data.append(buffer, static_cast<size_t>(n));
        headEnd = data.find("\r\n\r\n");
    }
    *head = data.substr(0, headEnd + 4);
    *body = data.substr(headEnd + 4);
    // A missing field gives an empty string, which strtoull turns into 0, so such a request counts
    // as having no body.
    const size_t length = static_cast<size_t>(
        std::strtoull(HeaderValue(*head, "Content-Length").c_str(), nullptr, 10));
    if (length > kMaxBodyBytes) {
        return false;
    }
    // Needed only while part of the body is outstanding. For NeverAnswer the caller turns it off,
    // because this interim reply would already be an answer.
    if (body->size() < length && answerContinue &&
        Lower(HeaderValue(*head, "Expect")) == "100-continue" &&
        !SendAll(fd, std::string("HTTP/1.1 100 Continue\r\n\r\n"), stopping)) {
        return false;
    }
    while (body->size() < length) {
        if (!WaitFor(fd, POLLIN, stopping, deadline)) {
            return false;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return false;
        }
        body->append(buffer, static_cast<size_t>(n));
    }
    // Cuts off bytes beyond the announced length, since just one request is served per connection.
    body->resize(length);
    return true;
}

// The whole reply of the upstream service to one request, on a connection of its own.
std::string FetchUpstream(int port, const std::string& head, const std::string& body,
                          const std::atomic<bool>& stopping) {
    if (port <= 0) {
        return kBadGateway;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return kBadGateway;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    std::string reply;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        SendAll(fd, CloseHead(head) + body, stopping)) {
        char buffer[65536];
        // Reads until the upstream closes, which CloseHead asked for, so no length has to be
        // parsed. After the deadline the part received so far is used if its head is complete.
        while (WaitFor(fd, POLLIN, stopping, deadline)) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            reply.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return reply.find("\r\n\r\n") == std::string::npos ? kBadGateway : reply;
}

// The reply with its Content-Length `extra` bytes longer than its body.
std::string StretchLength(const std::string& reply, size_t extra) {
    const size_t headEnd = reply.find("\r\n\r\n");
    // Keeps the line break of the last field, so the loop finds an end for each line. The reply
    // must contain a blank line, which FetchUpstream ensures.
    std::string head = reply.substr(0, headEnd + 2);
    const std::string body = reply.substr(headEnd + 4);
    std::string out;
    size_t start = 0;
    while (start < head.size()) {
        const size_t end = head.find("\r\n", start);
        const std::string line = head.substr(start, end - start);
        const std::string lower = Lower(line);
        // Transfer-Encoding has to go as well, because it takes precedence over Content-Length in
        // HTTP. A 10-byte body with 4096 extra is announced as 4106.
        if (lower.rfind("content-length:", 0) != 0 && lower.rfind("transfer-encoding:", 0) != 0) {
            out += line + "\r\n";
        }
        start = end + 2;
    }
    return out + "Content-Length: " + std::to_string(body.size() + extra) + "\r\n\r\n" + body;
}

// Sleeps in 20 ms steps so that a one-second wait ends soon after a stop.
void Sleep(std::chrono::milliseconds span, const std::atomic<bool>& stopping) {
    const auto until = Clock::now() + span;
    while (!stopping.load() && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

void FaultServer::Serve(int client) {
    // Read once, so a fault changed during the request takes effect from the next connection on.
    const Fault fault = fault_.load();
    std::string head;
    std::string body;
    if (ReadRequest(client, fault != Fault::NeverAnswer, stopping_, &head, &body)) {
        // Counts requests that were read in full; a connection that breaks off earlier leaves the
        // count and the last request line alone.
        ++requests_;
        {
            std::lock_guard lock(mutex_);
            lastRequestLine_ = head.substr(0, head.find("\r\n"));
        }
        switch (fault) {
            case Fault::Healthy:
                SendAll(client, FetchUpstream(upstreamPort_, head, body, stopping_), stopping_);
                break;
            case Fault::NeverAnswer: {
                char sink[4096];
                // Discards whatever else arrives and waits without a deadline, until the client
                // closes or the server stops.
                while (WaitFor(client, POLLIN, stopping_, Clock::time_point::max()) &&
                       ::recv(client, sink, sizeof sink, 0) > 0) {
                }
                break;
            }
            case Fault::Slow: {
                const std::string reply = FetchUpstream(upstreamPort_, head, body, stopping_);
                for (size_t i = 0; i < reply.size() && Alive(); ++i) {
                    if (!SendAll(client, reply.substr(i, 1), stopping_)) {
                        break;
                    }
                    Sleep(std::chrono::seconds(1), stopping_);
                }
                break;
            }
            case Fault::Garbage:
                SendAll(client, RandomBytes(4096, 1), stopping_);
                break;
            case Fault::GarbageBody:
                SendAll(client,
                        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 4096\r\n"
                        "Connection: close\r\n\r\n" +
                            RandomBytes(4096, 2),
                        stopping_);
                break;
            case Fault::HugeBody: {
                const std::string start =
                    "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                    "Content-Length: " +
                    std::to_string(kHugeAnnounced) + "\r\nConnection: close\r\n\r\n";
                const std::string block(65536, 'x');
                bool going = SendAll(client, start, stopping_);
                // At most 4096 blocks of 64 KiB go out, and a client that gives up ends the loop
                // early. The time limit in SendAll starts anew with each block.
                for (size_t sent = 0; going && sent < kHugeSentAtMost; sent += block.size()) {
                    going = SendAll(client, block, stopping_);
                }
                break;
            }
            case Fault::WrongLength:
                SendAll(client,
                        StretchLength(FetchUpstream(upstreamPort_, head, body, stopping_), 4096),
                        stopping_);
                break;
            case Fault::CloseMidway: {
                const std::string reply = FetchUpstream(upstreamPort_, head, body, stopping_);
                // A 1000-byte reply ends after 500 bytes; the write side is then shut, so the
                // client sees an orderly end of stream in the middle.
                SendAll(client, reply.substr(0, reply.size() / 2), stopping_);
                ::shutdown(client, SHUT_WR);
                break;
            }
            case Fault::Reset: {
                // Lingering for zero seconds makes the close at the end of this function send a
                // reset in place of a normal end of stream.
                const linger hard{1, 0};
                ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                break;
            }
        }
    }
    {
        // Must come before the close: the system may give the freed number to a new connection,
        // and Stop would then shut down the wrong socket.
        std::lock_guard lock(mutex_);
        openClients_.erase(std::remove(openClients_.begin(), openClients_.end(), client),
                           openClients_.end());
    }
    ::close(client);
}

}  // namespace vobi::test
