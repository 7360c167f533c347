/*
 * Changes a shape's parameters, or replaces its shape, on the label it already has, through
 * commands that can be undone. Each command's write runs inside an EditStep, which opens a
 * document command if none is open and aborts it on exit unless Commit is reached. WriteParameters
 * stores the values, lets the parametric manager recompute dependents inside that same command,
 * and collects the labels whose shapes may have changed. Undo and Redo pass those labels to
 * StepEdit, which snapshots their shapes, runs the document's own undo or redo, then swaps the
 * changed shapes in the viewer and puts back the expression texts captured around the edit.
 */
#include "ParameterUpdateCommands.h"

#include "CylinderShapeParaCreator.h"
#include "IGeometryEditCommand.h"
#include "ParameterDisplayNames.h"
#include "ParametricFeatureManager.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <QVector3D>

#include <TDF_ChildIterator.hxx>
#include <TDF_Tool.hxx>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

namespace PDN = ParameterDisplayNames;

namespace {

// Closes the document command it opened unless told to keep it: a throw on the way aborts
// the edit together with everything it wrote.
class EditStep
{
public:
    // Opens a command only when none is open yet, so an EditStep created inside an outer open
    // command neither opens nor closes anything; m_opened records whether this object owns the
    // command.
    EditStep()
        : m_doc(ShapeDocMgr::GetInstance()->GetDoc())
    {
        if (!m_doc.IsNull() && !m_doc->HasOpenCommand()) {
            m_doc->OpenCommand();
            m_opened = true;
        }
    }
    // Aborts only a command this object opened and that is still open; after Commit m_opened is
    // false and nothing happens here.
    ~EditStep()
    {
        if (m_opened && m_doc->HasOpenCommand())
            m_doc->AbortCommand();
    }
    // Copying is deleted because two copies would both try to commit or abort the same command.
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;

    bool HasDocument() const { return !m_doc.IsNull(); }
    // Does nothing to the document when this object did not open the command; clearing m_opened
    // stops the destructor from aborting what was just committed.
    void Commit()
    {
        if (m_opened && m_doc->HasOpenCommand())
            m_doc->CommitCommand();
        m_opened = false;
    }

private:
    Handle(TDocStd_Document) m_doc;
    bool m_opened = false;
};

// The label of a feature key (a label entry); null when the document has none.
TDF_Label LabelOfEntry(const std::string& entry)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    TDF_Label label;
    if (!doc.IsNull() && !entry.empty())
        TDF_Tool::Label(doc->GetData(), TCollection_AsciiString(entry.c_str()), label, false);
    return label;
}

// Writes the parameters and, in parametric mode, recomputes the dependents in the same
// document command, so that the edit is one step of the document's undo. The labels whose
// shapes the edit may have changed are added to `touched`.
bool WriteParameters(const TDF_Label& label, const std::function<bool()>& write,
                     const std::function<void(ParametricFeatureManager&)>& markDirty, std::vector<TDF_Label>& touched)
{
    // Declared first so that any return before Commit, including a failing write, aborts whatever
    // the write stored.
    EditStep step;
    if (!step.HasDocument())
        return false;
    // Read before the write because afterwards the label holds the new shape; the non-parametric
    // viewer update below needs both.
    const TopoDS_Shape oldShape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
    if (!write())
        return false;
    ParametricFeatureManager& parametric = ParametricFeatureManager::GetInstance();
    // Reset to just the edited label on every call, so running the edit again does not pile up
    // labels from the previous run.
    touched.assign(1, label);
    if (parametric.IsEnabled()) {
        markDirty(parametric);
        // The recompute runs while the step's command is still open, so the rebuilt dependents are
        // undone and redone together with the edit.
        parametric.RecomputeAllDirty(false);
        parametric.ClearPendingParametricTransaction();
        // Each rebuilt key becomes a label; keys that resolve to nothing are skipped and
        // duplicates are kept once. Example: keys for the edited label and one dependent give
        // touched = {label, dependent}.
        for (const std::string& entry : parametric.GetLastRebuiltFeatureKeys()) {
            const TDF_Label rebuilt = LabelOfEntry(entry);
            if (!rebuilt.IsNull() && std::find(touched.begin(), touched.end(), rebuilt) == touched.end())
                touched.push_back(rebuilt);
        }
    }
    step.Commit();

    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    // Only in non-parametric mode is the shape swapped here: a label that had a shape gets it
    // replaced, a label that had none is refreshed through the viewer when one exists, and a null
    // new shape is ignored.
    if (!parametric.IsEnabled()) {
        const TopoDS_Shape newShape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
        if (!newShape.IsNull()) {
            if (!oldShape.IsNull()) {
                gui->UpdateShapeToDocNoUpdateTree(oldShape, newShape);
            } else if (SarnBasicViewer* viewer = gui->GetDEDOzadad()) {
                viewer->RefreshShapeFromLabel(label, newShape);
            }
        }
    }
    gui->UpdateGeometryTreeAndViewer();
    return true;
}

