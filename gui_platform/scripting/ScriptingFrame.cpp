// The frame of the scripting object's named commands: where a name goes, the run of a registry
// command with its naming, history and recording, the edit and delete roads, the exception
// handling, and the object's own undo history.

#include "PythonCommandManager.h"

#include "CommandRecorder.h"
#include "DeleteFacesCommand.h"
#include "DocumentStepCommand.h"
#include "OvraCommandManager.h"
#include "ParametricFeatureManager.h"
#include "SarnTopGUIManager.h"
#include "IUICommand.h"
#include "PythonCommandManagerPrivate.h"
#include "ReplayCodec.h"
#include "SarnTopGUIManager.h"
#include "ScriptingCatalogue.h"
#include "ScriptingDispatch.h"
#include "ScriptingObjects.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeLabelSnapshot.h"

#include <QGuiApplication>
#include <QWindow>

#include <Standard_Failure.hxx>
#include <TDocStd_Document.hxx>

#include <exception>
#include <functional>

using namespace ScriptingDispatch;
using ShapeLabelSnapshots::collectShapeLabelEntries;

namespace {

// Names of shapes the frame had to invent, across every scripting object of the process.
int g_pyShapeCounter = 1;

void diagnostic(const QString& name, const char* stage, const QString& detail = QString())
{
    Ovra::ReplayCodec::writeExecuteDiagnostic(name, QString::fromLatin1(stage), detail);
}

// A window that a dialog could belong to.
bool windowShown()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible())
            return true;
    }
    return false;
}

// Commands that can only ask the user for a file or a confirmation.
bool needsDialog(const Call& call)
{
    static const QStringList always = {
        QStringLiteral("OpenProject"),    QStringLiteral("SaveProject"),          QStringLiteral("CloseProject"),
        QStringLiteral("NewProject"),     QStringLiteral("NewProjectCommand"),    QStringLiteral("ExportGeometry"),
        QStringLiteral("ExportGeometrySelection"),
    };
    if (always.contains(call.name))
        return true;
    return call.name == QLatin1String("ImportGeometry") && text(call.args, QStringLiteral("filePath")).trimmed().isEmpty();
}

// Whatever a failing command left open on the document goes.
void abortOpenCommand()
{
    try {
        const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
        if (!doc.IsNull() && doc->HasOpenCommand())
            doc->AbortCommand();
    } catch (const Standard_Failure&) {
        // The failure that brought us here is reported by the caller.
    }
}

// The seven fields that describe only the last call.
void clearLastResults(PythonCommandManagerPrivate& d)
{
    d.m_lastCreatedShapeName.clear();
    d.m_lastMeasurement.clear();
    d.m_lastCollisionCheck.clear();
    d.m_lastShapeEquivalence.clear();
    d.m_lastStepReplayAcceptance.clear();
    d.m_lastStepReplayAcceptanceBatch.clear();
    d.m_lastErrorDetail.clear();
}

// Every transaction the command commits belongs to it, also when it throws half-way: then
// they are taken back before the throw goes on, so the document and the history stay as they
// were. A parametric recompute it set off is its own too, never a step of its own; so is
// whatever `tail` writes after a successful run (the name of its result), in a document
// command of its own inside the bracket.
void runExecute(IUICommand& command, const std::function<void()>& tail = {})
{
    command.BeginDocumentSteps();
    try {
        command.Execute();
        if (tail && command.GetStatusCode() == 0) {
            const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
            const bool open = !doc.IsNull() && !doc->HasOpenCommand();
            if (open)
                doc->OpenCommand();
            tail();
            if (open && doc->HasOpenCommand())
                doc->CommitCommand();
        }
    } catch (...) {
        int taken = 0;
        command.RevertDocumentSteps(&taken);
        command.EndDocumentSteps();
        ParametricFeatureManager::GetInstance().ClearPendingParametricTransaction();
        if (taken > 0)
            SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
        throw;
    }
    command.EndDocumentSteps();
    ParametricFeatureManager::GetInstance().ClearPendingParametricTransaction();
    // A command that failed leaves no step of the document that no history owns.
    if (command.GetStatusCode() != 0 && command.GetDocumentStepCount() > 0) {
        int taken = 0;
        command.RevertDocumentSteps(&taken);
        if (taken > 0)
            SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
    }
}

bool dispatch(PythonCommandManager& manager, Call& call);

} // namespace

