/*
 * Turns a seed file into an Ed25519 key pair and produces detached signatures of files, read in
 * blocks so that memory use stays the same for any file size. Sign returns nothing until LoadKey
 * has succeeded. The mutex guards only the signature cache, not the hashing, so two threads may
 * compute the same file's signature at once and the later one overwrites the cache entry.
 */
#include "server/update_signing.h"

#include <sodium.h>

#include <fstream>
#include <vector>

namespace vobi::server {

bool UpdateSigner::LoadKey(const std::string& keyFile, std::string* error) {
    if (sodium_init() < 0) {
        *error = "the signature library cannot start";
        return false;
    }
    std::ifstream in(keyFile);
    std::string hex;
    unsigned char seed[crypto_sign_SEEDBYTES];
    std::size_t length = 0;
    // The extraction skips leading white space and stops at the next, so a trailing newline does
    // not count towards the length. The length is checked first, then the conversion rejects any
    // character that is not a hexadecimal digit.
    if (!(in >> hex) || hex.size() != 2 * crypto_sign_SEEDBYTES ||
        sodium_hex2bin(seed, sizeof seed, hex.c_str(), hex.size(), nullptr, &length, nullptr) !=
            0 ||
        length != sizeof seed) {
        *error = "no signing key in " + keyFile;
        return false;
    }
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_seed_keypair(publicKey, secretKey_, seed);
    sodium_memzero(seed, sizeof seed);
    loaded_ = true;
    return true;
}

std::optional<std::string> UpdateSigner::Sign(const std::filesystem::path& file) {
    if (!loaded_) {
        return std::nullopt;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    const auto changed = std::filesystem::last_write_time(file, ec).time_since_epoch().count();
    if (ec) {
        return std::nullopt;
    }
    {
        const std::lock_guard lock(mutex_);
        const auto it = cache_.find(file.string());
        if (it != cache_.end() && it->second.size == size && it->second.changed == changed) {
            return it->second.signature;
        }
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    crypto_sign_state state;
    crypto_sign_init(&state);
    std::vector<char> buffer(64 * 1024);
    // The last read usually comes up short and fails the stream, yet its bytes count: 70000 bytes
    // arrive as 65536 and then 4464.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = in.gcount();
        if (got > 0) {
            crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                               static_cast<unsigned long long>(got));
        }
    }
    // Reaching the end also sets the fail bit, so only bad() tells a read error from a normal
    // finish.
    if (in.bad()) {
        return std::nullopt;
    }
    std::string signature(crypto_sign_BYTES, '\0');
    crypto_sign_final_create(&state, reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             secretKey_);
    const std::lock_guard lock(mutex_);
    cache_[file.string()] = {size, changed, signature};
    return signature;
}

}  // namespace vobi::server
