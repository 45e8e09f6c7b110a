#pragma once

// The exams of the exam pages: one per unit of every volume of a book, built from the unit's
// words in the content folder's book databases.

#include <string>
#include <string_view>
#include <vector>

namespace vobi::server {

struct ExamWord {
    std::string word;     // as shown (apostrophes restored)
    std::string meaning;  // the first sense
    std::string sound;    // the served path of its sound, or "" when the folder has none
};

struct ExamUnit {
    std::string volume;
    int unit = 0;
    std::vector<ExamWord> words;
};

// The text of an escaped database column: "|xx" bytes of the GBK code page (and "^" for an
// apostrophe), as UTF-8.
std::string UnescapeDbBytes(std::string_view escaped);

// The units of the book named `edition` (UTF-8): `bookFolder` holds catalog.db, <id>.db and
// word.db; `servedFolder` is where the word sounds are looked for. Empty when the book is
// unknown.
std::vector<ExamUnit> LoadExamUnits(const std::string& bookFolder, const std::string& servedFolder,
                                    std::string_view edition);

enum class QuestionKind { Meaning, Word, Sound, Spelling };

struct ExamQuestion {
    QuestionKind kind = QuestionKind::Meaning;
    std::string prompt;                // the word, the meaning, or the sound path
    std::vector<std::string> options;  // four choices (none for spelling)
    std::string answer;                // the right option, or the word to spell
};

// About ten questions from the unit's words, the same for the same exam number; choices are
// filled from the other units when the unit has fewer than four words.
std::vector<ExamQuestion> BuildExam(const std::vector<ExamUnit>& units, std::size_t index);

}  // namespace vobi::server
