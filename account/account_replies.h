#pragma once

// The readings of the account and SMS services' reply texts, apart from the transport:
// each takes the body of a reply and returns what it means, with the text for the user
// when the reply is a failure.

#include <QString>
#include <QStringList>

namespace vobi {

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

// The texts for the user.
struct ReplyMessages {
    static const QString kGeneric;  // the service could not be used
    static const QString kTimeout;
    static const QString kResolve;
};

struct StatusReply {
    int result = 0;   // 1 on success
    QString message;  // may stay empty on a failure
};

// register, login, modifyPassword and modifyUserMobile: "1" is success; the codes "0", "-1",
// "-2", "-3" have their texts per operation; anything else is no reply of the service.
StatusReply ParseStatusReply(const QString& operation, const QString& body);

struct ScoreReply {
    int result = 0;
    int points = 0;  // awarded points (0 when the reward was already given)
    QString message;
};
// operBeiScore: {"code":1,"score":n} awards n points, {"code":0} nothing; a bare code reads
// as the status of modifyUserMobile.
ScoreReply ParseScoreReply(const QString& body);

struct UserInfoReply {
    int result = 0;
    bool answered = false;  // code 1, or code 0 for an unknown user
    QString mobile;
    int points = 0;
    QString message;
};
UserInfoReply ParseUserInfoReply(const QString& body);

// getUserVobiInfo: fills `info` on code 1.
StatusReply ParseUserVobiInfoReply(const QString& body, UserVobiInfo& info);

struct RankReply {
    bool ok = false;
    QStringList items;  // exactly ten (possibly empty) when ok
    QString message;
};
// getRedFlowerRank and getUserRedFlowerRank: "1,name,n|2,...|".
RankReply ParseRankReply(const QString& body);

struct CodeReply {
    QString code;  // six letters or digits, or "0"
    QString message;
};
CodeReply ParseRegCodeReply(const QString& body);

// getScoreOperLog: true when the reply names the key.
bool ParseScoreOperLogReply(const QString& body, const QString& key);
// getScoreRule: the rule list, or an empty text for a failure code.
QString ParseScoreRuleReply(const QString& body);

}  // namespace vobi
