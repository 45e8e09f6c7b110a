#include "media/downloader.h"

#include "account/http_text.h"
#include "media/media_paths.h"
#include "platform/codepage.h"
#include "platform/trace.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <curl/curl.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>

namespace vobi {
namespace {

const char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1)";

// How many leading bytes of a body are kept for the check of its kind.
constexpr qsizetype kHeadBytes = 16 * 1024;

struct Globals {
    std::mutex mutex;
    DownloadLimits limits;
    QString server;
};

Globals& TheGlobals() {
    static Globals globals;
    return globals;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Everything one transfer needs inside the libcurl callbacks.
struct TransferState {
    IDownLoadCallBack* callback = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    CURL* curl = nullptr;
    QString reportedPath;
    QString tempPath;
    int fd = -1;
    int64_t maxBytes = 0;
    QByteArray head;  // the first kHeadBytes of a file body
    int64_t written = 0;
    int64_t total = -1;  // from Content-Length; -1 unknown
    bool chunked = false;
    bool begun = false;
    bool refused = false;  // status or length not acceptable
    bool cancelled = false;
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    const size_t bytes = size * count;
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(bytes)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new response (after a 100 Continue): forget what an earlier one said.
        state->chunked = false;
    } else if (line.toLower().startsWith("transfer-encoding:") &&
               line.toLower().contains("chunked")) {
        state->chunked = true;
    }
    return bytes;
}

// Checks status and length once, before the first body byte is stored.
bool Begin(TransferState* state) {
    long status = 0;
    curl_easy_getinfo(state->curl, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl_easy_getinfo(state->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    state->total = length;
    if (status != 200 || (length <= 0 && !(length < 0 && state->chunked))) {
        state->refused = true;
        return false;
    }
    if (length > state->maxBytes) {
        state->refused = true;
        return false;
    }
    state->begun = true;
    if (state->callback != nullptr) {
        state->callback->OnDownloadBegin(state->reportedPath, length > 0 ? length : 0);
    }
    return true;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    const size_t bytes = size * count;
    if (!state->begun && !Begin(state)) {
        return CURL_WRITEFUNC_ERROR;
    }
    bool failed = false;
    if (state->written + static_cast<int64_t>(bytes) > state->maxBytes) {
        state->refused = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (state->head.size() < kHeadBytes) {
        state->head.append(
            data, std::min(static_cast<qsizetype>(bytes), kHeadBytes - state->head.size()));
    }
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::write(state->fd, data + done, bytes - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            failed = true;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (!failed) {
        state->written += static_cast<int64_t>(bytes);
    }
    if (state->callback != nullptr) {
        // Progress counts the bytes received, as Content-Length does (a compressed body
        // is longer once decoded).
        curl_off_t received = 0;
        curl_easy_getinfo(state->curl, CURLINFO_SIZE_DOWNLOAD_T, &received);
        const int64_t total = state->total > 0 ? state->total : 0;
        if (state->callback->OnDownloadProgress(failed, 0, received, total) == 1) {
            state->cancelled = true;
            return CURL_WRITEFUNC_ERROR;
        }
    }
    return failed ? CURL_WRITEFUNC_ERROR : bytes;
}

int OnTransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* state = static_cast<TransferState*>(user);
    if (state->cancel != nullptr && state->cancel->load()) {
        state->cancelled = true;
        return 1;
    }
    return 0;
}

// Runs one GET; true when the whole body arrived. timeoutMs > 0 limits the whole transfer.
bool Perform(TransferState& state, const QByteArray& url, const char* accept, long timeoutMs) {
    InitCurlOnce();
    const DownloadLimits limits = GetDownloadLimits();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        return false;
    }
    state.curl = curl;
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, accept);
    headers = curl_slist_append(headers, "Connection: Keep-Alive");
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // Sends "Accept-Encoding: gzip, deflate" and decodes what a server compressed, so the
    // stored file is the plain file whatever the server chose.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    if (timeoutMs > 0) {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    }
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnTransferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const CURLcode code = curl_easy_perform(curl);
    if (code == CURLE_OK && !state.begun && !state.refused) {
        // A reply without body bytes: still judge its status and length (length 0 fails).
        Begin(&state);
    }
    curl_off_t received = 0;
    curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &received);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    state.curl = nullptr;
    if (code != CURLE_OK || !state.begun || state.refused || state.cancelled) {
        return false;
    }
    if (state.total > 0) {
        return received == state.total;
    }
    // A chunked body is complete when libcurl saw its last chunk (CURLE_OK above).
    return state.chunked && received > 0;
}

// Parses an http:// URL with a host; `normalized` gets the URL to request and `path` its
// path and query.
bool ValidHttpUrl(const QString& url, QByteArray* normalized, QString* path = nullptr) {
    CURLU* handle = curl_url();
    if (handle == nullptr) {
        return false;
    }
    bool ok =
        curl_url_set(handle, CURLUPART_URL, url.toUtf8().constData(), CURLU_URLENCODE) == CURLUE_OK;
    char* scheme = nullptr;
    char* host = nullptr;
    ok = ok && curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
         std::strcmp(scheme, "http") == 0 &&
         curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK && host[0] != 0;
    char* full = nullptr;
    char* pathPart = nullptr;
    char* query = nullptr;
    if (ok && curl_url_get(handle, CURLUPART_URL, &full, 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_PATH, &pathPart, 0) == CURLUE_OK) {
        *normalized = QByteArray(full);
        if (path != nullptr) {
            *path = QString::fromUtf8(pathPart);
            if (curl_url_get(handle, CURLUPART_QUERY, &query, 0) == CURLUE_OK) {
                *path += QLatin1Char('?') + QString::fromUtf8(query);
            }
        }
    } else {
        ok = false;
    }
    curl_free(query);
    curl_free(pathPart);
    curl_free(full);
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(handle);
    return ok;
}

// The temporary files that killed downloads left in the target's folder, looked for at the
// first download into the folder in a run (with the margin of CleanCacheOnce). Downloads
// outside the sound tree (the home page, messages, update packages) have no other clean-up.
void SweepFolderOnce(const QString& target) {
    static std::mutex mutex;
    static QSet<QString> folders;
    const QString folder = QFileInfo(target).absolutePath();
    {
        std::lock_guard lock(mutex);
        if (folders.contains(folder)) {
            return;
        }
        folders.insert(folder);
    }
    RemoveStaleDownloadFiles(folder, 120, false);
}

// "<target>.XXXXXX.upd" beside the target, opened for writing.
int CreateTempFile(const QString& target, QString* tempPath) {
    QByteArray pattern = QFile::encodeName(target) + ".XXXXXX.upd";
    const int fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0) {
        return -1;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    *tempPath = QFile::decodeName(pattern);
    return fd;
}

}  // namespace

