#pragma once
// The single-quoted Python string literal that the automation handlers write into generated
// runner scripts (the build mode of a model script): backslash, quote, carriage return and
// line feed escaped as Python writes them, every other character below 0x20 as \xNN, so that
// the literal reads back as the text and never breaks its line.

#include "ovra_gui_platform_export.h"

#include <QString>

OVRA_GUI_PLATFORM_EXPORT QString pythonSingleQuotedLiteral(const QString& text);
