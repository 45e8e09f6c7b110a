#pragma once

#include "shell/page.h"

namespace vobi {

// The home tab ("tabHome", layout "Home.xml"): the greeting, the login invitation for a
// visitor and the ways to the settings, the hard-word book and the translation.
class CHomePage : public CPage {
public:
    explicit CHomePage(PageHost& host) : host_(host) {}

    QStringList ClickNames() const override;
    void Click(const QString& name) override;

private:
    PageHost& host_;
};

}  // namespace vobi
