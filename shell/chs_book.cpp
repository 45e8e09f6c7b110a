/*
 * Lists the books of the first catalog series and shows the volumes of one book as rows of tiles.
 * Window start fills the book list and then shows the current book's volumes; clicks on a book
 * rebuild the tiles, and clicks on a tile's buttons are traced back to a volume through the
 * control tree. Two conventions hold this together: a list item's index equals the book's index in
 * books_, and each tile carries its volume name as its tooltip. The shown book's id and name are
 * set by ShowVolumes and used by every later step.
 */
#include "shell/chs_book.h"

#include "content/book_selection.h"
#include "content/content_db.h"
#include "platform/paths.h"
#include "settings/settings.h"
#include "shell/main_frame.h"
#include "shell/shell_rules.h"
#include "ui/container.h"
#include "ui/controls.h"
#include "ui/list.h"

#include <QFileInfo>

namespace vobi {

// Controls are told apart by name. The tile buttons match by prefix because their names end in the
// column digit, as in "Study3"; the "BDown" mark does not start with "Down" and so triggers
// nothing here.
void CChsBook::Notify(TNotifyUI& msg) {
    if (msg.sType == QLatin1String("windowinit")) {
        OnWindowInit();
        return;
    }
    if (msg.sType != QLatin1String("click") || !msg.pSender) {
        return;
    }
    const QString name = msg.pSender->GetName();
    if (name == QLatin1String("btnClose")) {
        Close(result);
    } else if (name == QLatin1String("BookName")) {
        // The book's option sits in its list item; the item's index is the book's index.
        for (CControlUI* c = msg.pSender; c; c = c->GetParent()) {
            if (auto* item = dynamic_cast<IListItemUI*>(c)) {
                // A click on the book already shown leaves its tiles alone instead of rebuilding
                // them.
                if (item->GetIndex() != shownBookIndex_) {
                    ShowVolumes(item->GetIndex());
                }
                break;
            }
        }
    } else if (name.startsWith(QLatin1String("Down"))) {
        pickedVolume_ = VolumeOfTile(msg.pSender);
        const bool listening = IsContentListed(UserDataPath(QStringLiteral("\\Listen\\List.dll")),
                                               shownBookId_.toInt(), selection_.ReadVolumeName());
        // Without a handler the click only records the picked volume. After a result of true the
        // tiles are rebuilt, which asks again which volumes are downloaded.
        if (openVoicePack && openVoicePack(shownBookId_, pickedVolume_, listening)) {
            ShowVolumes(shownBookIndex_);
        }
    } else if (name.startsWith(QLatin1String("Study"))) {
        pickedVolume_ = VolumeOfTile(msg.pSender);
        ChooseVolume();
    }
}

void CChsBook::OnWindowInit() {
    CatalogDatabase catalog;
    QStringList series;
    if (!catalog.ListCatalogs(series)) {
        return;
    }
    series_ = series.first();
    catalog.ListBooks(series_, books_);
    auto* list = FindControl<CListUI>(QStringLiteral("Booklist"));
    const QString current = selection_.ReadBookName();
    const QString bookIni = BookPath(QStringLiteral("book.ini"));
    // Stays 0 when the saved book name is not in this series, so the first book's volumes are
    // shown.
    currentBookIndex_ = 0;
    for (int i = 0; i < books_.size(); ++i) {
        if (!list) {
            break;
        }
        // The first item names the template file; once the builder holds its markup, later items
        // are created from that.
        CControlUI* item =
            bookItemBuilder_.GetMarkup()
                ? bookItemBuilder_.Create(nullptr, &GetManager())
                : bookItemBuilder_.Create(QStringLiteral("list_book.xml"), nullptr, &GetManager());
        if (!item) {
            break;  // a missing template leaves the list empty
        }
        // Added before its contents are looked at, so even an item that is no container takes up
        // its place and the following indexes still match books_.
        list->Add(item);
        auto* container = item->AsContainer();
        if (!container) {
            continue;
        }
        if (auto* option = dynamic_cast<COptionUI*>(
                container->FindSubControlByName(QStringLiteral("BookName")))) {
            option->SetText(books_[i]);
            if (books_[i] == current) {
                option->Selected(true, false);
                currentBookIndex_ = i;
            }
        }
        // Badge 1 shows the "new" mark and 2 the "hot" mark; any other value hides both.
        const int badge = BookBadge(bookIni, books_[i]);
        if (CControlUI* mark = container->FindSubControlByName(QStringLiteral("new"))) {
            mark->SetVisible(badge == 1);
        }
        if (CControlUI* mark = container->FindSubControlByName(QStringLiteral("hot"))) {
            mark->SetVisible(badge == 2);
        }
    }
    ShowVolumes(currentBookIndex_);
}

void CChsBook::ShowVolumes(int bookIndex) {
    auto* list = FindControl<CListUI>(QStringLiteral("BookDylist"));
    if (list) {
        if (CScrollBarUI* bar = list->GetVerticalScrollBar()) {
            bar->SetAttribute(QStringLiteral("thumbnormalimage"),
                              QStringLiteral("file='scroll.png' corner='0,8,0,8'"));
            bar->SetAttribute(QStringLiteral("bknormalimage"), QStringLiteral("file='bgS.png'"));
            bar->SetShowButton1(false);
            bar->SetShowButton2(false);
        }
        list->RemoveAll();
    }
    // The index and the tile count are set before the range check. With no books, index 0 is still
    // recorded and the tile area stays empty, while the shown id and name keep their earlier
    // values.
    shownBookIndex_ = bookIndex;
    tileCount_ = 0;
    if (bookIndex < 0 || bookIndex >= books_.size()) {
        return;
    }
    shownBookName_ = books_[bookIndex];
    CatalogDatabase catalog;
    shownBookId_ = catalog.GetBookId(series_, shownBookName_);
    QStringList volumes;
    BookDatabase(shownBookId_).ListVolumes(volumes, nullptr);
    CControlUI* row = nullptr;
    for (int i = 0; i < volumes.size(); ++i) {
        // Every fourth volume starts a row: volume index 5 lands in the second row, column 2. The
        // columns passed on run from 1 to 4 to match the control names, while the position stays
        // zero-based across the whole book.
        if (i % 4 == 0) {
            row = volumeRowBuilder_.GetMarkup()
                      ? volumeRowBuilder_.Create(nullptr, &GetManager())
                      : volumeRowBuilder_.Create(QStringLiteral("list_book_item.xml"), nullptr,
                                                 &GetManager());
            if (!row || !list) {
                return;
            }
            list->Add(row);
        }
        AddTile(row, i % 4 + 1, i, volumes[i]);
    }
}

// Fills one column of a row. Each control is optional, so a template lacking one of them just
// loses that part. Columns without a volume are never touched and keep the state the template
// gives them: with 5 volumes, that is columns 2 to 4 of the second row.
void CChsBook::AddTile(CControlUI* row, int column, int position, const QString& volume) {
    auto* container = row ? row->AsContainer() : nullptr;
    if (!container) {
        return;
    }
    auto find = [&](const char* pattern) {
        return container->FindSubControlByName(QString::fromLatin1(pattern).arg(column));
    };
    const QString picture = BookPicture(shownBookName_, volume);
    if (CControlUI* bg = find("Bg%1"); bg && !picture.isEmpty()) {
        bg->SetBkImage(QStringLiteral("file='%1'").arg(picture));
    } else if (bg) {
        // Books without a skin picture may bring a cover per volume in the book folder.
        const QString cover =
            ToLocalSeparators(BookFolder() + u'/' + BookCoverName(shownBookId_.toInt(), position));
        if (QFileInfo::exists(cover)) {
            bg->SetBkImage(QStringLiteral("file='%1' restype='fullpath'").arg(cover));
        }
    }
    // The volume studied now stands out: an orange frame and "继续学" on its study button.
    BookSelection& selection = selection_;
    // Both the book and the volume must match, since the volume name alone could also occur in
    // another book.
    const bool current = shownBookId_.toInt() == selection.ReadChosenBookId() &&
                         volume == selection.ReadVolumeName();
    if (CControlUI* tile = find("Dy%1")) {
        tile->SetVisible(true);
        // More than a hint for the user: VolumeOfTile reads the volume name back from here, so
        // changing this text changes which volume a click picks.
        tile->SetToolTip(volume);
        if (current) {
            tile->SetAttribute(QStringLiteral("bordercolor"), QStringLiteral("#FF9F1C"));
            tile->SetAttribute(QStringLiteral("bordersize"), QStringLiteral("3"));
            tile->SetAttribute(QStringLiteral("bkcolor"), QStringLiteral("#FFF1D6"));
        }
    }
    if (CControlUI* strip = find("Name%1")) {
        const QString image = VolumeTitleStrip(volume);
        if (image.isEmpty()) {
            strip->SetText(volume);  // volumes without a strip show their name
        } else {
            strip->SetBkImage(image);
        }
    }
    if (CControlUI* study = find("Study%1")) {
        study->SetEnabled(true);
        if (current) {
            study->SetText(QStringLiteral("继续学"));
        }
    }
    if (CControlUI* done = find("BDown%1")) {
        done->SetVisible(selection_.IsDownloaded(shownBookId_, volume));
    }
    ++tileCount_;
}

// Takes the column digit from the end of the clicked name, so "Study3" leads to "Dy3". One
// character is enough only while a row has fewer than ten columns. The search climbs from the
// button because every row repeats the same names; searching from the window could find another
// row's tile. With no matching tile the result is empty.
QString CChsBook::VolumeOfTile(CControlUI* clicked) const {
    const QString name = clicked->GetName();
    const QChar digit = name.isEmpty() ? QChar() : name.back();
    // The row is the first container above the clicked control that holds the tile.
    for (CControlUI* c = clicked->GetParent(); c; c = c->GetParent()) {
        if (auto* container = c->AsContainer()) {
            if (CControlUI* tile = container->FindSubControlByName(QStringLiteral("Dy") + digit)) {
                return tile->GetToolTip();
            }
        }
    }
    return {};
}

// The selection's fields are filled first, then saved to both places, and only then reloaded;
// reloading earlier could bring back the former choice. The unit restarts at 1 and the volume
// position at 0, whatever was studied before.
void CChsBook::ChooseVolume() {
    settings_.plan = true;
    WriteSettingInt(settings_, QStringLiteral("window"), QStringLiteral("Plan"), 1);
    BookSelection& book = selection_;
    book.bookName = shownBookName_;
    book.bookId = shownBookId_.toInt();
    book.unitNumber = 1;
    book.volumeName = pickedVolume_;
    book.volumePosition = 0;
    book.SaveBookSelection();
    book.SaveBookSelectionMirror();
    book.ReloadBookSelection();
    // The public field is set as well as passed to Close, so the owner can read the outcome from
    // the object afterwards; closing with the button leaves it at 0.
    result = 1;
    Close(result);
}

}  // namespace vobi
