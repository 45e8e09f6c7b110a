#pragma once

#include <QByteArray>
#include <QString>

namespace vobi {

// The feedback request of the help dialog.

constexpr int kFeedbackMaxBytes = 20480;
constexpr int kContactMaxBytes = 1024;

// UTF-8 bytes of `text`, cut on a character boundary to at most maxBytes, percent-escaped
// except for letters, digits and ! ' ( ) * - . / : _ ~ ("%" is escaped, so any text
// arrives as written).
QByteArray EscapeFeedbackText(const QString& text, int maxBytes);

// "/add.do?content=...&phone=...&product=vobi_pc" below the feedback service's base
// address; "" when the message is empty (nothing is sent then).
QString FeedbackRequestUrl(const QString& baseUrl, const QString& message, const QString& contact);

// The service stored the message: its reply begins with "501".
bool FeedbackAccepted(const QString& reply);

}  // namespace vobi
