/*
 * Runs the study page inside a real main window, from the first card through the steps of a word
 * to the unit-finished dialog. The fixture replaces the page's hooks for word sounds, answer
 * marks, rewards and notices with recorders, so tests compare lists and need no sound or server.
 * Input comes as clicks and as key, timer and hot-key messages, and results are read from the
 * session, the controls and the stored selection. Timer messages are sent by hand instead of
 * waiting for them. Work that ends on a worker is awaited by pumping events.
 */
#include "shell/study_page.h"
#include "account/service_request.h"
#include "content/book_selection.h"
#include "learning/mission_log.h"
#include "media/downloader.h"
#include "media/sound_device.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "shell/main_frame.h"
#include "shell/setting_wnd.h"
#include "shell/study_ok.h"
#include "tests/learning/learning_fixture.h"
#include "tests/ui/ui_test_support.h"
#include "ui/controls.h"
#include "ui/list.h"
#include "wordtools/hard_word_store.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace vobi {
namespace {

// The main window on the study tab over the study fixture (book 12, unit 1: apple, banana,
// cat, dog, egg; unit 2: ice cream, don't, fish; unit 3 empty), user "tom" logged in.
class StudyPageTest : public ::testing::Test {
protected:
    // The reward hook runs on a worker and writes `requests_`: wait for it before the
    // members go.
    ~StudyPageTest() override { EXPECT_TRUE(WaitForServiceRequests(10000)); }

    void SetUp() override {
        // The context is filled from the fixture and the hooks are set before the window is
        // created. The first card speaks its word as it opens, and that sound already has to land
        // in played_.
        test::UseBuiltSkin();
        context_.settings = fixture_.settings;
        context_.dictionary = fixture_.dictionary;
        context_.selection = fixture_.selection;
        context_.settings.chosenOnce = true;
        context_.hardWords.Open(context_.settings);
        CStudyPage& page = frame_.StudyPage();
        page.playWord = [this](const QString& word) { played_.append(word); };
        page.playMark = [this](bool right) { marks_.append(right); };
        // Runs on the worker. The points go back through the pointer, and the return value tells
        // the page whether the request was answered.
        page.requestReward = [this](const QString& user, const QString& request, int* points) {
            requests_.append(user + " " + request);
            *points = rewardPoints_;
            return rewardAnswers_;
        };
        page.showNotice = [this](const QString& text) { notices_.append(text); };
        ASSERT_TRUE(frame_.CreateMainWindow());
        frame_.ShowWindow();
        frame_.SelectTab(CMainFrame::kStudy);
        test::Pump(20);
        ASSERT_EQ(frame_.CurrentPage(), CMainFrame::kStudy);
    }

