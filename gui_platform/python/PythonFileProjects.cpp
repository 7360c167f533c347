// The project side of the scripting file object: the path rule, new, open, save and save-as
// of the native project with its two sidecars.

#include "PythonFileManager.h"

#include "AssemblyMvpStore.h"
#include "CommandMessages.h"
#include "CoreDocument.h"
#include "FeatureHistoryManager.h"
#include "GlobalParaMeterMgr.h"
#include "OvraDocumentFormatController.h"
#include "OvraSelectionMgr.h"
#include "ProjectFiles.h"
#include "ProjectState.h"
#include "PythonFilePaths.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <Message_ProgressRange.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TCollection_ExtendedString.hxx>
#include <XCAFApp_Application.hxx>

#include <exception>
#include <set>
#include <sstream>
#include <string>

namespace {

using python_file::FileSuffix;

// Records the application's open documents by address, taken before a read so that the documents
// the read adds can be told apart afterwards. Document indices run from 1 to NbDocuments.
std::set<const TDocStd_Document*> HeldDocuments(const Handle(XCAFApp_Application)& app)
{
    std::set<const TDocStd_Document*> held;
    for (int i = 1; i <= app->NbDocuments(); ++i)
    {
        Handle(TDocStd_Document) doc;
        app->GetDocument(i, doc);
        held.insert(doc.get());
    }
    return held;
}

// Reads the project file into a new document of the application. The bytes go through a
// stream, so a file that the application already holds open (the project just saved, say)
// is read afresh instead of being refused as retrieved. Documents a failed read leaves open
// are closed again. `status` receives the reader's status (-1 when the file cannot be read).
Handle(TDocStd_Document) ReadProjectDocument(const QString& path, int& status)
{
    // Set before opening, so an unreadable file reports -1 rather than a reader status.
    status = -1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The whole file is held in memory, and binary mode keeps its bytes unchanged for the reader.
    std::istringstream bytes(file.readAll().toStdString(), std::ios::in | std::ios::binary);

    OvraDocumentFormatController::Initialize();
    Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
    const std::set<const TDocStd_Document*> before = HeldDocuments(app);
    Handle(TDocStd_Document) doc;
    PCDM_ReaderStatus readerStatus = PCDM_RS_OpenError;
    try
    {
        // OCC_CATCH_SIGNALS turns OS signals raised while reading into Standard_Failure, which the
        // handler below catches.
        OCC_CATCH_SIGNALS
        readerStatus = app->Open(bytes, doc, Message_ProgressRange());
    }
    catch (const Standard_Failure& failure)
    {
        qDebug().noquote() << "openProject: reader failure:" << failure.GetMessageString();
        readerStatus = PCDM_RS_OpenError;
    }
    status = static_cast<int>(readerStatus);
    // Success needs both an OK status and a document.
    if (readerStatus == PCDM_RS_OK && !doc.IsNull())
        return doc;
    // Walks from the last index down, so closing a document does not shift the indices still to be
    // visited.
    for (int i = app->NbDocuments(); i >= 1; --i)
    {
        Handle(TDocStd_Document) leftover;
        app->GetDocument(i, leftover);
        // Documents that were open before the read stay open; only ones the read added are closed.
        if (!leftover.IsNull() && before.count(leftover.get()) == 0)
            app->Close(leftover);
    }
    return {};
}

} // namespace

PythonFileManager::PythonFileManager(QObject* parent)
    : QObject(parent)
{
}

PythonFileManager::~PythonFileManager() = default;

QString PythonFileManager::resolveProjectPath(const QString& path)
{
    // Trace: "part" becomes "<folder>/part.xml", "a/b.proj" becomes "a/b.xml", and "/x/model.step"
    // is kept.
    QString resolved = path.trimmed();
    if (resolved.isEmpty())
        return {};
    const QFileInfo info(resolved);
    // Only a bare name, relative with "." as its folder, moves to the default folder; "sub/part"
    // stays relative to the working directory.
    if (info.isRelative() && info.path() == QLatin1String("."))
    {
        const std::unique_ptr<QSettings> settings = MakeProductSettings();
        // Without the setting, the home folder is used.
        const QString folder =
            settings->value(QStringLiteral("Options/File/DefaultProjectDirectory"), QDir::homePath()).toString();
        resolved = QDir(folder).filePath(resolved);
    }
    const QString suffix = FileSuffix(resolved);
    if (suffix.isEmpty())
        resolved += QStringLiteral(".xml");
    else if (suffix == QLatin1String("proj"))
        resolved = resolved.left(resolved.size() - 4) + QStringLiteral("xml");
    return resolved;
}

bool PythonFileManager::isNativeProjectPath(const QString& path)
{
    const QString suffix = FileSuffix(path);
    return suffix == QLatin1String("proj") || suffix == QLatin1String("xml");
}

