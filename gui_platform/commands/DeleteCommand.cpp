/*
 * Deletes document labels: Execute widens the targets to the history's delete closure, takes their
 * shapes off display, and removes each label inside one document command. It then checks that no
 * target is still among the shape labels. Any failure aborts the command, re-creates the entities
 * and gives the selection back; success drops the targets' feature records, then commits. Undo and
 * Redo run the document's own undo and redo with hooks that re-show the shapes or take them off
 * display. After Execute, m_targetLabels holds the closure used by every later step.
 */
#include "DeleteCommand.h"

#include "CommandMessages.h"
#include "CoreDocument.h"
#include "FeatureHistoryManager.h"
#include "OvraCommandManager.h"
#include "OvraPropertyGrid.h"
#include "OvraSelectionMgr.h"
#include "OvraShapeEntity.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeMapEntityMgr.h"

#include <QStringList>

#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>
#include <TDocStd_Document.hxx>

#include <set>
#include <string>

using ovra_commands::Output;

namespace {

// The label's entry text, for example "0:1:2"; empty for a null label, which the failure message
// leaves out.
std::string EntryOf(const TDF_Label& label)
{
    if (label.IsNull())
        return std::string();
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return entry.ToCString();
}

} // namespace

DeleteCommand::DeleteCommand() = default;

void DeleteCommand::SetTargetLabels(std::vector<TDF_Label> labels)
{
    m_targetLabels = std::move(labels);
}

void DeleteCommand::TakeTargetsOffDisplay()
{
    SarnBasicViewer* viewer = SarnTopGUIManager::GetInstance()->GetDEDOzadad();
    for (const TDF_Label& label : m_targetLabels) {
        // A target without a shape has nothing to take off display.
        TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
        if (shape.IsNull())
            continue;
        if (viewer)
            viewer->RemoveShapeFromViewer(&shape);
        // The entity lets go of the shape whether or not a viewer shows it.
        if (OvraShapeEntity* entity = ShapeMapEntityMgr::GetEntity(shape))
            entity->RemoveShapeEmpty(shape);
    }
}

void DeleteCommand::Execute()
{
    // The status starts at 1, so any exit other than the no-document case or full success reports
    // failure.
    m_nStatus = 1;
    // A delete that fails gives the selection back as it was.
    const std::vector<TopoDS_Shape> selected = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    OvraSelectionMgr::GetInstance()->ClearSelList();
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull()) {
        m_nStatus = 3;
        return;
    }
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    const std::vector<TDF_Label> closure = history.CollectDeleteClosureLabels(m_targetLabels);
    // An empty closure keeps the labels as they were set.
    if (!closure.empty())
        m_targetLabels = closure;
    TakeTargetsOffDisplay();

    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    std::vector<std::string> failures;
    bool failed = false;
    // The feature records and parametric registrations go only once every label is gone:
    // they live beside the document, so the abort of a failed delete would not bring them back.
    doc->NewCommand();
    // Every label is tried even after one fails, so the message names all that could not be
    // removed.
    for (const TDF_Label& label : m_targetLabels) {
        if (!labels->RemoveShapeByLabel(label)) {
            failed = true;
            failures.push_back(EntryOf(label));
        }
    }
    // A removal that reported success is still checked: a target whose entry is still listed among
    // the shape labels counts as failed.
    std::set<std::string> remaining;
    for (const TDF_Label& label : labels->GetAllShapeLabes())
        remaining.insert(EntryOf(label));
    for (const TDF_Label& label : m_targetLabels) {
        if (!label.IsNull() && remaining.count(EntryOf(label))) {
            failed = true;
            failures.push_back(EntryOf(label));
        }
    }
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    if (failed) {
        // Nothing half-deleted stays behind: the document, the history and the display go
        // back to where they were.
        doc->AbortCommand();
        OvraCommandManager::GetInstance()->RefreshFeatureTree();
        // False here: a target without a shape is skipped without a message.
        RestoreEntities(false);
        OvraSelectionMgr::GetInstance()->AddShapesToSelectionList(selected);
    } else {
        for (const TDF_Label& label : m_targetLabels)
            history.RemoveFeaturesByLabel(label);
        doc->CommitCommand();
    }
    // The tree, viewer, property grid and render are refreshed after success and failure alike.
    gui->UpdateGeometryTreeAndViewer();
    if (OvraPropertyGrid* grid = gui->GetObjectPrpertyWidget())
        grid->clear();
    if (SarnBasicViewer* viewer = gui->GetDEDOzadad())
        viewer->ForceRender();
    if (!failed) {
        m_nStatus = 0;
        return;
    }
    QString text = tr("DeleteCommand failed to fully remove labels");
    // Duplicate and empty entries are dropped; a label whose removal failed and that is still
    // listed appears once.
    std::set<std::string> told;
    for (const std::string& entry : failures) {
        if (!entry.empty() && told.insert(entry).second)
            text += QLatin1Char(' ') + QString::fromStdString(entry);
    }
    // Sent at level 2 after the display has already been put back.
    Output(2, text);
}

void DeleteCommand::RestoreEntities(bool reportSkipped)
{
    SarnBasicViewer* viewer = SarnTopGUIManager::GetInstance()->GetGeometryViewer();
    CoreDocument* core = CoreDocument::GetInstance();
    if (!core) {
        Output(2, tr("Delete undo failed: no active core document."));
        return;
    }
    for (const TDF_Label& label : m_targetLabels) {
        const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
        if (shape.IsNull()) {
            if (reportSkipped)
                Output(2, tr("Delete undo skipped null restored shape for label ") + QString::fromStdString(EntryOf(label)));
            continue;
        }
        // A shape that already has an entity is left alone, so it is not registered or drawn
        // twice.
        if (ShapeMapEntityMgr::GetEntity(shape))
            continue;
        TDF_Label own = label;
        auto* entity = new OvraShapeEntity(own);
        // Each restored shape is added to the viewer and rendered at once.
        ShapeDocViewerTool::AddEntityShapeNoOCCDoc(core, viewer, entity, true, true);
    }
}

bool DeleteCommand::Undo()
{
    // Nothing runs before the document undo; afterwards every target gets its entity back, and the
    // tree and viewer update only when the command asks for a refresh after execute.
    return RunDocumentUndo(
        this, {},
        [this] {
            RestoreEntities(true);
            if (IsRefreshTreeAfterExecute())
                SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
        },
        false);
}

bool DeleteCommand::Redo()
{
    // The shapes leave the display again before the document drops them.
    return RunDocumentRedo(
        this, [this] { TakeTargetsOffDisplay(); },
        [] { SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer(); }, false);
}
