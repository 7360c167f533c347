// The draw entries without a viewer, the polyhedron made at once, and the property panel's
// edits, each run as exactly one command.

#include "edit/EditTestSupport.h"

#include "DrawOpMgr.h"
#include "OvraCommandManager.h"
#include "OvraGuiTestApplication.h"
#include "ParameterDisplayNames.h"
#include "ParameterUpdateCommands.h"
#include "PolyhedronCommand.h"
#include "SarnTopGUIManager.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

namespace test_main_window_draw_slots_cpp {

using namespace edit_test;

namespace {

// Shorthand for the GUI manager singleton whose slots these tests call.
SarnTopGUIManager* Manager()
{
    return SarnTopGUIManager::GetInstance();
}

// Depth of the shared undo stack; tests compare it before and after an action to see that exactly
// one command was pushed.
std::size_t UndoDepth()
{
    return OvraCommandManager::GetInstance()->GetUndoStack().size();
}

} // namespace

// With only the application and no viewer, calling any draw slot must leave no drawing operation
// current.
TEST(MainWindowDrawSlots, WithoutAViewerNothingStarts)
{
    ovra_test::GuiApplication();
    // Pointers to the manager's draw slots that start interactive operations, called in turn on
    // the singleton.
    void (SarnTopGUIManager::*slots[])() = {
        &SarnTopGUIManager::m_Slot_DrawLine,      &SarnTopGUIManager::m_Slot_DrawCircle,
        &SarnTopGUIManager::m_Slot_DrawArc,       &SarnTopGUIManager::m_Slot_DrawRectangle,
        &SarnTopGUIManager::m_Slot_DrawEllipse,   &SarnTopGUIManager::m_Slot_DrawBezier,
        &SarnTopGUIManager::m_Slot_DrawBSpline,   &SarnTopGUIManager::m_Slot_DrawPolygon,
        &SarnTopGUIManager::m_Slot_DrawBox,       &SarnTopGUIManager::m_Slot_DrawCylinder,
        &SarnTopGUIManager::m_Slot_DrawPartialCylinder, &SarnTopGUIManager::m_Slot_DrawCone,
        &SarnTopGUIManager::m_Slot_DrawPartialCone, &SarnTopGUIManager::m_Slot_DrawTorus,
        &SarnTopGUIManager::m_Slot_DrawPartialTorus, &SarnTopGUIManager::m_Slot_DrawSphere,
        &SarnTopGUIManager::m_Slot_DrawPartialSphere,
    };
    for (auto slot : slots) {
        (Manager()->*slot)();
        EXPECT_EQ(DrawOpMgr::GetInstance()->GetCurrentOp(), nullptr);
    }
}

// The polyhedron slot builds its shape at once, without a viewer, as exactly one undoable command.
TEST(MainWindowDrawSlots, PolyhedronAtTheOriginWithEdgeTwenty)
{
    command_test::StartWithDocument();
    const std::size_t before = UndoDepth();
    const int shapes = command_test::ShapeCount();
    Manager()->m_Slot_DrawPolyhedron();
    ASSERT_EQ(UndoDepth(), before + 1);
    // The newest entry on the undo stack must be the polyhedron command, and its result label
    // leads to the new shape.
    auto* command = dynamic_cast<PolyhedronCommand*>(OvraCommandManager::GetInstance()->GetUndoStack().back());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command_test::ShapeCount(), shapes + 1);
    gp_Pnt low;
    gp_Pnt high;
    Bounds(ShapeAt(command->GetResultLabel()), low, high);
    // A bounding box from the origin to (20, 20, 20), within 1e-7, shows a shape of edge 20 placed
    // at the origin.
    EXPECT_NEAR(low.Distance(gp_Pnt(0, 0, 0)), 0.0, 1e-7);
    EXPECT_NEAR(high.Distance(gp_Pnt(20, 20, 20)), 0.0, 1e-7);
}

// Without a document the slot only reports that none is open and pushes no command.
TEST(MainWindowDrawSlots, PolyhedronWithoutADocumentOnlyReports)
{
    ovra_test::GuiApplication();
    command_test::MessageCapture messages;
    Manager()->m_Slot_DrawPolyhedron();
    EXPECT_TRUE(messages.Contains("No active document. Create or open a project first."));
    EXPECT_TRUE(OvraCommandManager::GetInstance()->GetUndoStack().empty());
}

// Each property panel edit goes through one command of its own type.
TEST(MainWindowDrawSlots, PropertyPanelEditsRunOneCommandEach)
{
    const auto doc = command_test::StartWithDocument();
    const TDF_Label box = MakeBox(doc, gp_Pnt(0, 0, 0), 1, 2, 3);
    Show(box);

    std::size_t before = UndoDepth();
    // Setting the length of the 1 x 2 x 3 box to 4 gives a volume of 4 x 2 x 3 = 24.
    Manager()->m_Slot_EditPrimitiveShape(ShapeAt(box), ParameterDisplayNames::BoxLength, QVariant(4.0));
    ASSERT_EQ(UndoDepth(), before + 1);
    EXPECT_NE(dynamic_cast<UpdatePrimitiveParameterCommand*>(OvraCommandManager::GetInstance()->GetUndoStack().back()),
              nullptr);
    EXPECT_NEAR(Volume(ShapeAt(box)), 24.0, 1e-9);

    before = UndoDepth();
    // Replacing the shape with a 2 x 2 x 2 box gives a volume of 8, through an
    // UpdateDirectShapeCommand.
    Manager()->m_Slot_ReplaceShape(ShapeAt(box), BRepPrimAPI_MakeBox(2, 2, 2).Shape());
    ASSERT_EQ(UndoDepth(), before + 1);
    EXPECT_NE(dynamic_cast<UpdateDirectShapeCommand*>(OvraCommandManager::GetInstance()->GetUndoStack().back()),
              nullptr);
    EXPECT_NEAR(Volume(ShapeAt(box)), 8.0, 1e-9);
}

} // namespace test_main_window_draw_slots_cpp
