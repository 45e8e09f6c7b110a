#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vobi::server {

// Signs the files the service hands out, so the program can check a setup program before it
// runs it: the detached Ed25519ph signature (64 bytes over the SHA-512 of the whole file),
// served as "<path>.sig". The key is a 32-byte seed kept as 64 hexadecimal characters in a
// file only its owner may read. Signatures are kept per file, size and change time.
class UpdateSigner {
public:
    // Reads the seed; false (with the reason) when the file is missing or malformed.
    bool LoadKey(const std::string& keyFile, std::string* error);
    bool HasKey() const { return loaded_; }

    // The signature of a file; nothing when the file cannot be read.
    std::optional<std::string> Sign(const std::filesystem::path& file);

private:
    bool loaded_ = false;
    unsigned char secretKey_[64] = {};

    struct Cached {
        std::uintmax_t size;
        std::int64_t changed;
        std::string signature;
    };
    std::mutex mutex_;
    std::map<std::string, Cached> cache_;
};

}  // namespace vobi::server
