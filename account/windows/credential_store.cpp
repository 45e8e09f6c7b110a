#include "account/windows/credential_store.h"

#include "platform/trace.h"

#include <qt6keychain/keychain.h>

#include <QTimer>

namespace vobi {
namespace {

constexpr auto kService = "LantorVobi";

class KeychainCredentialStore : public CredentialStore {
public:
    void Read(const QString& user, std::function<void(std::optional<QString>)> done) override {
        auto* job = new QKeychain::ReadPasswordJob(QLatin1String(kService));
        job->setAutoDelete(true);
        job->setKey(user);
        QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* j) {
            auto* read = static_cast<QKeychain::ReadPasswordJob*>(j);
            if (read->error() == QKeychain::NoError) {
                done(read->textData());
                return;
            }
            if (read->error() != QKeychain::EntryNotFound) {
                DebugTrace(QStringLiteral("credential store: %s"), read->errorString());
            }
            done(std::nullopt);
        });
        job->start();
    }

    void Write(const QString& user, const QString& password) override {
        auto* job = new QKeychain::WritePasswordJob(QLatin1String(kService));
        job->setAutoDelete(true);
        job->setKey(user);
        job->setTextData(password);
        QObject::connect(job, &QKeychain::Job::finished, [](QKeychain::Job* j) {
            if (j->error() != QKeychain::NoError) {
                AppendLog(QStringLiteral("password not remembered: no credential store (%s)"),
                          j->errorString());
            }
        });
        job->start();
    }

    void Remove(const QString& user) override {
        auto* job = new QKeychain::DeletePasswordJob(QLatin1String(kService));
        job->setAutoDelete(true);
        job->setKey(user);
        job->start();
    }
};

}  // namespace

std::unique_ptr<CredentialStore> CreateDesktopCredentialStore() {
    return std::make_unique<KeychainCredentialStore>();
}

void MemoryCredentialStore::Read(const QString& user,
                                 std::function<void(std::optional<QString>)> done) {
    // Answers later, as the desktop store does.
    const std::optional<QString> password = Get(user);
    QTimer::singleShot(0, [done, password] { done(password); });
}

void MemoryCredentialStore::Write(const QString& user, const QString& password) {
    passwords_[user] = password;
}

void MemoryCredentialStore::Remove(const QString& user) {
    passwords_.erase(user);
}

std::optional<QString> MemoryCredentialStore::Get(const QString& user) const {
    auto it = passwords_.find(user);
    return it == passwords_.end() ? std::nullopt : std::optional<QString>(it->second);
}

}  // namespace vobi
