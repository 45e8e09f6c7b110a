// Windows: notifications, modal runs, timers, posted messages, lists, edit boxes and the
// skin package.

#include "ui_test_support.h"

#include "tests/support/temp_folder.h"
#include "ui/ui.h"

#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <zip.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace vobi {
namespace {

// Drives windows through Qt events and checks what reaches their code, then checks how the skin
// package finds and refuses files. The fixture writes this layout to an override folder, TestWnd
// builds its controls from it and records notifications, messages and keys, and the tests compare
// those records. Timers, posted messages and paints need the event loop, so the tests pump it or
// run a modal window. The SkinPackage instance is shared by all the tests, so those that open
// another package or set a folder put the built skin back at their end.
const char* kTestLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="360,260" caption="0,0,0,30">
  <Include source="common.xml"/>
  <VerticalLayout bkcolor="#FFFFFF">
    <HorizontalLayout height="30"><Label name="title" text="测试"/><Button name="btnClose" width="30"/></HorizontalLayout>
    <HorizontalLayout height="34">
      <Button name="go" text="Go" width="80"/>
      <Option name="optA" group="g" text="A" width="60" selected="true"/>
      <Option name="optB" group="g" text="B" width="60"/>
      <CheckBox name="chk" text="C" width="60"/>
      <Button name="hidden" visible="false" width="40"/>
      <Button name="off" enabled="false" width="40"/>
    </HorizontalLayout>
    <Edit name="edit" height="34" text="old"/>
    <List name="list" height="100" itemheight="30"/>
    <Label name="late" height="20" visible="false" text="late"/>
  </VerticalLayout>
</Window>)";

// A window that records what it receives.
class TestWnd : public WindowImplBase {
public:
    // Taken from a field so that one class can play several windows; the tests that change it do
    // so before Create.
    QString GetWindowClassName() const override { return className; }
    QString GetSkinFile() const override { return QStringLiteral("test_window.xml"); }
    void Notify(TNotifyUI& msg) override {
        // The early return skips the note, the test's handler and the base class, so the exact
        // note lists below hold no focus entries.
        if (msg.sType == u"setfocus") {
            return;
        }
        // A note is type:sender, such as "click:go", with nothing after the colon when there is no
        // sender. For itemselect the new and the previous index follow: "itemselect:list:1:-1"
        // means row 1 was chosen when none was before.
        notes << msg.sType + u':' + (msg.pSender ? msg.pSender->GetName() : QString()) +
                     (msg.sType == u"itemselect"
                          ? QStringLiteral(":%1:%2").arg(msg.wParam).arg(msg.lParam)
                          : QString());
        if (onNotify) {
            onNotify(msg);
        }
        // Still uses this object after onNotify has returned, even if that handler closed the
        // window, so deletion has to wait until the whole call is over.
        WindowImplBase::Notify(msg);
    }
    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                bool& handled) override {
        // Timers are tested first, then everything from msg::kUser up, so a test message is
        // recorded only if its number is at least msg::kUser.
        if (message == msg::kTimer) {
            timerTicks[static_cast<int>(wParam)]++;
            handled = true;
        } else if (message >= msg::kUser) {
            messages.push_back({message, wParam});
            // Combined with the old value, so one message on a wrong thread keeps the flag false
            // for good.
            onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
            handled = true;
        } else if (message == msg::kKeyDown) {
            keys << static_cast<int>(wParam);
            // Read while the key is being handled, because the focus may have moved by the time
            // the test looks.
            focusClassAtKey = FocusedWindowClassName();
        }
        // Runs after the recording and may itself run a modal window; the base class is called
        // only once it returns.
        if (onMessage) {
            onMessage(message, wParam);
        }
        return WindowImplBase::HandleMessage(message, wParam, lParam, handled);
    }
    QString className = QStringLiteral("TestWnd");
    QStringList notes;
    std::map<int, int> timerTicks;
    std::vector<std::pair<unsigned, std::uintptr_t>> messages;
    bool onUiThread = true;
    QList<int> keys;
    QString focusClassAtKey;
    std::function<void(TNotifyUI&)> onNotify;
    std::function<void(unsigned, std::uintptr_t)> onMessage;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first: UseBuiltSkin clears the override folder, so the other order would lose
        // the test layout.
        test::UseBuiltSkin();
        folder_.write(QStringLiteral("test_window.xml"), kTestLayout);
        SkinPackage::Instance().SetOverrideFolder(folder_.path());
    }
    // Runs before folder_ is destroyed, so the shared instance does not keep the path of a folder
    // that belonged to this test.
    void TearDown() override { SkinPackage::Instance().SetOverrideFolder(QString()); }
    test::TempFolder folder_;
};

