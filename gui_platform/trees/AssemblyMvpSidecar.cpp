// The project's constraint sidecar: "<folder>/<complete base name>.assembly_mvp.json" beside the
// project file, written or removed on save and loaded on open.
#include "AssemblyMvpStore.h"
#include "AssemblyText.h"

#include "ProjectState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using assembly_text::SetMessage;

} // namespace

// completeBaseName drops only the last suffix. For example, "/work/model.v2.prj" gives
// "/work/model.v2.assembly_mvp.json". Returns an empty string, with a message, when no project
// path is set; callers treat an empty result as failure.
QString AssemblyMvpStore::ProjectSidecarPath(QString* message) const
{
    const QString project = ProjectState::CurrentProjectPath().trimmed();
    if (project.isEmpty()) {
        SetMessage(message, tr("Assembly MVP: current project has not been saved or opened yet."));
        return QString();
    }
    const QFileInfo info(project);
    return info.absolutePath() + QDir::separator() + info.completeBaseName() + QStringLiteral(".assembly_mvp.json");
}

// Writes even when there are no constraints, unlike SyncProjectSidecar.
bool AssemblyMvpStore::SaveProjectSidecar(QString* message) const
{
    const QString path = ProjectSidecarPath(message);
    if (path.isEmpty())
        return false;
    return SaveToFile(path, message);
}

// A missing sidecar is reported as a failure here, whereas AutoLoadProjectSidecar accepts it.
bool AssemblyMvpStore::LoadProjectSidecar(QString* message)
{
    const QString path = ProjectSidecarPath(message);
    if (path.isEmpty())
        return false;
    if (!QFileInfo::exists(path)) {
        SetMessage(message, tr("Assembly MVP: current project sidecar was not found."));
        return false;
    }
    return LoadFromFile(path, message);
}

// A missing sidecar is not an error: the call returns true with a cleared message, so opening a
// project without constraints stays quiet.
bool AssemblyMvpStore::AutoLoadProjectSidecar(QString* message)
{
    const QString path = ProjectSidecarPath(message);
    if (path.isEmpty())
        return false;
    if (QFileInfo::exists(path))
        return LoadFromFile(path, message);
    if (message)
        message->clear();
    return true;
}

// With constraints, the sidecar is saved. With none, an old sidecar is deleted so that reopening
// the project does not bring back constraints the user removed. With no file to delete, the call
// succeeds with a cleared message.
bool AssemblyMvpStore::SyncProjectSidecar(QString* message)
{
    const QString path = ProjectSidecarPath(message);
    if (path.isEmpty())
        return false;
    if (!m_constraints.empty())
        return SaveToFile(path, message);
    if (QFileInfo::exists(path)) {
        if (QFile::remove(path)) {
            SetMessage(message, tr("Assembly MVP: removed stale project sidecar."));
            return true;
        }
        SetMessage(message, tr("Assembly MVP: failed to remove stale project sidecar."));
        return false;
    }
    if (message)
        message->clear();
    return true;
}
