/*
 * Runs a vocabulary test: it draws a list of questions from a unit or the hard-word book, asks
 * them one at a time as spelling or four-way choice, and scores the result. Clicks, keys, list
 * changes and two timers enter through the event methods and lead to a few steps: StartFromReset
 * prepares a test, EvaluateAnswer books an answer, NextQuestion moves on and EndWriteTest shows
 * the result. Questions are kept in progress_ as positions into testWords_ or hardList_, so those
 * lists must stay unchanged while a test runs. PrepareQuestion has to come before the calls that
 * display a question, because they read the word, type and options it leaves in the fields.
 * Dictionary facts are read ahead on a worker, and the UI thread reads whatever has not arrived
 * yet.
 */
#include "shell/write_page.h"

#include "wordtools/word_tool_settings.h"

#include "content/book_selection.h"
#include "content/content_db.h"
#include "content/db_text.h"
#include "content/dictionary.h"
#include "learning/mission_log.h"
#include "learning/study_content.h"
#include "platform/profile.h"
#include "settings/messages.h"
#include "shell/setting_wnd.h"
#include "shell/write_wrong_wnd.h"
#include "ui/automation.h"
#include "ui/list.h"
#include "ui/message_dlg.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace vobi {
namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The hard-word store takes an apostrophe as a backquote.
QString StoreForm(const QString& word) {
    // The replacement works in place, so it is done on a copy and the caller's word stays as it
    // was: "don't" comes back as "don`t".
    return QString(word).replace(u'\'', u'`');
}

// Replaces every "%d" with the same number, so it suits messages with one value; "%d of %d" with 5
// would become "5 of 5". ShowTestResult therefore fills its three values one by one. The format is
// taken by value because replace changes it.
QString FormatNumber(QString format, int value) {
    return format.replace(QStringLiteral("%d"), QString::number(value));
}

// The index is the slot number used throughout the page: right_, optionTexts_, optionEnabled_ and
// the keys A to D all count in this order. Reordering the names would make the wrong control count
// as right.
const char* const kOptions[] = {"XzXxA", "XzXxB", "XzXxC", "XzXxD"};

}  // namespace

// Gives every hook used here a working default. A caller can replace or empty them afterwards,
// which is why the methods test a hook before they call it.
CWritePage::CWritePage(PageHost& host, AppContext& context)
    : host_(host),
      context_(context),
      controls_(host.Window(), QStringLiteral("Write")),
      random_(RandomIndexFrom(context.random)) {
    playWord = [this](const QString& w) { return context_.sounds.PlayWord(w); };
    playMark = [this](bool right) { context_.sounds.PlayMark(right); };
    // Only a return value of 1 counts as answered. RequestTestReward copies this hook and calls it
    // on a worker, so it must not touch controls.
    requestReward = [this](const QString& user, const QString& rule, int* points) {
        return context_.accountClient().OperBeiScore(user, rule, points) == 1;
    };
    showNotice = [this](const QString& text) { context_.pushes.ShowPushMessage(text); };
    openUrl = [](const QString& address) { QDesktopServices::openUrl(QUrl(address)); };
    ask = [this](const QString& text) { return ShowMessageText(&host_.Window(), text, 0); };
    // Returns 1 when the settings were accepted, as the BtnSetTime click expects; a window that
    // cannot be created gives 0, which leaves the running test's time alone.
    runTestSettings = [this] {
        CSettingWnd settings(context_.settings, context_.registry);
        settings.startPage = 1;
        if (!settings.Create(&host_.Window(), Text("设置"), WindowStyle::Dialog)) {
            return 0;
        }
        settings.CenterWindow();
        settings.ShowModal();
        return settings.result;
    };
    // The words are added before Create, so the window already has them when it is built.
    showWrongWords = [this](const QStringList& words) {
        CWriteWrongWnd wnd(context_.dictionary, context_.hardWords);
        for (const QString& w : words) {
            wnd.AddWrongWord(w);
        }
        if (wnd.Create(&host_.Window(), Text("做错的单词"), WindowStyle::Dialog)) {
            wnd.CenterWindow();
            wnd.ShowModal();
        }
    };
    beep = [] { QApplication::beep(); };
    // The registered function holds this page's pointer, so the destructor has to replace it with
    // an empty one; otherwise a later state query would call into a destroyed page.
    SetAutomationStateField(QStringLiteral("write"), [this] { return AutomationState(); });
}

CWritePage::~CWritePage() {
    SetAutomationStateField(QStringLiteral("write"), {});
}

QStringList CWritePage::ClickNames() const {
    return {"WriteStart", "zccs",       "PxWritesure", "PxWritenext", "XzWritenext", "PxWritend",
            "XzWritend",  "PxWAddHW",   "PxWReMoveHW", "XzWAddHW",    "XzWReMoveHW", "cscw",
            "ckcw",       "BtnSetTime", "WriteSina",   "WriteQQ",     "Wsound"};
}

// Seconds allowed for a question. A setting of zero or less falls back to 20, so the countdown and
// the maximum of the time bar stay positive.
int CWritePage::TestTime() const {
    return context_.settings.testTime > 0 ? context_.settings.testTime : 20;
}

// The control name of the right choice, for example "XzXxC" for slot 2; a slot outside 0 to 3
// gives an empty string.
QString CWritePage::RightOptionName() const {
    return right_ >= 0 && right_ < 4 ? QLatin1String(kOptions[right_]) : QString();
}