    const StudySession& session() const { return frame_.StudyPage().session(); }
    QStringList ListTexts() const {
        QStringList texts;
        auto* list = frame_.FindControl<CListUI>("Wordlist");
        for (int i = 0; list && i < list->GetCount(); ++i) {
            texts.append(list->GetItemAt(i)->GetText());
        }
        return texts;
    }
    bool Visible(const char* name) const { return frame_.IsControlVisible(name); }
    // Returns whether the frame reported the key as handled, which is separate from whether it
    // moved the card.
    bool Key(int key) {
        bool handled = false;
        frame_.HandleMessage(msg::kKeyDown, static_cast<std::uintptr_t>(key), 0, handled);
        return handled;
    }
    // Delivers a timer message the given number of times at once, so a countdown runs out without
    // real waiting.
    void Tick(int id, int times) {
        for (int i = 0; i < times; ++i) {
            bool handled = false;
            frame_.HandleMessage(msg::kTimer, static_cast<std::uintptr_t>(id), 0, handled);
        }
    }
    void Click(const char* name) { test::ClickControl(frame_, name); }
    // Position of the right option, from 0 to 3. Added to Qt::Key_A it gives the matching key:
    // position 2 is answered with C.
    int RightSlot() const { return frame_.StudyPage().card().choice().right; }
    // Steps 1 and 2 answered right with the keys, step 3 spelled: the card moves on.
    void PassWordWithKeys() {
        Key(Qt::Key_Return);  // nothing in step 0
        Click("NextMode");
        // A failed ASSERT leaves this helper but not the test that called it, so the test's own
        // checks still run afterwards.
        ASSERT_EQ(session().mode, 1);
        Key(Qt::Key_A + RightSlot());
        // Four ticks of timer 2 after a right choice lead to the next step.
        Tick(2, 4);
        ASSERT_EQ(session().mode, 2);
        Key(Qt::Key_A + RightSlot());
        Tick(2, 4);
        ASSERT_EQ(session().mode, 3);
        frame_.SetControlText("Swrite", session().CurrentWord());
        Key(Qt::Key_Return);
        ASSERT_TRUE(Visible("right"));
        // Three ticks of timer 3 after a right spelling lead to the next word, back at step 0.
        Tick(3, 3);
    }
    // Runs `answer` on the unit-finished dialog as soon as it shows (the reward request
    // runs on a worker first, so the dialog may come after the click has returned).
    void OnStudyOk(std::function<void(CStudyOk&)> answer) {
        // guard_ owns the timer, so a poller whose dialog did not appear is deleted together with
        // the fixture.
        auto* poll = new QTimer(&guard_);
        QObject::connect(poll, &QTimer::timeout, [poll, answer] {
            auto* dlg = dynamic_cast<CStudyOk*>(WindowImplBase::FindWindowByClass("StudyOkWnd"));
            // The window can be found by class before it is shown or after it has closed, and
            // neither state can take a click.
            if (!dlg || dlg->IsClosed() || !dlg->IsWindowVisible()) {
                return;
            }
            // Stopped before the answer runs, because the answer may process events and a second
            // timeout would answer twice. Deletion is deferred since this code runs inside the
            // timer's own signal.
            poll->stop();
            poll->deleteLater();
            answer(*dlg);
        });
        poll->start(10);
    }
    // Answers the unit-finished dialog with a click on `button` as soon as it shows.
    void AnswerStudyOk(const char* button) {
        // The state of the dialog is copied before the click, because the click closes it. A
        // hidden tip is recorded as an empty string.
        OnStudyOk([this, button](CStudyOk& dlg) {
            dialogSeen_ = true;
            dialogStudyHardEnabled_ = dlg.IsControlEnabled("StudyHard");
            dialogStudyNextEnabled_ = dlg.IsControlEnabled("StudyNext");
            dialogTip_ =
                dlg.IsControlVisible("StudyOkTip") ? dlg.GetControlText("StudyOkTip") : QString();
            test::ClickControl(dlg, button);
        });
    }
    // Clicks "StudyOk" and waits until the dialog was answered.
    void FinishWithStudyOk() {
        // Cleared first, so a second round in the same test waits for its own dialog. Call
        // AnswerStudyOk before this helper, or nothing answers the dialog and the wait fails after
        // 5 seconds.
        dialogSeen_ = false;
        Click("StudyOk");
        ASSERT_TRUE(test::PumpUntil([this] { return dialogSeen_; }, 5000));
    }

