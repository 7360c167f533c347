// Whether two named shapes are the same solid: the scripting object's comparison, its fixed
// keys, the tolerances it passes on, and the last comparison it keeps.

#include "PythonCommandManager.h"

#include "ReplayFixtures.h"
#include "scripting/ScriptingTestSupport.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <gtest/gtest.h>

namespace test_shape_equivalence_slots_cpp {

using namespace replay_fixture;

namespace {

// Each test starts scripting afresh and compares shapes through its own PythonCommandManager.
class ShapeEquivalenceSlots : public ::testing::Test
{
protected:
    void SetUp() override { scripting_test::StartScripting(); }

    PythonCommandManager cad;
};

// A solid bounded by a box's shell without its last face: the validity check refuses it.
TopoDS_Shape OpenBoxSolid()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape();
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    // The count stops the loop after five of the box's six faces, so the shell is left open.
    int count = 0;
    for (TopExp_Explorer it(box, TopAbs_FACE); it.More() && count < 5; it.Next(), ++count)
        builder.Add(shell, it.Current());
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    return solid;
}

// An absent key gives an empty list.
QStringList Failed(const QVariantMap& result) { return result.value("failedChecks").toStringList(); }

} // namespace

TEST_F(ShapeEquivalenceSlots, ASolidAgainstItselfAndAnInvalidShapeAgainstItself)
{
    AddNamedShape("Box", BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape());
    AddNamedShape("Open", OpenBoxSolid());

    const QVariantMap same = cad.compareShapeEquivalence("Box", "Box");
    EXPECT_TRUE(same.value("equivalent").toBool());
    EXPECT_EQ(same.value("volumeRelativeError").toDouble(), 0.0);
    EXPECT_EQ(same.value("areaRelativeError").toDouble(), 0.0);
    EXPECT_EQ(same.value("maxBoundingBoxDelta").toDouble(), 0.0);
    EXPECT_TRUE(Failed(same).isEmpty());
    // failedChecks is stored as a QVariantList even when it is empty.
    EXPECT_EQ(same.value("failedChecks").typeId(), QMetaType::QVariantList);
    // The seventeen keys, the four the slot adds among them.
    const QStringList keys{"absoluteTolerance", "areaMatched",    "areaRelativeError", "boundingBoxMatched",
                           "candidate",         "candidateShape", "candidateValid",    "equivalent",
                           "failedChecks",      "maxBoundingBoxDelta", "relativeTolerance", "source",
                           "sourceShape",       "sourceValid",    "topologyMatched",   "volumeMatched",
                           "volumeRelativeError"};
    // QVariantMap returns its keys in sorted order, so the alphabetical list checks both the exact
    // set and that nothing extra is present.
    EXPECT_EQ(same.keys(), keys);
    const QVariantMap source = same.value("source").toMap();
    // The volume is 10 * 20 * 30 = 6000, and the area is 2 * (200 + 600 + 300) = 2200.
    EXPECT_NEAR(source.value("volume").toDouble(), 6000.0, 1e-6);
    EXPECT_NEAR(source.value("area").toDouble(), 2200.0, 1e-6);
    EXPECT_NEAR(source.value("zmax").toDouble(), 30.0, 1e-6);
    EXPECT_EQ(source.value("topology").toMap().value("faces").toInt(), 6);
    EXPECT_EQ(source.value("topology").toMap().value("solids").toInt(), 1);
    // The defaults used when no tolerance is passed.
    EXPECT_EQ(same.value("relativeTolerance").toDouble(), 1e-4);
    EXPECT_EQ(same.value("absoluteTolerance").toDouble(), 1e-6);

    const QVariantMap invalid = cad.compareShapeEquivalence("Open", "Open");
    EXPECT_FALSE(invalid.value("equivalent").toBool());
    EXPECT_FALSE(invalid.value("sourceValid").toBool());
    // The two validity failures come first and in this order; further checks may follow them.
    EXPECT_EQ(Failed(invalid).mid(0, 2), (QStringList{"source_invalid", "candidate_invalid"}));
    // The slot's returned map is also the stored last result.
    EXPECT_EQ(cad.getLastShapeEquivalence(), invalid);
}

