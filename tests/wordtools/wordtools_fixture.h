#pragma once

#include "tests/content/content_fixture.h"  // MakeDatabase

#include <QString>
#include <QStringList>
#include <QVariant>

namespace vobi::test {

// Rows of a query as "col0|col1|..." texts ("<null>" for NULL, integers as numbers
// prefixed with "#").
QStringList QueryRows(const QString& file, const QString& sql);

// word.db with apple, ice, cream, don't (key don`t), cat.
void WriteDictionary(const QString& file);

}  // namespace vobi::test
