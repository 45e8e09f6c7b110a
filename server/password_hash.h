#pragma once

#include <string>
#include <string_view>

namespace vobi::server {

// Salted slow password hashes: "pbkdf2_sha256$<iterations>$<salt hex>$<hash hex>".
std::string HashPassword(std::string_view password, int iterations);

// Constant-time comparison against a stored hash; false for a malformed record.
bool VerifyPassword(std::string_view password, std::string_view stored);

// Keyed digest (HMAC-SHA256 with a per-process random key) used to remember recently
// verified credentials in memory without keeping the password itself.
std::string CredentialDigest(std::string_view name, std::string_view password);

}  // namespace vobi::server
