#include "server/http_service.h"

#include "account/protocol.h"
#include "server/gated_server.h"
#include "server/pages.h"
#include "server/private_files.h"

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace vobi::server {

namespace {

thread_local std::string t_note;  // why the current request was refused, for its log line

const char* const kTextPlain = "text/plain; charset=utf-8";
const char* const kTextHtml = "text/html; charset=utf-8";

std::string Param(const httplib::Request& req, const char* key) {
    return req.has_param(key) ? req.get_param_value(key) : std::string();
}

std::string MaskedMobile(const std::string& mobile) {
    if (mobile.size() < 7) {
        return std::string(mobile.size(), '*');
    }
    return mobile.substr(0, 3) + "****" + mobile.substr(mobile.size() - 4);
}

// Printable form of an outside value for the log: bounded, no control characters.
std::string LogValue(const std::string& value) {
    std::string out;
    for (char c : value.substr(0, 64)) {
        out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c);
    }
    return value.size() > 64 ? out + "..." : out;
}

std::string NowText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string MimeType(const fs::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    static const std::map<std::string, std::string> kTypes = {
        {".cab", "application/vnd.ms-cab-compressed"},
        {".mp3", "audio/mpeg"},
        {".wav", "audio/wav"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".bmp", "image/bmp"},
        {".swf", "application/x-shockwave-flash"},
        {".htm", kTextHtml},
        {".html", kTextHtml},
        {".txt", kTextPlain},
        {".ini", kTextPlain},
        {".xml", "application/xml"},
        {".zip", "application/zip"},
    };
    const auto it = kTypes.find(ext);
    return it != kTypes.end() ? it->second : "application/octet-stream";
}

// A request path made of plain names only: no empty, ".", ".." or hidden parts.
bool SafeRelativePath(const std::string& path, fs::path& out) {
    if (path.empty() || path[0] != '/' || path.size() > 1024) {
        return false;
    }
    out.clear();
    std::size_t start = 1;
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? slash : slash - start);
        if (part.empty() || part[0] == '.' || part.find('\\') != std::string::npos ||
            part.find('\0') != std::string::npos) {
            return false;
        }
        out /= part;
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return !out.empty();
}

std::string CdataText(std::string text) {
    std::size_t at = 0;
    while ((at = text.find("]]", at)) != std::string::npos) {
        text.replace(at, 2, "] ]");
    }
    return text;
}

std::vector<std::string> SplitMeaning(const std::string& meaning) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= meaning.size() && parts.size() < 3) {
        const auto amp = meaning.find('&', start);
        std::string part = meaning.substr(start, amp == std::string::npos ? amp : amp - start);
        if (!part.empty()) {
            parts.push_back(part);
        }
        if (amp == std::string::npos) {
            break;
        }
        start = amp + 1;
    }
    return parts;
}

std::string TranslationReply(int errorCode, const std::string& query,
                             const std::string& translation, const std::string& phonetic,
                             const std::vector<std::string>& explains) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<result>\n<errorCode>" +
                      std::to_string(errorCode) + "</errorCode>\n";
    if (errorCode != 0) {
        return xml + "</result>\n";
    }
    xml += "<query><![CDATA[" + CdataText(query) + "]]></query>\n";
    xml += "<translation><paragraph><![CDATA[" + CdataText(translation) +
           "]]></paragraph></translation>\n";
    if (!phonetic.empty() || !explains.empty()) {
        xml += "<basic>\n";
        if (!phonetic.empty()) {
            xml += "<phonetic><![CDATA[" + CdataText(phonetic) + "]]></phonetic>\n";
        }
        if (!explains.empty()) {
            xml += "<explains>\n";
            for (const auto& e : explains) {
                xml += "<ex><![CDATA[" + CdataText(e) + "]]></ex>\n";
            }
            xml += "</explains>\n";
        }
        xml += "</basic>\n";
    }
    return xml + "</result>\n";
}

struct DictionaryEntry {
    std::string phonetic;
    std::string meaning;
};

