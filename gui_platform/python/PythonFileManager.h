#pragma once
// The scripting object "File": projects (new, open, save, save-as of the native XCAF project
// with its parameter and constraint sidecars), import and export without a dialog, and the
// Python replay script of a STEP file. It never shows a dialog: every operation takes a path,
// writes its failures to Qt's debug output (each line beginning with the operation's name) and
// answers with a plain result. GUI thread only.

#include "ovra_gui_platform_export.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <Standard_Handle.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>

#include <string>
#include <vector>

class CoreDocument;

namespace Ovra {
struct ReplayIRSummary;
}

class OVRA_GUI_PLATFORM_EXPORT PythonFileManager : public QObject
{
    Q_OBJECT

public:
    explicit PythonFileManager(QObject* parent = nullptr);
    ~PythonFileManager() override;

    // The path rule of projects: trimmed; a bare file name goes into the default project
    // folder ("Options/File/DefaultProjectDirectory", else the home folder); no suffix gets
    // ".xml", ".proj" becomes ".xml", any other suffix stays. Empty for a blank path.
    static QString resolveProjectPath(const QString& path);
    // Whether the file name's suffix is "proj" or "xml", in any letter case.
    static bool isNativeProjectPath(const QString& path);

    // A new XCAF document in XML storage with the project undo limit; null without one.
    static Handle(TDocStd_Document) createAutomationDocument();

    // One compound of the shapes as STL (shapes without triangles meshed first).
    static bool ExportShapesToSTL(const std::vector<TopoDS_Shape>& shapes, const QString& path);
    // The shapes as free shapes of a transient document, named after `names` where given.
    static bool ExportShapesToSTEP(const std::vector<TopoDS_Shape>& shapes, const std::vector<std::string>& names,
                                   const QString& path);

    // The entity to replay: "manifest" (id 0), or a face, shell or solid of the summary.
    // "auto" takes the first solid, else shell, else face, else the manifest (id 0), or the
    // first kind that holds a given id. False when the scope cannot be met.
    static bool resolveReplayTarget(const Ovra::ReplayIRSummary& summary, const QString& scope,
                                    quint64 entityId, QString& resolvedScope, quint64& resolvedEntityId);
    // The given output path, else the default beside the STEP file; ".py" added to a name
    // without a suffix.
    static QString resolveReplayOutputPath(const QString& outputPath, const QString& stepFilePath,
                                           const QString& scope, quint64 entityId);
    // "<base>.replay_<scope>[_<id>].py" in the STEP file's folder.
    static QString defaultReplayScriptPath(const QString& stepFilePath, const QString& scope, quint64 entityId);

public Q_SLOTS:
    // Starts an empty project named after the resolved name; writes nothing yet.
    bool newProject(const QString& projectName);
    // Reads the project and its sidecars. A file that cannot be read changes nothing.
    bool openProject(const QString& filePath);
    // Saves to this object's current project; false when it has none.
    bool saveProject();
    bool saveProjectAs(const QString& filePath);

    // A STEP or STL file through the undoable import command.
    bool importGeometry(const QString& filePath);
    // The selection, or every shape when nothing is selected, as STEP or STL.
    bool exportGeometry(const QString& filePath);
    // Writes the Python replay script of the STEP file's manifest, face, shell or solid;
    // the script's path, or an empty text.
    QString exportStepReplayScript(const QString& stepFilePath, const QString& outputPath,
                                   const QString& scope = QStringLiteral("auto"), quint64 entityId = 0);

    QString getCurrentProjectPath() const;
    QStringList getSupportedDocumentFormats() const;
    QStringList getSupportedImportFormats() const;
    QStringList getSupportedExportFormats() const;
    QString normalizeProjectPath(const QString& filePath) const;
    // Trimmed; ".step" added to a name without a suffix.
    QString normalizeExportPath(const QString& filePath) const;

private:
    // Empties the entities, the selection, the constraints, the global parameters and the
    // process-wide project path; false, changing nothing, without a core document.
    bool resetSessionState(CoreDocument* coreDocument);
    // Makes the document the active one, with its feature history, entities and trees; the
    // document it replaces is closed.
    void activateDocument(const Handle(TDocStd_Document)& doc);
    bool persistProjectDocument(const QString& path);
    void finishProjectSave(const QString& path);

    QString m_currentProjectPath;
};
