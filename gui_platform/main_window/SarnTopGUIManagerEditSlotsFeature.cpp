// The feature entries: fillet, chamfer, shell, offset, draft, extrude, revolve, sweep, loft,
// surface extension, slice and split. Each asks its few values, fills one command and lets
// the command's own check decide before it goes to the command manager.

#include "SarnTopGUIManager.h"

#include "EditSlotSupport.h"

#include "ChamferCommand.h"
#include "DraftCommand.h"
#include "ExtrudInputDlg.h"
#include "ExtrudeOffsetCommands.h"
#include "FilletCommand.h"
#include "LoftCommands.h"
#include "RevolveCommand.h"
#include "ShellCommand.h"
#include "SliceInputDialog.h"
#include "SliceSplitCommands.h"
#include "SurfaceEditCommands.h"
#include "SweepCommand.h"
#include "rotateInputDlg.h"

#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <limits>

using namespace edit_slots;

namespace {

// Below this squared length a direction cannot be normalised.
constexpr double kTinySquare = std::numeric_limits<double>::min();

// Number prompts in a row under one title; false at the first cancel.
struct Prompt
{
    // Label, starting value and the inclusive bounds handed to AskDouble for one field.
    const char* label;
    double value;
    double minimum;
    double maximum;
};

// N comes from the array size, so answers has exactly one slot per prompt; prompts are asked in
// order, and a cancel at prompt i leaves answers[0..i-1] filled and the rest untouched.
template <std::size_t N>
bool AskAll(const char* title, const Prompt (&prompts)[N], int decimals, double (&answers)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        if (!AskDouble(title, prompts[i].label, prompts[i].value, prompts[i].minimum, prompts[i].maximum, decimals,
                       answers[i]))
            return false;
    }
    return true;
}

} // namespace

void SarnTopGUIManager::m_Slot_Fillet()
{
    const std::vector<TopoDS_Shape> shapes = SelectionCopy();
    if (shapes.empty()) {
        Warn("No shape selected for fillet.");
        return;
    }
    double radius = 0.0;
    // Accepted range 0.0001 to 1e6 with three decimals, so a zero or negative radius cannot be
    // entered; cancelling returns before any command exists.
    if (!AskDouble("Fillet", "Radius:", 1.0, 0.0001, 1e6, 3, radius))
        return;
    auto* command = new FilletCommand();
    command->SetShapes(shapes);
    command->SetRadius(radius);
    RunIfExecutable(command);
}

void SarnTopGUIManager::m_Slot_Chamfer()
{
    const std::vector<TopoDS_Shape> shapes = SelectionCopy();
    if (shapes.empty()) {
        Warn("No shape selected for chamfer.");
        return;
    }
    double distance = 0.0;
    // Same range and decimals as the fillet radius.
    if (!AskDouble("Chamfer", "Distance:", 1.0, 0.0001, 1e6, 3, distance))
        return;
    auto* command = new ChamferCommand();
    command->SetShapes(shapes);
    command->SetDistance(distance);
    RunIfExecutable(command);
}

void SarnTopGUIManager::m_Slot_Shell()
{
    const std::vector<TopoDS_Shape> shapes = SelectionCopy();
    if (shapes.empty()) {
        Warn("No shape selected for shell.");
        return;
    }
    double thickness = 0.0;
    // Unlike fillet and chamfer, the thickness may be negative, from -1e6 to 1e6.
    if (!AskDouble("Shell", "Thickness:", 1.0, -1e6, 1e6, 3, thickness))
        return;
    auto* command = new ShellCommand();
    command->SetShapes(shapes);
    command->SetThickness(thickness);
    RunIfExecutable(command);
}

