#include "server/pages.h"

#include "account/protocol.h"

namespace vobi::server {

namespace {

// Values from requests appear only in element text and quoted attribute values, always
// through HtmlEscape. Scripts are fixed texts without inline handlers: they find their data
// in data-* attributes, so no request value is ever parsed as script.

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

std::string JsonString(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == '\'') {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    // U+2028 and U+2029 end a line in older script parsers.
    for (const char* separator : {"\xe2\x80\xa8", "\xe2\x80\xa9"}) {
        for (auto at = out.find(separator); at != std::string::npos; at = out.find(separator)) {
            out.replace(at, 3, separator[2] == '\xa8' ? "\\u2028" : "\\u2029");
        }
    }
    return out + "\"";
}

namespace {

std::string ListQuery(std::string_view user, std::string_view edition) {
    return "username=" + protocol::EscapeQueryBytes(user) +
           "&edition=" + protocol::EscapeQueryBytes(edition);
}

// The exam pages' look: big, round and bright, readable at the size of the exam tab.
constexpr char kExamStyle[] =
    "<style>body{font-family:'Noto Sans CJK SC',sans-serif;margin:0;padding:18px 24px;"
    "background:#FFFBF0;color:#3D4A5C}h2{color:#2496CF;margin:4px 0 12px;font-size:26px}"
    ".sub{color:#7A8699;margin:0 0 14px;font-size:16px}"
    "p.item{font-size:20px;padding:14px 18px;margin:10px 0;background:#fff;border:2px solid "
    "#BFE3F5;border-radius:16px;cursor:pointer}p.item:hover{background:#EAF7FD}"
    ".q{font-size:30px;font-weight:bold;margin:18px 0}.opts{display:grid;grid-template-columns:"
    "1fr 1fr;gap:12px}.opt{font-size:22px;padding:14px;border-radius:16px;border:2px solid "
    "#BFE3F5;background:#fff;cursor:pointer}.opt.right{background:#C8F0B8}.opt.wrong{"
    "background:#FFD0C8}.btn{display:inline-block;font-size:20px;padding:10px 28px;"
    "border-radius:22px;background:#FF9F1C;color:#fff;border:0;text-decoration:none;"
    "cursor:pointer;margin:8px 8px 0 0}.btn.blue{background:#36A9E1}#spell{font-size:26px;"
    "padding:8px 12px;border-radius:12px;border:2px solid #BFE3F5;width:60%}"
    "#bar{height:14px;background:#E3F4FC;border-radius:7px;overflow:hidden;margin-bottom:8px}"
    "#fill{height:100%;width:0;background:#6CC551}.big{font-size:56px}</style>\n";

// Follows the items of the list (only addresses of this site).
constexpr char kListScript[] =
    "document.addEventListener('click', function (e) {\n"
    "  var item = !e.defaultPrevented && e.target.closest ? e.target.closest('[data-href]') : "
    "null;\n"
    "  if (!item) return;\n"
    "  var href = item.getAttribute('data-href');\n"
    "  if (href.charAt(0) === '/' && href.charAt(1) !== '/') location.href = href;\n"
    "});\n"
    "function reChooseExam(edition) {\n"
    "  location.href = '/testListPage.exam?' +\n"
    "      document.getElementById('list').getAttribute('data-query');\n"
    "  return 'ok';\n}";

// Runs the exam held in #exam's data-exam (JSON): one question at a time, the score at the
// end. Text goes into the page through textContent only.
constexpr char kExamScript[] = R"JS(
var exam = JSON.parse(document.getElementById('exam').getAttribute('data-exam'));
var at = 0, right = 0, answered = false;
function el(tag, cls, text) {
  var e = document.createElement(tag);
  if (cls) e.className = cls;
  if (text !== undefined) e.textContent = text;
  return e;
}
function reChooseExam(edition) {
  location.href = '/testListPage.exam?' + document.getElementById('exam').getAttribute('data-query');
  return 'ok';
}
function next() {
  at++;
  if (at < exam.questions.length) show(); else finish();
}
function mark(ok) {
  answered = true;
  if (ok) right++;
  var box = document.getElementById('feedback');
  box.textContent = ok ? '答对了！真棒！' : '正确答案：' + exam.questions[at].answer;
  box.style.color = ok ? '#3E9A2A' : '#D9480F';
  var go = el('button', 'btn blue', at + 1 < exam.questions.length ? '下一题' : '看成绩');
  go.id = 'nextBtn';
  go.addEventListener('click', next);
  box.appendChild(el('br'));
  box.appendChild(go);
}
function show() {
  answered = false;
  var q = exam.questions[at], stage = document.getElementById('stage');
  stage.textContent = '';
  document.getElementById('fill').style.width = (at * 100 / exam.questions.length) + '%';
  stage.appendChild(el('p', 'sub', '第 ' + (at + 1) + ' 题，共 ' + exam.questions.length + ' 题'));
  var titles = {meaning: '这个单词是什么意思？', word: '哪个单词是这个意思？',
                sound: '听一听，是哪个单词？', spelling: '拼一拼这个单词：'};
  stage.appendChild(el('p', 'sub', titles[q.kind]));
  if (q.kind === 'sound') {
    var audio = el('audio');
    audio.src = q.prompt;
    var play = el('button', 'btn', '🔊 再听一遍');
    play.id = 'playBtn';
    play.addEventListener('click', function () { audio.currentTime = 0; audio.play(); });
    stage.appendChild(play);
    audio.play().catch(function () {});
  } else {
    stage.appendChild(el('p', 'q', q.prompt));
  }
  if (q.kind === 'spelling') {
    var input = el('input');
    input.id = 'spell';
    input.setAttribute('autocomplete', 'off');
    var ok = el('button', 'btn', '确定');
    ok.id = 'spellBtn';
    var check = function () {
      if (answered) return;
      mark(input.value.trim().toLowerCase() === q.answer.toLowerCase());
    };
    ok.addEventListener('click', check);
    input.addEventListener('keydown', function (e) { if (e.key === 'Enter') check(); });
    stage.appendChild(input);
    stage.appendChild(ok);
    input.focus();
  } else {
    var opts = el('div', 'opts');
    q.options.forEach(function (text) {
      var b = el('button', 'opt', text);
      b.addEventListener('click', function () {
        if (answered) return;
        var ok = text === q.answer;
        b.classList.add(ok ? 'right' : 'wrong');
        mark(ok);
      });
      opts.appendChild(b);
    });
    stage.appendChild(opts);
  }
  stage.appendChild(el('p', 'sub', '')).id = 'feedback';
}
function finish() {
  var stage = document.getElementById('stage'), n = exam.questions.length;
  var score = Math.floor(right * 100 / n);
  document.getElementById('fill').style.width = '100%';
  stage.textContent = '';
  var face = score >= 80 ? '🏆' : score >= 60 ? '🌟' : '💪';
  var words = score >= 80 ? '太棒了！你是单词小明星！' : score >= 60 ? '不错哦！再接再厉！'
                                                          : '加油！多练几次就会啦！';
  stage.appendChild(el('p', 'big', face));
  var result = el('p', 'q', score + ' 分');
  result.id = 'score';
  stage.appendChild(result);
  stage.appendChild(el('p', 'sub', words + '（答对 ' + right + ' / ' + n + ' 题）'));
  var again = el('button', 'btn blue', '再做一次');
  again.addEventListener('click', function () { at = 0; right = 0; show(); });
  stage.appendChild(again);
  var back = el('button', 'btn blue', '换一个测验');
  back.addEventListener('click', function () { reChooseExam(''); });
  stage.appendChild(back);
  var points = el('a', 'btn', '去赚积分');
  points.id = 'getScoreBtn';
  points.href = '#';
  stage.appendChild(points);
}
if (exam.questions.length) show();
)JS";

const char* KindName(QuestionKind kind) {
    switch (kind) {
        case QuestionKind::Meaning:
            return "meaning";
        case QuestionKind::Word:
            return "word";
        case QuestionKind::Sound:
            return "sound";
        case QuestionKind::Spelling:
            return "spelling";
    }
    return "meaning";
}

std::string UnitTitle(const ExamUnit& unit) {
    return unit.volume + " · 第" + std::to_string(unit.unit) + "单元 单词测验";
}

std::string ExamDocument(std::string_view title, const std::string& body, const char* script) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
           "content=\"width=device-width\"><title>" +
           HtmlEscape(title) + "</title>\n" + kExamStyle + "</head><body>\n" + body +
           "\n<script>\n" + script + "\n</script>\n</body></html>\n";
}

}  // namespace

