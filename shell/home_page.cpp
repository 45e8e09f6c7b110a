#include "shell/home_page.h"

namespace vobi {

QStringList CHomePage::ClickNames() const {
    return {QStringLiteral("HomeLogin"), QStringLiteral("HomeSetting"),
            QStringLiteral("HomeMyBook"), QStringLiteral("HomeTranslate")};
}

void CHomePage::Click(const QString& name) {
    if (name == QLatin1String("HomeLogin")) {
        host_.Login();
    } else if (name == QLatin1String("HomeSetting")) {
        host_.OpenSettings();
    } else if (name == QLatin1String("HomeMyBook")) {
        host_.OpenHardWordBook();
    } else if (name == QLatin1String("HomeTranslate")) {
        host_.OpenTranslation();
    }
}

}  // namespace vobi
