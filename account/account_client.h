#pragma once

#include "account/account_replies.h"
#include "account/http_text.h"

#include <QString>
#include <QStringList>

namespace vobi {

// Percent-escapes a text for a query value (UTF-8; letters, digits, ! ' ( ) * - . / : _ ~
// and % stay). A result longer than 1023 characters gives an empty text.
QString EscapeQueryValue(const QString& text);

// Four random letters or digits before each character of the password and after the
// last one: n characters give 5n+4; an empty password stays empty.
QString ScramblePassword(const QString& password);

// Current time stamp and its signature, as the account service checks them.
QString MakeStamp();
QString MakeSignature(const QString& stamp);

// One client per request (or a short sequence) to the account and SMS services. Every
// operation blocks its thread for up to its time-out (20 s unless given): run them on a worker
// (service_request.h), whose cancel flag ends a waiting operation early.
// On failure message() holds the text for the user (it may stay empty).
class CAccountClient {
public:
    // Empty addresses take the configured base addresses (service_url.h). timeoutMs limits
    // each operation's request (0: 20 s).
    explicit CAccountClient(const QString& accountBaseUrl = {}, const QString& smsBaseUrl = {},
                            int timeoutMs = 0);

    // withPhone false registers without a phone whatever `mobile` holds.
    int Register(const QString& userName, const QString& password, const QString& mobile,
                 bool withPhone);
    int Login(const QString& userName, const QString& password);
    int ModifyPassword(const QString& userName, const QString& oldPassword,
                       const QString& newPassword);
    int ModifyUserMobile(const QString& userName, const QString& mobile);
    // Result 1 with the points awarded (0 when the reward was already given), else 0.
    int OperBeiScore(const QString& userName, const QString& scoreRule, int* points);
    // Append exactly ten items (possibly empty) unless the service failed.
    void GetRedFlowerRank(const QString& userName, int refresh, QStringList& items);
    void GetUserRedFlowerRank(const QString& userName, QStringList& items);
    int GetUserVobiInfo(const QString& userName, UserVobiInfo& info);
    int GetUserInfo(const QString& userName, QString& mobile, int& points);
    // The six-character code (letters and digits) sent to the phone, or "0".
    QString RegCode(const QString& mobile);
    bool GetScoreOperLog(const QString& userName, const QString& key);
    QString GetScoreRule(const QString& userName);

    const QString& message() const { return message_; }
    // After GetUserInfo: true when the service gave a readable answer (code 1, or code 0
    // for an unknown user); false when it could not be reached or its reply was not
    // understood.
    bool userInfoAnswered() const { return userInfoAnswered_; }
    const QString& stamp() const { return t_; }
    const QString& signature() const { return m_; }

    static const QString& kGenericMessage;
    static const QString& kTimeoutMessage;
    static const QString& kResolveMessage;

private:
    void BeginRequest();
    HttpTextResult Fetch(const QString& baseUrl, const QString& query);
    // The text for a request that got no reply.
    static QString FailureMessage(HttpFailure failure);
    int Status(const QString& operation, const HttpTextResult& reply);
    void Ranks(const HttpTextResult& reply, QStringList& items);
    // Sets the time-out or the resolve text when the failure is one of those.
    void SetNetworkMessage(HttpFailure failure);

    QString message_;
    QString t_;
    QString m_;
    QString accountUrl_;
    QString smsUrl_;
    int timeoutMs_;
    bool userInfoAnswered_ = false;
};

}  // namespace vobi