// Turns the positions of the missed questions back into words. They must be looked up in the list
// the test was drawn from; a position outside it is skipped.
QStringList CWritePage::WrongWords() const {
    const QStringList& from = fromHardBook_ ? hardList_ : testWords_;
    QStringList words;
    for (int position : progress_.wrongList) {
        if (position >= 0 && position < from.size()) {
            words.append(from.at(position));
        }
    }
    return words;
}

// For a choice question "answer" is the name of the option control to select, for spelling it is
// the word to type.
QJsonObject CWritePage::AutomationState() const {
    return QJsonObject{
        {"running", progress_.running},
        {"finished", progress_.finished},
        {"source", source_},
        {"question", progress_.current},
        {"count", progress_.count},
        {"type", type_},
        {"answer", type_ == kChoice ? RightOptionName() : word_},
        {"word", word_},
        {"answered", progress_.answered},
        {"remaining", progress_.remaining},
        {"right", progress_.right},
        {"wrong", progress_.wrong},
        {"score", progress_.score},
        {"grade", progress_.grade},
        {"rewardBusy", reward_.Busy()},
    };
}

// ---- events

void CWritePage::Enter() {
    // Entering the page goes back to the studied unit. Both fields are set before FillSourceList,
    // which marks the row given by sourceItem_ as selected.
    source_ = kStudiedUnit;
    sourceItem_ = 0;
    FillSourceList();
    StartWriteTest();
}

void CWritePage::Click(const QString& name) {
    if (name == u"WriteStart" || name == u"zccs") {
        StartWriteTest();
    } else if (name == u"PxWritesure") {
        // A choice question has no confirm step: there the selection itself is evaluated, in
        // OptionChanged.
        if (progress_.running && type_ == kSpelling) {
            EvaluateAnswer(CheckAnswer());
        }
    } else if (name == u"PxWritenext" || name == u"XzWritenext") {
        NextQuestion();
    } else if (name == u"PxWritend" || name == u"XzWritend") {
        EndWriteTest();
    } else if (name == u"PxWAddHW" || name == u"PxWReMoveHW" || name == u"XzWAddHW" ||
               name == u"XzWReMoveHW") {
        ToggleTestHardWord();
    } else if (name == u"cscw") {
        RetestWrong();
    } else if (name == u"ckcw") {
        if (showWrongWords) {
            showWrongWords(WrongWords());
        }
    } else if (name == u"BtnSetTime") {
        // The countdown is stopped while the modal settings window is open, so no time runs off
        // the question. A result of 1 restarts the question with the new test time; otherwise it
        // continues with the seconds it had left.
        WindowImplBase& window = host_.Window();
        window.KillTimer(kCountdownTimer);
        if (runTestSettings && runTestSettings() == 1) {
            progress_.remaining = TestTime();
            ShowRemaining();
        }
        // An answered question waits for its next button: its countdown stays stopped.
        if (progress_.running && !progress_.answered) {
            window.SetTimer(kCountdownTimer, 1000);
        }
    } else if (name == u"WriteSina") {
        ShareResult(1);
    } else if (name == u"WriteQQ") {
        ShareResult(2);
    } else if (name == u"Wsound") {
        if (playWord && !word_.isEmpty()) {
            playWord(word_);
        }
    }
}

void CWritePage::OptionChanged(const QString& name) {
    // The options of all source rows share the name "DyName", so the name does not tell which row
    // changed and the selected row has to be searched for.
    if (name == u"DyName") {
        ChooseSource(SelectedSourceItem());
        return;
    }
    for (const char* option : kOptions) {
        if (name == QLatin1String(option)) {
            // An option that was just cleared also lands here by name; requiring it to be checked
            // keeps the clearing in ShowQuestion from being taken as an answer.
            if (progress_.running && type_ == kChoice && controls_.Checked(name)) {
                EvaluateAnswer(CheckAnswer());
            }
            return;
        }
    }
}

void CWritePage::ItemSelect(const QString& list, int index) {
    // A selection may arrive both here and through OptionChanged. Whichever comes second finds the
    // item equal to sourceItem_ in ChooseSource and starts no second test.
    if (list == u"Dylist") {
        ChooseSource(index);
    }
}

