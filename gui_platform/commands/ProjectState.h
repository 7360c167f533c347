#pragma once
// What the program knows about the project it works on: whether it is bound to a file, the
// file's name and full path, the product's settings store, the recent-files list and the path
// proposed for a new project file.

#include "ovra_gui_platform_export.h"

#include <QSettings>
#include <QString>

#include <memory>

// The product's settings store: organisation and application "Tirvel", Qt's native format,
// user scope. Every subsystem that keeps settings opens it through here.
OVRA_GUI_PLATFORM_EXPORT std::unique_ptr<QSettings> MakeProductSettings();

// Puts the path at the front of "RecentFiles" (an equal entry moves rather than repeats;
// at most 10 entries). A blank path changes nothing.
OVRA_GUI_PLATFORM_EXPORT void AddRecentFile(const QString& path);

// "Options/File/DefaultProjectDirectory" (default: the home folder) joined with
// "Options/File/DefaultProjectName" (default and when blank: "project001"); ".xml" is
// appended to a name without a suffix.
OVRA_GUI_PLATFORM_EXPORT QString DefaultProjectFilePath(QSettings& settings);

class OVRA_GUI_PLATFORM_EXPORT ProjectState
{
public:
    // Created on first use; lives until the process ends.
    static ProjectState& Instance();

    bool HasProjectFile() const { return m_hasProjectFile; }
    void SetHasProjectFile(bool has) { m_hasProjectFile = has; }

    // The file name (no folder) of the project last saved.
    QString GetProjectName() const { return m_projectName; }
    void SetProjectName(const QString& name) { m_projectName = name; }

    // The full path of the project file; empty when the project has none. The scripting
    // layer's file object reads and writes the same text.
    static QString CurrentProjectPath();
    static void SetCurrentProjectPath(const QString& path);

private:
    ProjectState() = default;

    bool m_hasProjectFile = false;
    QString m_projectName;
};
