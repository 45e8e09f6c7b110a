#include "platform/registry.h"

#include "platform/paths.h"
#include "platform/profile.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <mutex>

namespace vobi {
namespace {

std::mutex g_fileMutex;

QString SectionFor(RegistryRoot root, const QString& key) {
    QString path = key;
    path.replace(u'/', u'\\');
    while (path.endsWith(u'\\')) {
        path.chop(1);
    }
    while (path.startsWith(u'\\')) {
        path.remove(0, 1);
    }
    switch (root) {
        case RegistryRoot::CurrentUser:
            return QStringLiteral("HKEY_CURRENT_USER\\") + path;
        case RegistryRoot::LocalMachine:
            return QStringLiteral("HKEY_LOCAL_MACHINE\\") + path;
        case RegistryRoot::ClassesRoot:
            return QStringLiteral("HKEY_CLASSES_ROOT\\") + path;
    }
    return path;
}

// Value names may hold any character; the INI key is their percent-encoding ("@" for the
// default value, which no encoding produces).
QString KeyFor(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("@");
    }
    return QString::fromLatin1(QUrl::toPercentEncoding(name, QByteArray(), "=;[]"));
}

QString Encode(const QString& type, const QByteArray& payload) {
    return type + u':' + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(payload)));
}

}  // namespace

RegistryStore::RegistryStore(QString file) : file_(std::move(file)) {}

void RegistryStore::SetFile(const QString& file) {
    std::lock_guard lock(g_fileMutex);
    file_ = file;
}

QString RegistryStore::File() const {
    std::lock_guard lock(g_fileMutex);
    if (!file_.isEmpty()) {
        return file_;
    }
    const QString config = ConfigFolder();
    return config.isEmpty() ? QString() : config + QStringLiteral("/registry.ini");
}

std::optional<QString> RegistryStore::ReadRaw(RegistryRoot root, const QString& key,
                                              const QString& name, const QString& type) const {
    const QString file = File();
    if (file.isEmpty()) {
        return std::nullopt;
    }
    const QString marker = QStringLiteral("\x01missing");
    QString raw = GetProfileString(file, SectionFor(root, key), KeyFor(name), marker);
    if (raw == marker || !raw.startsWith(type + u':')) {
        return std::nullopt;
    }
    return raw.mid(type.size() + 1);
}

bool RegistryStore::WriteRaw(RegistryRoot root, const QString& key, const QString& name,
                             const QString& encoded) {
    const QString file = File();
    if (file.isEmpty() || key.contains(u']')) {
        return false;
    }
    // Values include the user's phone number: the owner alone may read the file.
    if (!PreparePrivateFile(file)) {
        return false;
    }
    return WriteProfileString(file, SectionFor(root, key), KeyFor(name), encoded);
}

std::optional<QString> RegistryStore::ReadString(RegistryRoot root, const QString& key,
                                                 const QString& name) const {
    auto raw = ReadRaw(root, key, name, QStringLiteral("sz"));
    if (!raw) {
        return std::nullopt;
    }
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw->toLatin1()));
}

std::optional<uint32_t> RegistryStore::ReadDword(RegistryRoot root, const QString& key,
                                                 const QString& name) const {
    auto raw = ReadRaw(root, key, name, QStringLiteral("dword"));
    if (!raw) {
        return std::nullopt;
    }
    bool ok = false;
    uint32_t value = raw->toUInt(&ok);
    return ok ? std::optional<uint32_t>(value) : std::nullopt;
}

std::optional<QByteArray> RegistryStore::ReadBinary(RegistryRoot root, const QString& key,
                                                    const QString& name) const {
    auto raw = ReadRaw(root, key, name, QStringLiteral("hex"));
    if (!raw) {
        return std::nullopt;
    }
    return QByteArray::fromHex(raw->toLatin1());
}

bool RegistryStore::WriteString(RegistryRoot root, const QString& key, const QString& name,
                                const QString& value) {
    return WriteRaw(root, key, name, Encode(QStringLiteral("sz"), value.toUtf8()));
}

bool RegistryStore::WriteDword(RegistryRoot root, const QString& key, const QString& name,
                               uint32_t value) {
    return WriteRaw(root, key, name, QStringLiteral("dword:") + QString::number(value));
}

bool RegistryStore::WriteBinary(RegistryRoot root, const QString& key, const QString& name,
                                const QByteArray& value) {
    return WriteRaw(root, key, name, QStringLiteral("hex:") + QString::fromLatin1(value.toHex()));
}

bool RegistryStore::DeleteValue(RegistryRoot root, const QString& key, const QString& name) {
    const QString file = File();
    return !file.isEmpty() && DeleteProfileKey(file, SectionFor(root, key), KeyFor(name));
}

bool RegistryStore::DeleteKey(RegistryRoot root, const QString& key) {
    const QString file = File();
    return !file.isEmpty() && DeleteProfileSection(file, SectionFor(root, key));
}

}  // namespace vobi
