/*
 * Shows the user's hard-word book as a list, and lets the user search, delete, import, export,
 * share and look up its words. FillList rebuilds the rows from the store's file and the
 * dictionary; a deletion instead drops its own row and then checks whether the book has become
 * empty. Clicks arrive in Notify, which finds the word by climbing from the clicked control to its
 * row. Rows hold words with apostrophes while the file holds backquotes, so a word passes through
 * WordToKey on its way from the window to the store. File dialogs, messages, web addresses and the
 * look-up window go through replaceable function members.
 */
#include "wordtools/windows/my_book_wnd.h"

#include "content/db_text.h"
#include "content/dictionary.h"
#include "media/sound_player.h"
#include "platform/format.h"
#include "settings/messages.h"
#include "ui/automation.h"
#include "ui/controls.h"
#include "ui/list.h"
#include "wordtools/hard_word_store.h"
#include "wordtools/windows/check_wnd.h"
#include "wordtools/word_display.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QJsonObject>
#include <QMessageBox>

namespace vobi {

const QString CMyBookWnd::kCaption = QStringLiteral("Lantor背单词");
const QString CMyBookWnd::kExportOk = QStringLiteral("导出成功");
const QString CMyBookWnd::kExportFailed = QStringLiteral("导出失败\n失败原因:生词本无单词.");
const QString CMyBookWnd::kImportOk = QStringLiteral("导入成功");
const QString CMyBookWnd::kImportWrongFile = QStringLiteral("导入失败\n失败原因:选择导入文件错误.");
const QString CMyBookWnd::kImportNothingNew =
    QStringLiteral("导入失败\n失败原因:添加的生词已存在.");

namespace {

// The list row that holds a control, or null.
CContainerUI* RowOf(CControlUI* control) {
    // The search starts with the control itself, so a click on the list element also finds its
    // row.
    for (CControlUI* c = control; c; c = c->GetParent()) {
        if (dynamic_cast<CListContainerElementUI*>(c)) {
            return c->AsContainer();
        }
    }
    return nullptr;
}

QString WordOfRow(CContainerUI* row) {
    if (!row) {
        return {};
    }
    CControlUI* word = row->FindSubControlByName(QStringLiteral("word"));
    // The word is read back from the label, so it has the displayed form with apostrophes and not
    // the stored key.
    return word ? word->GetText() : QString();
}

void SetRowText(CContainerUI* row, const QString& name, const QString& text) {
    // `row` must not be null; a layout without the named control is tolerated.
    if (CControlUI* c = row->FindSubControlByName(name)) {
        c->SetText(text);
    }
}

}  // namespace

CMyBookWnd::CMyBookWnd(HardWordStore& store, DictionaryStore& dictionary, SoundPlayer& sounds,
                       SentenceSoundPlayer& sentenceSounds, WordToolSettings settings)
    : store_(store),
      dictionary_(dictionary),
      sounds_(sounds),
      sentenceSounds_(sentenceSounds),
      settings_(std::move(settings)) {
    // The default dialogs are set here as function members, so a caller can put others in their
    // place. A cancelled choice is an empty string, which Export and Import take as "do nothing".
    chooseFile = [this](bool save) {
        QFileDialog dialog(GetHostWidget());
        dialog.setNameFilter(QStringLiteral("文本文档(*.txt)"));
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Saving may name a file that does not exist yet; opening accepts only one that does.
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return QString();
        }
        return dialog.selectedFiles().first();
    };
    showInfo = [this](const QString& text) {
        QMessageBox::information(GetHostWidget(), kCaption, text);
    };
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    openLookup = [this](const QString& word) {
        RunWordLookup(this, word, dictionary_, sounds_, sentenceSounds_);
    };
}

CMyBookWnd::~CMyBookWnd() {
    // The provider from InitWindow captures `this`; the one put in its place captures nothing, so
    // it can still be called after the window is gone.
    SetAutomationStateField(QStringLiteral("book"), [] {
        return QJsonObject{{QStringLiteral("open"), false}};
    });
}

CListUI* CMyBookWnd::List() const {
    return FindControl<CListUI>(QStringLiteral("list"));
}

int CMyBookWnd::RowCount() const {
    const CListUI* list = List();
    return list ? list->GetCount() : 0;
}

QString CMyBookWnd::RowWord(int index) const {
    const CListUI* list = List();
    // The range check lets callers pass an index that the list no longer has; they get an empty
    // word.
    if (!list || index < 0 || index >= list->GetCount()) {
        return {};
    }
    CControlUI* row = list->GetItemAt(index);
    return WordOfRow(row ? row->AsContainer() : nullptr);
}

