/*
 * Reads and writes INI files line by line, so that comments, blank lines and the order of entries
 * survive a change. Parse turns the bytes into a Document, FindSection and FindKey locate
 * positions in it, and Save joins the lines again and replaces the file by a rename. The free
 * readers load the file on each call, while a ProfileSnapshot loads it once and answers from that
 * copy. Writers hold g_writeMutex from Load through Save, so that two threads cannot lose each
 * other's changes; readers need no lock, because the rename shows them a whole file.
 */
#include "platform/profile.h"

#include "platform/codepage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <mutex>
#include <optional>
#include <vector>

namespace vobi {
namespace {

// Serialises read-modify-write cycles within the process.
std::mutex g_writeMutex;

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

struct Line {
    QString text;    // without its line ending
    QString ending;  // "\r\n", "\n" or "" (last line without ending)
};

struct Document {
    std::vector<Line> lines;
    // Set by the byte order mark alone. Save then writes the mark back; without it the text goes
    // through FromAnsi and ToAnsi.
    bool utf8 = false;
    // The ending for lines that are added; existing lines keep their own.
    QString defaultEnding = QStringLiteral("\r\n");
};

Document Parse(const QByteArray& raw) {
    Document doc;
    QByteArray bytes = raw;
    if (bytes.startsWith(kUtf8Bom)) {
        doc.utf8 = true;
        bytes.remove(0, kUtf8Bom.size());
    }
    const QString text = doc.utf8 ? QString::fromUtf8(bytes) : FromAnsi(bytes);
    qsizetype pos = 0;
    bool sawLf = false;
    bool sawCrLf = false;
    // A final line break adds no empty line: "a\nb" and "a\nb\n" both give two lines, and only the
    // ending of the second differs.
    while (pos < text.size()) {
        qsizetype nl = text.indexOf(u'\n', pos);
        Line line;
        if (nl < 0) {
            line.text = text.mid(pos);
            pos = text.size();
        } else {
            qsizetype end = nl;
            // The first test keeps an empty line from looking before its own start, which at
            // offset 0 would be index -1.
            if (end > pos && text[end - 1] == u'\r') {
                --end;
                line.ending = QStringLiteral("\r\n");
                sawCrLf = true;
            } else {
                line.ending = QStringLiteral("\n");
                sawLf = true;
            }
            line.text = text.mid(pos, end - pos);
            pos = nl + 1;
        }
        doc.lines.push_back(std::move(line));
    }
    // Only a file whose breaks are all bare "\n" gets that default; mixed files and files without
    // a break stay with "\r\n".
    if (sawLf && !sawCrLf) {
        doc.defaultEnding = QStringLiteral("\n");
    }
    return doc;
}

std::optional<Document> Load(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        // Differs from an empty file, which gives a Document without lines.
        return std::nullopt;
    }
    return Parse(f.readAll());
}

// The section name of a "[name]" line, or nullopt when the line is no section header.
std::optional<QString> SectionName(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(u'[')) {
        return std::nullopt;
    }
    qsizetype close = t.indexOf(u']');
    if (close < 0) {
        return std::nullopt;
    }
    // Text after the first "]" is ignored: "[ a ] x" names the section "a". A line such as "[a" is
    // no header and is read as a key.
    return t.mid(1, close - 1).trimmed();
}

bool IsComment(const QString& line) {
    const QString t = line.trimmed();
    // Only ";" starts a comment; a line with "#" in front counts as a key.
    return t.startsWith(u';');
}

