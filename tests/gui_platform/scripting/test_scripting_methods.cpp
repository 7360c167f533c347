// The scripting object's method families over the named commands: creation and its fallback
// names, Booleans, transforms, selection and visibility, measurements and queries, collision
// and the parameter edits.

#include "PythonCommandManager.h"
#include "PythonCommandManagerPrivate.h"

#include "CommandTestSupport.h"
#include "OvraCommandManager.h"
#include "ScriptingTestSupport.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include <gtest/gtest.h>

namespace test_scripting_methods_cpp {

using namespace scripting_test;

namespace {

// Calls the manager's typed methods directly instead of through named commands, and checks their
// return values and side effects. On success these methods return the result's name; on failure
// they return an empty string, an empty list, -1 or 0. Effects are read back through the
// document's shape names, the selection, visibility, the undo stack, the last-measurement and
// last-collision records, and captured debug output. Each test builds its own shapes after
// `StartScripting`, and some cases clear the selection first so that no selected shape is used in
// place of the named ones.
class ScriptingMethodsTest : public ::testing::Test
{
protected:
    // Runs before every test, after the fixture and its manager are constructed.
    void SetUp() override { StartScripting(); }

    // A new manager for each test; the shapes it creates go into the shared document.
    PythonCommandManager cad;
};

} // namespace

TEST_F(ScriptingMethodsTest, CreationNamesAndFallbacks)
{
    EXPECT_EQ(cad.createBoxAt("A", 0, 0, 0, 10, 20, 30), "A");
    // A zero length is refused and returns an empty string instead of a name.
    EXPECT_EQ(cad.createBoxAt("Bad", 0, 0, 0, 0, 20, 30), "");
    EXPECT_EQ(cad.createTorus("T", 5, 1), "T");
    EXPECT_EQ(cad.createCylinderAt("C", 0, 0, 0, 2, 4), "C");
    EXPECT_EQ(cad.createSphere("S", 3), "S");
    EXPECT_EQ(cad.createCone("K", 3, 1, 4), "K");
    EXPECT_EQ(cad.createLineAt("L", 0, 0, 0, 1, 0, 0), "L");
    EXPECT_EQ(cad.createCircleAt("Ci", 0, 0, 0, 2), "Ci");
    EXPECT_EQ(cad.createRectangleAt("R", 0, 0, 0, 2, 3), "R");
    EXPECT_EQ(cad.createArcAt("Ar", 0, 0, 0, 10, 0, 0, 5, 5, 0), "Ar");
    EXPECT_EQ(cad.createEllipseAt("E", 0, 0, 0, 4, 2), "E");
    EXPECT_EQ(cad.createPolygonAt("P", 0, 0, 0, 5, 0, 0, 5), "P");
    // Two control points are enough, and the second may give only two coordinates; a single point
    // is refused.
    EXPECT_EQ(cad.createBezierCurve("Bz", {QVariantList{0, 0, 0}, QVariantList{10, 5}}), "Bz");
    EXPECT_EQ(cad.createBezierCurve("Bz2", {QVariantList{0, 0, 0}}), "");
    // An empty name still creates a shape, under a generated name that exists in the document and
    // is not the command's status-like fallback "Box_created".
    const QString unnamed = cad.createBox("", 1, 2, 3);
    EXPECT_FALSE(unnamed.isEmpty());
    EXPECT_NE(unnamed, "Box_created");
    EXPECT_TRUE(ShapeNames().contains(unnamed));
}

TEST_F(ScriptingMethodsTest, BooleansReportTheirResult)
{
    cad.createBoxAt("A", 0, 0, 0, 10, 10, 10);
    cad.createBoxAt("B", 5, 5, 5, 10, 10, 10);
    const QString united = cad.uniteShapes("U", "A", "B");
    EXPECT_EQ(united, "U");
    EXPECT_TRUE(ShapeNames().contains("U"));
    // A missing operand refuses the cut and returns an empty name.
    EXPECT_EQ(cad.subtractShapes("", "U", "Missing"), "");
    cad.createBoxAt("C", 20, 0, 0, 5, 5, 5);
    cad.createBoxAt("D", 22, 0, 0, 5, 5, 5);
    // The selection is cleared so that the one-name `commonShapes` call has nothing else to use.
    Select({});
    EXPECT_EQ(cad.commonShapes("", QStringList{"C"}), "");
    // C spans x 20 to 25 and D spans x 22 to 27, so they share the slab from 22 to 25 and the
    // intersection is not empty.
    EXPECT_FALSE(cad.commonShapes("I", QStringList{"C", "D"}).isEmpty());
}

TEST_F(ScriptingMethodsTest, TransformsOnNamesAndSelection)
{
    cad.createBoxAt("A", 0, 0, 0, 10, 10, 10);
    cad.createBoxAt("B", 20, 0, 0, 10, 10, 10);
    DebugCapture capture;
    EXPECT_EQ(cad.rotateShapes("", {"A"}, 90, 0, 0, 0), "");
    EXPECT_TRUE(capture.Contains("rotateShapes: invalid axis direction"));
    // A factor of 0 is refused, but -1 is accepted and produces a result.
    EXPECT_EQ(cad.scaleShapes("", {"A"}, 0.0), "");
    EXPECT_TRUE(capture.Contains("scaleShapes: invalid factor"));
    EXPECT_FALSE(cad.scaleShapes("", {"A"}, -1.0).isEmpty());
    Select({cad.getShapeByName("B")});
    // B is selected, yet slicing an unknown name fails with "no shapes to slice"; named shapes
    // that cannot be found are not replaced by the selection.
    EXPECT_EQ(cad.sliceShapes("", {"Missing"}, 0, 0, 5, 0, 0, 1), "");
    EXPECT_TRUE(capture.Contains("sliceShapes: no shapes to slice"));
    // An all-zero normal returns an empty list, while the default arguments below mirror A into
    // exactly one new shape.
    EXPECT_EQ(cad.mirrorShapes({"A"}, 0, 0, 0, 0, 0, 0), QStringList());
    EXPECT_TRUE(capture.Contains("mirrorShapes: invalid normal"));
    const QStringList copies = cad.mirrorShapes({"A"});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(ShapeNames().contains(copies.first()));
    // With no names given, the rotation still succeeds while B is selected.
    EXPECT_FALSE(cad.rotateShapes("R", {}, 90, 0, 0, 1).isEmpty());
}

TEST_F(ScriptingMethodsTest, SelectionAndVisibility)
{
    cad.createBoxAt("A", 0, 0, 0, 1, 1, 1);
    cad.createBoxAt("B", 5, 0, 0, 1, 1, 1);
    // With nothing selected, both hiding and show-only return false.
    EXPECT_FALSE(cad.hideSelectedShapes());
    EXPECT_FALSE(cad.showOnlySelectedShapes());
    // Names are trimmed before lookup, so " B " selects B.
    ASSERT_TRUE(cad.selectShapeNames({"A", " B "}));
    EXPECT_EQ(cad.getSelectedShapeNames(), (QStringList{"A", "B"}));
    // One unknown name refuses the whole call and leaves the previous selection as it was.
    EXPECT_FALSE(cad.selectShapeNames({"A", "Missing"}));
    EXPECT_EQ(cad.getSelectedShapeNames(), (QStringList{"A", "B"}));
    // With false as the second argument, A stays first in the selection, so B is added rather than
    // replacing it.
    ASSERT_TRUE(cad.selectShapeNames({"B"}, false));
    EXPECT_EQ(cad.getSelectedShapeNames().first(), "A");

    // Hiding two shapes must add exactly one entry to the undo stack.
    const size_t before = OvraCommandManager::GetInstance()->GetUndoStack().size();
    ASSERT_TRUE(cad.hideSelectedShapes());
    EXPECT_FALSE(cad.shapeVisible("A"));
    EXPECT_FALSE(cad.shapeVisible("B"));
    EXPECT_EQ(OvraCommandManager::GetInstance()->GetUndoStack().size(), before + 1);
    ASSERT_TRUE(cad.selectShapeNames({"A"}));
    ASSERT_TRUE(cad.showOnlySelectedShapes());
    EXPECT_TRUE(cad.shapeVisible("A"));
    EXPECT_FALSE(cad.shapeVisible("B"));
    ASSERT_TRUE(cad.showAllShapes());
    EXPECT_TRUE(cad.shapeVisible("B"));
    // Undoing "show all" returns to the show-only state, in which B was hidden.
    EXPECT_EQ(OvraCommandManager::GetInstance()->Undo(), eStatusCode::Success);
    EXPECT_FALSE(cad.shapeVisible("B"));

    // An empty list with true clears the selection and still counts as success.
    ASSERT_TRUE(cad.selectShapeNames({}, true));
    EXPECT_TRUE(cad.getSelectedShapeNames().isEmpty());
    EXPECT_TRUE(cad.clearSelection());
    EXPECT_FALSE(cad.setView("top"));
    EXPECT_TRUE(cad.beginDeferredViewerBatch());
    EXPECT_TRUE(cad.endDeferredViewerBatch());
}

TEST_F(ScriptingMethodsTest, MeasurementsAndQueries)
{
    cad.createBoxAt("A", 0, 0, 0, 10, 10, 10);
    cad.createBoxAt("B", 30, 0, 0, 10, 10, 10);
    AddNamedEdge("E1", 0, 0, 0, 10, 0, 0);
    AddNamedEdge("E2", 0, 0, 0, 0, 10, 0);
    EXPECT_TRUE(cad.getLastMeasurement().isEmpty());

    Select({});
    // No names and no selection give -1.
    EXPECT_DOUBLE_EQ(cad.measureArea(), -1.0);
    // Repeated names are not merged: A's area of 600 counted twice gives 1200, and the shape count
    // is 2.
    EXPECT_NEAR(cad.measureArea({"A", "A"}), 1200.0, 1e-6);
    EXPECT_EQ(cad.getLastMeasurement().value("shapeCount"), 2);
    // A failed measurement returns -1 and leaves the previous record, of type "area", in place.
    EXPECT_DOUBLE_EQ(cad.measureVolume({"A", "Missing"}), -1.0);
    EXPECT_EQ(cad.getLastMeasurement().value("type"), "area");
    // Two edges give -1, while E1 alone gives its length of 10.
    EXPECT_DOUBLE_EQ(cad.measureLength({"E1", "E2"}), -1.0);
    EXPECT_NEAR(cad.measureLength({"E1"}), 10.0, 1e-9);
    EXPECT_EQ(cad.getLastMeasurement().value("shape"), "E1");
    // A ends at x 10 and B starts at x 30, so the gap is 20.
    EXPECT_NEAR(cad.shapeDistance("A", "B"), 20.0, 1e-9);
    // The angle between a box and an edge is refused, so the distance record stays the last
    // measurement.
    EXPECT_DOUBLE_EQ(cad.shapeAngle("A", "E2"), -1.0);
    EXPECT_EQ(cad.getLastMeasurement().value("type"), "distance");
    // E1 runs along X and E2 along Y, so the angle is 90.
    EXPECT_NEAR(cad.shapeAngle("E1", "E2"), 90.0, 1e-9);

    // Mass properties become the last measurement as a whole map, without the "value" key that
    // single-number measurements carry.
    const QVariantMap mass = cad.shapeMassProperties("A");
    EXPECT_NEAR(mass.value("volume").toDouble(), 1000.0, 1e-6);
    EXPECT_EQ(mass.value("type"), "mass_properties");
    EXPECT_EQ(cad.getLastMeasurement(), mass);
    EXPECT_FALSE(cad.getLastMeasurement().contains("value"));

    // Unlike the measure methods, these queries return 0 rather than -1 for an unknown name.
    EXPECT_DOUBLE_EQ(cad.shapeVolume("Missing"), 0.0);
    EXPECT_DOUBLE_EQ(cad.shapeArea("Missing"), 0.0);
    EXPECT_NEAR(cad.shapeVolume("A"), 1000.0, 1e-6);
    const QVariantMap box = cad.shapeBoundingBox("B");
    // B was created at x 30 with length 10, so it spans x 30 to 40.
    EXPECT_NEAR(box.value("xmin").toDouble(), 30.0, 1e-6);
    EXPECT_NEAR(box.value("xmax").toDouble(), 40.0, 1e-6);

    const QVariantMap topology = cad.shapeTopologyInfo("A");
    // A box has 6 faces, 12 edges and 8 vertices.
    EXPECT_EQ(topology.value("shapeType"), 2);
    EXPECT_EQ(topology.value("faceCount"), 6);
    EXPECT_EQ(topology.value("edgeCount"), 12);
    EXPECT_EQ(topology.value("vertexCount"), 8);
    EXPECT_TRUE(topology.value("valid").toBool());
    const QVariantList faces = cad.shapeFaceInfo("A");
    ASSERT_EQ(faces.size(), 6);
    // Face indices start at 0, so the sixth face has index 5.
    EXPECT_EQ(faces.at(5).toMap().value("face_index"), 5);
    EXPECT_TRUE(faces.at(0).toMap().contains("normal_x"));

    // An empty compound has a void bounding box. Adding it inside one document command and naming
    // it lets `shapeBoundingBox` find it by name, return an empty map and write the message.
    TopoDS_Compound empty;
    BRep_Builder().MakeCompound(empty);
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    doc->NewCommand();
    ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(doc, empty);
    ShapeLabelMgr::GetInstance()->SetShapeName(&empty, "Empty");
    doc->CommitCommand();
    DebugCapture capture;
    EXPECT_TRUE(cad.shapeBoundingBox("Empty").isEmpty());
    EXPECT_TRUE(capture.Contains("[PyCmd] shapeBoundingBox: void bounding box for \"Empty\""));
}

TEST_F(ScriptingMethodsTest, CollisionAndMeasureCommands)
{
    cad.createBoxAt("A", 0, 0, 0, 10, 10, 10);
    // A spans x 0 to 10 and B spans x 5 to 15, so they overlap and the check reports a collision.
    cad.createBoxAt("B", 5, 0, 0, 10, 10, 10);
    const QVariantMap check = cad.globalCollisionCheck();
    ASSERT_FALSE(check.isEmpty());
    EXPECT_EQ(cad.getLastCollisionCheck(), check);
    EXPECT_TRUE(check.value("hasCollision").toBool());
    cad.setView("iso");
    cad.executeCommand("ISO", {});
    // After `setView` and the ISO command, the stored collision result is empty.
    EXPECT_TRUE(cad.getLastCollisionCheck().isEmpty());

    EXPECT_FALSE(cad.setCollisionConfiguration({{"preset", "nope"}}));
    ASSERT_TRUE(cad.setCollisionConfiguration({{"preset", "fast"}}));
    const QVariantMap fast = cad.getCollisionConfiguration();
    ASSERT_TRUE(cad.setCollisionConfiguration({{"preset", "accurate"}}));
    // The fast and accurate presets store different maps.
    EXPECT_NE(cad.getCollisionConfiguration(), fast);

    // The Volume command sums both boxes, 1000 + 1000 = 2000, and stores its record with type
    // "Volume".
    ASSERT_TRUE(cad.executeCommand("Volume", {{"shapes", QStringList{"A", "B"}}}));
    EXPECT_EQ(cad.getLastMeasurement().value("type"), "Volume");
    EXPECT_NEAR(cad.getLastMeasurement().value("value").toDouble(), 2000.0, 1e-6);
    EXPECT_EQ(cad.getLastMeasurement().value("shapeCount"), 2);
}

TEST_F(ScriptingMethodsTest, ParameterEdits)
{
    cad.createBoxAt("A", 0, 0, 0, 10, 10, 10);
    cad.createBoxAt("B", 30, 0, 0, 10, 10, 10);
    DebugCapture capture;
    // Without a "type" key, the edit is refused.
    EXPECT_FALSE(cad.editShape("A", {{"length", 20.0}}));
    EXPECT_TRUE(capture.Contains("Shape type not specified"));
    const size_t history = cad.record().m_history.size();
    // The edit changes A, not the shape named by `shapeName`: A becomes 20 × 10 × 10 = 2000 while
    // B stays at 1000. It adds one history entry, and undo restores A's 1000.
    ASSERT_TRUE(cad.editShape("A", {{"type", "Box"}, {"shapeName", "B"}, {"length", 20.0}, {"width", 10.0}, {"height", 10.0}}));
    EXPECT_EQ(cad.record().m_history.size(), history + 1);
    EXPECT_NEAR(cad.shapeVolume("A"), 2000.0, 1e-6);
    EXPECT_NEAR(cad.shapeVolume("B"), 1000.0, 1e-6);
    EXPECT_TRUE(cad.undo());
    EXPECT_NEAR(cad.shapeVolume("A"), 1000.0, 1e-6);

    // An empty shape name is refused.
    EXPECT_FALSE(cad.updateCylinderProperty("", "Cylinder Radius", 5.0));
    cad.createCylinderAt("C", 0, 0, 0, 2, 4);
    // Only the full property name "Cylinder Radius" is accepted.
    EXPECT_FALSE(cad.updateCylinderProperty("C", "Radius", 5.0));
    ASSERT_TRUE(cad.updateCylinderProperty("C", "Cylinder Radius", 5.0));
    // Radius 5 and height 4 give π · 25 · 4 ≈ 314.16.
    EXPECT_NEAR(cad.shapeVolume("C"), M_PI * 25.0 * 4.0, 1e-6);
}

} // namespace test_scripting_methods_cpp
