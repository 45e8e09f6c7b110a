#pragma once

// Pieces of the account protocol that the program and the companion service share: the
// request time stamp and its signature, the password scrambling and the query escaping.
// Standard C++ apart from the MD5 digest and the secure random source, which come from Qt
// Core (the service links Qt Core for them and nothing else of Qt).

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace vobi::protocol {

// The constants of the request signature. Both sides must use the same values; the
// defaults are what the program and the service use unless configured otherwise.
struct SignatureParams {
    std::int64_t addend = 20130917;
    int firstStart = 4;    // window of the first digest text that is hashed again
    int firstLength = 21;  // 1..32 - firstStart
    int secondStart = 6;   // start of the 24 characters of the second digest text
};

constexpr int kSignatureLength = 24;

// Where the signature parameters come from: the process-wide values, which start as the
// defaults and can be replaced at start-up (configuration, command line).
SignatureParams CurrentSignatureParams();
void SetSignatureParams(const SignatureParams& params);
// False when a window would leave its digest text.
bool ValidSignatureParams(const SignatureParams& params);

// 32 lowercase hexadecimal characters.
std::string Md5Hex(std::string_view data);

// True when both texts are the same bytes; the time taken depends on their length alone.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

// The time stamp: whole seconds since 1970 (low 32 bits, signed), in decimal.
std::string MakeStamp(std::time_t now);

// The 24-character signature of a time stamp. An empty or non-numeric stamp is read as 0.
std::string MakeSignature(std::string_view stamp, const SignatureParams& params);

enum class StampCheck { Ok, Missing, Malformed, Stale, BadSignature };

// Checks a request's t and m against the service's clock: t must be a plain decimal
// number within maxSkewSeconds of now and m its signature.
StampCheck CheckStamp(std::string_view stamp, std::string_view signature, std::time_t now,
                      int maxSkewSeconds, const SignatureParams& params);

// Puts four random letters or digits before each character of a UTF-8 password and after
// the last one: n characters give 5n+4 characters; an empty password stays empty.
// Characters are Unicode code points. The groups come from the system's secure random
// source.
std::string ScramblePassword(std::string_view utf8Password);

// The reverse: nullopt when the text does not have the scrambled shape.
std::optional<std::string> UnscramblePassword(std::string_view scrambled);

// Percent-escapes UTF-8 bytes for a query value: A-Z a-z 0-9 ! ' ( ) * - . / : _ ~ stay
// as they are, and "%" too unless escapePercent is set; every other byte becomes "%xx"
// (lowercase). A result longer than maxLength characters gives an empty text.
std::string EscapeQueryBytes(std::string_view utf8, bool escapePercent = false,
                             std::size_t maxLength = 1023);

// Decodes %xx sequences (a "%" not followed by two hexadecimal digits stays as it is);
// "+" is kept.
std::string UnescapeQueryBytes(std::string_view text);

// True when every byte sequence is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace vobi::protocol
