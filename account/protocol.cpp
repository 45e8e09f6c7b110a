#include "account/protocol.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace vobi::protocol {

namespace {

std::mutex g_paramsMutex;
SignatureParams g_params;

const char kHexDigits[] = "0123456789abcdef";
const char kGroupAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Length in bytes of the UTF-8 sequence that starts at text[i], or 0 when malformed.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = (codePoint << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values beyond the Unicode range are malformed.
    static const std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kMinimum[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return length;
}

bool IsAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

void AppendRandomGroup(std::string& out) {
    // 62 does not divide 256: draw bytes and drop those that would bias the choice.
    int added = 0;
    while (added < 4) {
        quint32 words[4];
        QRandomGenerator::system()->fillRange(words);
        unsigned char bytes[sizeof words];
        std::memcpy(bytes, words, sizeof words);
        for (unsigned char b : bytes) {
            if (added == 4) {
                break;
            }
            if (b < 248) {  // 248 = 4 * 62
                out.push_back(kGroupAlphabet[b % 62]);
                ++added;
            }
        }
    }
}

}  // namespace

SignatureParams CurrentSignatureParams() {
    std::lock_guard lock(g_paramsMutex);
    return g_params;
}

void SetSignatureParams(const SignatureParams& params) {
    if (!ValidSignatureParams(params)) {
        return;
    }
    std::lock_guard lock(g_paramsMutex);
    g_params = params;
}

bool ValidSignatureParams(const SignatureParams& params) {
    return params.firstStart >= 0 && params.firstLength >= 1 &&
           params.firstStart + params.firstLength <= 32 && params.secondStart >= 0 &&
           params.secondStart + kSignatureLength <= 32;
}

std::string Md5Hex(std::string_view data) {
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(QByteArrayView(data.data(), static_cast<qsizetype>(data.size())));
    const QByteArray digest = md5.result();
    std::string hex;
    hex.reserve(static_cast<std::size_t>(digest.size()) * 2);
    for (const char c : digest) {
        const auto b = static_cast<unsigned char>(c);
        hex.push_back(kHexDigits[b >> 4]);
        hex.push_back(kHexDigits[b & 0x0F]);
    }
    return hex;
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Every byte is compared: how long this takes tells nothing about where they differ.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

std::string MakeStamp(std::time_t now) {
    const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(now & 0xFFFFFFFF));
    return std::to_string(low);
}

std::string MakeSignature(std::string_view stamp, const SignatureParams& params) {
    // atoi-like reading: a stamp that is not a number counts as 0.
    std::int64_t value = 0;
    std::from_chars(stamp.data(), stamp.data() + stamp.size(), value);
    const std::string first = Md5Hex(std::to_string(value + params.addend));
    const std::string second =
        Md5Hex(std::string_view(first).substr(params.firstStart, params.firstLength));
    return second.substr(params.secondStart, kSignatureLength);
}

StampCheck CheckStamp(std::string_view stamp, std::string_view signature, std::time_t now,
                      int maxSkewSeconds, const SignatureParams& params) {
    if (stamp.empty() || signature.empty()) {
        return StampCheck::Missing;
    }
    std::int64_t value = 0;
    std::size_t start = stamp.front() == '-' ? 1 : 0;
    if (stamp.size() > 11 || start == stamp.size()) {
        return StampCheck::Malformed;
    }
    for (std::size_t i = start; i < stamp.size(); ++i) {
        if (stamp[i] < '0' || stamp[i] > '9') {
            return StampCheck::Malformed;
        }
    }
    std::from_chars(stamp.data(), stamp.data() + stamp.size(), value);
    // The stamp carries the low 32 bits of the time; compare it with ours the same way.
    const auto ours = static_cast<std::int64_t>(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(now & 0xFFFFFFFF)));
    if (std::llabs(ours - value) > maxSkewSeconds) {
        return StampCheck::Stale;
    }
    const std::string expected = MakeSignature(stamp, params);
    if (!ConstantTimeEqual(signature, expected)) {
        return StampCheck::BadSignature;
    }
    return StampCheck::Ok;
}

std::string ScramblePassword(std::string_view utf8Password) {
    std::string out;
    if (utf8Password.empty()) {
        return out;
    }
    out.reserve(utf8Password.size() * 5 + 4);
    std::size_t i = 0;
    while (i < utf8Password.size()) {
        std::size_t length = Utf8SequenceLength(utf8Password, i);
        if (length == 0) {
            length = 1;  // a stray byte travels as it is
        }
        AppendRandomGroup(out);
        out.append(utf8Password.substr(i, length));
        i += length;
    }
    AppendRandomGroup(out);
    return out;
}

std::optional<std::string> UnscramblePassword(std::string_view scrambled) {
    std::string password;
    if (scrambled.empty()) {
        return password;
    }
    std::size_t i = 0;
    for (;;) {
        if (i + 4 > scrambled.size()) {
            return std::nullopt;
        }
        for (std::size_t k = 0; k < 4; ++k) {
            if (!IsAlnum(static_cast<unsigned char>(scrambled[i + k]))) {
                return std::nullopt;
            }
        }
        i += 4;
        if (i == scrambled.size()) {
            break;
        }
        const std::size_t length = Utf8SequenceLength(scrambled, i);
        if (length == 0) {
            return std::nullopt;
        }
        password.append(scrambled.substr(i, length));
        i += length;
    }
    if (password.empty()) {
        return std::nullopt;  // a lone group is not a scrambled password
    }
    return password;
}

std::string EscapeQueryBytes(std::string_view utf8, bool escapePercent, std::size_t maxLength) {
    std::string out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        const bool keep = IsAlnum(c) || c == '!' || c == '\'' || c == '(' || c == ')' || c == '*' ||
                          c == '-' || c == '.' || c == '/' || c == ':' || c == '_' || c == '~' ||
                          (c == '%' && !escapePercent);
        if (keep) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHexDigits[c >> 4]);
            out.push_back(kHexDigits[c & 0x0F]);
        }
        if (out.size() > maxLength) {
            return {};
        }
    }
    return out;
}

std::string UnescapeQueryBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace vobi::protocol