TEST_F(WindowTest, CreateBuildsTheLayoutAndSendsWindowInit) {
    TestWnd w;
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("Test"), WindowStyle::Dialog));
    // value(0) gives an empty string for an empty list, so a missing notification fails the check
    // instead of reading out of range.
    EXPECT_EQ(w.notes.value(0), QStringLiteral("windowinit:"));
    EXPECT_EQ(w.GetHostWidget()->size(), QSize(360, 260));
    EXPECT_EQ(w.GetControlText(QStringLiteral("title")), QStringLiteral("测试"));
    EXPECT_EQ(WindowImplBase::FindWindowByClass(QStringLiteral("TestWnd")), &w);
    // No events are pumped after this, so Close itself must take the window out of the class
    // lookup. The result stays readable because the object is still on the stack.
    w.Close(3);
    EXPECT_EQ(WindowImplBase::FindWindowByClass(QStringLiteral("TestWnd")), nullptr);
    EXPECT_EQ(w.GetResult(), 3);
}

TEST_F(WindowTest, ClicksNotifyInOrderAndGroupsKeepOneSelected) {
    TestWnd w;
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("Test")));
    w.ShowWindow();
    // Drops what creating and showing the window produced, so the list below holds the clicks
    // alone.
    w.notes.clear();
    test::ClickControl(w, QStringLiteral("go"));
    test::ClickControl(w, QStringLiteral("optB"));
    test::ClickControl(w, QStringLiteral("chk"));
    test::ClickControl(w, QStringLiteral("chk"));
    test::ClickControl(w, QStringLiteral("hidden"));  // nothing: hidden controls take no clicks
    test::ClickControl(w, QStringLiteral("off"));     // nothing: disabled
    // optA loses its selection when optB is clicked but sends no note of its own. The two clicks
    // on chk give two pairs of notes and leave it unchecked.
    EXPECT_EQ(w.notes, (QStringList{"click:go", "click:optB", "selectchanged:optB", "click:chk",
                                    "selectchanged:chk", "click:chk", "selectchanged:chk"}));
    EXPECT_FALSE(w.GetCheck(QStringLiteral("optA")));
    EXPECT_TRUE(w.GetCheck(QStringLiteral("optB")));
    EXPECT_FALSE(w.GetCheck(QStringLiteral("chk")));
}

TEST_F(WindowTest, ListSelectionNotifiesItemClickThenItemSelect) {
    TestWnd w;
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("Test")));
    w.ShowWindow();
    auto* list = w.FindControl<CListUI>(QStringLiteral("list"));
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 3; ++i) {
        auto* item = new CListLabelElementUI;
        item->SetName(QStringLiteral("item%1").arg(i));
        item->SetText(QStringLiteral("Unit %1").arg(i + 1));
        list->Add(item);
    }
    w.notes.clear();
    // The items were added after the window was shown; ClickControl updates the layout first, so
    // that item1 has a position to click.
    test::ClickControl(w, QStringLiteral("item1"));
    EXPECT_EQ(w.notes, (QStringList{"itemclick:item1", "itemselect:list:1:-1"}));
    EXPECT_EQ(list->GetCurSel(), 1);
    w.notes.clear();
    list->SelectItem(2);
    list->SelectItem(2);  // no change, no notification
    EXPECT_EQ(w.notes, (QStringList{"itemselect:list:2:1"}));
    // Removing items while handling their click is safe (deletion waits).
    w.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == u"itemclick") {
            list->RemoveAll();
        }
    };
    // The handler empties the list while the clicked item is still sending its notification, so
    // the sender must outlive the call although the count is already 0.
    test::ClickControl(w, QStringLiteral("item0"));
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetCurSel(), -1);
    // Gives deletions that were put off a chance to run while the list and its window still exist.
    test::Pump(20);
}

// A window that deletes itself once closed, as menus and notices do.
class SelfDeletingWnd : public TestWnd {
public:
    // The flag belongs to the test and must outlive the window, which writes to it from its
    // destructor.
    explicit SelfDeletingWnd(bool* deleted) : deleted_(deleted) {}
    ~SelfDeletingWnd() override { *deleted_ = true; }
    // Nothing may touch the object after this call, and it must have been made with new.
    void OnFinalMessage() override { delete this; }

private:
    bool* deleted_;
};

