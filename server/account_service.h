#pragma once

#include "account/protocol.h"
#include "server/store.h"

#include <atomic>
#include <ctime>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vobi::server {

using QueryParams = std::multimap<std::string, std::string>;

// The service's clock. Tests may shift it (days, code windows, rate limits); request
// time stamps are always checked against the real time.
class ServiceClock {
public:
    std::time_t Now() const { return std::time(nullptr) + offset_.load(); }
    std::time_t RealNow() const { return std::time(nullptr); }
    void Shift(std::int64_t seconds) { offset_ += seconds; }
    // The local date "YYYY-MM-DD" of the service clock.
    std::string Today() const;

private:
    std::atomic<std::int64_t> offset_{0};
};

struct AccountOptions {
    protocol::SignatureParams signature;
    int maxStampSkewSeconds = 300;
    int passwordIterations = 100000;
    int codeWindowSeconds = 600;          // recovery and phone change after a code
    int smsMinIntervalSeconds = 60;       // per phone
    int smsPerHour = 5;                   // per phone
    int loginFailureLimit = 10;           // failures per user name ...
    int loginFailureWindowSeconds = 600;  // ... within this window lock the name
    std::string smsOutboxPath;            // the gateway: one line per code
};

// Points and red flowers of each score rule.
struct ScoreRule {
    const char* name;  // as sent, "%d" for the application number
    int points;
    int flowers;
};

// The account and SMS actions: real accounts, points, red flowers, ranks. Replies are
// the short texts the program reads. `note` receives a reason for the request log when
// the request is refused (never a secret).
class AccountService {
public:
    AccountService(Store& store, ServiceClock& clock, AccountOptions options);

    std::string HandleUser(const QueryParams& params, std::string& note);
    std::string HandleSms(const QueryParams& params, std::string& note);

    // Checks a plain password (the web login page uses it); counts failures like a login.
    bool CheckPassword(const std::string& name, const std::string& password, std::string& note);

    // For other services that identify a user by name: the user's id, or 0.
    std::int64_t FindUser(const std::string& name);

    // Valid account names: 3 to 15 characters of UTF-8 without control characters or
    // the characters that would break a path, an INI line, a query or a rank item.
    static bool ValidUserName(const std::string& name);
    static bool ValidMobile(const std::string& mobile);

private:
    using ActionHandler = std::string (AccountService::*)(const QueryParams& params,
                                                          std::string& note);
    // One entry of an action table: the `action` value, its handler, and whether the
    // request must carry a valid time stamp and signature.
    struct Action {
        std::string_view name;
        ActionHandler handle;
        bool signedOnly;
    };
    // The actions of /interface/user and of /interface/sms.
    static const Action kUserActions[];
    static const Action kSmsActions[];

    // Looks the request's action up in `table` and runs it: signed actions after the stamp
    // check; an unknown action, after the same check, replies "-333".
    std::string Dispatch(std::span<const Action> table, const QueryParams& params,
                         std::string& note);
    // The refusal reply for a stale stamp or a missing or wrong signature; empty when the
    // request's stamp and signature are good.
    std::string StampRefusal(const QueryParams& params, std::string& note) const;

    std::string Register(const QueryParams& params, std::string& note);
    std::string Login(const QueryParams& params, std::string& note);
    std::string ModifyPassword(const QueryParams& params, std::string& note);
    std::string ModifyUserMobile(const QueryParams& params, std::string& note);
    std::string AwardScore(const QueryParams& params, std::string& note);
    std::string RedFlowerRank(const QueryParams& params, std::string& note);
    std::string UserRedFlowerRank(const QueryParams& params, std::string& note);
    std::string UserVobiInfo(const QueryParams& params, std::string& note);
    std::string UserInfo(const QueryParams& params, std::string& note);
    std::string ScoreOperLog(const QueryParams& params, std::string& note);
    std::string ScoreRules(const QueryParams& params, std::string& note);
    std::string RegCode(const QueryParams& params, std::string& note);

    // A code went to the phone within the window and after `usedAt` (store locked).
    bool CodeSentRecently(const std::string& mobile, std::int64_t usedAt);
    void UpdateBaselineIfNewDay();  // store locked by the caller
    bool LoginLocked(const std::string& key);
    void RecordLoginFailure(const std::string& key);

    Store& store_;
    ServiceClock& clock_;
    AccountOptions options_;

    std::mutex rankCacheMutex_;
    std::string rankCache_;
    std::time_t rankCacheTime_ = 0;

    struct VerifiedCredential {
        std::string passwordHash;  // the record it was checked against
        std::time_t expires;
    };
    std::mutex credentialMutex_;
    std::unordered_map<std::string, VerifiedCredential> verified_;

    struct Failures {
        int count = 0;
        std::time_t windowStart = 0;
    };
    std::mutex failureMutex_;
    std::unordered_map<std::string, Failures> failures_;
};

}  // namespace vobi::server
