// The exchange side of the scripting file object: import through the undoable command,
// export of the selection (or every shape) without a dialog, and the Python replay script of
// a STEP file.

#include "PythonFileManager.h"

#include "CStepFileReader.h"
#include "GeometryExport.h"
#include "ImportGeometryCommand.h"
#include "OvraCommandManager.h"
#include "OvraSelectionMgr.h"
#include "PythonFilePaths.h"
#include "ShapeLabelMgr.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <Standard_Failure.hxx>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

using python_file::EnsureFolder;
using python_file::FileSuffix;

// Both STEP spellings count. The comparison is exact, so an upper-case suffix passes only if
// FileSuffix hands it back already lowered.
bool IsStepSuffix(const QString& suffix)
{
    return suffix == QLatin1String("step") || suffix == QLatin1String("stp");
}

// First entity of the list (id 0), or the one with exactly the given id.
template <typename Entity>
bool FindEntity(const std::vector<Entity>& entities, quint64 entityId, quint64& found)
{
    // An id of 0 asks for no particular entity, so the front of the list answers. An empty list
    // fails because there is nothing to take.
    if (entityId == 0)
    {
        if (entities.empty())
            return false;
        found = entities.front().id;
        return true;
    }
    // A linear search by id. If several entities share the id, the first match ends the search,
    // which gives the same result either way because only the id is reported.
    const auto it = std::find_if(entities.begin(), entities.end(),
                                 [entityId](const Entity& entity) { return entity.id == entityId; });
    if (it == entities.end())
        return false;
    // The requested id is echoed back rather than read from the entity; for a match the two are
    // equal.
    found = entityId;
    return true;
}

} // namespace

bool PythonFileManager::importGeometry(const QString& filePath)
{
    // The file is checked before its suffix, so a missing file and an unsupported type log
    // different lines. isFile also turns away a directory that bears the name.
    if (!QFileInfo(filePath).isFile())
    {
        qDebug().noquote() << "Import file does not exist:" << filePath;
        return false;
    }
    const QString suffix = FileSuffix(filePath);
    // A name with any other suffix, or with none, is refused here, before a command object is ever
    // built.
    if (!IsStepSuffix(suffix) && suffix != QLatin1String("stl"))
    {
        qDebug().noquote() << "Only STEP/STL files are supported currently.";
        return false;
    }
    // Until release hands the command over, the unique_ptr destroys it on each early return, so a
    // refused command never reaches the undo stack.
    auto command = std::make_unique<ImportGeometryCommand>();
    command->SetFilePath(filePath);
    if (!command->CanExecute())
    {
        qDebug().noquote() << "importGeometry: command cannot execute";
        return false;
    }
    // The command manager owns it from here and keeps it for undo when it succeeded.
    return OvraCommandManager::GetInstance()->ExecuteCommand(command.release()) == 0;
}

QString PythonFileManager::normalizeExportPath(const QString& filePath) const
{
    // For example, "  out/part " becomes "out/part.step" and "out/part.stl" stays as it is. A
    // blank path comes back empty so the caller can refuse it.
    QString path = filePath.trimmed();
    if (path.isEmpty())
        return {};
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".step");
    return path;
}

bool PythonFileManager::exportGeometry(const QString& filePath)
{
    const QString path = normalizeExportPath(filePath);
    if (path.isEmpty())
    {
        qDebug().noquote() << "exportGeometry: empty file path";
        return false;
    }
    // The suffix is read after normalising, so a bare name arrives here as a STEP export.
    const QString suffix = FileSuffix(path);
    if (!IsStepSuffix(suffix) && suffix != QLatin1String("stl"))
    {
        qDebug().noquote() << "exportGeometry: only STEP (*.step / *.stp) and STL (*.stl) are supported";
        return false;
    }
    // The folder is made before any shapes are gathered, so a path that cannot be created fails
    // even when there is something to export.
    if (!EnsureFolder(path))
    {
        qDebug().noquote() << "exportGeometry: failed to create directory for" << path;
        return false;
    }
    // The selection takes precedence. Only an empty selection falls back to every labelled shape,
    // and an empty document then fails below.
    std::vector<TopoDS_Shape> shapes = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    if (shapes.empty())
        shapes = ShapeLabelMgr::GetAllShapes();
    if (shapes.empty())
    {
        qDebug().noquote() << "exportGeometry: no shapes available to export";
        return false;
    }
    // STL takes no names, so label lookup is done only for STEP.
    if (suffix == QLatin1String("stl"))
    {
        const bool written = ExportShapesToSTL(shapes, path);
        if (!written)
            qDebug().noquote() << "exportGeometry: STL export failed";
        return written;
    }
    // One name per shape, pushed in the same order as shapes, so the two vectors stay the same
    // length.
    std::vector<std::string> names;
    names.reserve(shapes.size());
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    // The name is looked up through the address of the vector's element, which lives until the
    // export returns.
    for (const TopoDS_Shape& shape : shapes)
        names.push_back(labels->GetShapeName(&shape));
    const bool written = ExportShapesToSTEP(shapes, names, path);
    if (!written)
        qDebug().noquote() << "exportGeometry: STEP export failed";
    return written;
}