DownloadLimits GetDownloadLimits() {
    std::lock_guard lock(TheGlobals().mutex);
    return TheGlobals().limits;
}

void SetDownloadLimits(const DownloadLimits& limits) {
    std::lock_guard lock(TheGlobals().mutex);
    TheGlobals().limits = limits;
}

namespace {

// "http://host:port/" or "host:port" -> "host:port".
QString HostPart(QString address) {
    address = address.trimmed();
    if (address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        address = address.mid(7);
    }
    return address.section(QLatin1Char('/'), 0, 0);
}

}  // namespace

QString ResourceServer() {
    {
        std::lock_guard lock(TheGlobals().mutex);
        if (!TheGlobals().server.isEmpty()) {
            return TheGlobals().server;
        }
    }
    for (const char* variable : {"VOBI_RESOURCE_SERVER", "VOBI_SERVICE_URL"}) {
        const QString value = HostPart(qEnvironmentVariable(variable));
        if (!value.isEmpty()) {
            return value;
        }
    }
    return QStringLiteral("127.0.0.1:28080");
}

void SetResourceServer(const QString& address) {
    std::lock_guard lock(TheGlobals().mutex);
    TheGlobals().server = HostPart(address);
}

QString RequestUrl(const QString& host, const QString& path) {
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray escaped;
    for (const char c : path.toUtf8()) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7f || std::strchr("\"#<>?\\^`{|}", b) != nullptr) {
            escaped.append('%');
            escaped.append(kHex[b >> 4]);
            escaped.append(kHex[b & 15]);
        } else {
            escaped.append(c);
        }
    }
    QString url = QStringLiteral("http://") + host;
    if (!escaped.startsWith('/')) {
        url.append(QLatin1Char('/'));
    }
    return url + QString::fromLatin1(escaped);
}

HttpFileDownloader::HttpFileDownloader(IDownLoadCallBack* callback) : callback_(callback) {}

