#include "server/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <charconv>
#include <mutex>
#include <vector>

namespace vobi::server {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

std::string ToHex(const unsigned char* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        hex.push_back(digits[data[i] >> 4]);
        hex.push_back(digits[data[i] & 0x0F]);
    }
    return hex;
}

bool FromHex(std::string_view hex, std::vector<unsigned char>& out) {
    if (hex.size() % 2 != 0) {
        return false;
    }
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        auto [ptr, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        if (ec != std::errc() || ptr != hex.data() + i + 2) {
            return false;
        }
        out.push_back(static_cast<unsigned char>(value));
    }
    return true;
}

bool Derive(std::string_view password, const unsigned char* salt, std::size_t saltSize,
            int iterations, unsigned char* out, std::size_t outSize) {
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                             static_cast<int>(saltSize), iterations, EVP_sha256(),
                             static_cast<int>(outSize), out) == 1;
}

}  // namespace

std::string HashPassword(std::string_view password, int iterations) {
    unsigned char salt[kSaltBytes];
    if (RAND_bytes(salt, sizeof salt) != 1) {
        return {};
    }
    unsigned char hash[kHashBytes];
    if (!Derive(password, salt, sizeof salt, iterations, hash, sizeof hash)) {
        return {};
    }
    return "pbkdf2_sha256$" + std::to_string(iterations) + "$" + ToHex(salt, sizeof salt) + "$" +
           ToHex(hash, sizeof hash);
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
    const std::string_view prefix = "pbkdf2_sha256$";
    if (stored.substr(0, prefix.size()) != prefix) {
        return false;
    }
    stored.remove_prefix(prefix.size());
    const auto first = stored.find('$');
    const auto second = first == std::string_view::npos ? first : stored.find('$', first + 1);
    if (second == std::string_view::npos) {
        return false;
    }
    int iterations = 0;
    auto [ptr, ec] = std::from_chars(stored.data(), stored.data() + first, iterations);
    if (ec != std::errc() || ptr != stored.data() + first || iterations < 1 ||
        iterations > 10'000'000) {
        return false;
    }
    std::vector<unsigned char> salt;
    std::vector<unsigned char> expected;
    if (!FromHex(stored.substr(first + 1, second - first - 1), salt) ||
        !FromHex(stored.substr(second + 1), expected) || expected.empty() || expected.size() > 64) {
        return false;
    }
    std::vector<unsigned char> actual(expected.size());
    if (!Derive(password, salt.data(), salt.size(), iterations, actual.data(), actual.size())) {
        return false;
    }
    return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

std::string CredentialDigest(std::string_view name, std::string_view password) {
    static std::once_flag once;
    static unsigned char key[32];
    std::call_once(once, [] { RAND_bytes(key, sizeof key); });
    std::string message;
    message.reserve(name.size() + password.size() + 1);
    message.append(name);
    message.push_back('\0');
    message.append(password);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key, sizeof key, reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), digest, &length);
    OPENSSL_cleanse(message.data(), message.size());
    return ToHex(digest, length);
}

}  // namespace vobi::server