bool PythonCommandManager::executeCommand(QString commandName, QVariantMap parameters)
{
    ScriptingObjects::Register(this);
    PythonCommandManagerPrivate& d = record();
    clearLastResults(d);

    diagnostic(commandName, "start", QStringLiteral("keys=") + parameters.keys().join(QLatin1Char(',')));
    qDebug() << "[PyCmd] execute" << commandName << "keys" << parameters.keys();

    Call call;
    call.manager = this;
    call.name = commandName;
    call.args = parameters;
    call.lastMeasurement = &d.m_lastMeasurement;
    call.lastCollisionCheck = &d.m_lastCollisionCheck;
    call.lastErrorDetail = &d.m_lastErrorDetail;
    try {
        call.upperName = commandName.trimmed().toUpper();
        return dispatch(*this, call);
    } catch (const Standard_Failure& failure) {
        const QString message = QString::fromUtf8(failure.GetMessageString());
        abortOpenCommand();
        d.m_lastErrorDetail = QStringLiteral("%1: occ-exception %2").arg(commandName, message);
        qDebug() << "Error executing" << commandName << "(OCC):" << message;
        diagnostic(commandName, "occ-exception", message);
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        abortOpenCommand();
        d.m_lastErrorDetail = QStringLiteral("%1: std-exception %2").arg(commandName, message);
        qDebug() << "Error executing" << commandName << ":" << message;
        diagnostic(commandName, "std-exception", message);
    } catch (...) {
        abortOpenCommand();
        d.m_lastErrorDetail = QStringLiteral("%1: unknown-exception").arg(commandName);
        qDebug() << "Error executing" << commandName << ": unknown C++ exception";
        diagnostic(commandName, "unknown-exception");
    }
    d.m_lastCreatedShapeName.clear();
    return false;
}

