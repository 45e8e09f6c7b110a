#include "platform/single_instance.h"

#include "platform/private_socket.h"
#include "platform/trace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vobi {
namespace {

constexpr char kShowRequest[] = "show\n";
constexpr char kShowAck[] = "ok\n";

}  // namespace

SingleInstance::SingleInstance(const QString& id, const QString& folder, QObject* parent)
    : QObject(parent) {
    lockPath_ = QDir(folder).absoluteFilePath(id + QStringLiteral(".lock"));
    // Socket names must stay short; derive one from the lock's path.
    const QByteArray hash =
        QCryptographicHash::hash(lockPath_.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    socketPath_ = LocalSocketPath(QStringLiteral("vobi-") + QString::fromLatin1(hash));
}

SingleInstance::~SingleInstance() {
    if (lockFd_ >= 0) {
        ::close(lockFd_);
    }
}

bool SingleInstance::TryAcquire() {
    if (lockFd_ < 0) {
        const int fd =
            ::open(QFile::encodeName(lockPath_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Without a lock file there is no telling whether another copy runs: this one runs.
            DebugTrace(QStringLiteral("cannot open the lock file %1: %2")
                           .arg(lockPath_, QString::fromLocal8Bit(std::strerror(errno))));
        } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) {
                return false;
            }
            DebugTrace(QStringLiteral("cannot lock %1: %2")
                           .arg(lockPath_, QString::fromLocal8Bit(std::strerror(error))));
        } else {
            lockFd_ = fd;
        }
    }
    // A socket left at the path by a copy that crashed goes: this copy holds the lock.
    ::unlink(QFile::encodeName(socketPath_).constData());
    QString error;
    const int fd = ListenOnPrivateSocket(socketPath_, &error);
    if (fd < 0) {
        // Still the first copy: later copies start as well instead of showing this one.
        DebugTrace(QStringLiteral("cannot listen on %1: %2").arg(socketPath_, error));
        return true;
    }
    server_ = new QLocalServer(this);
    server_->listen(fd);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
    return true;
}

void SingleInstance::OnConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                return;
            }
            const QByteArray line = socket->readLine();
            if (line == kShowRequest) {
                socket->write(kShowAck);
                socket->flush();
                emit showRequested();
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::RequestShow(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            return false;
        }
    }
    return socket.readLine() == kShowAck;
}

}  // namespace vobi
