/*
 * Runs a listening test on one unit: a sound is played, and the user picks the matching word or
 * sentence or types the word. Three panels take turns, for choosing, testing and the result, and
 * progress_ carries the order, the counts and the flags that tell which events still matter. Each
 * question passes through asking, building, showing and evaluating, driven by clicks, the Enter
 * key and two timers. A right answer moves on by itself after a pause, a wrong one waits for a
 * button. Sounds, questions to the user and the voice pack window go through replaceable hooks.
 */
#include "shell/listen_page.h"

#include "content/book_selection.h"
#include "learning/study_content.h"
#include "media/sound_player.h"
#include "media/windows/down_window.h"
#include "settings/messages.h"
#include "ui/automation.h"
#include "ui/list.h"
#include "ui/message_dlg.h"
#include "ui/window.h"

namespace vobi {
namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The position in these tables is the slot number used by question_.right and the question's text
// arrays, so slot 2 is "WordXzC" or "SentenceXzC". Reordering the names would mark the wrong
// option as right.
const char* const kWordOptions[] = {"WordXzA", "WordXzB", "WordXzC", "WordXzD"};
const char* const kSentenceOptions[] = {"SentenceXzA", "SentenceXzB", "SentenceXzC", "SentenceXzD"};

}  // namespace

CListenPage::CListenPage(PageHost& host, AppContext& context)
    : host_(host),
      context_(context),
      controls_(host.Window(), QStringLiteral("Listen")),
      random_(RandomIndexFrom(context.random)) {
    // The hooks get working defaults here and can be replaced later; the code that uses them tests
    // for an empty one. The sound hooks for words and sentences return false when the sound does
    // not start at once, which brings up the waiting hint.
    playWord = [this](const QString& word) { return context_.sounds.PlayWord(word); };
    playListening = [this](const QString& text, int unit) {
        return context_.sounds.PlayListening(text, unit);
    };
    playMark = [this](bool right) { context_.sounds.PlayMark(right); };
    ask = [this](const QString& text) { return ShowMessageText(&host_.Window(), text, 0); };
    runVoicePack = [this](const QString& bookId, const QString& volume) {
        return RunVoicePackWindow(&host_.Window(), bookId, volume, true,
                                  context_.settings.userName);
    };
    // A fetched sound ends the wait: its hint goes (the frame plays the sound).
    QObject::connect(&context_.sounds, &SoundPlayer::soundFetched, &receiver_, [this] {
        controls_.Show(QStringLiteral("SoundTipW"), false);
        controls_.Show(QStringLiteral("SoundTipS"), false);
    });
    SetAutomationStateField(QStringLiteral("listen"), [this] { return AutomationState(); });
}

CListenPage::~CListenPage() {
    // Drops the callback that holds this page before the page goes away.
    SetAutomationStateField(QStringLiteral("listen"), {});
}

QStringList CListenPage::ClickNames() const {
    return {"BtnWordTest", "BtnSentenceTest", "PxListensure", "ListenWNext", "ListenSNext",
            "ListenWEnd",  "ListenSEnd",      "LWsound",      "LSsound",     "ReChsListen",
            "TestRL",      "TestWL",          "downpack"};
}

int CListenPage::TestTime() const {
    // A setting of zero or less falls back on 20 seconds, so a question does not begin with its
    // time already used up.
    return context_.settings.testTime > 0 ? context_.settings.testTime : 20;
}

int CListenPage::TestedUnit() const {
    // Item 0 of the unit list stands for the unit being studied, so its number comes from the
    // selection. A higher item is the unit number itself: item 3 tests unit 3.
    return unitItem_ > 0 ? unitItem_ : context_.selection.ReadUnitNumber();
}

QString CListenPage::OptionName(int slot) const {
    if (slot < 0 || slot > 3) {
        return {};
    }
    return QLatin1String(kind_ == kListenSentences ? kSentenceOptions[slot] : kWordOptions[slot]);
}

QString CListenPage::CurrentItem() const {
    const int position = progress_.CurrentPosition();
    // value() returns an empty string for a position outside the list, so this can be asked when
    // no test is loaded.
    return kind_ == kListenSentences ? items_.sentences.value(position)
                                     : items_.words.value(position);
}