// A handler that closes its own window and then runs a modal window (a menu item opening a
// dialog): the closed window, its manager and the control that sent the notification must
// outlive the handler, whose callers still use them; the window goes right after.
TEST_F(WindowTest, AWindowClosedInsideItsOwnHandlerIsDeletedAfterTheHandlerReturns) {
    enum class From { Click, ListItem, Message, Key };
    // Each round uses a new window and new flags, and reaches the closing handler by a different
    // route.
    for (const From from : {From::Click, From::ListItem, From::Message, From::Key}) {
        SCOPED_TRACE(static_cast<int>(from));
        bool deleted = false;
        bool aliveDuringModal = false;
        auto* w = new SelfDeletingWnd(&deleted);
        ASSERT_TRUE(w->Create(nullptr, QStringLiteral("Menu"), WindowStyle::Popup));
        w->ShowWindow();
        auto* list = w->FindControl<CListUI>(QStringLiteral("list"));
        auto* item = new CListLabelElementUI;
        item->SetName(QStringLiteral("item"));
        list->Add(item);
        // An ASSERT inside a lambda leaves only the lambda. If the dialog cannot be made,
        // aliveDuringModal stays false and the check after the switch reports it.
        auto closeAndRunModal = [&]() {
            w->Close(1);
            TestWnd dialog;
            dialog.className = QStringLiteral("Dialog");
            ASSERT_TRUE(dialog.Create(nullptr, QStringLiteral("Dialog")));
            // Set before ShowModal, which blocks. The timer fires in the modal loop, notes whether
            // the closed window still exists, and ends the loop by closing the dialog.
            QTimer::singleShot(30, [&]() {
                aliveDuringModal = !deleted;
                dialog.Close(0);
            });
            dialog.ShowModal();
        };
        w->onNotify = [&](TNotifyUI& msg) {
            // The test on from lets only the route of this round close the window; the other
            // routes pass through without effect.
            if ((from == From::Click && msg.sType == u"click" && msg.pSender->GetName() == u"go") ||
                (from == From::ListItem && msg.sType == u"itemclick")) {
                closeAndRunModal();
            }
        };
        w->onMessage = [&](unsigned m, std::uintptr_t wParam) {
            if ((from == From::Message && m == msg::kUser + 5) ||
                (from == From::Key && m == msg::kKeyDown && wParam == Qt::Key_F2)) {
                closeAndRunModal();
            }
        };
        switch (from) {
            case From::Click:
                test::ClickControl(*w, QStringLiteral("go"));
                break;
            case From::ListItem:
                test::ClickControl(*w, QStringLiteral("item"));
                break;
            case From::Message:
                w->PostMessage(msg::kUser + 5);
                // A posted message needs the event loop, while the clicks and the key are sent
                // directly and have been handled when their calls return.
                test::PumpUntil([&] { return aliveDuringModal; }, 2000);
                break;
            case From::Key: {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
                QApplication::sendEvent(w->GetHostWidget(), &key);
                break;
            }
        }
        EXPECT_TRUE(aliveDuringModal);
        // Deletion may come a little after the handler, so it is waited for. If it has already
        // happened, PumpUntil returns true at once.
        EXPECT_TRUE(test::PumpUntil([&] { return deleted; }, 2000));
    }
}