void SarnTopGUIManager::m_Slot_Offset()
{
    // Not const, unlike the fillet list, so it can be moved into the command.
    std::vector<TopoDS_Shape> shapes = SelectionCopy();
    if (shapes.empty()) {
        Warn("No shape selected for offset.");
        return;
    }
    double distance = 0.0;
    // Wider range, ±1e9, and two decimals only.
    if (!AskDouble("Offset", "Distance:", 1.0, -1e9, 1e9, 2, distance))
        return;
    // Only the distance comes from the user; mode, join type, tolerance and the three flags are
    // fixed here.
    sOffsetParameter parameters;
    parameters.distance = distance;
    parameters.offsetMode = 0;
    parameters.joinType = 0;
    parameters.tolerance = 1e-6;
    parameters.isIntersection = true;
    parameters.isSelfInter = true;
    parameters.isFill = false;
    auto* command = new OffsetCommand();
    command->SetShapes(std::move(shapes));
    command->SetOffsetParameters(parameters);
    RunIfExecutable(command);
}

void SarnTopGUIManager::m_Slot_DraftShape()
{
    const std::vector<TopoDS_Shape> shapes = SelectionCopy();
    if (shapes.empty()) {
        Warn("No shape selected for draft.");
        return;
    }
    static const Prompt prompts[] = {
        {"Angle (deg):", 3.0, -360.0, 360.0},   {"Neutral point X:", 0.0, -1e6, 1e6},
        {"Neutral point Y:", 0.0, -1e6, 1e6},   {"Neutral point Z:", 0.0, -1e6, 1e6},
        {"Pull Dir X:", 0.0, -1e6, 1e6},        {"Pull Dir Y:", 0.0, -1e6, 1e6},
        {"Pull Dir Z:", 1.0, -1e6, 1e6},
    };
    // Zeroed, then filled in prompt order: v[0] is the angle in degrees, v[1..3] the neutral point
    // and v[4..6] the pull direction.
    double v[7] = {};
    if (!AskAll("Draft", prompts, 3, v))
        return;
    gp_Vec pull(v[4], v[5], v[6]);
    // A zero pull direction goes on as it is: the command refuses it with its own message.
    if (pull.SquareMagnitude() >= kTinySquare)
        pull.Normalize();
    auto* command = new DraftCommand();
    command->SetShapes(shapes);
    // Degrees to radians: the default 3 gives 3 × π / 180 ≈ 0.05236.
    command->SetDraftParameters(v[0] * M_PI / 180.0, v[1], v[2], v[3], pull.X(), pull.Y(), pull.Z());
    RunIfExecutable(command);
}

void SarnTopGUIManager::m_Slot_Extrude()
{
    std::vector<TopoDS_Shape> shapes = SelectionCopy();
    if (shapes.empty()) {
        Warn("No shape selected for extrude.");
        return;
    }
    ExtrudInputDlg dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    // gp_Dir is unit length, so the direction components passed on below carry no length; the
    // length is the height value alone.
    const gp_Dir direction = dialog.GetExtrudeDirection();
    auto* command = new ExtrudeCommand();
    command->SetShapes(std::move(shapes));
    command->SetLengthAndDirection(dialog.GetHeightValue(), direction.X(), direction.Y(), direction.Z());
    RunIfExecutable(command);
}

void SarnTopGUIManager::m_Slot_Revolve()
{
    std::vector<TopoDS_Shape> shapes = SelectionCopy();
    if (shapes.empty()) {
        Warn("No shape selected for revolve.");
        return;
    }
    rotateInputDlg dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    auto* command = new RevolveCommand();
    command->SetShapes(std::move(shapes));
    // Axis through the dialog's base point along its direction, with its angle, all passed on
    // unchanged.
    command->SetParameters(dialog.GetBasePt(), dialog.GetRotateDir(), dialog.GetAngle());
    RunIfExecutable(command);
}

void SarnTopGUIManager::m_Slot_Sweep()
{
    const std::vector<TopoDS_Shape> shapes = SelectionCopy();
    // A single shape or none warns and stops.
    if (shapes.size() < 2) {
        Warn("Sweep requires at least two selections: section then path.");
        return;
    }
    // Section first, path second; further shapes take no part.
    auto* command = new SweepCommand();
    command->SetSectionShape(shapes[0]);
    command->SetPathShape(shapes[1]);
    RunIfExecutable(command);
}

