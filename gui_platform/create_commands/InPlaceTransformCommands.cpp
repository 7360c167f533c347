/*
 * Moves, rotates and scales document shapes in place, replacing each shape on its own label. A
 * command gets its targets from a setter, or for rotate and scale from the current selection.
 * CanExecute checks the inputs and records each target's label through PrepareTargets. Execute
 * then builds a gp_Trsf and hands TransformTargets a callback that applies it to one label.
 * TransformTargets runs every target in one document transaction, records history, swaps the
 * displayed shapes, selects the results and solves the assembly constraints again. Undo and Redo
 * use the recorded labels to find the shapes before and after the document step.
 */
#include "TransformCommands.h"

#include "AssemblyMvpStore.h"
#include "CommandMessages.h"
#include "FeatureHistoryManager.h"
#include "MoveInput.h"
#include "OvraSelectionMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeBuilder.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <QCoreApplication>
#include <QDialog>

#include <Standard_Failure.hxx>
#include <TDocStd_Document.hxx>
#include <gp_Ax1.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <limits>
#include <memory>

using ovra_commands::Output;

namespace {

const char* const kInPlaceContext = "TransformCommand";
// The smallest positive normal double, used as the zero threshold: only a zero or subnormal scale
// factor or squared axis length is refused.
const double kSmallestNormal = std::numeric_limits<double>::min();

QString TrInPlace(const char* text)
{
    return QCoreApplication::translate(kInPlaceContext, text);
}

// The assembly constraints solved again after a change; a failure is reported, the change
// stays.
void Resolve(const char* reason)
{
    QString message;
    if (!AssemblyMvpStore::Instance().AutoSolveAfterTransform(QString::fromLatin1(reason), &message) &&
        !message.isEmpty())
        Output(2, message);
}

void SelectAndRefresh(const std::vector<TopoDS_Shape>& shapes, bool selectWhenEmpty)
{
    OvraSelectionMgr* selection = OvraSelectionMgr::GetInstance();
    // Every caller here passes selectWhenEmpty as true, so the selection is cleared even when no
    // shape is given, and nothing stays selected after a total failure.
    if (selectWhenEmpty || !shapes.empty()) {
        selection->ClearSelList();
        selection->AddShapesToSelectionList(shapes);
    }
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    gui->UpdateGeometryTreeAndViewer();
    gui->Update_After_Selection_Changed();
}

void RecordWhenNone(const TDF_Label& label, const char* type, const std::vector<TDF_Label>& inputs)
{
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    // A label that already has a feature keeps it. The type serves as both the feature's name and
    // its type, and the callers here give no input labels.
    if (!label.IsNull() && !history.GetFeatureByLabel(label))
        history.AddFeature(type, type, label, inputs);
}

} // namespace

// ---- shared in-place part ---------------------------------------------------------------------

void InPlaceTransformCommand::PrepareTargets()
{
    m_targetLabels.clear();
    // One label is recorded per target, in target order. Step pairs shapes by these indices, so
    // PrepareTargets must run after the targets are final and before Execute.
    for (const TopoDS_Shape& shape : m_targetShapes)
        m_targetLabels.push_back(ShapeLabelMgr::GetInstance()->GetShapeLabel(shape));
}

bool InPlaceTransformCommand::TakeSelectionWhenEmpty(const char* emptyText)
{
    // The selection is used only when no targets were set beforehand.
    if (m_targetShapes.empty())
        m_targetShapes = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    if (m_targetShapes.empty()) {
        Output(2, TrInPlace(emptyText));
        return false;
    }
    return true;
}

