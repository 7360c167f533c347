// The colouring actions of the automation service on a real viewer: a box painted by draft
// against +Z when no direction is given, the values passed reported back, and cleared again.

#include "CommandTestSupport.h"

#include "OvraShapeManager.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"
#include "TirvelAutomationService.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <vtkActor.h>
#include <vtkMapper.h>

#include <gtest/gtest.h>

namespace test_automation_coloring_cpp {

TEST(AutomationColoringViewer, DraftColouringAppliedAndCleared)
{
    const Handle(TDocStd_Document) doc = command_test::StartWithDocument();
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    doc->NewCommand();
    // Adding and naming the box inside one committed command lets the service find it by the name
    // "Box".
    ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(doc, box);
    ShapeLabelMgr::GetInstance()->SetShapeName(&box, "Box");
    doc->CommitCommand();

    SarnBasicViewer viewer;
    viewer.InitViewer();
    // The actor's mapper shows whether colouring is on: scalar visibility is on while the box is
    // painted and off once it is cleared.
    const vtkSmartPointer<vtkActor> actor = viewer.GetShapeManager()->AddOccShape(box);
    ASSERT_NE(actor, nullptr);
    // The viewer lives on the stack, so the manager is handed nullptr at the end before the viewer
    // is destroyed.
    SarnTopGUIManager::GetInstance()->SetGeometryViewer(&viewer);

    TirvelAutomationService service;
    // The padded name " Box " is reported back as "Box". No direction is passed, yet 0, 0, 1 is
    // reported. Only u_samples is passed (6); v_samples still comes back as 24.
    const QVariantMap applied = service.executeAction(
        "geometry.analyze.apply_coloring", {{"shape", " Box "}, {"analysis_type", "draft"}, {"u_samples", 6}});
    EXPECT_EQ(applied.value("code").toString(), "OK");
    EXPECT_EQ(applied.value("message").toString(), "Analysis coloring applied.");
    const QVariantMap expected{{"shape", "Box"}, {"analysis_type", "draft"}, {"dir_x", 0.0}, {"dir_y", 0.0},
                               {"dir_z", 1.0}, {"u_samples", 6}, {"v_samples", 24}};
    // The whole map is compared, so the data may hold no keys beyond these seven.
    EXPECT_EQ(applied.value("data").toMap(), expected);
    EXPECT_TRUE(actor->GetMapper()->GetScalarVisibility());

    const QVariantMap cleared = service.executeAction("geometry.analyze.clear_coloring", {{"shape", "Box"}});
    EXPECT_EQ(cleared.value("code").toString(), "OK");
    EXPECT_EQ(cleared.value("message").toString(), "Analysis coloring cleared.");
    EXPECT_EQ(cleared.value("data").toMap(), (QVariantMap{{"shape", "Box"}}));
    EXPECT_FALSE(actor->GetMapper()->GetScalarVisibility());

    // A kind the viewer cannot paint, and a shape it does not know.
    EXPECT_EQ(service.executeAction("geometry.analyze.apply_coloring", {{"shape", "Box"}, {"analysis_type", "Draft"}})
                  .value("message")
                  .toString(),
              "Apply analysis coloring failed.");
    // For an unknown shape only the code is checked, while for the failed apply above only the
    // message is checked.
    EXPECT_EQ(service.executeAction("geometry.analyze.clear_coloring", {{"shape", "Missing"}}).value("code").toString(),
              "SCRIPT_EXECUTION_FAILED");

    SarnTopGUIManager::GetInstance()->SetGeometryViewer(nullptr);
}

} // namespace test_automation_coloring_cpp