QString CListenPage::RightAnswer() const {
    // In spelling mode the answer is the word itself; otherwise it is the name of the option
    // control, such as "WordXzB" for slot 1.
    if (kind_ == kListenWords && mode_ == 1) {
        return CurrentItem();
    }
    return OptionName(question_.right);
}

QJsonObject CListenPage::AutomationState() const {
    return QJsonObject{
        {"running", progress_.running},
        {"finished", progress_.finished},
        {"kind", kind_},
        {"mode", mode_},
        {"unitItem", unitItem_},
        {"empty", empty_},
        {"question", progress_.current},
        {"count", progress_.count},
        {"type", kind_ == kListenWords && mode_ == 1 ? 0 : 1},
        {"answer", RightAnswer()},
        {"item", CurrentItem()},
        {"answered", progress_.answered},
        {"remaining", progress_.remaining},
        {"right", progress_.right},
        {"wrong", progress_.wrong},
        {"score", progress_.score},
        {"grade", progress_.grade},
    };
}

// ---- events

void CListenPage::Enter() {
    EnterListening();
}

void CListenPage::Click(const QString& name) {
    if (name == u"BtnWordTest") {
        StartListening(kListenWords);
    } else if (name == u"BtnSentenceTest") {
        StartListening(kListenSentences);
    } else if (name == u"PxListensure") {
        // The button counts only while a spelling question is being tested; the choice modes are
        // evaluated by OptionChanged when an option is checked.
        if (progress_.running && kind_ == kListenWords && mode_ == 1) {
            EvaluateListen(CheckListen());
        }
    } else if (name == u"ListenWNext" || name == u"ListenSNext") {
        NextListen();
    } else if (name == u"ListenWEnd" || name == u"ListenSEnd") {
        EndListening();
    } else if (name == u"LWsound") {
        if (playWord && !CurrentItem().isEmpty()) {
            playWord(CurrentItem());
        }
    } else if (name == u"LSsound") {
        if (playListening && !CurrentItem().isEmpty()) {
            playListening(CurrentItem(), items_.unit);
        }
    } else if (name == u"ReChsListen") {
        // Going back gives up the current test, so the user has to confirm with result 1. Without
        // an ask hook it goes ahead at once.
        if (!ask ||
            ask(LoadMessageText(QStringLiteral("write"), QStringLiteral("chsListen"))) == 1) {
            BackToChoice();
        }
    } else if (name == u"TestRL") {
        BackToChoice();
    } else if (name == u"TestWL") {
        RetestWrongListen();
    } else if (name == u"downpack") {
        WindowImplBase& window = host_.Window();
        // The voice pack window takes the user away from the question, so the countdown is stopped
        // before it opens and the time does not run out behind it.
        window.KillTimer(kCountdownTimer);
        BookSelection& book = context_.selection;
        const bool done = runVoicePack && runVoicePack(QString::number(book.ReadChosenBookId()),
                                                       book.ReadVolumeName());
        if (done && progress_.running && !progress_.answered) {
            window.SetTimer(kCountdownTimer, 1000);
        }
    }
}

void CListenPage::OptionChanged(const QString& name) {
    if (name == u"ListenDyName") {
        // Every row names its option "ListenDyName", so the name alone does not tell which unit
        // was meant; the list is searched for the selected row.
        ChooseListenUnit(SelectedUnitItem());
        return;
    }
    if (name == u"WordXZ" || name == u"WordPX") {
        // Only the option that is now checked sets the mode. A change that leaves it unchecked
        // belongs to the other option's selection.
        if (!controls_.Checked(name)) {
            return;
        }
        mode_ = name == u"WordXZ" ? 0 : 1;
        // The mode can change in the middle of a question: the panels are swapped while question_,
        // the countdown and the current word stay as they are.
        controls_.Show(QStringLiteral("XzModel"), mode_ == 0);
        controls_.Show(QStringLiteral("PxModel"), mode_ == 1);
        if (mode_ == 1) {
            controls_.Focus(QStringLiteral("Pxlisten"));
        }
        return;
    }
    if (name == u"SentenceEn" || name == u"SentenceCn") {
        if (!controls_.Checked(name)) {
            return;
        }
        mode_ = name == u"SentenceEn" ? 0 : 1;
        // Only the texts switch between sentences and translations. The slots keep their places,
        // so question_.right still holds.
        ShowOptionTexts();
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (name == QLatin1String(kWordOptions[i]) || name == QLatin1String(kSentenceOptions[i])) {
            // ShowListenQuestion unchecks all four options for each new question, and an option
            // that is not checked must not be taken for an answer.
            if (progress_.running && controls_.Checked(name)) {
                EvaluateListen(CheckListen());
            }
            return;
        }
    }
    // Anything else on the page keeps the unit list on the tested unit.
    SelectUnitItem(unitItem_);
}