void InPlaceTransformCommand::TransformTargets(const std::function<bool(TDF_Label&)>& transform)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull()) {
        m_nStatus = 3;
        return;
    }
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    // All targets change inside one document transaction, so a single document undo reverts them
    // together.
    doc->NewCommand();
    m_resultShapes.clear();
    const std::vector<TopoDS_Shape> targets = m_targetShapes;
    for (const TopoDS_Shape& old : targets) {
        TDF_Label label = labels->GetShapeLabel(old);
        bool done = false;
        try {
            // An Open CASCADE failure on one target is reported and the loop goes on with the
            // next. That target counts as failed, just like a false return.
            done = !label.IsNull() && transform(label);
        } catch (const Standard_Failure& failure) {
            Output(2, ovra_commands::FailureText(failure));
        }
        // Success is judged by reading the label back: a callback that returned true but left no
        // shape on the label is still reported as a failure.
        const TopoDS_Shape now = done ? labels->GetShapeByLabel(label) : TopoDS_Shape();
        if (now.IsNull()) {
            QString text = TrInPlace(m_texts.failure);
            const std::string name = labels->GetShapeName(&old);
            // The shape's name is added only when the command's texts ask for it, which here is
            // only move.
            if (m_texts.namesShape && !name.empty())
                text += QStringLiteral(": ") + QString::fromStdString(name);
            Output(2, text);
            continue;
        }
        m_resultShapes.push_back(now);
        // Recorded before the display is exchanged, which would record a plain feature.
        RecordWhenNone(label, m_texts.featureType, {});
        gui->UpdateShapeToDoc(old, now);
    }
    doc->CommitCommand();
    SelectAndRefresh(m_resultShapes, true);
    Resolve(m_texts.reason);
    // The status is 0 when at least one shape was transformed and 1 when none was. Partial
    // failures still give 0.
    m_nStatus = m_resultShapes.empty() ? 1 : 0;
}

bool InPlaceTransformCommand::Step(bool undo)
{
    // The pointer is shared so that post reads the same snapshot that pre fills, whether or not
    // the undo helpers copy the lambdas.
    auto before = std::make_shared<std::vector<TopoDS_Shape>>();
    const auto pre = [this, before] {
        before->clear();
        for (const TDF_Label& label : m_targetLabels)
            before->push_back(ShapeLabelMgr::GetInstance()->GetShapeByLabel(label));
    };
    const char* reason = undo ? m_texts.undoReason : m_texts.redoReason;
    const auto post = [this, before, reason] {
        std::vector<TopoDS_Shape> after;
        for (const TDF_Label& label : m_targetLabels)
            after.push_back(ShapeLabelMgr::GetInstance()->GetShapeByLabel(label));
        // The loop is bounded by the shortest of the three lengths, so shapes are paired by label
        // index only as far as all three agree.
        const std::size_t n = std::min(m_targetLabels.size(), std::min(before->size(), after.size()));
        for (std::size_t i = 0; i < n; ++i) {
            // A label with no shape on either side is skipped. The no-tree variant is used for
            // each shape, and SelectAndRefresh updates the tree once afterwards.
            if (!(*before)[i].IsNull() && !after[i].IsNull())
                SarnTopGUIManager::GetInstance()->UpdateShapeToDocNoUpdateTree((*before)[i], after[i]);
        }
        std::vector<TopoDS_Shape> shown;
        for (const TopoDS_Shape& shape : after) {
            if (!shape.IsNull())
                shown.push_back(shape);
        }
        m_resultShapes = shown;
        SelectAndRefresh(shown, true);
        Resolve(reason);
    };
    return undo ? RunDocumentUndo(this, pre, post, false) : RunDocumentRedo(this, pre, post, false);
}

bool InPlaceTransformCommand::Undo()
{
    return Step(true);
}

bool InPlaceTransformCommand::Redo()
{
    return Step(false);
}

// ---- move -------------------------------------------------------------------------------------

MoveObjectCommand::MoveObjectCommand()
    : InPlaceTransformCommand({QT_TRANSLATE_NOOP("TransformCommand", "Failed to move object"), "Move", "move",
                               "move undo", "move redo", true})
{
}

void MoveObjectCommand::SetOffset(double dx, double dy, double dz)
{
    m_dx = dx;
    m_dy = dy;
    m_dz = dz;
    m_offsetGiven = true;
}

bool MoveObjectCommand::CanExecute()
{
    // Move has no fallback to the selection: without targets set beforehand it refuses silently.
    if (m_targetShapes.empty())
        return false;
    PrepareTargets();
    return true;
}

