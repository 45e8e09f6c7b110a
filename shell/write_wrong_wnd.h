#pragma once

#include "ui/dialog_builder.h"
#include "ui/window.h"

#include <QString>
#include <QStringList>

namespace vobi {

class DictionaryStore;
class HardWordStore;

// The words answered wrongly in a write test ("ckcw"), each with its meaning and a button
// that puts it into the hard-word book; "AddAllWrongWord" puts them all in.
class CWriteWrongWnd : public WindowImplBase {
public:
    CWriteWrongWnd(DictionaryStore& dictionary, HardWordStore& hardWords)
        : dictionary_(dictionary), hardWords_(hardWords) {}

    QString GetWindowClassName() const override { return QStringLiteral("ChsBookMainFrame"); }
    QString GetSkinFile() const override { return QStringLiteral("dlg_wrong.xml"); }
    void Notify(TNotifyUI& msg) override;

    // Before Create: one call per wrong word, in the order they were answered.
    void AddWrongWord(const QString& word) { words_.append(word); }
    const QStringList& words() const { return words_; }

    void FillWrongList();
    void AddOneWord(int index);
    void AddAllWords();

private:
    void MarkAdded(int index);

    DictionaryStore& dictionary_;
    HardWordStore& hardWords_;
    QStringList words_;
    CDialogBuilder itemBuilder_;
};

}  // namespace vobi