std::optional<DictionaryEntry> LookUpWord(const std::string& dbPath, std::string word) {
    if (dbPath.empty()) {
        return std::nullopt;
    }
    for (char& c : word) {
        if (c == '\'') {
            c = '`';  // apostrophes are stored as back-quotes
        }
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    std::optional<DictionaryEntry> entry;
    {
        Statement q(db, "SELECT * FROM word WHERE Word = ? COLLATE NOCASE LIMIT 1");
        q.Bind(1, word);
        if (q.Step() && q.ColumnCount() >= 4) {
            DictionaryEntry e;
            e.phonetic = q.Text(2);
            if (e.phonetic.empty() || e.phonetic == "0") {
                e.phonetic = q.Text(1) == "0" ? std::string() : q.Text(1);
            }
            e.meaning = q.Text(3);
            entry = e;
        }
    }
    sqlite3_close(db);
    return entry;
}

std::string TrimSpaces(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

VobiServer::VobiServer(ServerOptions options) : options_(std::move(options)) {
    GateOptions gate;
    gate.workers = std::max(2, options_.threads);
    gate.maxConnections = options_.maxConnections;
    http_ = std::make_unique<GatedServer>(gate);
}

VobiServer::~VobiServer() {
    Stop();
    if (log_ != nullptr) {
        std::fclose(log_);
    }
}

void VobiServer::Log(const std::string& line) {
    std::lock_guard lock(logMutex_);
    const std::string text = NowText() + " " + line + "\n";
    if (log_ != nullptr) {
        std::fputs(text.c_str(), log_);
        std::fflush(log_);
        logBytes_ += text.size();
        if (options_.logMaxBytes > 0 && logBytes_ >= options_.logMaxBytes) {
            // One earlier file is kept; a failed move keeps writing to the current file.
            const fs::path path = fs::path(options_.dataDir) / "vobi-server.log";
            std::error_code ec;
            fs::rename(path, path.string() + ".1", ec);
            if (!ec) {
                std::fclose(log_);
                log_ = nullptr;
                OpenLog();
            }
        }
    }
    if (options_.logToStderr) {
        std::fputs(text.c_str(), stderr);
    }
}

bool VobiServer::OpenLog() {
    log_ = OpenPrivateForAppend(fs::path(options_.dataDir) / "vobi-server.log");
    if (log_ == nullptr) {
        return false;
    }
    std::fseek(log_, 0, SEEK_END);
    const long size = std::ftell(log_);
    logBytes_ = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    return true;
}

int VobiServer::Start(std::string* error) {
    std::error_code ec;
    if (options_.dataDir.empty()) {
        *error = "no data folder given (--data-dir)";
        return 0;
    }
    if (!MakePrivateFolders(options_.dataDir)) {
        *error = "cannot create the data folder " + options_.dataDir;
        return 0;
    }
    const fs::path data(options_.dataDir);
    // Upload temporaries that a crash left behind.
    for (auto it = fs::directory_iterator(data / "uploads", ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code inner;
        for (const auto& entry : fs::directory_iterator(it->path(), inner)) {
            if (entry.path().filename().string().rfind("MyWord.db.part-", 0) == 0) {
                fs::remove(entry.path(), inner);
            }
        }
    }
    ec.clear();
    if (!OpenLog()) {
        *error = "cannot open the log file in " + options_.dataDir;
        return 0;
    }
    if (!store_.Open((data / "vobi-server.db").string(), error)) {
        return 0;
    }
    if (!options_.signKeyFile.empty() && !signer_.LoadKey(options_.signKeyFile, error)) {
        return 0;
    }
    if (options_.account.smsOutboxPath.empty()) {
        options_.account.smsOutboxPath = (data / "sms-outbox.txt").string();
    }
    account_ = std::make_unique<AccountService>(store_, clock_, options_.account);
    if (!options_.contentDir.empty()) {
        // The sample dictionary: the first word.db below the content folder.
        const fs::path preferred = fs::path(options_.contentDir) / "book" / "word.db";
        if (fs::is_regular_file(preferred, ec)) {
            wordDbPath_ = preferred.string();
        } else {
            for (auto it = fs::recursive_directory_iterator(options_.contentDir, ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
                if (it->path().filename() == "word.db" && it->is_regular_file(ec)) {
                    wordDbPath_ = it->path().string();
                    break;
                }
            }
        }
    }
    http_->set_payload_max_length(options_.maxUploadBytes + 64 * 1024);
    SetUpRoutes();
    int port = options_.port;
    if (port == 0) {
        port = http_->bind_to_any_port(options_.address);
        if (port <= 0) {
            *error = "cannot bind " + options_.address;
            return 0;
        }
    } else if (!http_->bind_to_port(options_.address, port)) {
        *error = "cannot bind " + options_.address + ":" + std::to_string(port);
        return 0;
    }
    if (!http_->WidenBacklog()) {
        Log("warning: the listen backlog stays at the library's default");
    }
    Log("started on " + options_.address + ":" + std::to_string(port) + " data " +
        options_.dataDir + " content " + options_.contentDir);
    return port;
}

bool VobiServer::Run() {
    return http_->Serve();
}

void VobiServer::Stop() {
    if (http_) {
        http_->Shutdown();
    }
}

const VobiServer::Route VobiServer::kRoutes[] = {
    {"GET", "/interface/user", &VobiServer::UserAction, false},
    {"GET", "/interface/sms", &VobiServer::SmsAction, false},
    {"GET", "/Mivo/uploadSme.do", &VobiServer::UploadBookVolume, false},
    {"GET", "/Mivo/saveProcess.do", &VobiServer::SaveStudyPosition, false},
    {"POST", "/Mivo/uploadNewWordFile.do", &VobiServer::UploadHardWords, false},
    {"GET", "/install.php", &VobiServer::InstallReport, false},
    {"GET", "/online.php", &VobiServer::OnlineReport, false},
    {"GET", "/update.php", &VobiServer::UpdateReport, false},
    {"GET", "/add.do", &VobiServer::Feedback, false},
    {"GET", "/openapi.do", &VobiServer::Translate, false},
    {"GET", "/qqLogin.qq", &VobiServer::LoginPage, false},
    {"POST", "/qqLogin.qq", &VobiServer::SubmitLogin, false},
    {"GET", "/loginSuccess.do", &VobiServer::LoginSuccess, false},
    {"GET", "/testListPage.exam", &VobiServer::ExamList, false},
    {"GET", "/exam.exam", &VobiServer::Exam, false},
    {"GET", "/goodsList.goods", &VobiServer::Goods, false},
    {"GET", "/wjx/jq/vobi.aspx", &VobiServer::Questionnaire, false},
    {"POST", "/wjx/jq/vobi.aspx", &VobiServer::SubmitQuestionnaire, false},
    {"GET", "/wjx/join/complete.aspx", &VobiServer::QuestionnaireComplete, false},
    {"POST", "/__test/reply", &VobiServer::TestSetReply, true},
    {"POST", "/__test/clear", &VobiServer::TestClearReplies, true},
    {"POST", "/__test/clock", &VobiServer::TestShiftClock, true},
    {"GET", "/__test/slow", &VobiServer::TestSlowReply, true},
    {"GET", ".*", &VobiServer::ContentFile, false},
};

std::span<const VobiServer::Route> VobiServer::Routes() {
    return kRoutes;
}

void VobiServer::SetUpRoutes() {
    SetUpRequestHooks();
    for (const Route& route : kRoutes) {
        if (route.testOnly && !options_.testAdmin) {
            continue;
        }
        auto handler = [this, handle = route.handle](const httplib::Request& req,
                                                     httplib::Response& res) {
            (this->*handle)(req, res);
        };
        if (std::string_view(route.method) == "POST") {
            http_->Post(route.pattern, handler);
        } else {
            http_->Get(route.pattern, handler);
        }
    }
}

// Before routing: the test overrides; after: the log line; on a throwing handler: a 500.
void VobiServer::SetUpRequestHooks() {
    auto& http = *http_;

    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        t_note.clear();
        if (!options_.testAdmin) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        std::lock_guard lock(overrideMutex_);
        if (overrides_.empty()) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        auto it = overrides_.find(req.path + "|" + Param(req, "action"));
        if (it == overrides_.end()) {
            it = overrides_.find(req.path + "|*");
        }
        if (it == overrides_.end()) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        t_note = "test override";
        res.set_content(it->second, kTextPlain);
        return httplib::Server::HandlerResponse::Handled;
    });

    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        std::string line = req.remote_addr + " " + req.method + " " + LogValue(req.path);
        for (const char* key :
             {"action", "username", "userId", "scoreRule", "name", "refresh", "key", "bookId"}) {
            if (req.has_param(key)) {
                line += std::string(" ") + key + "=" + LogValue(req.get_param_value(key));
            }
        }
        if (req.has_param("mobile")) {
            line += " mobile=" + MaskedMobile(req.get_param_value("mobile"));
        }
        line += " -> " + std::to_string(res.status) + " " +
                std::to_string(res.body.empty() ? res.content_length_ : res.body.size()) + "B";
        if (!t_note.empty()) {
            line += " [" + t_note + "]";
        }
        Log(line);
    });

    http.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            t_note = "error: exception in handler";
            res.status = 500;
            res.set_content("-333", kTextPlain);
        });
}

