#pragma once

#include "content/book_selection.h"
#include "settings/settings.h"
#include "ui/dialog_builder.h"
#include "ui/window.h"

#include <QStringList>

namespace vobi {

class CListUI;

// The book chooser: the books of the first series with their badges, and the volumes of
// the book shown as tiles, four to a row, each with a voice-pack and a study button.
// Choosing a volume makes it the current selection and closes with result 1.
class CChsBook : public WindowImplBase {
public:
    CChsBook(AppSettings& settings, BookSelection& selection)
        : settings_(settings), selection_(selection) {}

    QString GetWindowClassName() const override { return QStringLiteral("ChsBookMainFrame"); }
    QString GetSkinFile() const override { return QStringLiteral("SetCk.xml"); }
    void Notify(TNotifyUI& msg) override;

    int result = 0;

    // Opens the voice-pack window for (book id, volume, listening flag); true when it
    // closed with result 1. Set by the download subsystem.
    std::function<bool(const QString& bookId, const QString& volume, bool listening)> openVoicePack;

    // State, readable by tests.
    QString ShownBookId() const { return shownBookId_; }
    QString ShownBookName() const { return shownBookName_; }
    QString PickedVolume() const { return pickedVolume_; }
    int ShownBookIndex() const { return shownBookIndex_; }
    int TileCount() const { return tileCount_; }

private:
    AppSettings& settings_;
    BookSelection& selection_;
    void OnWindowInit();
    void ShowVolumes(int bookIndex);
    void AddTile(CControlUI* row, int column, int position, const QString& volume);
    QString VolumeOfTile(CControlUI* clicked) const;
    void ChooseVolume();

    QString series_;
    QString seriesTable_;
    QStringList books_;
    QString shownBookId_;
    QString shownBookName_;
    QString pickedVolume_;
    int currentBookIndex_ = 0;
    int shownBookIndex_ = -1;
    int tileCount_ = 0;
    CDialogBuilder bookItemBuilder_;
    CDialogBuilder volumeRowBuilder_;
};

}  // namespace vobi
