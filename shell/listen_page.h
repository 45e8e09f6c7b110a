#pragma once

#include "learning/listen_test.h"
#include "shell/app_context.h"
#include "shell/page.h"
#include "shell/page_controls.h"
#include "ui/dialog_builder.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

namespace vobi {

// The listening-test tab ("tabListen", layout "Listen.xml"): the child picks a unit and the
// word test (hear a word, choose or spell it) or the sentence test (hear a sentence, choose
// it in English or Chinese); every item of the unit is asked once in random order against a
// countdown (timer 13, 1000 ms; timer 14, 500 ms, is the pause after a right answer).
class CListenPage : public CPage {
public:
    static constexpr int kCountdownTimer = 13;
    static constexpr int kPauseTimer = 14;

    CListenPage(PageHost& host, AppContext& context);
    ~CListenPage() override;
    CListenPage(const CListenPage&) = delete;
    CListenPage& operator=(const CListenPage&) = delete;

    // ---- hooks (the defaults use the program context; tests replace them)
    std::function<bool(const QString& word)> playWord;                     // true: played at once
    std::function<bool(const QString& sentence, int unit)> playListening;  // true: played
    std::function<void(bool right)> playMark;
    std::function<int(const QString& text)> ask;  // Yes/No question: 1 for Yes
    // The voice-pack download window of the chosen book; true when it returned 1.
    std::function<bool(const QString& bookId, const QString& volume)> runVoicePack;

    // ---- routed events
    QStringList ClickNames() const override;
    void Enter() override;
    void Click(const QString& name) override;
    void OptionChanged(const QString& name) override;
    void ItemSelect(const QString& list, int index) override;
    bool Key(int key, bool editing) override;
    void Timer(int id) override;

    // ---- operations
    void EnterListening();
    void FillListenUnits();
    void ChooseListenUnit(int item);
    void BackToChoice();
    void StartListening(int kind);
    void NextListen();
    void EndListening();
    void RetestWrongListen();
    bool CheckListen();
    void EvaluateListen(bool right);

    const TestProgress& progress() const { return progress_; }
    int kind() const { return kind_; }
    int mode() const { return mode_; }
    const ListenQuestion& question() const { return question_; }
    const ListenItems& items() const { return items_; }
    // The item being asked: the word, or the sentence.
    QString CurrentItem() const;
    // The right answer: the word in spelling mode, else the right option's control name.
    QString RightAnswer() const;
    // The facts for the automation interface ("listen" of {"cmd":"state"}).
    QJsonObject AutomationState() const;

private:
    void RunListening();
    void LoadItems();
    void AskCurrent();
    void BuildListenQuestion();
    void ShowListenQuestion();
    void ShowOptionTexts();
    void ShowCounters();
    void HideAnswerControls();
    void ShowNoMaterial();
    void SelectUnitItem(int item);
    int SelectedUnitItem() const;
    int TestedUnit() const;
    int TestTime() const;
    QString OptionName(int slot) const;

    PageHost& host_;
    AppContext& context_;
    PageControls controls_;
    RandomIndex random_;
    CDialogBuilder itemBuilder_;
    QObject receiver_;  // the players' reports while the page lives

    int kind_ = kListenNone;
    int mode_ = -1;
    int unitItem_ = 0;
    QString title_;
    ListenItems items_;
    TestProgress progress_;
    ListenQuestion question_;
    bool empty_ = false;  // the unit has nothing to ask in the chosen test
};

}  // namespace vobi