void VobiServer::UserAction(const httplib::Request& req, httplib::Response& res) {
    res.set_content(account_->HandleUser(req.params, t_note), kTextPlain);
}

void VobiServer::SmsAction(const httplib::Request& req, httplib::Response& res) {
    res.set_content(account_->HandleSms(req.params, t_note), kTextPlain);
}

// The book and volume the user studies ("smeId" names the volume).
void VobiServer::UploadBookVolume(const httplib::Request& req, httplib::Response& res) {
    const std::int64_t user = account_->FindUser(Param(req, "userId"));
    const std::string bookId = Param(req, "bookId");
    const std::string volume = Param(req, "smeId");
    if (user == 0 || bookId.empty() || bookId.size() > 9 ||
        bookId.find_first_not_of("0123456789") != std::string::npos || volume.size() > 256 ||
        !protocol::IsValidUtf8(volume)) {
        t_note = "refused: unknown user or malformed values";
        res.set_content("{\"code\":\"0\"}", kTextPlain);
        return;
    }
    const std::time_t now = clock_.Now();
    {
        auto lock = store_.Lock();
        Statement q(store_.db(),
                    "INSERT INTO progress(user_id, book_id, volume, updated_at) VALUES(?, ?, ?, ?) "
                    "ON CONFLICT(user_id) DO UPDATE SET book_id = excluded.book_id, "
                    "volume = excluded.volume, updated_at = excluded.updated_at");
        q.Bind(1, user).Bind(2, std::stoll(bookId)).Bind(3, volume).Bind(4, now);
        if (!q.Run()) {
            t_note = "error: cannot store the progress";
            res.set_content("{\"code\":\"0\"}", kTextPlain);
            return;
        }
    }
    res.set_content("{\"code\":\"1\",\"time\":\"" + std::to_string(now) + "\"}", kTextPlain);
}

