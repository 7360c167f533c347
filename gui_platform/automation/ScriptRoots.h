#pragma once
// Where the example registry, the example wrapper scripts and the model scripts are found: a
// "NewDocs" (or "NewVersion/NewDocs") folder in, beside or above the program's folder or one
// of the roots named by TIRVEL_ROOT, TIRVEL_SOURCE_ROOT and TALMERIC_ROOT. The current
// folder is deliberately not searched: a script found there would run whatever the folder
// the program was started in happens to hold. Nothing is cached; any thread may call.

#include "ovra_gui_platform_export.h"

#include <QList>
#include <QString>

// One place to probe: the folder it was formed from and the path itself. A path that exists
// counts only while its canonical form stays inside that folder.
struct NewDocsCandidate
{
    QString base;
    QString path;
};

// The three candidates of one root, in probing order: "NewDocs/<relative>",
// "NewVersion/NewDocs/<relative>" and "<relative>". Nothing for an empty root.
OVRA_GUI_PLATFORM_EXPORT void appendNewDocsCandidates(QList<NewDocsCandidate>& candidates, const QString& root,
                                                      const QString& relativePath);
// Every candidate of the search, in order: the application folder and up to seven of its
// ancestors, then each environment root (trimmed; blank ones skipped) and its ancestors.
OVRA_GUI_PLATFORM_EXPORT QList<NewDocsCandidate> newDocsCandidates(const QString& relativePath);
// The canonical path of the first candidate that exists inside its folder; empty when none,
// and for an empty or absolute relative path.
OVRA_GUI_PLATFORM_EXPORT QString locateNewDocsFile(const QString& relativePath);
// Whether a script name from the registry may be looked up: not blank, not absolute, and
// without "..".
OVRA_GUI_PLATFORM_EXPORT bool isSafeScriptName(const QString& name);