TEST_F(WindowTest, ModalRunsNestTwoDeep) {
    TestWnd outer;
    ASSERT_TRUE(outer.Create(nullptr, QStringLiteral("Outer"), WindowStyle::Frame));
    outer.ShowWindow();
    TestWnd middle;
    middle.className = QStringLiteral("Middle");
    ASSERT_TRUE(middle.Create(&outer, QStringLiteral("Middle")));
    QStringList order;
    int innerResult = -1;
    // The middle dialog opens an inner one from its own click handler.
    middle.onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == u"click" && msg.pSender->GetName() == u"go") {
            TestWnd inner;
            inner.className = QStringLiteral("Inner");
            inner.Create(&middle, QStringLiteral("Inner"));
            // Fires inside the inner modal loop, the moment at which both windows below must be
            // disabled.
            QTimer::singleShot(30, [&]() {
                order << QStringLiteral("inner running");
                EXPECT_FALSE(middle.GetHostWidget()->isEnabled());
                EXPECT_FALSE(outer.GetHostWidget()->isEnabled());
                inner.Close(7);
            });
            // Blocks inside the click handler until Close(7). Only then is the middle window
            // closed, so its own ShowModal cannot return before the inner one.
            innerResult = inner.ShowModal();
            order << QStringLiteral("inner returned");
            middle.Close(5);
        }
    };
    // Queued beforehand because ShowModal does not return until the window closes; the click has
    // to come from within its loop.
    QTimer::singleShot(30, [&]() {
        order << QStringLiteral("middle running");
        test::ClickControl(middle, QStringLiteral("go"));
    });
    const int result = middle.ShowModal();
    order << QStringLiteral("middle returned");
    EXPECT_EQ(result, 5);
    EXPECT_EQ(innerResult, 7);
    EXPECT_EQ(order, (QStringList{"middle running", "inner running", "inner returned",
                                  "middle returned"}));
    EXPECT_TRUE(outer.GetHostWidget()->isEnabled());
}

TEST_F(WindowTest, TimersFireByIdUntilKilled) {
    TestWnd w;
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("Test")));
    ASSERT_TRUE(w.SetTimer(2, 10));
    ASSERT_TRUE(w.SetTimer(3, 15));
    ASSERT_TRUE(test::PumpUntil([&] { return w.timerTicks[2] >= 3 && w.timerTicks[3] >= 2; }));
    EXPECT_TRUE(w.KillTimer(2));
    // The second call finds no timer with this id and reports that.
    EXPECT_FALSE(w.KillTimer(2));
    EXPECT_FALSE(w.HasTimer(2));
    // The next 60 ms would hold about six periods of the 10 ms timer, so a count that stays the
    // same shows that it stopped. Timer 3 goes on meanwhile.
    const int ticks = w.timerTicks[2];
    test::Pump(60);
    EXPECT_EQ(w.timerTicks[2], ticks);
    EXPECT_GT(w.timerTicks[3], 2);
    w.Close();
    const int after = w.timerTicks[3];
    test::Pump(60);
    EXPECT_EQ(w.timerTicks[3], after);  // a closed window's timers stop
}

TEST_F(WindowTest, MessagesPostedFromAnotherThreadArriveInOrderOnTheUiThread) {
    TestWnd w;
    w.className = QStringLiteral("VobiMainFrame");
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("Main"), WindowStyle::Frame));
    // The worker addresses the window by this number; after Close the same number must be refused.
    const int id = w.WindowId();
    std::atomic<int> posted{0};
    std::thread worker([&]() {
        for (int i = 0; i < 50; ++i) {
            if (WindowImplBase::PostMessageToClass(QStringLiteral("VobiMainFrame"), 1030, i)) {
                ++posted;
            }
        }
        if (WindowImplBase::PostMessageTo(id, 1035, 99)) {
            ++posted;
        }
        // Nobody of this class: refused, not lost somewhere.
        EXPECT_FALSE(WindowImplBase::PostMessageToClass(QStringLiteral("NoSuchFrame"), 1030));
    });
    // Joining before pumping works only because posting does not wait for the UI thread. All 51
    // messages, 50 by class and one by id, are then still to be delivered.
    worker.join();
    EXPECT_EQ(posted, 51);
    ASSERT_TRUE(test::PumpUntil([&] { return w.messages.size() == 51; }));
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(w.messages[static_cast<size_t>(i)],
                  (std::pair<unsigned, std::uintptr_t>(1030, i)));
    }
    EXPECT_EQ(w.messages.back(), (std::pair<unsigned, std::uintptr_t>(1035, 99)));
    EXPECT_TRUE(w.onUiThread);
    // SendMessage from a worker waits for the UI thread.
    std::thread sender([&]() { w.SendMessage(1029, 1); });
    ASSERT_TRUE(test::PumpUntil([&] { return w.messages.size() == 52; }));
    sender.join();
    w.Close();
    EXPECT_FALSE(WindowImplBase::PostMessageTo(id, 1030));
}

