#include "account/account_client.h"

#include "account/http_text.h"
#include "account/protocol.h"
#include "account/service_url.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <ctime>

namespace vobi {

namespace {

constexpr int kConnectTimeoutMs = 20000;
const QString kProductWord = QStringLiteral("Vobi");
const QString kProductCaption = QStringLiteral("Lantor少儿英语");

// The service's query templates put passwords and phone numbers in as they are;
// escaping them keeps "&", "#", "+" or "%" in a password from cutting or changing the
// query, and leaves letters and digits exactly as before.
QString EscapeSecret(const QString& text) {
    return QString::fromStdString(
        protocol::EscapeQueryBytes(text.toUtf8().toStdString(), true, 1 << 20));
}

}  // namespace

const QString& CAccountClient::kGenericMessage = ReplyMessages::kGeneric;
const QString& CAccountClient::kTimeoutMessage = ReplyMessages::kTimeout;
const QString& CAccountClient::kResolveMessage = ReplyMessages::kResolve;

QString EscapeQueryValue(const QString& text) {
    return QString::fromStdString(protocol::EscapeQueryBytes(text.toUtf8().toStdString()));
}

QString ScramblePassword(const QString& password) {
    return QString::fromStdString(protocol::ScramblePassword(password.toUtf8().toStdString()));
}

QString MakeStamp() {
    return QString::fromStdString(protocol::MakeStamp(std::time(nullptr)));
}

QString MakeSignature(const QString& stamp) {
    return QString::fromStdString(
        protocol::MakeSignature(stamp.toStdString(), protocol::CurrentSignatureParams()));
}

CAccountClient::CAccountClient(const QString& accountBaseUrl, const QString& smsBaseUrl,
                               int timeoutMs)
    : accountUrl_(
          (accountBaseUrl.isEmpty() ? ServiceBaseUrl(ServiceKind::Account) : accountBaseUrl) +
          QStringLiteral("/interface/user")),
      smsUrl_((smsBaseUrl.isEmpty() ? ServiceBaseUrl(ServiceKind::Sms) : smsBaseUrl) +
              QStringLiteral("/interface/sms")),
      timeoutMs_(timeoutMs > 0 ? timeoutMs : kConnectTimeoutMs) {}

void CAccountClient::BeginRequest() {
    message_.clear();
    t_ = MakeStamp();
    m_ = MakeSignature(t_);
}

HttpTextResult CAccountClient::Fetch(const QString& baseUrl, const QString& query) {
    return FetchText(baseUrl + QLatin1Char('?') + query, timeoutMs_);
}

QString CAccountClient::FailureMessage(HttpFailure failure) {
    switch (failure) {
        case HttpFailure::Timeout:
            return kTimeoutMessage;
        case HttpFailure::NameNotResolved:
            return kResolveMessage;
        default:
            return kGenericMessage;
    }
}

void CAccountClient::SetNetworkMessage(HttpFailure failure) {
    if (failure == HttpFailure::Timeout || failure == HttpFailure::NameNotResolved) {
        message_ = FailureMessage(failure);
    }
}

int CAccountClient::Status(const QString& operation, const HttpTextResult& reply) {
    if (!reply.ok()) {
        message_ = FailureMessage(reply.failure);
        return 0;
    }
    StatusReply status = ParseStatusReply(operation, reply.body);
    message_ = std::move(status.message);
    return status.result;
}

int CAccountClient::Register(const QString& userName, const QString& password,
                             const QString& mobile, bool withPhone) {
    BeginRequest();
    const QString query =
        QStringLiteral("t=%1&m=%2&action=register&username=%3&password=%4&mobile=%5&from=%6")
            .arg(t_, m_, EscapeQueryValue(userName), EscapeSecret(ScramblePassword(password)),
                 withPhone ? EscapeSecret(mobile) : QString(), kProductWord);
    return Status(QStringLiteral("register"), Fetch(accountUrl_, query));
}

int CAccountClient::Login(const QString& userName, const QString& password) {
    BeginRequest();
    const QString head = QStringLiteral("t=%1&m=%2&action=login&username=%3")
                             .arg(t_, m_, EscapeQueryValue(userName));
    const HttpTextResult reply = Fetch(accountUrl_, head + QStringLiteral("&password=") +
                                                        EscapeSecret(ScramblePassword(password)));
    const int result = Status(QStringLiteral("login"), reply);
    if (result != 1 && reply.failure != HttpFailure::Cancelled) {
        // The record keeps the request without its password; "=" cannot stand in an INI
        // key, so it is written in its escaped form.
        QString key = accountUrl_ + QLatin1Char('?') + head;
        key.replace(QLatin1Char('='), QLatin1String("%3d"));
        QString value = RecordText(reply).left(256);
        value.replace(QLatin1Char('\r'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
        WriteProfileString(AppPath(QStringLiteral("Error.txt")), QStringLiteral("LoginError"), key,
                           value);
    }
    return result;
}

int CAccountClient::ModifyPassword(const QString& userName, const QString& oldPassword,
                                   const QString& newPassword) {
    BeginRequest();
    const QString query =
        QStringLiteral("t=%1&m=%2&action=modifyPassword&username=%3&oldpassword=%4&newpassword=%5")
            .arg(t_, m_, EscapeQueryValue(userName), EscapeSecret(ScramblePassword(oldPassword)),
                 EscapeSecret(ScramblePassword(newPassword)));
    return Status(QStringLiteral("modifyPassword"), Fetch(accountUrl_, query));
}

int CAccountClient::ModifyUserMobile(const QString& userName, const QString& mobile) {
    BeginRequest();
    const QString query = QStringLiteral("t=%1&m=%2&action=modifyUserMobile&username=%3&mobile=%4")
                              .arg(t_, m_, EscapeQueryValue(userName), EscapeSecret(mobile));
    return Status(QStringLiteral("modifyUserMobile"), Fetch(accountUrl_, query));
}

int CAccountClient::OperBeiScore(const QString& userName, const QString& scoreRule, int* points) {
    BeginRequest();
    if (points != nullptr) {
        *points = 0;
    }
    // The rule travels raw: "study&name=1-2-3" adds the unit as a parameter of its own.
    const QString query = QStringLiteral("t=%1&m=%2&action=operBeiScore&username=%3&scoreRule=%4")
                              .arg(t_, m_, EscapeQueryValue(userName), scoreRule);
    const HttpTextResult reply = Fetch(accountUrl_, query);
    if (!reply.ok()) {
        message_ = FailureMessage(reply.failure);
        return 0;
    }
    ScoreReply score = ParseScoreReply(reply.body);
    message_ = std::move(score.message);
    if (points != nullptr) {
        *points = score.points;
    }
    return score.result;
}

void CAccountClient::Ranks(const HttpTextResult& reply, QStringList& items) {
    if (!reply.ok()) {
        message_ = FailureMessage(reply.failure);
        return;
    }
    RankReply ranks = ParseRankReply(reply.body);
    message_ = std::move(ranks.message);
    items.append(ranks.items);
}

void CAccountClient::GetRedFlowerRank(const QString& userName, int refresh, QStringList& items) {
    BeginRequest();
    const QString query = QStringLiteral("t=%1&m=%2&action=getRedFlowerRank&username=%3&refresh=%4")
                              .arg(t_, m_, EscapeQueryValue(userName), QString::number(refresh));
    Ranks(Fetch(accountUrl_, query), items);
}

void CAccountClient::GetUserRedFlowerRank(const QString& userName, QStringList& items) {
    BeginRequest();
    const QString query = QStringLiteral("t=%1&m=%2&action=getUserRedFlowerRank&username=%3")
                              .arg(t_, m_, EscapeQueryValue(userName));
    Ranks(Fetch(accountUrl_, query), items);
}

int CAccountClient::GetUserVobiInfo(const QString& userName, UserVobiInfo& info) {
    BeginRequest();
    const QString query = QStringLiteral("t=%1&m=%2&action=getUserVobiInfo&username=%3")
                              .arg(t_, m_, EscapeQueryValue(userName));
    const HttpTextResult reply = Fetch(accountUrl_, query);
    if (!reply.ok()) {
        message_ = FailureMessage(reply.failure);
        return 0;
    }
    StatusReply status = ParseUserVobiInfoReply(reply.body, info);
    message_ = std::move(status.message);
    return status.result;
}

int CAccountClient::GetUserInfo(const QString& userName, QString& mobile, int& points) {
    BeginRequest();
    userInfoAnswered_ = false;
    const QString query = QStringLiteral("t=%1&m=%2&action=getUserInfo&username=%3")
                              .arg(t_, m_, EscapeQueryValue(userName));
    const HttpTextResult reply = Fetch(accountUrl_, query);
    if (!reply.ok()) {
        message_ = FailureMessage(reply.failure);
        return 0;
    }
    UserInfoReply info = ParseUserInfoReply(reply.body);
    userInfoAnswered_ = info.answered;
    message_ = std::move(info.message);
    if (info.result == 1) {
        mobile = info.mobile;
        points = info.points;
    }
    return info.result;
}

QString CAccountClient::RegCode(const QString& mobile) {
    BeginRequest();
    const QString query = QStringLiteral("t=%1&m=%2&action=regCode&mobile=%3&app=%4")
                              .arg(t_, m_, EscapeSecret(mobile), EscapeQueryValue(kProductCaption));
    const HttpTextResult reply = Fetch(smsUrl_, query);
    if (!reply.ok()) {
        message_ = FailureMessage(reply.failure);
        return QStringLiteral("0");
    }
    CodeReply code = ParseRegCodeReply(reply.body);
    message_ = std::move(code.message);
    return code.code;
}

bool CAccountClient::GetScoreOperLog(const QString& userName, const QString& key) {
    BeginRequest();
    const QString query = QStringLiteral("t=%1&m=%2&action=getScoreOperLog&username=%3&key=%4")
                              .arg(t_, m_, EscapeQueryValue(userName), key);
    const HttpTextResult reply = Fetch(accountUrl_, query);
    if (!reply.ok()) {
        SetNetworkMessage(reply.failure);
        return false;
    }
    return ParseScoreOperLogReply(reply.body, key);
}

QString CAccountClient::GetScoreRule(const QString& userName) {
    const QString query = QStringLiteral("t=&m=&action=getScoreRule&username=%1&key=")
                              .arg(EscapeQueryValue(userName));
    const HttpTextResult reply = Fetch(accountUrl_, query);
    if (!reply.ok()) {
        SetNetworkMessage(reply.failure);
        return {};
    }
    return ParseScoreRuleReply(reply.body);
}

}  // namespace vobi
