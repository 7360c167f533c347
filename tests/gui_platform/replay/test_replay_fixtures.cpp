// The fixtures and the distance the replay tests measure with: every solid fixture reads back
// as one solid with one solid payload, and the distance sees a moved face but not a point
// inside the other solid.

#include "ReplayFixtures.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>

#include <gtest/gtest.h>

namespace test_replay_fixtures_cpp {

using namespace replay_fixture;

TEST(ReplayFixtures, EverySolidFixtureReadsBackWithOneSolidPayload)
{
    for (const Fixture fixture : SolidFixtures()) {
        SCOPED_TRACE(FixtureName(fixture));
        const QString path = WriteFixture(fixture);
        ASSERT_FALSE(path.isEmpty());
        const TopoDS_Shape read = ReadPlainStep(path);
        ASSERT_TRUE(HasSolid(read));
        EXPECT_NEAR(Volume(read), Volume(FixtureShape(fixture)), 1e-6 * Volume(read));
        const QVariantMap payload = SolidPayloadOfFile(path);
        EXPECT_FALSE(FacesOfPayload(payload).isEmpty());
    }
}

TEST(ReplayFixtures, DistanceIsTheLargerDirectedMaximum)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape();
    const TopoDS_Shape taller = BRepPrimAPI_MakeBox(10.0, 10.0, 10.5).Shape();
    EXPECT_NEAR(ShapeDistance(box, taller), 0.5, 1e-9);
    EXPECT_NEAR(ShapeDistance(taller, box), 0.5, 1e-9);
    EXPECT_LE(ShapeDistance(box, box), 1e-12);
    // A small sphere inside a large one: every point of each is far from the other's faces.
    const TopoDS_Shape large = BRepPrimAPI_MakeSphere(7.0).Shape();
    const TopoDS_Shape small = BRepPrimAPI_MakeSphere(3.0).Shape();
    EXPECT_NEAR(ShapeDistance(large, small), 4.0, 1e-3);
    EXPECT_LE(ShapeDistance(large, large), 1e-9);
}

} // namespace test_replay_fixtures_cpp
