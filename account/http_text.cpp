#include "account/http_text.h"

#include "platform/paths.h"
#include "platform/profile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace vobi {

namespace {

// The codes the program's error records use:
// 12002, 12007 and 12029 for a time-out, an unresolved host name and a refused connection;
// 20000 + the QNetworkReply::NetworkError code (20001 to 20499) for the other failures that
// Qt Network reports, and for the request checks below that have a code of that kind
// (20010 too many redirects, 20011 a redirect from https to http, 20301 a scheme other than
// http and https); 20900 and up for the checks of the reply made here.
constexpr int kErrorTimeout = 12002;
constexpr int kErrorNameNotResolved = 12007;
constexpr int kErrorCannotConnect = 12029;
constexpr int kErrorQtBase = 20000;
constexpr int kErrorBodyTooLong = 20900;
constexpr int kErrorBodyShort = 20901;
constexpr int kErrorNoEventLoop = 20902;

// Replies of the services are a few hundred bytes; a longer body is no reply of theirs.
constexpr qint64 kMaxReplyBytes = 1024 * 1024;
// What Qt Network may hold of a body before this thread reads it.
constexpr qint64 kReadBufferBytes = 64 * 1024;
// The whole request's limit and the stall limit when the caller gives none.
constexpr qint64 kDefaultTimeoutMs = 60000;
// How often the cancel flags and the time limits are looked at.
constexpr int kPollMs = 50;
constexpr int kMaxRedirects = 5;

void RecordFailure(const char* key, int code) {
    WriteProfileString(AppPath(QStringLiteral("Error.txt")), QStringLiteral("UrlError"),
                       QString::fromLatin1(key), QString::number(code));
}

bool IsWebScheme(const QUrl& url) {
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Qt Network's codes below 200 are failures of the connection, of a proxy or of the redirect
// rules, and so is a redirect to a scheme other than http and https; the others describe
// the status the service answered with.
bool IsTransportError(QNetworkReply::NetworkError error) {
    return (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
           error == QNetworkReply::ProtocolUnknownError;
}

// `answered`: the status line and headers of a reply had arrived.
HttpFailure FailureOf(QNetworkReply::NetworkError error, bool answered) {
    switch (error) {
        case QNetworkReply::TimeoutError:
            return HttpFailure::Timeout;
        case QNetworkReply::HostNotFoundError:
            return HttpFailure::NameNotResolved;
        case QNetworkReply::RemoteHostClosedError:
            return answered ? HttpFailure::Truncated : HttpFailure::Unreachable;
        case QNetworkReply::UnknownNetworkError:  // no route, network down and the like
            return answered ? HttpFailure::Other : HttpFailure::Unreachable;
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::SslHandshakeFailedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
            return HttpFailure::Unreachable;
        default:
            return HttpFailure::Other;
    }
}

int ErrorCode(QNetworkReply::NetworkError error, bool answered) {
    switch (error) {
        case QNetworkReply::TimeoutError:
            return kErrorTimeout;
        case QNetworkReply::HostNotFoundError:
            return kErrorNameNotResolved;
        case QNetworkReply::ConnectionRefusedError:
            return kErrorCannotConnect;
        case QNetworkReply::UnknownNetworkError:
            return answered ? kErrorQtBase + error : kErrorCannotConnect;
        default:
            return kErrorQtBase + error;
    }
}

bool IsRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::atomic<bool> g_cancelAll{false};
thread_local CancelFlag t_cancel;

// One GET on the calling thread: the manager, its reply and the loop that waits for it live
// and die here, so nothing of Qt Network is shared between threads or kept between requests.
class TextTransfer {
public:
    TextTransfer(const QUrl& url, int timeoutMs, qint64 maxBytes, const QByteArray& accept)
        : maxBytes_(maxBytes),
          limitMs_(timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs),
          // The stall limit counts whole seconds.
          stallMs_(timeoutMs > 0 ? (timeoutMs + 999) / 1000 * 1000 : kDefaultTimeoutMs) {
        // The services are addressed directly: proxy settings of the environment would only
        // send loopback and school-network requests somewhere else.
        manager_.setProxy(QNetworkProxy::NoProxy);
        manager_.setAutoDeleteReplies(false);
        QNetworkRequest request(url);
        // Qt Network follows http and https redirects only, and none from https to http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QVariant::fromValue(QNetworkRequest::NoLessSafeRedirectPolicy));
        request.setMaximumRedirectsAllowed(kMaxRedirects);
        // The body as sent, so that its limit and its announced length mean the same bytes.
        request.setRawHeader("Accept-Encoding", "identity");
        if (!accept.isEmpty()) {
            request.setRawHeader("Accept", accept);
        }
        request.setTransferTimeout(0);
        reply_.reset(manager_.get(request));
        reply_->setReadBufferSize(kReadBufferBytes);
    }

    HttpBytesResult Run();

private:
    void Stop(HttpFailure failure, int code) {
        if (stopped_) {
            return;
        }
        stopped_ = true;
        stopFailure_ = failure;
        stopCode_ = code;
        reply_->abort();
    }
    void OnMetaData();
    void OnReadyRead();
    void OnPoll();
    qint64 AnnouncedLength(bool* known) const {
        return reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(known);
    }

    const qint64 maxBytes_;
    const qint64 limitMs_;
    const qint64 stallMs_;
    QNetworkAccessManager manager_;
    std::unique_ptr<QNetworkReply> reply_;
    QElapsedTimer clock_;
    qint64 lastMovedMs_ = 0;
    QByteArray body_;
    bool answered_ = false;
    bool stopped_ = false;
    HttpFailure stopFailure_ = HttpFailure::None;
    int stopCode_ = 0;
};

void TextTransfer::OnMetaData() {
    lastMovedMs_ = clock_.elapsed();
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        return;
    }
    answered_ = true;
    if (IsRedirectStatus(status.toInt()) && reply_->hasRawHeader(QByteArrayLiteral("Location"))) {
        return;  // the body of a redirect is not read
    }
    bool known = false;
    if (AnnouncedLength(&known) > maxBytes_ && known) {
        Stop(HttpFailure::BodyTooLong, kErrorBodyTooLong);
    }
}

void TextTransfer::OnReadyRead() {
    if (stopped_) {
        return;
    }
    lastMovedMs_ = clock_.elapsed();
    body_.append(reply_->read(maxBytes_ + 1 - body_.size()));
    if (body_.size() > maxBytes_) {
        Stop(HttpFailure::BodyTooLong, kErrorBodyTooLong);
    }
}

void TextTransfer::OnPoll() {
    const qint64 now = clock_.elapsed();
    if (TransferCancelled()) {
        Stop(HttpFailure::Cancelled, 0);
    } else if (now >= limitMs_ || now - lastMovedMs_ >= stallMs_) {
        Stop(HttpFailure::Timeout, kErrorTimeout);
    }
}

HttpBytesResult TextTransfer::Run() {
    HttpBytesResult result;
    QEventLoop loop;
    QObject::connect(reply_.get(), &QNetworkReply::metaDataChanged, &loop,
                     [this] { OnMetaData(); });
    QObject::connect(reply_.get(), &QNetworkReply::readyRead, &loop, [this] { OnReadyRead(); });
    QObject::connect(reply_.get(), &QNetworkReply::redirected, &loop,
                     [this] { lastMovedMs_ = clock_.elapsed(); });
    QObject::connect(reply_.get(), &QNetworkReply::downloadProgress, &loop,
                     [this] { lastMovedMs_ = clock_.elapsed(); });
    QObject::connect(reply_.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [this] { OnPoll(); });
    clock_.start();
    poll.start();
    // A thread's other events are not user input: a worker has none, and a window's input
    // must not run in the middle of this call.
    if (!reply_->isFinished()) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    poll.stop();
    QObject::disconnect(reply_.get(), nullptr, &loop, nullptr);

    if (stopped_) {
        result.failure = stopFailure_;
        if (stopFailure_ != HttpFailure::Cancelled) {
            RecordFailure("2Error", stopCode_);
        }
        return result;
    }
    const QNetworkReply::NetworkError error = reply_->error();
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (IsTransportError(error) || !status.isValid()) {
        result.failure = FailureOf(error, answered_);
        RecordFailure("2Error", ErrorCode(error, answered_));
        return result;
    }
    body_.append(reply_->read(maxBytes_ + 1 - body_.size()));
    if (body_.size() > maxBytes_) {
        result.failure = HttpFailure::BodyTooLong;
        RecordFailure("2Error", kErrorBodyTooLong);
        return result;
    }
    bool known = false;
    const qint64 announced = AnnouncedLength(&known);
    if (known && body_.size() < announced) {
        result.failure = HttpFailure::Truncated;
        RecordFailure("2Error", kErrorBodyShort);
        return result;
    }
    // A status other than 2xx comes with its page (Qt Network names it as an error of 200
    // and up): the caller gets both.
    result.status = status.toInt();
    result.body = body_;
    if (result.status < 200 || result.status > 299) {
        result.failure = HttpFailure::HttpStatus;
    }
    return result;
}

}  // namespace

void InitHttpLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpBytesResult FetchBytes(const QString& url, int timeoutMs, qint64 maxBytes,
                           const QByteArray& accept) {
    HttpBytesResult result;
    if (TransferCancelled()) {
        result.failure = HttpFailure::Cancelled;
        return result;
    }
    const QUrl address(url);
    if (!address.isValid() || !IsWebScheme(address) || address.host().isEmpty()) {
        result.failure = HttpFailure::Other;
        RecordFailure("2Error", kErrorQtBase + QNetworkReply::ProtocolUnknownError);
        return result;
    }
    // The transfer waits in an event loop of this thread, which needs the application object.
    if (QCoreApplication::instance() == nullptr) {
        result.failure = HttpFailure::Other;
        RecordFailure("1Error", kErrorNoEventLoop);
        return result;
    }
    TextTransfer transfer(address, timeoutMs, maxBytes, accept);
    return transfer.Run();
}

HttpTextResult FetchText(const QString& url, int timeoutMs) {
    HttpBytesResult bytes = FetchBytes(url, timeoutMs, kMaxReplyBytes);
    HttpTextResult result;
    result.failure = bytes.failure;
    result.status = bytes.status;
    // Decoded as a whole, so that a character split between two reads stays intact.
    result.body = QString::fromUtf8(bytes.body);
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
