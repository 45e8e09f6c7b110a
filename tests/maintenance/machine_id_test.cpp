#include "maintenance/machine_id.h"
#include "platform/registry.h"
#include "tests/support/temp_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace vobi {
namespace {

QString Md5(const QByteArray& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

// A sysfs tree of a small machine: a loop device, a disk with a serial, the loopback, a
// virtual bridge and a network card.
class FakeSysfs : public ::testing::Test {
protected:
    void SetUp() override {
        root = sysfs.path();
        sysfs.write(QStringLiteral("block/loop0/size"), "0\n");
        sysfs.write(QStringLiteral("block/loop0/serial"), "LOOPSERIAL\n");
        sysfs.write(QStringLiteral("block/sda/device/serial"), "  WD-12345ABCDEF     \n");
        sysfs.write(QStringLiteral("class/net/lo/address"), "00:00:00:00:00:00\n");
        sysfs.write(QStringLiteral("class/net/br0/address"), "02:42:ac:11:00:01\n");
        sysfs.write(QStringLiteral("class/net/enp3s0/address"), "a4:bb:6d:01:02:0f\n");
        sysfs.write(QStringLiteral("class/net/enp3s0/device/vendor"), "0x8086\n");
    }
    test::TempFolder sysfs;
    QString root;
};

TEST_F(FakeSysfs, DiskSerialKeepsLeadingBlanksAndDropsTrailingOnes) {
    EXPECT_EQ(ReadDiskSerial(root), QStringLiteral("  WD-12345ABCDEF"));
    // A serial longer than 20 characters is cut before the trailing blanks go.
    sysfs.write(QStringLiteral("block/sda/device/serial"), "ABCDEFGHIJKLMNOPQRST-UVWXYZ\n");
    EXPECT_EQ(ReadDiskSerial(root), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
}

TEST_F(FakeSysfs, VirtioDiskSerialAndNoDisk) {
    QDir(root + QStringLiteral("/block/sda")).removeRecursively();
    sysfs.write(QStringLiteral("block/vda/serial"), "virtio-7");
    EXPECT_EQ(ReadDiskSerial(root), QStringLiteral("virtio-7"));
    QDir(root + QStringLiteral("/block/vda")).removeRecursively();
    EXPECT_EQ(ReadDiskSerial(root), QString());
}

TEST_F(FakeSysfs, AdapterIsTheFirstDeviceBackedInterfaceInUpperCase) {
    EXPECT_EQ(ReadAdapterAddress(root), QStringLiteral("A4BB6D01020F"));
    // Without a device-backed interface the first other one in name order counts.
    QDir(root + QStringLiteral("/class/net/enp3s0")).removeRecursively();
    EXPECT_EQ(ReadAdapterAddress(root), QStringLiteral("0242AC110001"));
    sysfs.write(QStringLiteral("class/net/br0/address"), "not an address\n");
    EXPECT_EQ(ReadAdapterAddress(root), QString());
}

TEST_F(FakeSysfs, FirmwareChecksumHashesTheReadableDmiFields) {
    EXPECT_EQ(ReadFirmwareChecksum(root), QString());
    sysfs.write(QStringLiteral("class/dmi/id/bios_vendor"), "SeaBIOS\n");
    sysfs.write(QStringLiteral("class/dmi/id/board_name"), "Board\n");
    QByteArray block = "SeaBIOS\nBoard\n";
    block.append(QByteArray(4096 - block.size(), '\0'));
    const QString expected = QStringLiteral("%1%2")
                                 .arg(Crc32(block.mid(0, 2048)), 4, 16, QLatin1Char('0'))
                                 .arg(Crc32(block.mid(1024, 2048)), 4, 16, QLatin1Char('0'))
                                 .toUpper();
    EXPECT_EQ(ReadFirmwareChecksum(root), expected);
    // Known CRC-32 value of the IEEE polynomial.
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
}

TEST_F(FakeSysfs, IdentityKeepsEmptyPartsBetweenTheColons) {
    EXPECT_EQ(ComputeIdentity(root), Md5("  WD-12345ABCDEF:A4BB6D01020F:"));
    EXPECT_EQ(IdentityFromReadings({}, {}, {}), Md5("::"));
    EXPECT_EQ(ComputeIdentity(sysfs.file(QStringLiteral("nothing"))), Md5("::"));
    EXPECT_EQ(IdentityFromReadings(QStringLiteral("D"), {}, QStringLiteral("F")), Md5("D::F"));
}

TEST_F(FakeSysfs, IdentityIsStoredOnFirstUseAndReadAfterwards) {
    RegistryStore registry(sysfs.file(QStringLiteral("registry.ini")));
    const QString first = MachineIdentity(registry, root);
    EXPECT_EQ(first.size(), 32);
    EXPECT_EQ(registry.ReadString(RegistryRoot::CurrentUser, QStringLiteral("Software\\Vobi"),
                                  QStringLiteral("machineId")),
              first);
    // A changed machine keeps the stored identity.
    sysfs.write(QStringLiteral("block/sda/device/serial"), "OTHER\n");
    EXPECT_EQ(MachineIdentity(registry, root), first);
}

}  // namespace
}  // namespace vobi
