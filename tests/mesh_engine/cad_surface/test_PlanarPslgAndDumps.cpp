// The planar PSLG layer (switch text, holes, quality bound, errors) and the stage dumps.
#include "PlanarPslg.h"
#include "RemeshStageDump.h"
#include "RemeshTestMeshes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test_PlanarPslgAndDumps_cpp {

using namespace brelm;

namespace {

// Builds the identity frame: u along x, v along y, normal along z, so 2D points map to 3D with z =
// 0 and a positive 2D area means counter-clockwise seen from +z.
PlanarFrame xyFrame()
{
    PlanarFrame frame;
    frame.axisU = BrelmVector3D(1, 0, 0);
    frame.axisV = BrelmVector3D(0, 1, 0);
    frame.normal = BrelmVector3D(0, 0, 1);
    return frame;
}

// Points of a square ring [x0, x1]^2 appended in the given turn; returns their indices.
std::vector<std::int32_t> addRing(std::vector<BrelmPoint2D>& points, const PlanarPolygon& polygon)
{
    // Indices are positions in the shared points vector, so a second ring's indices continue after
    // the first; e.g. the outer square takes 0..3 and the U-shaped hole 4..11.
    std::vector<std::int32_t> ring;
    for (const BrelmPoint2D& p : polygon) {
        ring.push_back(static_cast<std::int32_t>(points.size()));
        points.push_back(p);
    }
    return ring;
}

// Output triangles hold 1-based point indices, hence the minus one; the result is positive when a,
// b, c turn counter-clockwise in the plane.
double triangleArea2D(const std::vector<BrelmPoint2D>& p, const std::array<std::int32_t, 3>& t)
{
    const BrelmPoint2D& a = p[static_cast<size_t>(t[0] - 1)];
    const BrelmPoint2D& b = p[static_cast<size_t>(t[1] - 1)];
    const BrelmPoint2D& c = p[static_cast<size_t>(t[2] - 1)];
    return 0.5 * ((b.getX() - a.getX()) * (c.getY() - a.getY()) - (b.getY() - a.getY()) * (c.getX() - a.getX()));
}

std::string readFile(const std::string& path)
{
    // Yields an empty string when the file cannot be opened, since the stream then gives nothing.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// Each letter sets one flag; "q20" gives the minimum angle and "a0.5" the maximum area.
TEST(PlanarPslg, SwitchTextAndItsReading)
{
    // The area bound grows with the square of the target: 1.0 gives 0.866..., 0.1 gives one
    // hundredth of that, while 1e-9 would give about 8.7e-19 but the text shows about 1e-12, a
    // floor for tiny targets; numbers print with up to 17 significant digits.
    EXPECT_EQ(planarPslgSwitchText(1.0), "pzQq20a0.8660254037844386");
    EXPECT_EQ(planarPslgSwitchText(0.1), "pzQq20a0.0086602540378443865");
    EXPECT_EQ(planarPslgSwitchText(1e-9), "pzQq20a9.9999999999999998e-13");
    PslgSwitches s;
    ASSERT_TRUE(parsePslgSwitches("pzQq20a0.5", s));
    EXPECT_TRUE(s.planarGraph && s.zeroBased && s.quiet && s.quality && s.areaBound);
    EXPECT_EQ(s.minimumAngle, 20.0);
    EXPECT_EQ(s.maximumArea, 0.5);
    // An unknown letter fails the parse, and so does "a" with no number after it.
    EXPECT_FALSE(parsePslgSwitches("pzX", s));
    EXPECT_FALSE(parsePslgSwitches("pa", s));
}

TEST(PlanarPslg, ExitHookRaisesInsteadOfEnding)
{
    // triexit must throw a std::runtime_error naming its code instead of ending the process, so a
    // failing triangulation can be reported as an error.
    try {
        triexit(1);
        FAIL() << "triexit returned";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "triexit(1)");
    }
}

TEST(PlanarPslg, RefusesWithoutHolesOrTarget)
{
    std::vector<BrelmPoint2D> points;
    const PlanarPolygon outer = {BrelmPoint2D(0, 0), BrelmPoint2D(1, 0), BrelmPoint2D(1, 1), BrelmPoint2D(0, 1)};
    const auto ring = addRing(points, outer);
    std::vector<BrelmPoint2D> p2;
    std::vector<BrelmPoint3D> p3;
    std::vector<std::array<std::int32_t, 3>> t;
    // The sentinel shows that refusing a patch with no hole polygon leaves the error text
    // untouched.
    std::string error = "kept";
    EXPECT_FALSE(triangulatePlanarPslg(points, {ring}, {outer}, xyFrame(), 1.0, p2, p3, t, &error));
    EXPECT_EQ(error, "kept");
    // Two polygons with a zero target are refused as well.
    EXPECT_FALSE(triangulatePlanarPslg(points, {ring}, {outer, outer}, xyFrame(), 0.0, p2, p3, t, &error));
    // Empty input points are refused even with a valid target, and a null error pointer is
    // accepted.
    EXPECT_FALSE(triangulatePlanarPslg({}, {ring}, {outer, outer}, xyFrame(), 1.0, p2, p3, t, nullptr));
    // No refusal writes any output.
    EXPECT_TRUE(p2.empty() && p3.empty() && t.empty());
}

TEST(PlanarPslg, NonConvexHoleStaysEmptyAndAnglesHold)
{
    // A square [0, 4]^2 with a U-shaped hole, whose vertex mean lies outside the hole.
    std::vector<BrelmPoint2D> points;
    const PlanarPolygon outer = {BrelmPoint2D(0, 0), BrelmPoint2D(4, 0), BrelmPoint2D(4, 4), BrelmPoint2D(0, 4)};
    const PlanarPolygon hole = {BrelmPoint2D(1, 1), BrelmPoint2D(1, 3), BrelmPoint2D(1.5, 3), BrelmPoint2D(1.5, 1.5),
                                BrelmPoint2D(2.5, 1.5), BrelmPoint2D(2.5, 3), BrelmPoint2D(3, 3), BrelmPoint2D(3, 1)};
    const auto outerRing = addRing(points, outer);
    const auto holeRing = addRing(points, hole);
    std::vector<BrelmPoint2D> p2;
    std::vector<BrelmPoint3D> p3;
    std::vector<std::array<std::int32_t, 3>> triangles;
    std::string error;
    // The hole's vertex mean is (2, 2.125), inside the notch between x = 1.5 and 2.5, so a hole
    // seed placed there would miss the hole; the checks below show the hole still stays empty.
    ASSERT_TRUE(triangulatePlanarPslg(points, {outerRing, holeRing}, {outer, hole}, xyFrame(), 0.5, p2, p3, triangles,
                                      &error))
        << error;
    // Extra points are appended after the input points, so p2 can be longer than points.
    ASSERT_GE(p2.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(p2[i].getX(), points[i].getX()); // input points first, in order
        EXPECT_EQ(p2[i].getY(), points[i].getY());
    }
    ASSERT_EQ(p3.size(), p2.size());
    // The hole is the 2 x 2 square [1, 3]^2 less the 1 x 1.5 notch, area 2.5, so the mesh must
    // cover 16 - 2.5 = 13.5.
    const double holeArea = std::fabs(polygonSignedArea(hole));
    double area = 0.0;
    for (const auto& t : triangles) {
        const double a = triangleArea2D(p2, t);
        EXPECT_GT(a, 0.0); // oriented along the frame normal
        area += a;
        const BrelmPoint2D& p0 = p2[static_cast<size_t>(t[0] - 1)];
        const BrelmPoint2D& q1 = p2[static_cast<size_t>(t[1] - 1)];
        const BrelmPoint2D& q2 = p2[static_cast<size_t>(t[2] - 1)];
        // A triangle's centroid lies inside it, so a centroid in the hole would mean a triangle
        // covering hole area.
        const BrelmPoint2D g((p0.getX() + q1.getX() + q2.getX()) / 3, (p0.getY() + q1.getY() + q2.getY()) / 3);
        EXPECT_FALSE(pointInPolygonWithTolerance(hole, g, 1e-12)); // nothing inside the hole
    }
    EXPECT_NEAR(area, 16.0 - holeArea, 1e-9);

    // Lift to a mesh for the angle and edge checks.
    remesh_test::Points pts;
    for (const BrelmPoint3D& p : p3)
        pts.push_back({p.getX(), p.getY(), p.getZ()});
    remesh_test::Faces faces;
    for (const auto& t : triangles)
        faces.push_back({t[0] - 1, t[1] - 1, t[2] - 1});
    auto mesh = remesh_test::makeMesh(pts, faces);
    // The q20 switch bounds every angle from below by 20 degrees.
    EXPECT_GE(remesh_test::smallestAngle(*mesh), 20.0 - 1e-6);
}

TEST(StageDump, WritesNumberedFilesOnlyWhenAsked)
{
    const std::vector<BrelmPoint3D> points = {BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1.5, 0)};
    const StageTriangles triangles = {{{1, 2, 3}}};
    const std::filesystem::path folder = std::filesystem::current_path() / "dumps";
    std::filesystem::create_directory(folder);

