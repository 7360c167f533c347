// The loft, sweep, sew, shell, draft, offset, curve and surface edit and NURBS slots of the
// scripting object: the argument maps they hand the dispatcher (read back from the recorder),
// their names and fallbacks, and the geometry of the edits they make themselves.

#include "PythonCommandManager.h"

#include "CommandRecordingSession.h"
#include "ScriptingTestSupport.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS.hxx>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace test_feature_methods_cpp {

using namespace scripting_test;

namespace {

class FeatureMethodsTest : public ::testing::Test
{
protected:
    // Clearing the selection means a slot that falls back to the selection only sees shapes the
    // test itself selects later.
    void SetUp() override
    {
        StartScripting();
        Select({});
    }
    // The recording session is a shared singleton, so a session a test leaves running is stopped
    // here and later tests do not begin with recording on.
    void TearDown() override
    {
        if (CommandRecordingSession::instance().isActive())
            CommandRecordingSession::instance().stop();
    }

    // The volume comes from the shape's global properties, and the absolute value drops the sign
    // that Mass() can carry for a reversed solid. For example, a 10 by 10 by 10 box gives 1000.
    double volumeOf(const QString& name)
    {
        GProp_GProps props;
        BRepGProp::VolumeProperties(cad.getShapeByName(name), props);
        return std::abs(props.Mass());
    }

    // This reads the display mode the label manager keeps for the named shape, as a string such as
    // "surface" or "wireframe".
    std::string displayMode(const QString& name)
    {
        return ShapeLabelMgr::GetInstance()->GetShapeDisplayMode(cad.getShapeByName(name));
    }

    // A null handle comes back unless the named shape is a single face on a B-spline surface.
    // DownCast yields null for any other surface type, so a box or an unknown name gives null
    // here.
    Handle(Geom_BSplineSurface) surfaceOf(const QString& name)
    {
        const TopoDS_Shape shape = cad.getShapeByName(name);
        if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE)
            return nullptr;
        return Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(TopoDS::Face(shape)));
    }

    PythonCommandManager cad;
};

// A generated name is the prefix, an underscore, exactly ten digits and an optional underscore
// with more digits. So "NurbsSurface_1234567890_2" matches, while "NurbsSurface_123" and a bare
// prefix do not.
bool generated(const QString& name, const QString& prefix)
{
    return QRegularExpression(QStringLiteral("^%1_\\d{10}(_\\d+)?$").arg(prefix)).match(name).hasMatch();
}

} // namespace