namespace {

bool runEdit(PythonCommandManager& manager, Call& call);
bool runCommonTail(PythonCommandManager& manager, Call& call, const ShapeLabelSnapshot& before);
bool nameCreatedShape(PythonCommandManagerPrivate& d, const Call& call, const ShapeLabelSnapshot& before);
void pushHistory(PythonCommandManagerPrivate& d, std::unique_ptr<IUICommand> command);

bool dispatch(PythonCommandManager& manager, Call& call)
{
    const Tables& t = tables();
    const auto alias = t.aliases.find(call.upperName);
    if (alias != t.aliases.end())
        return alias->second(call);
    if (call.name.endsWith(QLatin1String("Edit")))
        return runEdit(manager, call);

    ShapeLabelSnapshot before;
    if (call.name == QLatin1String("Delete")) {
        const QStringList list = names(call.args);
        std::vector<TopoDS_Shape> shapes;
        if (!list.isEmpty()) {
            for (const QString& name : list) {
                const TopoDS_Shape shape = shapeByName(name);
                if (shape.IsNull()) {
                    qDebug() << "Delete: shape not found" << name;
                    return false;
                }
                shapes.push_back(shape);
            }
        } else {
            shapes = selection();
        }
        QString error;
        call.command.reset(CreateDeleteCommandForShapes(shapes, &error));
        if (!call.command) {
            qDebug() << "Delete:" << error;
            return false;
        }
    } else {
        call.command = manager.createCommand(call.name);
        if (!call.command) {
            qDebug() << "Unknown command:" << call.name;
            diagnostic(call.name, "unknown-command");
            return false;
        }
    }
    before = collectShapeLabelEntries();
    call.command->SetRefreshTreeAfterExecute(flag(call.args, QStringLiteral("updateUIImmediate"), true));

    const auto block = t.blocks.find(call.name);
    if (block != t.blocks.end() && !block->second(call))
        return false;
    if (needsDialog(call) && !windowShown()) {
        qDebug() << qUtf8Printable(call.name + QStringLiteral(": needs a dialog, no window is shown"));
        return false;
    }
    return runCommonTail(manager, call, before);
}

bool runEdit(PythonCommandManager& manager, Call& call)
{
    const QString targetName = text(call.args, QStringLiteral("shapeName"));
    TopoDS_Shape target;
    if (!targetName.isEmpty()) {
        // A name that matches nothing never falls back to editing the selection.
        target = shapeByName(targetName);
    } else {
        const std::vector<TopoDS_Shape> selected = selection();
        if (!selected.empty())
            target = selected.front();
    }
    if (target.IsNull()) {
        qDebug() << "No shape selected for editing";
        return false;
    }
    call.command = manager.createEditCommand(call.name, target);
    if (!call.command) {
        qDebug() << "Unknown edit command:" << call.name;
        return false;
    }
    const Tables& t = tables();
    const auto block = t.editBlocks.find(call.name);
    if (block != t.editBlocks.end() && !block->second(call))
        return false;
    call.command->ResetStatus();
    if (!call.command->CanExecute()) {
        qDebug() << "Cannot execute edit command:" << call.name;
        return false;
    }
    runExecute(*call.command);
    const int status = call.command->GetStatusCode();
    manager.record().m_lastErrorDetail = QStringLiteral("%1: after-execute status=%2").arg(call.name).arg(status);
    if (status != 0)
        return false;
    pushHistory(manager.record(), std::move(call.command));
    return true;
}

bool runCommonTail(PythonCommandManager& manager, Call& call, const ShapeLabelSnapshot& before)
{
    PythonCommandManagerPrivate& d = manager.record();
    IUICommand& command = *call.command;
    command.ResetStatus();
    if (!command.CanExecute()) {
        const int status = command.GetStatusCode();
        d.m_lastErrorDetail = QStringLiteral("%1: can-execute-failed status=%2").arg(call.name).arg(status);
        qDebug() << "[PyCmd] CanExecute failed for" << call.name;
        diagnostic(call.name, "can-execute-failed", QStringLiteral("status=%1").arg(status));
        return false;
    }
    // The result's name is written inside the command's own step, so that its undo takes
    // the name along with the shape.
    bool created = false;
    runExecute(command, [&] {
        const auto result = tables().resultSteps.find(call.name);
        if (result != tables().resultSteps.end())
            result->second(call);
        if (call.name != QLatin1String("MakeGroup") && call.name != QLatin1String("Delete"))
            created = nameCreatedShape(d, call, before);
    });
    const int status = command.GetStatusCode();
    d.m_lastErrorDetail = QStringLiteral("%1: after-execute status=%2").arg(call.name).arg(status);
    diagnostic(call.name, "after-execute", QStringLiteral("status=%1").arg(status));
    if (status != 0)
        return false;
    qDebug() << "[PyCmd]" << call.name << "executed";

    // A new shape may lie anywhere: once shown, the camera fits the model.
    if (created)
        SarnTopGUIManager::GetInstance()->m_slot_RequestViewerFit();

    pushHistory(d, std::move(call.command));

    QVariantMap recorded = call.args;
    recorded.insert(QStringLiteral("__command"), call.name);
    recorded.insert(QStringLiteral("__resultName"), d.m_lastCreatedShapeName);
    CommandRecorder::recordCommand(call.name, recorded);
    qDebug() << call.name << "executed successfully";
    return true;
}

// Only a shape on a label the command added is renamed; a command that changed shapes in
// place (a move, a colour) reports the name its result already has. True when the command
// added a shape.
bool nameCreatedShape(PythonCommandManagerPrivate& d, const Call& call, const ShapeLabelSnapshot& before)
{
    const QString requested = text(call.args, QStringLiteral("name"));
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    TopoDS_Shape shape;
    if (ShapeLabelSnapshots::findNewShapeSinceSnapshot(before, shape)) {
        QString final = requested;
        if (final.isEmpty()) {
            const std::string current = labels->GetShapeName(&shape);
            final = ShapeLabelSnapshots::isUnnamedShapeName(current) ? QStringLiteral("PyShape_%1").arg(g_pyShapeCounter++)
                                                                      : QString::fromStdString(current);
        }
        const bool saved = labels->SetShapeName(&shape, final.toStdString());
        d.m_lastCreatedShapeName = final;
        qDebug() << "[PyCmd] set shape name" << final << "saved" << saved;
        return true;
    }
    if (ShapeLabelSnapshots::findCreatedShape(before, shape)) {
        const std::string current = labels->GetShapeName(&shape);
        d.m_lastCreatedShapeName =
            ShapeLabelSnapshots::isUnnamedShapeName(current) ? requested : QString::fromStdString(current);
        return false;
    }
    d.m_lastCreatedShapeName = requested;
    return false;
}

void pushHistory(PythonCommandManagerPrivate& d, std::unique_ptr<IUICommand> command)
{
    // A command with nothing to undo (a measurement, or a write that changed nothing) is no
    // step: kept, its refused undo would stop every undo before it.
    if (!command || !command->IsUndoable())
        return;
    d.m_history.erase(d.m_history.begin() + (d.m_historyIndex + 1), d.m_history.end());
    d.m_history.push_back(std::move(command));
    d.m_historyIndex = int(d.m_history.size()) - 1;
}

} // namespace

// ---- owned steps of the slots that run no named command -----------------------------------------

namespace ScriptingDispatch {

bool runOwnedCommand(PythonCommandManager* owner, std::unique_ptr<IUICommand> command)
{
    if (!command)
        return false;
    if (!owner)
        return RunUICommand(command.release()) == 0;
    command->ResetStatus();
    if (!command->CanExecute())
        return false;
    runExecute(*command);
    if (command->GetStatusCode() != 0)
        return false;
    pushHistory(owner->record(), std::move(command));
    return true;
}

bool runOwnedChange(PythonCommandManager* owner, const QString& stepName, std::function<bool()> change)
{
    return runOwnedCommand(owner, std::make_unique<DocumentStepCommand>(stepName, std::move(change)));
}

} // namespace ScriptingDispatch

