/*
 * Maps socket names to file paths and opens a Unix-domain stream socket for the owner alone.
 * ListenOnPrivateSocket runs socket, bind, chmod and listen in that order and passes the
 * descriptor to the caller, who then owns it; on failure it closes the descriptor itself.
 */
#include "platform/private_socket.h"

#include <QDir>
#include <QFile>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vobi {

QString LocalSocketPath(const QString& name) {
    return name.startsWith(u'/') ? name : QDir::cleanPath(QDir::tempPath()) + u'/' + name;
}

int ListenOnPrivateSocket(const QString& path, QString* error) {
    const auto fail = [error](const char* step, int code) {
        if (error) {
            *error = QStringLiteral("%1: %2").arg(QLatin1StringView(step),
                                                  QString::fromLocal8Bit(std::strerror(code)));
        }
        return -1;
    };
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name has to leave room for the terminating zero that the cleared structure supplies; an
    // empty name is refused with the same code.
    if (name.isEmpty() || static_cast<size_t>(name.size()) >= sizeof(address.sun_path)) {
        return fail("socket path", ENAMETOOLONG);
    }
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return fail("socket", errno);
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // Saved first because close may overwrite errno. A failed bind created no file, so
        // whatever is at the path stays.
        const int code = errno;
        ::close(fd);
        return fail("bind", code);
    }
    // Owner-only before anyone can connect: connecting needs write access to the file, and
    // until listen() every connection is refused anyway.
    const char* step = nullptr;
    if (::chmod(name.constData(), S_IRUSR | S_IWUSR) != 0) {
        step = "chmod";
    } else if (::listen(fd, SOMAXCONN) != 0) {
        step = "listen";
    }
    if (step) {
        const int code = errno;
        ::unlink(name.constData());
        ::close(fd);
        return fail(step, code);
    }
    return fd;
}

}  // namespace vobi
