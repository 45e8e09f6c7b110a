#include "platform/trace.h"

#include "platform/codepage.h"
#include "platform/paths.h"

#include <QTime>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <mutex>

namespace vobi {

Q_LOGGING_CATEGORY(lcTrace, "vobi.trace")

namespace {

constexpr qsizetype kMessageChars = 511;
constexpr qsizetype kLogLineBytes = 528;
constexpr qsizetype kErrorLineBytes = 256;

std::mutex g_logMutex;
QString g_logFile;

// Appends bytes under an exclusive lock; the file is created when missing.
bool AppendBytes(const QString& file, const QByteArray& bytes) {
    const QByteArray path = file.toLocal8Bit();
    int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    ::flock(fd, LOCK_EX);
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        data += n;
        left -= n;
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
    return ok;
}

}  // namespace

QByteArray AnsiPrefix(const QString& text, qsizetype maxBytes) {
    QByteArray bytes = ToAnsi(text);
    if (bytes.size() <= maxBytes) {
        return bytes;
    }
    // Shrink by characters so that no multi-byte character is cut in half.
    qsizetype lo = 0;
    qsizetype hi = text.size();
    while (lo < hi) {
        qsizetype mid = (lo + hi + 1) / 2;
        if (ToAnsi(text.left(mid)).size() <= maxBytes) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return ToAnsi(text.left(lo));
}

void DebugTrace(const QString& message) {
    qCDebug(lcTrace).noquote() << message.left(kMessageChars);
}

void SetLogFile(const QString& path) {
    std::lock_guard lock(g_logMutex);
    g_logFile = path;
}

QString LogFile() {
    std::lock_guard lock(g_logMutex);
    if (g_logFile.isEmpty() && !AppDataFolder().isEmpty()) {
        return UserDataPath(QStringLiteral("ftlog.log"));
    }
    return g_logFile;
}

void AppendLog(const QString& message) {
    const QString file = LogFile();
    if (file.isEmpty()) {
        return;
    }
    const QByteArray stamp = QTime::currentTime().toString(QStringLiteral("HH:mm:ss-")).toLatin1();
    QByteArray line =
        stamp + AnsiPrefix(message.left(kMessageChars), kLogLineBytes - stamp.size() - 2);
    line += "\r\n";
    AppendBytes(file, line);
}

bool AppendErrorLine(const QString& logFile, const QString& message) {
    QByteArray line = AnsiPrefix(message.left(kErrorLineBytes), kErrorLineBytes - 2);
    line += "\r\n";
    return AppendBytes(logFile, line);
}

}  // namespace vobi