void CListenPage::ItemSelect(const QString& list, int index) {
    if (list == u"ListenDylist") {
        ChooseListenUnit(index);
    }
}

bool CListenPage::Key(int key, bool editing) {
    static_cast<void>(editing);
    // Both Enter keys act whether or not an edit field has the focus, because the spelling answer
    // is typed into one. They submit in spelling mode and play the sound again in the other modes.
    // Returning false leaves the key to others.
    if (key != Qt::Key_Return && key != Qt::Key_Enter) {
        return false;
    }
    if (!progress_.running || kind_ == kListenNone) {
        return false;
    }
    if (kind_ == kListenWords && mode_ == 1) {
        EvaluateListen(CheckListen());
    } else if (kind_ == kListenWords) {
        if (playWord) {
            playWord(CurrentItem());
        }
    } else if (playListening) {
        playListening(CurrentItem(), items_.unit);
    }
    return true;
}

void CListenPage::Timer(int id) {
    WindowImplBase& window = host_.Window();
    if (id == kCountdownTimer) {
        // A tick can still arrive after the answer or the end of the test; it then only stops the
        // timer.
        if (!progress_.running || progress_.answered) {
            window.KillTimer(kCountdownTimer);
            return;
        }
        const bool over = progress_.CountdownTick();
        controls_.SetText(QStringLiteral("ListenTime"),
                          LoadMessageText(QStringLiteral("write"), QStringLiteral("TestTime"))
                              .replace(QStringLiteral("%d"), QString::number(progress_.remaining)));
        if (over) {
            window.KillTimer(kCountdownTimer);
            // When the time is over, whatever is there gets judged: the text typed so far in
            // spelling mode, or no checked option, which counts as wrong.
            EvaluateListen(CheckListen());
        }
    } else if (id == kPauseTimer) {
        if (!progress_.running) {
            window.KillTimer(kPauseTimer);
            return;
        }
        // The pause after a right answer is counted in ticks of 500 ms. When it is over, the last
        // question leads to the result and any other to the next question.
        if (progress_.PauseTick()) {
            window.KillTimer(kPauseTimer);
            if (progress_.IsLastQuestion()) {
                EndListening();
            } else {
                NextListen();
            }
        }
    }
}

// ---- the unit list

void CListenPage::EnterListening() {
    // These fields are reset before the list is filled, because FillListenUnits selects the row
    // that equals unitItem_.
    kind_ = kListenNone;
    mode_ = -1;
    unitItem_ = 0;
    progress_ = TestProgress{};
    empty_ = false;
    FillListenUnits();
    HideAnswerControls();
    host_.Window().KillTimer(kCountdownTimer);
    host_.Window().KillTimer(kPauseTimer);
    controls_.SetText(QStringLiteral("ListenTime"), QString());
    controls_.Show(QStringLiteral("ListenEmpty"), false);
    controls_.Show(QStringLiteral("ChsWnd"), true);
    controls_.Show(QStringLiteral("TestWnd"), false);
    controls_.Show(QStringLiteral("CountWnd"), false);
}