bool PythonFileManager::ExportShapesToSTEP(const std::vector<TopoDS_Shape>& shapes,
                                           const std::vector<std::string>& names, const QString& path)
{
    // Checked again because this static member can be called directly, without exportGeometry's
    // own check on the shapes.
    if (shapes.empty())
    {
        qDebug().noquote() << "ExportShapesToSTEP: no shapes provided";
        return false;
    }
    // The command framework's writer: exchange parameters put back afterwards, the
    // process-wide STEP lock held.
    int status = 0;
    // `status` starts at 0 and is reported only for a write failure. Written and TransferFailed
    // return straight from the switch.
    switch (ovra_export::WriteStepShapes(shapes, path, names, &status))
    {
    case ovra_export::StepShapesResult::Written:
        qDebug().noquote() << "ExportShapesToSTEP: ok ->" << path;
        return true;
    case ovra_export::StepShapesResult::TransferFailed:
        qDebug().noquote() << "ExportShapesToSTEP: transfer to STEP failed";
        return false;
    case ovra_export::StepShapesResult::WriteFailed:
        break;
    }
    // Reached for WriteFailed, and for any result value the switch does not list.
    qDebug().noquote() << "ExportShapesToSTEP: write failed, code" << status;
    return false;
}

bool PythonFileManager::ExportShapesToSTL(const std::vector<TopoDS_Shape>& shapes, const QString& path)
{
    // Same guard as the STEP writer, for callers that bypass exportGeometry.
    if (shapes.empty())
    {
        qDebug().noquote() << "ExportShapesToSTL: no shapes provided";
        return false;
    }
    // Shapes without triangles are meshed first: the writer would skip their faces.
    if (!ovra_export::WriteStl(shapes, path))
    {
        qDebug().noquote() << "ExportShapesToSTL: write failed ->" << path;
        return false;
    }
    qDebug().noquote() << "ExportShapesToSTL: ok ->" << path;
    return true;
}

QStringList PythonFileManager::getSupportedImportFormats() const
{
    // The export list returns this same list, because both directions accept the same STEP and STL
    // suffixes.
    return {QStringLiteral("STEP (*.step *.stp)"), QStringLiteral("STL (*.stl)")};
}

QStringList PythonFileManager::getSupportedExportFormats() const
{
    return getSupportedImportFormats();
}

bool PythonFileManager::resolveReplayTarget(const Ovra::ReplayIRSummary& summary, const QString& scope,
                                            quint64 entityId, QString& resolvedScope, quint64& resolvedEntityId)
{
    // The outputs are cleared first, so every false return leaves an empty scope and id 0.
    resolvedScope.clear();
    resolvedEntityId = 0;
    quint64 found = 0;
    // "manifest" ignores entityId and the summary, and its resolved id stays 0.
    if (scope == QLatin1String("manifest"))
    {
        resolvedScope = scope;
        return true;
    }
    bool ok = false;
    // An explicit kind searches only its own list; with id 0 it takes that list's first entity.
    if (scope == QLatin1String("solid"))
        ok = FindEntity(summary.solids, entityId, found);
    else if (scope == QLatin1String("shell"))
        ok = FindEntity(summary.shells, entityId, found);
    else if (scope == QLatin1String("face"))
        ok = FindEntity(summary.faces, entityId, found);
    else if (scope == QLatin1String("auto"))
    {
        // Trace: id 0 with no solids but two shells gives the first shell. Id 7 found only among
        // faces falls through to "face". Id 0 with solids, shells and faces all empty becomes
        // "manifest" with id 0. A nonzero id found nowhere fails.
        if (FindEntity(summary.solids, entityId, found))
            resolvedScope = QStringLiteral("solid");
        else if (FindEntity(summary.shells, entityId, found))
            resolvedScope = QStringLiteral("shell");
        else if (entityId == 0 && summary.faces.empty())
            resolvedScope = QStringLiteral("manifest");
        else if (FindEntity(summary.faces, entityId, found))
            resolvedScope = QStringLiteral("face");
        else
            return false;
        resolvedEntityId = found;
        return true;
    }
    // Any scope text not named above, such as "edge", leaves ok false and fails.
    if (!ok)
        return false;
    resolvedScope = scope;
    resolvedEntityId = found;
    return true;
}

QString PythonFileManager::defaultReplayScriptPath(const QString& stepFilePath, const QString& scope, quint64 entityId)
{
    const QFileInfo step(stepFilePath);
    QString tag = scope;
    // Only the manifest has a single target, so its name carries no id.
    if (scope != QLatin1String("manifest"))
        tag += QStringLiteral("_%1").arg(entityId);
    // Example: "/data/part.v2.step", scope "solid", id 12 gives
    // "/data/part.v2.replay_solid_12.py". With the manifest scope it gives
    // "/data/part.v2.replay_manifest.py".
    return QDir(step.path()).filePath(QStringLiteral("%1.replay_%2.py").arg(step.completeBaseName(), tag));
}