int HttpFileDownloader::Transfer(const QString& url, const QString& reportedPath,
                                 const QString& target, CreationDisposition disposition) {
    bool ok = false;
    QString tempPath;
    try {
        QByteArray normalized;
        if (!target.isEmpty() && ValidHttpUrl(url, &normalized) &&
            !(disposition == CREATE_NEW && QFileInfo::exists(target))) {
            ContentKind kind = ContentKindOf(target);
            if (kind == ContentKind::Other) {
                kind = ContentKindOf(QUrl(QString::fromLatin1(normalized)).path());
            }
            const bool small = kind == ContentKind::Sound || kind == ContentKind::Picture;
            TransferState state;
            state.callback = callback_;
            state.cancel = cancel_;
            state.reportedPath = reportedPath;
            state.maxBytes = MaxBytesOf(kind);
            SweepFolderOnce(target);
            state.fd = CreateTempFile(target, &tempPath);
            state.tempPath = tempPath;
            if (state.fd >= 0) {
                ok = Perform(state, normalized, "Accept: */*",
                             small ? GetDownloadLimits().smallFileTimeoutMs : 0);
                ok = ::close(state.fd) == 0 && ok;
                if (ok && !BodyLooksLike(kind, state.head, state.written)) {
                    DebugTrace(QStringLiteral("refused body for %s"), target);
                    ok = false;
                }
                if (ok) {
                    const QByteArray from = QFile::encodeName(tempPath);
                    const QByteArray to = QFile::encodeName(target);
                    ok = disposition == CREATE_NEW
                             ? ::link(from.constData(), to.constData()) == 0
                             : ::rename(from.constData(), to.constData()) == 0;
                }
            }
        }
    } catch (const std::exception&) {
        AppendLog(QStringLiteral("download image except."));
        ok = false;
    }
    if (!tempPath.isEmpty()) {
        ::unlink(QFile::encodeName(tempPath).constData());  // gone already after a rename
    }
    if (!ok) {
        if (callback_ != nullptr) {
            callback_->OnDownloadError(500);
        }
        return 1;
    }
    if (callback_ != nullptr) {
        callback_->OnDownloadEnd();
    }
    return 0;
}

int HttpFileDownloader::Download(const QString& host, const QString& path, const QString& target,
                                 CreationDisposition disposition) {
    if (host.isEmpty()) {
        if (callback_ != nullptr) {
            callback_->OnDownloadError(500);
        }
        return 1;
    }
    return Transfer(RequestUrl(host, path), path, target, disposition);
}

HRESULT HttpFileDownloader::DownloadUrl(const QString& url, const QString& target,
                                        CreationDisposition disposition) {
    QByteArray normalized;
    QString path;
    if (!ValidHttpUrl(url, &normalized, &path)) {
        return E_FAIL;
    }
    return Transfer(url, path, target, disposition) == 0 ? S_OK : E_FAIL;
}

// Through the text requests of Qt Network (account/http_text.h): a version or notice check does
// not load the HTTP library of the file transfers.
QString FetchText(const QString& url, bool* reached) {
    if (reached) {
        *reached = true;
    }
    // Checked with Qt's parser: the one of the HTTP library would load the library.
    const QUrl address(url);
    if (address.scheme() != QLatin1String("http") || address.host().isEmpty()) {
        return {};
    }
    const DownloadLimits limits = GetDownloadLimits();
    const HttpBytesResult result =
        FetchBytes(address.toString(QUrl::FullyEncoded), static_cast<int>(limits.textTimeoutMs),
                   limits.maxTextBytes, QByteArrayLiteral("text/html"));
    if (reached) {
        *reached = result.failure != HttpFailure::Timeout &&
                   result.failure != HttpFailure::NameNotResolved &&
                   result.failure != HttpFailure::Unreachable;
    }
    return result.ok() ? FromAnsi(result.body) : QString();
}

namespace {

uint8_t Byte(const QByteArray& bytes, qsizetype i) {
    return static_cast<uint8_t>(bytes[i]);
}

// The length in bytes of the MPEG audio frame whose header starts at `at`; 0 when no valid
// header stands there (or its bit rate is "free", which carries no length).
int MpegFrameLength(const QByteArray& bytes, qsizetype at) {
    if (at + 4 > bytes.size() || Byte(bytes, at) != 0xFF || (Byte(bytes, at + 1) & 0xE0) != 0xE0) {
        return 0;
    }
    const int version = (Byte(bytes, at + 1) >> 3) & 3;  // 0 = 2.5, 2 = 2, 3 = 1
    const int layer = (Byte(bytes, at + 1) >> 1) & 3;    // 1 = III, 2 = II, 3 = I
    const int bitrateIndex = Byte(bytes, at + 2) >> 4;
    const int rateIndex = (Byte(bytes, at + 2) >> 2) & 3;
    const int padding = (Byte(bytes, at + 2) >> 1) & 1;
    if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
        return 0;
    }
    static const int kBitrates[5][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // 1, I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // 1, II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // 1, III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // 2, I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // 2, II/III
    };
    static const int kRates[4][3] = {
        {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    const bool mpeg1 = version == 3;
    const int table = mpeg1 ? 3 - layer : (layer == 3 ? 3 : 4);
    const int bitrate = kBitrates[table][bitrateIndex] * 1000;
    const int rate = kRates[version][rateIndex];
    if (layer == 3) {
        return (12 * bitrate / rate + padding) * 4;
    }
    const int factor = (layer == 1 && !mpeg1) ? 72 : 144;
    return factor * bitrate / rate + padding;
}

bool LooksLikeSound(const QByteArray& head, int64_t size) {
    if (head.size() >= 10 && head.startsWith("ID3") && Byte(head, 3) >= 2 && Byte(head, 3) <= 4 &&
        Byte(head, 4) != 0xFF) {
        for (qsizetype i = 6; i < 10; ++i) {
            if (Byte(head, i) >= 0x80) {
                return false;
            }
        }
        return true;
    }
    // A bare stream: one whole frame, and where the body goes on, a second frame header
    // right after it.
    const int length = MpegFrameLength(head, 0);
    if (length <= 0 || size < length) {
        return false;
    }
    if (size >= length + 4 && head.size() >= length + 4) {
        return MpegFrameLength(head, length) > 0;
    }
    return true;
}

bool LooksLikePicture(const QByteArray& head) {
    return head.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)) || head.startsWith("\xFF\xD8\xFF");
}