    QObject guard_;  // owns the dialog pollers
    test::StudyFixture fixture_;
    AppContext context_;
    CMainFrame frame_{context_};
    QStringList played_;
    QList<bool> marks_;
    QStringList requests_;
    QStringList notices_;
    int rewardPoints_ = 5;
    bool rewardAnswers_ = true;
    bool dialogSeen_ = false;
    bool dialogStudyHardEnabled_ = false;
    bool dialogStudyNextEnabled_ = false;
    QString dialogTip_;
};

TEST_F(StudyPageTest, OpensTheUnitWithItsListTitleAndButtons) {
    // The current word is masked, so the list does not give away its spelling.
    EXPECT_EQ(ListTexts(), QStringList({"???", "banana", "cat", "dog", "egg"}));
    EXPECT_EQ(frame_.GetControlText("UnitName"), "Unit 1 Hello!");
    EXPECT_EQ(frame_.GetControlText("BookName"), "三年级上册 · Book 1");
    EXPECT_FALSE(Visible("ClickChsBook"));  // a book is chosen: the card stays uncovered
    EXPECT_FALSE(Visible("LastG"));
    EXPECT_TRUE(Visible("NextG"));
    EXPECT_FALSE(Visible("StudyOk"));
    EXPECT_FALSE(frame_.IsControlEnabled("LastD"));
    EXPECT_TRUE(frame_.IsControlEnabled("NextD"));
    EXPECT_EQ(frame_.GetControlText("Sword"), WordMarkup("apple"));
    EXPECT_EQ(frame_.GetControlText("Sjieshi"), "苹果");
    EXPECT_TRUE(frame_.GetCheck("ModeDef"));
    EXPECT_TRUE(Visible("Mode1"));
    EXPECT_FALSE(Visible("Mode2"));
    // Opening the unit speaks the first word exactly once.
    EXPECT_EQ(played_, QStringList({"apple"}));
    // The example sentence with the word in red.
    auto* rich = frame_.FindControl<CRichEditUI>("LijuEn");
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->GetText(), "I have an apple.");
    EXPECT_TRUE(Visible("LijuMp3"));
    EXPECT_EQ(frame_.GetControlText("LijuCn"), "我有一个苹果。");
    // The sentence's native text box leaves with its page.
    ASSERT_NE(rich->GetNativeEdit(), nullptr);
    EXPECT_TRUE(rich->GetNativeEdit()->isVisible());
    // The text box is a widget of its own and not painted by the frame, so changing the page has
    // to hide it explicitly or it would cover the next page.
    frame_.SelectTab(CMainFrame::kHome);
    EXPECT_FALSE(rich->GetNativeEdit()->isVisible());
}

TEST_F(StudyPageTest, WordButtonsAndListFollowTheCurrentWord) {
    for (int i = 0; i < 3; ++i) {
        Click("NextG");
    }
    EXPECT_EQ(session().current, 4);
    Click("NextG");
    EXPECT_EQ(session().current, 5);
    EXPECT_FALSE(Visible("NextG"));
    EXPECT_TRUE(Visible("StudyOk"));
    // With word 5 on the card, the four words before it count as studied.
    EXPECT_EQ(context_.selection.ReadStudiedCount(), 4);
    EXPECT_EQ(ListTexts(), QStringList({"apple", "banana", "cat", "dog", "???"}));
    // Back to word 1 through the list and the "LastG" button.
    frame_.FindControl<CListUI>("Wordlist")->SelectItem(1);
    EXPECT_EQ(session().current, 2);
    EXPECT_TRUE(Visible("NextG"));
    Click("LastG");
    EXPECT_EQ(session().current, 1);
    EXPECT_FALSE(Visible("LastG"));
    EXPECT_EQ(ListTexts(), QStringList({"???", "banana", "cat", "dog", "egg"}));
    // The count is never lowered.
    EXPECT_EQ(context_.selection.ReadStudiedCount(), 4);
}

TEST_F(StudyPageTest, FourStepsWithTheKeyboardMasterTheWord) {
    PassWordWithKeys();
    EXPECT_EQ(session().current, 2);
    // The flags count from 0: entry 0 is word 1. The three marks come from the two choices and the
    // spelling.
    EXPECT_TRUE(session().mastered[0]);
    EXPECT_EQ(marks_, QList<bool>({true, true, true}));
    // A word left with "NextG" after a flawless pass is not mastered.
    Click("NextMode");
    Key(Qt::Key_A + RightSlot());
    Click("NextG");
    EXPECT_FALSE(session().mastered[1]);
}