void CMyBookWnd::InitWindow() {
    FillList();
    if (CControlUI* help = FindControl(QStringLiteral("addhelp"))) {
        help->SetToolTip(LoadMessageText(QStringLiteral("HardWord"), QStringLiteral("AddHelp")));
    }
    SetAutomationStateField(QStringLiteral("book"), [this] {
        return QJsonObject{
            {QStringLiteral("open"), !IsClosed()},
            {QStringLiteral("words"), store_.CountWords(store_.userFile)},
            {QStringLiteral("rows"), RowCount()},
            {QStringLiteral("search"), searchText_},
            {QStringLiteral("studyAll"), IsControlEnabled(QStringLiteral("studyall"))}};
    });
}

void CMyBookWnd::FillList() {
    CListUI* list = List();
    if (!list) {
        return;
    }
    list->RemoveAll();
    QStringList words;
    QStringList dates;
    // The result is not checked: when nothing can be read, `words` stays empty and the window
    // shows the empty note.
    store_.LoadAll(store_.userFile, words, dates);
    // Looked up apart from the dictionary store, so the entry and the current word that the
    // study page shows stay as they are; all rows over one connection.
    const std::vector<BookRowEntry> entries = LookUpBookRows(dictionary_.dictionaryPath, words);
    for (int i = 0; i < words.size(); ++i) {
        // LookUpBookRows gives one entry per word in the same order, unknown words included, so
        // the same index fits both. Leaving unknown words out there would shift every later row.
        const BookRowEntry& entry = entries[static_cast<std::size_t>(i)];
        CControlUI* item =
            rowBuilder_.GetMarkup()
                ? rowBuilder_.Create(nullptr, &GetManager())
                : rowBuilder_.Create(QStringLiteral("list_item.xml"), nullptr, &GetManager());
        if (!item) {
            break;  // a missing row layout leaves the list empty
        }
        list->Add(item);
        CContainerUI* row = item->AsContainer();
        if (!row) {
            continue;
        }
        // A word the dictionary does not know shows without phonetic and meaning.
        const QString& phonetic = entry.americanPhonetic;
        const QString& meaning = entry.meaning;
        SetRowText(row, QStringLiteral("word"), words[i]);
        if (CControlUI* c = row->FindSubControlByName(QStringLiteral("ByinbiaoAn"))) {
            c->SetText(BookRowPhoneticMarkup(phonetic));
            c->SetTextStyle(0);
        }
        if (CControlUI* c = row->FindSubControlByName(QStringLiteral("JieShi"))) {
            c->SetText(BookRowMeaningMarkup(meaning));
            c->SetToolTip(FirstMeaning(meaning));
        }
        // value() gives an empty text when there is no date at this index, where operator[] would
        // need a valid one.
        SetRowText(row, QStringLiteral("inDay"), dates.value(i));
    }
    // This is the one place that can enable the button again, for example after an import into an
    // empty book.
    SetControlEnabled(QStringLiteral("studyall"), !words.isEmpty());
    ShowEmptyNote(words.isEmpty());
}

void CMyBookWnd::UpdateStudyAll() {
    // A count of -1 (no readable table) is treated like an empty book. The method only switches
    // things off and leaves a non-empty book as it is.
    if (store_.CountWords(store_.userFile) <= 0) {
        SetControlEnabled(QStringLiteral("studyall"), false);
        ShowEmptyNote(true);
    }
}

void CMyBookWnd::ShowEmptyNote(bool empty) {
    // The list and the note take turns: one of them is hidden whenever the other is shown.
    SetControlVisible(QStringLiteral("list"), !empty);
    SetControlVisible(QStringLiteral("emptyNote"), empty);
}

void CMyBookWnd::Notify(TNotifyUI& msg) {
    if (msg.sType != u"click" || !msg.pSender) {
        WindowImplBase::Notify(msg);
        return;
    }
    const QString name = msg.pSender->GetName();
    if (name == u"btnClose") {
        Close(0);
    } else if (name == u"studyall") {
        // The value 1 sets this choice apart from the 0 of a plain close; RunHardWordBook returns
        // the modal result to its caller.
        Close(1);
    } else if (name == u"seach") {
        Search();
    } else if (name == u"AddWord") {
        Import();
    } else if (name == u"OutWord") {
        Export();
    } else if (name == u"ByinbiaoEn" || name == u"BBtnEn") {
        sounds_.PlayWordEn(WordOfRow(RowOf(msg.pSender)));
    } else if (name == u"ByinbiaoAn" || name == u"BBtnAn") {
        sounds_.PlayWordAn(WordOfRow(RowOf(msg.pSender)));
    } else if (name == u"read") {
        const QString word = WordOfRow(RowOf(msg.pSender));
        if (!word.isEmpty()) {
            ShowLookup(word);
        }
    } else if (name == u"del") {
        CContainerUI* row = RowOf(msg.pSender);
        // Read before the row is removed, because the text lives in the row's own label.
        const QString word = WordOfRow(row);
        if (CListUI* list = List(); list && row) {
            list->Remove(row);
        }
        if (!word.isEmpty()) {
            // The file keeps "don't" as "don`t", so the displayed form would not match the stored
            // row.
            store_.RemoveFromBook(WordToKey(word));
        }
        // Runs after the removal from the file, since it counts the file and not the rows.
        UpdateStudyAll();
    } else if (name == u"MSina" || name == u"MQQ") {
        const QString word = WordOfRow(RowOf(msg.pSender));
        if (!word.isEmpty()) {
            Share(word, name == u"MSina");
        }
    } else {
        WindowImplBase::Notify(msg);
    }
}