// The position in the study plan ("beiUnit").
void VobiServer::SaveStudyPosition(const httplib::Request& req, httplib::Response& res) {
    const std::int64_t user = account_->FindUser(Param(req, "userId"));
    const std::string position = Param(req, "beiUnit");
    if (user == 0 || position.empty() || position.size() > 9 ||
        position.find_first_not_of("-0123456789") != std::string::npos) {
        t_note = "refused: unknown user or malformed position";
        res.set_content("{\"code\":\"0\"}", kTextPlain);
        return;
    }
    auto lock = store_.Lock();
    Statement q(store_.db(),
                "INSERT INTO progress(user_id, position, updated_at) VALUES(?, ?, ?) "
                "ON CONFLICT(user_id) DO UPDATE SET position = excluded.position, "
                "updated_at = excluded.updated_at");
    q.Bind(1, user).Bind(2, position).Bind(3, clock_.Now());
    res.set_content(q.Run() ? "{\"code\":\"1\"}" : "{\"code\":\"0\"}", kTextPlain);
}

// The hard-word book: a multipart file part named "userId".
void VobiServer::UploadHardWords(const httplib::Request& req, httplib::Response& res) {
    const std::int64_t user = account_->FindUser(Param(req, "userId"));
    if (user == 0 || !req.has_file("userId")) {
        t_note = "refused: unknown user or no file part";
        res.set_content("{\"code\":\"0\"}", kTextPlain);
        return;
    }
    const auto file = req.get_file_value("userId");
    if (file.content.size() > options_.maxUploadBytes) {
        t_note = "refused: file too large";
        res.status = 413;
        res.set_content("{\"code\":\"0\"}", kTextPlain);
        return;
    }
    // Stored under the account's number, never under a name from the request.
    const fs::path target =
        fs::path(options_.dataDir) / "uploads" / std::to_string(user) / "MyWord.db";
    if (!WritePrivateFileAtomically(target, file.content)) {
        t_note = "error: cannot store the upload";
        res.status = 500;
        res.set_content("{\"code\":\"0\"}", kTextPlain);
        return;
    }
    auto lock = store_.Lock();
    Statement q(store_.db(),
                "INSERT INTO uploads(user_id, file, size, updated_at) VALUES(?, ?, ?, ?) "
                "ON CONFLICT(user_id) DO UPDATE SET file = excluded.file, size = excluded.size, "
                "updated_at = excluded.updated_at");
    q.Bind(1, user)
        .Bind(2, target.string())
        .Bind(3, static_cast<std::int64_t>(file.content.size()))
        .Bind(4, clock_.Now());
    q.Run();
    res.set_content("{\"code\":\"1\"}", kTextPlain);
}