// The expression texts the parametric manager keeps for the parameter labels below a shape
// label; they live beside the document, so undo and redo put them back themselves.
using ExpressionState = std::vector<std::pair<TDF_Label, std::string>>;

// Walks every descendant of the label, not only direct children, because the iterator's second
// argument is true; a null label gives an empty state.
ExpressionState ExpressionsBelow(const TDF_Label& label)
{
    ExpressionState state;
    if (label.IsNull())
        return state;
    const ParametricFeatureManager& parametric = ParametricFeatureManager::GetInstance();
    for (TDF_ChildIterator it(label, true); it.More(); it.Next())
        state.emplace_back(it.Value(), parametric.GetParamExpression(it.Value()));
    return state;
}

// Null labels are skipped; an empty state, which the cylinder and direct-shape commands pass,
// restores nothing.
void RestoreExpressions(const ExpressionState& state)
{
    ParametricFeatureManager& parametric = ParametricFeatureManager::GetInstance();
    for (const auto& entry : state) {
        if (!entry.first.IsNull())
            parametric.SetParamExpressionRaw(entry.first, entry.second);
    }
}

// The document's undo (redo) of an edit's one step; the shapes of the touched labels are
// exchanged in the viewer afterwards and the expressions put back. Nothing is written.
bool StepEdit(IUICommand* command, const std::vector<TDF_Label>& touched, const ExpressionState& expressions,
              bool undo)
{
    // The snapshot is shared so that pre fills it and post reads it; touched and expressions are
    // captured by reference, so they are valid only while StepEdit is running.
    auto before = std::make_shared<std::vector<TopoDS_Shape>>();
    const IUICommand::Hook pre = [before, &touched] {
        before->clear();
        ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
        for (const TDF_Label& label : touched)
            before->push_back(labels->GetShapeByLabel(label));
    };
    const IUICommand::Hook post = [before, &touched, &expressions] {
        RestoreExpressions(expressions);
        ParametricFeatureManager::GetInstance().ClearPendingParametricTransaction();
        SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
        ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
        // Pairs each touched label with its snapshot by index, bounded by both sizes. A null shape
        // on either side, or the same underlying TShape before and after, is skipped, so only
        // shapes that actually changed are swapped.
        for (std::size_t i = 0; i < touched.size() && i < before->size(); ++i) {
            const TopoDS_Shape now = labels->GetShapeByLabel(touched[i]);
            const TopoDS_Shape& was = (*before)[i];
            if (now.IsNull() || was.IsNull() || now.TShape() == was.TShape())
                continue;
            gui->UpdateShapeToDocNoUpdateTree(was, now);
        }
        gui->UpdateGeometryTreeAndViewer();
    };
    return undo ? IUICommand::RunDocumentUndo(command, pre, post, false)
                : IUICommand::RunDocumentRedo(command, pre, post, false);
}

} // namespace

// ---- one property of any primitive ------------------------------------------------------------

UpdatePrimitiveParameterCommand::UpdatePrimitiveParameterCommand(const TopoDS_Shape& shape, const QString& name,
                                                                 const QVariant& value)
    : m_shape(shape)
    , m_name(name)
    , m_value(value)
{
    // A null shape leaves the label null and the type at -1, so CanExecute refuses.
    if (shape.IsNull())
        return;
    m_label = ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
    m_primitiveType = ShapeLabelMgr::GetInstance()->GetPrimitiveType(shape);
}