TEST_F(ShapeEquivalenceSlots, TolerancesDecideTheMatches)
{
    const TopoDS_Shape cube = BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape();
    AddNamedShape("Cube", cube);
    AddNamedShape("Taller", BRepPrimAPI_MakeBox(10.0, 10.0, 10.0005).Shape());
    AddNamedShape("Copy", BRepBuilderAPI_Copy(cube).Shape());
    AddNamedShape("Nudged", BRepPrimAPI_MakeBox(gp_Pnt(5e-7, 0.0, 0.0), 10.0, 10.0, 10.0).Shape());

    const QVariantMap loose = cad.compareShapeEquivalence("Cube", "Taller");
    EXPECT_TRUE(loose.value("equivalent").toBool()) << Failed(loose).join(',').toStdString();
    // A height of 10.0005 against 10 gives a volume error of 0.0005 / 10 = 5e-5, under the default
    // relative tolerance of 1e-4.
    EXPECT_NEAR(loose.value("volumeRelativeError").toDouble(), 5e-5, 1e-7);
    EXPECT_NEAR(loose.value("maxBoundingBoxDelta").toDouble(), 5e-4, 1e-9);

    // The third argument is the relative tolerance. At 1e-5 the volume, area and bounding box all
    // fail, reported in that order.
    const QVariantMap tight = cad.compareShapeEquivalence("Cube", "Taller", 1e-5);
    EXPECT_FALSE(tight.value("equivalent").toBool());
    EXPECT_EQ(Failed(tight), (QStringList{"volume_mismatch", "area_mismatch", "bbox_mismatch"}));
    EXPECT_EQ(tight.value("relativeTolerance").toDouble(), 1e-5);

    // At a relative tolerance of 0 only an exact copy matches in volume and area; the boxes
    // still match within the absolute tolerance.
    const QVariantMap exact = cad.compareShapeEquivalence("Cube", "Copy", 0.0);
    EXPECT_TRUE(exact.value("equivalent").toBool()) << Failed(exact).join(',').toStdString();
    const QVariantMap strict = cad.compareShapeEquivalence("Cube", "Taller", 0.0);
    EXPECT_FALSE(strict.value("volumeMatched").toBool());
    EXPECT_FALSE(strict.value("areaMatched").toBool());
    // The fourth argument is the absolute tolerance. The 5e-7 shift in x is within 1e-6 but
    // outside 1e-7.
    const QVariantMap nudged = cad.compareShapeEquivalence("Cube", "Nudged", 0.0, 1e-6);
    EXPECT_TRUE(nudged.value("boundingBoxMatched").toBool());
    EXPECT_NEAR(nudged.value("maxBoundingBoxDelta").toDouble(), 5e-7, 1e-9);
    EXPECT_FALSE(cad.compareShapeEquivalence("Cube", "Nudged", 0.0, 1e-7).value("boundingBoxMatched").toBool());
}

TEST_F(ShapeEquivalenceSlots, NamesAreTrimmedAndBadNamesKeepTheLastResult)
{
    AddNamedShape("Box", BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape());
    // No comparison has run yet, so nothing is stored.
    EXPECT_TRUE(cad.getLastShapeEquivalence().isEmpty());

    const QVariantMap trimmed = cad.compareShapeEquivalence("  Box ", "\tBox\n");
    EXPECT_EQ(trimmed.value("sourceShape").toString(), "Box");
    EXPECT_EQ(trimmed.value("candidateShape").toString(), "Box");
    EXPECT_TRUE(trimmed.value("equivalent").toBool());

    scripting_test::DebugCapture lines;
    // A blank or unknown name returns an empty map and logs the reason, leaving the stored result
    // untouched.
    EXPECT_TRUE(cad.compareShapeEquivalence("Box", "  ").isEmpty());
    EXPECT_TRUE(lines.Contains("[PyCmd] compareShapeEquivalence: missing source/candidate name"));
    EXPECT_TRUE(cad.compareShapeEquivalence("Box", "Nowhere").isEmpty());
    EXPECT_TRUE(lines.Contains("[PyCmd] compareShapeEquivalence: shape not found"));
    EXPECT_EQ(cad.getLastShapeEquivalence(), trimmed);

    // A named command empties it.
    cad.executeCommand("Box", {{"length", 1.0}, {"width", 1.0}, {"height", 1.0}});
    EXPECT_TRUE(cad.getLastShapeEquivalence().isEmpty());
}

} // namespace test_shape_equivalence_slots_cpp
