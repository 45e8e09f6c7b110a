/*
 * Turns the SQLite databases of a content folder into exam units and builds repeatable quizzes
 * from them. Loading goes from the catalog to one book's database and then to the shared word
 * table, each read through a short-lived read-only connection. Column text stays in its escaped
 * form while it serves as a lookup key and is decoded only for comparison or display. Building an
 * exam touches no database: it needs just the loaded units and an index into them.
 */
#include "server/exam_bank.h"

#include "server/store.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include <iconv.h>

namespace vobi::server {
namespace {

namespace fs = std::filesystem;

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Falls back to the unconverted bytes when iconv offers no such conversion.
std::string GbkToUtf8(const std::string& bytes) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return bytes;
    }
    // A GBK character of one or two bytes takes at most three in UTF-8, so the buffer cannot run
    // out. That matters because the loop below treats each iconv error as a bad input byte and
    // would drop good ones.
    std::string out(bytes.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    // iconv advances both pointers up to the failure, so dropping one byte resumes right behind
    // the converted text. A lead byte cut off at the end is dropped the same way, which also
    // guarantees that the loop ends.
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1)) {
            // A byte the code page cannot read: skipped.
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// Rows of one query with text parameters, every column as text.
std::vector<std::vector<std::string>> Rows(const std::string& file, const char* sql,
                                           const std::vector<std::string>& params, int columns) {
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must still be closed.
        // A missing file thus reads as no rows, since read-only mode never creates one.
        sqlite3_close(db);
        return rows;
    }
    {
        // The inner block ends the statement's life before the connection closes; SQLite refuses
        // to close a connection with unfinalized statements.
        Statement q(db, sql);
        for (std::size_t i = 0; i < params.size(); ++i) {
            q.Bind(static_cast<int>(i + 1), params[i]);
        }
        while (q.Step()) {
            std::vector<std::string> row;
            for (int c = 0; c < columns; ++c) {
                row.push_back(q.Text(c));
            }
            rows.push_back(std::move(row));
        }
    }
    sqlite3_close(db);
    return rows;
}

// Guards names read from the catalog before they become part of SQL text, where a table name
// cannot be a bound parameter, or of a file name. Dots, slashes, quotes and blanks all fail.
bool IsPlainIdentifier(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

// Without an "&" find gives npos and the whole text is kept; a text starting with "&" gives an
// empty sense, and the loader skips that word.
std::string FirstSense(const std::string& meaning) {
    return meaning.substr(0, meaning.find('&'));
}

// The served path of a word's American sound: /Vobi/Sound/<first letter>/<word>.mp3 with
// blanks as "_" and apostrophes as back-quotes.
std::string SoundPath(std::string key) {
    if (key.empty() || static_cast<unsigned char>(key[0]) >= 0x80) {
        return {};
    }
    // Only the folder letter is lowered; the file name keeps its case: "Ice cream" gives
    // /Vobi/Sound/i/Ice_cream.mp3.
    std::string first(1, static_cast<char>(std::tolower(static_cast<unsigned char>(key[0]))));
    std::replace(key.begin(), key.end(), ' ', '_');
    return "/Vobi/Sound/" + first + "/" + key + ".mp3";
}

}  // namespace

std::string UnescapeDbBytes(std::string_view escaped) {
    std::string bytes;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        // An escape needs both hex digits, otherwise its marker is kept as an ordinary character.
        // "|41" becomes 4 * 16 + 1 = 65, the letter A.
        if ((c == '|' || c == '%') && i + 2 < escaped.size() && HexValue(escaped[i + 1]) >= 0 &&
            HexValue(escaped[i + 2]) >= 0) {
            bytes.push_back(
                static_cast<char>(HexValue(escaped[i + 1]) * 16 + HexValue(escaped[i + 2])));
            i += 2;
        } else if (c == '^') {
            bytes.push_back('\'');
        } else {
            bytes.push_back(c);
        }
    }
    // Converted only once all bytes are gathered, because one GBK character can span two escapes.
    return GbkToUtf8(bytes);
}