TEST_F(WindowTest, EditBoxOpensANativeEditWindowWhileEditing) {
    TestWnd w;
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("Test")));
    w.ShowWindow();
    auto* edit = w.FindControl<CEditUI>(QStringLiteral("edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetNativeEdit(), nullptr);
    w.notes.clear();
    test::ClickControl(w, QStringLiteral("edit"));
    // This widget exists only during editing, so the pointer must not be used after the click on
    // the title below.
    QLineEdit* native = edit->GetNativeEdit();
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->objectName(), QStringLiteral("EditWnd"));
    EXPECT_EQ(FocusedWindowClassName(), QStringLiteral("EditWnd"));
    // Selects "old", so the typed character replaces it rather than being added to it.
    native->selectAll();
    // The key code is 0 because the character is carried by the event's text.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("苹"));
    QApplication::sendEvent(native, &key);
    EXPECT_EQ(edit->GetText(), QStringLiteral("苹"));
    // The window's key filter sees keys typed into the edit box.
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    // Sent to the edit box, not to the host, yet the window has to record it.
    QApplication::sendEvent(native, &left);
    EXPECT_TRUE(w.keys.contains(Qt::Key_Left));
    EXPECT_EQ(w.focusClassAtKey, QStringLiteral("EditWnd"));
    // A click elsewhere ends editing.
    test::ClickControl(w, QStringLiteral("title"));
    EXPECT_EQ(edit->GetNativeEdit(), nullptr);
    EXPECT_EQ(edit->GetText(), QStringLiteral("苹"));
    EXPECT_TRUE(w.notes.contains(QStringLiteral("textchanged:edit")));
    EXPECT_TRUE(w.notes.contains(QStringLiteral("killfocus:edit")));
    EXPECT_NE(FocusedWindowClassName(), QStringLiteral("EditWnd"));
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // A filter sees the event before the widget does, so the count rises before the painting
    // itself. Returning false lets the widget go on to paint.
    bool eventFilter(QObject* /*watched*/, QEvent* e) override {
        paints += e->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

TEST_F(WindowTest, FocusComingAndGoingDoesNotRepaintTheWindow) {
    TestWnd w;
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("Test")));
    w.ShowWindow();
    test::Pump(100);  // shown, painted, activated
    QWidget* host = w.GetHostWidget();
    PaintCounter counter;
    host->installEventFilter(&counter);
    // The focus events are made by hand, so the result does not hang on whether the desktop really
    // moves the focus.
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(host, &in);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(host, &out);
    test::Pump(100);
    EXPECT_EQ(counter.paints, 0);
    // A change of what it shows still repaints it.
    w.SetControlText(QStringLiteral("title"), QStringLiteral("新"));
    EXPECT_TRUE(test::PumpUntil([&] { return counter.paints > 0; }));
    host->removeEventFilter(&counter);
}

TEST_F(WindowTest, AShownWindowIsPaintedOnce) {
    TestWnd w;
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("Test")));
    QWidget* host = w.GetHostWidget();
    PaintCounter counter;
    // Installed before ShowWindow so that the first paint is counted too.
    host->installEventFilter(&counter);
    w.ShowWindow();
    // A fixed wait, not PumpUntil, because a second paint that should not come must be given time
    // to show up.
    test::Pump(150);
    // The first paint lays the window out and paints that layout: no second paint follows.
    EXPECT_EQ(counter.paints, 1);
    // A new size lays it out again and paints it.
    host->resize(host->width() + 20, host->height());
    EXPECT_TRUE(test::PumpUntil([&] { return counter.paints > 1; }));
    host->removeEventFilter(&counter);
}

// Work after the first paint runs once, after that paint and not inside it; work asked for
// later, once the window has been painted, runs after the events in hand.
TEST_F(WindowTest, WorkAfterTheFirstPaintRunsOnceAfterIt) {
    TestWnd w;
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("Test")));
    PaintCounter counter;
    w.GetHostWidget()->installEventFilter(&counter);
    std::vector<int> paintsSeen;
    w.AfterFirstPaint([&] { paintsSeen.push_back(counter.paints); });
    test::Pump(50);
    EXPECT_TRUE(paintsSeen.empty());  // not shown, not painted
    w.ShowWindow();
    ASSERT_TRUE(test::PumpUntil([&] { return !paintsSeen.empty(); }));
    // One entry with the value 1 means that the work ran once, when exactly one paint had been
    // counted.
    EXPECT_EQ(paintsSeen, std::vector<int>{1});
    w.SetControlText(QStringLiteral("title"), QStringLiteral("新"));
    EXPECT_TRUE(test::PumpUntil([&] { return counter.paints > 1; }));
    // The -1 cannot be a paint count, so this entry is easy to tell from the first one.
    w.AfterFirstPaint([&] { paintsSeen.push_back(-1); });
    EXPECT_TRUE(test::PumpUntil([&] { return paintsSeen.size() == 2; }));
    EXPECT_EQ(paintsSeen.back(), -1);
    // Leaves time for either piece of work to run again, which would make the size exceed 2.
    test::Pump(50);
    EXPECT_EQ(paintsSeen.size(), 2u);
    w.GetHostWidget()->removeEventFilter(&counter);
}

