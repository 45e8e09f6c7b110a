#pragma once

#include "server/account_service.h"
#include "server/exam_bank.h"
#include "server/store.h"
#include "server/update_signing.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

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
    std::string signKeyFile;  // seed of the key "<path>.sig" signatures are made with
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

    using RouteHandler = void (VobiServer::*)(const httplib::Request& req, httplib::Response& res);
    // One entry of the route table: a method and path the service answers, and its handler.
    struct Route {
        const char* method;   // "GET" or "POST"
        const char* pattern;  // the path (a regular expression over the whole path)
        RouteHandler handle;
        bool testOnly;  // registered only with --test-admin
    };
    // Every path and method the service answers, in the order they are matched; the last
    // entry, the content folder's files, takes every other GET.
    static std::span<const Route> Routes();

private:
    static const Route kRoutes[];

    void SetUpRoutes();
    void SetUpRequestHooks();
    void Log(const std::string& line);
    bool OpenLog();

    // Account and SMS actions.
    void UserAction(const httplib::Request& req, httplib::Response& res);
    void SmsAction(const httplib::Request& req, httplib::Response& res);
    // Synchronisation of the book position and the hard-word book.
    void UploadBookVolume(const httplib::Request& req, httplib::Response& res);
    void SaveStudyPosition(const httplib::Request& req, httplib::Response& res);
    void UploadHardWords(const httplib::Request& req, httplib::Response& res);
    // Statistics and feedback.
    void InstallReport(const httplib::Request& req, httplib::Response& res);
    void OnlineReport(const httplib::Request& req, httplib::Response& res);
    void UpdateReport(const httplib::Request& req, httplib::Response& res);
    void StoreReport(const char* kind, const httplib::Request& req, httplib::Response& res);
    void Feedback(const httplib::Request& req, httplib::Response& res);
    void Translate(const httplib::Request& req, httplib::Response& res);
    // Web pages.
    void LoginPage(const httplib::Request& req, httplib::Response& res);
    void SubmitLogin(const httplib::Request& req, httplib::Response& res);
    void LoginSuccess(const httplib::Request& req, httplib::Response& res);
    void ExamList(const httplib::Request& req, httplib::Response& res);
    void Exam(const httplib::Request& req, httplib::Response& res);
    std::vector<ExamUnit> ExamUnits(const std::string& edition) const;
    void Goods(const httplib::Request& req, httplib::Response& res);
    void Questionnaire(const httplib::Request& req, httplib::Response& res);
    void SubmitQuestionnaire(const httplib::Request& req, httplib::Response& res);
    void QuestionnaireComplete(const httplib::Request& req, httplib::Response& res);
    // Test hooks: canned replies per path and action, a shifted clock, a slow reply.
    void TestSetReply(const httplib::Request& req, httplib::Response& res);
    void TestClearReplies(const httplib::Request& req, httplib::Response& res);
    void TestShiftClock(const httplib::Request& req, httplib::Response& res);
    void TestSlowReply(const httplib::Request& req, httplib::Response& res);
    // Everything else: files of the content folder, streamed.
    void ContentFile(const httplib::Request& req, httplib::Response& res);

    ServerOptions options_;
    Store store_;
    ServiceClock clock_;
    std::unique_ptr<AccountService> account_;
    std::unique_ptr<GatedServer> http_;
    std::string wordDbPath_;
    UpdateSigner signer_;

    std::mutex logMutex_;
    std::FILE* log_ = nullptr;
    std::uint64_t logBytes_ = 0;

    std::mutex overrideMutex_;
    std::map<std::string, std::string> overrides_;  // "path|action" -> reply
};

}  // namespace vobi::server