TEST_F(StudyPageTest, ChoicesAreDistinctAndWrongAnswersShow) {
    Click("NextMode");
    ASSERT_EQ(session().mode, 1);
    QStringList texts;
    for (const char* name : {"TipA", "TipB", "TipC", "TipD"}) {
        EXPECT_TRUE(frame_.IsControlEnabled(name));
        // Cuts off the first four characters, the option's label, which would make equal meanings
        // look different when duplicates are removed.
        texts.append(frame_.GetControlText(name).mid(4));
    }
    texts.removeDuplicates();
    EXPECT_EQ(texts.size(), 4);
    EXPECT_EQ(frame_.GetControlText(OptionName(RightSlot())), OptionLabel(RightSlot(), "苹果"));
    // The position after the right one, wrapping at 4, is a wrong option in each case: with the
    // right answer at 3 the key is A.
    Key(Qt::Key_A + (RightSlot() + 1) % 4);
    EXPECT_TRUE(Visible("Chswrong"));
    EXPECT_FALSE(Visible("Chsright"));
    EXPECT_FALSE(session().noMistake);
    // "NextMode" twice from step 0 reaches step 2 without answering.
    Click("NextG");
    Click("NextMode");
    Click("NextMode");
    EXPECT_EQ(session().mode, 2);
    // Step 2 asks in the other direction: the meaning is shown and the word hidden.
    EXPECT_TRUE(Visible("Swordjieshi"));
    EXPECT_FALSE(Visible("Sword"));
}

TEST_F(StudyPageTest, SpellingNeedsTheExactCase) {
    Click("NextMode");
    Click("NextMode");
    Click("NextMode");
    ASSERT_EQ(session().mode, 3);
    EXPECT_TRUE(Visible("SPinxie"));
    // Differs from the word in its first letter's case alone, and must count as wrong.
    frame_.SetControlText("Swrite", "Apple");
    Click("SWriteOk");
    EXPECT_TRUE(Visible("wrong"));
    EXPECT_TRUE(Visible("TipWrong"));
    EXPECT_EQ(marks_, QList<bool>({false}));
    frame_.SetControlText("Swrite", "apple");
    Key(Qt::Key_Return);
    EXPECT_TRUE(Visible("right"));
    EXPECT_FALSE(Visible("TipWrong"));
    Tick(3, 3);
    EXPECT_EQ(session().current, 2);
    // The card moved on, but the word is not mastered: two steps were skipped and the first
    // spelling was wrong.
    EXPECT_FALSE(session().mastered[0]);
}

TEST_F(StudyPageTest, ArrowKeysRespectTheEditBox) {
    EXPECT_TRUE(Key(Qt::Key_Down));
    EXPECT_EQ(session().current, 2);
    // Right moves the card just as Down does, but is reported as not handled.
    EXPECT_FALSE(Key(Qt::Key_Right));
    EXPECT_EQ(session().current, 3);
    EXPECT_TRUE(Key(Qt::Key_Up));
    EXPECT_EQ(session().current, 2);
    Click("NextMode");
    Click("NextMode");
    Click("NextMode");
    auto* edit = frame_.FindControl<CEditUI>("Swrite");
    ASSERT_NE(edit, nullptr);
    edit->StartEditing();
    test::Pump(20);
    if (FocusedWindowClassName() != QLatin1String("EditWnd")) {
        GTEST_SKIP() << "the offscreen platform gives the native edit no focus";
    }
    // With the caret in the edit box, Right belongs to the text and must leave the card alone.
    // Down still changes the word.
    Key(Qt::Key_Right);
    EXPECT_EQ(session().current, 2);
    Key(Qt::Key_Down);
    EXPECT_EQ(session().current, 3);
}

