// The hard-word book window: rows, study-all state, deletion, search, import, export,
// share and the details window.

#include "wordtools/windows/my_book_wnd.h"

#include "platform/paths.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_test_support.h"
#include "tests/wordtoolswin/word_windows_fixture.h"
#include "ui/automation.h"
#include "ui/list.h"

#include <QJsonObject>

#include <QKeyEvent>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace vobi {
namespace {

// Drives a real book window over the fixture's store and dictionary. File dialogs, messages and
// links go through hooks that record into the members below, so a test sets nextFile_ first,
// clicks, and then reads what was recorded.
class BookWindow : public test::WordWindowTest {
protected:
    // A book window made and shown, with the desktop hooks recording into the fixture.
    std::unique_ptr<CMyBookWnd> Open() {
        auto book = std::make_unique<CMyBookWnd>(store_, dictionary_, sounds_, sentenceSounds_,
                                                 WordToolSettings{});
        // The hooks capture the fixture, so a window must not outlive its test. An empty nextFile_
        // stands for a cancelled dialog.
        book->chooseFile = [this](bool save) {
            lastSave_ = save;
            return nextFile_;
        };
        book->showInfo = [this](const QString& text) { messages_ << text; };
        book->openUrl = [this](const QUrl& url) { urls_ << url; };
        EXPECT_TRUE(book->Create(nullptr, QString()));
        book->ShowWindow(true);
        // Rows and buttons need their positions before a click can be aimed at them.
        book->GetManager().UpdateLayout();
        return book;
    }
    // Gives null when the list, the row or the named control is missing. The pointer belongs to
    // the row, so fetch it again after anything that deletes or refills rows.
    CControlUI* RowControl(CMyBookWnd& book, int row, const QString& name) {
        book.GetManager().UpdateLayout();
        auto* list = book.FindControl<CListUI>(QStringLiteral("list"));
        CControlUI* item = list ? list->GetItemAt(row) : nullptr;
        return item && item->AsContainer() ? item->AsContainer()->FindSubControlByName(name)
                                           : nullptr;
    }
    // Clicks the middle of the control. A failed assertion here leaves only this helper; the
    // calling test runs on.
    void ClickRow(CMyBookWnd& book, int row, const QString& name) {
        CControlUI* c = RowControl(book, row, name);
        ASSERT_NE(c, nullptr) << name.toStdString();
        book.GetManager().UpdateLayout();
        test::ClickAt(book, c->GetPos().center());
    }
    // Sent straight to the host widget and handled before the call returns, so it does not depend
    // on which window has the focus.
    void PressReturn(CMyBookWnd& book) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(book.GetHostWidget(), &press);
    }
    // Takes the key as the store keeps it, with a backquote for an apostrophe. The tests add their
    // words before they open the window.
    void Add(const QString& key) { ASSERT_TRUE(store_.SetHardWord(false, key, 0)); }

    QString nextFile_;
    bool lastSave_ = false;
    QStringList messages_;
    QList<QUrl> urls_;
};

TEST_F(BookWindow, StudyAllFollowsTheBookAndDeletionRemovesRowAndWord) {
    {
        auto empty = Open();
        EXPECT_EQ(empty->RowCount(), 0);
        EXPECT_FALSE(empty->IsControlEnabled(QStringLiteral("studyall")));
        // An empty book says how words get into it, in the list's place.
        EXPECT_TRUE(empty->IsControlVisible(QStringLiteral("emptyNote")));
        EXPECT_FALSE(empty->IsControlVisible(QStringLiteral("list")));
    }
    Add(QStringLiteral("apple"));
    Add(QStringLiteral("cat"));
    auto book = Open();
    ASSERT_EQ(book->RowCount(), 2);
    EXPECT_TRUE(book->IsControlEnabled(QStringLiteral("studyall")));
    EXPECT_FALSE(book->IsControlVisible(QStringLiteral("emptyNote")));
    EXPECT_EQ(RowControl(*book, 0, QStringLiteral("ByinbiaoAn"))->GetText(),
              QStringLiteral("{f 1}<i LijuOn.png 1 0> [ˈæpəl]{/f}"));
    EXPECT_EQ(RowControl(*book, 0, QStringLiteral("JieShi"))->GetToolTip(),
              QStringLiteral("n. 苹果"));
    EXPECT_EQ(book->GetControlText(QStringLiteral("addhelp")), QStringLiteral("?"));
    EXPECT_EQ(book->FindControl(QStringLiteral("addhelp"))->GetToolTip(),
              QStringLiteral("加入生词的帮助"));

    ClickRow(*book, 0, QStringLiteral("del"));
    // Lets pending events run before the rows are counted, so the removal need not be complete
    // when the click returns.
    test::Pump(10);
    EXPECT_EQ(book->RowCount(), 1);
    EXPECT_EQ(book->RowWord(0), QStringLiteral("cat"));
    EXPECT_TRUE(book->IsControlEnabled(QStringLiteral("studyall")));
    // Row 0 again: with "apple" gone, "cat" has moved up from row 1.
    ClickRow(*book, 0, QStringLiteral("del"));
    test::Pump(10);
    EXPECT_EQ(book->RowCount(), 0);
    // Looks in the store itself, because an empty list alone would not prove that the word was
    // deleted.
    EXPECT_EQ(store_.CountWords(store_.userFile), 0);
    EXPECT_FALSE(book->IsControlEnabled(QStringLiteral("studyall")));
    EXPECT_TRUE(book->IsControlVisible(QStringLiteral("emptyNote")));  // emptied by deleting
}

