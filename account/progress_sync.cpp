#include "account/progress_sync.h"

#include "account/account_client.h"
#include "account/http_text.h"
#include "account/service_url.h"
#include "platform/trace.h"

#include <QDir>
#include <QFile>

#include <curl/curl.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace vobi {

namespace {
constexpr int kConnectTimeoutMs = 20000;
constexpr long kUploadTimeoutMs = 120000;
constexpr qsizetype kMaxUploadReply = 1023;
// A reply is a few bytes; a body past this is no reply of the service and is not read on.
constexpr qsizetype kMaxUploadReplyBody = 64 * 1024;

size_t KeepReply(char* data, size_t size, size_t count, void* user) {
    auto* reply = static_cast<QByteArray*>(user);
    const size_t bytes = size * count;
    if (reply->size() + static_cast<qsizetype>(bytes) > kMaxUploadReplyBody) {
        return CURL_WRITEFUNC_ERROR;
    }
    reply->append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

int AbortWhenCancelled(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return TransferCancelled() ? 1 : 0;
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
}  // namespace

int SyncReplyCode(const QString& reply) {
    const qsizetype key = reply.indexOf(QLatin1String("code"));
    if (key < 0 || key + 7 >= reply.size()) {
        return -1;
    }
    const QChar c = reply.at(key + 7);
    return c.isDigit() ? c.digitValue() : -1;
}

QString SyncReplyTime(const QString& reply) {
    const qsizetype key = reply.indexOf(QLatin1String("time"));
    if (key < 0) {
        return {};
    }
    const qsizetype start = key + 7;
    const qsizetype end = reply.indexOf(u'}', start);
    if (end < 0 || end - 1 < start) {
        return {};
    }
    return reply.mid(start, end - 1 - start);
}

bool CopyDatabase(const QString& source, const QString& target) {
    QFile::remove(target);
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY,
                              nullptr) == SQLITE_OK &&
              sqlite3_open_v2(QFile::encodeName(target).constData(), &to,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
        ok = backup != nullptr;
        if (backup) {
            // Busy or locked: a writer holds the database; the copy tries again shortly.
            int step = SQLITE_OK;
            for (int tries = 0; tries < 50; ++tries) {
                step = sqlite3_backup_step(backup, -1);
                if (step != SQLITE_BUSY && step != SQLITE_LOCKED) {
                    break;
                }
                sqlite3_sleep(20);
            }
            ok = step == SQLITE_DONE;
            ok = sqlite3_backup_finish(backup) == SQLITE_OK && ok;
        }
    }
    sqlite3_close(from);
    sqlite3_close(to);
    if (!ok) {
        DebugTrace(QStringLiteral("hard-word copy failed: %s"), source);
        QFile::remove(target);
    }
    return ok;
}

CProgressSync::CProgressSync(QString baseUrl, int timeoutMs)
    : baseUrl_(std::move(baseUrl)), timeoutMs_(timeoutMs) {}

void CProgressSync::Prepare(const ProgressSnapshot& snapshot) {
    // The hard-word upload is a libcurl transfer; its windows prepare on the UI thread.
    InitHttpLibrary();
    snapshot_ = snapshot;
    const QString user = EscapeQueryValue(snapshot.userId);
    firstUrl_ = QStringLiteral("uploadSme.do?userId=%1&bookId=%2&smeId=%3")
                    .arg(user)
                    .arg(snapshot.bookId)
                    .arg(EscapeQueryValue(snapshot.smeId));
    secondUrl_ =
        QStringLiteral("saveProcess.do?userId=%1&beiUnit=%2").arg(user).arg(snapshot.beiUnit);
}

QString CProgressSync::hardWordUrl() const {
    return QStringLiteral("uploadNewWordFile.do?userId=%1").arg(EscapeQueryValue(snapshot_.userId));
}

bool CProgressSync::UploadProgress(QString* time) {
    const QString base =
        (baseUrl_.isEmpty() ? ServiceBaseUrl(ServiceKind::Sync) : baseUrl_) + "/Mivo/";
    const HttpTextResult first =
        FetchText(base + firstUrl_, timeoutMs_ > 0 ? timeoutMs_ : kConnectTimeoutMs);
    if (!first.ok() || SyncReplyCode(first.body) != 1) {
        AppendLog(QStringLiteral("上传进度失败:code!=1"));
        return false;
    }
    if (time) {
        *time = SyncReplyTime(first.body);
    }
    const HttpTextResult second =
        FetchText(base + secondUrl_, timeoutMs_ > 0 ? timeoutMs_ : kConnectTimeoutMs);
    if (second.ok() && SyncReplyCode(second.body) == 1) {
        AppendLog(QStringLiteral("上传进度成功"));
        return true;
    }
    AppendLog(QStringLiteral("上传进度失败:网络异常"));
    return false;
}

bool CProgressSync::UploadHardWords() {
    const QString copy = QDir(snapshot_.copyFolder).filePath(QStringLiteral("MyWord.db"));
    if (!CopyDatabase(snapshot_.hardWordDb, copy) || !QFile::exists(copy)) {
        return false;
    }
    const QString base =
        (baseUrl_.isEmpty() ? ServiceBaseUrl(ServiceKind::Sync) : baseUrl_) + "/Mivo/";
    const QByteArray url = (base + hardWordUrl()).toUtf8();
    const QByteArray file = QFile::encodeName(copy);

    bool ok = false;
    bool transportFailed = true;
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (curl) {
        std::unique_ptr<curl_mime, CurlDeleter> mime(curl_mime_init(curl.get()));
        curl_mimepart* part = mime ? curl_mime_addpart(mime.get()) : nullptr;
        if (part && curl_mime_name(part, "userId") == CURLE_OK &&
            curl_mime_filedata(part, file.constData()) == CURLE_OK &&
            curl_mime_filename(part, "MyWord.db") == CURLE_OK &&
            curl_mime_type(part, "application/octet-stream") == CURLE_OK) {
            QByteArray reply;
            curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
            curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "");
            curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, mime.get());
            curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, KeepReply);
            curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
            const long connectMs = timeoutMs_ > 0 ? timeoutMs_ : kConnectTimeoutMs;
            curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, connectMs);
            curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS,
                             timeoutMs_ > 0 ? static_cast<long>(timeoutMs_) : kUploadTimeoutMs);
            // A service that stops reading or answering ends the upload as a stall does,
            // and the request's owner can abort it.
            curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME,
                             std::max(1L, (connectMs + 999) / 1000));
            curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, AbortWhenCancelled);
            if (curl_easy_perform(curl.get()) == CURLE_OK) {
                transportFailed = false;
                long status = 0;
                curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
                ok = status == 200 &&
                     SyncReplyCode(QString::fromUtf8(reply.left(kMaxUploadReply))) == 1;
            }
        }
    }
    QFile::remove(copy);
    if (transportFailed) {
        AppendLog(QStringLiteral("上传生词本失败:远程服务器未开启"));
    } else if (ok) {
        AppendLog(QStringLiteral("上传生词本成功"));
    }
    return ok;
}

}  // namespace vobi
