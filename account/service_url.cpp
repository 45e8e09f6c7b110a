#include "account/service_url.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

namespace vobi {

namespace {

QMutex g_mutex;
QString g_override;
QMap<ServiceKind, QString> g_configured;

QString Normalized(QString url) {
    url = url.trimmed();
    while (url.endsWith(QLatin1Char('/'))) {
        url.chop(1);
    }
    return url;
}

}  // namespace

QString ServiceBaseUrl(ServiceKind kind) {
    QMutexLocker lock(&g_mutex);
    if (!g_override.isEmpty()) {
        return g_override;
    }
    const QString fromEnvironment = Normalized(qEnvironmentVariable("VOBI_SERVICE_URL"));
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    const QString configured = g_configured.value(kind);
    if (!configured.isEmpty()) {
        return configured;
    }
    return QStringLiteral("http://127.0.0.1:%1").arg(kDefaultServicePort);
}

QString ServiceUrlFromArguments(const QStringList& arguments) {
    const QString option = QStringLiteral("--service-url");
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == option && i + 1 < arguments.size()) {
            return Normalized(arguments[i + 1]);
        }
        if (arguments[i].startsWith(option + QLatin1Char('='))) {
            return Normalized(arguments[i].mid(option.size() + 1));
        }
    }
    return {};
}

void SetServiceUrlOverride(const QString& baseUrl) {
    QMutexLocker lock(&g_mutex);
    g_override = Normalized(baseUrl);
}

void SetServiceBaseUrl(ServiceKind kind, const QString& baseUrl) {
    QMutexLocker lock(&g_mutex);
    const QString url = Normalized(baseUrl);
    if (url.isEmpty()) {
        g_configured.remove(kind);
    } else {
        g_configured.insert(kind, url);
    }
}

}  // namespace vobi