void CListenPage::FillListenUnits() {
    auto* list = controls_.Find<CListUI>(QStringLiteral("ListenDylist"));
    if (list) {
        list->RemoveAll();
        const int units = UnitCountOfVolume(context_.selection);
        WindowImplBase& window = host_.Window();
        // The loop includes both ends: a volume of 6 units gives 7 rows. Row 0 is the unit being
        // studied, which makes the row index equal to the unit number for the rest.
        for (int item = 0; item <= units; ++item) {
            // The first row loads the layout file; the later ones are built from the markup the
            // builder already holds.
            CControlUI* built = itemBuilder_.GetMarkup()
                                    ? itemBuilder_.Create(nullptr, &window.GetManager())
                                    : itemBuilder_.Create(QStringLiteral("list_Dy_Listen.xml"),
                                                          nullptr, &window.GetManager());
            CContainerUI* box = built ? built->AsContainer() : nullptr;
            if (!box) {
                // A control that is not a container has not been added to the list, so it is
                // deleted here. Deleting null is harmless when nothing was built.
                delete built;
                break;
            }
            list->Add(box);
            auto* option =
                dynamic_cast<COptionUI*>(box->FindSubControlByName(QStringLiteral("ListenDyName")));
            if (option) {
                option->SetText(item == 0 ? Text("测试正在学习的单元")
                                          : Text("第%1单元").arg(item));
                option->Selected(item == unitItem_, false);
            }
        }
    }
    controls_.SetText(QStringLiteral("ListenNum"), QString());
}

int CListenPage::SelectedUnitItem() const {
    auto* list = controls_.Find<CListUI>(QStringLiteral("ListenDylist"));
    for (int i = 0; list && i < list->GetCount(); ++i) {
        CContainerUI* box = list->GetItemAt(i)->AsContainer();
        auto* option = box ? dynamic_cast<COptionUI*>(
                                 box->FindSubControlByName(QStringLiteral("ListenDyName")))
                           : nullptr;
        if (option && option->IsSelected()) {
            return i;
        }
    }
    // With no list or no selected row, the current item is returned, which ChooseListenUnit treats
    // as no change.
    return unitItem_;
}

void CListenPage::SelectUnitItem(int item) {
    auto* list = controls_.Find<CListUI>(QStringLiteral("ListenDylist"));
    // Each lookup may give null, and then nothing is selected.
    CControlUI* row = list ? list->GetItemAt(item) : nullptr;
    CContainerUI* box = row ? row->AsContainer() : nullptr;
    if (auto* option = box ? dynamic_cast<COptionUI*>(
                                 box->FindSubControlByName(QStringLiteral("ListenDyName")))
                           : nullptr) {
        option->Selected(true, false);
    }
}

void CListenPage::ChooseListenUnit(int item) {
    // One click may be reported both by the list and by the option in the row. The second report
    // finds the item already set and ends here, so the user is not asked twice.
    if (item == unitItem_ || item < 0) {
        return;
    }
    if (progress_.running && !progress_.finished && ask &&
        ask(LoadMessageText(QStringLiteral("write"), QStringLiteral("chose"))) != 1) {
        // The list may already show the new row as selected, so a refused change puts the
        // selection back on the unit under test.
        SelectUnitItem(unitItem_);
        return;
    }
    // The new item is set first, so that the next test loads its material from the new unit
    // through TestedUnit.
    unitItem_ = item;
    SelectUnitItem(item);
    BackToChoice();
}

void CListenPage::BackToChoice() {
    WindowImplBase& window = host_.Window();
    window.KillTimer(kCountdownTimer);
    window.KillTimer(kPauseTimer);
    controls_.Show(QStringLiteral("ChsWnd"), true);
    controls_.Show(QStringLiteral("TestWnd"), false);
    controls_.Show(QStringLiteral("CountWnd"), false);
    controls_.Show(QStringLiteral("ListenEmpty"), false);
    // A count of 0 with an empty order makes the next RunListening draw a new order.
    progress_.count = 0;
    progress_.order.clear();
    progress_.Reset(TestTime());
    // Cleared after Reset, since RunListening uses the same Reset to begin a test. With the flag
    // down, late timer ticks and answers have no effect.
    progress_.running = false;
    empty_ = false;
    ShowCounters();
    controls_.SetText(QStringLiteral("ListenTime"), QString());
    controls_.SetText(QStringLiteral("ListenNum"), QString());
}

// ---- the test

void CListenPage::StartListening(int kind) {
    kind_ = kind;
    // The zero count asks RunListening for a newly drawn order; without it the order of an earlier
    // test would be used again.
    progress_.count = 0;
    progress_.order.clear();
    // Each test begins with choosing from options, in English for sentences, and the checked
    // control is set to match the mode.
    mode_ = 0;
    if (kind == kListenWords) {
        controls_.SetChecked(QStringLiteral("WordXZ"), true);
        controls_.Show(QStringLiteral("ListenWord"), true);
        controls_.Show(QStringLiteral("ListenSentence"), false);
        controls_.Show(QStringLiteral("XzModel"), true);
        controls_.Show(QStringLiteral("PxModel"), false);
    } else {
        controls_.SetChecked(QStringLiteral("SentenceEn"), true);
        controls_.Show(QStringLiteral("ListenWord"), false);
        controls_.Show(QStringLiteral("ListenSentence"), true);
    }
    RunListening();
}

