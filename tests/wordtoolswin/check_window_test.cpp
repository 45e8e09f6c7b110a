// The word details window: the "looking" panel until the first tick, the entry, the
// sentences with the highlighted word, and an unknown word.

#include "wordtools/windows/check_wnd.h"

#include "tests/ui/ui_test_support.h"
#include "tests/wordtoolswin/word_windows_fixture.h"
#include "ui/list.h"

#include <QElapsedTimer>

namespace vobi {
namespace {

using CheckWindow = test::WordWindowTest;

// Two things must both happen before the entry appears: the worker finishes, which clears busy(),
// and the tick comes, which clears looking(). The test waits for them one after the other.
TEST_F(CheckWindow, LooksUpOnAWorkerAndShowsTheEntryAtTheFirstTick) {
    CCheckWnd check(dictionary_, sounds_, sentenceSounds_);
    check.SetWord(QStringLiteral("CAT"));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(check.Create(nullptr, QString()));
    check.ShowWindow(true);
    EXPECT_TRUE(check.looking());
    EXPECT_FALSE(check.IsControlVisible(QStringLiteral("CheckReturn")));
    EXPECT_EQ(check.GetControlText(QStringLiteral("WindowTitle")), QStringLiteral("单词详情"));
    // The look-up ends long before the tick; the panel stays until then.
    ASSERT_TRUE(test::PumpUntil([&] { return !check.busy(); }, 3000));
    // Checked only while the tick is surely still to come. On a slow machine the wait above may
    // have lasted past it, and the panel may rightly be gone.
    if (clock.elapsed() < 400) {
        EXPECT_TRUE(check.looking());
    }
    ASSERT_TRUE(test::PumpUntil([&] { return !check.looking(); }, 3000));
    // The clock started before the window was created; 50 ms are allowed for a timer that fires a
    // little early.
    EXPECT_GE(clock.elapsed(), CCheckWnd::kLookIntervalMs - 50);
    EXPECT_TRUE(check.IsControlVisible(QStringLiteral("CheckReturn")));
    EXPECT_TRUE(check.IsControlVisible(QStringLiteral("lijuOk")));
    EXPECT_FALSE(check.IsControlVisible(QStringLiteral("nofind")));
    // The word was set as "CAT" but is shown as "cat".
    EXPECT_EQ(check.GetControlText(QStringLiteral("Cword")), QStringLiteral("cat"));
    EXPECT_EQ(check.GetControlText(QStringLiteral("CyinbiaoAn")), QStringLiteral("美 [kæt]"));
    EXPECT_TRUE(check.IsControlVisible(QStringLiteral("CBtnEn")));
    EXPECT_TRUE(check.IsControlVisible(QStringLiteral("CBtnAn")));
    // The American phonetic and its button follow the British one.
    check.GetManager().UpdateLayout();
    const QRect en = check.FindControl(QStringLiteral("CBtnEn"))->GetPos();
    const QRect an = check.FindControl(QStringLiteral("CyinbiaoAn"))->GetPos();
    // QRect::right() is the last pixel inside, so + 1 gives the first one outside and 10 is the
    // gap. A button at 100 with width 20 has right() 119, which puts the phonetic at 130.
    EXPECT_EQ(an.left(), en.right() + 1 + 10);
    EXPECT_EQ(check.FindControl(QStringLiteral("Cwordex"))->GetFixedWidth(),
              check.FindControl(QStringLiteral("Cword"))->GetFixedWidth());

    auto* list = check.FindControl<CListUI>(QStringLiteral("CheckLijulist"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2);
    auto row = [&](int i, const char* name) {
        return list->GetItemAt(i)->AsContainer()->FindSubControlByName(QString::fromLatin1(name));
    };
    // The highlight covers the whole piece that begins with the word, full stop included. "bobcat"
    // holds the word only inside, so the next row stays plain.
    EXPECT_EQ(row(0, "CLijuEn")->GetText(), QStringLiteral("I have two {c #ff0000}cats.{/c}"));
    EXPECT_EQ(row(1, "CLijuEn")->GetText(), QStringLiteral("The bobcat runs."));
    // Each row shows exactly one of the two controls, CLijuMp3 or CLijuNo.
    EXPECT_TRUE(row(0, "CLijuMp3")->IsOwnVisible());
    EXPECT_FALSE(row(0, "CLijuNo")->IsOwnVisible());
    EXPECT_FALSE(row(1, "CLijuMp3")->IsOwnVisible());
    EXPECT_TRUE(row(1, "CLijuNo")->IsOwnVisible());
    EXPECT_EQ(row(1, "CLijuCn")->GetText(), QStringLiteral("山猫在跑。"));

    EXPECT_EQ(check.found(), true);
    check.Close(0);
}

TEST_F(CheckWindow, MeaningSensesGoOnLinesAndUnknownWordsShowNofind) {
    {
        // The block destroys this window before the next one is made.
        CCheckWnd check(dictionary_, sounds_, sentenceSounds_);
        check.SetWord(QStringLiteral("apple"));
        ASSERT_TRUE(check.Create(nullptr, QString()));
        check.ShowWindow(true);
        ASSERT_TRUE(test::PumpUntil([&] { return !check.looking(); }, 3000));
        EXPECT_EQ(check.GetControlText(QStringLiteral("jieshi")),
                  QStringLiteral("{f 3}n. 苹果\nn. 苹果树{/f}"));
        // An entry without sentences leaves the list empty.
        EXPECT_EQ(check.FindControl<CListUI>(QStringLiteral("CheckLijulist"))->GetCount(), 0);
    }
    CCheckWnd check(dictionary_, sounds_, sentenceSounds_);
    check.SetWord(QStringLiteral("zebra"));
    ASSERT_TRUE(check.Create(nullptr, QString()));
    check.ShowWindow(true);
    // looking() ends for an unknown word too, so the same wait serves both outcomes.
    ASSERT_TRUE(test::PumpUntil([&] { return !check.looking(); }, 3000));
    EXPECT_TRUE(check.IsControlVisible(QStringLiteral("nofind")));
    EXPECT_FALSE(check.IsControlVisible(QStringLiteral("CBtnEn")));
    EXPECT_FALSE(check.found());
}

}  // namespace
}  // namespace vobi
