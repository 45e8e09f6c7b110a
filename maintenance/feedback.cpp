#include "maintenance/feedback.h"

#include <QUrl>

namespace vobi {

QByteArray EscapeFeedbackText(const QString& text, int maxBytes) {
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > maxBytes) {
        qsizetype cut = maxBytes;
        // Step back over continuation bytes to the start of the cut character.
        while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        bytes.truncate(cut);
    }
    return bytes.toPercentEncoding("!'()*/:");
}

QString FeedbackRequestUrl(const QString& baseUrl, const QString& message, const QString& contact) {
    if (message.isEmpty()) {
        return {};
    }
    return baseUrl + QStringLiteral("/add.do?content=") +
           QString::fromLatin1(EscapeFeedbackText(message, kFeedbackMaxBytes)) +
           QStringLiteral("&phone=") +
           QString::fromLatin1(EscapeFeedbackText(contact, kContactMaxBytes)) +
           QStringLiteral("&product=vobi_pc");
}

bool FeedbackAccepted(const QString& reply) {
    return reply.startsWith(QLatin1String("501"));
}

}  // namespace vobi
