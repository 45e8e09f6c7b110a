#pragma once

#include "shell/page.h"

namespace vobi {

// The listening-test tab ("tabListen", layout "Listen.xml"): it opens on the unit choice.
class CListenPage : public CPage {
public:
    explicit CListenPage(PageHost& host) : host_(host) {}

    void Enter() override;

private:
    PageHost& host_;
};

}  // namespace vobi
