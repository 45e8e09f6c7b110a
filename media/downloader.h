#pragma once

#include <QString>

#include <atomic>
#include <cstdint>

namespace vobi {

// What a download reports to its caller; called on the downloading thread.
class IDownLoadCallBack {
public:
    virtual ~IDownLoadCallBack() = default;
    // Any failure; code is always 500.
    virtual int OnDownloadError(int code) = 0;
    // The status line and length were accepted; total is the body length (0 when the body
    // comes in chunks of unknown total length).
    virtual int OnDownloadBegin(const QString& path, int64_t total) = 0;
    // After each block written; return 1 to cancel the download (it then fails).
    virtual int OnDownloadProgress(bool failed, int reserved, int64_t written, int64_t total) = 0;
    virtual int OnDownloadEnd() = 0;
};

// How the target file may be treated.
enum CreationDisposition {
    CREATE_NEW = 1,     // fail when the target exists
    CREATE_ALWAYS = 2,  // replace the target
};

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

// Time limits of every transfer. A stalled server ends the transfer: no connection within
// connectTimeoutMs, or fewer than lowSpeedBytes a second for lowSpeedSeconds.
struct DownloadLimits {
    long connectTimeoutMs = 10000;
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 30;
    int64_t maxTextBytes = 4 * 1024 * 1024;  // FetchText refuses longer bodies
};
DownloadLimits GetDownloadLimits();
void SetDownloadLimits(const DownloadLimits& limits);

// The resource server ("host" or "host:port") that serves the sound, sentence and picture
// files: the address given to SetResourceServer (a base URL "http://host:port" or
// "host:port"; empty clears it), else the environment variable VOBI_RESOURCE_SERVER, else
// VOBI_SERVICE_URL, else the companion service on this machine, "127.0.0.1:28080".
QString ResourceServer();
void SetResourceServer(const QString& address);

// One HTTP/1.1 GET per call, blocking; run it on a worker thread. The body is written to
// "<target>.<random>.upd" beside the target and renamed over the target only when it
// arrived whole: status 200, a positive "Content-Length" that was received in full (or a
// chunked body that ended properly and is not empty). A failure leaves the target as it
// was and reports OnDownloadError(500). The request carries the program's fixed headers.
class HttpFileDownloader {
public:
    explicit HttpFileDownloader(IDownLoadCallBack* callback = nullptr);

    // Ends the transfer soon after *flag becomes true (the download then fails).
    void SetCancelFlag(const std::atomic<bool>* flag) { cancel_ = flag; }

    // GET http://host<path>; host may carry ":port". Characters a request line cannot carry
    // (blanks, controls, non-ASCII, " # < > ? \ ^ ` { | }) are percent-escaped on the wire;
    // a "%" is sent as it stands. 0 on success, non-zero on failure.
    int Download(const QString& host, const QString& path, const QString& target,
                 CreationDisposition disposition = CREATE_ALWAYS);

    // The same for a whole http:// URL (its port is used). S_OK or E_FAIL; an unparsable
    // URL fails without touching the network.
    HRESULT DownloadUrl(const QString& url, const QString& target,
                        CreationDisposition disposition = CREATE_ALWAYS);

private:
    int Transfer(const QString& url, const QString& reportedPath, const QString& target,
                 CreationDisposition disposition);

    IDownLoadCallBack* callback_ = nullptr;
    const std::atomic<bool>* cancel_ = nullptr;
};

// The body of a small text resource, decoded from the ANSI code page ("" on any failure,
// also on a body that did not arrive whole). Sends "Accept: text/html".
QString FetchText(const QString& url);

// The URL of a request: "http://" + host + the path with the characters a request line
// cannot carry percent-escaped.
QString RequestUrl(const QString& host, const QString& path);

}  // namespace vobi