void VobiServer::InstallReport(const httplib::Request& req, httplib::Response& res) {
    StoreReport("install", req, res);
}

void VobiServer::OnlineReport(const httplib::Request& req, httplib::Response& res) {
    StoreReport("online", req, res);
}

void VobiServer::UpdateReport(const httplib::Request& req, httplib::Response& res) {
    StoreReport("update", req, res);
}

// Install, daily use and update reports are stored as they came.
void VobiServer::StoreReport(const char* kind, const httplib::Request& req,
                             httplib::Response& res) {
    const auto mark = req.target.find('?');
    const std::string query =
        mark == std::string::npos ? std::string() : req.target.substr(mark + 1, 2048);
    auto lock = store_.Lock();
    Statement q(store_.db(),
                "INSERT INTO reports(kind, query, remote, created_at) "
                "VALUES(?, ?, ?, ?)");
    q.Bind(1, kind).Bind(2, query).Bind(3, req.remote_addr).Bind(4, clock_.Now());
    res.set_content(q.Run() ? "1" : "0", kTextPlain);
}

// A reply starting with "501" means stored.
void VobiServer::Feedback(const httplib::Request& req, httplib::Response& res) {
    const std::string content = Param(req, "content");
    const std::string contact = Param(req, "phone");
    const std::string product = Param(req, "product");
    if (TrimSpaces(content).empty() || content.size() > 20480 || contact.size() > 1024 ||
        product.size() > 64 || !protocol::IsValidUtf8(content) || !protocol::IsValidUtf8(contact)) {
        t_note = "refused: empty or oversized feedback";
        res.set_content("400", kTextPlain);
        return;
    }
    auto lock = store_.Lock();
    Statement q(store_.db(),
                "INSERT INTO feedback(content, contact, product, created_at) VALUES(?, ?, ?, ?)");
    q.Bind(1, content).Bind(2, contact).Bind(3, product).Bind(4, clock_.Now());
    res.set_content(q.Run() ? "501" : "500", kTextPlain);
}

