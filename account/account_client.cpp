#include "account/account_client.h"

#include "account/http_text.h"
#include "account/protocol.h"
#include "account/service_url.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <QRegularExpression>

#include <ctime>

namespace vobi {

namespace {

constexpr int kConnectTimeoutMs = 20000;
const QString kProductWord = QStringLiteral("Vobi");
const QString kProductCaption = QStringLiteral("Lantor少儿英语");

// Passwords and phone numbers travel unescaped in the original form of the queries;
// escaping them keeps "&", "#", "+" or "%" in a password from cutting or changing the
// query, and leaves letters and digits exactly as before.
QString EscapeSecret(const QString& text) {
    return QString::fromStdString(
        protocol::EscapeQueryBytes(text.toUtf8().toStdString(), true, 1 << 20));
}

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

}  // namespace

const QString CAccountClient::kGenericMessage = QStringLiteral("无法连接服务器或网络异常。");
const QString CAccountClient::kTimeoutMessage = QStringLiteral("连接服务器超时，请稍后再试。");
const QString CAccountClient::kResolveMessage =
    QStringLiteral("很抱歉，暂时无法解析服务器。请稍后再试。");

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

CAccountClient::CAccountClient(const QString& accountBaseUrl, const QString& smsBaseUrl)
    : accountUrl_(
          (accountBaseUrl.isEmpty() ? ServiceBaseUrl(ServiceKind::Account) : accountBaseUrl) +
          QStringLiteral("/interface/user")),
      smsUrl_((smsBaseUrl.isEmpty() ? ServiceBaseUrl(ServiceKind::Sms) : smsBaseUrl) +
              QStringLiteral("/interface/sms")) {}

void CAccountClient::BeginRequest() {
    message_.clear();
    t_ = MakeStamp();
    m_ = MakeSignature(t_);
}

QString CAccountClient::Fetch(const QString& baseUrl, const QString& query) {
    return GetStringFromUrl(baseUrl + QLatin1Char('?') + query, kConnectTimeoutMs);
}

void CAccountClient::SetNetworkMessage(const QString& reply) {
    if (reply == QLatin1String("12002")) {
        message_ = kTimeoutMessage;
    } else if (reply == QLatin1String("12007")) {
        message_ = kResolveMessage;
    }
}

int CAccountClient::InterpretStatus(const QString& operation, const QString& reply) {
    if (reply == QLatin1String("1")) {
        return 1;
    }
    if (reply.isEmpty() || IsServiceRejection(reply)) {
        message_ = kGenericMessage;
    } else if (reply == QLatin1String("12002") || reply == QLatin1String("12007")) {
        SetNetworkMessage(reply);
    } else if (reply == QLatin1String("0")) {
        if (operation == QLatin1String("register")) {
            message_ = QStringLiteral("注册失败");
        } else if (operation == QLatin1String("login")) {
            message_ = QStringLiteral("用户名或密码错误");
        } else {
            message_ = QStringLiteral("修改失败");
        }
    } else if (reply == QLatin1String("-1")) {
        if (operation == QLatin1String("register")) {
            message_ = QStringLiteral("用户名不合法");
        } else if (operation == QLatin1String("modifyUserMobile")) {
            message_ = QStringLiteral("旧密码不正确");
        }
    } else if (operation == QLatin1String("register") && reply == QLatin1String("-2")) {
        message_ = QStringLiteral("包含不允许注册的词语");
    } else if (operation == QLatin1String("register") && reply == QLatin1String("-3")) {
        message_ = QStringLiteral("用户名已经存在");
    } else if (reply != QLatin1String("-2") && reply != QLatin1String("-3")) {
        // No reply of the service (an error page, a cut or garbled body): the user is told
        // the service could not be used rather than shown an empty failure.
        message_ = kGenericMessage;
    }
    return 0;
}

int CAccountClient::Register(const QString& userName, const QString& password,
                             const QString& mobile, bool withPhone) {
    BeginRequest();
    const QString query =
        QStringLiteral("t=%1&m=%2&action=register&username=%3&password=%4&mobile=%5&from=%6")
            .arg(t_, m_, EscapeQueryValue(userName), EscapeSecret(ScramblePassword(password)),
                 withPhone ? EscapeSecret(mobile) : QString(), kProductWord);
    return InterpretStatus(QStringLiteral("register"), Fetch(accountUrl_, query));
}

int CAccountClient::Login(const QString& userName, const QString& password) {
    BeginRequest();
    const QString head = QStringLiteral("t=%1&m=%2&action=login&username=%3")
                             .arg(t_, m_, EscapeQueryValue(userName));
    const QString reply = Fetch(accountUrl_, head + QStringLiteral("&password=") +
                                                 EscapeSecret(ScramblePassword(password)));
    const int result = InterpretStatus(QStringLiteral("login"), reply);
    if (result != 1) {
        // The record keeps the request without its password; "=" cannot stand in an INI
        // key, so it is written in its escaped form.
        QString key = accountUrl_ + QLatin1Char('?') + head;
        key.replace(QLatin1Char('='), QLatin1String("%3d"));
        QString value = reply.left(256);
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
    return InterpretStatus(QStringLiteral("modifyPassword"), Fetch(accountUrl_, query));
}

int CAccountClient::ModifyUserMobile(const QString& userName, const QString& mobile) {
    BeginRequest();
    const QString query = QStringLiteral("t=%1&m=%2&action=modifyUserMobile&username=%3&mobile=%4")
                              .arg(t_, m_, EscapeQueryValue(userName), EscapeSecret(mobile));
    return InterpretStatus(QStringLiteral("modifyUserMobile"), Fetch(accountUrl_, query));
}

int CAccountClient::InterpretOperBeiScore(const QString& reply, int* points) {
    if (points != nullptr) {
        *points = 0;
    }
    if (reply.isEmpty()) {
        message_ = kGenericMessage;
        return 0;
    }
    const qsizetype code = reply.indexOf(QLatin1String("code"));
    if (code < 0) {
        InterpretStatus(QStringLiteral("modifyUserMobile"), reply);
        return 0;
    }
    const QString codeChar = reply.mid(code + 6, 1);
    if (codeChar == QLatin1String("1")) {
        const qsizetype score = reply.indexOf(QLatin1String("score"));
        if (points != nullptr && score >= 0) {
            *points = ToInt(CutTo(reply, score + 7, QLatin1Char('}')));
        }
        return 1;
    }
    if (codeChar == QLatin1String("0")) {
        return 1;
    }
    message_ = kGenericMessage;
    return 0;
}

int CAccountClient::OperBeiScore(const QString& userName, const QString& scoreRule, int* points) {
    BeginRequest();
    // The rule travels raw: "study&name=1-2-3" adds the unit as a parameter of its own.
    const QString query = QStringLiteral("t=%1&m=%2&action=operBeiScore&username=%3&scoreRule=%4")
                              .arg(t_, m_, EscapeQueryValue(userName), scoreRule);
    return InterpretOperBeiScore(Fetch(accountUrl_, query), points);
}

bool CAccountClient::InterpretRankList(const QString& reply, QStringList& items) {
    if (reply.isEmpty()) {
        message_ = kGenericMessage;
        return false;
    }
    if (IsServiceRejection(reply) || reply == QLatin1String("12002") ||
        reply == QLatin1String("12007")) {
        message_ = kGenericMessage;
        SetNetworkMessage(reply);
        return false;
    }
    qsizetype position = 0;
    for (int i = 1; i <= 10; ++i) {
        const QString number = QString::number(i);
        const qsizetype at = reply.indexOf(number, position);
        if (at < 0) {
            items.append(QString());
            continue;
        }
        const qsizetype start = at + number.size() + 1;
        const qsizetype bar = reply.indexOf(QLatin1Char('|'), std::min(start, reply.size()));
        if (bar < 0) {
            items.append(QString());
            continue;
        }
        items.append(start <= bar ? reply.mid(start, bar - start) : QString());
        position = bar;
    }
    return true;
}

void CAccountClient::GetRedFlowerRank(const QString& userName, int refresh, QStringList& items) {
    BeginRequest();
    const QString query = QStringLiteral("t=%1&m=%2&action=getRedFlowerRank&username=%3&refresh=%4")
                              .arg(t_, m_, EscapeQueryValue(userName), QString::number(refresh));
    InterpretRankList(Fetch(accountUrl_, query), items);
}

void CAccountClient::GetUserRedFlowerRank(const QString& userName, QStringList& items) {
    BeginRequest();
    const QString query = QStringLiteral("t=%1&m=%2&action=getUserRedFlowerRank&username=%3")
                              .arg(t_, m_, EscapeQueryValue(userName));
    InterpretRankList(Fetch(accountUrl_, query), items);
}

int CAccountClient::InterpretUserVobiInfo(const QString& reply, UserVobiInfo& info) {
    if (reply.isEmpty()) {
        message_ = kGenericMessage;
        return 0;
    }
    const qsizetype code = reply.indexOf(QLatin1String("code"));
    if (code < 0) {
        message_ = kGenericMessage;
        SetNetworkMessage(reply);
        return 0;
    }
    if (reply.mid(code + 6, 1) != QLatin1String("1")) {
        message_ = kGenericMessage;
        return 0;
    }
    auto value = [&reply](const char* key, QChar end) -> QString {
        const QString name = QString::fromLatin1(key);
        const qsizetype at = reply.indexOf(name);
        return at < 0 ? QString() : CutTo(reply, at + name.size() + 2, end);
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
    return 1;
}

int CAccountClient::GetUserVobiInfo(const QString& userName, UserVobiInfo& info) {
    BeginRequest();
    const QString query = QStringLiteral("t=%1&m=%2&action=getUserVobiInfo&username=%3")
                              .arg(t_, m_, EscapeQueryValue(userName));
    return InterpretUserVobiInfo(Fetch(accountUrl_, query), info);
}

int CAccountClient::InterpretUserInfo(const QString& reply, QString& mobile, int& points) {
    const qsizetype codeAt = reply.indexOf(QLatin1String("code"));
    const QString codeChar = codeAt < 0 ? QString() : reply.mid(codeAt + 6, 1);
    userInfoAnswered_ = codeChar == QLatin1String("1") || codeChar == QLatin1String("0");
    if (reply.isEmpty()) {
        message_ = kGenericMessage;
        return 0;
    }
    const qsizetype code = reply.indexOf(QLatin1String("code"));
    if (code < 0) {
        message_ = kGenericMessage;
        SetNetworkMessage(reply);
        return 0;
    }
    if (reply.mid(code + 6, 1) != QLatin1String("1")) {
        message_ = kGenericMessage;
        return 0;
    }
    const qsizetype phone = reply.indexOf(QLatin1String("mobile"));
    mobile = phone < 0 ? QString() : CutTo(reply, phone + 9, QLatin1Char('"'));
    const qsizetype score = reply.indexOf(QLatin1String("score"));
    points = score < 0 ? 0 : ToInt(CutTo(reply, score + 7, QLatin1Char(',')));
    return 1;
}

int CAccountClient::GetUserInfo(const QString& userName, QString& mobile, int& points) {
    BeginRequest();
    const QString query = QStringLiteral("t=%1&m=%2&action=getUserInfo&username=%3")
                              .arg(t_, m_, EscapeQueryValue(userName));
    return InterpretUserInfo(Fetch(accountUrl_, query), mobile, points);
}

QString CAccountClient::InterpretRegCode(const QString& reply) {
    // A code is six letters or digits; six characters of an error page are none.
    static const QRegularExpression kCode(QStringLiteral("^[0-9A-Za-z]{6}$"));
    if (kCode.match(reply).hasMatch()) {
        return reply;
    }
    message_ = kGenericMessage;
    SetNetworkMessage(reply);
    return QStringLiteral("0");
}

QString CAccountClient::RegCode(const QString& mobile) {
    BeginRequest();
    const QString query = QStringLiteral("t=%1&m=%2&action=regCode&mobile=%3&app=%4")
                              .arg(t_, m_, EscapeSecret(mobile), EscapeQueryValue(kProductCaption));
    return InterpretRegCode(Fetch(smsUrl_, query));
}

bool CAccountClient::GetScoreOperLog(const QString& userName, const QString& key) {
    BeginRequest();
    const QString query = QStringLiteral("t=%1&m=%2&action=getScoreOperLog&username=%3&key=%4")
                              .arg(t_, m_, EscapeQueryValue(userName), key);
    const QString reply = Fetch(accountUrl_, query);
    if (!key.isEmpty() && reply.contains(key)) {
        return true;
    }
    SetNetworkMessage(reply);
    return false;
}

QString CAccountClient::GetScoreRule(const QString& userName) {
    const QString query = QStringLiteral("t=&m=&action=getScoreRule&username=%1&key=")
                              .arg(EscapeQueryValue(userName));
    const QString reply = Fetch(accountUrl_, query);
    if (reply.isEmpty() || IsServiceRejection(reply) || reply == QLatin1String("0") ||
        reply == QLatin1String("12002") || reply == QLatin1String("12007")) {
        SetNetworkMessage(reply);
        return {};
    }
    return reply;
}

}  // namespace vobi