    // With the variable unset, dumps are off.
    unsetenv("BRELM_SURF_STAGE_DUMP_DIR");
    dumpSurfaceStage("unset", points, triangles);
    setenv("BRELM_SURF_STAGE_DUMP_DIR", folder.c_str(), 1);
    // An empty triangle list and a null stage name also write nothing, so the folder must still be
    // empty after these three calls.
    dumpSurfaceStage("empty", points, {});
    dumpSurfaceStage(nullptr, points, triangles);
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    dumpSurfaceStage("first", points, triangles);
    dumpSurfaceStage("second", points, triangles);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    // File numbers come from one counter that rises by one per written file, so the test reads the
    // first number from the name instead of assuming where it starts.
    const int first = std::stoi(names[0].substr(names[0].find('_') + 1));
    EXPECT_EQ(names[1], "second_" + std::to_string(first + 1) + ".ply");
    // Stage triangles are 1-based ({1, 2, 3}) but PLY faces are 0-based, hence "3 0 1 2";
    // coordinates print in shortest form, e.g. 1.5.
    EXPECT_EQ(readFile((folder / names[0]).string()),
              "ply\nformat ascii 1.0\ncomment surface stage dump\nelement vertex 3\nproperty double x\n"
              "property double y\nproperty double z\nelement face 1\nproperty list uchar int vertex_indices\n"
              "end_header\n0 0 0\n1 0 0\n0 1.5 0\n3 0 1 2\n");

