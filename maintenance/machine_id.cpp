#include "maintenance/machine_id.h"

#include "platform/registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace vobi {
namespace {

constexpr int kSerialLength = 20;
constexpr int kFirmwareBlock = 4096;

QByteArray ReadSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.read(4096);
}

bool IsDiskName(const QString& name) {
    static const char* const kSkipped[] = {"loop", "ram", "zram", "dm-", "md", "sr", "fd", "nbd"};
    for (const char* prefix : kSkipped) {
        if (name.startsWith(QLatin1String(prefix))) {
            return false;
        }
    }
    return true;
}

}  // namespace

quint32 Crc32(const QByteArray& bytes) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc = table[(crc ^ static_cast<quint8>(byte)) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

QString ReadDiskSerial(const QString& sysfsRoot) {
    const QDir block(sysfsRoot + QStringLiteral("/block"));
    for (const QString& name : block.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!IsDiskName(name)) {
            continue;
        }
        for (const char* file : {"/device/serial", "/serial"}) {
            const QString path = block.filePath(name) + QLatin1String(file);
            if (!QFileInfo::exists(path)) {
                continue;
            }
            QString serial;
            for (const char c : ReadSmallFile(path)) {
                if (c < 0x20 || c > 0x7E || serial.size() == kSerialLength) {
                    break;
                }
                serial.append(QLatin1Char(c));
            }
            while (serial.endsWith(u' ')) {
                serial.chop(1);
            }
            return serial;
        }
    }
    return {};
}

QString ReadAdapterAddress(const QString& sysfsRoot) {
    const QDir net(sysfsRoot + QStringLiteral("/class/net"));
    QStringList withDevice;
    QStringList others;
    // Entries of class/net are symbolic links to the interfaces' folders.
    for (const QString& name :
         net.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        if (name == QLatin1String("lo")) {
            continue;
        }
        (QFileInfo::exists(net.filePath(name) + QStringLiteral("/device")) ? withDevice : others)
            .append(name);
    }
    for (const QString& name : withDevice + others) {
        const QByteArray text =
            ReadSmallFile(net.filePath(name) + QStringLiteral("/address")).trimmed();
        const QList<QByteArray> parts = text.split(':');
        if (parts.size() != 6) {
            continue;
        }
        QString address;
        bool valid = true;
        bool allZero = true;
        for (const QByteArray& part : parts) {
            bool ok = false;
            const uint value = part.toUInt(&ok, 16);
            if (!ok || part.size() != 2 || value > 0xFF) {
                valid = false;
                break;
            }
            allZero = allZero && value == 0;
            address += QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
        }
        if (valid && !allZero) {
            return address;
        }
    }
    return {};
}

QString ReadFirmwareChecksum(const QString& sysfsRoot) {
    static const char* const kFields[] = {"bios_vendor",  "bios_version", "bios_date", "sys_vendor",
                                          "product_name", "board_vendor", "board_name"};
    QByteArray block;
    bool any = false;
    for (const char* field : kFields) {
        QFile file(sysfsRoot + QStringLiteral("/class/dmi/id/") + QLatin1String(field));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        any = true;
        block += file.read(kFirmwareBlock);
    }
    if (!any) {
        return {};
    }
    block = block.left(kFirmwareBlock);
    block.append(QByteArray(kFirmwareBlock - block.size(), '\0'));
    const quint32 first = Crc32(block.mid(0, 2048));
    const quint32 second = Crc32(block.mid(1024, 2048));
    return QStringLiteral("%1%2")
        .arg(first, 4, 16, QLatin1Char('0'))
        .arg(second, 4, 16, QLatin1Char('0'))
        .toUpper();
}

QString IdentityFromReadings(const QString& disk, const QString& adapter, const QString& firmware) {
    const QString text = disk + u':' + adapter + u':' + firmware;
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex());
}

QString ComputeIdentity(const QString& sysfsRoot) {
    return IdentityFromReadings(ReadDiskSerial(sysfsRoot), ReadAdapterAddress(sysfsRoot),
                                ReadFirmwareChecksum(sysfsRoot));
}

QString MachineIdentity(RegistryStore& registry, const QString& sysfsRoot) {
    const QString key = QStringLiteral("Software\\Vobi");
    const QString name = QStringLiteral("machineId");
    if (auto stored = registry.ReadString(RegistryRoot::CurrentUser, key, name)) {
        return *stored;
    }
    const QString identity = ComputeIdentity(sysfsRoot);
    registry.WriteString(RegistryRoot::CurrentUser, key, name, identity);
    return identity;
}

}  // namespace vobi