void CListenPage::LoadItems() {
    BookSelection& book = context_.selection;
    items_ = LoadListenItems(kind_, book.ReadChosenBookId(), book.ReadVolumeName(), TestedUnit());
}

void CListenPage::ShowNoMaterial() {
    // A unit with nothing to ask: the choice panel says so instead of a test of 0 questions.
    empty_ = true;
    progress_.running = false;
    progress_.count = 0;
    progress_.order.clear();
    controls_.Show(QStringLiteral("ChsWnd"), true);
    controls_.Show(QStringLiteral("TestWnd"), false);
    controls_.Show(QStringLiteral("CountWnd"), false);
    controls_.SetText(QStringLiteral("ListenEmpty"),
                      kind_ == kListenSentences
                          ? Text("这个单元还没有听力句子，换一个单元或者试试听音选词吧。")
                          : Text("这个单元还没有单词，换一个单元试试吧。"));
    controls_.Show(QStringLiteral("ListenEmpty"), true);
}

void CListenPage::RunListening() {
    WindowImplBase& window = host_.Window();
    window.KillTimer(kCountdownTimer);
    window.KillTimer(kPauseTimer);
    // Reset has to leave count and order alone, because a retest of the wrong answers brings its
    // own in.
    progress_.Reset(TestTime());
    empty_ = false;
    controls_.SetText(QStringLiteral("ListenNum"), QString());
    LoadItems();
    // A new test covers every item of the unit in random order: 8 words give 8 questions. A retest
    // arrives with a count above zero and keeps its shorter order.
    if (progress_.count == 0) {
        progress_.count = items_.count(kind_);
        progress_.order = DrawPermutation(progress_.count, random_);
    }
    if (progress_.count == 0) {
        ShowNoMaterial();
        return;
    }
    controls_.Show(QStringLiteral("ListenEmpty"), false);
    controls_.Show(QStringLiteral("ChsWnd"), false);
    controls_.Show(QStringLiteral("TestWnd"), true);
    controls_.Show(QStringLiteral("CountWnd"), false);
    // Hiding comes before AskCurrent, which may show the waiting hint that HideAnswerControls
    // would take away again. Building comes before showing, which reads question_.
    HideAnswerControls();
    AskCurrent();
    BuildListenQuestion();
    ShowListenQuestion();
    progress_.remaining = TestTime();
    window.SetTimer(kCountdownTimer, 1000);
}

void CListenPage::AskCurrent() {
    const QString item = CurrentItem();
    if (kind_ == kListenSentences) {
        // An empty hook counts as played, so no hint waits for a sound that will not come.
        // Otherwise the hint stays until soundFetched or the next question hides it.
        const bool played = playListening ? playListening(item, items_.unit) : true;
        controls_.Show(QStringLiteral("SoundTipS"), !played);
    } else {
        const bool played = playWord ? playWord(item) : true;
        controls_.Show(QStringLiteral("SoundTipW"), !played);
    }
}

void CListenPage::BuildListenQuestion() {
    // Draws the slot of the right answer, 0 to 3. With 2 the right text goes to the third option
    // and the markup for a wrong answer names that letter.
    const int right = random_(4);
    if (kind_ == kListenSentences) {
        question_ = BuildListenSentenceQuestion(items_.sentences, items_.translations,
                                                progress_.CurrentPosition(), right, random_);
        controls_.SetText(QStringLiteral("SentenceWrongAnswer"), RightLetterMarkup(right));
    } else {
        question_ = BuildListenWordQuestion(items_.words, CurrentItem(), right, random_);
        // Both correction texts are prepared, since the user can still switch between choosing and
        // spelling during this question.
        controls_.SetText(QStringLiteral("PxLWrongAnswer"), SpellingAnswerMarkup(CurrentItem()));
        controls_.SetText(QStringLiteral("XzLWrongAnswer"), RightLetterMarkup(right));
    }
}