    // A folder that does not exist: no file, no error.
    setenv("BRELM_SURF_STAGE_DUMP_DIR", (folder / "missing").c_str(), 1);
    // The dump does not create a missing folder and fails without reporting.
    dumpSurfaceStage("lost", points, triangles);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    unsetenv("BRELM_SURF_STAGE_DUMP_DIR");
}

TEST(StageDump, CollectsActiveKeptTriangles)
{
    BrelmDelaunayResult result;
    result.triangles = {BrelmTriangle(0, 1, 2), BrelmTriangle(1, 2, 3), BrelmTriangle(2, 3, 4)};
    result.triangles[1].isValid = false;
    // The invalid second triangle is skipped and 0-based node indices become 1-based, so (0, 1, 2)
    // turns into {1, 2, 3} and (2, 3, 4) into {3, 4, 5}.
    EXPECT_EQ(collectStageTriangles(result, nullptr), (StageTriangles{{{1, 2, 3}}, {{3, 4, 5}}}));
    const std::vector<bool> keep = {false, true};
    // The mask is indexed by triangle position: triangle 0 is masked out, triangle 1 is invalid,
    // and triangle 2 lies past the end of the two-entry mask, so nothing is kept.
    EXPECT_TRUE(collectStageTriangles(result, &keep).empty());
}

} // namespace test_PlanarPslgAndDumps_cpp
