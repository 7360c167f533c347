/*
 * Routes text to the drawer output (Output in UTF-8, Dump in the local 8-bit encoding), translates
 * in a context, and reads an OCCT failure's message.
 */
#include "CommandMessages.h"

#include "DrawerOutput.h"

#include <QCoreApplication>

#include <Standard_Failure.hxx>

namespace ovra_commands {

void Output(int level, const QString& text)
{
    DrawerOutput::GetInstance()->OutputMessage(level, "%s", text.toUtf8().constData());
}

void Dump(int level, const QString& text)
{
    DrawerOutput::GetInstance()->DumpMessage(level, "%s", text.toLocal8Bit().constData());
}

QString Tr(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

QString FailureText(const Standard_Failure& failure)
{
    const char* message = failure.GetMessageString();
    // A failure with no message gives an empty string.
    return QString::fromUtf8(message ? message : "");
}

} // namespace ovra_commands