// Returns true when the key is consumed. Keys are taken during a test and on its result, but left
// alone when there was nothing to ask.
bool CWritePage::Key(int key, bool editing) {
    if (!progress_.running && !progress_.finished) {
        return false;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter never answers a choice question; it just moves the focus to the sound button.
        if (type_ == kChoice) {
            controls_.Focus(QStringLiteral("Wsound"));
            return true;
        }
        if (!editing) {
            controls_.Focus(QStringLiteral("Pxwrite"));
            return true;
        }
        if (progress_.finished) {
            return true;
        }
        // After an answer Enter checks the box again, which lets the learner correct a wrong
        // spelling. A right word on the last question ends the test at once; on an earlier one
        // EvaluateAnswer starts the pause that leads to the next question.
        if (progress_.answered) {
            const bool right = CheckAnswer();
            if (right && progress_.IsLastQuestion()) {
                EndWriteTest();
            } else {
                EvaluateAnswer(right);
            }
            return true;
        }
        // An empty box is not booked as a wrong answer by Enter; the beep asks for input and the
        // countdown goes on.
        if (controls_.Text(QStringLiteral("Pxwrite")).isEmpty()) {
            if (beep) {
                beep();
            }
            return true;
        }
        EvaluateAnswer(CheckAnswer());
        return true;
    }
    // The Qt key codes of A to D are consecutive, so the difference is the slot: C gives 2 and
    // thus "XzXxC". While the learner is editing text the letters are left to the edit control.
    if (key >= Qt::Key_A && key <= Qt::Key_D && !editing && type_ == kChoice && progress_.running) {
        const int slot = key - Qt::Key_A;
        const QString name = QLatin1String(kOptions[slot]);
        CControlUI* option = controls_.Find(name);
        // A disabled option still consumes the key, so the letter has no other effect.
        if (!option || !option->IsEnabled()) {
            return true;
        }
        // Checking an option that is already checked would bring no change event, so this case is
        // evaluated directly.
        if (controls_.Checked(name)) {
            EvaluateAnswer(CheckAnswer());
        } else {
            controls_.SetChecked(name, true, true);  // evaluated through "selectchanged"
        }
        return true;
    }
    return false;
}

void CWritePage::Timer(int id) {
    WindowImplBase& window = host_.Window();
    if (id == kCountdownTimer) {
        // A tick can still arrive for a question that was answered or a test that ended; it must
        // not take time off or book another answer.
        if (!progress_.running || progress_.answered) {
            window.KillTimer(kCountdownTimer);
            return;
        }
        const bool over = progress_.CountdownTick();
        ShowRemaining();
        if (over) {
            window.KillTimer(kCountdownTimer);
            // When the time is up the current input is judged as it stands: a word typed in full
            // still counts, while a choice question with nothing checked is wrong.
            EvaluateAnswer(CheckAnswer());
        }
    } else if (id == kPauseTimer) {
        if (!progress_.running) {
            window.KillTimer(kPauseTimer);
            return;
        }
        // Ticks come every 500 ms after a right answer. When PauseTick reports the end of the
        // pause, the test moves on without a click.
        if (progress_.PauseTick()) {
            window.KillTimer(kPauseTimer);
            if (progress_.IsLastQuestion()) {
                EndWriteTest();
            } else {
                NextQuestion();
            }
        }
    }
}

// ---- the source list

void CWritePage::FillSourceList() {
    auto* list = controls_.Find<CListUI>(QStringLiteral("Dylist"));
    if (!list) {
        return;
    }
    list->RemoveAll();
    const int units = UnitCountOfVolume(context_.selection);
    const bool hasHardWords = context_.hardWords.CountWords(context_.hardWords.userFile) >= 1;
    // Row 0 is the studied unit, row 1 the hard-word book, and the units follow from row 2. A
    // volume of 3 units gives 5 rows, the last being row 4 with the label for unit 4 - 1 = 3.
    for (int item = 0; item < units + 2; ++item) {
        WindowImplBase& window = host_.Window();
        // The first row loads list_Dy.xml; once the builder holds the markup, later rows are built
        // from it without loading the file again.
        CControlUI* built =
            itemBuilder_.GetMarkup()
                ? itemBuilder_.Create(nullptr, &window.GetManager())
                : itemBuilder_.Create(QStringLiteral("list_Dy.xml"), nullptr, &window.GetManager());
        CContainerUI* box = built ? built->AsContainer() : nullptr;
        if (!box) {
            // What is not a container is never added to the list, so it has to be deleted here.
            delete built;
            return;
        }
        list->Add(box);
        auto* option =
            dynamic_cast<COptionUI*>(box->FindSubControlByName(QStringLiteral("DyName")));
        if (!option) {
            continue;
        }
        if (item == 0) {
            option->SetText(Text("测试正在学习的单元"));
        } else if (item == 1) {
            option->SetText(Text("测试生词本"));
            // An empty hard-word book cannot be chosen, as it would have no words to ask.
            option->SetEnabled(hasHardWords);
        } else {
            option->SetText(Text("第%1单元").arg(item - 1));
        }
        option->Selected(item == sourceItem_, false);
    }
}

int CWritePage::SelectedSourceItem() const {
    auto* list = controls_.Find<CListUI>(QStringLiteral("Dylist"));
    for (int i = 0; list && i < list->GetCount(); ++i) {
        CContainerUI* box = list->GetItemAt(i)->AsContainer();
        auto* option =
            box ? dynamic_cast<COptionUI*>(box->FindSubControlByName(QStringLiteral("DyName")))
                : nullptr;
        if (option && option->IsSelected()) {
            return i;
        }
    }
    // With no row selected the current one is returned, which ChooseSource treats as no change.
    return sourceItem_;
}

void CWritePage::SelectSourceItem(int item) {
    auto* list = controls_.Find<CListUI>(QStringLiteral("Dylist"));
    CControlUI* row = list ? list->GetItemAt(item) : nullptr;
    CContainerUI* box = row ? row->AsContainer() : nullptr;
    if (auto* option =
            box ? dynamic_cast<COptionUI*>(box->FindSubControlByName(QStringLiteral("DyName")))
                : nullptr) {
        option->Selected(true, false);
    }
}

