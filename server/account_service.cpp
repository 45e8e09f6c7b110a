#include "server/account_service.h"

#include "server/password_hash.h"
#include "server/private_files.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace vobi::server {

namespace {

constexpr int kMaxPasswordCharacters = 64;
constexpr int kRankCacheSeconds = 60;
constexpr int kCredentialCacheSeconds = 600;

const std::string& Param(const QueryParams& params, const char* key) {
    static const std::string empty;
    const auto it = params.find(key);
    return it != params.end() ? it->second : empty;
}

std::size_t CountCodePoints(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool ContainsBannedWord(const std::string& name) {
    static const char* const kBanned[] = {"admin", "root",   "system", "fuck",
                                          "shit",  "管理员", "客服"};
    const std::string lower = AsciiLower(name);
    return std::any_of(std::begin(kBanned), std::end(kBanned),
                       [&](const char* word) { return lower.find(word) != std::string::npos; });
}

// A password as sent: scrambled, then read back. Nullopt for anything malformed.
std::optional<std::string> ReadPassword(const std::string& scrambled) {
    auto password = protocol::UnscramblePassword(scrambled);
    if (!password || !protocol::IsValidUtf8(*password) ||
        CountCodePoints(*password) > kMaxPasswordCharacters) {
        return std::nullopt;
    }
    return password;
}

bool IsDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "%d-%d-%d": book, volume position, unit.
bool ValidUnitName(std::string_view unit) {
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        const auto dash = unit.find('-', start);
        const auto part = unit.substr(start, dash == std::string_view::npos ? dash : dash - start);
        if (!IsDigits(part) || part.size() > 9) {
            return false;
        }
        ++parts;
        if (dash == std::string_view::npos) {
            break;
        }
        start = dash + 1;
    }
    return parts == 3;
}

bool ValidLogKey(std::string_view key) {
    if (key.empty() || key.size() > 32 || key[0] < 'a' || key[0] > 'z') {
        return false;
    }
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

struct ResolvedRule {
    std::string rule;     // as recorded
    std::string onceKey;  // one reward per user and key
    int points = 0;
    int flowers = 0;
    bool signIn = false;
    bool needsPhone = false;
};

int Level(std::int64_t flowers) {
    return static_cast<int>(1 + flowers / 10);
}

struct UserRow {
    std::int64_t id = 0;
    std::string name;
    std::string passwordHash;
    std::string mobile;
    std::int64_t score = 0;
    std::int64_t flowers = 0;
    std::int64_t flowersAt = 0;
    std::int64_t signCount = 0;
    std::optional<std::int64_t> baselineRank;
    std::int64_t recoveredAt = 0;
    std::int64_t mobileChangedAt = 0;
};

std::optional<UserRow> LoadUser(sqlite3* db, const std::string& name) {
    Statement q(
        db,
        "SELECT id, name, password_hash, mobile, score, red_flowers, flowers_at, "
        "sign_count, baseline_rank, recovered_at, mobile_changed_at FROM users WHERE name = ?");
    q.Bind(1, name);
    if (!q.Step()) {
        return std::nullopt;
    }
    UserRow row;
    row.id = q.Int(0);
    row.name = q.Text(1);
    row.passwordHash = q.Text(2);
    row.mobile = q.Text(3);
    row.score = q.Int(4);
    row.flowers = q.Int(5);
    row.flowersAt = q.Int(6);
    row.signCount = q.Int(7);
    if (!q.IsNull(8)) {
        row.baselineRank = q.Int(8);
    }
    row.recoveredAt = q.Int(9);
    row.mobileChangedAt = q.Int(10);
    return row;
}

std::int64_t RankOf(sqlite3* db, const UserRow& user) {
    Statement q(db,
                "SELECT COUNT(*) FROM users WHERE red_flowers > ?1 OR (red_flowers = ?1 AND "
                "(flowers_at < ?2 OR (flowers_at = ?2 AND id < ?3)))");
    q.Bind(1, user.flowers).Bind(2, user.flowersAt).Bind(3, user.id);
    return q.Step() ? q.Int(0) + 1 : 0;
}

std::int64_t UserCount(sqlite3* db) {
    Statement q(db, "SELECT COUNT(*) FROM users");
    return q.Step() ? q.Int(0) : 0;
}

// Ten numbered items "n,name,flowers|"; missing places are written empty.
std::string RankList(sqlite3* db, std::int64_t offset) {
    Statement q(db,
                "SELECT name, red_flowers FROM users ORDER BY red_flowers DESC, flowers_at, id "
                "LIMIT 10 OFFSET ?");
    q.Bind(1, offset);
    std::string out;
    int i = 1;
    while (i <= 10 && q.Step()) {
        out += std::to_string(i) + "," + q.Text(0) + "," + std::to_string(q.Int(1)) + "|";
        ++i;
    }
    for (; i <= 10; ++i) {
        out += std::to_string(i) + ",|";
    }
    return out;
}

std::string RandomCode() {
    std::string code;
    while (code.size() < 6) {
        unsigned char bytes[8];
        if (RAND_bytes(bytes, sizeof bytes) != 1) {
            return {};
        }
        for (unsigned char b : bytes) {
            if (b < 250 && code.size() < 6) {
                code.push_back(static_cast<char>('0' + b % 10));
            }
        }
    }
    return code;
}

}  // namespace

std::string ServiceClock::Today() const {
    const std::time_t now = Now();
    std::tm local{};
    localtime_r(&now, &local);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

AccountService::AccountService(Store& store, ServiceClock& clock, AccountOptions options)
    : store_(store), clock_(clock), options_(std::move(options)) {}

bool AccountService::ValidUserName(const std::string& name) {
    if (!protocol::IsValidUtf8(name)) {
        return false;
    }
    const std::size_t length = CountCodePoints(name);
    if (length < 3 || length > 15) {
        return false;
    }
    if (name.front() == ' ' || name.back() == ' ' || name.front() == '.') {
        return false;
    }
    static const std::string_view kRefused = "/\\:*?\"<>|[]=%&#+,;";
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F || kRefused.find(c) != std::string_view::npos;
    });
}