std::string ExamListPage(std::string_view user, std::string_view edition,
                         const std::vector<ExamUnit>& units) {
    const std::string query = ListQuery(user, edition);
    std::string body = "<h2>在线测验</h2>\n<p class=\"sub\">" + HtmlEscape(edition) +
                       (user.empty() ? std::string() : "，" + HtmlEscape(user) + " 同学") +
                       "：选一个单元，做十道小题吧！</p>\n<div id=\"list\" data-query=\"" +
                       HtmlEscape(query) + "\">\n";
    int exams = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i].words.empty()) {
            continue;
        }
        ++exams;
        const std::string href = "/exam.exam?id=" + std::to_string(i + 1) + "&" + query;
        body += "<p class=\"item\" name=\"testListItem\" data-href=\"" + HtmlEscape(href) + "\">" +
                HtmlEscape(UnitTitle(units[i])) + "</p>\n";
    }
    if (exams == 0) {
        body += "<p class=\"sub\" id=\"noExam\">这本书还没有测验。</p>\n";
    }
    body += "</div>\n<p><a class=\"btn\" id=\"getScoreBtn\" href=\"#\">去赚积分</a></p>";
    return ExamDocument("在线测验", body, kListScript);
}

std::string ExamPage(int exam, std::string_view user, std::string_view edition,
                     const std::vector<ExamUnit>& units) {
    const std::string query = ListQuery(user, edition);
    const auto index = static_cast<std::size_t>(exam - 1);
    const std::vector<ExamQuestion> questions =
        exam >= 1 ? BuildExam(units, index) : std::vector<ExamQuestion>{};
    if (questions.empty()) {
        return ExamDocument("在线测验",
                            "<h2>在线测验</h2><p class=\"sub\" id=\"noExam\">没有这个测验。</p>"
                            "<div id=\"exam\" data-exam=\"{&quot;questions&quot;:[]}\" "
                            "data-query=\"" +
                                HtmlEscape(query) +
                                "\"></div><div id=\"bar\"><div id=\"fill\">"
                                "</div></div><div id=\"stage\"></div>",
                            kExamScript);
    }
    std::string json = "{\"questions\":[";
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const ExamQuestion& q = questions[i];
        json += std::string(i ? "," : "") + "{\"kind\":\"" + KindName(q.kind) +
                "\",\"prompt\":" + JsonString(q.prompt) + ",\"answer\":" + JsonString(q.answer) +
                ",\"options\":[";
        for (std::size_t o = 0; o < q.options.size(); ++o) {
            json += std::string(o ? "," : "") + JsonString(q.options[o]);
        }
        json += "]}";
    }
    json += "]}";
    const std::string title = UnitTitle(units[index]);
    const std::string body = "<h2>" + HtmlEscape(title) +
                             "</h2>\n<div id=\"bar\"><div id=\"fill\">"
                             "</div></div>\n<div id=\"exam\" data-exam=\"" +
                             HtmlEscape(json) + "\" data-query=\"" + HtmlEscape(query) +
                             "\"></div>\n<div id=\"stage\"></div>";
    return ExamDocument(title, body, kExamScript);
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