Handle(TDocStd_Document) PythonFileManager::createAutomationDocument()
{
    OvraDocumentFormatController::Initialize();
    Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
    if (app.IsNull())
        return {};
    Handle(TDocStd_Document) doc;
    try
    {
        // Signals during creation become Standard_Failure, and any such failure yields a null
        // handle.
        OCC_CATCH_SIGNALS
        app->NewDocument(TCollection_ExtendedString("XmlXCAF"), doc);
    }
    catch (const Standard_Failure&)
    {
        return {};
    }
    // The undo limit is set only when a document was made.
    if (!doc.IsNull())
        doc->SetUndoLimit(ovra_project::kProjectUndoLimit);
    return doc;
}

bool PythonFileManager::resetSessionState(CoreDocument* coreDocument)
{
    // Both checks come first, so a false return has closed and cleared nothing.
    if (!coreDocument || !coreDocument->GetGeometryOCCDoc())
        return false;
    coreDocument->CloseDoc();
    OvraSelectionMgr::GetInstance()->ClearSelList();
    AssemblyMvpStore::Instance().Clear();
    GlobalParaMeterMgr::ClearAllParameters();
    ProjectState::SetCurrentProjectPath(QString());
    return true;
}

void PythonFileManager::activateDocument(const Handle(TDocStd_Document)& doc)
{
    // The old document is captured before the switch so it can be closed afterwards. The
    // inequality test keeps re-activating the same document from closing it.
    const Handle(TDocStd_Document) previous = ShapeDocMgr::GetInstance()->GetDoc();
    ShapeDocMgr::GetInstance()->SetDoc(doc);
    // The feature history is rebuilt from the shape labels right after the switch, before the old
    // document is released.
    FeatureHistoryManager::GetInstance().RebuildFromLabels(ShapeLabelMgr::GetInstance()->GetAllShapeLabes());
    // The replaced document is released as the menu's close does, so that no command of the
    // application's undo stack is left holding its transactions.
    if (!previous.IsNull() && previous != doc)
        ovra_project::CloseDocument(previous);
    // The GUI refresh comes last, once history and document swap are done.
    SarnTopGUIManager::GetInstance()->RefreshDEDOzadadAfterOpenProject();
}

bool PythonFileManager::newProject(const QString& projectName)
{
    try
    {
        const QString name = projectName.trimmed();
        if (name.isEmpty())
        {
            qDebug().noquote() << "newProject: empty project name";
            return false;
        }
        CoreDocument* coreDocument = CoreDocument::GetInstance();
        // Checked here because resetSessionState's false return is ignored below; this check rules
        // that case out.
        if (!coreDocument || !coreDocument->GetGeometryOCCDoc())
        {
            qDebug().noquote() << "newProject: null core document";
            return false;
        }
        // The document first: without one the current project stays as it is.
        const Handle(TDocStd_Document) doc = createAutomationDocument();
        if (doc.IsNull())
        {
            qDebug().noquote() << "newProject: failed to create automation document";
            return false;
        }
        // Clears the process-wide project path, which is set again a few lines further down.
        resetSessionState(coreDocument);
        activateDocument(doc);

        // Example: "demo" becomes "<default folder>/demo.xml". Nothing is written there, which is
        // why HasProjectFile is false until a save.
        m_currentProjectPath = resolveProjectPath(name);
        ProjectState::SetCurrentProjectPath(m_currentProjectPath);
        ProjectState::Instance().SetHasProjectFile(false);
        ProjectState::Instance().SetProjectName(QFileInfo(m_currentProjectPath).fileName());
        qDebug().noquote() << "New project created:" << m_currentProjectPath;
        return true;
    }
    catch (const std::exception& error)
    {
        qDebug().noquote() << "Error creating new project:" << error.what();
        return false;
    }
}