TEST_F(FeatureMethodsTest, ArgumentMapsReachTheRecorderUnchanged)
{
    // The four boxes get different sizes, so each shell and the offset work on a box of their own.
    for (int i = 1; i <= 4; ++i)
        AddNamedBox(QStringLiteral("Box_%1").arg(i), 10.0, 20.0 * i);
    ASSERT_EQ(cad.createCircleAt("P1", 0, 0, 0, 5), "P1");
    ASSERT_EQ(cad.createCircleAt("P2", 0, 0, 10, 5), "P2");
    ASSERT_EQ(cad.createCircleAt("Sec", 0, 0, 0, 1), "Sec");
    ASSERT_EQ(cad.createLineAt("Path", 0, 0, 0, 0, 0, 10), "Path");
    // This 2 by 2 control grid spans a 20 by 20 square in the plane z = 0. The line C runs at z =
    // 5 from (2, 2) to (8, 8), directly above that square.
    const QVariantList flat{QVariantList{QVariantList{0, 0, 0}, QVariantList{0, 20, 0}},
                            QVariantList{QVariantList{20, 0, 0}, QVariantList{20, 20, 0}}};
    ASSERT_EQ(cad.createNurbsSurfaceFromControlGrid("F", flat), "F");
    ASSERT_EQ(cad.createLineAt("C", 2, 2, 5, 8, 8, 5), "C");

    // Recording starts only after the setup calls, so the creation commands above stay out of the
    // expected lines.
    CommandRecordingSession::instance().start(nullptr);
    EXPECT_EQ(cad.advancedLoftShapes("A", {"P1", "P2"}), "A");
    EXPECT_EQ(cad.sweepShape("S", "Sec", "Path"), "S");
    // The shells change their boxes in place: the result keeps the box's name.
    EXPECT_EQ(cad.shellShapes("H", {"Box_1"}, 2.0), "Box_1");
    EXPECT_EQ(cad.shellShapes("H2", {"Box_2"}, 2.0, QVariantList{}), "Box_2");
    EXPECT_EQ(cad.shellShapes("H3", {"Box_3"}, 2.0, QVariantList{0, 3}), "Box_3");
    // Only a non-empty result is checked here, not the name the offset returns.
    EXPECT_FALSE(cad.offsetShape("O", "Box_4", 1.5).isEmpty());
    EXPECT_EQ(cad.projectCurveToSurface("P", "C", "F"), "P");
    // These values leave the recorded line identical to P's. Only R's non-zero direction adds
    // dirX, dirY and dirZ.
    EXPECT_EQ(cad.projectCurveToSurface("Q", "C", "F", 1e-13, 0, 0), "Q");
    EXPECT_EQ(cad.projectCurveToSurface("R", "C", "F", 0, 0, -1), "R");
    const QStringList lines = CommandRecordingSession::instance().stop();
    // Each line starts with "# " and lists its keys in alphabetical order. Whole numbers print
    // without a decimal part (thickness=2), and booleans print as True or False. AdvancedLoft's
    // line carries every default, while the Shell with an empty face list records no faceIndices
    // key.
    const QStringList expected = {
        "# AdvancedLoft(checkCompatibility=True, continuity=1, guideMode=1, guides=[], maxDegree=8, name=\"A\", "
        "parametrization=1, profiles=[\"P1\", \"P2\"], ruled=False, smoothing=True, solid=False, tolerance=1e-06)",
        "# Sweep(name=\"S\", path=\"Path\", scaleLaw=\"\", section=\"Sec\", twistAngle=0)",
        "# Shell(name=\"H\", shapes=[\"Box_1\"], thickness=2)",
        "# Shell(name=\"H2\", shapes=[\"Box_2\"], thickness=2)",
        "# Shell(faceIndices=[0, 3], name=\"H3\", shapes=[\"Box_3\"], thickness=2)",
        "# Offset(distance=1.5, name=\"O\", shapes=[\"Box_4\"])",
        "# ProjectCurveToSurface(curve=\"C\", name=\"P\", surface=\"F\")",
        "# ProjectCurveToSurface(curve=\"C\", name=\"Q\", surface=\"F\")",
        "# ProjectCurveToSurface(curve=\"C\", dirX=0, dirY=0, dirZ=-1, name=\"R\", surface=\"F\")",
    };
    // The whole list is compared, so an extra, missing or reordered command fails the test.
    EXPECT_EQ(lines, expected);
}

TEST_F(FeatureMethodsTest, FailuresAndDefaultsOfTheCommandSlots)
{
    AddNamedBox("Box_1");
    AddNamedEdge("E", 0, 0, 0, 10, 0, 0);
    // Box_1 is selected so the empty-name offset below can show that the selection is not used in
    // place of the name.
    Select({cad.getShapeByName("Box_1")});
    {
        DebugCapture capture;
        // Only "E" resolves, which leaves one section, while the loft needs two.
        EXPECT_EQ(cad.loftShapes("X", {"E", "Missing"}), "");
        EXPECT_TRUE(capture.Contains("executeCommand('Loft') returned: false"));
        EXPECT_TRUE(capture.Contains("Loft: need at least two sections"));
    }
    {
        // An empty shape name matches nothing, and the selection does not stand in for it.
        DebugCapture capture;
        EXPECT_EQ(cad.offsetShape("O", "", 1.0), "");
        EXPECT_TRUE(capture.Contains("Offset: no shapes provided or selected"));
    }
    {
        DebugCapture capture;
        // One unknown name is enough to make the whole sew fail.
        EXPECT_EQ(cad.sewShapes("S", {"Box_1", "Missing"}), "");
        EXPECT_TRUE(capture.Contains("executeCommand('Sew') returned: false"));
    }
    {
        // All nine values go through, the zero direction too, and the command refuses it.
        DebugCapture capture;
        EXPECT_EQ(cad.draftShapes("D", {"Box_1"}, 5.0, 0, 0, 0, 0, 0, 0), "");
        EXPECT_TRUE(capture.Contains("Draft: invalid pull direction"));
    }
    // With the selection empty again, none of the surface slots below can pick up Box_1 from it.
    Select({});
    EXPECT_EQ(cad.extendSurface("X", "Nope", 2.0), "");
    EXPECT_EQ(cad.trimSurfaceShape("T", "Nope", "Nope"), "");
    EXPECT_EQ(cad.sweep2Shape("W", "Nope", "Nope", {"Nope"}), "");
    // Both an empty second name and an unknown one return "", and no shape named "I" is left
    // behind.
    EXPECT_EQ(cad.intersectSurfacesShape("I", "Box_1", ""), "");
    EXPECT_EQ(cad.intersectSurfacesShape("I", "Box_1", "Nope"), "");
    EXPECT_FALSE(ShapeNames().contains("I"));
}