// Translation from the sample dictionary.
void VobiServer::Translate(const httplib::Request& req, httplib::Response& res) {
    const std::string query = TrimSpaces(Param(req, "q"));
    if (query.empty()) {
        res.set_content("no query", kTextPlain);
        return;
    }
    if (Param(req, "key") != options_.translateKey) {
        t_note = "refused: wrong access key";
        res.set_content(TranslationReply(50, query, {}, {}, {}), "text/xml; charset=utf-8");
        return;
    }
    if (query.size() > 1024 || !protocol::IsValidUtf8(query)) {
        res.set_content(TranslationReply(20, query, {}, {}, {}), "text/xml; charset=utf-8");
        return;
    }
    if (const auto entry = LookUpWord(wordDbPath_, query)) {
        const auto explains = SplitMeaning(entry->meaning);
        res.set_content(TranslationReply(0, query, explains.empty() ? entry->meaning : explains[0],
                                         entry->phonetic, explains),
                        "text/xml; charset=utf-8");
        return;
    }
    // A phrase: word by word, unknown words kept as they are.
    std::string translation;
    bool any = false;
    std::size_t start = 0;
    while (start < query.size()) {
        const auto space = query.find(' ', start);
        const std::string word =
            query.substr(start, space == std::string::npos ? space : space - start);
        if (!word.empty()) {
            const auto entry = LookUpWord(wordDbPath_, word);
            const auto parts = entry ? SplitMeaning(entry->meaning) : std::vector<std::string>{};
            if (!translation.empty()) {
                translation += " ";
            }
            translation += parts.empty() ? word : parts[0];
            any = any || !parts.empty();
        }
        if (space == std::string::npos) {
            break;
        }
        start = space + 1;
    }
    res.set_content(any ? TranslationReply(0, query, translation, {}, {})
                        : TranslationReply(30, query, {}, {}, {}),
                    "text/xml; charset=utf-8");
}

void VobiServer::LoginPage(const httplib::Request&, httplib::Response& res) {
    res.set_content(QqLoginPage({}), kTextHtml);
}

// The sign-in form: checked against the service's accounts like a login.
void VobiServer::SubmitLogin(const httplib::Request& req, httplib::Response& res) {
    const std::string name = Param(req, "username");
    if (!account_->CheckPassword(name, Param(req, "password"), t_note)) {
        res.set_content(QqLoginPage("帐号或密码错误"), kTextHtml);
        return;
    }
    res.set_redirect("/loginSuccess.do?type=qqlogin&username=" +
                     protocol::EscapeQueryBytes(name, true));
}

void VobiServer::LoginSuccess(const httplib::Request& req, httplib::Response& res) {
    res.set_content(LoginSuccessPage(Param(req, "username")), kTextHtml);
}

void VobiServer::ExamList(const httplib::Request& req, httplib::Response& res) {
    const std::string edition = Param(req, "edition");
    res.set_content(ExamListPage(Param(req, "username"), edition, ExamUnits(edition)), kTextHtml);
}

// The exams of a book: the units of the content folder's book databases (read per request,
// so a content update shows at once).
std::vector<ExamUnit> VobiServer::ExamUnits(const std::string& edition) const {
    if (wordDbPath_.empty()) {
        return {};
    }
    fs::path served = fs::path(options_.contentDir) / "server";
    std::error_code ec;
    if (!fs::is_directory(served, ec)) {
        served = options_.contentDir;
    }
    return LoadExamUnits(fs::path(wordDbPath_).parent_path().string(), served.string(), edition);
}

void VobiServer::Exam(const httplib::Request& req, httplib::Response& res) {
    const std::string id = Param(req, "id");
    const int exam =
        !id.empty() && id.size() <= 4 && id.find_first_not_of("0123456789") == std::string::npos
            ? std::stoi(id)
            : 0;
    const std::string edition = Param(req, "edition");
    res.set_content(ExamPage(exam, Param(req, "username"), edition, ExamUnits(edition)), kTextHtml);
}

void VobiServer::Goods(const httplib::Request& req, httplib::Response& res) {
    const std::string score = Param(req, "score");
    long long flowers = 0;
    if (!score.empty() && score.size() < 10 &&
        score.find_first_not_of("0123456789") == std::string::npos) {
        flowers = std::stoll(score);
    }
    res.set_content(GoodsPage(Param(req, "username"), flowers), kTextHtml);
}

void VobiServer::Questionnaire(const httplib::Request&, httplib::Response& res) {
    res.set_content(QuestionnairePage(), kTextHtml);
}

void VobiServer::SubmitQuestionnaire(const httplib::Request& req, httplib::Response& res) {
    std::string answers =
        "q1=" + Param(req, "q1").substr(0, 8) + "&q2=" + Param(req, "q2").substr(0, 16) +
        "&q3=" + protocol::EscapeQueryBytes(Param(req, "q3").substr(0, 400), true, 2048);
    {
        auto lock = store_.Lock();
        Statement q(store_.db(),
                    "INSERT INTO reports(kind, query, remote, created_at) "
                    "VALUES('questionnaire', ?, ?, ?)");
        q.Bind(1, answers).Bind(2, req.remote_addr).Bind(3, clock_.Now());
        q.Run();
    }
    res.set_redirect("/wjx/join/complete.aspx?q=vobi");
}

