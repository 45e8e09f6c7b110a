#pragma once

// The word game's data file: the lines the game movie reads to practise the words of the
// chosen volume.
//
//   1  the user name, or "游客" for a visitor
//   2  the book name
//   3  the volume name
//   4  the number of units of the volume
//   5  the path of the user's photo, or "Null"
//   6  "--"
//   then for each unit k = 1..n: a line "k", then "word*meaning" for every word of the unit
//   (book order) whose meaning is not empty; the meaning is cut before its first "&".
//
// The file is in the ANSI code page, each line ended by CR LF and at most 256 bytes with
// its CR LF (longer lines are cut at a character boundary).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace vobi {

struct GameDataSource {
    QString userName;  // empty: a visitor
    QString bookName;
    QString volumeName;
    QString photoPath;  // empty or missing file: "Null"
    // The words of a unit of the volume (as stored, apostrophes as back-quotes) and the
    // dictionary meaning of a word.
    int unitCount = 0;
    std::function<QStringList(int unit)> unitWords;
    std::function<QString(const QString& word)> meaning;
};

QStringList GameDataLines(const GameDataSource& source);
// The file's bytes for the lines (ANSI, CR LF, each line cut to 256 bytes with its CR LF).
QByteArray GameDataBytes(const QStringList& lines);
// Writes the file whole or not at all (its folder is made when missing).
bool WriteGameDataFile(const QString& path, const QStringList& lines);

}  // namespace vobi
