#pragma once

#include "content/book_selection.h"
#include "content/dictionary.h"
#include "settings/settings.h"
#include "tests/support/temp_folder.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace vobi::test {

// A small installation for the study page, with all program folders in a temp root:
// - book 12 "Book 1" of series 人教版: volume 三年级上册 with 3 units (unit 1: apple,
//   banana, cat, dog, egg; unit 2: ice cream, don't, fish; unit 3: no words) and volume
//   三年级下册 with 1 unit (hat);
// - word.db with every word (apple's meaning has two senses split by "&");
// - liju.db with sentences for apple and ice cream;
// - book.ini: default book 12, 三年级上册, unit 1; [DyName] for unit 1.
// The book selection is loaded for user "tom" (the default choice).
class StudyFixture {
public:
    StudyFixture();
    QString bookFolder() const;

    std::unique_ptr<TempAppFolders> folders;
    AppSettings settings;        // user "tom" logged in
    BookSelection selection;     // loaded for "tom"
    DictionaryStore dictionary;  // of the fixture's book folder
};

}  // namespace vobi::test