bool AccountService::ValidMobile(const std::string& mobile) {
    return mobile.size() == 11 && IsDigits(mobile);
}

std::int64_t AccountService::FindUser(const std::string& name) {
    if (!ValidUserName(name)) {
        return 0;
    }
    auto lock = store_.Lock();
    Statement q(store_.db(), "SELECT id FROM users WHERE name = ?");
    q.Bind(1, name);
    return q.Step() ? q.Int(0) : 0;
}

const AccountService::Action AccountService::kUserActions[] = {
    // The program sends the rule list without a time stamp; it reveals nothing personal.
    {"getScoreRule", &AccountService::ScoreRules, false},
    {"register", &AccountService::Register, true},
    {"login", &AccountService::Login, true},
    {"modifyPassword", &AccountService::ModifyPassword, true},
    {"modifyUserMobile", &AccountService::ModifyUserMobile, true},
    {"operBeiScore", &AccountService::AwardScore, true},
    {"getRedFlowerRank", &AccountService::RedFlowerRank, true},
    {"getUserRedFlowerRank", &AccountService::UserRedFlowerRank, true},
    {"getUserVobiInfo", &AccountService::UserVobiInfo, true},
    {"getUserInfo", &AccountService::UserInfo, true},
    {"getScoreOperLog", &AccountService::ScoreOperLog, true},
};

const AccountService::Action AccountService::kSmsActions[] = {
    {"regCode", &AccountService::RegCode, true},
};

std::string AccountService::HandleUser(const QueryParams& params, std::string& note) {
    return Dispatch(kUserActions, params, note);
}

std::string AccountService::HandleSms(const QueryParams& params, std::string& note) {
    return Dispatch(kSmsActions, params, note);
}

std::string AccountService::Dispatch(std::span<const Action> table, const QueryParams& params,
                                     std::string& note) {
    const std::string& name = Param(params, "action");
    const auto action = std::find_if(table.begin(), table.end(),
                                     [&](const Action& entry) { return entry.name == name; });
    if (action == table.end() || action->signedOnly) {
        // Unknown actions are checked too, so that an unsigned caller learns nothing about
        // which actions exist.
        if (std::string refusal = StampRefusal(params, note); !refusal.empty()) {
            return refusal;
        }
    }
    if (action == table.end()) {
        note = "refused: unknown action";
        return "-333";
    }
    return (this->*action->handle)(params, note);
}

