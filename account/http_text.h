#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

namespace vobi {

// Why a text request gave no reply.
enum class HttpFailure {
    None,             // a reply: `body` holds it
    Timeout,          // the connection or the transfer ran out of time
    NameNotResolved,  // the host name could not be resolved
    Unreachable,      // no connection (refused, no route, TLS failure and the like)
    HttpStatus,       // the service answered with a status other than 2xx (`body` holds its page)
    BodyTooLong,      // the body went over the reply limit
    Truncated,        // the connection ended before the announced body was complete
    Cancelled,        // the request's owner gave up on it
    Other,            // any other failure of the transfer
};

// The outcome of one text request.
struct HttpTextResult {
    HttpFailure failure = HttpFailure::None;
    int status = 0;  // the HTTP status when the service answered, else 0
    QString body;    // decoded from UTF-8; empty on a failure before any answer

    bool ok() const { return failure == HttpFailure::None; }
};

// Fetches an http or https URL with a blocking GET. A 2xx status gives the body; any other
// status gives HttpStatus with the body of the page. timeoutMs limits the connection, any
// stall of the transfer (no data for that long, rounded up to whole seconds) and the whole
// request from start to end; 0 leaves the defaults (60 s for the stall and for the whole
// request). A body longer than 1 MiB is no reply. Up to 5 redirects are followed, to http
// and https only and never from https to http. Every failure of the transfer except a
// cancellation is recorded in "Error.txt" of the program folder ([UrlError]) with its error
// code. The request ends early with Cancelled when the calling thread's cancel flag is
// raised (see CancelScope) or when CancelAllTransfers was called.
// Safe to call from any thread once the application object exists: the request waits in
// an event loop of the calling thread (Qt Network), which never needs the HTTP library
// below.
HttpTextResult FetchText(const QString& url, int timeoutMs);

// The bytes of a GET, for callers that decode the body themselves.
struct HttpBytesResult {
    HttpFailure failure = HttpFailure::None;
    int status = 0;
    QByteArray body;

    bool ok() const { return failure == HttpFailure::None; }
};

// FetchText with the body kept as it came and a limit of the caller's: a body longer than
// maxBytes is BodyTooLong. A non-empty `accept` is sent as the "Accept" header.
HttpBytesResult FetchBytes(const QString& url, int timeoutMs, qint64 maxBytes,
                           const QByteArray& accept = {});

// Starts the HTTP library of the file transfers (downloads, uploads) once per process on the
// calling thread. Its TLS library keeps per-thread state on the thread that starts it;
// started from a pool thread that ends after the TLS library's clean-up at exit, that state
// would be lost. Starters of such transfers call this on the UI thread before handing work
// to a worker; text requests (FetchText) do not load the library.
void InitHttpLibrary();

// The text that request records write for a result: the body of a reply or an error page,
// "12002" for a time-out, "12007" for an unresolved host name, else an empty text.
QString RecordText(const HttpTextResult& result);

// The flag that a request's owner raises to abort the transfers of a worker.
using CancelFlag = std::shared_ptr<const std::atomic<bool>>;

// Makes `flag` the cancel flag of this thread's transfers while the scope lives.
class CancelScope {
public:
    explicit CancelScope(CancelFlag flag);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    CancelFlag previous_;
};

// Aborts every transfer in flight and every later one (for the end of the process).
void CancelAllTransfers();

// True when this thread's transfers are to end: its cancel flag is raised or
// CancelAllTransfers was called. For transfers of their own (libcurl progress callbacks).
bool TransferCancelled();

}  // namespace vobi
