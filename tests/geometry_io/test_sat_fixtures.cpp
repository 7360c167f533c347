// The hand-written fixtures convert into the shapes they describe.
#include "SatTestSupport.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <gtest/gtest.h>

namespace test_sat_fixtures_cpp {

using namespace sat_test;

namespace {

// Converts one fixture and only records failures, so the shape comes back even when it is null;
// each caller therefore asserts non-null itself before walking the shape.
TopoDS_Shape convertFixture(const std::string& name, ovra::OvraSatToOccConverter& converter)
{
    const TopoDS_Shape shape = converter.convertFile(fixturePath(name));
    EXPECT_FALSE(shape.IsNull()) << converter.getLastError();
    // A non-null result is not enough: the converter must also leave its last error empty, so a
    // conversion that reports a problem still fails here.
    EXPECT_EQ(converter.getLastError(), "");
    return shape;
}

// The first face of the one solid of a result.
TopoDS_Face solidFace(const TopoDS_Shape& result)
{
    const TopoDS_Shape solid = firstOf(result, TopAbs_SOLID);
    EXPECT_FALSE(solid.IsNull());
    const TopoDS_Shape face = firstOf(solid, TopAbs_FACE);
    EXPECT_FALSE(face.IsNull());
    // The cast only runs on a face that was found; otherwise an empty face is returned, which
    // callers test with IsNull.
    return face.IsNull() ? TopoDS_Face() : TopoDS::Face(face);
}

} // namespace

TEST(SatFixtures, BlockBecomesAClosedSolidOfSixBoundedPlanarFaces)
{
    ovra::OvraSatToOccConverter converter;
    const TopoDS_Shape result = convertFixture("block.sat", converter);
    ASSERT_FALSE(result.IsNull());
    // Even a single solid comes back wrapped in a compound, so the solid is looked up inside the
    // result.
    EXPECT_EQ(result.ShapeType(), TopAbs_COMPOUND);
    // The header read from the file is still held by the converter after convertFile returns, and
    // is checked field by field.
    EXPECT_EQ(converter.getHeader().version, 700);
    EXPECT_EQ(converter.getHeader().acisVersion, "7.0");
    EXPECT_EQ(converter.getHeader().unitsField2, 1e-06);
    EXPECT_EQ(converter.getHeader().unitsField3, 1e-09);
    EXPECT_EQ(converter.getHeader().tagText, "unknown");

    // Asserted because everything below reads this first solid.
    ASSERT_EQ(countDistinct(result, TopAbs_SOLID), 1);
    const TopoDS_Shape solid = firstOf(result, TopAbs_SOLID);
    EXPECT_EQ(countDistinct(solid, TopAbs_SHELL), 1);
    // countDistinct counts shared sub-shapes once: the 6 faces use 24 edge occurrences, but a
    // closed block has only 12 distinct edges and 8 vertices.
    EXPECT_EQ(countDistinct(solid, TopAbs_FACE), 6);
    EXPECT_EQ(countDistinct(solid, TopAbs_WIRE), 6);
    EXPECT_EQ(countDistinct(solid, TopAbs_EDGE), 12);
    EXPECT_EQ(countDistinct(solid, TopAbs_VERTEX), 8);
    // For a 1 by 2 by 3 block this is 2 * (2 + 3 + 6) = 22.
    EXPECT_NEAR(area(solid), 2.0 * (1.0 * 2.0 + 1.0 * 3.0 + 2.0 * 3.0), 1e-9);
    // Faces point outwards: the loops and the face senses agree.
    EXPECT_NEAR(volume(solid), 6.0, 1e-9);
    // The analyzer checks the solid's topology against its geometry, which the counts and measures
    // above do not.
    EXPECT_TRUE(BRepCheck_Analyzer(solid).IsValid());
}

TEST(SatFixtures, CappedCylinderBecomesAClosedSolidWithTheFileAxisAndRadius)
{
    ovra::OvraSatToOccConverter converter;
    const TopoDS_Shape result = convertFixture("cylinder.sat", converter);
    ASSERT_FALSE(result.IsNull());
    ASSERT_EQ(countDistinct(result, TopAbs_SOLID), 1);
    const TopoDS_Shape solid = firstOf(result, TopAbs_SOLID);
    EXPECT_TRUE(BRepCheck_Analyzer(solid).IsValid());
    // Asserted so the edge count below refers to a side face and two caps.
    ASSERT_EQ(countDistinct(solid, TopAbs_FACE), 3);
    // The side and the caps share the two circles: the seam is the only other edge.
    EXPECT_EQ(countDistinct(solid, TopAbs_EDGE), 3);
    // Radius 5 and height 10: the side is 2π·5·10 = 100π and each cap π·25, so 150π ≈ 471.24 in
    // all.
    EXPECT_NEAR(area(solid), 2 * M_PI * 5 * 10 + 2 * M_PI * 25, 1e-6);
    // πr²h = π·25·10 = 250π, which also shows that the caps close the side.
    EXPECT_NEAR(volume(solid), M_PI * 25 * 10, 1e-6);

    Handle(Geom_CylindricalSurface) cylinder;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(solid, TopAbs_FACE, faces);
    // Map indices start at 1; the loop stops at the first face whose surface, once unwrapped, is a
    // cylinder, so the planar caps fail the downcast and are passed over.
    for (int i = 1; i <= faces.Extent() && cylinder.IsNull(); ++i) {
        Handle(Geom_Surface) surface = BRep_Tool::Surface(TopoDS::Face(faces(i)));
        // The seam's placing may trim the whole cylinder to the side's height.
        if (const auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
            surface = trimmed->BasisSurface();
        cylinder = Handle(Geom_CylindricalSurface)::DownCast(surface);
    }
    ASSERT_FALSE(cylinder.IsNull());
    EXPECT_DOUBLE_EQ(cylinder->Radius(), 5.0);
    // A cylinder's location is the origin of its axis, which must be the file's point (1, 2, 3).
    EXPECT_TRUE(cylinder->Location().IsEqual(gp_Pnt(1, 2, 3), 1e-12));
    // 0.6² + 0.8² = 1, so the file's direction is already a unit vector and is compared as given;
    // its tilt out of the XY plane would catch an axis that was not taken from the file.
    EXPECT_TRUE(cylinder->Axis().Direction().IsEqual(gp_Dir(0, 0.6, 0.8), 1e-12));

    // The circle edges are closed on their one vertex.
    int circles = 0;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(solid, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge edge = TopoDS::Edge(edges(i));
        double first = 0;
        double last = 0;
        // BRep_Tool::Curve also fills the edge's parameter range; the seam's curve fails this
        // downcast and is skipped.
        const Handle(Geom_Circle) circle = Handle(Geom_Circle)::DownCast(BRep_Tool::Curve(edge, first, last));
        if (circle.IsNull())
            continue;
        EXPECT_DOUBLE_EQ(circle->Radius(), 5.0);
        EXPECT_TRUE(circle->Axis().Direction().IsEqual(gp_Dir(0, 0.6, 0.8), 1e-12));
        // A range of one full period, 2π, makes the edge the whole circle, not an arc.
        EXPECT_NEAR(last - first, 2 * M_PI, 1e-12);
        // Both ends of a closed edge are the same vertex, so it is counted once.
        EXPECT_EQ(countDistinct(edge, TopAbs_VERTEX), 1);
        ++circles;
    }
    // The two cap circles plus the seam give the 3 edges counted above.
    EXPECT_EQ(circles, 2);
}

TEST(SatFixtures, SphereFaceHasTheFileCentreAndRadius)
{
    ovra::OvraSatToOccConverter converter;
    const TopoDS_Shape result = convertFixture("sphere.sat", converter);
    ASSERT_FALSE(result.IsNull());
    const TopoDS_Face face = solidFace(result);
    ASSERT_FALSE(face.IsNull());
    // Unlike the cylinder, the face's surface is not unwrapped from a trimmed surface: it must be
    // the sphere itself.
    const Handle(Geom_SphericalSurface) sphere = Handle(Geom_SphericalSurface)::DownCast(BRep_Tool::Surface(face));
    ASSERT_FALSE(sphere.IsNull());
    EXPECT_DOUBLE_EQ(sphere->Radius(), 4.0);
    EXPECT_TRUE(sphere->Location().IsEqual(gp_Pnt(1, 2, 3), 1e-12));
    // 4πr² with r = 4 gives 64π ≈ 201.06, so the face covers the whole sphere.
    EXPECT_NEAR(area(face), 4 * M_PI * 16, 1e-6);
}

TEST(SatFixtures, SplineEdgeKeepsDegreeAndPolesAndBoundsAPlanarFace)
{
    ovra::OvraSatToOccConverter converter;
    const TopoDS_Shape result = convertFixture("spline_face.sat", converter);
    ASSERT_FALSE(result.IsNull());

    Handle(Geom_BSplineCurve) spline;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(result, TopAbs_EDGE, edges);
    // Stops at the first edge whose 3D curve is a B-spline.
    for (int i = 1; i <= edges.Extent() && spline.IsNull(); ++i) {
        double first = 0;
        double last = 0;
        spline = Handle(Geom_BSplineCurve)::DownCast(BRep_Tool::Curve(TopoDS::Edge(edges(i)), first, last));
        if (!spline.IsNull()) {
            // Bounded by its vertices, which sit where the spline's range starts and ends.
            EXPECT_NEAR(first, 2.0, 1e-9);
            EXPECT_NEAR(last, 3.0, 1e-9);
        }
    }
    ASSERT_FALSE(spline.IsNull());
    // NbKnots counts distinct knot values; with each of the 6 having multiplicity 1, their sum
    // equals 3 poles + degree 2 + 1 = 6.
    EXPECT_EQ(spline->Degree(), 2);
    ASSERT_EQ(spline->NbPoles(), 3);
    // Zero tolerance requires the poles to be the file's numbers exactly, with no transform
    // applied.
    EXPECT_TRUE(spline->Pole(1).IsEqual(gp_Pnt(0, 0, 0), 0.0));
    EXPECT_TRUE(spline->Pole(2).IsEqual(gp_Pnt(1, 2, 0), 0.0));
    EXPECT_TRUE(spline->Pole(3).IsEqual(gp_Pnt(2, 0, 0), 0.0));
    EXPECT_EQ(spline->NbKnots(), 6);

    // The bounded face is the one with a wire; its area is the parabolic segment's, 2/3 of
    // the triangle (0.5, 1) (1, 2) (1.5, 1).
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(result, TopAbs_FACE, faces);
    int bounded = 0;
    for (int i = 1; i <= faces.Extent(); ++i) {
        // A face without a wire lies on a whole, unbounded surface and has no finite area, so it
        // is skipped.
        if (countDistinct(faces(i), TopAbs_WIRE) == 0)
            continue;
        ++bounded;
        // The triangle has base 1 from (0.5, 1) to (1.5, 1) and height 1, so its area is 0.5 and
        // two thirds of that is 1/3.
        EXPECT_NEAR(area(faces(i)), 1.0 / 3.0, 1e-6);
        EXPECT_TRUE(BRepCheck_Analyzer(faces(i)).IsValid());
    }
    // Exactly one face is bounded; every other face in the result is wire-less.
    EXPECT_EQ(bounded, 1);
}

} // namespace test_sat_fixtures_cpp
