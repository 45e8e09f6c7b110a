#include "learning/unit_completion.h"

#include "content/book_selection.h"
#include "platform/format.h"

namespace vobi {

QString StudyRewardRequest(int bookId, int volumePosition, int unitNumber) {
    return QStringLiteral("study&name=%1-%2-%3").arg(bookId).arg(volumePosition).arg(unitNumber);
}

bool StudyMissionOpen(const MissionLog& log, const FinishedUnit& unit,
                      const std::vector<bool>& shown) {
    if (log.IsDone(QStringLiteral("Study"),
                   MissionLog::StudyKey(unit.bookId, unit.volumeName, unit.unitNumber))) {
        return false;
    }
    for (const bool mark : shown) {
        if (!mark) {
            return false;
        }
    }
    return true;
}

bool MarkStudyMissionDone(MissionLog& log, const FinishedUnit& unit) {
    return log.MarkDone(QStringLiteral("Study"),
                        MissionLog::StudyKey(unit.bookId, unit.volumeName, unit.unitNumber));
}

StudyOkInput FinishUnit(StudySession& session, MissionLog& log, const FinishUnitContext& context) {
    StudyOkInput input;
    if (context.loggedIn && StudyMissionOpen(log, context.unit, session.shown) &&
        context.requestReward) {
        const QString request = StudyRewardRequest(context.unit.bookId, context.unit.volumePosition,
                                                   context.unit.unitNumber);
        int points = 0;
        input.requested = true;
        if (context.requestReward(context.userName, request, &points)) {
            if (points > 0) {
                input.gotPoints = true;
                input.points = points;
                if (context.showNotice) {
                    context.showNotice(FormatPrintf(context.pushFormat, {points}));
                }
            }
            MarkStudyMissionDone(log, context.unit);
        }
    }
    session.CollectNotMastered();
    input.hasWeakWords = !session.notMastered.isEmpty();
    return input;
}

StudyOkView StudyOkInit(const StudyOkInput& input, const FinishedUnit& unit,
                        const QString& tipFormat) {
    StudyOkView view;
    view.studyNextEnabled = unit.unitCount >= unit.unitNumber + 1;
    view.studyHardEnabled = input.hasWeakWords;
    view.tipShown = input.gotPoints;
    if (input.gotPoints) {
        view.tipText = FormatPrintf(tipFormat, {input.points});
    }
    return view;
}

StudyOkClick StudyOkClicked(const QString& control) {
    StudyOkClick click;
    click.handled = true;
    if (control == QLatin1String("btnClose")) {
        click.result = kStudyOkClosed;
    } else if (control == QLatin1String("StudyHard")) {
        click.result = kStudyOkHard;
        click.resetCounters = true;
    } else if (control == QLatin1String("StudyAll")) {
        click.result = kStudyOkAll;
        click.resetCounters = true;
    } else if (control == QLatin1String("Test")) {
        click.result = kStudyOkTest;
    } else if (control == QLatin1String("StudyNext")) {
        click.result = kStudyOkNext;
        click.resetCounters = true;
        click.setCanUpload = true;
    } else {
        click.handled = false;
    }
    return click;
}

void ApplyStudyOkClick(const StudyOkClick& click, BookSelection& selection) {
    if (click.resetCounters) {
        selection.ResetUnitCounters();
    }
    if (click.setCanUpload) {
        selection.WriteCanUpload(true);
    }
}

}  // namespace vobi