std::intptr_t CMyBookWnd::HandleMessage(unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam, bool& handled) {
    // The main Return key and the keypad's Enter have different codes; both start the search and
    // are not passed on.
    if (message == msg::kKeyDown && (wParam == static_cast<std::uintptr_t>(Qt::Key_Return) ||
                                     wParam == static_cast<std::uintptr_t>(Qt::Key_Enter))) {
        Search();
        handled = true;
        return 0;
    }
    return WindowImplBase::HandleMessage(message, wParam, lParam, handled);
}

void CMyBookWnd::Search() {
    // Hidden before the text is checked, so searching with an empty box also clears an old
    // "nofind" note.
    SetControlVisible(QStringLiteral("nofind"), false);
    const QString text = GetControlText(QStringLiteral("str")).trimmed();
    if (text.isEmpty()) {
        return;
    }
    searchText_ = text;
    int found = -1;
    // The file is asked first, with the key form, and then the rows are compared in the displayed
    // form. For "Don't" the query uses "Don`t", while the loop finds the row "don't" by ignoring
    // case.
    if (store_.CountMatches(store_.userFile, WordToKey(text)) > 0) {
        for (int i = 0; i < RowCount(); ++i) {
            if (RowWord(i).compare(text, Qt::CaseInsensitive) == 0) {
                found = i;
                break;
            }
        }
    }
    // Also reached when the file has the word but no row shows it, as there is nothing to select
    // then.
    if (found < 0) {
        SetControlVisible(QStringLiteral("nofind"), true);
        return;
    }
    if (CListUI* list = List()) {
        list->SelectItem(found);
        list->EnsureVisible(found);
    }
}

void CMyBookWnd::Export() {
    // An empty std::function would throw when called, so an unset chooser counts as a cancelled
    // one.
    const QString path = chooseFile ? chooseFile(true) : QString();
    if (path.isEmpty()) {
        return;
    }
    showInfo(store_.ExportWords(path) ? kExportOk : kExportFailed);
}

void CMyBookWnd::Import() {
    const QString path = chooseFile ? chooseFile(false) : QString();
    if (path.isEmpty()) {
        return;
    }
    // Only a file whose name ends in "txt", exactly so.
    if (!path.endsWith(QStringLiteral("txt"), Qt::CaseSensitive)) {
        showInfo(kImportWrongFile);
        return;
    }
    if (store_.ImportWords(path)) {
        // The list is rebuilt before the message, so the new rows are already in place when it
        // appears.
        FillList();
        showInfo(kImportOk);
    } else {
        showInfo(kImportNothingNew);
    }
}

void CMyBookWnd::Share(const QString& word, bool sina) {
    // `sina` picks both the message section and the address setting, so the two have to be
    // switched together.
    const QString section = sina ? QStringLiteral("weiboSina") : QStringLiteral("weiboQQ");
    // The word is put into the message text first, and ShareAddress then builds the address from
    // the finished sentence.
    const QString text = FormatPrintf(LoadMessageText(section, QStringLiteral("MyBook")), {word});
    const QString address = ShareAddress(sina ? settings_.shareSina : settings_.shareQQ, text);
    if (openUrl) {
        openUrl(QUrl(address));
    }
}

void CMyBookWnd::ShowLookup(const QString& word) {
    if (!openLookup) {
        return;
    }
    ShowWindow(false);
    // The default look-up is modal and returns when its window closes, so the book stays hidden
    // until then. A replacement that returns at once would bring the book back immediately.
    openLookup(word);
    // The book may have been closed while the look-up ran; it must not be shown again then.
    if (!IsClosed()) {
        ShowWindow(true);
    }
}

int RunHardWordBook(WindowImplBase* parent, HardWordStore& store, DictionaryStore& dictionary,
                    SoundPlayer& sounds, SentenceSoundPlayer& sentenceSounds,
                    const WordToolSettings& settings) {
    // The window keeps references to the store, the dictionary and both players, so they must live
    // until ShowModal returns; the settings are taken as its own copy.
    CMyBookWnd book(store, dictionary, sounds, sentenceSounds, settings);
    if (!book.Create(parent, QString())) {
        // A window that cannot be created gives the same 0 as a plain close, so the caller starts
        // no study.
        return 0;
    }
    book.CenterWindow();
    return book.ShowModal();
}

}  // namespace vobi