TEST_F(BookWindow, StudyAllClosesWithOneAndCloseWithZero) {
    Add(QStringLiteral("apple"));
    for (const auto& [button, result] : {std::pair{"studyall", 1}, std::pair{"btnClose", 0}}) {
        // Each pass needs a new window, since the button closes the one before it.
        auto book = Open();
        // Queued before ShowModal, which does not return until the window closes; the click
        // therefore has to come from inside its event loop.
        QTimer::singleShot(
            0, [&book, b = QString::fromLatin1(button)] { test::ClickControl(*book, b); });
        EXPECT_EQ(book->ShowModal(), result) << button;
    }
}

TEST_F(BookWindow, ApostropheWordsShowWithTheApostropheAndExportWithTheBackquote) {
    Add(QStringLiteral("don`t"));
    auto book = Open();
    ASSERT_EQ(book->RowCount(), 1);
    // One word has two forms: the store and the exported file hold don`t, while the row shows
    // don't.
    EXPECT_EQ(book->RowWord(0), QStringLiteral("don't"));
    EXPECT_EQ(RowControl(*book, 0, QStringLiteral("JieShi"))->GetToolTip(), QStringLiteral("不要"));
    test::TempFolder out;
    nextFile_ = out.file(QStringLiteral("mine.txt"));
    test::ClickControl(*book, QStringLiteral("OutWord"));
    EXPECT_TRUE(lastSave_);
    EXPECT_EQ(messages_, QStringList{CMyBookWnd::kExportOk});
    // The file gets the stored form, and even a single word ends with CR LF.
    EXPECT_EQ(out.read(QStringLiteral("mine.txt")), QByteArray("don`t\r\n"));

    ClickRow(*book, 0, QStringLiteral("del"));  // the apostrophe form deletes the stored word
    test::Pump(10);
    EXPECT_EQ(store_.CountWords(store_.userFile), 0);
    // Messages pile up in the list, and the checks compare the whole list, so it is emptied before
    // the next action.
    messages_.clear();
    test::ClickControl(*book, QStringLiteral("OutWord"));
    // With its only word deleted the book has nothing to write, and the export reports failure.
    EXPECT_EQ(messages_, QStringList{CMyBookWnd::kExportFailed});
}