// ---- the object's own history -----------------------------------------------------------------

namespace {

bool historyDocumentReplaced(PythonCommandManager& manager, const IUICommand& command)
{
    const Handle(TDocStd_Document) now = ShapeDocMgr::GetInstance()->GetDoc();
    if (command.GetStepDocument() == now)
        return false;
    // The commands belong to a document that is gone: nothing of this history can be undone.
    manager.resetCommandHistory();
    return true;
}

} // namespace

bool PythonCommandManager::undo()
{
    PythonCommandManagerPrivate& d = record();
    if (d.m_historyIndex < 0 || d.m_historyIndex >= int(d.m_history.size()))
        return false;
    IUICommand& command = *d.m_history[size_t(d.m_historyIndex)];
    if (historyDocumentReplaced(*this, command))
        return false;
    const Handle(TDocStd_Document) doc = command.GetStepDocument();
    if (command.GetDocumentStepCount() > 0 && (doc.IsNull() || doc->GetAvailableUndos() < command.GetDocumentStepCount()))
        return false;
    if (!command.Undo())
        return false;
    --d.m_historyIndex;
    // The feature history follows the document as after the command manager's undo.
    OvraCommandManager::GetInstance()->RefreshFeatureTreeAfterStep(&command, true);
    return true;
}

bool PythonCommandManager::redo()
{
    PythonCommandManagerPrivate& d = record();
    if (d.m_historyIndex >= int(d.m_history.size()) - 1)
        return false;
    IUICommand& command = *d.m_history[size_t(d.m_historyIndex + 1)];
    if (historyDocumentReplaced(*this, command))
        return false;
    const Handle(TDocStd_Document) doc = command.GetStepDocument();
    if (command.GetDocumentStepCount() > 0 && (doc.IsNull() || doc->GetAvailableRedos() < command.GetDocumentStepCount()))
        return false;
    ++d.m_historyIndex;
    if (!command.Redo()) {
        --d.m_historyIndex;
        return false;
    }
    OvraCommandManager::GetInstance()->RefreshFeatureTreeAfterStep(&command, false);
    return true;
}

void PythonCommandManager::resetCommandHistory()
{
    PythonCommandManagerPrivate& d = record();
    for (auto& command : d.m_history)
        command.reset();
    d.m_history.clear();
    d.m_historyIndex = -1;
    clearLastResults(d);
}

QString PythonCommandManager::getLastErrorDetail() const { return record().m_lastErrorDetail; }

TopoDS_Shape PythonCommandManager::getShapeByName(QString name) const { return shapeByName(name); }

bool PythonCommandManager::renameShape(QString oldName, QString newName)
{
    if (oldName.isEmpty() || newName.isEmpty()) {
        qDebug() << "[PyCmd] renameShape: empty name";
        return false;
    }
    const TopoDS_Shape shape = getShapeByName(oldName);
    if (shape.IsNull()) {
        qDebug() << "[PyCmd] renameShape: shape not found" << oldName;
        return false;
    }
    // A rename changes the document like any other edit: it is a step of its own, so undo takes it
    // back, and no earlier step's undo meets a label written outside every transaction.
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull())
        return false;
    bool saved = false;
    const bool stepped = ScriptingDispatch::runOwnedChange(this, QStringLiteral("renameShape"), [&] {
        try {
            doc->NewCommand();
            saved = ShapeLabelMgr::GetInstance()->SetShapeName(&shape, newName.toStdString());
            if (saved)
                doc->CommitCommand();
            else
                doc->AbortCommand();
        } catch (const Standard_Failure&) {
            try {
                if (doc->HasOpenCommand())
                    doc->AbortCommand();
            } catch (const Standard_Failure&) {
                // The false result reports the failure.
            }
            saved = false;
        }
        return saved;
    });
    qDebug() << "[PyCmd] renameShape" << oldName << "->" << newName << "saved" << (stepped && saved);
    return stepped && saved;
}

QStringList PythonCommandManager::getAvailableCommands() const
{
    QStringList factories;
    for (const auto& entry : record().m_factories)
        factories.append(entry.first);
    QStringList edits;
    for (const auto& entry : record().m_shapeFactories)
        edits.append(entry.first);
    return ScriptingCatalogue::AvailableCommands(factories, edits);
}

QString PythonCommandManager::getCommandHelp(QString commandName) const
{
    return ScriptingCatalogue::CommandHelp(record().m_helpTexts, commandName);
}
