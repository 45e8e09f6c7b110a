#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace vobi {

// The registry roots the program keeps values under.
enum class RegistryRoot { CurrentUser, LocalMachine, ClassesRoot };

// A small typed key/value store standing in for the registry. Key paths and value names
// keep their registry spelling ("Software\\Vobi", "AppPath") and, as in the registry,
// compare case-insensitively; the empty value name is the key's default value. Values are
// text, 32-bit numbers or bytes. The store is one INI file (see profile.h) in the user's
// configuration folder, replaced atomically on every write. Safe from any thread. The
// program context keeps the program's store; stores on the same file see each other's writes.
class RegistryStore {
public:
    // file: the INI file; empty: "registry.ini" in ConfigFolder() (paths.h) at each use.
    explicit RegistryStore(QString file = {});

    void SetFile(const QString& file);
    QString File() const;

    std::optional<QString> ReadString(RegistryRoot root, const QString& key,
                                      const QString& name) const;
    std::optional<uint32_t> ReadDword(RegistryRoot root, const QString& key,
                                      const QString& name) const;
    std::optional<QByteArray> ReadBinary(RegistryRoot root, const QString& key,
                                         const QString& name) const;

    bool WriteString(RegistryRoot root, const QString& key, const QString& name,
                     const QString& value);
    bool WriteDword(RegistryRoot root, const QString& key, const QString& name, uint32_t value);
    bool WriteBinary(RegistryRoot root, const QString& key, const QString& name,
                     const QByteArray& value);

    bool DeleteValue(RegistryRoot root, const QString& key, const QString& name);
    // Deletes the key's own values (its subkeys are separate keys and stay).
    bool DeleteKey(RegistryRoot root, const QString& key);

private:
    std::optional<QString> ReadRaw(RegistryRoot root, const QString& key, const QString& name,
                                   const QString& type) const;
    bool WriteRaw(RegistryRoot root, const QString& key, const QString& name,
                  const QString& encoded);

    QString file_;
};

}  // namespace vobi
