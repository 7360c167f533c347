/*
 * Runs an in-place parametric edit inside one document-step bracket. Execute clears the selection,
 * takes the target out of the viewer, runs the subclass's ExecuteImpl and recomputes the recorded
 * Boolean results that list the target label. Any exception undoes every transaction committed
 * since the bracket opened, then puts entity, viewer and selection back. Undo and redo go through
 * PerformStep. It snapshots the shapes on the target label and its dependent result labels, lets
 * the document step, then moves entities and actors to the new shapes. m_resultShape is shared
 * between the failure restore and the step's post-hook.
 */
#include "IGeometryEditCommand.h"

#include "CommandMessages.h"
#include "FeatureHistoryManager.h"
#include "OvraPropertyManager.h"
#include "OvraSelectionMgr.h"
#include "OvraShapeEntity.h"
#include "ParametricFeatureManager.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeMapEntityMgr.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <Standard_Failure.hxx>
#include <TDataStd_AsciiString.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <algorithm>
#include <exception>
#include <memory>
#include <set>

using ovra_commands::FailureText;
using ovra_commands::Output;

namespace {

// A null document yields a null tool, so callers test one handle for both cases.
Handle(XCAFDoc_ShapeTool) ShapeToolOf(const Handle(TDocStd_Document)& doc)
{
    if (doc.IsNull())
        return Handle(XCAFDoc_ShapeTool)();
    return XCAFDoc_DocumentTool::ShapeTool(doc->Main());
}

// Only direct inputs count; a feature that uses the target through another result is not matched
// here.
bool UsesLabel(const FeatureHistoryItem& item, const TDF_Label& label)
{
    return std::find(item.inputs.begin(), item.inputs.end(), label) != item.inputs.end();
}

// One Boolean step, or a null shape when the kernel does not finish it.
template <class Op>
TopoDS_Shape BooleanStep(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    Op op(a, b);
    // Build then IsDone; a null shape tells FoldBoolean to stop.
    op.Build();
    if (!op.IsDone())
        return TopoDS_Shape();
    return op.Shape();
}

// Folds left over the inputs, which must not be empty: Subtract on A, B, C gives (A−B)−C. Any type
// other than Unite or Subtract is treated as Common.
TopoDS_Shape FoldBoolean(const std::string& type, const std::vector<TopoDS_Shape>& inputs)
{
    TopoDS_Shape running = inputs.front();
    // Once one step yields null, the remaining inputs are skipped and the whole fold is null.
    for (std::size_t i = 1; i < inputs.size() && !running.IsNull(); ++i) {
        try {
            if (type == "Unite")
                running = BooleanStep<BRepAlgoAPI_Fuse>(running, inputs[i]);
            else if (type == "Subtract")
                running = BooleanStep<BRepAlgoAPI_Cut>(running, inputs[i]);
            else
                running = BooleanStep<BRepAlgoAPI_Common>(running, inputs[i]);
        } catch (const Standard_Failure&) {
            // A kernel exception ends the fold the same way an unfinished operation does.
            running.Nullify();
        }
    }
    return running;
}

} // namespace

TDF_Label FindParameterLabelByName(const TDF_Label& label, const TCollection_AsciiString& name)
{
    if (label.IsNull())
        return TDF_Label();
    const int count = label.NbChildren();
    // The first child in tag order whose name attribute matches wins.
    for (int tag = 1; tag <= count; ++tag) {
        // Looked up without creating: a missing tag cannot carry the name.
        const TDF_Label child = label.FindChild(tag, false);
        if (child.IsNull())
            continue;
        Handle(TDataStd_AsciiString) text;
        if (child.FindAttribute(TDataStd_AsciiString::GetID(), text) && text->Get() == name)
            return child;
    }
    return TDF_Label();
}

IGeometryEditCommand::IGeometryEditCommand(const TopoDS_Shape& target)
{
    SetTargetShape(target);
}

IGeometryEditCommand::~IGeometryEditCommand() = default;