// Splits "key = value" into trimmed parts; a line without "=" is a key with no value.
std::pair<QString, QString> SplitKey(const QString& line) {
    // The first "=" splits, so "a=b=c" is the key "a" with the value "b=c".
    qsizetype eq = line.indexOf(u'=');
    if (eq < 0) {
        return {line.trimmed(), QString()};
    }
    QString value = line.mid(eq + 1).trimmed();
    // Removes one matching pair of quotes, which lets a stored value keep spaces at its edges. The
    // size test leaves a single quote character alone, as it would otherwise match itself.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        value = value.mid(1, value.size() - 2);
    }
    return {line.left(eq).trimmed(), value};
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Range [begin, end) of the lines belonging to the first section named `section`
// (begin is the header line), or nullopt.
std::optional<std::pair<size_t, size_t>> FindSection(const Document& doc, const QString& section) {
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        auto name = SectionName(doc.lines[i].text);
        if (!name || !SameName(*name, section)) {
            continue;
        }
        size_t end = i + 1;
        while (end < doc.lines.size() && !SectionName(doc.lines[end].text)) {
            ++end;
        }
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

std::optional<size_t> FindKey(const Document& doc, std::pair<size_t, size_t> range,
                              const QString& key) {
    // Starts after the header line. With duplicate keys the first one counts, for reading and for
    // replacing alike.
    for (size_t i = range.first + 1; i < range.second; ++i) {
        const QString& text = doc.lines[i].text;
        if (text.trimmed().isEmpty() || IsComment(text)) {
            continue;
        }
        if (SameName(SplitKey(text).first, key)) {
            return i;
        }
    }
    return std::nullopt;
}

// The line of `key` in `section`.
std::optional<size_t> FindEntry(const Document& doc, const QString& section, const QString& key) {
    auto range = FindSection(doc, section);
    return range ? FindKey(doc, *range, key) : std::nullopt;
}

// A temporary file of a write older than this belongs to no live writer: a write takes
// milliseconds.
constexpr int kStaleTempSeconds = 60;

// Files whose temporary files were looked for in this run; guarded by g_writeMutex.
QSet<QString>& SweptFiles() {
    static QSet<QString> files;
    return files;
}

// Writes a temporary file next to the target and renames it over the target: a crash at
// any moment leaves either the old or the new file, never a mix. The data is not forced to
// disk before the rename (that costs milliseconds on every key); on ext4 a rename that
// replaces a file flushes the new data first, which covers a power loss too.
bool Save(const QString& file, const Document& doc) {
    QString text;
    for (const Line& line : doc.lines) {
        text += line.text;
        text += line.ending;
    }
    const QByteArray bytes = doc.utf8 ? kUtf8Bom + text.toUtf8() : ToAnsi(text);
    // The folder is searched once per file and run, not at every key written, for leftovers of a
    // process that died during a write.
    if (!SweptFiles().contains(file)) {
        SweptFiles().insert(file);
        RemoveStaleProfileFiles(file, kStaleTempSeconds);
    }
    // In the target's folder because rename cannot cross file systems. The six X become random
    // characters, the pattern by which RemoveStaleProfileFiles knows these files.
    QTemporaryFile temp(file + QStringLiteral(".XXXXXX"));
    if (!temp.open()) {
        return false;
    }
    // Checked before the rename, so a full disk ends here with the old file untouched, and the
    // destructor of the temporary file removes the partial one.
    if (temp.write(bytes) != bytes.size() || !temp.flush()) {
        return false;
    }
    QFileDevice::Permissions permissions = QFile::permissions(file);
    // Empty permissions mean that there is no file yet, so a new one gets 0644. Otherwise the old
    // permissions are carried over, since the temporary file starts out as owner-only and would
    // pass that on.
    if (permissions == QFileDevice::Permissions()) {
        permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                      QFileDevice::ReadOther;
    }
    temp.setPermissions(permissions);
    // The system call replaces an existing target in one step; QFile::rename refuses when the
    // target exists.
    if (::rename(QFile::encodeName(temp.fileName()).constData(),
                 QFile::encodeName(file).constData()) != 0) {
        return false;
    }
    // The temporary name is gone after the rename, so nothing is left to remove. Up to here
    // automatic removal cleans up after each failed return.
    temp.setAutoRemove(false);
    return true;
}

// A line break would split one entry into two lines, and the forbidden character would end the
// name early: a key "a=b" would read back as "a".
bool ValidName(const QString& name, QChar forbidden) {
    return !name.trimmed().isEmpty() && !name.contains(u'\n') && !name.contains(u'\r') &&
           !name.contains(forbidden);
}

bool ValidEntry(const QString& section, const QString& key, const QString& value) {
    // A key line that starts like a section header or a comment would not read back as a key.
    const QString trimmedKey = key.trimmed();
    return ValidName(section, u']') && ValidName(key, u'=') && !trimmedKey.startsWith(u'[') &&
           !trimmedKey.startsWith(u';') && !value.contains(u'\n') && !value.contains(u'\r');
}

// Makes sure the last line ends with a line break before lines are appended after it.
void TerminateLastLine(Document& doc) {
    if (!doc.lines.empty() && doc.lines.back().ending.isEmpty()) {
        doc.lines.back().ending = doc.defaultEnding;
    }
}

}  // namespace