UpdatePrimitiveParameterCommand::~UpdatePrimitiveParameterCommand() = default;

bool UpdatePrimitiveParameterCommand::CanExecute()
{
    return !m_shape.IsNull() && !m_label.IsNull() && m_primitiveType >= 0 &&
           GetPrimitiveParameterAdapter(m_primitiveType) != nullptr;
}

// Status 2 means nothing was written: no adapter, the current values could not be loaded, or the
// adapter rejected the name or value. Status 1 means the store itself failed.
void UpdatePrimitiveParameterCommand::Execute()
{
    if (!CanExecute()) {
        m_nStatus = 2;
        return;
    }
    const PrimitiveParameterAdapter* adapter = GetPrimitiveParameterAdapter(m_primitiveType);
    if (!adapter->loadParams(m_label, m_oldParams)) {
        m_nStatus = 2;
        return;
    }
    // The named parameter is applied to a copy of the loaded values, so every other parameter
    // keeps its stored value.
    m_newParams = m_oldParams;
    if (!adapter->applyParam(m_name, m_value, m_newParams)) {
        m_nStatus = 2;
        return;
    }
    // Expressions are snapshotted before and after the write, because the write may change them;
    // Undo restores the first snapshot and Redo restores the second.
    m_oldExpressions = ExpressionsBelow(m_label);
    if (!ApplyParams(m_newParams)) {
        m_nStatus = 1;
        return;
    }
    m_newExpressions = ExpressionsBelow(m_label);
    m_executed = true;
    m_nStatus = 0;
}

bool UpdatePrimitiveParameterCommand::ApplyParams(const PrimitiveParameterMap& params)
{
    const PrimitiveParameterAdapter* adapter = GetPrimitiveParameterAdapter(m_primitiveType);
    if (!adapter)
        return false;
    // The label is copied into the lambdas; params is captured by reference, which holds because
    // WriteParameters calls the write before it returns.
    const TDF_Label label = m_label;
    return WriteParameters(
        m_label, [adapter, label, &params] { return adapter->storeParams(label, params); },
        [adapter, label](ParametricFeatureManager& manager) { adapter->markParamsDirty(label, manager); }, m_touched);
}

bool UpdatePrimitiveParameterCommand::Undo()
{
    // Refuses unless Execute stored the values; otherwise there is no step of this command in the
    // document to undo.
    return m_executed && StepEdit(this, m_touched, m_oldExpressions, true);
}

bool UpdatePrimitiveParameterCommand::Redo()
{
    return m_executed && StepEdit(this, m_touched, m_newExpressions, false);
}

// ---- one property of a cylinder ---------------------------------------------------------------

UpdateCylinderParameterCommand::UpdateCylinderParameterCommand(const TopoDS_Shape& shape, const QString& name,
                                                               const QVariant& value)
    : m_shape(shape)
    , m_name(name)
    , m_value(value)
{
    if (!shape.IsNull())
        m_label = ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
}

bool UpdateCylinderParameterCommand::CanExecute()
{
    if (m_shape.IsNull() || m_label.IsNull())
        return false;
    // Only these five display names are accepted; any other name leaves Execute with status 2.
    return m_name == PDN::CylinderBottomCenter || m_name == PDN::CylinderRadius || m_name == PDN::CylinderHeight ||
           m_name == PDN::Normal || m_name == PDN::Angle;
}

void UpdateCylinderParameterCommand::Execute()
{
    // Status 2 when the name is refused or the value does not convert; status 1 when the write
    // fails after a successful Prepare.
    if (!CanExecute() || !Prepare()) {
        m_nStatus = 2;
        return;
    }
    m_applied = Apply(m_new);
    m_nStatus = m_applied ? 0 : 1;
}