void IGeometryEditCommand::SetTargetShape(const TopoDS_Shape& target)
{
    m_targetShape = target;
    // The label is fixed here; a later change of target needs this setter again, or CanExecute
    // keeps judging the old label.
    m_targetLabel = target.IsNull() ? TDF_Label() : ShapeLabelMgr::GetInstance()->GetShapeLabel(target);
}

bool IGeometryEditCommand::CanExecute()
{
    return !m_targetShape.IsNull() && !m_targetLabel.IsNull();
}

void IGeometryEditCommand::OnBeforeExecute()
{
    OvraSelectionMgr::GetInstance()->ClearSelList();
    RemoveFromViewer(m_targetShape);
}

void IGeometryEditCommand::Execute()
{
    // Status 1 is preset, so a refusal or an exception reports 1; only a full run writes 0, a
    // missing document 3.
    m_nStatus = 1;
    if (!CanExecute())
        return;
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull()) {
        m_nStatus = 3;
        return;
    }
    // Every transaction from here on (the edit's, the rewritten results', a recompute's)
    // belongs to this command's undo.
    BeginDocumentSteps();
    // Taken before OnBeforeExecute clears the selection, so a failure can give it back.
    const std::vector<TopoDS_Shape> selected = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    QString detail;
    bool failed = false;
    try {
        OnBeforeExecute();
        ExecuteImpl();
        RebuildDependentBooleans();
        OnAfterExecute();
    } catch (const Standard_Failure& failure) {
        detail = FailureText(failure);
        failed = true;
    } catch (const std::exception& error) {
        detail = QString::fromUtf8(error.what());
        failed = true;
    } catch (...) {
        // No detail is known here; the generic message is shown instead.
        failed = true;
    }
    if (failed) {
        // Everything as the edit found it: what it committed goes, the shape comes back to
        // its entity and the viewer, the selection is given back.
        try {
            // A throw while reverting is swallowed so that the bracket is still closed and entity,
            // viewer and selection are still restored.
            RevertDocumentSteps();
        } catch (const Standard_Failure&) {
            // The message below still reports the failed edit.
        }
        EndDocumentSteps();
        RestoreAfterFailure(selected);
        Output(2, detail.isEmpty() ? tr("The edit of the shape failed.") : detail);
        return;
    }
    // Closing counts the transactions since the mark and may merge them into one undo step.
    EndDocumentSteps();
    m_nStatus = 0;
}

void IGeometryEditCommand::RestoreAfterFailure(const std::vector<TopoDS_Shape>& selected)
{
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    // After the revert the label holds the shape from before the edit.
    const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(m_targetLabel);
    // The entity is moved back only when the edit's result is a different TShape from the label's
    // shape; when they match, there is nothing to swap.
    if (!m_resultShape.IsNull() && !shape.IsNull() && m_resultShape.TShape() != shape.TShape()) {
        // The entity had already followed the result.
        if (OvraShapeEntity* entity = ShapeMapEntityMgr::GetEntity(m_resultShape)) {
            entity->SetTopoDSShape(shape, true);
            ShapeMapEntityMgr::UpdateMap(shape.TShape(), entity, false);
        }
        RemoveFromViewer(m_resultShape);
    }
    // Cleared so GetResultShape reports no result after a failed edit.
    m_resultShape.Nullify();
    if (SarnBasicViewer* viewer = gui->GetDEDOzadad(); viewer && !shape.IsNull())
        viewer->RefreshShapeFromLabel(m_targetLabel, shape);
    gui->UpdateGeometryTreeAndViewer();
    OvraSelectionMgr::GetInstance()->ClearSelList();
    // Clearing first makes the selection exactly the one captured before the edit.
    OvraSelectionMgr::GetInstance()->AddShapesToSelectionList(selected);
}

void IGeometryEditCommand::RemoveFromViewer(TopoDS_Shape shape)
{
    if (SarnBasicViewer* viewer = SarnTopGUIManager::GetInstance()->GetDEDOzadad())
        viewer->RemoveShapeFromViewer(&shape);
}

