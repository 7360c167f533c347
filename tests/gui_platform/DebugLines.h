#pragma once
// A catcher of the Qt debug lines written while it lives.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ovra_test {

// Collects the debug lines written while it lives.
class DebugLines
{
public:
    DebugLines()
    {
        Lines().clear();
        m_previous = qInstallMessageHandler(&DebugLines::Handler);
    }
    ~DebugLines() { qInstallMessageHandler(m_previous); }
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;

    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }

    // Lines that begin with the text.
    QStringList StartingWith(const QString& start) const
    {
        QStringList found;
        for (const QString& line : Lines()) {
            if (line.startsWith(start))
                found.append(line);
        }
        return found;
    }

private:
    static void Handler(QtMsgType, const QMessageLogContext&, const QString& message) { Lines().append(message); }

    QtMessageHandler m_previous = nullptr;
};

} // namespace ovra_test