// Switches the test to another row. Choosing the current row or a negative index does nothing, so
// a running test is not restarted by accident.
void CWritePage::ChooseSource(int item) {
    if (item == sourceItem_ || item < 0) {
        return;
    }
    // Leaving an unfinished test needs a confirmation, where 1 means yes. On any other answer the
    // highlight, which has already moved, is put back on the old row. Without an ask hook the
    // switch happens at once.
    if (progress_.running && !progress_.finished && ask &&
        ask(LoadMessageText(QStringLiteral("write"), QStringLiteral("chose"))) != 1) {
        SelectSourceItem(sourceItem_);
        return;
    }
    sourceItem_ = item;
    SelectSourceItem(item);
    // source_ is the row plus one. Row 4 becomes source 5, from which TestedUnit gets unit 5 - 2 =
    // 3, the same number FillSourceList wrote on that row.
    source_ = item + 1;
    StartWriteTest();
}

// ---- the test

int CWritePage::TestedUnit() const {
    // Up to kHardWordBook the unit is the one read from the book selection; above it the unit
    // comes from the source number.
    return source_ <= kHardWordBook ? unit_ : source_ - 2;
}

void CWritePage::StartWriteTest() {
    controls_.Show(QStringLiteral("Writing"), false);
    controls_.Show(QStringLiteral("WriteCount"), true);
    // A count of zero tells StartFromReset to draw a new set of questions. RetestWrong skips this
    // method so that its own order survives.
    progress_.count = 0;
    progress_.order.clear();
    progress_.wrongList.clear();
    retest_ = false;
    StartFromReset();
}

// Common start of a new test and a retest. A count above zero on entry means the order is already
// fixed and is kept.
void CWritePage::StartFromReset() {
    WindowImplBase& window = host_.Window();
    // Timers and a waiting reward request of the previous test are stopped first, so that a late
    // tick or answer does not act on the new one.
    window.KillTimer(kCountdownTimer);
    window.KillTimer(kPauseTimer);
    reward_.Cancel();
    BookSelection& book = context_.selection;
    bookId_ = book.ReadChosenBookId();
    volume_ = book.ReadVolumeName();
    unit_ = book.ReadUnitNumber();
    // Needs unit_, which was read from the book selection just above.
    title_ = source_ == kHardWordBook ? Text("生词本") : Text("第%1单元").arg(TestedUnit());
    progress_.Reset(TestTime());
    progress_.score = 0;
    // Draws one of the two question types; PrepareQuestion may still change it when the word does
    // not suit it.
    type_ = random_(2);
    LoadTestWords();
    if (progress_.count == 0) {
        const int available =
            static_cast<int>(fromHardBook_ ? hardList_.size() : testWords_.size());
        // The count is limited by the words available, and the order is drawn as positions in the
        // list chosen by fromHardBook_.
        progress_.count = LimitTestCount(context_.settings.testCount, available);
        progress_.order = DrawOrder(available, progress_.count, random_);
    }
    if (progress_.count == 0 || progress_.order.isEmpty()) {
        ShowEmptyTest();
        return;
    }
    // Reading ahead needs both the lists and the order, so it cannot start earlier. The first
    // question is prepared right after it and normally reads its own facts.
    ReadAhead();
    PrepareQuestion();
    HideAnswerControls();
    PrepareAnswerTexts();
    ShowQuestion();
    if (playWord) {
        playWord(word_);
    }
    progress_.remaining = TestTime();
    ShowRemaining();
    window.SetTimer(kCountdownTimer, 1000);
}

void CWritePage::LoadTestWords() {
    // The caches are keyed by the word alone, but the facts also depend on the book, the source
    // and the phonetic setting, so they must not carry over to another test.
    facts_.clear();
    optionMeanings_.clear();
    testWords_.clear();
    hardList_.clear();
    fromHardBook_ = source_ == kHardWordBook;
    if (bookId_ != 0) {
        // For the hard-word book the studied unit is loaded as well: its words supply the wrong
        // options of choice questions. Without a book testWords_ stays empty.
        const int unit = source_ <= kHardWordBook ? unit_ : source_ - 2;
        BookDatabase::ForBook(bookId_).ListUnitWords(EscapeDbText(volume_), unit, testWords_);
    }
    if (fromHardBook_) {
        context_.hardWords.LoadWords(context_.hardWords.userFile, hardList_);
    }
}

void CWritePage::ShowEmptyTest() {
    // Nothing to ask (an empty unit or hard-word book): no question, no result, no division.
    progress_.running = false;
    // With running and finished both false, Key ignores all keys; the empty word also disables the
    // sound button and the hard-word buttons.
    progress_.finished = false;
    word_.clear();
    for (const char* name : {"Wbad", "Wgood", "Wbest", "cscw", "ckcw"}) {
        controls_.Show(QLatin1String(name), false);
    }
    controls_.SetText(QStringLiteral("WCountAccuracy"), QString());
    // The result panel doubles as the place for this message, so its other texts are emptied and
    // the grade and retest controls hidden.
    controls_.SetText(QStringLiteral("WCountTime"),
                      Text("这里还没有可以测试的单词，换一个试试吧。"));
    controls_.SetText(QStringLiteral("WGetScore"), QString());
}