void VobiServer::QuestionnaireComplete(const httplib::Request&, httplib::Response& res) {
    res.set_content(QuestionnaireCompletePage(), kTextHtml);
}

// The body becomes the reply to `path` (and `action`; omitted = any action).
void VobiServer::TestSetReply(const httplib::Request& req, httplib::Response& res) {
    const std::string action = req.has_param("action") ? Param(req, "action") : "*";
    std::lock_guard lock(overrideMutex_);
    overrides_[Param(req, "path") + "|" + action] = req.body;
    res.set_content("ok", kTextPlain);
}

void VobiServer::TestClearReplies(const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(overrideMutex_);
    overrides_.clear();
    res.set_content("ok", kTextPlain);
}

void VobiServer::TestShiftClock(const httplib::Request& req, httplib::Response& res) {
    try {
        clock_.Shift(std::stoll(Param(req, "shift")));
        res.set_content("ok", kTextPlain);
    } catch (const std::exception&) {
        res.status = 400;
        res.set_content("bad shift", kTextPlain);
    }
}

void VobiServer::TestSlowReply(const httplib::Request& req, httplib::Response& res) {
    int ms = 0;
    try {
        ms = std::clamp(std::stoi(Param(req, "ms")), 0, 60000);
    } catch (const std::exception&) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    res.set_content("late", kTextPlain);
}

void VobiServer::ContentFile(const httplib::Request& req, httplib::Response& res) {
    fs::path relative;
    if (options_.contentDir.empty() || !SafeRelativePath(req.path, relative)) {
        t_note = "refused: not a content path";
        res.status = 404;
        res.set_content("not found", kTextPlain);
        return;
    }
    std::error_code ec;
    // The content folder that vobi-content writes keeps the served files in server/.
    fs::path served = fs::path(options_.contentDir) / "server";
    if (!fs::is_directory(served, ec)) {
        served = options_.contentDir;
    }
    const fs::path root = fs::canonical(served, ec);
    auto inside = [&](const fs::path& candidate, fs::path& out) {
        std::error_code e;
        out = fs::canonical(root / candidate, e);
        return !e && out.string().compare(0, root.string().size() + 1, root.string() + "/") == 0 &&
               fs::is_regular_file(out, e);
    };
    fs::path file;
    if (ec || !inside(relative, file)) {
        // "<path>.sig" of a served file without a signature file of its own: the detached
        // signature made with the service's key.
        const std::string name = relative.string();
        fs::path signedFile;
        const std::string sigSuffix = ".sig";
        if (!ec && signer_.HasKey() && name.size() > sigSuffix.size() &&
            name.compare(name.size() - sigSuffix.size(), sigSuffix.size(), sigSuffix) == 0 &&
            inside(fs::path(name.substr(0, name.size() - sigSuffix.size())), signedFile)) {
            if (const auto signature = signer_.Sign(signedFile)) {
                res.set_content(*signature, "application/octet-stream");
                return;
            }
        }
        res.status = 404;
        res.set_content("not found", kTextPlain);
        return;
    }
    auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
    const auto size = fs::file_size(file, ec);
    if (ec || !*stream) {
        res.status = 404;
        res.set_content("not found", kTextPlain);
        return;
    }
    res.set_content_provider(
        static_cast<std::size_t>(size), MimeType(file),
        [stream](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            char buffer[64 * 1024];
            stream->clear();
            stream->seekg(static_cast<std::streamoff>(offset));
            const auto chunk = std::min(length, sizeof buffer);
            stream->read(buffer, static_cast<std::streamsize>(chunk));
            const auto got = stream->gcount();
            if (got <= 0) {
                return false;
            }
            sink.write(buffer, static_cast<std::size_t>(got));
            return true;
        });
}

}  // namespace vobi::server
