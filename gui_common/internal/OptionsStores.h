#pragma once
// Where the options dialog keeps its values.

#include <QString>

#include <memory>

class QSettings;

namespace ovra_gui {

// The product's settings store: organisation and application both "Tirvel".
std::unique_ptr<QSettings> ProductSettings();

// "debug_settings.json" in the program's folder, unless a test pointed it elsewhere.
QString DebugSettingsFilePath();
// An empty path restores the program's folder.
void SetDebugSettingsFilePath(const QString& path);

} // namespace ovra_gui
