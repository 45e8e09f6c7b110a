#pragma once

#include "learning/unit_completion.h"
#include "ui/window.h"

namespace vobi {

// The unit-finished dialog ("StudyOkWnd", layout "studyok.xml"): the points just earned and
// the choices study again, study the weak words, next unit, write test. `result` is -1 until
// a button sets it; the buttons reset the finished unit's counters before closing.
class CStudyOk : public WindowImplBase {
public:
    // `selection` takes the dialog's choice of the next unit.
    explicit CStudyOk(BookSelection& selection) : selection_(selection) {}

    int result = kStudyOkClosed;
    StudyOkInput input;
    FinishedUnit unit;

    QString GetWindowClassName() const override { return QStringLiteral("StudyOkWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("studyok.xml"); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                bool& handled) override;

private:
    BookSelection& selection_;
};

}  // namespace vobi
