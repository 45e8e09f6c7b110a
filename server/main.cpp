// vobi-server: the companion service of the vocabulary program.

#include "account/protocol.h"
#include "server/http_service.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

const char kHelp[] =
    "Usage: vobi-server --data-dir DIR [options]\n"
    "\n"
    "The companion service of the vocabulary program: accounts, points and rankings,\n"
    "SMS codes, synchronisation, reports, feedback, translation, web pages and the\n"
    "content files, over HTTP.\n"
    "\n"
    "Options:\n"
    "  --address ADDR            address to listen on (default 127.0.0.1)\n"
    "  --port N                  port (default 28080; 0 picks a free port)\n"
    "  --data-dir DIR            folder for the database, log, SMS outbox and uploads\n"
    "  --content-dir DIR         folder whose files are served (sounds, pictures, lessons,\n"
    "                            installers, version and message files, word.db)\n"
    "  --threads N               request threads (default 16)\n"
    "  --max-connections N       open connections; at the limit the longest-waiting one\n"
    "                            is closed (default 512)\n"
    "  --max-upload-bytes N      largest hard-word upload (default 8388608)\n"
    "  --password-iterations N   PBKDF2 iterations for new password hashes (default 100000)\n"
    "  --stamp-skew SECONDS      accepted age of a request time stamp (default 300)\n"
    "  --sign-addend N           signature addend (must match the program)\n"
    "  --sign-windows A,B,C      signature windows: first start, first length, second start\n"
    "  --sms-interval SECONDS    least time between two codes for one phone (default 60)\n"
    "  --sms-per-hour N          codes per phone and hour (default 5)\n"
    "  --translate-key KEY       access key the translation requests must carry\n"
    "  --log-stderr              also write the request log to standard error\n"
    "  --log-max-bytes N         move the log to vobi-server.log.1 when it grows past N\n"
    "                            bytes (default 10485760)\n"
    "  --sign-key FILE           key that \"<file>.sig\" signatures of the served files are\n"
    "                            made with (64 hexadecimal characters; default: the\n"
    "                            development key of the build, when there is one)\n"
    "  --no-sign                 serve no signatures\n"
    "  --test-admin              enable the /__test/ endpoints (tests only)\n"
    "  --help                    show this text\n"
    "\n"
    "On start it prints \"listening on ADDR:PORT\". Requests are logged to\n"
    "DIR/vobi-server.log; codes \"sent\" by SMS are appended to DIR/sms-outbox.txt.\n";

bool ParseInt(const char* text, long long low, long long high, long long& out) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using vobi::server::ServerOptions;
    ServerOptions options;
    options.account.signature = vobi::protocol::CurrentSignatureParams();
    bool noSign = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vobi-server: %s needs a value\n", name);
                std::exit(2);
            }
            return argv[++i];
        };
        auto number = [&](const char* name, long long low, long long high) -> long long {
            long long out = 0;
            const char* text = value(name);
            if (!ParseInt(text, low, high, out)) {
                std::fprintf(stderr, "vobi-server: bad value for %s: %s\n", name, text);
                std::exit(2);
            }
            return out;
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (arg == "--address") {
            options.address = value("--address");
        } else if (arg == "--port") {
            options.port = static_cast<int>(number("--port", 0, 65535));
        } else if (arg == "--data-dir") {
            options.dataDir = value("--data-dir");
        } else if (arg == "--content-dir") {
            options.contentDir = value("--content-dir");
        } else if (arg == "--threads") {
            options.threads = static_cast<int>(number("--threads", 2, 256));
        } else if (arg == "--max-connections") {
            options.maxConnections = static_cast<int>(number("--max-connections", 8, 900));
        } else if (arg == "--max-upload-bytes") {
            options.maxUploadBytes =
                static_cast<std::size_t>(number("--max-upload-bytes", 1, 1LL << 30));
        } else if (arg == "--password-iterations") {
            options.account.passwordIterations =
                static_cast<int>(number("--password-iterations", 1000, 10000000));
        } else if (arg == "--stamp-skew") {
            options.account.maxStampSkewSeconds =
                static_cast<int>(number("--stamp-skew", 1, 86400));
        } else if (arg == "--sign-addend") {
            options.account.signature.addend = number("--sign-addend", -(1LL << 40), 1LL << 40);
        } else if (arg == "--sign-windows") {
            const char* text = value("--sign-windows");
            vobi::protocol::SignatureParams p = options.account.signature;
            if (std::sscanf(text, "%d,%d,%d", &p.firstStart, &p.firstLength, &p.secondStart) != 3 ||
                !vobi::protocol::ValidSignatureParams(p)) {
                std::fprintf(stderr, "vobi-server: bad value for --sign-windows: %s\n", text);
                return 2;
            }
            options.account.signature = p;
        } else if (arg == "--sms-interval") {
            options.account.smsMinIntervalSeconds =
                static_cast<int>(number("--sms-interval", 0, 86400));
        } else if (arg == "--sms-per-hour") {
            options.account.smsPerHour = static_cast<int>(number("--sms-per-hour", 1, 1000000));
        } else if (arg == "--translate-key") {
            options.translateKey = value("--translate-key");
        } else if (arg == "--log-stderr") {
            options.logToStderr = true;
        } else if (arg == "--log-max-bytes") {
            options.logMaxBytes =
                static_cast<std::uint64_t>(number("--log-max-bytes", 4096, 1LL << 40));
        } else if (arg == "--sign-key") {
            options.signKeyFile = value("--sign-key");
        } else if (arg == "--no-sign") {
            noSign = true;
        } else if (arg == "--test-admin") {
            options.testAdmin = true;
        } else {
            std::fprintf(stderr, "vobi-server: unknown option %s (see --help)\n", arg.c_str());
            return 2;
        }
    }
    if (options.dataDir.empty()) {
        std::fputs("vobi-server: --data-dir is required (see --help)\n", stderr);
        return 2;
    }
#ifdef VOBI_DEV_SIGNING_KEY
    if (options.signKeyFile.empty() && access(VOBI_DEV_SIGNING_KEY, R_OK) == 0) {
        options.signKeyFile = VOBI_DEV_SIGNING_KEY;
    }
#endif
    if (noSign) {
        options.signKeyFile.clear();
    }

    // Whatever the service writes (database, log, outbox, uploads) is its user's alone.
    ::umask(077);

    // Termination signals are taken by a thread of their own, which stops the server.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    vobi::server::VobiServer server(options);
    std::string error;
    const int port = server.Start(&error);
    if (port == 0) {
        std::fprintf(stderr, "vobi-server: %s\n", error.c_str());
        return 1;
    }
    std::thread waiter([&server, signals] {
        int signal = 0;
        sigwait(&signals, &signal);
        server.Stop();
    });
    std::printf("listening on %s:%d\n", options.address.c_str(), port);
    std::fflush(stdout);
    const bool served = server.Run();
    // The waiter uses the server: it ends before the server goes. When serving ended without
    // a signal, one sent to the waiter alone (still blocked here) lets it return.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return served ? 0 : 1;
}