QString PythonFileManager::resolveReplayOutputPath(const QString& outputPath, const QString& stepFilePath,
                                                   const QString& scope, quint64 entityId)
{
    // A name with any suffix is kept as given, so "out.txt" is not renamed; the default name
    // already ends in ".py".
    QString path = outputPath.trimmed();
    if (path.isEmpty())
        path = defaultReplayScriptPath(stepFilePath, scope, entityId);
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".py");
    return path;
}

QString PythonFileManager::exportStepReplayScript(const QString& stepFilePath, const QString& outputPath,
                                                  const QString& scope, quint64 entityId)
{
    try
    {
        // The trimmed path is used for every check and as the reader's input, so surrounding
        // blanks never reach the file system.
        const QString stepPath = stepFilePath.trimmed();
        if (stepPath.isEmpty())
        {
            qDebug().noquote() << "exportStepReplayScript: empty STEP file path";
            return {};
        }
        if (!QFileInfo(stepPath).isFile())
        {
            qDebug().noquote() << "exportStepReplayScript: STEP file does not exist:" << stepPath;
            return {};
        }
        if (!IsStepSuffix(FileSuffix(stepPath)))
        {
            qDebug().noquote() << "exportStepReplayScript: only STEP (*.step / *.stp) is supported";
            return {};
        }
        // Scopes are matched case- and blank-insensitively, so " Solid " is accepted, and an empty
        // scope means "auto".
        QString requestedScope = scope.trimmed().toLower();
        if (requestedScope.isEmpty())
            requestedScope = QStringLiteral("auto");
        static const QStringList scopes = {QStringLiteral("auto"), QStringLiteral("manifest"), QStringLiteral("face"),
                                           QStringLiteral("shell"), QStringLiteral("solid")};
        if (!scopes.contains(requestedScope))
        {
            // The log shows the caller's scope text as given, not its normalised form.
            qDebug().noquote() << "exportStepReplayScript: unsupported scope" << scope;
            return {};
        }

        // The whole file is read before the target is chosen, because the summary that resolves
        // "auto" and checks ids comes from this read.
        CStepFileReader reader;
        reader.SetInputFileName(stepPath);
        if (!reader.ReadSynchronously())
        {
            qDebug().noquote() << "exportStepReplayScript: STEP reader failed" << reader.GetLastError();
            return {};
        }
        QString resolvedScope;
        quint64 resolvedId = 0;
        // From here on the resolved scope and id are used, so a request for "auto" is turned into
        // a concrete kind and entity.
        if (!resolveReplayTarget(reader.BuildReplayIRSummary(), requestedScope, entityId, resolvedScope, resolvedId))
        {
            qDebug().noquote() << "exportStepReplayScript: failed to resolve replay target"
                               << "scope=" << requestedScope << "entityId=" << entityId;
            return {};
        }
        std::string script;
        // Any other resolved scope is "manifest", the only remaining value resolveReplayTarget can
        // hand back.
        if (resolvedScope == QLatin1String("solid"))
            script = reader.BuildReplaySolidPythonScript(resolvedId);
        else if (resolvedScope == QLatin1String("shell"))
            script = reader.BuildReplayShellPythonScript(resolvedId);
        else if (resolvedScope == QLatin1String("face"))
            script = reader.BuildReplayFacePythonScript(resolvedId);
        else
            script = reader.BuildReplayManifestPythonScript();
        // An empty script counts as failure, so no empty file is ever written.
        if (script.empty())
        {
            qDebug().noquote() << "exportStepReplayScript: generated script is empty"
                               << "scope=" << resolvedScope << "entityId=" << resolvedId;
            return {};
        }

        // The default name is built from the resolved scope and id, so "auto" never appears in a
        // file name.
        const QString output = resolveReplayOutputPath(outputPath, stepPath, resolvedScope, resolvedId);
        if (!EnsureFolder(output))
        {
            qDebug().noquote() << "exportStepReplayScript: failed to create directory for" << output;
            return {};
        }
        // A script is replaced whole or not at all: a write cut short leaves the old file.
        QSaveFile file(output);
        // Text mode turns '\n' into the platform's line ending on write.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered))
        {
            qDebug().noquote() << "exportStepReplayScript: failed to open output file" << output;
            return {};
        }
        // The size is the script's byte count. A short write or a failed commit both end in
        // cancelWriting, so the target keeps its earlier content.
        const qint64 size = static_cast<qint64>(script.size());
        if (file.write(script.data(), size) != size || !file.commit())
        {
            file.cancelWriting();
            qDebug().noquote() << "exportStepReplayScript: failed to write full script to" << output;
            return {};
        }
        qDebug().noquote() << "exportStepReplayScript: ok ->" << output << "scope=" << resolvedScope
                           << "entityId=" << resolvedId;
        return output;
    }
    catch (const std::exception& error)
    {
        qDebug().noquote() << "exportStepReplayScript: error:" << error.what();
        return {};
    }
    catch (const Standard_Failure& failure)
    {
        // OpenCascade failures do not derive from std::exception, so they need their own handler.
        // Either way the caller gets an empty text.
        qDebug().noquote() << "exportStepReplayScript: error:" << failure.GetMessageString();
        return {};
    }
}