void CListenPage::ShowOptionTexts() {
    for (int i = 0; i < 4; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        QString text;
        QString name;
        if (kind_ == kListenSentences) {
            name = QLatin1String(kSentenceOptions[i]);
            text = mode_ == 1 ? question_.translations[slot] : question_.sentences[slot];
        } else {
            name = QLatin1String(kWordOptions[i]);
            text = question_.words[slot];
        }
        // A slot the question leaves disabled gets an empty text and cannot be chosen.
        controls_.SetText(name, question_.enabled[slot] ? TestOptionLabel(i, text) : QString());
        controls_.Enable(name, question_.enabled[slot]);
    }
}

void CListenPage::ShowCounters() {
    controls_.SetText(QStringLiteral("ListenRightNum"), QString::number(progress_.right));
    controls_.SetText(QStringLiteral("ListenWrongNum"), QString::number(progress_.wrong));
}

void CListenPage::ShowListenQuestion() {
    title_ = Text("第%1单元").arg(TestedUnit());
    controls_.SetText(
        QStringLiteral("ListenNum"),
        QStringLiteral("%1: %2 / %3").arg(title_).arg(progress_.current + 1).arg(progress_.count));
    const char* const* options = kind_ == kListenSentences ? kSentenceOptions : kWordOptions;
    // A choice left over from the previous question would be read by CheckListen as the answer to
    // this one when the time runs out.
    for (int i = 0; i < 4; ++i) {
        controls_.SetChecked(QLatin1String(options[i]), false);
    }
    ShowOptionTexts();
    if (kind_ == kListenWords) {
        controls_.SetText(QStringLiteral("Pxlisten"), QString());
        if (mode_ == 1) {
            controls_.Focus(QStringLiteral("Pxlisten"));
        }
    }
    ShowCounters();
    controls_.SetText(QStringLiteral("ListenTime"),
                      LoadMessageText(QStringLiteral("write"), QStringLiteral("TestTime"))
                          .replace(QStringLiteral("%d"), QString::number(TestTime())));
    for (const char* name : {"ListenWNext", "ListenWEnd", "ListenSNext", "ListenSEnd"}) {
        controls_.Show(QLatin1String(name), false);
    }
}

bool CListenPage::CheckListen() {
    if (kind_ == kListenWords && mode_ == 1) {
        const SpellingCheck check =
            CheckSpellingAnswer(controls_.Text(QStringLiteral("Pxlisten")), CurrentItem());
        // The tip is shown when the check reports a matter of upper and lower case, and is hidden
        // again by the next check without one.
        controls_.Show(QStringLiteral("PxLWrongTip"), check.caseHint);
        return check.right;
    }
    const char* const* options = kind_ == kListenSentences ? kSentenceOptions : kWordOptions;
    // The first checked option decides. None checked means that the time ran out, which is a wrong
    // answer.
    for (int i = 0; i < 4; ++i) {
        if (controls_.Checked(QLatin1String(options[i]))) {
            return i == question_.right;
        }
    }
    return false;
}

void CListenPage::EvaluateListen(bool right) {
    // After the end of a test or the way back to the choice panel, a late answer must not change
    // the counts.
    if (!progress_.running) {
        return;
    }
    WindowImplBase& window = host_.Window();
    progress_.Evaluate(right, TestTime());
    ShowCounters();
    if (kind_ == kListenSentences) {
        controls_.Show(QStringLiteral("SentenceRightAnswer"), right);
        controls_.Show(QStringLiteral("SentenceWrongAnswer"), !right);
    } else if (mode_ == 1) {
        controls_.Show(QStringLiteral("PxLRightAnswer"), right);
        controls_.Show(QStringLiteral("PxLWrongAnswer"), !right);
    } else {
        controls_.Show(QStringLiteral("XzLRightAnswer"), right);
        controls_.Show(QStringLiteral("XzLWrongAnswer"), !right);
    }
    // The time stops with the answer, so the same question is not evaluated again by the countdown
    // while its result is on show.
    window.KillTimer(kCountdownTimer);
    if (playMark) {
        playMark(right);
    }
    const bool sentences = kind_ == kListenSentences;
    // A right answer hides the next button and lets the pause timer move on. After a wrong one the
    // correction stays until the user clicks, with the end button on the last question and the
    // next button on the others.
    if (right) {
        controls_.Show(sentences ? QStringLiteral("ListenSNext") : QStringLiteral("ListenWNext"),
                       false);
        progress_.pauseTicks = kPauseTicks;
        window.SetTimer(kPauseTimer, 500);
    } else {
        window.KillTimer(kPauseTimer);
        const bool last = progress_.IsLastQuestion();
        controls_.Show(sentences ? QStringLiteral("ListenSEnd") : QStringLiteral("ListenWEnd"),
                       last);
        controls_.Show(sentences ? QStringLiteral("ListenSNext") : QStringLiteral("ListenWNext"),
                       !last);
    }
}