int RemoveStaleProfileFiles(const QString& file, int minAgeSeconds) {
    const QFileInfo info(file);
    const QString prefix = info.fileName() + u'.';
    const QDir folder = info.absoluteDir();
    // The age limit spares the temporary file of another process that is writing at this moment.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-minAgeSeconds);
    int removed = 0;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // The name must be the file's name, a dot and exactly six ASCII letters or digits:
        // x.ini.aB3dE9 qualifies, x.ini.bak fails on its length.
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix)) {
            continue;
        }
        bool random = true;
        for (qsizetype i = prefix.size(); i < name.size(); ++i) {
            const char16_t c = name[i].unicode();
            random = random && ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
                                (c >= u'a' && c <= u'z'));
        }
        const QString path = folder.filePath(name);
        if (random && QFileInfo(path).lastModified() <= before && QFile::remove(path)) {
            ++removed;
        }
    }
    return removed;
}

// Skips leading blanks, takes one sign and reads digits up to the first other character: " -12px"
// gives -12. Text without digits, such as "abc", gives 0; the default is for empty text only.
int ParseProfileInt(const QString& text, int defaultValue) {
    if (text.isEmpty()) {
        return defaultValue;
    }
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Unsigned, because overflow then wraps in a defined way, where signed overflow would be
    // undefined: 4294967297 gives 1.
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10u + static_cast<uint32_t>(text[i].unicode() - u'0');
    }
    if (negative) {
        // Negated while still unsigned, since the magnitude of -2147483648 does not fit an int.
        value = 0u - value;
    }
    return static_cast<int>(value);
}

namespace {

// The readers, over a file loaded once (nullopt: no file).
QString ReadString(const std::optional<Document>& doc, const QString& section, const QString& key,
                   const QString& defaultValue) {
    auto line = doc ? FindEntry(*doc, section, key) : std::nullopt;
    // The default covers a missing file, section or key. A key that is present without a value
    // returns the empty string instead.
    return line ? SplitKey(doc->lines[*line].text).second : defaultValue;
}

int ReadInt(const std::optional<Document>& doc, const QString& section, const QString& key,
            int defaultValue) {
    // A missing key and an empty value both give the default.
    return ParseProfileInt(ReadString(doc, section, key, QString()), defaultValue);
}

QList<std::pair<QString, QString>> ReadSection(const std::optional<Document>& doc,
                                               const QString& section) {
    QList<std::pair<QString, QString>> result;
    if (!doc) {
        return result;
    }
    auto range = FindSection(*doc, section);
    if (!range) {
        return result;
    }
    // Entries come in file order with duplicates kept, whereas a lookup by key finds the first one
    // only.
    for (size_t i = range->first + 1; i < range->second; ++i) {
        const QString& text = doc->lines[i].text;
        if (text.trimmed().isEmpty() || IsComment(text)) {
            continue;
        }
        result.append(SplitKey(text));
    }
    return result;
}

QStringList ReadSectionNames(const std::optional<Document>& doc) {
    QStringList names;
    if (!doc) {
        return names;
    }
    // A section that occurs twice is listed twice, although lookups use only its first occurrence.
    for (const Line& line : doc->lines) {
        if (auto name = SectionName(line.text)) {
            names.append(*name);
        }
    }
    return names;
}

}  // namespace

