// Replays a fuzz target's corpus: every file of tests/fuzz/corpus/<target>/ is given to the
// target once, so an input that once made it fail stays a test. The program fuzz_<target>_replay
// finds its folder by its own name.

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The target's name: the program is fuzz_<target>_replay.
std::string TargetName() {
    std::string name = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    const std::string prefix = "fuzz_";
    const std::string suffix = "_replay";
    if (name.rfind(prefix, 0) == 0) {
        name.erase(0, prefix.size());
    }
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        name.resize(name.size() - suffix.size());
    }
    return name;
}

class CorpusReplay : public ::testing::Test {
public:
    explicit CorpusReplay(std::string target) : target_(std::move(target)) {}

    void TestBody() override {
        const QDir corpus(qEnvironmentVariable("VOBI_SOURCE_DIR") +
                          QStringLiteral("/tests/fuzz/corpus/") + QString::fromStdString(target_));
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

private:
    std::string target_;
};

// Registered under the target's name (FuzzCorpus.ini, FuzzCorpus.cab, ...), so that the
// replays of all targets have names of their own.
[[maybe_unused]] const bool registered = [] {
    const std::string target = TargetName();
    ::testing::RegisterTest("FuzzCorpus", target.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                            [target]() -> ::testing::Test* { return new CorpusReplay(target); });
    return true;
}();

}  // namespace
