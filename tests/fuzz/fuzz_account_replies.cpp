// Every reply parser of the account client, each given the same service reply.

#include "account/account_replies.h"
#include "tests/fuzz/fuzz_support.h"

// Decodes the bytes as UTF-8 once and hands that string to the parsers one after another. A status
// result of 1 is accepted only for a body that trims to "1", and a ranking marked ok must hold ten
// items. The remaining parsers have no property checked here, so they fail only by crashing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vobi;
    const QString body = QString::fromUtf8(fuzz::Bytes(data, size));
    for (const char* operation : {"register", "login", "modifyPassword", "modifyUserMobile"}) {
        const StatusReply status = ParseStatusReply(QString::fromLatin1(operation), body);
        VOBI_FUZZ_CHECK(status.result != 1 || body.trimmed() == QStringLiteral("1") ||
                            body == QStringLiteral("1"),
                        body);
    }
    ParseScoreReply(body);
    ParseUserInfoReply(body);
    UserVobiInfo info;
    ParseUserVobiInfoReply(body, info);
    const RankReply rank = ParseRankReply(body);
    VOBI_FUZZ_CHECK(!rank.ok || rank.items.size() == 10, body);
    ParseRegCodeReply(body);
    ParseScoreOperLogReply(body, QStringLiteral("sign"));
    ParseScoreOperLogReply(body, QString());
    ParseScoreRuleReply(body);
    return 0;
}