void IGeometryEditCommand::UpdateShapeEntity(const TopoDS_Shape& shape)
{
    // The entity is found by the target shape, so this must run while m_targetShape is still the
    // pre-edit shape; with no entity it only logs.
    OvraShapeEntity* entity = ShapeMapEntityMgr::GetEntity(m_targetShape);
    if (!entity) {
        ovra_commands::Dump(2, QStringLiteral("IGeometryEditCommand::UpdateShapeEntity() - not find shape entity"));
        return;
    }
    entity->SetTopoDSShape(shape, true);
    ShapeMapEntityMgr::UpdateMap(shape.TShape(), entity, false);
}

void IGeometryEditCommand::FinishEdit(const TopoDS_Shape& result)
{
    // Read first: the render is forced only with parametric mode off.
    const bool parametric = ParametricFeatureManager::GetInstance().IsEnabled();
    UpdateShapeEntity(result);
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    gui->UpdateGeometryTreeAndViewer();
    OvraSelectionMgr::GetInstance()->AddToSelectionList(result);
    SarnBasicViewer* viewer = gui->GetGeometryViewer();
    if (viewer && !parametric)
        viewer->ForceRender();
}

void IGeometryEditCommand::RebuildDependentBooleans()
{
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    if (IsRefreshTreeAfterExecute())
        gui->m_slot_UpdateGeometryTree();
    // In parametric mode the recompute has already rebuilt the results, so only the tree and
    // viewer are refreshed.
    if (ParametricFeatureManager::GetInstance().IsEnabled()) {
        gui->UpdateGeometryTreeAndViewer();
        return;
    }
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    const Handle(XCAFDoc_ShapeTool) tool = ShapeToolOf(doc);
    if (doc.IsNull() || tool.IsNull() || m_targetLabel.IsNull())
        return;
    for (const FeatureHistoryItem& item : FeatureHistoryManager::GetInstance().GetAllFeatures()) {
        if ((item.type != "Unite" && item.type != "Subtract" && item.type != "Common") ||
            !UsesLabel(item, m_targetLabel))
            continue;
        // The old shape is read before SetShape so the viewer actor and the entity can still be
        // found by it.
        const TopoDS_Shape oldShape = tool->GetShape(item.label);
        std::vector<TopoDS_Shape> inputs;
        for (const TDF_Label& input : item.inputs) {
            TopoDS_Shape shape;
            // Inputs are read in their current state, so the target's new shape enters the fold;
            // null or shapeless labels are dropped.
            if (!input.IsNull() && tool->GetShape(input, shape))
                inputs.push_back(shape);
        }
        // With fewer than two readable inputs the result is left unchanged.
        if (inputs.size() < 2)
            continue;
        const TopoDS_Shape rebuilt = FoldBoolean(item.type, inputs);
        // A failed fold leaves the old result on its label.
        if (rebuilt.IsNull())
            continue;
        // Each rewrite is its own transaction inside the bracket Execute opened, so undo and a
        // failure revert cover it.
        doc->OpenCommand();
        tool->SetShape(item.label, rebuilt);
        doc->CommitCommand();
        if (SarnBasicViewer* viewer = gui->GetDEDOzadad(); viewer && !oldShape.IsNull())
            viewer->RefreshShapeWithOldTShape(oldShape, rebuilt);
        // The result's entity follows its new shape.
        if (OvraShapeEntity* entity = ShapeMapEntityMgr::GetEntity(oldShape)) {
            entity->SetTopoDSShape(rebuilt, true);
            ShapeMapEntityMgr::UpdateMap(rebuilt.TShape(), entity, false);
        }
    }
}

