#pragma once
// The CSV file of the detailed collision table: the fixed header line, then one line per
// table row with the seven cell texts joined by commas. Index, state and number cells go out
// as the table shows them. Name cells come from the document and may hold anything, so a
// name with a comma, a double quote or a line break is quoted (RFC 4180), and a name that a
// spreadsheet would take for a formula ("=", "+", "-", "@" first) is prefixed with "'".
// Headless; no Qt application needed.

#include <QList>
#include <QString>
#include <QStringList>

namespace collision_csv {

// "IndexA,NameA,IndexB,NameB,State,MinDistance,OverlapVolume"
QString HeaderLine();

// The name cell as it is written.
QString NameCell(const QString& name);

// One row (seven cells) as its line, without the line end. Short rows get empty cells.
QString RowLine(const QStringList& cells);

// Writes the header and the rows, each line ending with the platform's line end (text mode),
// truncating the file. False when the file cannot be opened or any byte fails to reach it
// (a full disk, a file size limit); the file may then hold a part of the text.
bool WriteFile(const QString& path, const QList<QStringList>& rows);

} // namespace collision_csv