TEST_F(StudyPageTest, UnitFinishedRewardsOnceAndRestarts) {
    // Four words passed without a mistake put the fifth on the card, where the "StudyOk" button is
    // available.
    for (int i = 0; i < 4; ++i) {
        PassWordWithKeys();
    }
    ASSERT_EQ(session().current, 5);
    AnswerStudyOk("StudyAll");
    FinishWithStudyOk();
    EXPECT_EQ(requests_, QStringList({"tom study&name=12-1-1"}));
    EXPECT_EQ(notices_.size(), 1);
    // Word 5 was on the card when "StudyOk" was clicked: it is the weak word.
    EXPECT_TRUE(dialogStudyHardEnabled_);
    EXPECT_TRUE(dialogStudyNextEnabled_);
    // "StudyAll" starts the unit over: word 1 is current and the stored count, which moving back
    // does not lower, returns to 0.
    EXPECT_EQ(session().current, 1);
    EXPECT_EQ(context_.selection.ReadStudiedCount(), 0);
    // The finished unit is on record under book, volume and unit, and finishing it again below
    // sends no further request.
    EXPECT_TRUE(
        MissionLog::ForUser("tom").IsDone("Study", MissionLog::StudyKey(12, "三年级上册", 1)));

    // Again: no second request.
    for (int i = 0; i < 4; ++i) {
        Click("NextG");
    }
    AnswerStudyOk("StudyHard");
    FinishWithStudyOk();
    EXPECT_EQ(requests_.size(), 1);
    // Every word was left with "NextG" or was on the card: all five are weak.
    EXPECT_EQ(session().studyList, QStringList({"apple", "banana", "cat", "dog", "egg"}));
    EXPECT_EQ(session().current, 1);
}

TEST_F(StudyPageTest, SkippedCardsEarnNothingAndNextUnitMovesOn) {
    // Jumps to the last word, so the dialog can be reached although the words before it were not
    // worked through.
    frame_.FindControl<CListUI>("Wordlist")->SelectItem(4);
    AnswerStudyOk("StudyNext");
    FinishWithStudyOk();
    EXPECT_TRUE(requests_.isEmpty());
    EXPECT_EQ(context_.selection.ReadUnitNumber(), 2);
    EXPECT_EQ(session().studyList, QStringList({"ice cream", "don't", "fish"}));
    // "I like ice cream.": the phrase and the full stop after it are red, the rest is not.
    auto* rich = frame_.FindControl<CRichEditUI>("LijuEn");
    ASSERT_NE(rich, nullptr);
    ASSERT_EQ(rich->GetText(), "I like ice cream.");
    auto colourAt = [rich](int pos) {
        QTextCursor cursor(rich->GetNativeEdit()->document());
        cursor.setPosition(pos + 1);
        return cursor.charFormat().foreground().color();
    };
    EXPECT_NE(colourAt(2), QColor(Qt::red));
    EXPECT_EQ(colourAt(7), QColor(Qt::red));
    EXPECT_EQ(colourAt(11), QColor(Qt::red));
    EXPECT_EQ(colourAt(16), QColor(Qt::red));
    EXPECT_TRUE(frame_.IsControlEnabled("LastD"));
    // Going back a unit changes the stored unit number and loads the five words of unit 1 again.
    Click("LastD");
    EXPECT_EQ(context_.selection.ReadUnitNumber(), 1);
    EXPECT_EQ(session().wordCount, 5);
}

