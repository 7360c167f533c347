// The transform and pattern entries: mirror, rotate, scale, linear and circular array. The
// patterns ask their own values when they run.

#include "SarnTopGUIManager.h"

#include "EditSlotSupport.h"

#include "MirrorDialog.h"
#include "PatternCommands.h"
#include "TransformCommands.h"
#include "rotateInputDlg.h"

#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

using namespace edit_slots;

void SarnTopGUIManager::m_Slot_MirrorShape()
{
    std::vector<TopoDS_Shape> shapes = SelectionCopy();
    if (shapes.empty()) {
        Warn("No shape selected for mirror.");
        return;
    }
    // Cancelling the dialog returns with no command made.
    MirrorDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    gp_Trsf transform;
    // transform starts as gp_Trsf's identity and is handed to GetMirrorData before it goes to the
    // command.
    dialog.GetMirrorData(transform);
    auto* command = new MirrorCommand();
    command->SetShapes(std::move(shapes));
    command->SetMirrorTransform(transform);
    RunIfExecutable(command);
}

void SarnTopGUIManager::m_Slot_RotateShape()
{
    std::vector<TopoDS_Shape> shapes = SelectionCopy();
    if (shapes.empty()) {
        Warn("No shape selected for rotate.");
        return;
    }
    // Same dialog as revolve; its base point, direction and angle go to SetRotation unchanged.
    rotateInputDlg dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    auto* command = new RotateObjectCommand();
    command->SetShapes(std::move(shapes));
    command->SetRotation(dialog.GetBasePt(), dialog.GetRotateDir(), dialog.GetAngle());
    RunIfExecutable(command);
}

void SarnTopGUIManager::m_Slot_ScaleShape()
{
    std::vector<TopoDS_Shape> shapes = SelectionCopy();
    if (shapes.empty()) {
        Warn("No shape selected for scale.");
        return;
    }
    double factor = 1.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // || stops at the first cancelled prompt, so later prompts are not shown and the slot returns;
    // the factor may be any value from -1e6 to 1e6, zero and negative included.
    if (!AskDouble("Scale", "Factor:", 1.0, -1e6, 1e6, 3, factor) ||
        !AskDouble("Scale", "Base X:", 0.0, -1e6, 1e6, 3, x) || !AskDouble("Scale", "Base Y:", 0.0, -1e6, 1e6, 3, y) ||
        !AskDouble("Scale", "Base Z:", 0.0, -1e6, 1e6, 3, z))
        return;
    auto* command = new ScaleObjectCommand();
    command->SetShapes(std::move(shapes));
    // The base point is built from the three answers, each starting at 0.
    command->SetScale(gp_Pnt(x, y, z), factor);
    RunIfExecutable(command);
}

void SarnTopGUIManager::m_Slot_ArrayShape()
{
    std::vector<TopoDS_Shape> shapes = SelectionCopy();
    if (shapes.empty()) {
        Warn("No shape selected for array.");
        return;
    }
    auto* command = new ArrayObjectCommand();
    // Only the shapes are set before CanExecute decides; no count or spacing is given here.
    command->SetShapes(std::move(shapes));
    RunIfExecutable(command);
}

void SarnTopGUIManager::m_Slot_CircularArrayShape()
{
    std::vector<TopoDS_Shape> shapes = SelectionCopy();
    if (shapes.empty()) {
        Warn("No shape selected for circular array.");
        return;
    }
    auto* command = new CircularArrayObjectCommand();
    // Same as the linear array: shapes only.
    command->SetShapes(std::move(shapes));
    RunIfExecutable(command);
}