void SarnTopGUIManager::m_Slot_Loft()
{
    const std::vector<TopoDS_Shape> shapes = SelectionCopy();
    if (shapes.size() < 2) {
        Warn("Loft requires at least two section profiles.");
        return;
    }
    // Both questions are always asked, even if the first box is closed; each yields false unless
    // Yes is clicked, so the defaults only pick the focused button.
    const bool makeSolid = AskYesNoQuestion("Loft", "Create solid?", QMessageBox::Yes);
    const bool ruled = AskYesNoQuestion("Loft", "Use ruled loft? (Yes = ruled, No = smooth)", QMessageBox::No);
    auto* command = new LoftCommand();
    // All selected shapes go in as sections, in selection order.
    command->SetSections(shapes);
    command->SetOptions(makeSolid, ruled, true);
    RunIfExecutable(command);
}

void SarnTopGUIManager::m_Slot_Extend()
{
    const std::vector<TopoDS_Shape> shapes = SelectionCopy();
    if (shapes.empty()) {
        Warn("No shape selected for ExtendSurface.");
        return;
    }
    double distance = 0.0;
    if (!AskDouble("Extend Surface", "Extension distance:", 1.0, 0.0001, 1e6, 3, distance))
        return;
    int edge = 2;
    // A whole number from 1 to 4, starting at 2; cancelling either prompt returns with nothing
    // created.
    if (!AskInt("Extend Surface", "Edge index (1=Umin, 2=Umax, 3=Vmin, 4=Vmax):", 2, 1, 4, edge))
        return;
    // Only the first selected face is extended.
    auto* command = new ExtendSurfaceCommand();
    // front() reads an element that exists, because the empty case returned above.
    command->SetFace(shapes.front());
    command->SetDistance(distance);
    command->SetEdgeIndex(edge);
    RunIfExecutable(command);
}

void SarnTopGUIManager::m_Slot_SliceShape()
{
    std::vector<TopoDS_Shape> shapes = SelectionCopy();
    if (shapes.empty()) {
        Warn("No shape selected for slice.");
        return;
    }
    SliceInputDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    auto* command = new SliceObjectCommand();
    command->SetShapes(std::move(shapes));
    // The plane is taken from the dialog's base point and normal as it returns them.
    command->SetSlicePlane(dialog.GetBasePoint(), dialog.GetNormal());
    RunIfExecutable(command);
}

void SarnTopGUIManager::m_Slot_SplitShape()
{
    std::vector<TopoDS_Shape> shapes = SelectionCopy();
    if (shapes.empty()) {
        Warn("No shape selected for split.");
        return;
    }
    static const Prompt prompts[] = {
        {"Base X:", 0.0, -1e6, 1e6},   {"Base Y:", 0.0, -1e6, 1e6},   {"Base Z:", 0.0, -1e6, 1e6},
        {"Normal X:", 0.0, -1e6, 1e6}, {"Normal Y:", 0.0, -1e6, 1e6}, {"Normal Z:", 1.0, -1e6, 1e6},
    };
    double v[6] = {};
    if (!AskAll("Split", prompts, 3, v))
        return;
    // Built from the raw answers; v[0..2] become the plane's base point.
    const gp_Vec normal(v[3], v[4], v[5]);
    // A zero normal stops here with a warning, so gp_Dir below is never built from a null vector.
    if (normal.SquareMagnitude() < kTinySquare) {
        Warn("Invalid split normal.");
        return;
    }
    auto* command = new SplitObjectCommand();
    command->SetShapes(std::move(shapes));
    // gp_Dir scales the normal to unit length: (0, 0, 5) becomes (0, 0, 1).
    command->SetSplitPlane(gp_Pnt(v[0], v[1], v[2]), gp_Dir(normal));
    RunIfExecutable(command);
}
