#pragma once

#include "account/service_request.h"
#include "learning/card_flow.h"
#include "learning/study_content.h"
#include "learning/study_session.h"
#include "learning/unit_completion.h"
#include "media/picture_preload.h"
#include "shell/app_context.h"
#include "shell/page.h"
#include "shell/page_controls.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vobi {

class WindowImplBase;
class CListUI;
class CControlUI;
class CContainerUI;

// The study tab ("tabXue", layout "Study.xml") of the main window: the session of a unit or
// of the hard-word book, the card of the current word with its four steps, and the hand-over
// to the unit-finished dialog. The main window routes the page's clicks, list selections,
// option changes, keys, timers 2 and 3 and the picture-ready message here.
class CStudyPage : public CPage {
public:
    CStudyPage(WindowImplBase& window, AppContext& context);
    ~CStudyPage() override;
    CStudyPage(const CStudyPage&) = delete;
    CStudyPage& operator=(const CStudyPage&) = delete;

    // ---- hooks the program wires (each may stay empty: nothing happens then)
    std::function<void(const QString& word)> playWord;             // a new word on the card
    std::function<void(const QString& word)> playWordAmerican;     // "SsoundAn"
    std::function<void(const QString& word, int n)> playSentence;  // "LijuMp3"
    std::function<void(bool right)> playMark;                      // after every answer
    // Fetches a missing word picture; posts message 1035 to the main window when done.
    std::function<void(const QString& word)> ensureWordImage;
    std::function<void(const QString& text)> showNotice;  // desktop notice
    // The unit's study reward; runs on a worker, the unit finishes with its answer.
    RewardRequest requestReward;
    std::function<void()> openWriteTest;  // the dialog's "Test"
    // The unit-finished dialog; the default shows CStudyOk modally. Returns its result.
    std::function<int(const StudyOkInput& input, const FinishedUnit& unit)> runStudyOk;
    // The hard-word end question (message kind 7, "StudyHardWordOk"); 1 for Yes.
    std::function<int()> askRestartHardWords;

    // ---- entries
    // The tab was selected (or the book chooser returned with a choice): open the unit.
    void Enter() override;
    void OpenUnit();
    void StartHardWordStudy();
    void StudyNotMastered();
    void FinishUnit();

    // ---- routed events
    QStringList ClickNames() const override;
    void Click(const QString& name) override;
    void ItemSelect(const QString& list, int index) override;
    void Action(const QString& name);                  // the page's buttons
    void ListSelect(int index);                        // "itemselect" of "Wordlist"
    void OptionChanged(const QString& name) override;  // "selectchanged" on the page
    bool Key(int key, bool editing) override;          // true: consumed
    void Timer(int id) override;                       // timers 2 and 3
    void ReloadWordPicture();                          // message 1035
    void HardWordHotKey();                             // Ctrl+=
    void PlaySentence();
    void PlayWordAmerican();

    const StudySession& session() const { return session_; }
    const StudyCard& card() const { return card_; }
    // The picture file the card shows ("" before the first card).
    const QString& pictureFile() const { return pictureFile_; }
    // The page's facts for the automation interface ("study" of {"cmd":"state"}).
    QJsonObject AutomationState() const;
    // Where the picture of a word lies: data folder/image/<letter>/<name>.png.
    static QString WordPicturePath(const QString& word);

private:
    void NextWord(bool byNavigation);
    void PreviousWord(bool byNavigation);
    void MoveUnit(int delta);
    struct RewardAnswer;
    // The unit-finished step after the reward request (answer null when none was sent).
    void CompleteUnit(const RewardAnswer* answer);
    void SetRewardWait(bool waiting);
    void DropRewardWait();
    void RunStep(const SessionStep& step);
    void ShowCurrentWord(const SessionStep& step);
    void DrawCard(bool rebuildList);
    void DrawHardCard(bool rebuildList);
    void DrawEmptyCard();
    void ApplyUpdate(const CardUpdate& update);
    void ApplyMode();
    void ShowOptions();
    void ShowWordAndMeaning();
    void ShowPhonetic();
    void ShowSentence();
    void ShowWordPicture();
    void SetPicture(const QString& file);
    void RefreshHardButtons();
    void ToggleHardWord();
    void ClearSpelling();
    void CloseSpellingEdit();
    void CheckSpellingNow();
    void RebuildWordList();
    void UpdateListTexts(int previousIndex);
    void ApplyButtons();
    void ShowTitle();
    void TintOptions(std::optional<bool> right);  // nullopt: the colours before an answer
    CListUI* WordList() const;
    CControlUI* Find(const QString& name) const;
    template <typename T>
    T* Find(const QString& name) const {
        return dynamic_cast<T*>(Find(name));
    }
    void Show(const QString& name, bool visible);
    void Enable(const QString& name, bool enabled);
    void SetText(const QString& name, const QString& text);
    QString GetText(const QString& name) const;
    bool IsEnabled(const QString& name) const;
    void Check(const QString& name);
    void Focus(const QString& name);
    int BookId() const;

    WindowImplBase& window_;
    AppContext& context_;
    StudySession session_;
    // Declared before card_, which reads from it.
    UnitContentCache unit_;
    StudyCard card_;
    CurrentWord record_;  // what the card shows of the current word
    QString pictureFile_;
    bool opened_ = false;
    ServiceRequest reward_;                         // the reward request while it waits
    PageControls tree_;                             // the page's controls by name
    mutable QHash<QString, CControlUI*> controls_;  // found by Find
    PicturePreloader pictures_;                     // the next word's picture
};

}  // namespace vobi