TEST_F(FeatureMethodsTest, LoftOfTwoCirclesAndTheInPlaceLoft)
{
    ASSERT_EQ(cad.createCircleAt("C1", 0, 0, 0, 2), "C1");
    ASSERT_EQ(cad.createCircleAt("C2", 0, 0, 10, 2), "C2");
    DebugCapture capture;
    EXPECT_EQ(cad.loftShapes("L", {"C1", "C2"}), "L");
    EXPECT_TRUE(capture.Contains("executeCommand('Loft') returned: true"));
    // The loft between two radius-2 circles 10 apart is a cylinder: pi * 2^2 * 10 ≈ 125.66.
    EXPECT_NEAR(volumeOf("L"), M_PI * 4.0 * 10.0, 1e-3);

    AddNamedBox("Body");
    // The shape count is taken first, so the in-place loft can be shown to add no shape.
    const int count = ShapeNames().size();
    // One section, an empty target and an unknown section are each refused, and the box keeps its
    // volume of 1000.
    EXPECT_FALSE(cad.editLoftShape("Body", {"C1"}));
    EXPECT_FALSE(cad.editLoftShape("", {"C1", "C2"}));
    EXPECT_FALSE(cad.editLoftShape("Body", {"C1", "Nope"}));
    EXPECT_NEAR(volumeOf("Body"), 1000.0, 1e-6);
    // On success Body is replaced by the loft, with the cylinder's volume and the "surface"
    // display mode.
    ASSERT_TRUE(cad.editLoftShape("Body", {"C1", "C2"}, true));
    EXPECT_EQ(ShapeNames().size(), count);
    EXPECT_NEAR(volumeOf("Body"), M_PI * 4.0 * 10.0, 1e-3);
    EXPECT_EQ(displayMode("Body"), "surface");

    // The document's undo brings the box back.
    ShapeDocMgr::GetInstance()->GetDoc()->Undo();
    EXPECT_NEAR(volumeOf("Body"), 1000.0, 1e-6);
}

