#pragma once

// Helpers shared by the fuzz targets. A target must behave the same in the libFuzzer
// program and in the replay test, so it gets its folders and its application from here.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace vobi::fuzz {

// A private folder for the process (removed at exit), for targets that read files.
QString ScratchFolder();

// Writes the input to `path` (replacing it); false when it cannot be written.
bool WriteInput(const QString& path, const uint8_t* data, size_t size);

// A QApplication on the offscreen platform, made once (the replay test has one already).
void EnsureApplication();

// Ends the process with a message: a broken property the sanitizers cannot see.
[[noreturn]] void Fail(const char* what, const QString& detail = {});

inline QByteArray Bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

}  // namespace vobi::fuzz

#define VOBI_FUZZ_CHECK(condition, detail)                           \
    do {                                                             \
        if (!(condition)) {                                          \
            ::vobi::fuzz::Fail("check failed: " #condition, detail); \
        }                                                            \
    } while (0)