void CListenPage::HideAnswerControls() {
    // Covers words and sentences together, so callers need not know which kind was on show before.
    for (const char* name :
         {"XzLWrongAnswer", "XzLRightAnswer", "PxLWrongAnswer", "PxLRightAnswer", "PxLWrongTip",
          "ListenWNext", "ListenWEnd", "SentenceWrongAnswer", "SentenceRightAnswer", "ListenSNext",
          "ListenSEnd", "SoundTipW", "SoundTipS"}) {
        controls_.Show(QLatin1String(name), false);
    }
}

void CListenPage::NextListen() {
    if (!progress_.running) {
        return;
    }
    // There is no question after the last one, so the click ends the test instead of moving past
    // the order.
    if (progress_.IsLastQuestion()) {
        EndListening();
        return;
    }
    WindowImplBase& window = host_.Window();
    HideAnswerControls();
    // Both timers are stopped before the move: a pause still running would skip the new question,
    // and the countdown starts afresh with its first full second.
    window.KillTimer(kCountdownTimer);
    window.KillTimer(kPauseTimer);
    controls_.SetText(QStringLiteral("ListenTime"), QString());
    progress_.Next(TestTime());
    AskCurrent();
    BuildListenQuestion();
    ShowListenQuestion();
    window.SetTimer(kCountdownTimer, 1000);
}

void CListenPage::EndListening() {
    // A second call would finish the test twice, for instance when a button and the pause timer
    // both ask for the end.
    if (!progress_.running) {
        return;
    }
    WindowImplBase& window = host_.Window();
    window.KillTimer(kCountdownTimer);
    window.KillTimer(kPauseTimer);
    // Finish comes before the texts below, which read the score, the grade and the time used.
    progress_.Finish();
    controls_.Show(QStringLiteral("ChsWnd"), false);
    controls_.Show(QStringLiteral("TestWnd"), false);
    controls_.Show(QStringLiteral("CountWnd"), true);
    HideAnswerControls();
    for (const char* name : {"bad", "good", "best"}) {
        controls_.Show(QLatin1String(name), false);
    }
    QString time = LoadMessageText(QStringLiteral("write"), QStringLiteral("CountTime"));
    // Each round replaces the first "%d" that is left, so the values go in by position: 10
    // questions in 65 seconds fill in 10, 1 and 5. A text with fewer places ignores the remaining
    // values.
    for (int value : {progress_.count, progress_.minutes(), progress_.seconds()}) {
        const qsizetype at = time.indexOf(QStringLiteral("%d"));
        if (at >= 0) {
            time.replace(at, 2, QString::number(value));
        }
    }
    controls_.SetText(QStringLiteral("CountTime"), time);
    controls_.SetText(QStringLiteral("CountAccuracy"), QString::number(progress_.score));
    const char* grades[] = {"bad", "good", "best"};
    // The grade is used directly as an index and must be 0, 1 or 2, from "bad" to "best".
    controls_.Show(QLatin1String(grades[progress_.grade]), true);
    // A score of 100 leaves no wrong answers to repeat, so the retest button is hidden.
    controls_.Show(QStringLiteral("TestWL"), progress_.score != 100);
    controls_.Focus(QStringLiteral("TestRL"));
}

void CListenPage::RetestWrongListen() {
    if (progress_.wrongList.isEmpty()) {
        return;
    }
    // The wrong questions become the order of the next run. Kind and mode are kept, and LoadItems
    // reads the unit again, so the positions in the order still point at the same items.
    progress_.KeepWrongAsOrder();
    RunListening();
}

}  // namespace vobi