TEST_F(FeatureMethodsTest, InPlaceSweepScaleLawsAndTwist)
{
    ASSERT_EQ(cad.createCircleAt("Sec", 0, 0, 0, 1), "Sec");
    ASSERT_EQ(cad.createLineAt("Path", 0, 0, 0, 0, 0, 10), "Path");
    AddNamedBox("T");
    struct Case
    {
        QVariant law;
        double volume;
    };
    // A radius-1 circle swept 10 along the line gives pi * 1 * 10 ≈ 31.42.
    const double cylinder = M_PI * 10.0;
    // A frustum from radius r1 to r2 over 10: pi/3 * 10 * (r1^2 + r1 r2 + r2^2).
    const auto frustum = [](double r1, double r2) { return M_PI / 3.0 * 10.0 * (r1 * r1 + r1 * r2 + r2 * r2); };
    // Traced from the expectations: a null law gives the cylinder, and the number 2.0 scales the
    // end to 2, giving pi/3 * 10 * 7 ≈ 73.30. A one-element list scales only the end. Of a
    // three-element list, the first two values act as start and end scale. A map may set
    // startScale or endScale alone, while the key "scale" and an empty list leave the cylinder.
    const std::vector<Case> cases = {
        {QVariant(), cylinder},
        {2.0, frustum(1.0, 2.0)},
        {QVariantList{0.5}, frustum(1.0, 0.5)},
        {QVariantList{0.5, 2.0, 9.0}, frustum(0.5, 2.0)},
        {QVariantMap{{"startScale", 2.0}}, frustum(2.0, 2.0)},
        {QVariantMap{{"endScale", 3.0}}, frustum(1.0, 3.0)},
        {QVariantMap{{"scale", 3.0}}, cylinder},
        {QVariantList{}, cylinder},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        ASSERT_TRUE(cad.editSweepShape("T", "Sec", "Path", 0.0, cases[i].law)) << i;
        // The tolerance is relative, one part in a thousand of the expected volume.
        EXPECT_NEAR(volumeOf("T"), cases[i].volume, 1e-3 * cases[i].volume) << i;
        EXPECT_EQ(displayMode("T"), "surface");
    }
    // This checks the frustum formula itself: 1 + 1*2 + 2*2 = 7.
    EXPECT_NEAR(frustum(1.0, 2.0), M_PI / 3.0 * 10.0 * 7.0, 1e-12);

    // The twist turns the sweep about a straight path.
    ASSERT_EQ(cad.createRectangleAt("Rect", 0, 0, 0, 4, 1), "Rect");
    // With a 90 degree twist along the straight path, the expected box has xmin -1, xmax 0 and
    // ymax 4.
    ASSERT_TRUE(cad.editSweepShape("T", "Rect", "Path", 90.0));
    QVariantMap box = cad.shapeBoundingBox("T");
    EXPECT_NEAR(box.value("xmin").toDouble(), -1.0, 1e-6);
    EXPECT_NEAR(box.value("xmax").toDouble(), 0.0, 1e-6);
    EXPECT_NEAR(box.value("ymax").toDouble(), 4.0, 1e-6);
    // A twist of 5e-11 gives xmax 4 rather than the 0 seen with 90 degrees.
    ASSERT_TRUE(cad.editSweepShape("T", "Rect", "Path", 5e-11));
    box = cad.shapeBoundingBox("T");
    EXPECT_NEAR(box.value("xmax").toDouble(), 4.0, 1e-6);

    // On an arc the turn would leave the path: refused, nothing changed.
    ASSERT_EQ(cad.createArcAt("Arc", 0, 0, 0, 10, 0, 0, 5, 0, 5), "Arc");
    // The refused edit leaves T as it was, so xmax stays at 4 from the previous sweep.
    EXPECT_FALSE(cad.editSweepShape("T", "Rect", "Arc", 30.0));
    EXPECT_NEAR(cad.shapeBoundingBox("T").value("xmax").toDouble(), 4.0, 1e-6);
    // An empty path name and an unknown section are both refused.
    EXPECT_FALSE(cad.editSweepShape("T", "Rect", "", 0.0));
    EXPECT_FALSE(cad.editSweepShape("T", "Nope", "Path", 0.0));
}

