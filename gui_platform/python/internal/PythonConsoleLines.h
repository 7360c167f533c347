#pragma once
// How the console reads one line: a print call, a statement, an assignment (with the name it
// binds) or an expression whose value is shown.

#include <QString>

namespace OvraPython {

enum class ConsoleLineKind { Print, Statement, Assignment, Expression };

// For an assignment, target receives the text it binds ("x" for "x = 1" and for "x += 1").
ConsoleLineKind ClassifyConsoleLine(const QString& line, QString* target);

// The last non-empty line of a traceback: the exception and its message.
QString LastErrorLine(const QString& traceback);

} // namespace OvraPython