std::vector<TDF_Label> IGeometryEditCommand::RefreshLabels() const
{
    std::vector<TDF_Label> labels;
    if (m_targetLabel.IsNull())
        return labels;
    labels.push_back(m_targetLabel);
    // Results that use the target, and the results that use those, in history order.
    const std::vector<FeatureHistoryItem> all = FeatureHistoryManager::GetInstance().GetAllFeatures();
    // Repeats until a pass adds nothing. Example: F2 uses R1 and is listed before F1, which uses
    // target T and gives R1. The first pass adds R1, the second adds R2, giving [T, R1, R2].
    bool grew = true;
    while (grew) {
        grew = false;
        for (const FeatureHistoryItem& item : all) {
            // Labels already collected are skipped, which prevents duplicates and ends the loop.
            if (item.label.IsNull() || std::find(labels.begin(), labels.end(), item.label) != labels.end())
                continue;
            for (const TDF_Label& input : item.inputs) {
                if (std::find(labels.begin(), labels.end(), input) != labels.end()) {
                    labels.push_back(item.label);
                    grew = true;
                    break;
                }
            }
        }
    }
    return labels;
}

bool IGeometryEditCommand::PerformStep(bool undo)
{
    if (undo)
        OnBeforeUndo();
    else
        OnBeforeRedo();
    bool success = true;
    // The shapes shown before the step, per label, so that entities and actors can follow
    // the document afterwards without writing to it.
    auto before = std::make_shared<std::vector<std::pair<TDF_Label, TopoDS_Shape>>>();
    const char* trace = undo ? "IGeometryEditCommand::PerformUndo()" : "IGeometryEditCommand::PerformRedo()";
    const Hook pre = [this, before, trace] {
        OvraSelectionMgr::GetInstance()->ClearSelList();
        ovra_commands::Dump(1, QString::fromLatin1(trace));
        before->clear();
        ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
        for (const TDF_Label& label : RefreshLabels())
            before->emplace_back(label, labels->GetShapeByLabel(label));
    };
    // success is captured by reference; the hooks only run within this call.
    const Hook post = [this, before, &success] {
        const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
        const Handle(XCAFDoc_ShapeTool) tool = ShapeToolOf(doc);
        // If the target label no longer carries a shape after the step, the step is reported as
        // failed through success rather than a throw.
        if (doc.IsNull() || tool.IsNull() || m_targetLabel.IsNull() || !tool->IsShape(m_targetLabel)) {
            success = false;
            return;
        }
        SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
        ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
        const TopoDS_Shape shape = tool->GetShape(m_targetLabel);
        for (const auto& entry : *before) {
            const TopoDS_Shape now = labels->GetShapeByLabel(entry.first);
            // Labels whose TShape did not change, or that had or have no shape, need no exchange.
            if (now.IsNull() || entry.second.IsNull() || now.TShape() == entry.second.TShape())
                continue;
            // The old shape is on no label any more: only entity and actors are exchanged.
            gui->UpdateShapeToDocNoUpdateTree(entry.second, now);
        }
        // The result follows the document after the step, whichever direction it went.
        m_resultShape = shape;
        gui->UpdateGeometryTreeAndViewer();
        const std::string name = labels->GetShapeName(&shape);
        // The property panel is told through the key "geometry_" followed by the shape's name.
        Ovra::OvraPropertyManager::Instance()->NotifyPropertyObjectChanged(QStringLiteral("geometry_") +
                                                                         QString::fromStdString(name));
    };
    // Refresh is false because the post-hook already updates tree and viewer.
    const bool result = undo ? RunDocumentUndo(this, pre, post, false) : RunDocumentRedo(this, pre, post, false);
    // The after-hooks run only when both the document step and the post-hook succeeded.
    if (result && success) {
        if (undo)
            OnAfterUndo();
        else
            OnAfterRedo();
    }
    return result && success;
}

bool IGeometryEditCommand::PerformUndo()
{
    return PerformStep(true);
}

bool IGeometryEditCommand::PerformRedo()
{
    return PerformStep(false);
}

bool IGeometryEditCommand::Undo()
{
    return PerformUndo();
}

bool IGeometryEditCommand::Redo()
{
    return PerformRedo();
}
