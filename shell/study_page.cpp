/*
 * Runs the study page, where a child goes through a list of words by card, choice and spelling.
 * Clicks, list and option selections, keys and timers come in through the routed events; the
 * session answers with a step, the card logic with an update, and RunStep and ApplyUpdate carry
 * these out on the controls. The drawing methods read the current word from the session and its
 * dictionary data from record_, so record_ is loaded before a card is drawn. Finishing a unit may
 * first wait for a reward answer from a worker, and meanwhile study actions are ignored.
 */
#include "shell/study_page.h"

#include "media/media_paths.h"

#include "content/book_selection.h"
#include "content/dictionary.h"
#include "learning/mission_log.h"
#include "learning/study_content.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "settings/messages.h"
#include "settings/settings.h"
#include "shell/pop_wnd.h"
#include "shell/study_ok.h"
#include "ui/automation.h"
#include "ui/controls.h"
#include "ui/list.h"
#include "ui/message_dlg.h"
#include "ui/skin_package.h"
#include "ui/window.h"
#include "wordtools/example_sentences.h"
#include "wordtools/hard_word_store.h"

#include <QFile>
#include <QJsonArray>
#include <QWidget>

namespace vobi {
namespace {

constexpr int kListItemHeight = 40;
const QColor kHighlight(0xFF, 0x00, 0x00);
const QColor kSentenceColor(0x3D, 0x4A, 0x5C);

// Skin pictures shown while the word's own picture is missing.
constexpr auto kSkinLoadingPicture = "photo_load.svg";
constexpr auto kSkinDefaultPicture = "photo_default.svg";

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace

CStudyPage::CStudyPage(WindowImplBase& window, AppContext& context)
    : window_(window),
      context_(context),
      unit_(context.dictionary),
      card_(
          session_,
          [this] {
              // The current selection is passed to unit_ before the pool is read, as OpenUnit and
              // ShowCurrentWord also do before they use unit_.
              unit_.Sync(context_.selection);
              return unit_.ChoicePool(session_.current);
          },
          [this](const QString& word) { return unit_.OptionMeaning(word); }, context.random),
      tree_(window, QStringLiteral("Study")) {
    // A default that the owner can replace; CompleteUnit passes on whatever is set at that time.
    showNotice = [this](const QString& text) { context_.pushes.ShowPushMessage(text); };
    SetAutomationStateField(QStringLiteral("study"), [this] { return AutomationState(); });
}

CStudyPage::~CStudyPage() {
    // The registered function captures this page, so it is replaced by an empty one before the
    // page goes away; otherwise a later state query would call into a destroyed object.
    SetAutomationStateField(QStringLiteral("study"), {});
}

// A snapshot of the page for automation. "current" counts from 1, while the entries of "words"
// have indexes from 0, so current 3 means words[2].
QJsonObject CStudyPage::AutomationState() const {
    QJsonArray mastered;
    for (bool m : session_.mastered) {
        mastered.append(m);
    }
    QJsonArray words;
    for (const QString& w : session_.studyList) {
        words.append(w);
    }
    return QJsonObject{{"word", session_.CurrentWord()},
                       {"current", session_.current},
                       {"count", session_.wordCount},
                       {"mode", session_.mode},
                       {"hardWordMode", session_.hardWordMode},
                       {"unit", session_.unitNumber},
                       {"words", words},
                       {"mastered", mastered},
                       {"rightOption", OptionName(card_.choice().right)},
                       {"picture", pictureFile_}};
}

// Gives an empty path when the word has no image name. The callers rely on that: an empty path
// does not exist as a file, so they fall back to another picture.
QString CStudyPage::WordPicturePath(const QString& word) {
    // The same place the picture fetcher stores it.
    const QString name = WordImageName(word);
    return name.isEmpty() ? QString() : SoundRoot() + u'/' + name;
}

int CStudyPage::BookId() const {
    // OpenUnit read it from the count file; later changes go through the same selection.
    return context_.selection.bookId;
}

CListUI* CStudyPage::WordList() const {
    return Find<CListUI>(QStringLiteral("Wordlist"));
}

// ---- controls of the page (found below the page first: other pages share some names)

CControlUI* CStudyPage::Find(const QString& name) const {
    // The controls live as long as the page: each is looked up once.
    if (CControlUI* held = controls_.value(name)) {
        return held;
    }
    // Only hits are stored. A name that is not found gives null and is searched again at the next
    // call.
    CControlUI* found = tree_.Find(name);
    if (found) {
        controls_.insert(name, found);
    }
    return found;
}

// A control missing from the layout is skipped without an error, here and in the helpers below, so
// a layout may leave controls out.
void CStudyPage::Show(const QString& name, bool visible) {
    if (CControlUI* c = Find(name)) {
        c->SetVisible(visible);
    }
}

void CStudyPage::Enable(const QString& name, bool enabled) {
    if (CControlUI* c = Find(name)) {
        c->SetEnabled(enabled);
    }
}

void CStudyPage::SetText(const QString& name, const QString& text) {
    if (CControlUI* c = Find(name)) {
        c->SetText(text);
    }
}

QString CStudyPage::GetText(const QString& name) const {
    CControlUI* c = Find(name);
    return c ? c->GetText() : QString();
}

bool CStudyPage::IsEnabled(const QString& name) const {
    CControlUI* c = Find(name);
    return c && c->IsEnabled();
}

void CStudyPage::Check(const QString& name) {
    if (auto* option = Find<COptionUI>(name)) {
        // The change event stays on here, unlike in ShowOptions, which clears the options with a
        // second argument of false. Key depends on the event to have the answer taken.
        option->Selected(true);
    }
}

void CStudyPage::Focus(const QString& name) {
    if (CControlUI* c = Find(name)) {
        c->SetFocus();
    }
}

// ---- entries

void CStudyPage::Enter() {
    OpenUnit();
}

// Starts the selected unit from its first state. The session is started before Prefetch, which
// needs its current word, and record_ is filled before DrawCard, which reads it.
void CStudyPage::OpenUnit() {
    DropRewardWait();
    // Set before the check for an empty unit, so that the unit buttons still work on a unit
    // without words.
    opened_ = true;
    const UnitWords unit = LoadUnitWords(context_.selection);
    session_.StartUnit(unit.words, context_.selection.ReadUnitNumber(),
                       UnitCountOfVolume(context_.selection));
    unit_.Sync(context_.selection);
    unit_.SetUnitWords(unit.words);
    unit_.Prefetch(session_.current, context_.hardWords.userFile);
    ClearSpelling();
    if (session_.empty()) {
        DrawEmptyCard();
        return;
    }
    const QString word = session_.CurrentWord();
    record_ = unit_.WordRecord(word);
    if (playWord) {
        playWord(word);
    }
    DrawCard(true);
}

// Starts the saved hard words of the user as one list, outside the units. This also serves as the
// restart when RunStep gets a yes to its question.
void CStudyPage::StartHardWordStudy() {
    DropRewardWait();
    opened_ = true;
    QStringList words;
    QStringList dates;
    context_.hardWords.LoadAll(context_.hardWords.userFile, words, dates);
    session_.StartHardWords(words);
    ClearSpelling();
    if (session_.empty()) {
        DrawEmptyCard();
        return;
    }
    const QString word = session_.CurrentWord();
    // Read straight from the dictionary, because saved words need not belong to the unit that
    // unit_ holds.
    record_ = LoadDictionaryRecord(context_.dictionary, word);
    if (playWord) {
        playWord(word);
    }
    DrawHardCard(true);
}

void CStudyPage::StudyNotMastered() {
    // When the session has no such words to offer, the card on screen stays as it is.
    if (!session_.StartNotMastered()) {
        return;
    }
    ClearSpelling();
    const QString word = session_.CurrentWord();
    record_ = unit_.WordRecord(word);
    if (playWord) {
        playWord(word);
    }
    DrawCard(true);
}

// What the reward worker hands back.
struct CStudyPage::RewardAnswer {
    // Kept apart from the points, so that an answer of 0 points differs from no answer at all.
    bool answered = false;
    int points = 0;
};

// Finishes the unit at once, or after the reward answer if the user is logged in, a request
// function is set and the mission is still open. Hard word lists and empty units have nothing to
// finish, and a second call during the wait is dropped so that only one request runs.
void CStudyPage::FinishUnit() {
    if (session_.hardWordMode || session_.empty() || reward_.Busy()) {
        return;
    }
    const AppSettings& s = context_.settings;
    const FinishedUnit unit = CurrentUnit(context_.selection);
    if (s.loggedIn && requestReward &&
        StudyMissionOpen(MissionLog::ForUser(s.userName), unit, session_.shown)) {
        // The service is asked on a worker: the window keeps painting, the page takes no
        // input until the answer is there, and the unit finishes with it.
        const RewardRequest request = requestReward;
        // The worker gets its own copies of the request function, user and rule, so it does not
        // read settings or selection while the window can change them.
        const QString user = s.userName;
        const QString rule = StudyRewardRequest(unit.bookId, unit.volumePosition, unit.unitNumber);
        SetRewardWait(true);
        reward_.Start(
            [request, user, rule] {
                RewardAnswer answer;
                answer.answered = request(user, rule, &answer.points);
                return answer;
            },
            [this](const RewardAnswer& answer) {
                // The wait ends before CompleteUnit, which opens a modal dialog that should not
                // appear under a busy cursor.
                SetRewardWait(false);
                CompleteUnit(&answer);
            });
        return;
    }
    CompleteUnit(nullptr);
}

void CStudyPage::DropRewardWait() {
    // Another unit replaces the finished one: its reward answer is no longer wanted (the
    // mission stays open and is asked for again when the unit is finished next time).
    if (reward_.Busy()) {
        reward_.Cancel();
        // The cursor has to be restored here, because the callback that normally does it belongs
        // to the cancelled request.
        SetRewardWait(false);
    }
}

// Changes only the cursor. What holds back input is the test of reward_.Busy() in Action,
// ListSelect, OptionChanged and Key.
void CStudyPage::SetRewardWait(bool waiting) {
    if (QWidget* host = window_.GetHostWidget()) {
        if (waiting) {
            host->setCursor(Qt::BusyCursor);
        } else {
            host->unsetCursor();
        }
    }
}

// Books the finished unit, shows the dialog and follows the choice made there. A null answer means
// that the service was not asked, and ctx.requestReward then stays unset.
void CStudyPage::CompleteUnit(const RewardAnswer* answer) {
    const AppSettings& s = context_.settings;
    FinishUnitContext ctx;
    ctx.loggedIn = s.loggedIn;
    ctx.userName = s.userName;
    ctx.unit = CurrentUnit(context_.selection);
    ctx.pushFormat = LoadMessageText(QStringLiteral("Misson"), QStringLiteral("StudyPush"));
    if (answer != nullptr) {
        const RewardAnswer given = *answer;
        // The answer is already here, so this function replays it through the interface that
        // expects a request: an answer of 5 points writes 5 and returns true without going to the
        // service again.
        ctx.requestReward = [given](const QString&, const QString&, int* points) {
            *points = given.points;
            return given.answered;
        };
    }
    ctx.showNotice = showNotice;
    MissionLog log = MissionLog::ForUser(s.userName);
    // The namespace is needed, because the member function of the same name hides the free one.
    const StudyOkInput input = vobi::FinishUnit(session_, log, ctx);

    CloseSpellingEdit();
    // Stands if the dialog cannot be created, so the switch below then does nothing and the
    // finished card stays.
    int result = kStudyOkClosed;
    if (runStudyOk) {
        result = runStudyOk(input, ctx.unit);
    } else {
        CStudyOk dialog(context_.selection);
        dialog.input = input;
        dialog.unit = ctx.unit;
        if (dialog.Create(&window_, Text("学完啦"), WindowStyle::Dialog)) {
            dialog.CenterWindow();
            dialog.ShowModal();
            result = dialog.result;
        }
    }
    // Acted on after the dialog has closed, since these branches may redraw the page or open
    // another window. Studying again goes through the same step as a click on list row 0.
    switch (result) {
        case kStudyOkAll:
            RunStep(session_.SelectListWord(0));
            break;
        case kStudyOkHard:
            StudyNotMastered();
            break;
        case kStudyOkNext:
            MoveUnit(1);
            break;
        case kStudyOkTest:
            if (openWriteTest) {
                openWriteTest();
            }
            break;
        default:
            break;
    }
}

// ---- navigation

void CStudyPage::NextWord(bool byNavigation) {
    RunStep(session_.NextWord(byNavigation));
    DebugTrace(QStringLiteral("下一个单词=%s"), session_.CurrentWord());
}

void CStudyPage::PreviousWord(bool byNavigation) {
    RunStep(session_.PreviousWord(byNavigation));
}

void CStudyPage::MoveUnit(int delta) {
    // If the selection cannot move by delta, the current unit stays open with its card unchanged.
    if (MoveToUnit(context_.selection, delta)) {
        OpenUnit();
    }
}

// Carries out what the session decided. The session itself touches no controls, so a new kind of
// step needs its branch here.
void CStudyPage::RunStep(const SessionStep& step) {
    switch (step.kind) {
        case SessionStep::Kind::ShowWord:
            ShowCurrentWord(step);
            break;
        case SessionStep::Kind::FinishUnit:
            FinishUnit();
            break;
        case SessionStep::Kind::AskRestartHardWords: {
            CloseSpellingEdit();
            const int answer =
                askRestartHardWords
                    ? askRestartHardWords()
                    : ShowMessageByKey(&window_, QStringLiteral("StudyHardWordOk"), 7);
            // Any other answer leaves the last card on screen.
            if (answer == 1) {
                StartHardWordStudy();
            }
            break;
        }
        case SessionStep::Kind::None:
            break;
    }
}

// Moves the page to the word the session has just made current. The list is kept and only the rows
// touched by the step are rewritten, unlike in OpenUnit, which rebuilds it.
void CStudyPage::ShowCurrentWord(const SessionStep& step) {
    // A negative value means there is nothing to store, while 0 is a real count and is passed on.
    if (step.raiseStudiedCount >= 0) {
        RaiseStudiedCount(context_.selection, step.raiseStudiedCount);
    }
    ClearSpelling();
    const QString word = session_.CurrentWord();
    if (session_.hardWordMode) {
        record_ = LoadDictionaryRecord(context_.dictionary, word);
    } else {
        unit_.Sync(context_.selection);
        record_ = unit_.WordRecord(word);
    }
    if (playWord) {
        playWord(word);
    }
    if (session_.hardWordMode) {
        DrawHardCard(false);
    } else {
        DrawCard(false);
    }
    UpdateListTexts(step.previousIndex);
}

// ---- the card

void CStudyPage::DrawCard(bool rebuildList) {
    if (rebuildList) {
        RebuildWordList();
        ShowTitle();
    }
    ShowWordPicture();
    ShowWordAndMeaning();
    ShowPhonetic();
    RefreshHardButtons();
    ApplyUpdate(card_.Drawn(false));
    // While the choice timer runs, an answer is being shown and the card moves on by itself, so
    // the button is left as the update set it.
    if (!card_.timers().Running(StepTimers::kChoiceTimer)) {
        Show(QStringLiteral("NextMode"), true);
    }
    ShowSentence();
    ApplyButtons();
}

// Draws a word of the hard word list. Both list buttons are hidden, since adding or removing is
// not offered in this mode.
void CStudyPage::DrawHardCard(bool rebuildList) {
    if (rebuildList) {
        RebuildWordList();
    }
    ShowTitle();
    ShowWordPicture();
    ShowWordAndMeaning();
    Show(QStringLiteral("Addword"), false);
    Show(QStringLiteral("Removeword"), false);
    ShowPhonetic();
    ApplyUpdate(card_.Drawn(true));
    ShowSentence();
    ApplyButtons();
    // Must follow ApplyButtons, which sets the same button from the session and could show it
    // again.
    Show(QStringLiteral("StudyOk"), false);
    // ApplyMode sets the focus only when it runs, that is, when the update reports a change of
    // mode. Here the spelling box gets the focus for each new word, so the child can go on typing.
    if (session_.mode == 3) {
        Focus(QStringLiteral("Swrite"));
    }
}

// Puts the page into a state without a word. ShowSentence and the other card methods are not run
// here, so what an earlier card left behind is cleared control by control.
void CStudyPage::DrawEmptyCard() {
    RebuildWordList();
    ShowTitle();
    session_.mode = 0;
    // Comes before the lines below because it shows and hides panels by mode, "SNextSx" among
    // them, and would undo them if it ran later.
    ApplyMode();
    SetText(QStringLiteral("Sword"), QString());
    SetText(QStringLiteral("Swordjieshi"), QString());
    SetText(QStringLiteral("SyinbiaoAn"), QString());
    Show(QStringLiteral("soundAn"), false);
    Show(QStringLiteral("SsoundAn"), false);
    SetText(QStringLiteral("Sjieshi"),
            session_.hardWordMode ? Text("生词本里还没有单词，学习时点「加入生词本」就能收藏哦")
                                  : Text("这里还没有单词，点上面的「选择课本」选一本书吧"));
    Show(QStringLiteral("SNextSx"), false);
    Show(QStringLiteral("Addword"), false);
    Show(QStringLiteral("Removeword"), false);
    Show(QStringLiteral("LijuEn"), false);
    SetText(QStringLiteral("LijuCn"), QString());
    Show(QStringLiteral("LijuMp3"), false);
    Show(QStringLiteral("LijuNo"), false);
    // An empty name selects the default picture of the skin.
    SetPicture(QString());
    ApplyButtons();
}

// Carries out a card update in a fixed order. Mode and options come first, since both can hide the
// marks that the next blocks show. An id of 0 means no timer, and stopping comes before starting
// so that one update can restart the same timer.
void CStudyPage::ApplyUpdate(const CardUpdate& update) {
    if (update.modeChanged) {
        ApplyMode();
    }
    if (update.optionsBuilt) {
        ShowOptions();
    }
    if (update.choiceMark != CardUpdate::Mark::None) {
        const bool right = update.choiceMark == CardUpdate::Mark::Right;
        Show(QStringLiteral("Chsright"), right);
        Show(QStringLiteral("Chswrong"), !right);
        TintOptions(right);
    }
    if (update.spellingMark != CardUpdate::Mark::None) {
        const bool right = update.spellingMark == CardUpdate::Mark::Right;
        Show(QStringLiteral("right"), right);
        Show(QStringLiteral("wrong"), !right);
        // The extra hint needs both a wrong answer and the flag for letter case, so a right answer
        // hides it.
        Show(QStringLiteral("TipWrong"), !right && update.caseHint);
    }
    if (update.hideNextMode) {
        Show(QStringLiteral("NextMode"), false);
    }
    if (update.showNextMode) {
        Show(QStringLiteral("NextMode"), true);
    }
    if (update.playMark && playMark) {
        playMark(update.markRight);
    }
    if (update.stopTimer != 0) {
        window_.KillTimer(update.stopTimer);
    }
    if (update.startTimer != 0) {
        window_.SetTimer(update.startTimer, StepTimers::kIntervalMs);
    }
    // Last, because it draws another card and so enters this function again; anything done after
    // it would act on the new word.
    if (update.nextWord) {
        NextWord(false);
    }
}

// Sets the panels, mode buttons, checked option and focus from the session's mode. A mode without
// a valid view changes nothing, and an empty option or focus name leaves that part alone.
void CStudyPage::ApplyMode() {
    const ModeView view = ViewForMode(session_.mode);
    if (!view.valid) {
        return;
    }
    Show(QStringLiteral("Sword"), view.word);
    Show(QStringLiteral("Swordjieshi"), view.meaningAsWord);
    Show(QStringLiteral("Mode1"), view.cardPanel);
    Show(QStringLiteral("Mode2"), view.choicePanel);
    Show(QStringLiteral("SPinxie"), view.spellingPanel);
    Show(QStringLiteral("SNextSx"), view.nextStepPanel);
    Show(QStringLiteral("TipWrong"), view.tipWrong);
    Show(QStringLiteral("photo"), view.photo);
    Enable(QStringLiteral("ModeEtoA"), view.modeEtoAEnabled);
    Enable(QStringLiteral("ModeAtoE"), view.modeAtoEEnabled);
    Enable(QStringLiteral("ModePinXie"), view.spellingModeEnabled);
    if (view.hideChoiceMarks) {
        Show(QStringLiteral("Chsright"), false);
        Show(QStringLiteral("Chswrong"), false);
    }
    if (!view.checkedOption.isEmpty()) {
        Check(view.checkedOption);
    }
    if (!view.focus.isEmpty()) {
        Focus(view.focus);
    }
}

void CStudyPage::ShowOptions() {
    const ChoiceSet& choice = card_.choice();
    for (int slot = 0; slot < 4; ++slot) {
        const QString name = OptionName(slot);
        auto* option = Find<COptionUI>(name);
        if (!option) {
            continue;
        }
        // Cleared without an event; otherwise OptionChanged would take the clearing as an answer
        // by the child.
        option->Selected(false, false);
        const bool enabled = choice.enabled[static_cast<size_t>(slot)];
        // A slot without a usable meaning is emptied and disabled, and Key then refuses it through
        // IsEnabled.
        option->SetText(enabled ? OptionLabel(slot, choice.texts[static_cast<size_t>(slot)])
                                : QString());
        option->SetEnabled(enabled);
    }
    TintOptions(std::nullopt);
    Show(QStringLiteral("Chsright"), false);
    Show(QStringLiteral("Chswrong"), false);
}

// Without a value the options go back to neutral colours; otherwise the value says whether the
// chosen option was right.
void CStudyPage::TintOptions(std::optional<bool> right) {
    // The chosen option takes the colour of its mark: green when right, red when wrong.
    const QString colour = !right.has_value() ? QStringLiteral("#FFE7C2")
                           : *right           ? QStringLiteral("#C9F0BC")
                                              : QStringLiteral("#FFD2CF");
    const QString border = !right.has_value() ? QStringLiteral("#BFE3F5")
                           : *right           ? QStringLiteral("#58AE3E")
                                              : QStringLiteral("#F25C54");
    for (int slot = 0; slot < 4; ++slot) {
        if (auto* option = Find<COptionUI>(OptionName(slot))) {
            // All options get the new selected background, which shows only on the selected one,
            // but the border is visible on each, so it is tinted for the chosen option alone. If
            // slot 2 is chosen and wrong, slots 0, 1 and 3 keep #BFE3F5 and slot 2 gets #F25C54.
            const bool chosen = right.has_value() && option->IsSelected();
            option->SetAttribute(QStringLiteral("selectedbkcolor"), colour);
            option->SetAttribute(QStringLiteral("bordercolor"),
                                 chosen ? border : QStringLiteral("#BFE3F5"));
            option->Invalidate();
        }
    }
}

// The meaning goes into two controls, because ApplyMode may show it in place of the word. record_
// must already belong to the current word.
void CStudyPage::ShowWordAndMeaning() {
    const QString word = session_.CurrentWord();
    SetText(QStringLiteral("Sword"), WordMarkup(word));
    const QString meaning = ShownMeaning(record_.meaning);
    SetText(QStringLiteral("Swordjieshi"), meaning);
    SetText(QStringLiteral("Sjieshi"), meaning);
}

void CStudyPage::ShowPhonetic() {
    CControlUI* phonetic = Find(QStringLiteral("SyinbiaoAn"));
    CControlUI* area = Find(QStringLiteral("soundAn"));
    if (!phonetic || !area) {
        return;
    }
    area->SetVisible(true);
    Show(QStringLiteral("SsoundAn"), true);
    const QString text = record_.americanPhonetic;
    // Measured on the plain phonetic text and not on the markup set below, whose tags would count
    // towards the width.
    const int width = PhoneticLabelWidth(text, window_.GetManager().GetFont(10));
    phonetic->SetText(PhoneticMarkup(text));
    area->SetFixedWidth(width);
}

// Hard words load their sentence directly, while unit words take the one held by unit_. The
// sentence decides whether the sound button or its replacement "LijuNo" is shown, so one of the
// two is visible.
void CStudyPage::ShowSentence() {
    const QString word = session_.CurrentWord();
    ExampleSentence sentence;
    if (word.isEmpty()) {
        return;  // the sentence controls keep what they show
    }
    if (session_.hardWordMode) {
        if (!LoadExampleSentence(word, 1, sentence, context_.dictionary.sentencesPath)) {
            return;
        }
    } else if (const std::optional<ExampleSentence> held = unit_.FirstSentence(word)) {
        sentence = *held;
    } else {
        return;
    }
    Show(QStringLiteral("LijuMp3"), sentence.hasSound);
    Show(QStringLiteral("LijuNo"), !sentence.hasSound);
    Show(QStringLiteral("LijuEn"), true);
    // The search for the word runs on this display text and not on the stored sentence, so that
    // the range fits what the control holds.
    const QString english = SentenceForDisplay(sentence.english);
    if (auto* rich = Find<CRichEditUI>(QStringLiteral("LijuEn"))) {
        rich->SetText(english);
        // The colour applies to the selection, so the whole text is coloured first and the word
        // after it; the other order would paint over the highlight. The last SetSel removes the
        // visible selection.
        rich->SetSel(0, -1);
        rich->SetSelectionColor(kSentenceColor);
        const TextRange range = FindWordHighlight(english, word);
        if (!range.empty()) {
            rich->SetSel(range.start, range.end);
            rich->SetSelectionColor(kHighlight);
        }
        rich->SetSel(0, 0);
    } else {
        // If the control is not a rich edit, the highlight is written into the text as markup.
        SetText(QStringLiteral("LijuEn"), HighlightedSentenceMarkup(english, word));
    }
    SetText(QStringLiteral("LijuCn"), sentence.chinese);
}

// Shows the picture of the current word and prepares the next one. Since current counts from 1, it
// is also the list index of the following word: at word 3 the index 3 is word 4. On the last word,
// value() gives an empty string, hence an empty path and no preload.
void CStudyPage::ShowWordPicture() {
    const QString word = session_.CurrentWord();
    const QString file = WordPicturePath(word);
    // The next word's picture is decoded on a worker meanwhile: its card finds it ready.
    const QString next = WordPicturePath(session_.studyList.value(session_.current));
    const qreal ratio = window_.GetManager().DevicePixelRatio();
    if (!next.isEmpty() && !SkinPackage::Instance().HasFileImage(next, ratio)) {
        // The image is kept under the name in next, the same key and ratio that HasFileImage asks
        // for. The path given to the loader has local separators and would not match, so the
        // callback does not use the one it receives.
        pictures_.Preload(ToLocalSeparators(next),
                          [next, ratio](const QString&, const QImage& image) {
                              SkinPackage::Instance().KeepFileImage(next, ratio, image);
                          });
    }
    if (QFile::exists(file)) {
        SetPicture(file);
        return;
    }
    // The loading picture stands in while ensureWordImage is asked for the file; ReloadWordPicture
    // can then put the result on the card.
    const QString loading = DataPath(QStringLiteral("image\\load.png"));
    SetPicture(QFile::exists(loading) ? loading : QString::fromLatin1(kSkinLoadingPicture));
    if (ensureWordImage && !word.isEmpty()) {
        ensureWordImage(word);
    }
}

// Looks for the current word's file again without redrawing the card. If it is still missing, the
// default picture replaces the loading one, and no new request is made, so a failed fetch cannot
// repeat itself from here.
void CStudyPage::ReloadWordPicture() {
    if (!opened_ || session_.empty()) {
        return;
    }
    const QString file = WordPicturePath(session_.CurrentWord());
    if (QFile::exists(file)) {
        SetPicture(file);
        return;
    }
    const QString fallback = DataPath(QStringLiteral("image\\default.png"));
    SetPicture(QFile::exists(fallback) ? fallback : QString::fromLatin1(kSkinDefaultPicture));
}

void CStudyPage::SetPicture(const QString& file) {
    // Stored even if the layout has no photo control, as AutomationState reports it.
    pictureFile_ = file.isEmpty() ? QString::fromLatin1(kSkinDefaultPicture) : file;
    auto* photo = Find<CButtonUI>(QStringLiteral("photo"));
    if (!photo) {
        return;
    }
    // Skin pictures are named alone; files of the data folder by their full path.
    if (pictureFile_.contains(u'/')) {
        photo->SetNormalImage(QStringLiteral("file='%1' restype='fullpath'").arg(pictureFile_));
    } else {
        photo->SetNormalImage(QStringLiteral("file='%1'").arg(pictureFile_));
    }
}

void CStudyPage::RefreshHardButtons() {
    if (session_.hardWordMode) {
        Show(QStringLiteral("Addword"), false);
        Show(QStringLiteral("Removeword"), false);
        return;
    }
    const HardWordButtons b = RefreshHardState(session_, context_.hardWords, &unit_);
    Show(QStringLiteral("Addword"), b.addWord);
    Show(QStringLiteral("Removeword"), b.removeWord);
}

void CStudyPage::ToggleHardWord() {
    // The check that a unit is open is made by Action, the caller of this method.
    if (session_.empty()) {
        return;
    }
    const HardWordButtons b = vobi::ToggleHardWord(session_, context_.hardWords, BookId());
    Show(QStringLiteral("Addword"), b.addWord);
    Show(QStringLiteral("Removeword"), b.removeWord);
}

// Does not come through Action and therefore checks opened_ itself.
void CStudyPage::HardWordHotKey() {
    if (!opened_ || session_.empty()) {
        return;
    }
    const HardWordButtons b = AddHardWordByHotKey(session_, context_.hardWords, BookId());
    Show(QStringLiteral("Addword"), b.addWord);
    Show(QStringLiteral("Removeword"), b.removeWord);
}

void CStudyPage::CloseSpellingEdit() {
    // A modal window takes the focus next: the spelling box ends its editing first, here
    // rather than from inside its own focus-out handling.
    if (auto* edit = Find<CEditUI>(QStringLiteral("Swrite"))) {
        edit->DestroyNativeEdit();
    }
}

void CStudyPage::ClearSpelling() {
    SetText(QStringLiteral("Swrite"), QString());
    Show(QStringLiteral("right"), false);
    Show(QStringLiteral("wrong"), false);
}

void CStudyPage::CheckSpellingNow() {
    if (session_.empty()) {
        return;
    }
    // The text goes to the card logic as typed; the marks, hint and timers that follow come back
    // in the update.
    ApplyUpdate(card_.ConfirmSpelling(GetText(QStringLiteral("Swrite"))));
}

// ---- the word list and the buttons

void CStudyPage::RebuildWordList() {
    CListUI* list = WordList();
    if (!list) {
        return;
    }
    // Rows follow the order of studyList, so a row index can be used directly as a word index in
    // ListSelect.
    list->RemoveAll();
    for (const QString& word : session_.studyList) {
        auto* item = new CListLabelElementUI;
        item->SetFixedHeight(kListItemHeight);
        item->SetText(word);
        list->Add(item);
    }
    // No row was left, hence -1; the call still sets the text of the current row and selects it.
    UpdateListTexts(-1);
}

// Rewrites the row that was left and the row that is now current. With previousIndex 3 and current
// 5, these are rows 3 and 4, because previousIndex counts from 0 and current from 1. Indexes
// outside the list are skipped, which covers an empty list.
void CStudyPage::UpdateListTexts(int previousIndex) {
    CListUI* list = WordList();
    if (!list) {
        return;
    }
    const QStringList texts = session_.WordListTexts();
    if (previousIndex >= 0 && previousIndex < texts.size()) {
        if (CControlUI* item = list->GetItemAt(previousIndex)) {
            item->SetText(texts[previousIndex]);
        }
    }
    const int current = session_.current - 1;
    if (current >= 0 && current < texts.size()) {
        if (CControlUI* item = list->GetItemAt(current)) {
            item->SetText(texts[current]);
        }
        // The page's own selection: the step has already been taken, so no "itemselect".
        list->SelectItem(current, false);
        list->EnsureVisible(current);
    }
}

void CStudyPage::ApplyButtons() {
    const StudyButtons b = session_.Buttons();
    Show(QStringLiteral("LastG"), b.lastG);
    Show(QStringLiteral("NextG"), b.nextG);
    Show(QStringLiteral("StudyOk"), b.studyOk);
    Show(QStringLiteral("returnS"), b.returnS);
    Show(QStringLiteral("chsbook"), b.chsbook);
    // Both unit buttons are shown or hidden together and enabled one by one, so one that cannot be
    // used may stay visible in its place.
    Show(QStringLiteral("LastD"), b.unitButtons);
    Show(QStringLiteral("NextD"), b.unitButtons);
    Enable(QStringLiteral("LastD"), b.lastD);
    Enable(QStringLiteral("NextD"), b.nextD);
    // The hint points at "chsbook" only while there is nothing to study: no book chosen, or
    // a unit without words. Over a card it would hide the word.
    Show(
        QStringLiteral("ClickChsBook"),
        b.chooseBookHint || (!session_.hardWordMode && context_.selection.ReadChosenBookId() == 0));
}

void CStudyPage::ShowTitle() {
    BookSelection& selection = context_.selection;
    const QString title = UnitTitle(selection, session_.hardWordMode);
    // The unit goes first in "UnitName", as wide as its text, so that the child always sees
    // which unit it is; "BookName" after it holds the volume and the book and is cut short
    // when the row is narrow. Its tool tip holds the whole title.
    const QString head = session_.hardWordMode
                             ? QString()
                             : selection.ReadBookName() + u'-' + selection.ReadVolumeName() + u'-';
    // Split only if the title begins with book and volume and has something after them. The title
    // "外研新标准-三年级上册-Unit 2" gives "Unit 2" in "UnitName" and "三年级上册 · 外研新标准" in "BookName".
    // Otherwise "UnitName" takes the whole title and "BookName" is emptied.
    const bool split = !head.isEmpty() && title.startsWith(head) && title.size() > head.size();
    SetText(QStringLiteral("UnitName"), split ? title.mid(head.size()) : title);
    // The volume before the book: when the row is narrow, the book's name is what is cut.
    SetText(QStringLiteral("BookName"),
            split ? selection.ReadVolumeName() + QStringLiteral(" · ") + selection.ReadBookName()
                  : QString());
    if (CControlUI* label = Find(QStringLiteral("BookName"))) {
        label->SetToolTip(title);
    }
}

// ---- routed events

QStringList CStudyPage::ClickNames() const {
    // A name listed here needs a branch in Click or Action; without one its click has no effect.
    return {"NextMode",  "NextG",   "LastG",      "StudyOk", "LastD",   "NextD",   "SWriteOk",
            "StudyMode", "Addword", "Removeword", "returnS", "LijuMp3", "SsoundAn"};
}

void CStudyPage::Click(const QString& name) {
    // The two sound buttons bypass Action, so they still play while a reward answer is awaited.
    if (name == QLatin1String("LijuMp3")) {
        PlaySentence();
    } else if (name == QLatin1String("SsoundAn")) {
        PlayWordAmerican();
    } else {
        Action(name);
    }
}

void CStudyPage::ItemSelect(const QString& list, int index) {
    if (list == QLatin1String("Wordlist")) {
        ListSelect(index);
    }
}

void CStudyPage::Action(const QString& name) {
    if (reward_.Busy()) {
        return;
    }
    // Tested before opened_, because it opens the selected unit itself. From the hard word list it
    // leads back to that unit.
    if (name == u"returnS") {
        OpenUnit();
        return;
    }
    if (!opened_) {
        return;
    }
    if (name == u"NextMode") {
        if (!session_.empty()) {
            ApplyUpdate(card_.NextStep());
        }
    } else if (name == u"NextG") {
        NextWord(true);
    } else if (name == u"LastG") {
        PreviousWord(true);
    } else if (name == u"StudyOk") {
        FinishUnit();
    } else if (name == u"LastD") {
        MoveUnit(-1);
    } else if (name == u"NextD") {
        MoveUnit(1);
    } else if (name == u"SWriteOk") {
        CheckSpellingNow();
    } else if (name == u"StudyMode") {
        // The toggled value goes into the shared settings, and the session takes no step.
        AppSettings& s = context_.settings;
        s.studyMode = ToggledStudyMode(s.studyMode);
        ApplyMode();
        ClearSpelling();
        SetText(QStringLiteral("Sword"), WordMarkup(session_.CurrentWord()));
    } else if (name == u"Addword" || name == u"Removeword") {
        ToggleHardWord();
    }
}

void CStudyPage::ListSelect(int index) {
    // List selections do not pass through Action, so both of its checks are repeated here.
    if (!opened_ || reward_.Busy()) {
        return;
    }
    RunStep(session_.SelectListWord(index));
}

void CStudyPage::OptionChanged(const QString& name) {
    if (reward_.Busy()) {
        return;
    }
    // Only the answer options have a slot of 0 or more. Other options, such as the mode choices,
    // just clear the spelling box and its marks, which happens after an answer too.
    if (opened_ && OptionSlot(name) >= 0) {
        ApplyUpdate(card_.Choose(name));
    }
    ClearSpelling();
}

// Returns whether the key was used up. Before a unit is opened, keys are left to others; during
// the reward wait they are swallowed, so they cannot change the unit being finished.
bool CStudyPage::Key(int key, bool editing) {
    if (!opened_) {
        return false;
    }
    if (reward_.Busy()) {
        return true;  // the unit is finishing
    }
    const StudyKey k = StudyKeyAction(key, session_.mode, editing);
    switch (k.action) {
        case StudyKey::Action::CheckSpelling:
            CheckSpellingNow();
            break;
        case StudyKey::Action::PreviousWord:
            PreviousWord(false);
            break;
        case StudyKey::Action::NextWord:
            NextWord(false);
            break;
        case StudyKey::Action::Choose: {
            // A key answers by way of the option's event, so keys and clicks share one path;
            // calling the card here as well would answer twice. A disabled slot is ignored, but
            // the key may still count as used.
            const QString name = OptionName(k.slot);
            if (IsEnabled(name)) {
                // Checking the option sends "selectchanged", which answers with it.
                Check(name);
            }
            break;
        }
        case StudyKey::Action::None:
            break;
    }
    return k.consumed;
}

void CStudyPage::Timer(int id) {
    // Timer ids that do not belong to the card are ignored. For its own two, the card decides in
    // Tick whether to stop the timer, change the step or move on.
    if (id != StepTimers::kChoiceTimer && id != StepTimers::kSpellingTimer) {
        return;
    }
    ApplyUpdate(card_.Tick(id));
}

void CStudyPage::PlaySentence() {
    if (playSentence && !session_.empty()) {
        // The 1 matches the sentence number that ShowSentence loads for hard words, so sound and
        // text belong together. Without a playback function or a word, the click does nothing.
        playSentence(session_.CurrentWord(), 1);
    }
}

void CStudyPage::PlayWordAmerican() {
    if (playWordAmerican && !session_.empty()) {
        playWordAmerican(session_.CurrentWord());
    }
}

}  // namespace vobi
