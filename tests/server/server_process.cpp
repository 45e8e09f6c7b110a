#include "tests/server/server_process.h"

#include "account/protocol.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include <ctime>

namespace vobi::test {

int ConnectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QString ServerExecutable() {
    return qEnvironmentVariable("VOBI_BINARY_DIR") + QStringLiteral("/bin/vobi-server");
}

ServerProcess::ServerProcess(const QStringList& extraArguments,
                             const std::function<void(const QString&)>& prepare) {
    QDir().mkpath(contentDir());
    if (prepare) {
        prepare(contentDir());
    }
    QStringList arguments = {
        QStringLiteral("--port"),        QStringLiteral("0"),
        QStringLiteral("--data-dir"),    dataDir(),
        QStringLiteral("--content-dir"), contentDir(),
        QStringLiteral("--test-admin"),  QStringLiteral("--password-iterations"),
        QStringLiteral("1000")};
    arguments += extraArguments;
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(ServerExecutable(), arguments);
    if (!process_.waitForStarted(5000)) {
        return;
    }
    QByteArray output;
    while (!output.contains('\n') && process_.waitForReadyRead(5000)) {
        output += process_.readAllStandardOutput();
    }
    const QByteArray prefix = "listening on 127.0.0.1:";
    const qsizetype at = output.indexOf(prefix);
    if (at >= 0) {
        port_ = output.mid(at + prefix.size()).trimmed().toInt();
    }
}

ServerProcess::~ServerProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
}

bool ServerProcess::SetReply(const std::string& path, const std::string& action,
                             const std::string& body) {
    httplib::Client client("127.0.0.1", port_);
    const auto res = client.Post(("/__test/reply?path=" + path + "&action=" + action).c_str(), body,
                                 "text/plain");
    return res && res->status == 200;
}

bool ServerProcess::ClearReplies() {
    httplib::Client client("127.0.0.1", port_);
    const auto res = client.Post("/__test/clear", "", "text/plain");
    return res && res->status == 200;
}

bool ServerProcess::ShiftClock(long long seconds) {
    httplib::Client client("127.0.0.1", port_);
    const auto res =
        client.Post(("/__test/clock?shift=" + std::to_string(seconds)).c_str(), "", "text/plain");
    return res && res->status == 200;
}

std::string ServerProcess::Get(const std::string& pathAndQuery, int* status) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(20, 0);
    const auto res = client.Get(pathAndQuery.c_str());
    if (status != nullptr) {
        *status = res ? res->status : -1;
    }
    return res ? res->body : std::string("<no reply>");
}

std::string ServerProcess::Signed(const std::string& query, const std::string& path) const {
    const std::string t = protocol::MakeStamp(std::time(nullptr));
    const std::string m = protocol::MakeSignature(t, protocol::CurrentSignatureParams());
    return Get(path + "?t=" + t + "&m=" + m + "&" + query);
}

QByteArray ServerProcess::ReadDataFile(const QString& name) const {
    QFile file(QDir(dataDir()).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace vobi::test