TEST_F(WindowTest, EscapeClosesADialogWithResultZero) {
    TestWnd w;
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("Test")));
    // The key is sent from within the modal loop. The window has to close on it, or ShowModal
    // would not return.
    QTimer::singleShot(20, [&]() {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w.GetHostWidget(), &esc);
    });
    EXPECT_EQ(w.ShowModal(), 0);
}

TEST_F(WindowTest, PaintsAtDevicePixelRatioTwo) {
    TestWnd w;
    ASSERT_TRUE(w.Create(nullptr, QStringLiteral("Test")));
    // The window is 360 by 260, so the image is 720 by 520 pixels and (719, 519) is its last one.
    // With the ratio set to 2, Paint still gets the logical size.
    QImage image(w.GetHostWidget()->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // Black under a white layout makes any part left unpainted visible.
    image.fill(Qt::black);
    QPainter p(&image);
    w.GetManager().Paint(p, QRect(QPoint(0, 0), w.GetHostWidget()->size()));
    p.end();
    // The white background fills the whole doubled image.
    EXPECT_EQ(image.pixelColor(719, 519), QColor(Qt::white));
}

TEST(SkinPackageTest, MissingFilesOverrideFolderAndUnsafeNames) {
    test::UseBuiltSkin();
    SkinPackage& skin = SkinPackage::Instance();
    // Starts as true, so the check proves that ReadFile sets it to false for a missing file.
    bool found = true;
    EXPECT_TRUE(skin.ReadFile(QStringLiteral("no_such_layout.xml"), &found).isEmpty());
    EXPECT_FALSE(found);
    CDialogBuilder builder;
    EXPECT_EQ(builder.Create(QStringLiteral("no_such_layout.xml")), nullptr);
    EXPECT_TRUE(builder.GetLastError().contains(QStringLiteral("not found")));

    const QByteArray packed = skin.ReadFile(QStringLiteral("dlg_message.xml"), &found);
    ASSERT_TRUE(found);
    EXPECT_TRUE(packed.contains("btnSure"));
    EXPECT_FALSE(skin.Image(QStringLiteral("mascot.png"), 2).isNull());  // from mascot.svg

    test::TempFolder over;
    over.write(QStringLiteral("dlg_message.xml"), "<Window/>");
    skin.SetOverrideFolder(over.path());
    EXPECT_EQ(skin.ReadFile(QStringLiteral("dlg_message.xml"), &found), QByteArray("<Window/>"));
    EXPECT_TRUE(
        skin.ReadFile(QStringLiteral("common.xml"), &found).contains("Font"));  // still packed
    // The file exists in both the package and the folder, but a name that leads out of the folder
    // must not be found.
    EXPECT_TRUE(skin.ReadFile(QStringLiteral("../dlg_message.xml"), &found).isEmpty());
    EXPECT_FALSE(found);
    skin.SetOverrideFolder(QString());

    // A package that cannot be opened: loose files next to where it should be still work.
    test::TempFolder loose;
    loose.write(QStringLiteral("only_loose.xml"), "<Window/>");
    // Open fails, yet the folder of the given path is then searched for loose files. The entries
    // of the package opened earlier are gone, as the dlg_message.xml check shows.
    EXPECT_FALSE(skin.Open(loose.file(QStringLiteral("default.skin"))));
    EXPECT_TRUE(skin.Contains(QStringLiteral("only_loose.xml")));
    EXPECT_FALSE(skin.Contains(QStringLiteral("dlg_message.xml")));
    test::UseBuiltSkin();
}

TEST(SkinPackageTest, DamagedPackagesDoNotOpen) {
    QFile built(test::BuiltSkinPackage());
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    const QByteArray whole = built.readAll();
    test::TempFolder folder;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"truncated", whole.left(whole.size() / 2)},
                 {"not a zip", QByteArray("<Window/>")},
                 {"empty", QByteArray()}};
    // A zip file keeps its central directory at the end, so the first half alone has lost it. The
    // row's name is also its subfolder, which keeps the three files apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.write(QString::fromUtf8(c.name) + "/default.skin", c.bytes);
        EXPECT_FALSE(SkinPackage::Instance().Open(path));
        // A failed Open must leave no package open, not even one that was open before.
        EXPECT_FALSE(SkinPackage::Instance().IsOpen());
    }
    test::UseBuiltSkin();
}

