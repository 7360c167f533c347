#pragma once
// The recorder's text side: one line of Python source for a named command that a scripting
// object ran. Primitive and Boolean commands become calls of the scripting object "CAD",
// boundary-condition commands calls of a "Boundary" object, anything else a comment line
// with the command's arguments. No line ever holds a line break, so a recorded script keeps
// one statement per line whatever the names hold. The functions keep no state.

#include "ovra_gui_platform_export.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace CommandRecorder {

// The line for one command; never empty.
OVRA_GUI_PLATFORM_EXPORT QString commandToPythonLine(const QString& commandName, const QVariantMap& parameters);
// The "Boundary." line, or "" when the physics and condition pair is not known.
OVRA_GUI_PLATFORM_EXPORT QString boundaryCommandToPython(const QVariantMap& parameters);
// The "CAD." line of a primitive or Boolean command, or "" for any other name. An empty
// "name" takes the name the result received ("__resultName"), then the row's default.
OVRA_GUI_PLATFORM_EXPORT QString geometryCommandToPython(const QString& commandName, const QVariantMap& parameters);
// A double-quoted Python string literal that reads back as the text: backslash, quote,
// control characters, DEL and the Unicode line separators are escaped.
OVRA_GUI_PLATFORM_EXPORT QString pythonStringLiteral(const QString& text);
// A Python literal for any value (bool, integers, doubles in general form, texts, lists,
// maps); anything else as the string literal of its text form.
OVRA_GUI_PLATFORM_EXPORT QString variantToPythonLiteral(const QVariant& value);

// While the process-wide recording session records: the command's line (of a command that ran
// through a scripting object's dispatcher with status 0) goes to the session and its target.
OVRA_GUI_PLATFORM_EXPORT void recordCommand(const QString& commandName, const QVariantMap& parameters);

// The text with the characters that would break a line escaped, without quotes (the keys and
// the command name of a comment line).
OVRA_GUI_PLATFORM_EXPORT QString escapeLineBreaks(const QString& text);

} // namespace CommandRecorder
