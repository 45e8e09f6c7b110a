#pragma once

#include "account/service_request.h"
#include "learning/unit_completion.h"
#include "learning/write_test.h"
#include "shell/app_context.h"
#include "shell/page.h"
#include "shell/page_controls.h"
#include "ui/dialog_builder.h"

#include <QFutureWatcher>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace vobi {

// The write-test tab ("tabWrite", layout "Write.xml" with the panels "WritePx.xml" and
// "WriteXz.xml"): a timed test over the words of a unit or of the hard-word book, one
// spelling or choice question at a time, with its result, reward and retest of the wrong
// words. Timers 11 (countdown, 1000 ms) and 12 (pause before the next question, 500 ms).
class CWritePage : public CPage {
public:
    // Timers of the main window used by the page.
    static constexpr int kCountdownTimer = 11;
    static constexpr int kPauseTimer = 12;
    // The sources of the test: the unit being studied, the hard-word book; unit k is k + 2.
    static constexpr int kStudiedUnit = 1;
    static constexpr int kHardWordBook = 2;

    CWritePage(PageHost& host, AppContext& context);
    ~CWritePage() override;
    CWritePage(const CWritePage&) = delete;
    CWritePage& operator=(const CWritePage&) = delete;

    // ---- hooks (the defaults use the program context; tests replace them)
    std::function<bool(const QString& word)> playWord;  // true when played at once
    std::function<void(bool right)> playMark;
    RewardRequest requestReward;                          // runs on a worker
    std::function<void(const QString& text)> showNotice;  // desktop notice
    std::function<void(const QString& address)> openUrl;
    std::function<int(const QString& text)> ask;                   // Yes/No question: 1 for Yes
    std::function<int()> runTestSettings;                          // 1 when a setting was stored
    std::function<void(const QStringList& words)> showWrongWords;  // "ckcw"
    std::function<void()> beep;

    // ---- routed events
    QStringList ClickNames() const override;
    void Enter() override;
    void Click(const QString& name) override;
    void OptionChanged(const QString& name) override;
    void ItemSelect(const QString& list, int index) override;
    bool Key(int key, bool editing) override;
    void Timer(int id) override;

    // ---- operations
    void FillSourceList();
    void ChooseSource(int item);
    void StartWriteTest();
    void NextQuestion();
    void EndWriteTest();
    void RetestWrong();
    void ToggleTestHardWord();
    void ShareResult(int service);  // 1 Sina, 2 QQ
    bool CheckAnswer();
    void EvaluateAnswer(bool right);

    // ---- state
    const TestProgress& progress() const { return progress_; }
    int source() const { return source_; }
    int questionType() const { return type_; }
    const QString& word() const { return word_; }
    int rightOption() const { return right_; }
    const std::array<QString, 4>& optionTexts() const { return optionTexts_; }
    bool rewardBusy() const { return reward_.Busy(); }
    // The control name of the right option ("XzXxA".."XzXxD").
    QString RightOptionName() const;
    // The words answered wrongly, in the order it happened.
    QStringList WrongWords() const;
    // The page's facts for the automation interface ("write" of {"cmd":"state"}).
    QJsonObject AutomationState() const;

private:
    void StartFromReset();
    void LoadTestWords();
    void PrepareQuestion();
    void ShowQuestion();
    void PrepareAnswerTexts();
    void HideAnswerControls();
    void ShowRemaining();
    void ShowCounters();
    void ShowEmptyTest();
    void ShowTestResult();
    void RequestTestReward();
    void SelectSourceItem(int item);
    int SelectedSourceItem() const;
    int TestedUnit() const;
    int TestTime() const;
    QString OptionMeaningOf(const QString& word);
    struct WordFacts {
        QString meaning;
        QString phonetic;
        bool hasBritish = false;
    };
    WordFacts FactsOf(const QString& word);
    // FactsOf's reads, on the given store.
    static WordFacts ReadFacts(DictionaryStore& dictionary, const QString& word, bool fromHardBook,
                               int bookId, const QString& bookFolder, bool americanPhonetic);
    // Reads the facts and option meanings of the test's words on a worker; a question
    // whose word it has not reached yet reads them itself (the same reads, the same result).
    void ReadAhead();

    PageHost& host_;
    AppContext& context_;
    PageControls controls_;
    RandomIndex random_;
    CDialogBuilder itemBuilder_;
    ServiceRequest reward_;

    int source_ = kStudiedUnit;
    int sourceItem_ = 0;  // the selected item of "Dylist"
    QString title_;
    int bookId_ = 0;
    QString volume_;
    int unit_ = 0;  // the unit being studied
    QStringList testWords_;
    QStringList hardList_;
    bool fromHardBook_ = false;
    bool retest_ = false;  // a test of the wrong words of the last one (earns no reward)
    TestProgress progress_;
    int type_ = kSpelling;
    // The current question.
    QString word_;
    QString meaning_;
    QString phonetic_;
    QString prompt_;
    int right_ = 0;
    std::array<QString, 4> optionTexts_;
    std::array<bool, 4> optionEnabled_{};
    // What the test read once per word.
    QHash<QString, WordFacts> facts_;
    QHash<QString, QString> optionMeanings_;
    // What the worker reads ahead for the test under way.
    struct ReadAheadResult {
        QHash<QString, WordFacts> facts;
        QHash<QString, QString> optionMeanings;
    };
    QFutureWatcher<ReadAheadResult>* readAhead_ = nullptr;  // the test's worker, if any
    QObject readAheadOwner_;  // last: gone first, so no result arrives at a dying page
};

}  // namespace vobi