CWritePage::WordFacts CWritePage::ReadFacts(DictionaryStore& dictionary, const QString& word,
                                            bool fromHardBook, int bookId,
                                            const QString& bookFolder, bool americanPhonetic) {
    // Uses nothing but its arguments, so the UI thread and the read-ahead worker can both run it,
    // each with its own store.
    WordFacts facts;
    if (fromHardBook) {
        const CurrentWord record = LoadDictionaryRecord(dictionary, word);
        facts.meaning = record.meaning;
        dictionary.GetDictionaryWord(StoreForm(word), &facts.hasBritish, nullptr, nullptr);
        facts.phonetic = americanPhonetic ? record.americanPhonetic : record.britishPhonetic;
    } else {
        const CurrentWord record = LoadWordRecord(dictionary, word, bookId, bookFolder);
        facts.meaning = record.meaning;
        facts.hasBritish = record.hasBritishPhonetic;
        // The entry fields belong to the word looked up last, so they are read directly after the
        // lookup. The phonetic always comes from the dictionary here, whereas its meaning only
        // fills in when the book gives none.
        if (dictionary.LookUpWord(StoreForm(word))) {
            facts.phonetic = americanPhonetic ? dictionary.entryAmericanPhonetic
                                              : dictionary.entryBritishPhonetic;
            if (facts.meaning.isEmpty()) {
                facts.meaning = dictionary.entryMeaning;
            }
        }
    }
    return facts;
}

// Returns the cached facts, or reads them now on the UI thread if the worker has not delivered
// them yet; the result is stored so that a word is read once per test.
CWritePage::WordFacts CWritePage::FactsOf(const QString& word) {
    const auto it = facts_.constFind(word);
    if (it != facts_.constEnd()) {
        return *it;
    }
    const WordFacts facts = ReadFacts(context_.dictionary, word, fromHardBook_, bookId_,
                                      BookFolder(), context_.settings.play != 0);
    facts_.insert(word, facts);
    return facts;
}

void CWritePage::ReadAhead() {
    // A test started again drops what was being read for the last one.
    delete readAhead_;
    readAhead_ = nullptr;
    const QStringList& from = fromHardBook_ ? hardList_ : testWords_;
    // In the order of the questions, so the next ones come first.
    QStringList ordered;
    for (int position : progress_.order) {
        if (position >= 0 && position < from.size()) {
            ordered.append(from.at(position));
        }
    }
    if (ordered.isEmpty()) {
        return;
    }
    // The worker reads on a store of its own: the program's store stays the UI thread's.
    auto dictionary = std::make_shared<DictionaryStore>();
    // The worker's store opens the same files as the program's store but shares no object with it.
    dictionary->dictionaryPath = context_.dictionary.dictionaryPath;
    dictionary->sentencesPath = context_.dictionary.sentencesPath;
    auto* watcher = new QFutureWatcher<ReadAheadResult>(&readAheadOwner_);
    readAhead_ = watcher;
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [this, watcher] {
        // Only the current watcher may fill the caches; a result from an earlier test would mix in
        // facts read for another source.
        if (watcher != readAhead_) {
            return;
        }
        const ReadAheadResult read = watcher->result();
        readAhead_ = nullptr;
        // This runs inside a signal of the watcher itself, so it is deleted later rather than on
        // the spot.
        watcher->deleteLater();
        for (auto it = read.facts.cbegin(); it != read.facts.cend(); ++it) {
            // Entries the UI thread read in the meantime are kept; the worker just adds the
            // missing ones.
            if (!facts_.contains(it.key())) {
                facts_.insert(it.key(), it.value());
            }
        }
        for (auto it = read.optionMeanings.cbegin(); it != read.optionMeanings.cend(); ++it) {
            if (!optionMeanings_.contains(it.key())) {
                optionMeanings_.insert(it.key(), it.value());
            }
        }
    });
    // The worker gets copies of all it needs and not the page, so it can finish after its test was
    // replaced. Question facts are read first, as they are needed soonest, then the meanings for
    // the options.
    watcher->setFuture(QtConcurrent::run(
        [dictionary, words = ordered, options = testWords_, fromHardBook = fromHardBook_,
         bookId = bookId_, folder = BookFolder(), american = context_.settings.play != 0] {
            ReadAheadResult read;
            for (const QString& word : words) {
                if (!read.facts.contains(word)) {
                    read.facts.insert(
                        word, ReadFacts(*dictionary, word, fromHardBook, bookId, folder, american));
                }
            }
            // Options are drawn from testWords_ even when the hard-word book is tested, so
            // meanings are read for that list.
            for (const QString& word : options) {
                if (!read.optionMeanings.contains(word)) {
                    read.optionMeanings.insert(
                        word, CutAtAmpersand(dictionary->GetMeaning(StoreForm(word))));
                }
            }
            return read;
        }));
}

QString CWritePage::OptionMeaningOf(const QString& word) {
    const auto it = optionMeanings_.constFind(word);
    if (it != optionMeanings_.constEnd()) {
        return *it;
    }
    // Must give the same text as the worker does for its option meanings, since both fill one
    // cache.
    const QString meaning = CutAtAmpersand(context_.dictionary.GetMeaning(StoreForm(word)));
    optionMeanings_.insert(word, meaning);
    return meaning;
}

