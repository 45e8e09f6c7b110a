#include "platform/codepage.h"

#include <iconv.h>

#include <QStringView>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>

namespace vobi {
namespace {

std::mutex g_mutex;
QByteArray g_codePage = "GBK";
bool g_keepsAscii = true;  // KeepsAscii(g_codePage)
constexpr const char* kUtf16 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-16LE" : "UTF-16BE";

// The conversion descriptors of this thread, opened once per pair of encodings: opening
// one loads and looks up the conversion modules, which costs far more than converting a
// line of an INI file. A descriptor is never used by two threads at once.
class Converters {
public:
    Converters() = default;
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;
    ~Converters() {
        for (const Entry& e : entries_) {
            iconv_close(e.cd);
        }
    }
    // The descriptor in its initial state, or (iconv_t)-1.
    iconv_t Get(const QByteArray& to, const QByteArray& from) {
        for (const Entry& e : entries_) {
            if (e.to == to && e.from == from) {
                iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
                return e.cd;
            }
        }
        iconv_t cd = iconv_open(to.constData(), from.constData());
        if (cd != reinterpret_cast<iconv_t>(-1)) {
            entries_.push_back({to, from, cd});
        }
        return cd;
    }

private:
    struct Entry {
        QByteArray to;
        QByteArray from;
        iconv_t cd;
    };
    std::vector<Entry> entries_;
};

thread_local Converters t_converters;

// Runs iconv over the whole input. On a sequence that cannot be converted, writes
// `replacement` (already in the target encoding) and skips `skipUnit` input bytes.
QByteArray Convert(const QByteArray& to, const QByteArray& from, const QByteArray& input,
                   const QByteArray& replacement, size_t skipUnit) {
    QByteArray out;
    if (input.isEmpty()) {
        return out;
    }
    iconv_t cd = t_converters.Get(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return out;
    }
    out.resize(input.size() * 2 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    size_t written = 0;
    while (inLeft > 0) {
        char* dst = out.data() + written;
        size_t outLeft = static_cast<size_t>(out.size()) - written;
        size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
        written = static_cast<size_t>(dst - out.data());
        if (rc != static_cast<size_t>(-1)) {
            break;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: an unconvertible or truncated sequence.
        if (static_cast<size_t>(out.size()) - written < static_cast<size_t>(replacement.size())) {
            out.resize(out.size() * 2 + replacement.size());
        }
        memcpy(out.data() + written, replacement.constData(), replacement.size());
        written += replacement.size();
        size_t skip = std::min(skipUnit, inLeft);
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush any shift state.
    char* dst = out.data() + written;
    size_t outLeft = static_cast<size_t>(out.size()) - written;
    iconv(cd, nullptr, nullptr, &dst, &outLeft);
    written = static_cast<size_t>(dst - out.data());
    out.resize(static_cast<qsizetype>(written));
    return out;
}

QByteArray CurrentCodePage(bool* keepsAscii = nullptr) {
    std::lock_guard lock(g_mutex);
    if (keepsAscii) {
        *keepsAscii = g_keepsAscii;
    }
    return g_codePage;
}

// True for code pages in which every byte below 0x80 stands for that ASCII character alone
// (multi-byte sequences start at 0x81 or above): text in ASCII then converts byte for byte,
// without opening a conversion (the first one loads the code page's module).
bool KeepsAscii(const QByteArray& codePage) {
    static const char* const kAsciiCodePages[] = {"GBK",   "CP936", "GB2312", "GB18030", "BIG5",
                                                  "CP950", "UTF-8", "UTF8",   "CP1252"};
    return std::any_of(
        std::begin(kAsciiCodePages), std::end(kAsciiCodePages),
        [&codePage](const char* name) { return codePage.compare(name, Qt::CaseInsensitive) == 0; });
}

bool IsAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool IsAscii(const QByteArray& bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

QByteArray AnsiCodePage() {
    return CurrentCodePage();
}

bool SetAnsiCodePage(const QByteArray& name) {
    if (name.isEmpty()) {
        return false;
    }
    iconv_t cd = iconv_open(name.constData(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    iconv_close(cd);
    std::lock_guard lock(g_mutex);
    g_codePage = name;
    g_keepsAscii = KeepsAscii(name);
    return true;
}

QByteArray ToAnsi(const QString& text) {
    bool keepsAscii = false;
    const QByteArray codePage = CurrentCodePage(&keepsAscii);
    if (keepsAscii && IsAscii(text)) {
        return text.toLatin1();
    }
    // UTF-16 input: skip one code unit (2 bytes) past anything unconvertible.
    QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return Convert(codePage, kUtf16, utf16, "?", 2);
}

QString FromAnsi(const QByteArray& bytes) {
    bool keepsAscii = false;
    const QByteArray codePage = CurrentCodePage(&keepsAscii);
    if (keepsAscii && IsAscii(bytes)) {
        return QString::fromLatin1(bytes);
    }
    QByteArray utf8 = Convert("UTF-8", codePage, bytes, "\xEF\xBF\xBD", 1);
    return QString::fromUtf8(utf8);
}

}  // namespace vobi
