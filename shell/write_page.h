#pragma once

#include "shell/page.h"

namespace vobi {

// The write-test tab ("tabWrite", layout "Write.xml").
class CWritePage : public CPage {
public:
    explicit CWritePage(PageHost& host) : host_(host) {}

private:
    [[maybe_unused]] PageHost& host_;
};

}  // namespace vobi
