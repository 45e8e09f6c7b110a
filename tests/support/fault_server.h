#pragma once

// A loopback HTTP server for fault tests: every connection it accepts gets the fault that is
// set at that moment. Healthy connections are forwarded to an upstream service (a running
// vobi-server), so a request that survives its faults can be seen to work again. The server
// runs on threads of its own: the test's UI thread stays free while a connection stalls.

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vobi::test {

enum class Fault {
    Healthy,      // forwarded to the upstream service, its reply passed back whole
    NeverAnswer,  // the request is read, nothing is ever sent
    Slow,         // the upstream's reply, one byte a second
    Garbage,      // bytes that are no HTTP reply at all, then closed
    GarbageBody,  // "200 OK" with a correct length and a body of random bytes
    HugeBody,     // "200 OK" announcing 3 GiB; sends as fast as it can until the client leaves
    WrongLength,  // the upstream's reply with a Content-Length 4096 bytes beyond its body
    CloseMidway,  // the first half of the upstream's reply, then an orderly close
    Reset,        // the request is read, then the connection is reset (RST)
};

const char* FaultName(Fault fault);

// Every fault except Healthy, in declaration order.
std::vector<Fault> AllFaults();

class FaultServer {
public:
    // upstreamPort: the loopback port Healthy, Slow, WrongLength and CloseMidway take their
    // replies from (0: those faults answer "502").
    explicit FaultServer(int upstreamPort = 0);
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    QString baseUrl() const { return QStringLiteral("http://") + host(); }

    // The fault of the connections accepted from now on.
    void SetFault(Fault fault) { fault_.store(fault); }
    Fault fault() const { return fault_.load(); }

    // Requests whose head arrived, and the request line of the last one.
    int requests() const { return requests_.load(); }
    std::string lastRequestLine() const;

    // Closes the listening socket and every open connection, and joins the threads.
    void Stop();

private:
    void AcceptLoop();
    void Serve(int client);
    bool Alive() const { return !stopping_.load(); }

    int listener_ = -1;
    int port_ = 0;
    int upstreamPort_ = 0;
    std::atomic<Fault> fault_{Fault::Healthy};
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    mutable std::mutex mutex_;
    std::string lastRequestLine_;
    std::vector<int> openClients_;
    std::vector<std::thread> workers_;
    std::thread acceptor_;
};

}  // namespace vobi::test
