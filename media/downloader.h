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

// Time and size limits of every transfer. A stalled server ends the transfer: no
// connection within connectTimeoutMs, or fewer than lowSpeedBytes a second for
// lowSpeedSeconds. Sounds, pictures and text also have a limit on the whole transfer
// (a body trickling in just above the low-speed limit ends there too). A body longer
// than the limit of its kind is refused before it is stored.
struct DownloadLimits {
    long connectTimeoutMs = 10000;
    long lowSpeedBytes = 1;
    long lowSpeedSeconds = 30;
    long smallFileTimeoutMs = 120000;        // whole transfer of a sound or picture
    long textTimeoutMs = 30000;              // whole transfer of FetchText
    int64_t maxTextBytes = 4 * 1024 * 1024;  // FetchText refuses longer bodies
    int64_t maxSoundBytes = 16 * 1024 * 1024;
    int64_t maxPictureBytes = 8 * 1024 * 1024;
    int64_t maxCabinetBytes = 512 * 1024 * 1024;
    int64_t maxOtherBytes = int64_t{2} * 1024 * 1024 * 1024;
};
DownloadLimits GetDownloadLimits();
void SetDownloadLimits(const DownloadLimits& limits);

// The resource server ("host" or "host:port") that serves the sound, sentence and picture
// files: the address given to SetResourceServer (a base URL "http://host:port" or
// "host:port"; empty clears it), else the environment variable VOBI_RESOURCE_SERVER, else
// VOBI_SERVICE_URL, else the companion service on this machine, "127.0.0.1:28080".
QString ResourceServer();
void SetResourceServer(const QString& address);

// What a downloaded file must be, from its target name: ".mp3" a sound (an MPEG audio
// frame or an ID3 tag first), ".png", ".jpg", ".jpeg" a picture (the PNG or JPEG
// signature), ".cab" a cabinet ("MSCF"), ".swf" a movie ("FWS", "CWS" or "ZWS"); any other
// name is not checked.
enum class ContentKind { Other, Sound, Picture, Cabinet, Movie };
ContentKind ContentKindOf(const QString& fileName);
int64_t MaxBytesOf(ContentKind kind);
// True when the first bytes of a body (head; size is the whole body's length) are what
// the kind asks for.
bool BodyLooksLike(ContentKind kind, const QByteArray& head, int64_t size);
// True when the file exists and passes the check of its kind (read from its first bytes).
bool FileLooksRight(const QString& path);

// A file of the media cache that may be used: true when it exists and passes the check
// of its kind. A file that fails it is deleted (so that it is fetched again) and false is
// returned. A file found right is remembered for the rest of the run.
bool UsableCachedFile(const QString& path);

// Removes the temporary files ("<name>.XXXXXX.upd") that downloads left below folder (in
// it alone when subfolders is false), when they have not been written for minAgeSeconds;
// returns how many were removed. The first download into a folder in a run does this for
// the folder alone, with CleanCacheOnce's margin.
int RemoveStaleDownloadFiles(const QString& folder, int minAgeSeconds, bool subfolders = true);
// The same for the sound root, once per run (later calls return at once). Every cache
// download calls it before its first transfer.
void CleanCacheOnce();

// One HTTP/1.1 GET per call, blocking; run it on a worker thread. The body is written to
// "<target>.<random>.upd" beside the target and renamed over the target only when it
// arrived whole: status 200, a positive "Content-Length" that was received in full (or a
// chunked body that ended properly and is not empty), no longer than the limit of the
// target's kind and passing its check (ContentKindOf; a target whose name says nothing,
// such as a lesson page kept as ".dat", is checked by the kind of the address's name). A failure
// leaves the target as it was and reports OnDownloadError(500). The request carries the program's
// fixed headers.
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
// also on a body that did not arrive whole, is longer than maxTextBytes or took longer
// than textTimeoutMs). Sends "Accept: text/html". A text request (account/http_text.h): it
// does not load the HTTP library of the file transfers. `reached`, when given, is set to
// false when no server answered (no connection, or no answer in time), true otherwise.
QString FetchText(const QString& url, bool* reached = nullptr);

// The URL of a request: "http://" + host + the path with the characters a request line
// cannot carry percent-escaped.
QString RequestUrl(const QString& host, const QString& path);

}  // namespace vobi