// Names are found exactly first, then without regard to ASCII case (the first such entry);
// an entry whose bytes no longer match its CRC is not read.
TEST(SkinPackageTest, NameLookupAndDamagedEntries) {
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("default.skin"));
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(z, nullptr);
    const std::pair<const char*, const char*> entries[] = {
        {"Layout.xml", "<A/>"}, {"layout.XML", "<B/>"}, {"stored.xml", "<PAYLOAD TO BREAK/>"}};
    for (const auto& [name, text] : entries) {
        // The last argument 0 tells libzip not to free the buffer. It reads the text only at
        // zip_close, so the text must live until then, as string literals do.
        zip_source_t* s = zip_source_buffer(z, text, strlen(text), 0);
        const zip_int64_t index = zip_file_add(z, name, s, 0);
        // Stored without compression, so the text stands in the file byte for byte and can be
        // found and changed below.
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(z), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Exactly one match ensures that the change hits this entry's data and nothing else.
    ASSERT_EQ(bytes.count("PAYLOAD TO BREAK"), 1);
    // Only the case of one letter changes. The length stays the same, so the offsets in the
    // archive still fit and only the CRC is wrong.
    bytes.replace("PAYLOAD TO BREAK", "PAYLOAD TO BREAk");
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    SkinPackage& skin = SkinPackage::Instance();
    skin.SetOverrideFolder(QString());
    ASSERT_TRUE(skin.Open(path));
    // LAYOUT.xml matches neither entry exactly, so the first one that matches without case wins
    // and gives <A/>. A name without its extension finds nothing.
    const struct {
        const char* name;
        const char* text;  // nullptr: not found
    } cases[] = {{"Layout.xml", "<A/>"},
                 {"layout.XML", "<B/>"},
                 {"LAYOUT.xml", "<A/>"},
                 {"layout", nullptr},
                 {"stored.xml", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool found = false;
        const QByteArray read = skin.ReadFile(QString::fromUtf8(c.name), &found);
        EXPECT_EQ(found, c.text != nullptr);
        EXPECT_EQ(read, QByteArray(c.text ? c.text : ""));
    }
    test::UseBuiltSkin();
}

TEST(BrokenLayout, MakesNoWindow) {
    test::UseBuiltSkin();
    test::TempFolder over;
    SkinPackage::Instance().SetOverrideFolder(over.path());
    const struct {
        const char* name;
        QByteArray layout;  // empty: no file
        const char* error;
    } cases[] = {{"missing", QByteArray(), "not found"},
                 {"malformed", "<Window><VerticalLayout></Window>", "test_window.xml: line"},
                 {"no controls", "<Window size=\"300,200\"/>", "test_window.xml"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the file of the row before, so that a row with an empty layout really has none.
        QFile::remove(over.file(QStringLiteral("test_window.xml")));
        if (!c.layout.isEmpty()) {
            over.write(QStringLiteral("test_window.xml"), c.layout);
        }
        // Without this, a layout kept from an earlier row could be used instead of the file just
        // written.
        SkinPackage::Instance().ClearCaches();
        // The count is compared with itself, not with zero, so windows that already exist do not
        // matter; a failed Create must not add one.
        const int before = static_cast<int>(WindowImplBase::AllWindows().size());
        TestWnd w;
        EXPECT_FALSE(w.Create(nullptr, QStringLiteral("Broken")));
        EXPECT_TRUE(w.LayoutError().contains(QString::fromUtf8(c.error)))
            << w.LayoutError().toStdString();
        EXPECT_EQ(w.GetHostWidget(), nullptr);
        EXPECT_EQ(static_cast<int>(WindowImplBase::AllWindows().size()), before);
        EXPECT_EQ(w.ShowModal(), -1);  // nothing to show, nothing to wait for
    }
    test::UseBuiltSkin();
}

}  // namespace
}  // namespace vobi
