// The INI reader: section list, sections and keys of a file from bytes, then a write
// followed by a read of the key it wrote.

#include "platform/profile.h"
#include "tests/fuzz/fuzz_support.h"

#include <QDir>

namespace {

// Stores the input as an INI file, reads it through a snapshot and through the functions that take
// a file name, and requires both ways to list the same sections. It then writes a piece of the
// same input back under a section and key found in the file, or under "main" and "key" when it
// offers none. PlainAscii and the quote test decide whether the value read back must equal the one
// written.
bool PlainAscii(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vobi;
    const QString file = QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("fuzz.ini"));
    if (!fuzz::WriteInput(file, data, size)) {
        return 0;
    }
    const ProfileSnapshot snapshot(file);
    const QStringList sections = snapshot.GetSectionNames();
    const QString firstSection = sections.value(0, QStringLiteral("main"));
    QString firstKey = QStringLiteral("key");
    // At most eight sections of eight entries are read, which bounds the work when an input holds
    // thousands of them.
    for (const QString& section : sections.mid(0, 8)) {
        const auto entries = snapshot.GetSection(section);
        for (const auto& [key, value] : entries.mid(0, 8)) {
            snapshot.GetString(section, key);
            snapshot.GetInt(section, key, 7);
            ParseProfileInt(value, -1);
        }
        if (section == firstSection && !entries.isEmpty()) {
            firstKey = entries.first().first;
        }
    }
    VOBI_FUZZ_CHECK(GetProfileSectionNames(file) == sections, file);
    GetProfileString(file, firstSection, firstKey);
    GetProfileSection(file, firstSection);

    // The value written is a piece of the input; a successful write must read back.
    const QString value =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))
            .left(40)
            .trimmed();
    if (!WriteProfileString(file, firstSection, firstKey, value)) {
        return 0;
    }
    // A value in matching quotes, such as 'ab', is not compared. The size test comes first because
    // front() and back() need a character; a lone quote has size 1 and is still compared.
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                        value.back() == value.front();
    if (PlainAscii(firstSection) && PlainAscii(firstKey) && PlainAscii(value) && !quoted) {
        // With "?" as the default, a key that was lost does not pass for an empty value.
        const QString back = GetProfileString(file, firstSection, firstKey, QStringLiteral("?"));
        VOBI_FUZZ_CHECK(
            back == value,
            QStringLiteral("[%1] %2 = %3, read %4").arg(firstSection, firstKey, value, back));
    }
    return 0;
}
