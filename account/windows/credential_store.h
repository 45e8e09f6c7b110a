#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace vobi {

// Where remembered passwords are kept: the desktop's credential store (Secret Service via
// QtKeychain). Where no store is available, passwords are not remembered and the log says
// why. Calls are made on the UI thread; answers arrive there too.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // `done` receives the password, or nothing when none is remembered or the store is
    // unavailable.
    virtual void Read(const QString& user, std::function<void(std::optional<QString>)> done) = 0;
    virtual void Write(const QString& user, const QString& password) = 0;
    virtual void Remove(const QString& user) = 0;
};

// The desktop's store; the program keeps one and hands it to the login window.
std::unique_ptr<CredentialStore> CreateDesktopCredentialStore();

// Keeps passwords in memory only: for tests.
class MemoryCredentialStore : public CredentialStore {
public:
    void Read(const QString& user, std::function<void(std::optional<QString>)> done) override;
    void Write(const QString& user, const QString& password) override;
    void Remove(const QString& user) override;
    std::optional<QString> Get(const QString& user) const;

private:
    std::map<QString, QString> passwords_;
};

}  // namespace vobi