TEST_F(BookWindow, ImportChecksTheExtensionAndRefillsTheRows) {
    Add(QStringLiteral("cat"));
    auto book = Open();
    test::TempFolder in;
    // The content would be fine; the capital letters in the extension alone get the file refused,
    // and the row count stays at 1.
    nextFile_ = in.write(QStringLiteral("words.TXT"), "apple\r\n");
    test::ClickControl(*book, QStringLiteral("AddWord"));
    EXPECT_FALSE(lastSave_);
    EXPECT_EQ(messages_, QStringList{CMyBookWnd::kImportWrongFile});
    EXPECT_EQ(book->RowCount(), 1);

    messages_.clear();
    // Of the four words, "apple" and "ICE" are new, "zebra" is not in the dictionary and "cat" is
    // already in the book: 1 + 2 = 3 rows.
    nextFile_ = in.write(QStringLiteral("words.txt"), "apple ICE\r\nzebra\r\ncat\r\n");
    test::ClickControl(*book, QStringLiteral("AddWord"));
    EXPECT_EQ(messages_, QStringList{CMyBookWnd::kImportOk});
    ASSERT_EQ(book->RowCount(), 3);
    // The new words follow "cat" in file order, and "ICE" appears in lower case.
    EXPECT_EQ(book->RowWord(2), QStringLiteral("ice"));
    EXPECT_EQ(RowControl(*book, 1, QStringLiteral("JieShi"))->GetText(),
              QStringLiteral("{f 1}n. 苹果{/f}"));
    EXPECT_EQ(RowControl(*book, 2, QStringLiteral("JieShi"))->GetText(),
              QStringLiteral("{f 1}n. 冰{/f}"));

    messages_.clear();
    test::ClickControl(*book, QStringLiteral("AddWord"));  // the same file: nothing new
    EXPECT_EQ(messages_, QStringList{CMyBookWnd::kImportNothingNew});
    EXPECT_EQ(book->RowCount(), 3);

    messages_.clear();
    nextFile_.clear();  // cancelled
    test::ClickControl(*book, QStringLiteral("AddWord"));
    EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(BookWindow, SearchSelectsTheWordOrShowsNofind) {
    Add(QStringLiteral("apple"));
    Add(QStringLiteral("cat"));
    auto book = Open();
    auto* list = book->FindControl<CListUI>(QStringLiteral("list"));
    ASSERT_NE(list, nullptr);
    // Capitals still find "cat" in row 1, while searchText keeps the text as it was typed.
    book->SetControlText(QStringLiteral("str"), QStringLiteral("CAT"));
    PressReturn(*book);
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_FALSE(book->IsControlVisible(QStringLiteral("nofind")));
    EXPECT_EQ(book->searchText(), QStringLiteral("CAT"));

    book->SetControlText(QStringLiteral("str"), QStringLiteral("zebra"));
    test::ClickControl(*book, QStringLiteral("seach"));
    EXPECT_TRUE(book->IsControlVisible(QStringLiteral("nofind")));
    // A failed search leaves the earlier selection alone; the note is the only sign of the miss.
    EXPECT_EQ(list->GetCurSel(), 1);

    book->SetControlText(QStringLiteral("str"), QStringLiteral("apple"));
    PressReturn(*book);
    // The next hit has to take the note away again.
    EXPECT_FALSE(book->IsControlVisible(QStringLiteral("nofind")));
    EXPECT_EQ(list->GetCurSel(), 0);

    QJsonObject state;
    // The answer has to arrive before this call returns, because state is read on the next
    // statement.
    ExecuteAutomationRequest({{QStringLiteral("cmd"), QStringLiteral("state")}},
                             [&state](const QJsonObject& answer) { state = answer; });
    const QJsonObject fields = state.value(QStringLiteral("book")).toObject();
    EXPECT_TRUE(fields.value(QStringLiteral("open")).toBool());
    EXPECT_EQ(fields.value(QStringLiteral("words")).toInt(), 2);
    EXPECT_EQ(fields.value(QStringLiteral("rows")).toInt(), 2);
    // Reports the latest search, not the first one.
    EXPECT_EQ(fields.value(QStringLiteral("search")).toString(), QStringLiteral("apple"));
}

TEST_F(BookWindow, ShareAndDetailsUseTheRowsWord) {
    Add(QStringLiteral("don`t"));
    auto book = Open();
    ClickRow(*book, 0, QStringLiteral("MSina"));
    // Asserted, because the lines below index the first link.
    ASSERT_EQ(urls_.size(), 1);
    EXPECT_EQ(QUrlQuery(urls_[0]).queryItemValue(QStringLiteral("title"), QUrl::FullyDecoded),
              QStringLiteral("我把“don't”加入了生词本"));
    // E6 88 91 is the UTF-8 form of the title's first character, so this checks that the link
    // itself is percent-encoded and not just decodable.
    EXPECT_TRUE(urls_[0].toString(QUrl::FullyEncoded).contains(QStringLiteral("title=%E6%88%91")));

    QString shown;
    // Starts as true, so the check below also fails if the hook is never called.
    bool bookVisible = true;
    book->openLookup = [&](const QString& word) {
        shown = word;
        // Sampled inside the hook: the book is hidden while the details are open and visible again
        // once the hook has returned.
        bookVisible = book->IsWindowVisible();
    };
    ClickRow(*book, 0, QStringLiteral("read"));
    EXPECT_EQ(shown, QStringLiteral("don't"));
    EXPECT_FALSE(bookVisible);
    EXPECT_TRUE(book->IsWindowVisible());
}

}  // namespace
}  // namespace vobi