std::string AccountService::StampRefusal(const QueryParams& params, std::string& note) const {
    switch (protocol::CheckStamp(Param(params, "t"), Param(params, "m"), clock_.RealNow(),
                                 options_.maxStampSkewSeconds, options_.signature)) {
        case protocol::StampCheck::Ok:
            return {};
        case protocol::StampCheck::Stale:
            note = "refused: stale time stamp";
            return "-222";
        default:
            note = "refused: missing or wrong signature";
            return "-111";
    }
}

std::string AccountService::Register(const QueryParams& params, std::string& note) {
    const std::string& name = Param(params, "username");
    if (!ValidUserName(name)) {
        note = "refused: invalid user name";
        return "-1";
    }
    if (ContainsBannedWord(name)) {
        note = "refused: user name holds a reserved word";
        return "-2";
    }
    const auto password = ReadPassword(Param(params, "password"));
    if (!password || password->empty()) {
        note = "refused: malformed password";
        return "0";
    }
    const std::string& mobile = Param(params, "mobile");
    if (!mobile.empty() && !ValidMobile(mobile)) {
        note = "refused: malformed phone number";
        return "0";
    }
    std::string source = Param(params, "from").substr(0, 32);
    {
        auto lock = store_.Lock();
        Statement q(store_.db(), "SELECT 1 FROM users WHERE name = ?");
        q.Bind(1, name);
        if (q.Step()) {
            note = "refused: name taken";
            return "-3";
        }
    }
    const std::string hash = HashPassword(*password, options_.passwordIterations);
    if (hash.empty()) {
        note = "error: password hashing failed";
        return "0";
    }
    auto lock = store_.Lock();
    Statement insert(store_.db(),
                     "INSERT INTO users(name, password_hash, mobile, source, created_at) "
                     "VALUES(?, ?, ?, ?, ?) ON CONFLICT(name) DO NOTHING");
    insert.Bind(1, name).Bind(2, hash).Bind(3, mobile).Bind(4, source).Bind(5, clock_.Now());
    if (!insert.Run()) {
        note = std::string("error: ") + sqlite3_errmsg(store_.db());
        return "0";
    }
    if (sqlite3_changes(store_.db()) == 0) {
        note = "refused: name taken";
        return "-3";
    }
    return "1";
}

bool AccountService::LoginLocked(const std::string& key) {
    std::lock_guard lock(failureMutex_);
    const auto it = failures_.find(key);
    if (it == failures_.end()) {
        return false;
    }
    if (clock_.Now() - it->second.windowStart >= options_.loginFailureWindowSeconds) {
        failures_.erase(it);
        return false;
    }
    return it->second.count >= options_.loginFailureLimit;
}

void AccountService::RecordLoginFailure(const std::string& key) {
    std::lock_guard lock(failureMutex_);
    auto& entry = failures_[key];
    const std::time_t now = clock_.Now();
    if (entry.count == 0 || now - entry.windowStart >= options_.loginFailureWindowSeconds) {
        entry.count = 0;
        entry.windowStart = now;
    }
    ++entry.count;
    if (failures_.size() > 100000) {  // bound the memory a name-spraying client can take
        failures_.clear();
    }
}

std::string AccountService::Login(const QueryParams& params, std::string& note) {
    const std::string& name = Param(params, "username");
    const auto password = ReadPassword(Param(params, "password"));
    if (!password) {
        note = "refused: malformed password";
        return "0";
    }
    return CheckPassword(name, *password, note) ? "1" : "0";
}

