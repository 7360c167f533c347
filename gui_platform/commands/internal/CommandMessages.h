#pragma once
// Reporting for the command framework: every text is translated in its class context and
// handed to the message channel as the argument of "%s", so a "%" in a text (or in a kernel
// message) is shown as it stands.

#include <QString>

#include <exception>

class Standard_Failure;

namespace ovra_commands {

// Level 2 (Warning) and friends, always shown.
void Output(int level, const QString& text);
// Shown only while the message dump is on.
void Dump(int level, const QString& text);
// A translated text of the context.
QString Tr(const char* context, const char* text);
// The message of a kernel failure ("" when it has none).
QString FailureText(const Standard_Failure& failure);

} // namespace ovra_commands
