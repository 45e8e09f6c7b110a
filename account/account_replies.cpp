#include "account/account_replies.h"

#include "platform/profile.h"

#include <QRegularExpression>

#include <algorithm>

namespace vobi {

namespace {

// Integer reading of a cut value: leading blanks and sign, then digits; else 0.
int ToInt(const QString& text) {
    return ParseProfileInt(text, 0);
}

// Text from `start` up to (not including) the next `end`, or to the end of the reply.
QString CutTo(const QString& reply, qsizetype start, QChar end) {
    if (start < 0 || start > reply.size()) {
        return {};
    }
    const qsizetype stop = reply.indexOf(end, start);
    return reply.mid(start, stop < 0 ? -1 : stop - start);
}

bool IsServiceRejection(const QString& reply) {
    return reply == QLatin1String("-111") || reply == QLatin1String("-222") ||
           reply == QLatin1String("-333");
}

// The character after "code": (the reply's status in the object replies), or "".
QString CodeChar(const QString& reply) {
    const qsizetype code = reply.indexOf(QLatin1String("code"));
    return code < 0 ? QString() : reply.mid(code + 6, 1);
}

}  // namespace

const QString ReplyMessages::kGeneric = QStringLiteral("无法连接服务器或网络异常。");
const QString ReplyMessages::kTimeout = QStringLiteral("连接服务器超时，请稍后再试。");
const QString ReplyMessages::kResolve = QStringLiteral("很抱歉，暂时无法解析服务器。请稍后再试。");

StatusReply ParseStatusReply(const QString& operation, const QString& body) {
    StatusReply reply;
    if (body == QLatin1String("1")) {
        reply.result = 1;
        return reply;
    }
    QString& message = reply.message;
    if (body.isEmpty() || IsServiceRejection(body)) {
        message = ReplyMessages::kGeneric;
    } else if (body == QLatin1String("0")) {
        if (operation == QLatin1String("register")) {
            message = QStringLiteral("注册失败");
        } else if (operation == QLatin1String("login")) {
            message = QStringLiteral("用户名或密码错误");
        } else {
            message = QStringLiteral("修改失败");
        }
    } else if (body == QLatin1String("-1")) {
        if (operation == QLatin1String("register")) {
            message = QStringLiteral("用户名不合法");
        } else if (operation == QLatin1String("modifyUserMobile")) {
            message = QStringLiteral("旧密码不正确");
        }
    } else if (operation == QLatin1String("register") && body == QLatin1String("-2")) {
        message = QStringLiteral("包含不允许注册的词语");
    } else if (operation == QLatin1String("register") && body == QLatin1String("-3")) {
        message = QStringLiteral("用户名已经存在");
    } else if (body != QLatin1String("-2") && body != QLatin1String("-3")) {
        // No reply of the service (an error page, a cut or garbled body): the user is told
        // the service could not be used rather than shown an empty failure.
        message = ReplyMessages::kGeneric;
    }
    return reply;
}

ScoreReply ParseScoreReply(const QString& body) {
    ScoreReply reply;
    if (body.isEmpty()) {
        reply.message = ReplyMessages::kGeneric;
        return reply;
    }
    if (body.indexOf(QLatin1String("code")) < 0) {
        reply.message = ParseStatusReply(QStringLiteral("modifyUserMobile"), body).message;
        return reply;
    }
    const QString code = CodeChar(body);
    if (code == QLatin1String("1")) {
        const qsizetype score = body.indexOf(QLatin1String("score"));
        if (score >= 0) {
            reply.points = ToInt(CutTo(body, score + 7, QLatin1Char('}')));
        }
        reply.result = 1;
    } else if (code == QLatin1String("0")) {
        reply.result = 1;
    } else {
        reply.message = ReplyMessages::kGeneric;
    }
    return reply;
}

UserInfoReply ParseUserInfoReply(const QString& body) {
    UserInfoReply reply;
    const QString code = CodeChar(body);
    reply.answered = code == QLatin1String("1") || code == QLatin1String("0");
    if (code != QLatin1String("1")) {
        reply.message = ReplyMessages::kGeneric;
        return reply;
    }
    const qsizetype phone = body.indexOf(QLatin1String("mobile"));
    reply.mobile = phone < 0 ? QString() : CutTo(body, phone + 9, QLatin1Char('"'));
    const qsizetype score = body.indexOf(QLatin1String("score"));
    reply.points = score < 0 ? 0 : ToInt(CutTo(body, score + 7, QLatin1Char(',')));
    reply.result = 1;
    return reply;
}

StatusReply ParseUserVobiInfoReply(const QString& body, UserVobiInfo& info) {
    StatusReply reply;
    if (CodeChar(body) != QLatin1String("1")) {
        reply.message = ReplyMessages::kGeneric;
        return reply;
    }
    auto value = [&body](const char* key, QChar end) -> QString {
        const QString name = QString::fromLatin1(key);
        const qsizetype at = body.indexOf(name);
        return at < 0 ? QString() : CutTo(body, at + name.size() + 2, end);
    };
    info.level = ToInt(value("level", QLatin1Char(',')));
    info.redFlowerScore = ToInt(value("redFlowerScore", QLatin1Char(',')));
    info.rank = ToInt(value("redFlowerScoreRank", QLatin1Char(',')));
    info.rankChange = ToInt(value("redFlowerScoreRankChange", QLatin1Char(',')));
    info.score = ToInt(value("score", QLatin1Char(',')));
    info.signCount = ToInt(value("signCount", QLatin1Char(',')));
    if (value("levelInvestTime", QLatin1Char(',')) == QLatin1String("0")) {
        info.questionnaireOpen = true;
    }
    info.userAmount = ToInt(value("userAmount", QLatin1Char('}')));
    reply.result = 1;
    return reply;
}

RankReply ParseRankReply(const QString& body) {
    RankReply reply;
    // The ranking is text: a body with bytes that are no text (invalid UTF-8, control
    // characters) is an answer of something else, not ten places to show.
    const bool text = std::none_of(body.begin(), body.end(), [](QChar c) {
        return c == QChar::ReplacementCharacter || c == QChar(0x7F) ||
               (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n');
    });
    if (body.isEmpty() || IsServiceRejection(body) || !text) {
        reply.message = ReplyMessages::kGeneric;
        return reply;
    }
    qsizetype position = 0;
    for (int i = 1; i <= 10; ++i) {
        const QString number = QString::number(i);
        const qsizetype at = body.indexOf(number, position);
        if (at < 0) {
            reply.items.append(QString());
            continue;
        }
        const qsizetype start = at + number.size() + 1;
        const qsizetype bar = body.indexOf(QLatin1Char('|'), std::min(start, body.size()));
        if (bar < 0) {
            reply.items.append(QString());
            continue;
        }
        reply.items.append(start <= bar ? body.mid(start, bar - start) : QString());
        position = bar;
    }
    reply.ok = true;
    return reply;
}

CodeReply ParseRegCodeReply(const QString& body) {
    // A code is six letters or digits and nothing else (not even a line break after them);
    // six characters of an error page are none.
    static const QRegularExpression kCode(QStringLiteral("\\A[0-9A-Za-z]{6}\\z"));
    if (kCode.match(body).hasMatch()) {
        return {body, {}};
    }
    return {QStringLiteral("0"), ReplyMessages::kGeneric};
}

bool ParseScoreOperLogReply(const QString& body, const QString& key) {
    return !key.isEmpty() && body.contains(key);
}

QString ParseScoreRuleReply(const QString& body) {
    if (body.isEmpty() || IsServiceRejection(body) || body == QLatin1String("0")) {
        return {};
    }
    return body;
}

}  // namespace vobi