bool AccountService::CheckPassword(const std::string& name, const std::string& password,
                                   std::string& note) {
    if (!ValidUserName(name) || password.empty() ||
        CountCodePoints(password) > kMaxPasswordCharacters) {
        note = "refused: malformed name or password";
        return false;
    }
    const std::string key = AsciiLower(name);
    if (LoginLocked(key)) {
        note = "refused: too many failed logins for this name";
        return false;
    }
    std::string storedHash;
    {
        auto lock = store_.Lock();
        Statement q(store_.db(), "SELECT password_hash FROM users WHERE name = ?");
        q.Bind(1, name);
        if (!q.Step()) {
            lock.unlock();
            RecordLoginFailure(key);
            note = "refused: unknown user";
            return false;
        }
        storedHash = q.Text(0);
    }
    const std::string digest = CredentialDigest(key, password);
    {
        std::lock_guard lock(credentialMutex_);
        const auto it = verified_.find(digest);
        if (it != verified_.end() && it->second.passwordHash == storedHash &&
            it->second.expires > clock_.RealNow()) {
            return true;
        }
    }
    if (!VerifyPassword(password, storedHash)) {
        RecordLoginFailure(key);
        note = "refused: wrong password";
        return false;
    }
    std::lock_guard lock(credentialMutex_);
    if (verified_.size() > 100000) {
        verified_.clear();
    }
    verified_[digest] = {storedHash, clock_.RealNow() + kCredentialCacheSeconds};
    return true;
}

bool AccountService::CodeSentRecently(const std::string& mobile, std::int64_t usedAt) {
    Statement q(store_.db(),
                "SELECT 1 FROM sms_sent WHERE mobile = ? AND sent_at >= ? AND sent_at > ? LIMIT 1");
    q.Bind(1, mobile).Bind(2, clock_.Now() - options_.codeWindowSeconds).Bind(3, usedAt);
    return q.Step();
}

std::string AccountService::ModifyPassword(const QueryParams& params, std::string& note) {
    const std::string& name = Param(params, "username");
    const auto oldPassword = ReadPassword(Param(params, "oldpassword"));
    const auto newPassword = ReadPassword(Param(params, "newpassword"));
    if (!ValidUserName(name) || !oldPassword || !newPassword || newPassword->empty()) {
        note = "refused: malformed request";
        return "0";
    }
    std::optional<UserRow> user;
    {
        auto lock = store_.Lock();
        user = LoadUser(store_.db(), name);
        if (!user) {
            note = "refused: unknown user";
            return "0";
        }
        if (oldPassword->empty()) {
            // Recovery: the protocol proves nothing, so it is allowed only shortly after a
            // code went to the phone bound to this account.
            if (user->mobile.empty() || !CodeSentRecently(user->mobile, user->recoveredAt)) {
                note = "refused: password recovery without a recent code to the bound phone";
                return "0";
            }
        }
    }
    const std::string key = AsciiLower(name);
    if (!oldPassword->empty()) {
        if (LoginLocked(key)) {
            note = "refused: too many failed attempts for this name";
            return "0";
        }
        if (!VerifyPassword(*oldPassword, user->passwordHash)) {
            RecordLoginFailure(key);
            note = "refused: wrong old password";
            return "0";
        }
    }
    const std::string hash = HashPassword(*newPassword, options_.passwordIterations);
    if (hash.empty()) {
        note = "error: password hashing failed";
        return "0";
    }
    auto lock = store_.Lock();
    // Only over the record that was checked: a concurrent change wins, this one fails.
    Statement update(store_.db(),
                     "UPDATE users SET password_hash = ?, recovered_at = ? WHERE id = ? AND "
                     "password_hash = ?");
    update.Bind(1, hash)
        .Bind(2, oldPassword->empty() ? clock_.Now() : user->recoveredAt)
        .Bind(3, user->id)
        .Bind(4, user->passwordHash);
    if (!update.Run() || sqlite3_changes(store_.db()) != 1) {
        note = "refused: the password changed meanwhile";
        return "0";
    }
    return "1";
}

std::string AccountService::ModifyUserMobile(const QueryParams& params, std::string& note) {
    const std::string& name = Param(params, "username");
    const std::string& mobile = Param(params, "mobile");
    if (!ValidUserName(name) || !ValidMobile(mobile)) {
        note = "refused: malformed request";
        return "0";
    }
    auto lock = store_.Lock();
    const auto user = LoadUser(store_.db(), name);
    if (!user) {
        note = "refused: unknown user";
        return "0";
    }
    if (!CodeSentRecently(mobile, user->mobileChangedAt)) {
        note = "refused: phone change without a recent code to the new phone";
        return "0";
    }
    Statement update(store_.db(),
                     "UPDATE users SET mobile = ?, mobile_changed_at = ? WHERE id = ?");
    update.Bind(1, mobile).Bind(2, clock_.Now()).Bind(3, user->id);
    if (!update.Run()) {
        note = std::string("error: ") + sqlite3_errmsg(store_.db());
        return "0";
    }
    return "1";
}

