#pragma once

// The word details window: the word, its British and American phonetics with sound
// buttons, its meaning and its example sentences. The word is looked up on a worker while
// the "looking" panel shows; timer 1 (500 ms) shows the result once the worker is done.

#include "ui/dialog_builder.h"
#include "ui/window.h"
#include "wordtools/example_sentences.h"

#include <QFutureWatcher>
#include <QList>
#include <QRect>
#include <QString>

#include <memory>

namespace vobi {

class DictionaryStore;
class SentenceSoundPlayer;
class SoundPlayer;

// What the worker finds for a word: the dictionary entry and its example sentences.
struct WordDetails {
    bool found = false;
    QString word;
    QString britishPhonetic;
    QString americanPhonetic;
    QString meaning;
    QList<ExampleSentence> sentences;
};
// Reads the entry (case-insensitive) and its sentences from the two databases. Safe on any
// thread: it uses no shared store.
WordDetails LoadWordDetails(const QString& word, const QString& dictionaryPath,
                            const QString& sentencesPath);

class CCheckWnd : public WindowImplBase {
public:
    CCheckWnd(DictionaryStore& dictionary, SoundPlayer& sounds,
              SentenceSoundPlayer& sentenceSounds);
    ~CCheckWnd() override;

    QString GetWindowClassName() const override { return QStringLiteral("CheckMainFrame"); }
    QString GetSkinFile() const override { return QStringLiteral("check.xml"); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                bool& handled) override;

    void SetWord(const QString& word) { wordText_ = word; }
    void SetMode(int mode) { mode_ = mode; }
    const QString& word() const { return wordText_; }
    bool busy() const { return busy_; }
    bool found() const { return details_.found; }
    // True while the "looking" panel shows (until the first tick after the look-up).
    bool looking() const;

    static constexpr int kLookTimer = 1;
    static constexpr int kLookIntervalMs = 500;

    // The pointer moved to `pt` (client coordinates): plays a pronunciation when it enters
    // one of the two buttons, once per entry.
    void PointerMoved(const QPoint& pt);

private:
    void StartLookUp();
    void ShowResult();
    void Display();
    void AddSentenceRow(const ExampleSentence& sentence);
    int PlaceLabel(const QString& label, const QString& sizer, const QString& text, int font, int x,
                   int top, int bottom);

    DictionaryStore& dictionary_;
    SoundPlayer& sounds_;
    SentenceSoundPlayer& sentenceSounds_;
    int mode_ = 2;
    bool busy_ = true;
    QString wordText_;
    WordDetails details_;
    bool overEn_ = false;
    bool overAn_ = false;
    CDialogBuilder rowBuilder_;
    std::unique_ptr<QFutureWatcher<WordDetails>> watcher_;
    std::unique_ptr<QObject> pointerFilter_;
};

// Shows the details of `word` modally over `parent` (the book hides itself meanwhile).
void RunWordLookup(WindowImplBase* parent, const QString& word, DictionaryStore& dictionary,
                   SoundPlayer& sounds, SentenceSoundPlayer& sentenceSounds);

}  // namespace vobi