TEST_F(FeatureMethodsTest, NurbsGrids)
{
    struct Grid
    {
        QVariantList rows;
        int degreeU;
        int degreeV;
        bool made;
        int expectedU;
        int expectedV;
    };
    // row(n, x) builds n control points (x, j, 0) for j = 0 .. n-1, one row of the grid.
    const auto row = [](int n, double x) {
        QVariantList points;
        for (int j = 0; j < n; ++j)
            points.append(QVariant(QVariantList{x, double(j), 0.0}));
        return QVariant(points);
    };
    // Points may be given as a map with x, y and z keys or as a three-number list, and both forms
    // mix in one grid.
    const QVariantList mixed{QVariantList{QVariantMap{{"x", 0}, {"y", 0}, {"z", 0}}, QVariantList{1, 0, 0}},
                             QVariantList{QVariantList{0, 1, 0}, QVariantList{1, 1, 0.5}}};
    // Requested degrees are capped by the point counts: a 2 by 2 grid asked for 3, 3 gives 1, 1,
    // and a 4 by 4 grid gives 3, 3. Three rows of five with 1, 2 keep 1, 2. Creation fails for
    // rows of unequal length, a one-point row, a row that is not a list, a two-number point and a
    // single row.
    const std::vector<Grid> grids = {
        {{row(2, 0), row(2, 1)}, 3, 3, true, 1, 1},
        {{row(4, 0), row(4, 1), row(4, 2), row(4, 3)}, 3, 3, true, 3, 3},
        {{row(5, 0), row(5, 1), row(5, 2)}, 1, 2, true, 1, 2},
        {mixed, 3, 3, true, 1, 1},
        {{row(2, 0), row(3, 1)}, 3, 3, false, 0, 0},
        {{row(2, 0), row(1, 1)}, 3, 3, false, 0, 0},
        {{row(2, 0), 5}, 3, 3, false, 0, 0},
        {{row(2, 0), QVariantList{QVariantList{0, 1}, QVariantList{1, 1, 0}}}, 3, 3, false, 0, 0},
        {{row(2, 0)}, 3, 3, false, 0, 0},
    };
    for (size_t i = 0; i < grids.size(); ++i) {
        const QString name = QStringLiteral("G%1").arg(i);
        // A failed grid must leave the number of shapes unchanged.
        const int before = ShapeNames().size();
        const QString made = cad.createNurbsSurfaceFromControlGrid(name, grids[i].rows, grids[i].degreeU, grids[i].degreeV);
        if (!grids[i].made) {
            EXPECT_EQ(made, "") << i;
            EXPECT_EQ(ShapeNames().size(), before) << i;
            continue;
        }
        ASSERT_EQ(made, name) << i;
        const Handle(Geom_BSplineSurface) surface = surfaceOf(name);
        ASSERT_FALSE(surface.IsNull()) << i;
        EXPECT_EQ(surface->UDegree(), grids[i].expectedU) << i;
        EXPECT_EQ(surface->VDegree(), grids[i].expectedV) << i;
        EXPECT_EQ(displayMode(name), "surface");
    }
    // With an empty name the slot generates a "NurbsSurface" name, and two calls in a row get
    // different names.
    const QString first = cad.createNurbsSurfaceFromControlGrid("", {row(2, 0), row(2, 1)});
    const QString second = cad.createNurbsSurfaceFromControlGrid("", {row(2, 0), row(2, 1)});
    EXPECT_TRUE(generated(first, "NurbsSurface")) << first.toStdString();
    EXPECT_TRUE(generated(second, "NurbsSurface")) << second.toStdString();
    EXPECT_NE(first, second);
}

