#pragma once
// The runner text of a model-script run: it sets the model script's globals, drops the builder
// an earlier script left in the shared main module, loads the file, calls its build_and_export
// and fails when that is missing or answers False. Paths and the
// build mode go in as escaped Python literals, so no path or mode can become code.

#include "ovra_gui_platform_export.h"

#include <QString>

OVRA_GUI_PLATFORM_EXPORT QString buildModelScriptRunner(const QString& scriptPath, const QString& buildMode,
                                                        const QString& stepPath, bool autoExport);
