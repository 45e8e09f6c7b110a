#pragma once

#include "server/exam_bank.h"

#include <string>
#include <string_view>
#include <vector>

namespace vobi::server {

// Escapes text for HTML element content and attribute values.
std::string HtmlEscape(std::string_view text);

// The small web pages that the program shows in its browser windows.
std::string QqLoginPage(std::string_view error);
std::string LoginSuccessPage(std::string_view name);
// The exams of a book, one per unit (`units` as loaded for `edition`).
std::string ExamListPage(std::string_view user, std::string_view edition,
                         const std::vector<ExamUnit>& units);
// Exam `exam` (1-based) of those units: about ten questions, graded at the end.
std::string ExamPage(int exam, std::string_view user, std::string_view edition,
                     const std::vector<ExamUnit>& units);
// Text as a JSON string literal that is also safe inside HTML ("<", ">", "&" escaped).
std::string JsonString(std::string_view text);
std::string GoodsPage(std::string_view user, long long flowers);
std::string QuestionnairePage();
std::string QuestionnaireCompletePage();

}  // namespace vobi::server
