// Finding the shape a command created, the names a slot reports, replay shapes added to the
// document, the visibility change lists of the show and hide actions, and the list of live
// scripting objects.

#include "ScriptingDispatch.h"
#include "ScriptingObjects.h"
#include "ScriptingTestSupport.h"
#include "ShapeLabelSnapshot.h"
#include "ShapeVisibilityChanges.h"

#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepPrimAPI_MakeSphere.hxx>
#include <TDocStd_Document.hxx>

#include <gtest/gtest.h>

#include <memory>

namespace test_shape_label_snapshot_cpp {

using namespace ShapeLabelSnapshots;
using namespace scripting_test;

namespace {

// Checks the helpers that compare a snapshot of the document's shape labels, taken before a
// command, with the document afterwards. These find the shape a command created and the name to
// report for it. The file also covers generated unique names, replay shapes added as one undo
// step, the visibility change lists for hide, show-all and show-only, the GUI manager's nested
// viewer batch, and the registry of live scripting objects. The fixture tests run after
// `StartScripting`; the last test does not use the fixture.
class ShapeLabelSnapshotTest : public ::testing::Test
{
protected:
    void SetUp() override { StartScripting(); }
};

QString nameOf(const TopoDS_Shape& shape)
{
    // Reads the name the label manager stores for the shape.
    return QString::fromStdString(ShapeLabelMgr::GetInstance()->GetShapeName(&shape));
}

} // namespace

TEST_F(ShapeLabelSnapshotTest, CreatedShapeAndResultName)
{
    TopoDS_Shape found;
    // In an empty document, no shape is found, and the result name falls back to the given
    // default.
    EXPECT_FALSE(findCreatedShape(collectShapeLabelEntries(), found));
    EXPECT_EQ(resolveCommandResultName(collectShapeLabelEntries(), "", "Box_created"), "Box_created");

    const TopoDS_Shape a = AddNamedBox("A");
    const TopoDS_Shape b = AddNamedBox("B", 5.0, 20.0);
    const ShapeLabelSnapshot before = collectShapeLabelEntries();
    EXPECT_EQ(before.size(), 2u);
    // Right after the snapshot, nothing has been added, so no new shape is found.
    EXPECT_FALSE(findNewShapeSinceSnapshot(before, found));

    // Nothing new: the last selected shape, else the label with the greatest tag.
    Select({b, a});
    ASSERT_TRUE(findCreatedShape(before, found));
    EXPECT_TRUE(found.IsSame(a));
    Select({});
    ASSERT_TRUE(findCreatedShape(before, found));
    EXPECT_TRUE(found.IsSame(b));

    // "Default_Name" counts as unnamed, so the new box is found but its own name is not reported.
    const TopoDS_Shape c = AddNamedBox("Default_Name", 5.0, 40.0);
    ASSERT_TRUE(findNewShapeSinceSnapshot(before, found));
    EXPECT_TRUE(found.IsSame(c));
    // While C is unnamed, a requested name wins and an empty request gives the fallback; once C
    // has a real name, that name wins over the request.
    EXPECT_EQ(resolveCommandResultName(before, "Wanted", "X_Success"), "Wanted");
    EXPECT_EQ(resolveCommandResultName(before, "", "X_Success"), "X_Success");
    ShapeLabelMgr::GetInstance()->SetShapeName(&c, "C");
    EXPECT_EQ(resolveCommandResultName(before, "Wanted", "X_Success"), "C");

    EXPECT_TRUE(isUnnamedShapeName(""));
    EXPECT_TRUE(isUnnamedShapeName("Default_Name"));
    // The unnamed check is case-sensitive.
    EXPECT_FALSE(isUnnamedShapeName("default_name"));
    EXPECT_EQ(labelEntryString(TDF_Label()), "");
}

TEST_F(ShapeLabelSnapshotTest, GeneratedNamesStayUnique)
{
    EXPECT_EQ(uniqueGeneratedName("Patch_100"), "Patch_100");
    AddNamedBox("Patch_100");
    AddNamedBox("Patch_100_1", 5.0, 20.0);
    // Taken names are skipped: "Patch_100" and "Patch_100_1" exist, so the next free name is
    // "Patch_100_2".
    EXPECT_EQ(uniqueGeneratedName("Patch_100"), "Patch_100_2");
    AddNamedBox("%1x", 5.0, 40.0);
    // "%1" in the base name is kept as plain text, not treated as a placeholder.
    EXPECT_EQ(uniqueGeneratedName("%1x"), "%1x_1");
}

TEST_F(ShapeLabelSnapshotTest, ReplayShapesJoinTheDocumentInOneStep)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(5.0).Shape();
    // A null shape is refused with an empty name and adds nothing.
    EXPECT_EQ(ScriptingDispatch::addReplayShapeToDocument(nullptr, "S", TopoDS_Shape(), "ReplaySolid", "surface"), "");

