#pragma once

#include "tests/support/temp_folder.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

#include <map>
#include <memory>
#include <string>

namespace vobi::test {

// A raw TCP connection to `port` on the loopback address (for requests no HTTP client would
// send); the socket, or -1.
int ConnectLoopback(int port);

// A vobi-server process on a free loopback port with temporary data and content
// folders, started with the test hooks enabled; stopped when the object goes away.
class ServerProcess {
public:
    // `prepare` may fill the content folder before the server starts.
    explicit ServerProcess(const QStringList& extraArguments = {},
                           const std::function<void(const QString& contentDir)>& prepare = {});
    ~ServerProcess();

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    QString dataDir() const { return folder_.file(QStringLiteral("data")); }
    QString contentDir() const { return folder_.file(QStringLiteral("content")); }
    const TempFolder& folder() const { return folder_; }

    // Test hooks: a canned reply for a path (and action, "*" for any), the clock shift.
    bool SetReply(const std::string& path, const std::string& action, const std::string& body);
    bool ClearReplies();
    bool ShiftClock(long long seconds);

    // A GET of path + query (query already escaped); returns the body, status in `status`.
    std::string Get(const std::string& pathAndQuery, int* status = nullptr) const;
    // A signed GET to /interface/user (or another path) with the given query parameters
    // appended after t and m.
    std::string Signed(const std::string& query, const std::string& path = "/interface/user") const;

    QByteArray ReadDataFile(const QString& name) const;

private:
    TempFolder folder_;
    QProcess process_;
    int port_ = 0;
};

// The path of the server executable in the build folder.
QString ServerExecutable();

}  // namespace vobi::test
