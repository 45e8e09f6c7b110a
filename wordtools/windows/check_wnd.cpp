/*
 * Looks a word up on a worker thread and shows the entry, its phonetics and its example sentences
 * once the worker is done. InitWindow starts the look-up and a repeating timer. The watcher's
 * finished handler stores the result and clears `busy_`, and the next tick swaps the waiting panel
 * for the result through ShowResult and Display. The worker gets only copies of strings and
 * returns a value, so `details_` and `busy_` are touched on the window's thread alone and need no
 * lock. Pronunciations are played from clicks in Notify and from pointer movements that a filter
 * on the host widget passes in.
 */
#include "wordtools/windows/check_wnd.h"

#include "content/db_text.h"
#include "content/dictionary.h"
#include "media/sound_player.h"
#include "settings/messages.h"
#include "ui/automation.h"
#include "ui/controls.h"
#include "ui/list.h"
#include "wordtools/word_display.h"

#include <QEvent>
#include <QFontMetrics>
#include <QJsonObject>
#include <QMouseEvent>
#include <QtConcurrent/QtConcurrentRun>

namespace vobi {

namespace {

// Hands the host widget's pointer movements to the window.
class PointerFilter : public QObject {
public:
    explicit PointerFilter(CCheckWnd& window) : window_(window) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) {
            window_.PointerMoved(static_cast<QMouseEvent*>(event)->position().toPoint());
        }
        // The movement is only observed: the base answer lets the event go on to the host widget.
        return QObject::eventFilter(watched, event);
    }

private:
    CCheckWnd& window_;
};

QString HighlightedMarkup(const QString& sentence, const QString& word) {
    const HighlightRange r = FindLookupHighlight(sentence, word);
    if (r.empty()) {
        return sentence;
    }
    // The range is half open. For "an apple" with start 3 and end 8 the result is "an {c
    // #ff0000}apple{/c}".
    return sentence.left(r.start) + QStringLiteral("{c #ff0000}") +
           sentence.mid(r.start, r.end - r.start) + QStringLiteral("{/c}") + sentence.mid(r.end);
}

}  // namespace

WordDetails LoadWordDetails(const QString& word, const QString& dictionaryPath,
                            const QString& sentencesPath) {
    WordDetails details;
    // LookUpWord leaves its result in the store's entry fields, so a local store keeps the worker
    // from overwriting the entry that the shared store holds.
    DictionaryStore store;
    store.dictionaryPath = dictionaryPath;
    store.sentencesPath = sentencesPath;
    if (!store.LookUpWord(word)) {
        return details;
    }
    details.found = true;
    details.word = store.entryWord;
    details.britishPhonetic = store.entryBritishPhonetic;
    details.americanPhonetic = store.entryAmericanPhonetic;
    details.meaning = store.entryMeaning;
    // The sentences are stored under the dictionary's spelling of the word.
    const int count = CountExampleSentences(details.word, sentencesPath);
    // Sentence numbers start at 1; one that fails to load is left out and the rest are still read.
    for (int n = 1; n <= count; ++n) {
        ExampleSentence sentence;
        if (LoadExampleSentence(details.word, n, sentence, sentencesPath)) {
            details.sentences.append(sentence);
        }
    }
    return details;
}

CCheckWnd::CCheckWnd(DictionaryStore& dictionary, SoundPlayer& sounds,
                     SentenceSoundPlayer& sentenceSounds)
    : dictionary_(dictionary), sounds_(sounds), sentenceSounds_(sentenceSounds) {}

CCheckWnd::~CCheckWnd() {
    // The filter holds a reference to this window, so it is detached while the window still
    // exists.
    if (pointerFilter_ && GetHostWidget()) {
        GetHostWidget()->removeEventFilter(pointerFilter_.get());
    }
    if (watcher_) {
        // The worker touches nothing of the window; let it finish on its own.
        watcher_->disconnect();
    }
    // The provider set in InitWindow captures `this`, so it is replaced before the window is gone.
    SetAutomationStateField(QStringLiteral("lookup"), {});
}

bool CCheckWnd::looking() const {
    return IsControlVisible(QStringLiteral("looking"));
}

void CCheckWnd::InitWindow() {
    SetControlVisible(QStringLiteral("looking"), true);
    SetControlText(QStringLiteral("WindowTitle"),
                   LoadMessageText(QStringLiteral("check"), QStringLiteral("hardword")));
    SetControlVisible(QStringLiteral("CheckReturn"), false);
    SetControlVisible(QStringLiteral("lijuOk"), false);
    if (QWidget* host = GetHostWidget()) {
        pointerFilter_ = std::make_unique<PointerFilter>(*this);
        host->installEventFilter(pointerFilter_.get());
    }
    // The provider reads live state whenever it is called; "found" stays false until the worker's
    // result has been stored.
    SetAutomationStateField(QStringLiteral("lookup"), [this] {
        return QJsonObject{{QStringLiteral("word"), wordText_},
                           {QStringLiteral("looking"), looking()},
                           {QStringLiteral("found"), !busy_ && details_.found}};
    });
    StartLookUp();
    // The result appears on a tick, not at the moment the worker ends: a look-up of 620 ms shows
    // at about 1000 ms, and a very quick one still waits for the first tick at 500 ms.
    SetTimer(kLookTimer, kLookIntervalMs);
}