TEST_F(StudyPageTest, TheUnitStaysVisibleBesideALongBookName) {
    context_.settings.chosenOnce = false;  // a first start on the default book: no hint either
    BookSelection& book = context_.selection;
    // Long enough to force the title line to share its space: the unit must keep its full width
    // and the book name has to give way.
    book.bookName = QStringLiteral("小树苗英语(三年级起)小树苗英语(三年级起)小树苗英语(三年级起)");
    book.SaveBookSelection();
    book.ReloadBookSelection();
    frame_.StudyPage().OpenUnit();
    // Positions are up to date only after this layout, and the comparisons below depend on them.
    frame_.GetManager().UpdateLayout();
    EXPECT_FALSE(Visible("ClickChsBook"));
    CControlUI* unit = frame_.FindControl("UnitName");
    CControlUI* rest = frame_.FindControl("BookName");
    CControlUI* step = frame_.FindControl("ModeDef");
    ASSERT_TRUE(unit && rest && step);
    EXPECT_EQ(unit->GetText(), "Unit 1 Hello!");
    // The label may be cut short, so its tooltip carries book, volume and unit in full.
    EXPECT_EQ(rest->GetToolTip(), book.bookName + "-三年级上册-Unit 1 Hello!");
    const QRect u = unit->GetPos();
    EXPECT_GE(u.width(),
              QFontMetrics(frame_.GetManager().GetFont(6)).horizontalAdvance(unit->GetText()));
    // From left to right the order is unit, book name, step buttons, with none of them
    // overlapping.
    EXPECT_LE(rest->GetPos().right(), step->GetPos().left());
    EXPECT_LE(u.right(), rest->GetPos().left());
    EXPECT_GE(u.left(), 0);
}

TEST_F(StudyPageTest, AUnitWithoutWordsShowsTheBookHint) {
    // Two steps forward from unit 1 lead to unit 3, which has no words and is also the last, so
    // "NextD" ends up disabled.
    Click("NextD");
    Click("NextD");
    EXPECT_EQ(context_.selection.ReadUnitNumber(), 3);
    EXPECT_TRUE(session().empty());
    EXPECT_TRUE(ListTexts().isEmpty());
    EXPECT_TRUE(Visible("ClickChsBook"));
    EXPECT_FALSE(Visible("NextG"));
    EXPECT_FALSE(Visible("StudyOk"));
    EXPECT_FALSE(Visible("SNextSx"));
    EXPECT_FALSE(Visible("Addword"));
    EXPECT_FALSE(frame_.GetControlText("Sjieshi").isEmpty());
    EXPECT_TRUE(frame_.IsControlEnabled("LastD"));
    EXPECT_FALSE(frame_.IsControlEnabled("NextD"));
    // Keys and the hot key find nothing to do.
    Key(Qt::Key_Down);
    Key(Qt::Key_A);
    bool handled = false;
    frame_.HandleMessage(msg::kHotKey, 1, Qt::Key_Equal | int(Qt::ControlModifier), handled);
    EXPECT_TRUE(session().empty());
    // Leaving the empty unit must work as usual: unit 2 opens with its three words.
    Click("LastD");
    EXPECT_EQ(session().wordCount, 3);
}

TEST_F(StudyPageTest, PictureUsesTheFileThenThePlaceholders) {
    CStudyPage& page = frame_.StudyPage();
    // No picture file exists for the first word yet, so the loading placeholder shows.
    EXPECT_EQ(page.pictureFile(), "photo_load.svg");
    QStringList fetches;
    // Replaced after unit 1 has opened, so the recorded fetches begin with the next unit's first
    // word.
    page.ensureWordImage = [&fetches](const QString& word) { fetches.append(word); };
    // ice cream and don't: blanks and apostrophes in the file name.
    const QString iceCream = CStudyPage::WordPicturePath("ice cream");
    // Pictures are sorted into folders by first letter. A blank becomes an underscore and an
    // apostrophe becomes a backtick.
    EXPECT_TRUE(iceCream.endsWith("/image/i/ice_cream.png")) << iceCream.toStdString();
    EXPECT_TRUE(CStudyPage::WordPicturePath("don't").endsWith("/image/d/don`t.png"));
    Click("NextD");
    EXPECT_EQ(fetches, QStringList({"ice cream"}));
    QDir().mkpath(QFileInfo(iceCream).path());
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(iceCream));
    // Sent by hand in place of a finished download. The page looks for the file again, finds it
    // and shows it.
    emit context_.wordImages.imageFetched("ice cream");
    EXPECT_EQ(page.pictureFile(), iceCream);
    Click("NextG");
    // The same signal without a file on disk means that there is no picture, so the loading
    // placeholder gives way to the default one.
    emit context_.wordImages.imageFetched("don't");
    EXPECT_EQ(page.pictureFile(), "photo_default.svg");
}