QSet<QString>& CheckedFiles() {
    static QSet<QString> files;
    return files;
}

QMutex& CheckedFilesMutex() {
    static QMutex mutex;
    return mutex;
}

}  // namespace

ContentKind ContentKindOf(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("mp3")) {
        return ContentKind::Sound;
    }
    if (suffix == QLatin1String("png") || suffix == QLatin1String("jpg") ||
        suffix == QLatin1String("jpeg")) {
        return ContentKind::Picture;
    }
    if (suffix == QLatin1String("cab")) {
        return ContentKind::Cabinet;
    }
    if (suffix == QLatin1String("swf")) {
        return ContentKind::Movie;
    }
    return ContentKind::Other;
}

int64_t MaxBytesOf(ContentKind kind) {
    const DownloadLimits limits = GetDownloadLimits();
    switch (kind) {
        case ContentKind::Sound:
            return limits.maxSoundBytes;
        case ContentKind::Picture:
            return limits.maxPictureBytes;
        case ContentKind::Cabinet:
            return limits.maxCabinetBytes;
        case ContentKind::Movie:
        case ContentKind::Other:
            break;
    }
    return limits.maxOtherBytes;
}

bool BodyLooksLike(ContentKind kind, const QByteArray& head, int64_t size) {
    switch (kind) {
        case ContentKind::Sound:
            return LooksLikeSound(head, size);
        case ContentKind::Picture:
            return LooksLikePicture(head);
        case ContentKind::Cabinet:
            return head.startsWith("MSCF");
        case ContentKind::Movie:
            // Uncompressed, zlib or LZMA movie, then the format version and the length.
            return head.size() >= 8 &&
                   (head.startsWith("FWS") || head.startsWith("CWS") || head.startsWith("ZWS"));
        case ContentKind::Other:
            break;
    }
    return true;
}

bool FileLooksRight(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const ContentKind kind = ContentKindOf(path);
    if (kind == ContentKind::Other) {
        return true;
    }
    return file.size() <= MaxBytesOf(kind) &&
           BodyLooksLike(kind, file.read(kHeadBytes), file.size());
}

bool UsableCachedFile(const QString& path) {
    {
        QMutexLocker lock(&CheckedFilesMutex());
        if (CheckedFiles().contains(path)) {
            if (QFileInfo::exists(path)) {
                return true;
            }
            CheckedFiles().remove(path);
            return false;
        }
    }
    if (!QFileInfo::exists(path)) {
        return false;
    }
    if (!FileLooksRight(path)) {
        DebugTrace(QStringLiteral("bad file in the cache, fetched again: %s"), path);
        QFile::remove(path);
        return false;
    }
    QMutexLocker lock(&CheckedFilesMutex());
    CheckedFiles().insert(path);
    return true;
}

int RemoveStaleDownloadFiles(const QString& folder, int minAgeSeconds, bool subfolders) {
    if (folder.isEmpty()) {
        return 0;
    }
    static const QRegularExpression kTempName(QStringLiteral("\\.[A-Za-z0-9]{6}\\.upd$"));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-minAgeSeconds);
    int removed = 0;
    QDirIterator it(folder, {QStringLiteral("*.upd")}, QDir::Files | QDir::Hidden,
                    subfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (kTempName.match(info.fileName()).hasMatch() && info.lastModified() <= before &&
            QFile::remove(info.filePath())) {
            ++removed;
        }
    }
    return removed;
}

void CleanCacheOnce() {
    static std::once_flag once;
    // A download of a running program writes at least every lowSpeedSeconds, so a file
    // untouched for two minutes belongs to no live transfer.
    std::call_once(once, [] {
        const int removed = RemoveStaleDownloadFiles(SoundRoot(), 120);
        if (removed > 0) {
            DebugTrace(QStringLiteral("removed %d unfinished downloads"), removed);
        }
    });
}

}  // namespace vobi
