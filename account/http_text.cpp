#include "account/http_text.h"

#include "platform/paths.h"
#include "platform/profile.h"

#include <curl/curl.h>

#include <mutex>

namespace vobi {

namespace {

// The codes the program's error records and pseudo-replies use.
constexpr int kErrorTimeout = 12002;
constexpr int kErrorNameNotResolved = 12007;
constexpr int kErrorCannotConnect = 12029;

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Replies of the services are a few hundred bytes; a longer body is no reply of theirs.
constexpr qsizetype kMaxReplyBytes = 1024 * 1024;
// The whole request's limit when the caller gives none.
constexpr long kDefaultTimeoutMs = 60000;

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<QByteArray*>(user);
    const auto bytes = static_cast<qsizetype>(size * count);
    if (body->size() + bytes > kMaxReplyBytes) {
        return CURL_WRITEFUNC_ERROR;
    }
    body->append(data, bytes);
    return size * count;
}

int ErrorCode(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return kErrorTimeout;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return kErrorNameNotResolved;
        case CURLE_COULDNT_CONNECT:
            return kErrorCannotConnect;
        default:
            return 20000 + static_cast<int>(code);  // outside the range of the codes above
    }
}

QString RecordFailure(const char* key, int code) {
    WriteProfileString(AppPath(QStringLiteral("Error.txt")), QStringLiteral("UrlError"),
                       QString::fromLatin1(key), QString::number(code));
    if (code == kErrorTimeout || code == kErrorNameNotResolved) {
        return QString::number(code);
    }
    return {};
}

// One handle per thread, kept between requests so that its connection to a service can
// be used again (a reply on a kept connection saves the connection set-up).
class ThreadHandle {
public:
    ~ThreadHandle() {
        if (curl_ != nullptr) {
            curl_easy_cleanup(curl_);
        }
    }
    CURL* Get() {
        if (curl_ == nullptr) {
            curl_ = curl_easy_init();
        } else {
            curl_easy_reset(curl_);
        }
        return curl_;
    }

private:
    CURL* curl_ = nullptr;
};

}  // namespace

QString GetStringFromUrl(const QString& url, int connectTimeoutMs) {
    InitCurlOnce();
    static thread_local ThreadHandle handle;
    CURL* curl = handle.Get();
    if (curl == nullptr) {
        return RecordFailure("1Error", 20000 + CURLE_FAILED_INIT);
    }
    const QByteArray address = url.toUtf8();
    QByteArray body;
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    long stallSeconds = 60;
    long timeoutMs = kDefaultTimeoutMs;
    if (connectTimeoutMs > 0) {
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeoutMs));
        stallSeconds = std::max(1L, static_cast<long>((connectTimeoutMs + 999) / 1000));
        timeoutMs = connectTimeoutMs;
    }
    // A peer that accepts the connection and then sends nothing must not block forever,
    // nor one that trickles its reply: the time-out also bounds the whole request.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) {
        return RecordFailure("2Error", ErrorCode(result));
    }
    // Decoded as a whole, so that a character split between two reads stays intact.
    return QString::fromUtf8(body);
}

}  // namespace vobi
