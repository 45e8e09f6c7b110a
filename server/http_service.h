#pragma once

#include "server/account_service.h"
#include "server/store.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vobi::server {

class GatedServer;

constexpr int kDefaultPort = 28080;

struct ServerOptions {
    std::string address = "127.0.0.1";
    int port = kDefaultPort;  // 0 picks a free port
    std::string dataDir;
    std::string contentDir;
    int threads = 16;
    int maxConnections = 512;              // open connections; the longest-waiting gives way
    std::uint64_t logMaxBytes = 10 << 20;  // the log moves to vobi-server.log.1 past this
    std::size_t maxUploadBytes = 8 * 1024 * 1024;
    std::string translateKey = "4613502846";
    bool testAdmin = false;  // enables the /__test/ endpoints (never in production)
    bool logToStderr = false;
    AccountOptions account;
};

// The companion service: account and SMS actions, synchronisation, reports, feedback,
// translation, the web pages and the content folder's static files.
class VobiServer {
public:
    explicit VobiServer(ServerOptions options);
    ~VobiServer();

    // Opens the database and the log and binds the socket; returns the bound port, or 0
    // with an error text.
    int Start(std::string* error);
    // Serves until Stop(); returns false when serving failed.
    bool Run();
    void Stop();

private:
    void SetUpRoutes();
    void Log(const std::string& line);
    bool OpenLog();

    ServerOptions options_;
    Store store_;
    ServiceClock clock_;
    std::unique_ptr<AccountService> account_;
    std::unique_ptr<GatedServer> http_;
    std::string wordDbPath_;

    std::mutex logMutex_;
    std::FILE* log_ = nullptr;
    std::uint64_t logBytes_ = 0;

    std::mutex overrideMutex_;
    std::map<std::string, std::string> overrides_;  // "path|action" -> reply
};

}  // namespace vobi::server
