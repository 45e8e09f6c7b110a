#pragma once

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

// The figures of getUserVobiInfo.
struct UserVobiInfo {
    int level = 0;
    int redFlowerScore = 0;
    int rank = 0;
    int rankChange = 0;
    int score = 0;
    int signCount = 0;
    bool questionnaireOpen = false;  // set when "levelInvestTime" is "0", else left as it was
    int userAmount = 0;
};

// One client per request (or a short sequence) to the account and SMS services. Every
// operation blocks its thread for up to the 20 s connect time-out plus the transfer.
// On failure message() holds the text for the user (it may stay empty).
class CAccountClient {
public:
    // Empty addresses take the configured base addresses (service_url.h).
    explicit CAccountClient(const QString& accountBaseUrl = {}, const QString& smsBaseUrl = {});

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

    // The reply parsing on its own (message and results as the operations give them).
    int InterpretStatus(const QString& operation, const QString& reply);
    int InterpretOperBeiScore(const QString& reply, int* points);
    int InterpretUserInfo(const QString& reply, QString& mobile, int& points);
    int InterpretUserVobiInfo(const QString& reply, UserVobiInfo& info);
    bool InterpretRankList(const QString& reply, QStringList& items);
    QString InterpretRegCode(const QString& reply);

    static const QString kGenericMessage;
    static const QString kTimeoutMessage;
    static const QString kResolveMessage;

private:
    void BeginRequest();
    QString Fetch(const QString& baseUrl, const QString& query);
    void SetNetworkMessage(const QString& reply);

    QString message_;
    QString t_;
    QString m_;
    QString accountUrl_;
    QString smsUrl_;
    bool userInfoAnswered_ = false;
};

}  // namespace vobi
