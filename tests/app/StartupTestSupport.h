#pragma once
// What the start-up tests share: the log lines written while an object of MessageCapture
// lives, and files of the case folder.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <ostream>

namespace startup_test {

// Collects every line of Qt's message logger (debug and warning alike) until destroyed.
class MessageCapture
{
public:
    MessageCapture()
    {
        Lines().clear();
        Warnings().clear();
        m_previous = qInstallMessageHandler(&MessageCapture::handle);
    }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    const QStringList& lines() const { return Lines(); }
    bool contains(const QString& text) const
    {
        for (const QString& line : Lines())
            if (line.contains(text))
                return true;
        return false;
    }
    // Lines of warning level.
    QStringList warnings() const { return Warnings(); }

private:
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }
    static QStringList& Warnings()
    {
        static QStringList lines;
        return lines;
    }
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        Lines().append(message);
        if (type == QtWarningMsg)
            Warnings().append(message);
    }
    QtMessageHandler m_previous = nullptr;
};

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace startup_test
