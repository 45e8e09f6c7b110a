#include "account/windows/local_login.h"

#include "account/protocol.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace vobi {
namespace {

constexpr int kIterations = 60000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

QByteArray Derive(const QByteArray& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt,
                                              iterations, kHashBytes);
}

}  // namespace

QString LocalInfoPath(const QString& userName) {
    return UserDataPath(QStringLiteral("User\\") + userName + QStringLiteral("\\LocalInfo.dll"));
}

QString HashLocalPassword(const QString& password) {
    quint32 words[kSaltBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray salt(reinterpret_cast<const char*>(words), kSaltBytes);
    const QByteArray hash = Derive(password.toUtf8(), salt, kIterations);
    if (hash.isEmpty()) {
        return {};
    }
    return QStringLiteral("pbkdf2_sha256$%1$%2$%3")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

bool CheckLocalLogin(const QString& userName, const QString& password) {
    const QString path = LocalInfoPath(userName);
    if (!QFileInfo::exists(path)) {
        return false;
    }
    const QStringList parts = GetProfileString(path, userName, QStringLiteral("Pw")).split(u'$');
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2_sha256")) {
        return false;  // no record, or one in an older form: ask the service
    }
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    if (!ok || iterations < 1 || iterations > 10'000'000 || salt.isEmpty() ||
        expected.size() != kHashBytes) {
        return false;
    }
    const QByteArray actual = Derive(password.toUtf8(), salt, iterations);
    return actual.size() == kHashBytes &&
           protocol::ConstantTimeEqual(std::string_view(actual.constData(), kHashBytes),
                                       std::string_view(expected.constData(), kHashBytes));
}

bool WriteLocalLogin(const QString& userName, const QString& record) {
    const QString path = LocalInfoPath(userName);
    // The record opens the account without a connection: the owner alone may read it.
    return !record.isEmpty() && PreparePrivateFile(path) &&
           WriteProfileString(path, userName, QStringLiteral("Pw"), record);
}

}  // namespace vobi
