/*
 * Turns the collision table's cell texts into CSV text: a fixed header line, then each row cut or
 * padded to seven cells. Only the two name columns go through NameCell, which adds the formula
 * prefix and then RFC 4180 quoting. WriteFile streams these lines to the file and judges success
 * only after both the stream and the file buffer are flushed.
 */
#include "CollisionCsv.h"

#include <QFile>
#include <QTextStream>

namespace collision_csv {

namespace {

constexpr int kColumnCount = 7;

bool IsNameColumn(int column)
{
    // Columns 1 and 3 are NameA and NameB in the header order.
    return column == 1 || column == 3;
}

} // namespace

QString HeaderLine()
{
    return QStringLiteral("IndexA,NameA,IndexB,NameB,State,MinDistance,OverlapVolume");
}

QString NameCell(const QString& name)
{
    QString cell = name;
    if (!cell.isEmpty()) {
        const QChar first = cell.front();
        // The prefix is added before the quoting test, so "=A,B" becomes "'=A,B" and is then
        // written as "\"'=A,B\"".
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@')
            cell.prepend(u'\'');
    }
    const bool needsQuotes = cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\r') || cell.contains(u'\n');
    if (!needsQuotes)
        return cell;
    // Each inner quote is doubled: a"b becomes "a""b".
    cell.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + cell + u'"';
}

QString RowLine(const QStringList& cells)
{
    QStringList out;
    out.reserve(kColumnCount);
    for (int column = 0; column < kColumnCount; ++column) {
        // Cells past the seventh are ignored and missing ones are empty: the row {"x", "y"}
        // becomes "x,y,,,,,".
        const QString cell = column < cells.size() ? cells.at(column) : QString();
        out.append(IsNameColumn(column) ? NameCell(cell) : cell);
    }
    return out.join(u',');
}

bool WriteFile(const QString& path, const QList<QStringList>& rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate))
        return false;
    QTextStream stream(&file);
    stream << HeaderLine() << '\n';
    for (const QStringList& row : rows)
        stream << RowLine(row) << '\n';
    // The stream and the file buffer: a write refused by the system shows only at the flush.
    stream.flush();
    const bool streamOk = stream.status() == QTextStream::Ok;
    // Both checks are needed: the stream status covers writes into the file, and the flush covers
    // the bytes still buffered in the file.
    const bool flushed = file.flush();
    file.close();
    // The error is read after close, so a failure while closing also makes the result false.
    return streamOk && flushed && file.error() == QFileDevice::NoError;
}

} // namespace collision_csv