bool PythonFileManager::openProject(const QString& filePath)
{
    try
    {
        // Because ".proj" becomes ".xml" here, "model.proj" is looked for on disk as "model.xml".
        const QString path = resolveProjectPath(filePath);
        if (path.isEmpty() || !QFileInfo(path).isFile())
        {
            qDebug().noquote() << "File does not exist:" << path;
            return false;
        }
        if (!isNativeProjectPath(path))
        {
            qDebug().noquote() << "openProject: unsupported project file suffix:" << path;
            return false;
        }
        if (XCAFApp_Application::GetApplication().IsNull())
        {
            qDebug().noquote() << "openProject: null XCAF application";
            return false;
        }
        CoreDocument* coreDocument = CoreDocument::GetInstance();
        if (!coreDocument || !coreDocument->GetGeometryOCCDoc())
        {
            qDebug().noquote() << "openProject: null core document";
            return false;
        }
        // Read before anything is reset: a file that cannot be read keeps the current
        // document, its constraints and its parameters.
        int status = -1;
        const Handle(TDocStd_Document) doc = ReadProjectDocument(path, status);
        if (doc.IsNull())
        {
            qDebug().noquote() << "openProject: failed to load document:" << path << "status=" << status;
            return false;
        }
        // A document that was read gets the same undo limit as a new one.
        doc->SetUndoLimit(ovra_project::kProjectUndoLimit);
        // The reset also clears the project path, which is why it is set again just below.
        resetSessionState(coreDocument);
        activateDocument(doc);

        // The constraint store finds its sidecar through the process-wide path.
        ProjectState::SetCurrentProjectPath(path);
        QString message;
        // Failures of either sidecar are only logged; the project counts as opened once its
        // document is active.
        const bool loaded = AssemblyMvpStore::Instance().AutoLoadProjectSidecar(&message);
        if (!message.isEmpty())
            qDebug().noquote() << "openProject: assembly sidecar:" << (loaded ? "true" : "false") << message;
        QString error;
        // A parameter load that fails with an empty error text passes without a log line.
        if (!GlobalParaMeterMgr::LoadFromFile(GlobalParaMeterMgr::SidecarPath(path), &error) && !error.isEmpty())
            qDebug().noquote() << "openProject: parameter sidecar:" << error;

        ProjectState::Instance().SetHasProjectFile(true);
        ProjectState::Instance().SetProjectName(QFileInfo(path).fileName());
        // Updated only on success, so a failed open keeps this object's previous target.
        m_currentProjectPath = path;
        qDebug().noquote() << "Project opened:" << path;
        return true;
    }
    catch (const std::exception& error)
    {
        qDebug().noquote() << "Error opening project:" << error.what();
        return false;
    }
}

bool PythonFileManager::saveProject()
{
    // A project from newProject has a path here even though no file has been written yet.
    if (m_currentProjectPath.isEmpty())
    {
        qDebug().noquote() << "No project path specified";
        return false;
    }
    // The stored path is resolved again inside saveProjectAs.
    return saveProjectAs(m_currentProjectPath);
}

bool PythonFileManager::saveProjectAs(const QString& filePath)
{
    try
    {
        // The same path rule as open; "out.step" passes the resolve and then fails the
        // native-suffix check.
        const QString path = resolveProjectPath(filePath);
        if (path.isEmpty())
        {
            qDebug().noquote() << "saveProjectAs: empty file path";
            return false;
        }
        if (!isNativeProjectPath(path))
        {
            qDebug().noquote() << "saveProjectAs: only native project files (*.proj / *.xml) are supported";
            return false;
        }
        if (!persistProjectDocument(path))
        {
            qDebug().noquote() << "saveProjectAs: project save failed for" << path;
            return false;
        }
        // The sidecars and the current path are updated only after the project file is stored, so
        // a failed store keeps the previous target.
        finishProjectSave(path);
        m_currentProjectPath = path;
        qDebug().noquote() << "Project saved to:" << path;
        return true;
    }
    catch (const std::exception& error)
    {
        qDebug().noquote() << "Error saving project:" << error.what();
        return false;
    }
}

bool PythonFileManager::persistProjectDocument(const QString& path)
{
    // Saves whichever document ShapeDocMgr holds as active, not a document this object keeps.
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull())
    {
        qDebug().noquote() << "persistProjectDocument: null active document";
        return false;
    }
    if (XCAFApp_Application::GetApplication().IsNull())
    {
        qDebug().noquote() << "persistProjectDocument: null XCAF application";
        return false;
    }
    if (!python_file::EnsureFolder(path))
    {
        qDebug().noquote() << "persistProjectDocument: failed to create directory for" << path;
        return false;
    }
    // A complete store or none: the old file is replaced only once every byte is written.
    QString reason;
    if (!ovra_project::StoreDocument(doc, path, &reason))
    {
        qDebug().noquote() << "persistProjectDocument: store failed for" << path << reason;
        return false;
    }
    return true;
}

void PythonFileManager::finishProjectSave(const QString& path)
{
    ProjectState::Instance().SetHasProjectFile(true);
    ProjectState::Instance().SetProjectName(QFileInfo(path).fileName());
    // Set before the constraint sync, the same order openProject uses for its sidecar load.
    ProjectState::SetCurrentProjectPath(path);
    QString message;
    // Sidecar failures are reported through Output level 2 but never undo the save, since the
    // project file is already written.
    if (!AssemblyMvpStore::Instance().SyncProjectSidecar(&message) && !message.isEmpty())
        ovra_commands::Output(2, message);
    QString error;
    if (!GlobalParaMeterMgr::SaveToFile(GlobalParaMeterMgr::SidecarPath(path), &error) && !error.isEmpty())
        ovra_commands::Output(2, error);
}

QString PythonFileManager::getCurrentProjectPath() const
{
    // Empty until newProject, openProject or a save succeeds on this object.
    return m_currentProjectPath;
}

QStringList PythonFileManager::getSupportedDocumentFormats() const
{
    return {QStringLiteral("Native Project (*.xml)")};
}

QString PythonFileManager::normalizeProjectPath(const QString& filePath) const
{
    // The project path rule as an instance call, with the same result as resolveProjectPath.
    return resolveProjectPath(filePath);
}