void CCheckWnd::StartLookUp() {
    busy_ = true;
    watcher_ = std::make_unique<QFutureWatcher<WordDetails>>();
    // Connected before setFuture, so that a worker that ends at once is not missed. With the
    // watcher as context, the handler runs on the watcher's thread and is dropped together with
    // the watcher.
    QObject::connect(watcher_.get(), &QFutureWatcherBase::finished, watcher_.get(), [this] {
        details_ = watcher_->future().result();
        busy_ = false;
    });
    // QtConcurrent::run copies its arguments, so the worker does not depend on the window or on
    // the shared store while it runs.
    watcher_->setFuture(QtConcurrent::run(LoadWordDetails, wordText_, dictionary_.dictionaryPath,
                                          dictionary_.sentencesPath));
}

std::intptr_t CCheckWnd::HandleMessage(unsigned message, std::uintptr_t wParam,
                                       std::intptr_t lParam, bool& handled) {
    if (message == msg::kTimer && wParam == kLookTimer) {
        // A tick that comes while the worker is busy is used up as well, and the timer simply runs
        // on to the next one.
        handled = true;
        if (!busy_) {
            ShowResult();
        }
        return 0;
    }
    return WindowImplBase::HandleMessage(message, wParam, lParam, handled);
}

void CCheckWnd::ShowResult() {
    // The timer repeats, so it has to stop here; otherwise each later tick would show the result
    // and play the word again.
    KillTimer(kLookTimer);
    SetControlVisible(QStringLiteral("looking"), false);
    SetControlVisible(QStringLiteral("CheckReturn"), true);
    SetControlVisible(QStringLiteral("lijuOk"), true);
    if (details_.found) {
        Display();
    } else {
        SetControlVisible(QStringLiteral("nofind"), true);
    }
}

int CCheckWnd::PlaceLabel(const QString& label, const QString& sizer, const QString& text, int font,
                          int x, int top, int bottom) {
    // The width is measured with the font numbered `font`, plus 25 pixels of room. It is returned
    // even when neither control exists, so the caller can still place what stands to the right.
    const int width = QFontMetrics(GetManager().GetFont(font)).horizontalAdvance(text) + 25;
    if (CControlUI* c = FindControl(label)) {
        c->SetText(text);
        c->SetFloat(true);
        // The rectangle is given as left, top, width and height, hence `bottom - top`.
        c->SetFloatPos(QRect(x, top, width, bottom - top));
    }
    if (CControlUI* c = FindControl(sizer)) {
        c->SetFloat(true);
        c->SetFloatPos(QRect(x, top, width, bottom - top));
        c->SetFixedWidth(width);
    }
    return width;
}

void CCheckWnd::Display() {
    sounds_.PlayWord(details_.word);

    PlaceLabel(QStringLiteral("Cword"), QStringLiteral("Cwordex"), details_.word, 5, 20, 45, 90);
    SetControlVisible(QStringLiteral("Cword"), true);

    constexpr int kButton = 36;
    const int enWidth = PlaceLabel(QStringLiteral("CyinbiaoEn"), QStringLiteral("CsoundEn"),
                                   details_.britishPhonetic, 10, 20, 107, 131);
    // Each control starts where the one before it ends. A British phonetic 80 pixels wide gives a
    // label of 105, a button at 20 + 105 = 125 and the American label at 125 + 36 + 10 = 171.
    const QRect enButton(20 + enWidth, 101, kButton, kButton);
    if (CControlUI* c = FindControl(QStringLiteral("CBtnEn"))) {
        c->SetFloatPos(enButton);
        c->SetVisible(true);
    }
    const int anX = enButton.x() + enButton.width() + 10;
    const int anWidth = PlaceLabel(QStringLiteral("CyinbiaoAn"), QStringLiteral("CsoundAn"),
                                   details_.americanPhonetic, 10, anX, 107, 131);
    if (CControlUI* c = FindControl(QStringLiteral("CBtnAn"))) {
        c->SetFloatPos(QRect(anX + anWidth, 101, kButton, kButton));
        c->SetVisible(true);
    }

    SetControlText(
        QStringLiteral("jieshi"),
        QStringLiteral("{f 3}") + MeaningLines(details_.meaning) + QStringLiteral("{/f}"));

    if (auto* list = FindControl<CListUI>(QStringLiteral("CheckLijulist"))) {
        list->RemoveAll();
    }
    for (const ExampleSentence& sentence : details_.sentences) {
        AddSentenceRow(sentence);
    }
}

