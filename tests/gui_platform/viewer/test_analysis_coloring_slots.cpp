// The scripting object's false-colour slots on a real viewer handed to the window-less main
// window manager: a box painted by draft and cleared again.

#include "CommandTestSupport.h"

#include "OvraShapeManager.h"
#include "PythonCommandManager.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <vtkActor.h>
#include <vtkMapper.h>

#include <gtest/gtest.h>

namespace test_analysis_coloring_slots_cpp {

TEST(AnalysisColoringSlots, PaintsABoxByDraftAndClearsIt)
{
    const Handle(TDocStd_Document) doc = command_test::StartWithDocument();
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    doc->NewCommand();
    ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(doc, box);
    ShapeLabelMgr::GetInstance()->SetShapeName(&box, "Box");
    doc->CommitCommand();

    SarnBasicViewer viewer;
    viewer.InitViewer();
    OvraShapeManager* shapes = viewer.GetShapeManager();
    ASSERT_NE(shapes, nullptr);
    const vtkSmartPointer<vtkActor> actor = shapes->AddOccShape(box);
    ASSERT_NE(actor, nullptr);
    SarnTopGUIManager::GetInstance()->SetGeometryViewer(&viewer);

    PythonCommandManager cad;
    // A zero direction paints against +Z.
    EXPECT_TRUE(cad.applyAnalysisColoring("Box", "draft", 0, 0, 0, 6, 6));
    EXPECT_TRUE(actor->GetMapper()->GetScalarVisibility());
    EXPECT_TRUE(cad.clearAnalysisColoring("Box"));
    EXPECT_FALSE(actor->GetMapper()->GetScalarVisibility());
    EXPECT_FALSE(cad.clearAnalysisColoring("Missing"));

    // Case-sensitive kinds, and a thickness density below 2 gives no grid: the viewer keeps
    // its colours.
    EXPECT_FALSE(cad.applyAnalysisColoring("Box", "Draft"));
    EXPECT_FALSE(cad.applyAnalysisColoring("Box", "thickness", 0, 0, 1, 1));
    EXPECT_FALSE(actor->GetMapper()->GetScalarVisibility());
    EXPECT_TRUE(cad.applyAnalysisColoring("Box", "thickness", 0, 0, 1, 4));
    EXPECT_TRUE(actor->GetMapper()->GetScalarVisibility());

    SarnTopGUIManager::GetInstance()->SetGeometryViewer(nullptr);
}

} // namespace test_analysis_coloring_slots_cpp