TEST_F(StudyPageTest, FetchedWordSoundIsDroppedWhileTheHardWordBookIsOpen) {
    auto backend = std::make_unique<RecordingSoundBackend>();
    // Ownership moves into the sound device below, so this plain pointer is kept to read the
    // recorded commands.
    RecordingSoundBackend* recorder = backend.get();
    context_.soundDevice.SetBackend(std::move(backend));
    // Nothing answers on port 1: the fetch fails and leaves its request pending.
    SetResourceServer("127.0.0.1:1");
    EXPECT_FALSE(context_.sounds.PlayWord("zebra"));
    // The failing fetch has to end before the server address is reset, or it could run against
    // another address.
    context_.sounds.WaitForFetches();
    SetResourceServer({});
    const SoundRequest pending = context_.sounds.pending();
    ASSERT_FALSE(pending.path.isEmpty());
    // Puts a file where the pending request expects its sound, so the signals below look like a
    // download that succeeded.
    QFile file(pending.path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ID3 sound");
    file.close();

    CSettingWnd book(context_.settings, context_.registry);  // the hard-word book's window class
    ASSERT_TRUE(book.Create(nullptr, "book"));
    book.ShowWindow();
    test::Pump(20);
    // The file is there and the request matches, but with the other window open no command may
    // reach the device.
    emit context_.sounds.soundFetched(pending);
    EXPECT_TRUE(recorder->Commands().isEmpty());

    book.Close(0);
    test::Pump(20);
    // The same signal now plays the sound. The old sound is stopped and closed first, because the
    // new file is opened under the same alias.
    emit context_.sounds.soundFetched(pending);
    EXPECT_EQ(recorder->Commands(),
              (QStringList{"stop MySong", "close MySong", "open " + pending.path + " alias MySong",
                           "play MySong"}));
}

TEST_F(StudyPageTest, HardWordButtonsAndHardWordMode) {
    EXPECT_TRUE(Visible("Addword"));
    EXPECT_FALSE(Visible("Removeword"));
    // The two buttons exclude each other: once the word is stored, the remove button takes the
    // place of the add button.
    Click("Addword");
    EXPECT_TRUE(Visible("Removeword"));
    EXPECT_TRUE(context_.hardWords.CheckDb(context_.hardWords.userFile, "apple"));
    Click("NextG");
    // The next card's word may still be on its way from the worker that reads ahead.
    ASSERT_TRUE(test::PumpUntil([this] { return session().CurrentWord() == "banana"; }))
        << session().CurrentWord().toStdString();
    bool handled = false;
    // Ctrl and the equals key do the same as the add button, for the word now on the card.
    frame_.HandleMessage(msg::kHotKey, 1, Qt::Key_Equal | int(Qt::ControlModifier), handled);
    EXPECT_TRUE(context_.hardWords.CheckDb(context_.hardWords.userFile, "banana"));
    EXPECT_TRUE(Visible("Removeword"));

    CStudyPage& page = frame_.StudyPage();
    int asked = 0;
    // Stands in for the question asked after the last hard word. The answer 0 declines the
    // restart.
    page.askRestartHardWords = [&asked] {
        ++asked;
        return 0;
    };
    // The hard-word list now holds two words, apple and banana, both added above.
    page.StartHardWordStudy();
    EXPECT_TRUE(session().hardWordMode);
    EXPECT_EQ(frame_.GetControlText("UnitName"), "生词本");
    EXPECT_TRUE(Visible("returnS"));
    EXPECT_FALSE(Visible("chsbook"));
    EXPECT_FALSE(Visible("Addword"));
    EXPECT_FALSE(Visible("LastD"));
    Click("NextG");
    EXPECT_EQ(session().current, 2);
    EXPECT_TRUE(Visible("NextG"));  // no "StudyOk" in hard-word mode
    EXPECT_FALSE(Visible("StudyOk"));
    // Going on from the last word asks once, and after the declined restart the card stays on word
    // 2.
    Click("NextG");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(session().current, 2);
    // Returns to the unit that was open before, with its five words.
    Click("returnS");
    EXPECT_FALSE(session().hardWordMode);
    EXPECT_EQ(session().wordCount, 5);
}

}  // namespace
}  // namespace vobi