void CCheckWnd::AddSentenceRow(const ExampleSentence& sentence) {
    auto* list = FindControl<CListUI>(QStringLiteral("CheckLijulist"));
    if (!list) {
        return;
    }
    // Once the builder holds markup, further rows are built from it without naming the layout file
    // again.
    CControlUI* item =
        rowBuilder_.GetMarkup()
            ? rowBuilder_.Create(nullptr, &GetManager())
            : rowBuilder_.Create(QStringLiteral("check_list_liju.xml"), nullptr, &GetManager());
    if (!item) {
        return;
    }
    list->Add(item);
    CContainerUI* row = item->AsContainer();
    if (!row) {
        return;
    }
    // CLijuMp3 and CLijuNo get opposite visibility, so a row shows one or the other depending on
    // whether the sentence has a sound.
    if (CControlUI* c = row->FindSubControlByName(QStringLiteral("CLijuMp3"))) {
        c->SetVisible(sentence.hasSound);
    }
    if (CControlUI* c = row->FindSubControlByName(QStringLiteral("CLijuNo"))) {
        c->SetVisible(!sentence.hasSound);
    }
    // Converted before the highlight is searched, because the range counts positions in the text
    // that is shown.
    const QString english = WordFromKey(sentence.english);
    if (CControlUI* c = row->FindSubControlByName(QStringLiteral("CLijuEn"))) {
        if (auto* rich = dynamic_cast<CRichEditUI*>(c)) {
            rich->SetText(english);
            const HighlightRange r = FindLookupHighlight(english, wordText_);
            if (!r.empty()) {
                // The colour applies to the current selection, so the range is selected first. The
                // last SetSel drops the selection and leaves only the coloured text.
                rich->SetSel(r.start, r.end);
                rich->SetSelectionColor(QColor(0xFF, 0, 0));
                rich->SetSel(0, 0);
            }
        } else {
            c->SetText(HighlightedMarkup(english, wordText_));
        }
    }
    if (CControlUI* c = row->FindSubControlByName(QStringLiteral("CLijuCn"))) {
        c->SetText(sentence.chinese);
    }
}

void CCheckWnd::Notify(TNotifyUI& msg) {
    if (msg.sType != u"click" || !msg.pSender) {
        WindowImplBase::Notify(msg);
        return;
    }
    const QString name = msg.pSender->GetName();
    if (name == u"btnClose" || name == u"CheckReturn") {
        Close(0);
    } else if (name == u"CBtnEn") {
        sounds_.PlayWordEn(details_.word);
    } else if (name == u"CBtnAn") {
        sounds_.PlayWordAn(details_.word);
    } else if (name == u"CLijuMp3") {
        // The sender is a control inside the row, so the parents are climbed to the list element
        // that knows its index. Indexes start at 0 and sentence numbers at 1, so the first row
        // asks for sentence 1.
        for (CControlUI* c = msg.pSender; c; c = c->GetParent()) {
            if (auto* item = dynamic_cast<CListContainerElementUI*>(c)) {
                sentenceSounds_.PlaySentence(details_.word, item->GetIndex() + 1, true);
                break;
            }
        }
    } else {
        WindowImplBase::Notify(msg);
    }
}

void CCheckWnd::PointerMoved(const QPoint& pt) {
    const auto inside = [&](const QString& name) {
        const CControlUI* c = FindControl(name);
        return c && c->IsVisible() && c->GetPos().contains(pt);
    };
    // `found` is false until the result has arrived, so movements over the waiting panel play
    // nothing.
    const bool overEn = details_.found && inside(QStringLiteral("CBtnEn"));
    const bool overAn = details_.found && inside(QStringLiteral("CBtnAn"));
    if (overEn && !overEn_) {
        sounds_.PlayWordEn(details_.word);
    }
    if (overAn && !overAn_) {
        sounds_.PlayWordAn(details_.word);
    }
    // Stored after the comparisons above, which need the previous position: for the moves outside,
    // inside, inside, only the second one plays.
    overEn_ = overEn;
    overAn_ = overAn;
}

void RunWordLookup(WindowImplBase* parent, const QString& word, DictionaryStore& dictionary,
                   SoundPlayer& sounds, SentenceSoundPlayer& sentenceSounds) {
    CCheckWnd check(dictionary, sounds, sentenceSounds);
    // The word has to be set before the window is created, since InitWindow hands it to the
    // worker.
    check.SetWord(word);
    check.SetMode(2);
    if (!check.Create(parent, QString())) {
        return;
    }
    check.CenterWindow();
    check.ShowModal();
}

}  // namespace vobi
