#pragma once

// The hard-word book window: the child's hard words with their American phonetic, first
// meaning and date; sounds, details (the lookup window), deletion, search, share, import
// and export of the list as a text file, and "studyall". Modal; the opener reads the
// result: 1 closed with "studyall" (start the hard-word study), 0 otherwise.

#include "ui/dialog_builder.h"
#include "ui/window.h"
#include "wordtools/word_tool_settings.h"

#include <QString>
#include <QUrl>

#include <functional>

namespace vobi {

class CListUI;
class DictionaryStore;
class HardWordStore;
class SentenceSoundPlayer;
class SoundPlayer;

class CMyBookWnd : public WindowImplBase {
public:
    CMyBookWnd(HardWordStore& store, DictionaryStore& dictionary, SoundPlayer& sounds,
               SentenceSoundPlayer& sentenceSounds, WordToolSettings settings);
    ~CMyBookWnd() override;

    QString GetWindowClassName() const override { return QStringLiteral("HardWordMainFrame"); }
    QString GetSkinFile() const override { return QStringLiteral("MyBook.xml"); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    std::intptr_t HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                                bool& handled) override;

    // What the window asks of the desktop; the defaults use Qt's file dialogs, message box
    // and the desktop's browser. Tests replace them.
    // A file to export to (save) or import from (!save); empty when cancelled.
    std::function<QString(bool save)> chooseFile;
    // An information message with the caption "Lantor背单词".
    std::function<void(const QString& text)> showInfo;
    std::function<void(const QUrl& url)> openUrl;
    // Shows the details of a word (the lookup window) while the book is hidden.
    std::function<void(const QString& word)> openLookup;

    const QString& searchText() const { return searchText_; }
    int RowCount() const;
    // The word of row `index`, as shown.
    QString RowWord(int index) const;

    // The message texts.
    static const QString kCaption;
    static const QString kExportOk;
    static const QString kExportFailed;
    static const QString kImportOk;
    static const QString kImportWrongFile;
    static const QString kImportNothingNew;

private:
    void FillList();
    // An empty book shows how words get into it instead of an empty list.
    void ShowEmptyNote(bool empty);
    void Search();
    void Import();
    void Export();
    void Share(const QString& word, bool sina);
    void ShowLookup(const QString& word);
    void UpdateStudyAll();
    CListUI* List() const;

    HardWordStore& store_;
    DictionaryStore& dictionary_;
    SoundPlayer& sounds_;
    SentenceSoundPlayer& sentenceSounds_;
    WordToolSettings settings_;
    CDialogBuilder rowBuilder_;
    QString searchText_;
};

// Opens the hard-word book modally over `parent` and returns its result (1: study all).
int RunHardWordBook(WindowImplBase* parent, HardWordStore& store, DictionaryStore& dictionary,
                    SoundPlayer& sounds, SentenceSoundPlayer& sentenceSounds,
                    const WordToolSettings& settings);

}  // namespace vobi
