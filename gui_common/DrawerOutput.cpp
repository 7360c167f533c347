/*
 * Implements the message channel as a lazily created singleton QObject whose three printf-style
 * entry points each format into a stack buffer through ovra_gui::BoundedVFormat. OutputMessage and
 * DumpMessage pass the decoded text to Deliver, which copies it to the debug log file when the
 * dump-to-file switch is on and then emits MessageWidgetMessage. GetQStringFromChar only returns
 * the text.
 */
#include "DrawerOutput.h"

#include "BoundedFormat.h"
#include "OvraDebugLogFile.h"
#include "OvraEnvVariableSet.h"

#include <cstdarg>

DrawerOutput* DrawerOutput::m_ConnectorInstance = nullptr;

DrawerOutput::DrawerOutput()
    : QObject(nullptr)
{
}

DrawerOutput::~DrawerOutput() = default;

DrawerOutput* DrawerOutput::GetInstance()
{
    if (!m_ConnectorInstance)
        m_ConnectorInstance = new DrawerOutput();
    return m_ConnectorInstance;
}

void DrawerOutput::OutputMessage(int nLevel, const char* format, ...)
{
    // Each call uses kBufferSize bytes of stack. The returned length is passed on, so decoding
    // does not search for the terminator.
    char buffer[kBufferSize];
    va_list args;
    va_start(args, format);
    const std::size_t length = ovra_gui::BoundedVFormat(buffer, sizeof buffer, format, args);
    va_end(args);
    Deliver(nLevel, QString::fromUtf8(buffer, static_cast<qsizetype>(length)));
}

void DrawerOutput::DumpMessage(int nLevel, const char* format, ...)
{
    // Traces sit in hot paths (mouse moves, picking): with the switch off, nothing else runs.
    if (!OvraEnvVariableSet::isDumpMessage())
        return;
    char buffer[kBufferSize];
    va_list args;
    va_start(args, format);
    const std::size_t length = ovra_gui::BoundedVFormat(buffer, sizeof buffer, format, args);
    va_end(args);
    Deliver(nLevel, QString::fromLocal8Bit(buffer, static_cast<qsizetype>(length)));
}

QString DrawerOutput::GetQStringFromChar(const char* format, ...)
{
    char buffer[kBufferSize];
    va_list args;
    va_start(args, format);
    const std::size_t length = ovra_gui::BoundedVFormat(buffer, sizeof buffer, format, args);
    va_end(args);
    return QString::fromLocal8Bit(buffer, static_cast<qsizetype>(length));
}

void DrawerOutput::Deliver(int nLevel, const QString& text)
{
    // The file copy is always the UTF-8 encoding of the decoded text, whichever decoding produced
    // it.
    if (OvraEnvVariableSet::isDumpMessageToFile())
        OvraDebugLogFile::GetInstance()->dumpToFile(text.toUtf8().toStdString());
    Q_EMIT MessageWidgetMessage(nLevel, text);
}