std::string AccountService::AwardScore(const QueryParams& params, std::string& note) {
    const std::string& name = Param(params, "username");
    const std::string& rule = Param(params, "scoreRule");
    const std::string today = clock_.Today();
    auto lock = store_.Lock();
    const auto user = ValidUserName(name) ? LoadUser(store_.db(), name) : std::nullopt;
    if (!user) {
        note = "refused: unknown user";
        return "{\"code\":-1}";
    }
    ResolvedRule resolved;
    resolved.rule = rule;
    int appNumber = 0;
    char appKind = 0;
    if (rule == "sign") {
        resolved = {rule, "sign:" + today, 5, 1, true, false};
    } else if (rule == "study" || rule == "test") {
        const std::string& unit = Param(params, "name");
        if (!ValidUnitName(unit)) {
            note = "refused: malformed unit";
            return "{\"code\":-2}";
        }
        resolved = {rule, rule + ":" + unit, 10, 2, false, false};
    } else if (rule == "invest") {
        resolved = {rule, "invest:L" + std::to_string(Level(user->flowers)), 20, 0, false, false};
    } else if (rule == "homepage") {
        resolved = {rule, rule, 20, 0, false, false};
    } else if (rule == "phone") {
        resolved = {rule, rule, 30, 0, false, true};
    } else if (rule == "url_1") {
        resolved = {rule, rule, 20, 0, false, false};
    } else if (rule == "url_2") {
        resolved = {rule, rule + ":" + today, 2, 0, false, false};
    } else if (rule.size() == 6 &&
               std::sscanf(rule.c_str(), "app%1d_%c", &appNumber, &appKind) == 2 &&
               appNumber >= 1 && (appKind == '1' || appKind == '2')) {
        resolved = appKind == '1' ? ResolvedRule{rule, rule, 30, 0, false, false}
                                  : ResolvedRule{rule, rule + ":" + today, 3, 0, false, false};
    } else {
        note = "refused: unknown score rule";
        return "{\"code\":-2}";
    }
    if (resolved.needsPhone && user->mobile.empty()) {
        note = "no reward: no phone bound";
        return "{\"code\":0}";
    }
    Transaction transaction(store_.db());
    Statement insert(store_.db(),
                     "INSERT INTO score_log(user_id, rule, unit, once_key, day, points, flowers, "
                     "created_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?) "
                     "ON CONFLICT(user_id, once_key) DO NOTHING");
    insert.Bind(1, user->id)
        .Bind(2, resolved.rule)
        .Bind(3, Param(params, "name"))
        .Bind(4, resolved.onceKey)
        .Bind(5, today)
        .Bind(6, resolved.points)
        .Bind(7, resolved.flowers)
        .Bind(8, clock_.Now());
    if (!insert.Run()) {
        note = std::string("error: ") + sqlite3_errmsg(store_.db());
        return "{\"code\":-3}";
    }
    if (sqlite3_changes(store_.db()) == 0) {
        note = "no reward: already granted";
        return "{\"code\":0}";
    }
    Statement update(store_.db(),
                     "UPDATE users SET score = score + ?1, red_flowers = red_flowers + ?2, "
                     "flowers_at = CASE WHEN ?2 > 0 THEN ?3 ELSE flowers_at END, "
                     "sign_count = sign_count + ?4 WHERE id = ?5");
    update.Bind(1, resolved.points)
        .Bind(2, resolved.flowers)
        .Bind(3, clock_.Now())
        .Bind(4, resolved.signIn ? 1 : 0)
        .Bind(5, user->id);
    if (!update.Run() || !transaction.Commit()) {
        note = std::string("error: ") + sqlite3_errmsg(store_.db());
        return "{\"code\":-3}";
    }
    return "{\"code\":1,\"score\":" + std::to_string(resolved.points) + "}";
}