std::vector<ExamUnit> LoadExamUnits(const std::string& bookFolder, const std::string& servedFolder,
                                    std::string_view edition) {
    std::vector<ExamUnit> units;
    if (bookFolder.empty() || edition.empty()) {
        return units;
    }
    const std::string catalog = (fs::path(bookFolder) / "catalog.db").string();
    std::string bookId;
    for (const auto& series : Rows(catalog, "SELECT DbName FROM root", {}, 1)) {
        if (!IsPlainIdentifier(series[0])) {
            continue;
        }
        const std::string sql = "SELECT Book, BookId FROM " + series[0];
        for (const auto& book : Rows(catalog, sql.c_str(), {}, 2)) {
            if (UnescapeDbBytes(book[0]) == edition && IsPlainIdentifier(book[1])) {
                // The search goes on after a match, so the last matching book wins.
                bookId = book[1];
            }
        }
    }
    if (bookId.empty()) {
        return units;
    }
    const std::string bookDb = (fs::path(bookFolder) / (bookId + ".db")).string();
    const std::string wordDb = (fs::path(bookFolder) / "word.db").string();
    std::error_code ec;
    for (const auto& volume : Rows(bookDb, "SELECT SME, CA FROM curriculum", {}, 2)) {
        // A count that is not a number reads as 0 and gives the volume no units.
        const int count = std::atoi(volume[1].c_str());
        for (int unit = 1; unit <= count && unit <= 200; ++unit) {
            ExamUnit u;
            u.volume = UnescapeDbBytes(volume[0]);
            u.unit = unit;
            // The volume is bound as stored, still escaped, because the column holds that form.
            for (const auto& row : Rows(bookDb,
                                        "SELECT Word FROM word WHERE SME=?1 AND CA=?2 "
                                        "ORDER BY ID",
                                        {volume[0], std::to_string(unit)}, 1)) {
                const auto meaning =
                    Rows(wordDb, "SELECT Meaning FROM word WHERE Word=?1 LIMIT 1", {row[0]}, 1);
                if (meaning.empty() || FirstSense(meaning[0][0]).empty()) {
                    continue;
                }
                ExamWord w;
                w.word = row[0];
                std::replace(w.word.begin(), w.word.end(), '`', '\'');
                w.meaning = FirstSense(meaning[0][0]);
                const std::string sound = SoundPath(row[0]);
                // The leading slash is cut off because joining an absolute path would discard
                // servedFolder. The error code keeps a failed lookup from throwing.
                if (!sound.empty() && !servedFolder.empty() &&
                    fs::is_regular_file(fs::path(servedFolder) / sound.substr(1), ec)) {
                    w.sound = sound;
                }
                u.words.push_back(std::move(w));
            }
            // Units without usable words are kept too, so later units keep their index; BuildExam
            // returns no questions for them.
            units.push_back(std::move(u));
        }
    }
    return units;
}

std::vector<ExamQuestion> BuildExam(const std::vector<ExamUnit>& units, std::size_t index) {
    std::vector<ExamQuestion> questions;
    if (index >= units.size() || units[index].words.empty()) {
        return questions;
    }
    const std::vector<ExamWord>& words = units[index].words;
    std::vector<ExamWord> pool = words;  // choices: the unit first, then the book
    for (const ExamUnit& other : units) {
        for (const ExamWord& w : other.words) {
            if (std::none_of(pool.begin(), pool.end(),
                             [&](const ExamWord& p) { return p.word == w.word; })) {
                pool.push_back(w);
            }
        }
    }
    // The seed depends only on the index and the word count: index 2 with 12 words gives 2 * 7919
    // + 12 = 15850.
    std::mt19937 random(static_cast<unsigned>(index * 7919 + words.size()));
    // Up to ten questions: every word at least once, the kinds in turn.
    const std::size_t count = std::min<std::size_t>(10, std::max<std::size_t>(words.size(), 4));
    // Two words give max(2, 4) = 4 questions in two rounds; 25 words are capped at 10, so 15 go
    // unasked. No word index repeats before a round is used up.
    std::vector<std::size_t> order;
    while (order.size() < count) {
        std::vector<std::size_t> round(words.size());
        for (std::size_t i = 0; i < round.size(); ++i)
            round[i] = i;
        std::shuffle(round.begin(), round.end(), random);
        for (std::size_t i : round) {
            if (order.size() < count)
                order.push_back(i);
        }
    }
    const QuestionKind kinds[] = {QuestionKind::Meaning, QuestionKind::Word, QuestionKind::Sound,
                                  QuestionKind::Spelling};
    for (std::size_t q = 0; q < order.size(); ++q) {
        const ExamWord& w = words[order[q]];
        ExamQuestion question;
        question.kind = kinds[q % 4];
        // Settled before choosesMeaning is computed, so the options match the final kind.
        if (question.kind == QuestionKind::Sound && w.sound.empty()) {
            question.kind = QuestionKind::Meaning;
        }
        const bool choosesMeaning = question.kind == QuestionKind::Meaning;
        auto text = [choosesMeaning](const ExamWord& e) {
            return choosesMeaning ? e.meaning : e.word;
        };
        switch (question.kind) {
            case QuestionKind::Meaning:
                question.prompt = w.word;
                break;
            case QuestionKind::Word:
                question.prompt = w.meaning;
                break;
            case QuestionKind::Sound:
                question.prompt = w.sound;
                break;
            case QuestionKind::Spelling:
                question.prompt = w.meaning;
                question.answer = w.word;
                questions.push_back(std::move(question));
                // Continues the outer loop, so a spelling question gets no options.
                continue;
        }
        question.answer = text(w);
        // Compares the shown text, not the word: two words with the same meaning would otherwise
        // put the right answer in twice.
        std::set<std::string> taken{question.answer};
        question.options.push_back(question.answer);
        std::vector<std::size_t> others(pool.size());
        for (std::size_t i = 0; i < others.size(); ++i)
            others[i] = i;
        std::shuffle(others.begin(), others.end(), random);
        // A pool with too few distinct texts leaves fewer than four options.
        for (std::size_t i : others) {
            if (question.options.size() >= 4)
                break;
            if (taken.insert(text(pool[i])).second) {
                question.options.push_back(text(pool[i]));
            }
        }
        // The answer was added first, so without this shuffle it would always lead.
        std::shuffle(question.options.begin(), question.options.end(), random);
        questions.push_back(std::move(question));
    }
    return questions;
}

}  // namespace vobi::server
