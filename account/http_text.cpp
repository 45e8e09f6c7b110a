#include "account/http_text.h"

#include "platform/paths.h"
#include "platform/profile.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace vobi {

namespace {

// The codes the program's error records use.
constexpr int kErrorTimeout = 12002;
constexpr int kErrorNameNotResolved = 12007;
constexpr int kErrorCannotConnect = 12029;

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

void RecordFailure(const char* key, int code) {
    WriteProfileString(AppPath(QStringLiteral("Error.txt")), QStringLiteral("UrlError"),
                       QString::fromLatin1(key), QString::number(code));
}

HttpFailure FailureOf(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return HttpFailure::Timeout;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return HttpFailure::NameNotResolved;
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return HttpFailure::Unreachable;
        case CURLE_WRITE_ERROR:
            return HttpFailure::BodyTooLong;
        case CURLE_PARTIAL_FILE:
            return HttpFailure::Truncated;
        case CURLE_ABORTED_BY_CALLBACK:
            return HttpFailure::Cancelled;
        default:
            return HttpFailure::Other;
    }
}

std::atomic<bool> g_cancelAll{false};
thread_local CancelFlag t_cancel;

// Called by libcurl about once a second while it waits, and whenever data moves.
int CheckCancel(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const bool cancelled = g_cancelAll.load() || (t_cancel && t_cancel->load());
    return cancelled ? 1 : 0;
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

void InitHttpLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpTextResult FetchText(const QString& url, int timeoutMs) {
    InitHttpLibrary();
    HttpTextResult result;
    static thread_local ThreadHandle handle;
    CURL* curl = handle.Get();
    if (curl == nullptr) {
        RecordFailure("1Error", 20000 + CURLE_FAILED_INIT);
        result.failure = HttpFailure::Other;
        return result;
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
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckCancel);
    long stallSeconds = 60;
    long limitMs = kDefaultTimeoutMs;
    if (timeoutMs > 0) {
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs));
        stallSeconds = std::max(1L, static_cast<long>((timeoutMs + 999) / 1000));
        limitMs = timeoutMs;
    }
    // A peer that accepts the connection and then sends nothing must not block forever,
    // nor one that trickles its reply: the time-out also bounds the whole request.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limitMs);
    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        result.failure = FailureOf(code);
        if (result.failure != HttpFailure::Cancelled) {
            RecordFailure("2Error", ErrorCode(code));
        }
        return result;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    result.status = static_cast<int>(status);
    // Decoded as a whole, so that a character split between two reads stays intact.
    result.body = QString::fromUtf8(body);
    if (status < 200 || status > 299) {
        result.failure = HttpFailure::HttpStatus;
    }
    return result;
}

QString RecordText(const HttpTextResult& result) {
    switch (result.failure) {
        case HttpFailure::None:
        case HttpFailure::HttpStatus:
            return result.body;
        case HttpFailure::Timeout:
            return QString::number(kErrorTimeout);
        case HttpFailure::NameNotResolved:
            return QString::number(kErrorNameNotResolved);
        default:
            return {};
    }
}

CancelScope::CancelScope(CancelFlag flag) : previous_(std::move(t_cancel)) {
    t_cancel = std::move(flag);
}

CancelScope::~CancelScope() {
    t_cancel = std::move(previous_);
}

void CancelAllTransfers() {
    g_cancelAll.store(true);
}

bool TransferCancelled() {
    return g_cancelAll.load() || (t_cancel && t_cancel->load());
}

}  // namespace vobi
