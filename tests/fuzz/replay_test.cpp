// Replays a fuzz target's corpus: every file of tests/fuzz/corpus/<target>/ is given to the
// target once, so an input that once made it fail stays a test. The program fuzz_<target>_replay
// finds its folder by its own name.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

QString CorpusFolder() {
    QString target = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    target.remove(0, int(sizeof "fuzz_") - 1);
    target.chop(int(sizeof "_replay") - 1);
    return qEnvironmentVariable("VOBI_SOURCE_DIR") + QStringLiteral("/tests/fuzz/corpus/") + target;
}

TEST(FuzzCorpus, EveryFileReplays) {
    const QDir corpus(CorpusFolder());
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "no corpus in " << corpus.path().toStdString();
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                               static_cast<size_t>(bytes.size()));
    }
    // The empty input too: every reader meets it.
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(""), 0);
}

}  // namespace
