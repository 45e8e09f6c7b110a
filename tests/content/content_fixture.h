#pragma once

#include <QString>
#include <QStringList>

namespace vobi::test {

// Runs SQL statements on a new database file (removed first when it exists).
// Returns false when a statement fails.
bool MakeDatabase(const QString& file, const QStringList& statements);

// Leaves `file` as a crash in the middle of a write leaves it: a transaction runs `insert`
// (an INSERT with one parameter, ?1, bound to a long distinct text) many times, spilling
// changed pages into the file; the file and its journal are copied at that moment and put
// back after the transaction ended. The journal is then "hot": the next reader has to roll
// it back. False when the file does not show that state.
bool MakeHotJournal(const QString& file, const char* insert);

// A small book folder in the layouts the content databases use:
// - catalog.db: series 人教版 (table pep: Book 1 = 12, 三年级起点 = 13), Oxford (table
//   oxford: Starter = 20), Hostile (table name with SQL in it), Ghost (no such table);
// - 12.db: volumes 三年级上册 (2 units), 三年级下册 (1), Starter (1); words apple, don't,
//   ice cream, cat, ...;
// - 12L.db: listening items of 三年级上册 unit 1;
// - 13.db: a curriculum table only;
// - word.db: apple, don't, okay (no British phonetic), ice cream;
// - liju.db: two sentences for apple.
void BuildContentFolder(const QString& folder);

}  // namespace vobi::test