std::string AccountService::RedFlowerRank(const QueryParams& params, std::string&) {
    const bool refresh = Param(params, "refresh") == "1";
    std::lock_guard cacheLock(rankCacheMutex_);
    const std::time_t now = clock_.RealNow();
    if (refresh || rankCache_.empty() || now - rankCacheTime_ >= kRankCacheSeconds ||
        now < rankCacheTime_) {
        auto lock = store_.Lock();
        rankCache_ = RankList(store_.db(), 0);
        rankCacheTime_ = now;
    }
    return rankCache_;
}

std::string AccountService::UserRedFlowerRank(const QueryParams& params, std::string& note) {
    const std::string& name = Param(params, "username");
    auto lock = store_.Lock();
    const auto user = ValidUserName(name) ? LoadUser(store_.db(), name) : std::nullopt;
    if (!user) {
        note = "refused: unknown user";
        return "-333";
    }
    const std::int64_t rank = RankOf(store_.db(), *user);
    const std::int64_t total = UserCount(store_.db());
    const std::int64_t offset = std::max<std::int64_t>(0, std::min(rank - 5, total - 10));
    return RankList(store_.db(), offset);
}

void AccountService::UpdateBaselineIfNewDay() {
    const std::string today = clock_.Today();
    Statement day(store_.db(), "SELECT value FROM meta WHERE key = 'baseline_day'");
    if (day.Step() && day.Text(0) == today) {
        return;
    }
    Transaction transaction(store_.db());
    Exec(store_.db(),
         "UPDATE users SET baseline_rank = r.place FROM (SELECT id, ROW_NUMBER() OVER "
         "(ORDER BY red_flowers DESC, flowers_at, id) AS place FROM users) AS r "
         "WHERE users.id = r.id");
    Statement set(store_.db(),
                  "INSERT INTO meta(key, value) VALUES('baseline_day', ?) "
                  "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    set.Bind(1, today);
    set.Run();
    transaction.Commit();
}

std::string AccountService::UserVobiInfo(const QueryParams& params, std::string& note) {
    const std::string& name = Param(params, "username");
    auto lock = store_.Lock();
    if (!ValidUserName(name)) {
        note = "refused: unknown user";
        return "{\"code\":0}";
    }
    UpdateBaselineIfNewDay();
    const auto user = LoadUser(store_.db(), name);
    if (!user) {
        note = "refused: unknown user";
        return "{\"code\":0}";
    }
    const std::int64_t rank = RankOf(store_.db(), *user);
    const std::int64_t change = user->baselineRank ? *user->baselineRank - rank : 0;
    const int level = Level(user->flowers);
    Statement invest(store_.db(),
                     "SELECT created_at FROM score_log WHERE user_id = ? AND once_key = ?");
    invest.Bind(1, user->id).Bind(2, "invest:L" + std::to_string(level));
    const std::int64_t investTime = invest.Step() ? invest.Int(0) : 0;
    // Key order matters to the program's text search: a key must come before every key
    // that contains it ("level" before "levelInvestTime", ...).
    return "{\"code\":1,\"level\":" + std::to_string(level) +
           ",\"redFlowerScore\":" + std::to_string(user->flowers) +
           ",\"redFlowerScoreRank\":" + std::to_string(rank) +
           ",\"redFlowerScoreRankChange\":" + std::to_string(change) +
           ",\"score\":" + std::to_string(user->score) +
           ",\"signCount\":" + std::to_string(user->signCount) +
           ",\"levelInvestTime\":" + std::to_string(investTime) +
           ",\"userAmount\":" + std::to_string(UserCount(store_.db())) + "}";
}

std::string AccountService::UserInfo(const QueryParams& params, std::string& note) {
    const std::string& name = Param(params, "username");
    auto lock = store_.Lock();
    const auto user = ValidUserName(name) ? LoadUser(store_.db(), name) : std::nullopt;
    if (!user) {
        note = "refused: unknown user";
        return "{\"code\":0}";
    }
    return "{\"code\":1,\"mobile\":\"" + user->mobile +
           "\",\"score\":" + std::to_string(user->score) +
           ",\"signCount\":" + std::to_string(user->signCount) + "}";
}

std::string AccountService::ScoreOperLog(const QueryParams& params, std::string& note) {
    const std::string& name = Param(params, "username");
    const std::string& key = Param(params, "key");
    if (!ValidLogKey(key)) {
        note = "refused: malformed key";
        return "0";
    }
    auto lock = store_.Lock();
    const auto user = ValidUserName(name) ? LoadUser(store_.db(), name) : std::nullopt;
    if (!user) {
        note = "refused: unknown user";
        return "0";
    }
    Statement q(store_.db(),
                "SELECT COUNT(*), MAX(day) FROM score_log WHERE user_id = ? AND "
                "(rule = ?2 OR substr(rule, 1, length(?2) + 1) = ?2 || '_')");
    q.Bind(1, user->id).Bind(2, key);
    if (!q.Step() || q.Int(0) == 0) {
        return "0";
    }
    return "{\"code\":1,\"key\":\"" + key + "\",\"count\":" + std::to_string(q.Int(0)) +
           ",\"last\":\"" + q.Text(1) + "\"}";
}

std::string AccountService::ScoreRules(const QueryParams&, std::string&) {
    // "url" comes first so that the program's search for it finds this entry.
    return "{\"code\":1,\"rules\":[{\"name\":\"url\",\"score\":20},{\"name\":\"url_2\",\"score\":2}"
           ","
           "{\"name\":\"sign\",\"score\":5},{\"name\":\"study\",\"score\":10},"
           "{\"name\":\"test\",\"score\":10},{\"name\":\"invest\",\"score\":20},"
           "{\"name\":\"homepage\",\"score\":20},{\"name\":\"phone\",\"score\":30},"
           "{\"name\":\"app1_1\",\"score\":30},{\"name\":\"app2_1\",\"score\":30},"
           "{\"name\":\"app3_1\",\"score\":30},{\"name\":\"app1_2\",\"score\":3},"
           "{\"name\":\"app2_2\",\"score\":3},{\"name\":\"app3_2\",\"score\":3}]}";
}

std::string AccountService::RegCode(const QueryParams& params, std::string& note) {
    const std::string& mobile = Param(params, "mobile");
    if (!ValidMobile(mobile)) {
        note = "refused: malformed phone number";
        return "0";
    }
    std::string app = Param(params, "app").substr(0, 64);
    for (char& c : app) {
        if (static_cast<unsigned char>(c) < 0x20) {
            c = ' ';
        }
    }
    auto lock = store_.Lock();
    const std::time_t now = clock_.Now();
    Statement recent(
        store_.db(),
        "SELECT COUNT(*), MAX(sent_at) FROM sms_sent WHERE mobile = ? AND sent_at > ?");
    recent.Bind(1, mobile).Bind(2, now - 3600);
    if (recent.Step() && recent.Int(0) > 0) {
        if (recent.Int(0) >= options_.smsPerHour) {
            note = "refused: hourly code limit for this phone";
            return "0";
        }
        if (now - recent.Int(1) < options_.smsMinIntervalSeconds) {
            note = "refused: code requested again too soon for this phone";
            return "0";
        }
    }
    const std::string code = RandomCode();
    if (code.empty()) {
        note = "error: no random source";
        return "0";
    }
    // The gateway: one line per message in the outbox file.
    std::FILE* outbox = OpenPrivateForAppend(options_.smsOutboxPath);
    if (outbox == nullptr) {
        note = "error: cannot write the SMS outbox";
        return "0";
    }
    std::tm local{};
    localtime_r(&now, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    const bool written = std::fprintf(outbox, "%s\t%s\t%s\t%s\n", when, mobile.c_str(),
                                      code.c_str(), app.c_str()) > 0;
    if (std::fclose(outbox) != 0 || !written) {
        note = "error: cannot write the SMS outbox";
        return "0";
    }
    Statement insert(store_.db(), "INSERT INTO sms_sent(mobile, sent_at) VALUES(?, ?)");
    insert.Bind(1, mobile).Bind(2, now);
    insert.Run();
    Statement prune(store_.db(), "DELETE FROM sms_sent WHERE sent_at < ?");
    prune.Bind(1, now - 86400);
    prune.Run();
    return code;
}

}  // namespace vobi::server
