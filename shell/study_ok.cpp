/*
 * Shows the dialog of a finished unit and turns a button click into the result its caller reads
 * after the modal loop. The caller fills the input and the unit before InitWindow runs, because
 * the view is computed from them there.
 */
#include "shell/study_ok.h"

#include "content/book_selection.h"
#include "settings/messages.h"

namespace vobi {

void CStudyOk::InitWindow() {
    const StudyOkView view = StudyOkInit(
        input, unit, LoadMessageText(QStringLiteral("Misson"), QStringLiteral("Study")));
    SetControlEnabled(QStringLiteral("StudyNext"), view.studyNextEnabled);
    SetControlEnabled(QStringLiteral("StudyHard"), view.studyHardEnabled);
    // An empty text (no language.ini entry) leaves no empty bubble behind.
    SetControlVisible(QStringLiteral("StudyOkTip"), view.tipShown && !view.tipText.isEmpty());
    SetControlText(QStringLiteral("StudyOkTip"), view.tipText);
    SetControlFocus(QStringLiteral("StudyOkTip"));
}

void CStudyOk::Notify(TNotifyUI& msg) {
    if (msg.sType == u"click" && msg.pSender) {
        const StudyOkClick click = StudyOkClicked(msg.pSender->GetName());
        if (click.handled) {
            // The choice is applied to the selection and stored in result before Close, so the
            // caller finds both settled when the dialog returns. A handled click does not reach
            // the base class.
            ApplyStudyOkClick(click, selection_);
            result = click.result;
            Close(result);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

std::intptr_t CStudyOk::HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                      bool& handled) {
    // The window's own close and Esc leave the dialog without a choice.
    if (message == msg::kClose || (message == msg::kKeyDown && wParam == Qt::Key_Escape)) {
        // Resets result as well, so the caller sees no choice.
        result = kStudyOkClosed;
        Close(result);
        handled = true;
        return 0;
    }
    return WindowImplBase::HandleMessage(message, wParam, lParam, handled);
}

}  // namespace vobi
