// The one-point containment test the collision engine and the region-of-interest common
// share.

#include "CollisionTestSupport.h"
#include "SolidPointTest.h"

#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>

#include <gtest/gtest.h>

namespace test_solid_point_cpp {

using namespace collision_test;

// The first vertex of `inner` is tested against the solids of `outer` with tolerance 1e-7; the
// last argument decides whether a point on the boundary counts as inside.
TEST(SolidPointTest, FirstVertexInsideOnOrOutsideTheSolids)
{
    BRep_Builder builder;
    // A compound with nothing in it has no vertex to test.
    TopoDS_Compound empty;
    builder.MakeCompound(empty);
    // Two solids in one outer shape: the second one holds the point.
    TopoDS_Compound twoSolids;
    builder.MakeCompound(twoSolids);
    builder.Add(twoSolids, Cube(10, 0, 0));
    builder.Add(twoSolids, Cube(0, 0, 0, 4));
    // One face of the outer cube: a shape with no solid to be inside.
    const TopoDS_Shape face = TopExp_Explorer(Cube(0, 0, 0, 4), TopAbs_FACE).Current();

    struct Row
    {
        const char* name;
        TopoDS_Shape inner, outer;
        bool inside;   // boundary not counted
        bool insideOn; // boundary counted
    };
    const Row rows[] = {
        {"small box well inside", Cube(1, 1, 1), Cube(0, 0, 0, 4), true, true},
        {"first corner on the boundary", Cube(0, 0, 0), Cube(0, 0, 0, 4), false, true},
        {"outside", Cube(6, 0, 0), Cube(0, 0, 0, 4), false, false},
        {"inside the second solid", Cube(1, 1, 1), twoSolids, true, true},
        {"no vertex", empty, Cube(0, 0, 0, 4), false, false},
        {"no solid around", Cube(1, 1, 1), face, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(OvraSolidPoint::FirstVertexInside(row.inner, row.outer, 1e-7, false), row.inside);
        EXPECT_EQ(OvraSolidPoint::FirstVertexInside(row.inner, row.outer, 1e-7, true), row.insideOn);
    }
}

} // namespace test_solid_point_cpp