bool UpdateCylinderParameterCommand::Prepare()
{
    Params read;
    // The current values are read first, so only the one named value differs in changed.
    CylinderShapeParaCreator().GetParameter(m_label, read.base, read.axis, read.radius, read.height, read.angle);
    Params changed = read;
    if (m_name == PDN::CylinderBottomCenter || m_name == PDN::Normal) {
        if (!m_value.canConvert<QVector3D>())
            return false;
        const QVector3D v = m_value.value<QVector3D>();
        const gp_XYZ xyz(v.x(), v.y(), v.z());
        if (m_name == PDN::CylinderBottomCenter) {
            changed.base = gp_Pnt(xyz);
        } else {
            // A vector of squared length at most 1e-12 is refused because it gives no direction
            // for gp_Dir. Example: (0,0,0) is refused, while (0,0,2) becomes the unit axis
            // (0,0,1).
            if (xyz.SquareModulus() <= 1e-12)
                return false;
            changed.axis = gp_Dir(xyz);
        }
    } else {
        bool ok = false;
        const double number = m_value.toDouble(&ok);
        if (!ok)
            return false;
        // The last branch covers Angle, since CanExecute has already limited the names to these
        // five.
        if (m_name == PDN::CylinderRadius)
            changed.radius = number;
        else if (m_name == PDN::CylinderHeight)
            changed.height = number;
        else
            changed.angle = number;
    }
    m_old = read;
    m_new = changed;
    // Set only when every check passes, so Undo and Redo also need a successful Prepare.
    m_prepared = true;
    return true;
}

bool UpdateCylinderParameterCommand::Apply(const Params& params)
{
    const TDF_Label label = m_label;
    return WriteParameters(
        m_label,
        [label, &params] {
            // A copy is made because SetShapeParameter and UpdateShape take a non-const label.
            TDF_Label target = label;
            CylinderShapeParaCreator creator;
            creator.SetShapeParameter(target, params.base, params.axis, params.radius, params.height, params.angle);
            creator.UpdateShape(target);
            return true;
        },
        [label](ParametricFeatureManager& manager) {
            // Each of the five stored parameters is looked up below the cylinder label by its
            // stored name and marked dirty, so the recompute rebuilds every feature that depends
            // on the cylinder.
            for (const char* name : {"Base Point", "Normal", "Bottom Radius", "Height", "Angle"})
                manager.MarkDirtyFromParam(FindParameterLabelByName(label, name));
        },
        m_touched);
}

bool UpdateCylinderParameterCommand::Undo()
{
    // Passes an empty expression state, so the undo restores no expression texts.
    return m_prepared && m_applied && StepEdit(this, m_touched, ExpressionState(), true);
}

bool UpdateCylinderParameterCommand::Redo()
{
    return m_prepared && m_applied && StepEdit(this, m_touched, ExpressionState(), false);
}

// ---- a shape replaced on its label ------------------------------------------------------------

UpdateDirectShapeCommand::UpdateDirectShapeCommand(const TopoDS_Shape& oldShape, const TopoDS_Shape& newShape)
    : m_oldShape(oldShape)
    , m_newShape(newShape)
{
    // The label comes from the old shape; the new shape is stored on that same label.
    if (!oldShape.IsNull())
        m_label = ShapeLabelMgr::GetInstance()->GetShapeLabel(oldShape);
}

bool UpdateDirectShapeCommand::CanExecute()
{
    return !m_label.IsNull() && !m_newShape.IsNull();
}

bool UpdateDirectShapeCommand::Write(const TopoDS_Shape& shape)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    // Returns false without opening a command when the label, the shape, the document or its shape
    // tool is missing.
    if (m_label.IsNull() || shape.IsNull() || doc.IsNull())
        return false;
    const Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    if (tool.IsNull())
        return false;
    EditStep step;
    // The new shape is set in a step of its own; no parametric recompute runs, so only this one
    // label changes.
    tool->SetShape(m_label, shape);
    step.Commit();
    SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
    return true;
}

void UpdateDirectShapeCommand::Execute()
{
    if (!CanExecute()) {
        m_nStatus = 2;
        return;
    }
    m_written = Write(m_newShape);
    m_nStatus = m_written ? 0 : 1;
}

bool UpdateDirectShapeCommand::Undo()
{
    // The touched list is just this label; the temporary vector lasts until StepEdit returns, as
    // its by-reference hooks require.
    return m_written && StepEdit(this, std::vector<TDF_Label>{m_label}, ExpressionState(), true);
}

bool UpdateDirectShapeCommand::Redo()
{
    return m_written && StepEdit(this, std::vector<TDF_Label>{m_label}, ExpressionState(), false);
}
