#pragma once
// The process-wide assembly constraint store. This first form holds no constraint: loading
// and saving the project's sidecar touch no file and succeed, and there is never anything to
// solve after a transform. The constraints come with the assembly panel.

#include "ovra_gui_platform_export.h"

#include <QString>

class OVRA_GUI_PLATFORM_EXPORT AssemblyMvpStore
{
public:
    static AssemblyMvpStore& Instance();

    AssemblyMvpStore(const AssemblyMvpStore&) = delete;
    AssemblyMvpStore& operator=(const AssemblyMvpStore&) = delete;

    void Clear();
    bool IsEmpty() const { return true; }
    // Both clear the message (when given) and return true.
    bool AutoLoadProjectSidecar(QString* message);
    bool SyncProjectSidecar(QString* message);
    // No enabled constraint exists: clears the message and returns true.
    bool AutoSolveAfterTransform(const QString& reason, QString* message);

private:
    AssemblyMvpStore() = default;
};
