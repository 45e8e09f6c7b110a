#include "maintenance/signature.h"
#include "tests/support/temp_folder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vobi {
namespace {

QByteArray Seed(char fill) {
    return QByteArray(kSeedBytes, fill);
}

TEST(Signature, SignedFileVerifiesAndEveryChangeIsRefused) {
    test::TempFolder folder;
    const QString file = folder.write(QStringLiteral("setup.bin"), QByteArray(200000, 'x'));
    const QByteArray key = PublicKeyFromSeed(Seed(1));
    const QByteArray signature = SignFile(file, Seed(1));
    ASSERT_EQ(signature.size(), kSignatureBytes);
    QString error;
    EXPECT_TRUE(VerifyFileSignature(file, signature, key, &error)) << error.toStdString();

    // One changed byte of the file.
    QByteArray tampered(200000, 'x');
    tampered[150000] = 'y';
    const QString changed = folder.write(QStringLiteral("changed.bin"), tampered);
    EXPECT_FALSE(VerifyFileSignature(changed, signature, key, &error));
    // A signature of another key, a changed signature, none at all, a wrong-length key.
    EXPECT_FALSE(VerifyFileSignature(file, SignFile(file, Seed(2)), key));
    QByteArray bent = signature;
    bent[3] = static_cast<char>(bent[3] ^ 1);
    EXPECT_FALSE(VerifyFileSignature(file, bent, key));
    EXPECT_FALSE(VerifyFileSignature(file, {}, key, &error));
    EXPECT_EQ(error, QStringLiteral("no valid signature"));
    EXPECT_FALSE(VerifyFileSignature(file, signature, key.left(31)));
    EXPECT_FALSE(VerifyFileSignature(folder.file(QStringLiteral("missing")), signature, key));
}

TEST(Signature, SignatureFileBesideTheProgram) {
    test::TempFolder folder;
    const QString file = folder.write(QStringLiteral("VobiSetupU.exe"), "package bytes");
    const QByteArray key = PublicKeyFromSeed(Seed(7));
    const QString sig = folder.write(QStringLiteral("VobiSetupU.exe.sig"), SignFile(file, Seed(7)));
    EXPECT_TRUE(VerifyFileSignatureFile(file, sig, key));
    // A signature file with trailing bytes, or none, is refused.
    folder.write(QStringLiteral("long.sig"), SignFile(file, Seed(7)) + "\n");
    EXPECT_FALSE(VerifyFileSignatureFile(file, folder.file(QStringLiteral("long.sig")), key));
    EXPECT_FALSE(VerifyFileSignatureFile(file, folder.file(QStringLiteral("none.sig")), key));
    // An empty file has a signature of its own.
    const QString empty = folder.write(QStringLiteral("empty"), {});
    EXPECT_TRUE(VerifyFileSignature(empty, SignFile(empty, Seed(7)), key));
    EXPECT_FALSE(VerifyFileSignature(empty, SignFile(file, Seed(7)), key));
}

TEST(Signature, ProgramKeyIsTheBuildsDevelopmentKey) {
    QFile keyFile(QStringLiteral(VOBI_DEV_SIGNING_KEY));
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const QByteArray seed = QByteArray::fromHex(keyFile.readAll().trimmed());
    EXPECT_EQ(UpdatePublicKey(), PublicKeyFromSeed(seed));
}

}  // namespace
}  // namespace vobi