QString GetProfileString(const QString& file, const QString& section, const QString& key,
                         const QString& defaultValue) {
    return ReadString(Load(file), section, key, defaultValue);
}

int GetProfileInt(const QString& file, const QString& section, const QString& key,
                  int defaultValue) {
    return ReadInt(Load(file), section, key, defaultValue);
}

QList<std::pair<QString, QString>> GetProfileSection(const QString& file, const QString& section) {
    return ReadSection(Load(file), section);
}

QStringList GetProfileSectionNames(const QString& file) {
    return ReadSectionNames(Load(file));
}

// ---------------------------------------------------------------- ProfileSnapshot

struct ProfileSnapshot::Data {
    std::optional<Document> doc;
};

// The file is read here and not again, so later writes do not show. Copies share the loaded
// document, which the methods below only read.
ProfileSnapshot::ProfileSnapshot(const QString& file)
    : file_(file), data_(std::make_shared<Data>(Data{Load(file)})) {}
ProfileSnapshot::~ProfileSnapshot() = default;
ProfileSnapshot::ProfileSnapshot(const ProfileSnapshot&) = default;
ProfileSnapshot& ProfileSnapshot::operator=(const ProfileSnapshot&) = default;

QString ProfileSnapshot::GetString(const QString& section, const QString& key,
                                   const QString& defaultValue) const {
    return ReadString(data_->doc, section, key, defaultValue);
}

int ProfileSnapshot::GetInt(const QString& section, const QString& key, int defaultValue) const {
    return ReadInt(data_->doc, section, key, defaultValue);
}

QList<std::pair<QString, QString>> ProfileSnapshot::GetSection(const QString& section) const {
    return ReadSection(data_->doc, section);
}

QStringList ProfileSnapshot::GetSectionNames() const {
    return ReadSectionNames(data_->doc);
}

// Tells whether WriteProfileString would leave the text of the file as it was when loaded, so that
// a caller can spare the write.
bool ProfileSnapshot::WriteKeepsFile(const QString& section, const QString& key,
                                     const QString& value) const {
    const std::optional<Document>& doc = data_->doc;
    if (!doc || !ValidEntry(section, key, value)) {
        return false;
    }
    auto line = FindEntry(*doc, section, key);
    if (!line) {
        return false;
    }
    const QString& text = doc->lines[*line].text;
    // Compares the whole line, not just the value: "Volume = 5" differs from "Volume=5", the form
    // SetEntry would write. The stored spelling of the key is used because SetEntry keeps it too.
    return text == SplitKey(text).first + u'=' + value;
}

namespace {

// Sets one key of the loaded file as WriteProfileString writes it.
void SetEntry(Document& doc, const QString& section, const QString& key, const QString& value) {
    // The caller's spelling of the key serves only when the key is new.
    const QString entry = key.trimmed() + u'=' + value;
    auto range = FindSection(doc, section);
    if (!range) {
        // Without this the new header would run on from an unfinished last line, as in "a=1[new]",
        // and would not be recognised.
        TerminateLastLine(doc);
        doc.lines.push_back({u'[' + section.trimmed() + u']', doc.defaultEnding});
        doc.lines.push_back({entry, doc.defaultEnding});
        return;
    }
    if (auto line = FindKey(doc, *range, key)) {
        // Keep the spelling of the stored key name.
        const QString stored = SplitKey(doc.lines[*line].text).first;
        // Spaces around "=" and quotes around the old value are not kept: Key = "1" set to 2
        // becomes Key=2.
        doc.lines[*line].text = stored + u'=' + value;
        return;
    }
    // Insert after the last non-blank line of the section.
    size_t insertAt = range->second;
    while (insertAt > range->first + 1 && doc.lines[insertAt - 1].text.trimmed().isEmpty()) {
        --insertAt;
    }
    if (insertAt == doc.lines.size()) {
        TerminateLastLine(doc);
    } else if (doc.lines[insertAt - 1].ending.isEmpty()) {
        doc.lines[insertAt - 1].ending = doc.defaultEnding;
    }
    doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                     Line{entry, doc.defaultEnding});
}

}  // namespace

