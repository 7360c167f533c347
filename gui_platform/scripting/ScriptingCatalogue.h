#pragma once
// What the scripting object tells its callers about its named commands: the help text of
// every name (also of the names the dispatcher answers itself, which have no factory), the
// list of names a caller may pass, and the help lookup with its view-name fallbacks.

#include "ovra_gui_platform_export.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace ScriptingCatalogue {

// One catalogue entry: the names that share a help text, the first one carrying it.
struct HelpEntry
{
    QStringList names;
    QString text;
};

// Every entry in registration order (140 names).
OVRA_GUI_PLATFORM_EXPORT const std::vector<HelpEntry>& HelpEntries();

// Stores the help text of every catalogue name in the map; a name already there is replaced.
OVRA_GUI_PLATFORM_EXPORT void AddHelpTexts(std::map<QString, QString>& helpTexts);

// The names a caller may pass: the factory names, then the edit names (each in the map's
// order), then the dispatcher's own names, repeats dropped (first one kept). The replay
// payload names are accepted but not listed.
OVRA_GUI_PLATFORM_EXPORT QStringList AvailableCommands(const QStringList& factoryNames,
                                                       const QStringList& editNames);

// The stored text of the exact name; else, for a view name (trimmed, any case), its fixed
// text; else "No help available for command: <name as passed>".
OVRA_GUI_PLATFORM_EXPORT QString CommandHelp(const std::map<QString, QString>& helpTexts, const QString& name);

} // namespace ScriptingCatalogue
