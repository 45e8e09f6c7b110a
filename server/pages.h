#pragma once

#include <string>
#include <string_view>

namespace vobi::server {

// Escapes text for HTML element content and attribute values.
std::string HtmlEscape(std::string_view text);

// The small web pages that the program shows in its browser windows.
std::string QqLoginPage(std::string_view error);
std::string LoginSuccessPage(std::string_view name);
std::string ExamListPage(std::string_view user, std::string_view edition);
std::string ExamPage(int exam, std::string_view user, std::string_view edition);
std::string GoodsPage(std::string_view user, long long flowers);
std::string QuestionnairePage();
std::string QuestionnaireCompletePage();

}  // namespace vobi::server