namespace vobi {
namespace {

// Not part of the suite: saves a picture of every step and of the unit-finished dialog to
// $VOBI_STUDY_SHOTS for a look at the layout (run with --gtest_also_run_disabled_tests).
TEST_F(StudyPageTest, DISABLED_SavesScreenshotsOfEveryStep) {
    const QString folder = qEnvironmentVariable("VOBI_STUDY_SHOTS");
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    // Lays out and pumps events before grabbing, so the picture shows the new state. A failed save
    // ends the lambda but not the test.
    auto shot = [&](WindowImplBase& w, const QString& name) {
        w.GetManager().UpdateLayout();
        test::Pump(30);
        ASSERT_TRUE(w.GetHostWidget()->grab().save(folder + "/" + name + ".png"));
    };
    // Draws a picture for the first word and stores it where the page looks for it. OpenUnit then
    // reloads the card, which would otherwise keep its placeholder.
    const QString apple = CStudyPage::WordPicturePath("apple");
    QDir().mkpath(QFileInfo(apple).path());
    QImage image(440, 340, QImage::Format_RGB32);
    image.fill(QColor("#FFF4D9"));
    {
        // The inner block ends the painter before the image is saved, so all drawing is complete
        // by then.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor("#F25C54"));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(220, 190), 110, 100);
        p.setBrush(QColor("#6CC551"));
        p.drawEllipse(QRect(220, 50, 70, 36));
    }
    ASSERT_TRUE(image.save(apple));
    frame_.StudyPage().OpenUnit();
    shot(frame_, "step0");
    Click("NextMode");
    shot(frame_, "step1");
    Key(Qt::Key_A + (RightSlot() + 1) % 4);
    shot(frame_, "step1_wrong");
    // After a wrong choice the right one is still accepted, and four ticks then lead to step 2.
    Key(Qt::Key_A + RightSlot());
    shot(frame_, "step1_right");
    Tick(2, 4);
    shot(frame_, "step2");
    Click("NextMode");
    frame_.SetControlText("Swrite", "Apple");
    Click("SWriteOk");
    shot(frame_, "step3_wrong");
    frame_.SetControlText("Swrite", "apple");
    Click("SWriteOk");
    shot(frame_, "step3_right");
    Tick(3, 3);
    // The right spelling has moved the card to word 2, so three more clicks reach word 5, the
    // last.
    for (int i = 0; i < 3; ++i) {
        Click("NextG");
    }
    shot(frame_, "last_word");
    bool answered = false;
    // Set up before the click below, because the dialog may already be running when the click
    // returns.
    OnStudyOk([&](CStudyOk& dlg) {
        shot(dlg, "studyok");
        test::ClickControl(dlg, "btnClose");
        answered = true;
    });
    Click("StudyOk");
    ASSERT_TRUE(test::PumpUntil([&] { return answered; }, 5000));
    // This test adds no hard words, so the picture shows the mode with an empty list.
    frame_.StudyPage().StartHardWordStudy();
    shot(frame_, "hard_words_empty");
    Click("returnS");
    Click("NextD");
    Click("NextD");
    shot(frame_, "empty_unit");
}

}  // namespace
}  // namespace vobi