void CWritePage::PrepareQuestion() {
    const int position = progress_.CurrentPosition();
    const QStringList& from = fromHardBook_ ? hardList_ : testWords_;
    // A position outside the list gives an empty word instead of failing.
    word_ = from.value(position);
    const WordFacts facts = FactsOf(word_);
    meaning_ = facts.meaning;
    phonetic_ = facts.phonetic;
    // The drawn type is only a wish: the final one also depends on whether the word has a British
    // phonetic and on how many unit words there are to build options from.
    type_ = WriteQuestionTypeFor(type_, facts.hasBritish, static_cast<int>(testWords_.size()));
    prompt_ = SpellingPrompt(meaning_);
    optionTexts_ = {};
    optionEnabled_ = {};
    right_ = 0;
    if (type_ == kChoice) {
        // The slot of the right answer is drawn first and handed to DrawOptionPositions;
        // CheckAnswer later compares the checked slot with it.
        right_ = random_(4);
        const int limit =
            fromHardBook_ ? -1 : WriteChoiceLimit(static_cast<int>(testWords_.size()));
        const std::array<int, 4> picks =
            DrawOptionPositions(testWords_, word_, right_, limit, random_);
        // A pick is a marker or a position in testWords_. With picks 5, 0, kRightOption,
        // kNoOption, option A shows the meaning of word 5, B that of word 0, C the right meaning,
        // and D stays empty and disabled.
        for (std::size_t i = 0; i < 4; ++i) {
            if (picks[i] == kRightOption) {
                optionTexts_[i] = CutAtAmpersand(meaning_);
            } else if (picks[i] >= 0) {
                optionTexts_[i] = OptionMeaningOf(testWords_.at(picks[i]));
            }
            optionEnabled_[i] = picks[i] != kNoOption;
        }
    }
}

// Fills the answer texts of both question types before they are needed, so EvaluateAnswer just has
// to show or hide them. It reads word_, right_ and meaning_, hence the call after PrepareQuestion.
void CWritePage::PrepareAnswerTexts() {
    controls_.SetText(QStringLiteral("PxWrongAnswer"), SpellingAnswerMarkup(word_));
    controls_.Show(QStringLiteral("PxWrongTip"), false);
    controls_.SetText(QStringLiteral("Xzanswer"), RightLetterMarkup(right_));
    controls_.SetText(QStringLiteral("XzWrongAnswer"), RightMeaningMarkup(meaning_));
}

void CWritePage::HideAnswerControls() {
    for (const char* name :
         {"PxRightAnswer", "PxWrongAnswer", "PxWritenext", "PxWritend", "PxWAddHW", "PxWReMoveHW",
          "PxWrongTip", "Xzanswer", "XzRightAnswer", "XzWrongAnswer", "XzWritenext", "XzWritend",
          "XzWAddHW", "XzWReMoveHW"}) {
        controls_.Show(QLatin1String(name), false);
    }
}

void CWritePage::ShowRemaining() {
    const QString text = FormatNumber(
        LoadMessageText(QStringLiteral("write"), QStringLiteral("TestTime")), progress_.remaining);
    // Each question type has its own time text, while the bar is shared. With 15 of 20 seconds
    // left the bar stands at three quarters.
    controls_.SetText(type_ == kChoice ? QStringLiteral("Xztime") : QStringLiteral("Pxtime"), text);
    if (auto* bar = controls_.Find<CProgressUI>(QStringLiteral("WTimeBar"))) {
        // The maximum is set on each call because the test time can change in the settings during
        // a test.
        bar->SetMaxValue(TestTime());
        bar->SetValue(progress_.remaining);
    }
}

void CWritePage::ShowCounters() {
    const QString right = QString::number(progress_.right);
    const QString wrong = QString::number(progress_.wrong);
    controls_.SetText(QStringLiteral("Pxrightnum"), right);
    controls_.SetText(QStringLiteral("Pxwrongnum"), wrong);
    controls_.SetText(QStringLiteral("Xzrightnum"), right);
    controls_.SetText(QStringLiteral("Xzwrongnum"), wrong);
}

void CWritePage::ShowQuestion() {
    controls_.Show(QStringLiteral("WriteCount"), false);
    controls_.Show(QStringLiteral("Writing"), true);
    if (auto* tabs = controls_.Find<CTabLayoutUI>(QStringLiteral("WriteType"))) {
        // The question type is used directly as the tab index, so its values must match the tab
        // order in the layout.
        tabs->SelectItem(type_);
    }
    // current counts from zero, so the fifth of 20 questions is shown as 5/20 after the title.
    const QString progressText =
        QStringLiteral("%1:%2/%3").arg(title_).arg(progress_.current + 1).arg(progress_.count);
    ShowCounters();
    if (type_ == kSpelling) {
        controls_.SetText(QStringLiteral("Pxtestnum"), progressText);
        controls_.SetText(QStringLiteral("Pxproblem"), prompt_);
        controls_.SetText(QStringLiteral("Pxwrite"), QString());
        ShowRemaining();
        controls_.Focus(QStringLiteral("Pxwrite"));
        return;
    }
    controls_.SetText(QStringLiteral("Xzproblem"), word_);
    controls_.SetText(QStringLiteral("XzPyinbiao"), phonetic_);
    for (int i = 0; i < 4; ++i) {
        const QString name = QLatin1String(kOptions[i]);
        // The last question's choice has to be cleared, or CheckAnswer would read it as the answer
        // to this one.
        controls_.SetChecked(name, false);
        controls_.SetText(name,
                          optionEnabled_[i] ? TestOptionLabel(i, optionTexts_[i]) : QString());
        controls_.Enable(name, optionEnabled_[i]);
    }
    controls_.SetText(QStringLiteral("Xztestnum"), progressText);
    ShowRemaining();
    controls_.Focus(QStringLiteral("Wsound"));
}

