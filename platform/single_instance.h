#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace vobi {

// One running copy per user (and per configuration folder). The first copy holds a lock on a
// file and listens on a local socket; a later copy finds the lock taken and asks the first
// one, through the socket, to show its main window. The lock is the kernel's (flock): it goes
// with the process however the process ends, so a copy that crashed never blocks a start, and
// taking it writes nothing to disk.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // `id` names the lock ("_KAPO_VOBI_RUN_MUTEX_"); the lock file lives in `folder`.
    SingleInstance(const QString& id, const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first copy; it then serves show requests until it ends.
    bool TryAcquire();

    // From a later copy: asks the first copy to show itself. True when it acknowledged.
    bool RequestShow(int timeoutMs = 2000);

signals:
    // The first copy received a show request.
    void showRequested();

private:
    void OnConnection();

    QString lockPath_;
    QString socketPath_;
    int lockFd_ = -1;
    QLocalServer* server_ = nullptr;
};

}  // namespace vobi