    const int undos = doc->GetAvailableUndos();
    EXPECT_EQ(ScriptingDispatch::addReplayShapeToDocument(nullptr, "S", sphere, "ReplaySolid", "wireframe"), "S");
    // The shape, its name and its display mode join the document as one undo step.
    EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeDisplayMode(sphere), "wireframe");

    const TopoDS_Shape second = BRepPrimAPI_MakeSphere(3.0).Shape();
    // With no name given, a name starting with the type and an underscore is generated and set on
    // the shape.
    const QString generated = ScriptingDispatch::addReplayShapeToDocument(nullptr, "", second, "ReplayShell", "");
    EXPECT_TRUE(generated.startsWith("ReplayShell_")) << generated.toStdString();
    EXPECT_EQ(nameOf(second), generated);
}

TEST_F(ShapeLabelSnapshotTest, VisibilityChangeLists)
{
    const TopoDS_Shape a = AddNamedBox("A");
    const TopoDS_Shape b = AddNamedBox("B", 5.0, 20.0);
    const TopoDS_Shape c = AddNamedBox("C", 5.0, 40.0);
    // C starts out hidden, which the show-all and show-only lists below rely on.
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(c, false);

    Select({});
    // With nothing selected, hiding lists no changes, while show-only lists all three shapes.
    EXPECT_TRUE(BuildSelectionVisibilityChanges(false).empty());
    EXPECT_EQ(BuildShowOnlySelectionVisibilityChanges().size(), 3u);

    // B is selected twice but listed once, so there are two entries, with B first as the first
    // shape selected.
    Select({b, a, b});
    const auto hide = BuildSelectionVisibilityChanges(false);
    ASSERT_EQ(hide.size(), 2u);
    EXPECT_EQ(hide[0].entry, labelEntryString(ShapeLabelMgr::GetInstance()->GetShapeLabel(b)));
    EXPECT_TRUE(hide[0].visibleBefore);
    EXPECT_FALSE(hide[0].visibleAfter);

    const auto all = BuildShowAllVisibilityChanges();
    // Show-all lists every shape, including those already visible; C, the third entry, goes from
    // hidden to visible.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_FALSE(all[2].visibleBefore);
    EXPECT_TRUE(all[2].visibleAfter);

    const auto only = BuildShowOnlySelectionVisibilityChanges();
    ASSERT_EQ(only.size(), 3u);
    EXPECT_TRUE(only[0].visibleAfter);
    EXPECT_TRUE(only[1].visibleAfter);
    // In show-only, the first two entries end visible, while C, which is not selected, stays
    // hidden.
    EXPECT_FALSE(only[2].visibleAfter);
    EXPECT_EQ(only[2].entry, labelEntryString(ShapeLabelMgr::GetInstance()->GetShapeLabel(c)));
}

TEST_F(ShapeLabelSnapshotTest, ViewerBatchAndViewerSetter)
{
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    // Outside a running GUI, no viewer or tree widget manager is set, and setting a null viewer
    // keeps it null.
    EXPECT_EQ(gui->GetGeometryViewer(), nullptr);
    EXPECT_EQ(gui->GetAssemblyTreeWidgetMgr(), nullptr);
    gui->SetGeometryViewer(nullptr);
    EXPECT_EQ(gui->GetGeometryViewer(), nullptr);

    // Batches nest: each begin raises the depth, and a refresh marked dirty stays pending until
    // the outermost end.
    gui->BeginDeferredViewerBatch();
    gui->BeginDeferredViewerBatch();
    gui->MarkDeferredViewerBatchDirty();
    EXPECT_EQ(gui->GetDeferredViewerBatchDepth(), 2);
    EXPECT_TRUE(gui->IsDeferredViewerBatchRefreshPending());
    gui->EndDeferredViewerBatch(true);
    EXPECT_TRUE(gui->IsDeferredViewerBatchRefreshPending());
    gui->EndDeferredViewerBatch(true);
    EXPECT_EQ(gui->GetDeferredViewerBatchDepth(), 0);
    EXPECT_FALSE(gui->IsDeferredViewerBatchRefreshPending());
    // An end with no open batch leaves the depth at 0.
    gui->EndDeferredViewerBatch(true);
    EXPECT_EQ(gui->GetDeferredViewerBatchDepth(), 0);
}

TEST(ScriptingObjectsTest, LiveObjectsLeaveWhenDestroyed)
{
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    ScriptingObjects::Register(first.get());
    ScriptingObjects::Register(second.get());
    // Registering the same object again, or a null pointer, adds nothing; the list keeps the order
    // of first registration.
    ScriptingObjects::Register(first.get());
    ScriptingObjects::Register(nullptr);
    EXPECT_EQ(ScriptingObjects::Live(), (QList<QObject*>{first.get(), second.get()}));
    // Destroying an object removes it from the live list.
    first.reset();
    EXPECT_EQ(ScriptingObjects::Live(), (QList<QObject*>{second.get()}));
}

} // namespace test_shape_label_snapshot_cpp