// Judges what the controls hold now and records it in lastRight, but books no score; that is left
// to EvaluateAnswer. With no option checked the answer is wrong.
bool CWritePage::CheckAnswer() {
    bool right = false;
    if (type_ == kSpelling) {
        const SpellingCheck check =
            CheckSpellingAnswer(controls_.Text(QStringLiteral("Pxwrite")), word_);
        // The tip appears when the check reports a case hint and disappears again on a later check
        // without one.
        controls_.Show(QStringLiteral("PxWrongTip"), check.caseHint);
        right = check.right;
    } else {
        for (int i = 0; i < 4; ++i) {
            if (controls_.Checked(QLatin1String(kOptions[i]))) {
                right = i == right_;
                break;
            }
        }
    }
    progress_.lastRight = right;
    return right;
}

// Books an answer and sets up what follows: a right one goes on by itself after a pause, a wrong
// one waits for the learner. Without a running test it does nothing.
void CWritePage::EvaluateAnswer(bool right) {
    if (!progress_.running) {
        return;
    }
    WindowImplBase& window = host_.Window();
    window.KillTimer(kCountdownTimer);
    progress_.Evaluate(right, TestTime());
    ShowCounters();
    const bool spelling = type_ == kSpelling;
    if (spelling) {
        controls_.Show(QStringLiteral("PxWrongAnswer"), !right);
        controls_.Show(QStringLiteral("PxRightAnswer"), right);
    } else {
        controls_.Show(QStringLiteral("Xzanswer"), !right);
        controls_.Show(QStringLiteral("XzWrongAnswer"), !right);
        controls_.Show(QStringLiteral("XzRightAnswer"), right);
    }
    if (playMark) {
        playMark(right);
    }
    // The controls of the two question types differ only in this prefix, so "Writenext" becomes
    // PxWritenext or XzWritenext.
    const QString prefix = spelling ? QStringLiteral("Px") : QStringLiteral("Xz");
    if (right) {
        controls_.Show(prefix + QStringLiteral("Writenext"), false);
        controls_.Show(prefix + QStringLiteral("Writend"), false);
        controls_.Show(prefix + QStringLiteral("WAddHW"), false);
        controls_.Show(prefix + QStringLiteral("WReMoveHW"), false);
        // The tick count is set before the timer starts, since the timer's ticks count it down.
        progress_.pauseTicks = kPauseTicks;
        window.SetTimer(kPauseTimer, 500);
    } else {
        // A pause may still be running from an earlier right check of the same question; it must
        // not carry the learner past the wrong answer.
        window.KillTimer(kPauseTimer);
        const bool inBook =
            context_.hardWords.CheckDb(context_.hardWords.userFile, StoreForm(word_));
        // Exactly one of the two buttons is shown, depending on whether the word is already in the
        // hard-word book.
        controls_.Show(prefix + QStringLiteral("WReMoveHW"), inBook);
        controls_.Show(prefix + QStringLiteral("WAddHW"), !inBook);
        const bool last = progress_.IsLastQuestion();
        controls_.Show(prefix + QStringLiteral("Writend"), last);
        controls_.Show(prefix + QStringLiteral("Writenext"), !last);
    }
    // From here on Timer stops the countdown, the settings click does not restart it, and Enter
    // takes the path for correcting an answer.
    progress_.answered = true;
}

void CWritePage::NextQuestion() {
    if (!progress_.running) {
        return;
    }
    if (progress_.IsLastQuestion()) {
        EndWriteTest();
        return;
    }
    WindowImplBase& window = host_.Window();
    window.KillTimer(kPauseTimer);
    HideAnswerControls();
    // Next has to come before PrepareQuestion, which reads the current position from progress_.
    progress_.Next(TestTime());
    type_ = random_(2);
    PrepareQuestion();
    if (playWord) {
        playWord(word_);
    }
    window.SetTimer(kCountdownTimer, 1000);
    PrepareAnswerTexts();
    ShowQuestion();
}

void CWritePage::EndWriteTest() {
    if (!progress_.running) {
        return;
    }
    WindowImplBase& window = host_.Window();
    window.KillTimer(kCountdownTimer);
    window.KillTimer(kPauseTimer);
    controls_.Show(QStringLiteral("Writing"), false);
    controls_.Show(QStringLiteral("WriteCount"), true);
    // ShowTestResult reads the score, grade and time from progress_, so the test is finished
    // first.
    progress_.Finish();
    ShowTestResult();
    controls_.Focus(QStringLiteral("zccs"));
    controls_.Show(QStringLiteral("PxWritend"), false);
    controls_.Show(QStringLiteral("XzWritend"), false);
}

