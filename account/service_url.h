#pragma once

#include <QString>
#include <QStringList>

namespace vobi {

// The services the program talks to. Each has a base address ("http://host:port", no
// trailing slash) to which the request paths are appended.
enum class ServiceKind {
    Account,      // "/interface/user", web pages
    Sms,          // "/interface/sms"
    Sync,         // "/Mivo/..."
    Statistics,   // install, daily use and update reports
    Update,       // version files, setup program, push message file
    Resource,     // sounds, pictures, lessons, voice packs, home-page package
    Feedback,     // "/add.do"
    Translation,  // "/openapi.do"
};

constexpr int kDefaultServicePort = 28080;

// The base address of a service: the address given with SetServiceUrlOverride (the
// "--service-url" option), else the environment variable VOBI_SERVICE_URL, else the
// address configured for that service with SetServiceBaseUrl, else the companion service
// on this machine, "http://127.0.0.1:28080".
QString ServiceBaseUrl(ServiceKind kind);

// The value of "--service-url URL" or "--service-url=URL" in a command line, or empty.
QString ServiceUrlFromArguments(const QStringList& arguments);

// One address for every service (empty clears it). Call at start-up.
void SetServiceUrlOverride(const QString& baseUrl);

// The configured address of one service (empty clears it).
void SetServiceBaseUrl(ServiceKind kind, const QString& baseUrl);

}  // namespace vobi