void MoveObjectCommand::Execute()
{
    m_nStatus = 1;
    const auto isZero = [this] {
        return std::fabs(m_dx) < 1e-7 && std::fabs(m_dy) < 1e-7 && std::fabs(m_dz) < 1e-7;
    };
    // The dialog opens only when no offset was set and the stored offset is zero. SetOffset(0,0,0)
    // skips the dialog and then fails the check below with status 2.
    if (!m_offsetGiven && isZero()) {
        MoveInput dialog;
        if (dialog.exec() != QDialog::Accepted) {
            // Status 4 marks a rejected dialog, and no message is shown.
            m_nStatus = 4;
            return;
        }
        dialog.GetMoveData(m_dx, m_dy, m_dz);
    }
    // Each component under 1e-7 in absolute value counts as zero, so an offset of (0, 5e-8, 0) is
    // refused.
    if (isZero()) {
        Output(2, TrInPlace("Please input valid move value"));
        m_nStatus = 2;
        return;
    }
    gp_Trsf translation;
    translation.SetTranslation(gp_Vec(m_dx, m_dy, m_dz));
    TransformTargets([&translation](TDF_Label& label) { return ShapeBuilder::PerformMove(label, translation); });
}

// ---- rotate -----------------------------------------------------------------------------------

RotateObjectCommand::RotateObjectCommand()
    : InPlaceTransformCommand({QT_TRANSLATE_NOOP("TransformCommand", "Rotate failed for shape"), "Rotate", "rotate",
                               "rotate undo", "rotate redo", false})
{
}

void RotateObjectCommand::SetRotation(const gp_Pnt& centre, const gp_Dir& axis, double angle)
{
    m_centre = centre;
    m_axis = axis;
    m_angle = angle;
}

bool RotateObjectCommand::CanExecute()
{
    if (!TakeSelectionWhenEmpty(QT_TRANSLATE_NOOP("TransformCommand", "No shape selected for rotate.")))
        return false;
    const double squared = m_axis.X() * m_axis.X() + m_axis.Y() * m_axis.Y() + m_axis.Z() * m_axis.Z();
    // A zero angle or a degenerate axis is refused with the same message.
    if (m_angle != 0.0 && squared >= kSmallestNormal) {
        PrepareTargets();
        return true;
    }
    Output(2, TrInPlace("Invalid rotate parameters."));
    return false;
}

void RotateObjectCommand::Execute()
{
    m_nStatus = 1;
    gp_Trsf rotation;
    rotation.SetRotation(gp_Ax1(m_centre, m_axis), m_angle);
    // The callback always reports success. TransformTargets then judges each shape by whether its
    // label still holds one.
    TransformTargets([&rotation](TDF_Label& label) {
        ShapeBuilder::PerformRotate(label, rotation);
        return true;
    });
}

// ---- scale ------------------------------------------------------------------------------------

ScaleObjectCommand::ScaleObjectCommand()
    : InPlaceTransformCommand({QT_TRANSLATE_NOOP("TransformCommand", "Scale failed for shape"), "Scale", "scale",
                               "scale undo", "scale redo", false})
{
}

void ScaleObjectCommand::SetScale(const gp_Pnt& centre, double factor)
{
    m_centre = centre;
    m_factor = factor;
}

bool ScaleObjectCommand::CanExecute()
{
    if (!TakeSelectionWhenEmpty(QT_TRANSLATE_NOOP("TransformCommand", "No shape selected for scale.")))
        return false;
    // A negative factor passes. Only a factor of zero or of subnormal magnitude is refused.
    if (std::fabs(m_factor) < kSmallestNormal) {
        Output(2, TrInPlace("Invalid scale factor."));
        return false;
    }
    PrepareTargets();
    return true;
}

void ScaleObjectCommand::Execute()
{
    m_nStatus = 1;
    gp_Trsf scaling;
    scaling.SetScale(m_centre, m_factor);
    TransformTargets([&scaling](TDF_Label& label) { return ShapeBuilder::PerformScale(label, scaling); });
}