void CWritePage::ShowTestResult() {
    for (const char* name : {"Wbad", "Wgood", "Wbest"}) {
        controls_.Show(QLatin1String(name), false);
    }
    QString time = LoadMessageText(QStringLiteral("write"), QStringLiteral("CountTime"));
    // Puts count, minutes and seconds into the first remaining "%d" in turn: "%d words, %d:%d"
    // with 20, 3 and 5 becomes "20 words, 3:5". Surplus values are dropped if the message has
    // fewer places.
    for (int value : {progress_.count, progress_.minutes(), progress_.seconds()}) {
        const qsizetype at = time.indexOf(QStringLiteral("%d"));
        if (at >= 0) {
            time.replace(at, 2, QString::number(value));
        }
    }
    controls_.SetText(QStringLiteral("WCountTime"), time);
    controls_.SetText(QStringLiteral("WCountAccuracy"), QString::number(progress_.score));
    // Emptied before the request, so the points of an earlier test do not stay beside this result.
    controls_.SetText(QStringLiteral("WGetScore"), QString());
    RequestTestReward();
    const char* gradeNames[] = {"Wbad", "Wgood", "Wbest"};
    // The grade is the index into the three names and must therefore lie between 0 and 2.
    controls_.Show(QLatin1String(gradeNames[progress_.grade]), true);
    // The retest and the list of missed words are offered when the score is below perfect and the
    // last question was reached: with 20 questions current must be 19.
    const bool wrongShown = progress_.score != 100 && progress_.current + 1 == progress_.count;
    controls_.Show(QStringLiteral("cscw"), wrongShown);
    controls_.Show(QStringLiteral("ckcw"), wrongShown);
}

void CWritePage::RequestTestReward() {
    const AppSettings& s = context_.settings;
    // The unit's reward is for a perfect test of the unit, not for a retest of the words
    // missed before.
    if (source_ == kHardWordBook || retest_ || progress_.score != 100 || !s.loggedIn ||
        !requestReward) {
        return;
    }
    BookSelection& book = context_.selection;
    const int unit = TestedUnit();
    // The mission log is keyed by book, volume and unit, so a unit that is already marked for this
    // user sends no further request.
    const QString key = MissionLog::TestKey(book.ReadBookName(), volume_, unit);
    if (MissionLog::ForUser(s.userName).IsDone(QStringLiteral("Test"), key)) {
        return;
    }
    // The service is asked on a worker; the result panel is already shown and the points
    // join it when the answer comes. A failed request writes no mission entry.
    const RewardRequest request = requestReward;
    // User and rule are fixed now and copied into the request, so a change of account or unit
    // while it waits does not affect it.
    const QString user = s.userName;
    const QString rule = TestRewardRequest(bookId_, book.FindVolumePosition(), unit);
    // Keeps a failed request apart from an answered one that grants no points; the second still
    // marks the mission as done.
    struct Answer {
        bool answered = false;
        int points = 0;
    };
    reward_.Start(
        [request, user, rule] {
            Answer answer;
            answer.answered = request(user, rule, &answer.points);
            return answer;
        },
        [this, user, key](const Answer& answer) {
            // Without an answer the log stays unmarked, so the next perfect test of the unit asks
            // again.
            if (!answer.answered) {
                return;
            }
            if (answer.points > 0 && showNotice) {
                showNotice(FormatNumber(
                    LoadMessageText(QStringLiteral("Misson"), QStringLiteral("TestPush")),
                    answer.points));
            }
            MissionLog log = MissionLog::ForUser(user);
            log.MarkDone(QStringLiteral("Test"), key);
            if (answer.points > 0) {
                controls_.SetText(
                    QStringLiteral("WGetScore"),
                    FormatNumber(LoadMessageText(QStringLiteral("Misson"), QStringLiteral("Test")),
                                 answer.points));
            }
        });
}

void CWritePage::RetestWrong() {
    if (progress_.wrongList.isEmpty()) {
        return;
    }
    // The missed positions become the new order before the restart, which keeps it because the
    // count is already set. retest_ then bars the reward, which a perfect score on these few words
    // would otherwise request.
    progress_.KeepWrongAsOrder();
    retest_ = true;
    StartFromReset();
}

void CWritePage::ToggleTestHardWord() {
    if (word_.isEmpty()) {
        return;
    }
    // The hard-word book under test keeps its words until the test ends: its positions are
    // the questions' order.
    if (fromHardBook_) {
        return;
    }
    HardWordStore& store = context_.hardWords;
    // inBook is the state before the change. A word that was in the book is taken out, so
    // afterwards the add button is shown, and the other way round.
    const bool inBook = store.CheckDb(store.userFile, StoreForm(word_));
    store.SetHardWord(inBook, StoreForm(word_), 0);
    const QString prefix = type_ == kSpelling ? QStringLiteral("Px") : QStringLiteral("Xz");
    controls_.Show(prefix + QStringLiteral("WAddHW"), inBook);
    controls_.Show(prefix + QStringLiteral("WReMoveHW"), !inBook);
}

// Service 1 and 2 select both the message section and the share address. One of two messages is
// drawn at random; the second has a place for the score.
void CWritePage::ShareResult(int service) {
    const int kind = random_(2) + 1;
    const QString section = service == 1 ? QStringLiteral("weiboSina") : QStringLiteral("weiboQQ");
    QString text = LoadMessageText(section, QStringLiteral("Write%1").arg(kind));
    if (kind == 2) {
        text = FormatNumber(text, progress_.score);
    }
    // The addresses are loaded from the configuration file on each share, so a change to the file
    // takes effect without a restart.
    const WordToolSettings shares = LoadWordToolSettings(context_.settings.configPath);
    const QString address = service == 1 ? shares.shareSina : shares.shareQQ;
    if (openUrl) {
        openUrl(ShareAddress(address, text));
    }
}

}  // namespace vobi
