// Reading a console line. An "=" inside brackets or strings, in a comparison or in ":=" binds
// nothing, so keyword calls and comparisons are shown as values; augmented operators bind the
// name before them.

#include "PythonConsoleLines.h"

#include <QStringList>

namespace OvraPython {

namespace {

QString FirstWord(const QString& line)
{
    qsizetype end = 0;
    while (end < line.size() && (line[end].isLetterOrNumber() || line[end] == QLatin1Char('_')))
        ++end;
    return line.left(end);
}

bool IsStatement(const QString& line)
{
    static const QStringList keywords = {
        QStringLiteral("import"), QStringLiteral("from"),   QStringLiteral("def"),
        QStringLiteral("class"),  QStringLiteral("if"),     QStringLiteral("for"),
        QStringLiteral("while"),  QStringLiteral("try"),    QStringLiteral("with"),
        QStringLiteral("del"),    QStringLiteral("pass"),   QStringLiteral("raise"),
        QStringLiteral("assert"), QStringLiteral("global"), QStringLiteral("nonlocal"),
        QStringLiteral("async"),
    };
    return keywords.contains(FirstWord(line));
}

// The position of the operator that makes the line an assignment and its start (the start
// differs from the "=" for augmented operators); -1 when the line binds nothing.
qsizetype AssignmentStart(const QString& line)
{
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (!quote.isNull()) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('#'))
            return -1;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) {
            --depth;
        } else if (c == QLatin1Char('=') && depth == 0) {
            if (i + 1 < line.size() && line[i + 1] == QLatin1Char('=')) {
                ++i; // "=="
                continue;
            }
            const QChar before = i > 0 ? line[i - 1] : QChar();
            if (before == QLatin1Char('!') || before == QLatin1Char(':'))
                continue; // "!=" compares, ":=" is an expression
            if (before == QLatin1Char('<') || before == QLatin1Char('>')) {
                // "<<=" and ">>=" bind, "<=" and ">=" compare.
                if (i > 1 && line[i - 2] == before)
                    return i - 2;
                continue;
            }
            if (QStringLiteral("+-*/%&|^@").contains(before)) {
                const bool doubled = i > 1 && line[i - 2] == before &&
                                     (before == QLatin1Char('*') || before == QLatin1Char('/'));
                return doubled ? i - 2 : i - 1;
            }
            return i;
        }
    }
    return -1;
}

} // namespace

ConsoleLineKind ClassifyConsoleLine(const QString& line, QString* target)
{
    if (line.startsWith(QLatin1String("print(")))
        return ConsoleLineKind::Print;
    if (IsStatement(line))
        return ConsoleLineKind::Statement;
    const qsizetype start = AssignmentStart(line);
    if (start < 0)
        return ConsoleLineKind::Expression;
    if (target) {
        QString name = line.left(start).trimmed();
        // "x: int = 1" binds x.
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        if (colon > 0 && !name.contains(QLatin1Char('[')) && !name.contains(QLatin1Char('(')))
            name = name.left(colon).trimmed();
        *target = name;
    }
    return ConsoleLineKind::Assignment;
}

QString LastErrorLine(const QString& traceback)
{
    const QStringList lines = traceback.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        if (!it->trimmed().isEmpty())
            return it->trimmed();
    return QString();
}

} // namespace OvraPython
