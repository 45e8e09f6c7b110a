#pragma once

#include <QString>

namespace vobi {

// The settings of the word tools, section [WordTools] of config.ini:
//   ShareSina, ShareQQ   the microblog services' share addresses; "{title}" stands for the
//                        shared text (URL-encoded when the address is built)
//   TranslateKey         the program's access key with the translation service
//   OnlineCheckUrl       the address the translation window tries when a request went
//                        unanswered, to tell "service silent" from "offline"; empty: the
//                        translation service's own address
struct WordToolSettings {
    QString shareSina = QStringLiteral("http://service.weibo.com/share/share.php?title={title}");
    QString shareQQ =
        QStringLiteral("http://share.v.t.qq.com/index.php?c=share&a=index&title={title}");
    QString translateKey = QStringLiteral("4613502846");
    QString onlineCheckUrl;
};

// Reads the settings from a config.ini; missing or empty keys keep the defaults above.
WordToolSettings LoadWordToolSettings(const QString& configPath);

// The share address: `address` with "{title}" replaced by the URL-encoded text (UTF-8,
// every byte outside A-Z a-z 0-9 - . _ ~ percent-escaped); without "{title}" the encoded
// text is appended as the "title" parameter.
QString ShareAddress(const QString& address, const QString& text);

}  // namespace vobi
