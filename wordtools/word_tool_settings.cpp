#include "wordtools/word_tool_settings.h"

#include "platform/profile.h"

#include <QUrl>

namespace vobi {

WordToolSettings LoadWordToolSettings(const QString& configPath) {
    WordToolSettings settings;
    if (configPath.isEmpty()) {
        return settings;
    }
    const ProfileSnapshot ini(configPath);
    const QString section = QStringLiteral("WordTools");
    const auto read = [&](const char* key, QString& value) {
        const QString text = ini.GetString(section, QLatin1String(key));
        if (!text.isEmpty()) {
            value = text;
        }
    };
    read("ShareSina", settings.shareSina);
    read("ShareQQ", settings.shareQQ);
    read("TranslateKey", settings.translateKey);
    read("OnlineCheckUrl", settings.onlineCheckUrl);
    return settings;
}

QString ShareAddress(const QString& address, const QString& text) {
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(text));
    static const QString placeholder = QStringLiteral("{title}");
    if (address.contains(placeholder)) {
        QString result = address;
        result.replace(placeholder, encoded);
        return result;
    }
    const QChar joiner = address.contains(u'?') ? u'&' : u'?';
    return address + joiner + QStringLiteral("title=") + encoded;
}

}  // namespace vobi