bool WriteProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value) {
    return WriteProfileStrings(file, section, {{key, value}});
}

bool WriteProfileStrings(const QString& file, const QString& section,
                         const QList<std::pair<QString, QString>>& entries) {
    if (entries.isEmpty()) {
        // An empty list counts as a failure and leaves the file alone.
        return false;
    }
    // All entries are checked before anything is loaded, so one bad entry keeps the whole batch
    // out of the file.
    for (const auto& [key, value] : entries) {
        if (!ValidEntry(section, key, value)) {
            return false;
        }
    }
    std::lock_guard lock(g_writeMutex);
    // A missing file starts as an empty document, so the first write creates it, with "\r\n"
    // endings and without a byte order mark.
    Document doc = Load(file).value_or(Document{});
    // Each entry sees the lines set before it: a new section is created once, and a key given
    // twice ends with its later value.
    for (const auto& [key, value] : entries) {
        SetEntry(doc, section, key, value);
    }
    return Save(file, doc);
}

// Creates the file, if need be, and narrows it to its owner without touching its content. Save
// copies the permissions of the file it replaces, so a file prepared once stays owner-only through
// later writes. Folders that exist already keep their permissions.
bool PreparePrivateFile(const QString& file) {
    constexpr QFileDevice::Permissions kOwnerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileInfo info(file);
    // The missing folders, outermost first.
    QStringList missing;
    // Climbs until a folder exists. For /a/b/c/x.ini with only /a present the list becomes /a/b,
    // /a/b/c.
    for (QString folder = info.absolutePath(); !QFileInfo::exists(folder);) {
        missing.prepend(folder);
        const QString up = QFileInfo(folder).absolutePath();
        // At the root the parent is the folder itself; without this test the loop would not end.
        if (up == folder) {
            break;
        }
        folder = up;
    }
    for (const QString& folder : missing) {
        // A failed mkdir is accepted when the folder is there now, as another process may have
        // made it in the meantime.
        if (!QDir().mkdir(folder, kOwnerOnly) && !QFileInfo(folder).isDir()) {
            return false;
        }
    }
    const QByteArray name = QFile::encodeName(info.absoluteFilePath());
    // Without O_TRUNC an existing file keeps its content. The mode given here applies only to a
    // file being created, hence the fchmod for one that was there before.
    const int fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const bool narrowed = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return narrowed;
}

bool WriteProfileInt(const QString& file, const QString& section, const QString& key, int value) {
    return WriteProfileString(file, section, key, QString::number(value));
}

bool DeleteProfileKey(const QString& file, const QString& section, const QString& key) {
    std::lock_guard lock(g_writeMutex);
    auto doc = Load(file);
    if (!doc) {
        // Nothing to delete counts as success, here and for a missing key; false means that the
        // save failed.
        return true;
    }
    auto line = FindEntry(*doc, section, key);
    if (!line) {
        return true;
    }
    doc->lines.erase(doc->lines.begin() + static_cast<std::ptrdiff_t>(*line));
    return Save(file, *doc);
}

bool DeleteProfileSection(const QString& file, const QString& section) {
    std::lock_guard lock(g_writeMutex);
    auto doc = Load(file);
    if (!doc) {
        return true;
    }
    auto range = FindSection(*doc, section);
    if (!range) {
        return true;
    }
    // Takes out the header and everything up to the next header, including the comments and blank
    // lines in between.
    doc->lines.erase(doc->lines.begin() + static_cast<std::ptrdiff_t>(range->first),
                     doc->lines.begin() + static_cast<std::ptrdiff_t>(range->second));
    return Save(file, *doc);
}

}  // namespace vobi
