#pragma once

#include <QString>

namespace vobi {

// The file of the local socket `name`, as QLocalSocket finds it: a name without a leading
// slash lives in the temporary folder.
QString LocalSocketPath(const QString& name);

// Binds a local (Unix-domain) socket at `path` that only this user can connect to and starts
// listening on it. Returns the listening descriptor (close-on-exec), for
// `QLocalServer::listen(qintptr)`, or -1 with `error` set; nothing is left at `path` then.
//
// The socket file is made owner-only before the socket listens, and a connection needs a
// listening socket, so no other user can connect even for an instant. This is what
// QLocalServer's UserAccessOption guarantees as well, without the temporary folder that
// option makes and removes at every listen (a directory removal, up to a millisecond on a
// journaling file system). Whatever is at `path` already is the caller's to clear.
int ListenOnPrivateSocket(const QString& path, QString* error = nullptr);

}  // namespace vobi
