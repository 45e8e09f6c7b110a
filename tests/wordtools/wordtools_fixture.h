#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace vobi::test {

// Runs statements on a new database file (removed first). False when one fails.
bool MakeDatabase(const QString& file, const QStringList& statements);

// Rows of a query as "col0|col1|..." texts ("<null>" for NULL, integers as numbers
// prefixed with "#").
QStringList QueryRows(const QString& file, const QString& sql);

// word.db with apple, ice, cream, don't (key don`t), cat.
void WriteDictionary(const QString& file);

}  // namespace vobi::test
