#include "server/pages.h"

#include "account/protocol.h"

namespace vobi::server {

namespace {

// Values from requests appear only in element text and quoted attribute values, always
// through HtmlEscape. Scripts are fixed texts without inline handlers: they find their data
// in data-* attributes, so no request value is ever parsed as script.

// Items with a data-href go to that address when clicked.
constexpr char kFollowDataLinks[] =
    "document.addEventListener('click', function (e) {\n"
    "  var item = !e.defaultPrevented && e.target.closest ? e.target.closest('[data-href]') : "
    "null;\n"
    "  if (item) location.href = item.getAttribute('data-href');\n"
    "});\n";

std::string Page(std::string_view title, std::string_view body, std::string_view script = {}) {
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                       HtmlEscape(title) +
                       "</title>\n<style>body{font-family:sans-serif;margin:16px;color:#333}"
                       "p.item{padding:8px;border:1px solid #ddd;border-radius:4px;cursor:pointer}"
                       "p.item:hover{background:#eef6ff}.err{color:#c00}</style>\n";
    if (!script.empty()) {
        html += "<script>\n";
        html += script;
        html += "\n</script>\n";
    }
    html += "</head><body>\n";
    html += body;
    html += "\n</body></html>\n";
    return html;
}

struct Exam {
    const char* title;
    const char* questions[3][2];  // English word, meaning
};

const Exam kExams[] = {
    {"第一单元 单词测验", {{"apple", "苹果"}, {"book", "书"}, {"cat", "猫"}}},
    {"第二单元 单词测验", {{"dog", "狗"}, {"egg", "鸡蛋"}, {"fish", "鱼"}}},
    {"第三单元 单词测验", {{"green", "绿色"}, {"hand", "手"}, {"ink", "墨水"}}},
};

struct Goods {
    const char* name;
    int flowers;
};

const Goods kGoods[] = {
    {"卡通铅笔", 20},
    {"单词卡片", 50},
    {"英语绘本", 120},
    {"学习书包", 300},
};

}  // namespace

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::string QqLoginPage(std::string_view error) {
    std::string body =
        "<h2>QQ 登录</h2>\n"
        "<form method=\"post\" action=\"/qqLogin.qq\">\n"
        "<p>帐号 <input name=\"username\" maxlength=\"15\"></p>\n"
        "<p>密码 <input name=\"password\" type=\"password\" maxlength=\"64\"></p>\n"
        "<p><button type=\"submit\" id=\"qqLoginSubmit\">登录</button></p>\n</form>\n";
    if (!error.empty()) {
        body += "<p class=\"err\" id=\"qqLoginError\">" + HtmlEscape(error) + "</p>\n";
    }
    return Page("QQ 登录", body);
}

std::string LoginSuccessPage(std::string_view name) {
    return Page("登录成功", "<h2>登录成功</h2><p>" + HtmlEscape(name) + "</p>");
}

std::string ExamListPage(std::string_view user, std::string_view edition) {
    const std::string query = "username=" + protocol::EscapeQueryBytes(user) +
                              "&edition=" + protocol::EscapeQueryBytes(edition);
    std::string body = "<h2>在线测验</h2>\n<p>" + HtmlEscape(edition) +
                       "</p>\n<div id=\"list\" data-query=\"" + HtmlEscape(query) + "\">\n";
    for (std::size_t i = 0; i < std::size(kExams); ++i) {
        const std::string href = "/exam.exam?id=" + std::to_string(i + 1) + "&" + query;
        body += "<p class=\"item\" name=\"testListItem\" data-href=\"" + HtmlEscape(href) + "\">" +
                HtmlEscape(kExams[i].title) + "</p>\n";
    }
    body += "</div>\n<p><a id=\"getScoreBtn\" href=\"#\">去赚积分</a></p>\n";
    const std::string script = std::string(kFollowDataLinks) +
                               "function reChooseExam(edition) {\n"
                               "  location.href = '/testListPage.exam?' +\n"
                               "      document.getElementById('list').getAttribute('data-query');\n"
                               "  return 'ok';\n}";
    return Page("在线测验", body, script);
}

std::string ExamPage(int exam, std::string_view user, std::string_view edition) {
    if (exam < 1 || exam > static_cast<int>(std::size(kExams))) {
        return Page("在线测验", "<p class=\"err\">没有这个测验。</p>");
    }
    const Exam& e = kExams[exam - 1];
    std::string body = "<h2>" + HtmlEscape(e.title) + "</h2>\n<ol>\n";
    for (const auto& q : e.questions) {
        body += "<li>" + HtmlEscape(q[1]) + " = <input data-answer=\"" + HtmlEscape(q[0]) +
                "\"></li>\n";
    }
    body +=
        "</ol>\n<p><button id=\"gradeBtn\">交卷</button> <span id=\"result\"></span></p>\n"
        "<p><a href=\"/testListPage.exam?username=" +
        HtmlEscape(protocol::EscapeQueryBytes(user)) +
        "&amp;edition=" + HtmlEscape(protocol::EscapeQueryBytes(edition)) + "\">返回</a></p>";
    const std::string script =
        "function grade() {\n"
        "  var inputs = document.querySelectorAll('input[data-answer]'), right = 0;\n"
        "  for (var i = 0; i < inputs.length; ++i)\n"
        "    if (inputs[i].value.trim().toLowerCase() == inputs[i].dataset.answer) ++right;\n"
        "  document.getElementById('result').textContent = right + ' / ' + inputs.length;\n"
        "}\n"
        "document.addEventListener('click', function (e) {\n"
        "  if (!e.defaultPrevented && e.target.closest && e.target.closest('#gradeBtn')) grade();\n"
        "});\n"
        "function reChooseExam(edition) { history.back(); return 'ok'; }";
    return Page(e.title, body, script);
}

std::string GoodsPage(std::string_view user, long long flowers) {
    std::string body = "<h2>小红花兑换</h2>\n<p>" + HtmlEscape(user) + "，你有 <b id=\"flowers\">" +
                       std::to_string(flowers) + "</b> 朵小红花。</p>\n<ul>\n";
    for (const Goods& g : kGoods) {
        body += "<li>" + HtmlEscape(g.name) + " — " + std::to_string(g.flowers) + " 朵" +
                (flowers >= g.flowers ? " <b>可兑换</b>" : "") + "</li>\n";
    }
    body += "</ul>";
    return Page("小红花兑换", body);
}

std::string QuestionnairePage() {
    return Page("学习问卷",
                "<h2>学习问卷</h2>\n<form method=\"post\" action=\"/wjx/jq/vobi.aspx\">\n"
                "<p>你每天学习英语多长时间？<br>"
                "<label><input type=\"radio\" name=\"q1\" value=\"1\" checked>少于15分钟</label> "
                "<label><input type=\"radio\" name=\"q1\" value=\"2\">15到30分钟</label> "
                "<label><input type=\"radio\" name=\"q1\" value=\"3\">30分钟以上</label></p>\n"
                "<p>你最喜欢哪个学习功能？<br>"
                "<label><input type=\"radio\" name=\"q2\" value=\"study\" checked>背单词</label> "
                "<label><input type=\"radio\" name=\"q2\" value=\"test\">测验</label> "
                "<label><input type=\"radio\" name=\"q2\" value=\"game\">游戏</label></p>\n"
                "<p>建议 <input name=\"q3\" maxlength=\"200\"></p>\n"
                "<p><button type=\"submit\" id=\"submitQuestionnaire\">提交</button></p>\n</form>");
}

std::string QuestionnaireCompletePage() {
    return Page("问卷完成", "<h2>感谢你完成问卷！</h2><p>奖励积分已经准备好了。</p>");
}

}  // namespace vobi::server