TEST_F(FeatureMethodsTest, NurbsEditsAndTheDocumentUndo)
{
    QVariantList rows;
    // This builds a flat 3 by 3 grid of points (i, j, 0), created below with degrees 2 and 2.
    for (int i = 0; i < 3; ++i) {
        QVariantList points;
        for (int j = 0; j < 3; ++j)
            points.append(QVariant(QVariantList{double(i), double(j), 0.0}));
        rows.append(QVariant(points));
    }
    ASSERT_EQ(cad.createNurbsSurfaceFromControlGrid("N", rows, 2, 2), "N");
    const Handle(Geom_BSplineSurface) original = surfaceOf("N");
    ASSERT_FALSE(original.IsNull());

    // As in Pole(1, 1), the indices count from one, so 0 and 4 fall outside the 3 by 3 grid, and
    // an empty name is refused too.
    EXPECT_FALSE(cad.moveNurbsControlPoint("N", 0, 1, 0, 0, 5));
    EXPECT_FALSE(cad.moveNurbsControlPoint("N", 4, 1, 0, 0, 5));
    EXPECT_FALSE(cad.moveNurbsControlPoint("", 1, 1, 0, 0, 5));
    ASSERT_TRUE(cad.moveNurbsControlPoint("N", 1, 1, 0, 0, 5));
    EXPECT_NEAR(surfaceOf("N")->Pole(1, 1).Z(), 5.0, 1e-12);
    EXPECT_EQ(cad.getShapeByName("N").IsNull(), false);
    // The surface the label held before is untouched, so the document's undo restores it.
    EXPECT_NEAR(original->Pole(1, 1).Z(), 0.0, 1e-12);
    ShapeDocMgr::GetInstance()->GetDoc()->Undo();
    EXPECT_NEAR(surfaceOf("N")->Pole(1, 1).Z(), 0.0, 1e-12);

    // A distance of 1e-8 is refused. A distance of -2 moves the middle pole by 2 along the flat
    // surface's normal, and only its size is checked because the normal may point up or down.
    EXPECT_FALSE(cad.pushPullFaceNormal("N", 1e-8));
    ASSERT_TRUE(cad.pushPullFaceNormal("N", -2.0));
    EXPECT_NEAR(std::abs(surfaceOf("N")->Pole(2, 2).Z()), 2.0, 1e-9);

    // An empty v range, from 2 to 2, is refused. The range [0, 10] by [0, 10] then changes only
    // the parameters: the bounds become 10, while the bounding box stays within 1e-9.
    EXPECT_FALSE(cad.reparameterizeNurbsSurface("N", 0, 1, 2, 2));
    const QVariantMap boxBefore = cad.shapeBoundingBox("N");
    ASSERT_TRUE(cad.reparameterizeNurbsSurface("N", 0, 10, 0, 10));
    double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
    surfaceOf("N")->Bounds(u1, u2, v1, v2);
    EXPECT_DOUBLE_EQ(u2, 10.0);
    EXPECT_DOUBLE_EQ(v2, 10.0);
    const QVariantMap boxAfter = cad.shapeBoundingBox("N");
    for (const QString& key : boxBefore.keys())
        EXPECT_NEAR(boxAfter.value(key).toDouble(), boxBefore.value(key).toDouble(), 1e-9) << key.toStdString();

    AddNamedBox("Box");
    // A box is not a single B-spline face, so all three edits refuse it.
    EXPECT_FALSE(cad.moveNurbsControlPoint("Box", 1, 1, 0, 0, 1));
    EXPECT_FALSE(cad.pushPullFaceNormal("Box", 1.0));
    EXPECT_FALSE(cad.reparameterizeNurbsSurface("Box", 0, 1, 0, 1));
}

TEST_F(FeatureMethodsTest, IntersectionInWireframe)
{
    // A is a 10 by 10 square in z = 0 and B a square in the plane x = 5 reaching from z = -5 to 5,
    // so the two cross along x = 5, z = 0.
    const QVariantList horizontal{QVariantList{QVariantList{0, 0, 0}, QVariantList{0, 10, 0}},
                                  QVariantList{QVariantList{10, 0, 0}, QVariantList{10, 10, 0}}};
    const QVariantList vertical{QVariantList{QVariantList{5, 0, -5}, QVariantList{5, 10, -5}},
                                QVariantList{QVariantList{5, 0, 5}, QVariantList{5, 10, 5}}};
    ASSERT_EQ(cad.createNurbsSurfaceFromControlGrid("A", horizontal, 1, 1), "A");
    ASSERT_EQ(cad.createNurbsSurfaceFromControlGrid("B", vertical, 1, 1), "B");
    const QString first = cad.intersectSurfacesShape("", "A", "B");
    EXPECT_TRUE(generated(first, "Intersect")) << first.toStdString();
    // The intersection gets a generated "Intersect" name and is shown as "wireframe". A second
    // call gets another name, and an explicit name is returned as given.
    EXPECT_EQ(displayMode(first), "wireframe");
    const QString second = cad.intersectSurfacesShape("", "A", "B");
    EXPECT_TRUE(generated(second, "Intersect"));
    EXPECT_NE(first, second);
    EXPECT_EQ(cad.intersectSurfacesShape("I", "A", "B"), "I");
}

} // namespace test_feature_methods_cpp
