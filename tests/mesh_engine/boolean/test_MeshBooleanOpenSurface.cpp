// Open surfaces: a sheet against a closed cube by every operation, two crossing sheets,
// coplanar sheets overlaid exactly, the side of a fragment, the section of a closed mesh by
// a sheet, and the prepared surface giving the answers of the plain scans.
#include "BooleanTestMeshes.h"
#include "BrelmBooleanSurfaceIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

namespace test_MeshBooleanOpenSurface_cpp {

using namespace boolean_test;
using Op = BrelmMeshBooleanOperation;

namespace {

std::unique_ptr<BrelmMesh> own(BrelmMesh* m)
{
    return std::unique_ptr<BrelmMesh>(m);
}

constexpr double kPi = 3.14159265358979323846;

// Unit normals of the triangles all along `n`.
bool allFacing(const BrelmMesh& mesh, const BrelmVector3D& n)
{
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const auto& ids = e->getNodeIds();
        const BrelmPoint3D a = mesh.getNode(ids[0])->getPosition();
        const BrelmVector3D m =
            BrelmVector3D(a, mesh.getNode(ids[1])->getPosition()).cross(BrelmVector3D(a, mesh.getNode(ids[2])->getPosition()));
        if (m.normalize().dot(n) < 1.0 - 1e-9)
            return false;
    }
    return true;
}

// A flat quadrilateral sheet of two triangles at z = 0, counter-clockwise seen from +z.
std::unique_ptr<BrelmMesh> makeQuad(const std::array<BrelmPoint2D, 4>& c)
{
    auto mesh = std::make_unique<BrelmMesh>();
    int v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = addNode(*mesh, c[i].getX(), c[i].getY(), 0.0);
    addTriangle(*mesh, v[0], v[1], v[2]);
    addTriangle(*mesh, v[0], v[2], v[3]);
    mesh->buildEdges();
    return mesh;
}

// Area of the overlap of two convex counter-clockwise polygons (Sutherland-Hodgman).
double convexOverlapArea(std::vector<BrelmPoint2D> subject, const std::vector<BrelmPoint2D>& clip)
{
    auto side = [](const BrelmPoint2D& a, const BrelmPoint2D& b, const BrelmPoint2D& p) {
        return (b.getX() - a.getX()) * (p.getY() - a.getY()) - (b.getY() - a.getY()) * (p.getX() - a.getX());
    };
    for (std::size_t i = 0; i < clip.size(); ++i) {
        const BrelmPoint2D& a = clip[i];
        const BrelmPoint2D& b = clip[(i + 1) % clip.size()];
        std::vector<BrelmPoint2D> out;
        for (std::size_t k = 0; k < subject.size(); ++k) {
            const BrelmPoint2D& p = subject[k];
            const BrelmPoint2D& q = subject[(k + 1) % subject.size()];
            const double sp = side(a, b, p), sq = side(a, b, q);
            if (sp >= 0)
                out.push_back(p);
            if ((sp >= 0) != (sq >= 0))
                out.push_back(p + (q - p) * (sp / (sp - sq)));
        }
        subject = out;
    }
    double s = 0.0;
    for (std::size_t k = 0; k < subject.size(); ++k)
        s += subject[k].getX() * subject[(k + 1) % subject.size()].getY() -
             subject[(k + 1) % subject.size()].getX() * subject[k].getY();
    return 0.5 * s;
}

} // namespace

TEST(MeshBooleanOpenSurface, SheetAgainstCubeByEveryOperation)
{
    const auto cube = makeBox(0, 0, 0, 1, 1, 1);
    const auto sheet = makeSheet(-0.5, -0.5, 1.5, 1.5, 0.4, 2);
    struct Case {
        const char* name;
        bool sheetFirst;
        Op op;
        double area;
        double volume; // of a closed result, -1 when the result is not closed
    };
    const Case cases[] = {
        {"sheet inside the cube", true, Op::Intersection, 1.0, -1},
        {"cube with the sheet inside", false, Op::Intersection, 1.0, -1},
        {"sheet minus cube", true, Op::Subtraction, 3.0, -1},
        {"cube minus sheet keeps the side behind it", false, Op::Subtraction, 0.4 * 4 + 2 * 1.0, 0.4},
        {"union keeps both whole", true, Op::Union, 6.0 + 4.0, -1},
        {"symmetric difference: cube and the sheet outside", true, Op::SymmetricDifference, 6.0 + 3.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrelmMeshBooleanEngine engine;
        const BrelmMesh* a = c.sheetFirst ? sheet.get() : cube.get();
        const BrelmMesh* b = c.sheetFirst ? cube.get() : sheet.get();
        const auto r = own(engine.performBoolean(a, b, c.op));
        ASSERT_TRUE(r) << engine.getLastError();
        EXPECT_FALSE(engine.hasError()) << engine.getLastError();
        EXPECT_NEAR(area(*r), c.area, 1e-9);
        if (c.volume >= 0) {
            EXPECT_TRUE(closedAndOriented(*r));
            EXPECT_NEAR(volume(*r), c.volume, 1e-9);
        }
    }
}

TEST(MeshBooleanOpenSurface, SheetFacingDownKeepsTheUpperPart)
{
    BrelmMeshBooleanEngine engine;
    const auto cube = makeBox(0, 0, 0, 1, 1, 1);
    const auto sheet = makeSheet(-0.5, -0.5, 1.5, 1.5, 0.4, 3, true);
    const auto r = own(engine.computeSubtraction(cube.get(), sheet.get()));
    ASSERT_TRUE(r) << engine.getLastError();
    EXPECT_TRUE(closedAndOriented(*r));
    EXPECT_NEAR(volume(*r), 0.6, 1e-9);
}

TEST(MeshBooleanOpenSurface, CrossingSheetsMeetAlongOneCurve)
{
    BrelmMeshBooleanEngine engine;
    const auto flat = makeSheet(-1, -1, 1, 1, 0, 2);
    // An upright sheet in the plane y = 0.1, reaching beyond the flat one.
    auto upright = std::make_unique<BrelmMesh>();
    std::vector<std::vector<int>> ids(3, std::vector<int>(3));
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 2; ++j)
            ids[i][j] = addNode(*upright, -1.5 + 1.5 * i, 0.1, -0.7 + j);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            addTriangle(*upright, ids[i][j], ids[i + 1][j], ids[i + 1][j + 1]);
            addTriangle(*upright, ids[i][j], ids[i + 1][j + 1], ids[i][j + 1]);
        }
    upright->buildEdges();
    const auto r = own(engine.computeIntersection(flat.get(), upright.get()));
    ASSERT_TRUE(r) << engine.getLastError();
    EXPECT_EQ(r->getElementCount(), 0);
    EXPECT_GT(r->getEdgeCount(), 1);
    EXPECT_NEAR(edgeLength(*r), 2.0, 1e-9);
    for (const BrelmMeshNode* n : r->getNodes()) {
        EXPECT_NEAR(n->getPosition().getY(), 0.1, 1e-12);
        EXPECT_NEAR(n->getPosition().getZ(), 0.0, 1e-12);
    }
    // The edges form one chain: two ends, every other node shared by two edges.
    std::map<int, int> degree;
    for (const BrelmMeshEdge* e : r->getEdges()) {
        ++degree[e->getNode1Id()];
        ++degree[e->getNode2Id()];
    }
    EXPECT_EQ(std::count_if(degree.begin(), degree.end(), [](const auto& d) { return d.second == 1; }), 2);
}

TEST(MeshBooleanOpenSurface, CoplanarSquaresOverlayExactly)
{
    // Identical squares.
    {
        const auto a = makeSheet(0, 0, 1, 1, 0, 1);
        const auto b = makeSheet(0, 0, 1, 1, 0, 1);
        const struct {
            Op op;
            double area;
        } cases[] = {{Op::Union, 1.0}, {Op::Intersection, 1.0}, {Op::Subtraction, 0.0}, {Op::SymmetricDifference, 0.0}};
        for (const auto& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.op));
            BrelmMeshBooleanEngine engine;
            const auto r = own(engine.performBoolean(a.get(), b.get(), c.op));
            ASSERT_TRUE(r) << engine.getLastError();
            EXPECT_NEAR(area(*r), c.area, 1e-12);
            EXPECT_TRUE(allFacing(*r, BrelmVector3D(0, 0, 1)));
        }
    }
    // A unit square and a rotated square crossing it in general position, both facing +z
    // (the second given clockwise, then reversed, to check each piece follows its operand).
    const double pi = 3.14159265358979323846;
    std::array<BrelmPoint2D, 4> rotated;
    for (int k = 0; k < 4; ++k) {
        const double t = 0.37 + k * pi / 2;
        rotated[k] = BrelmPoint2D(0.83 + 0.55 * std::cos(t), 0.61 + 0.55 * std::sin(t));
    }
    const std::array<BrelmPoint2D, 4> unit = {BrelmPoint2D(0, 0), BrelmPoint2D(1, 0), BrelmPoint2D(1, 1), BrelmPoint2D(0, 1)};
    const double areaA = 1.0;
    const double areaB = 2 * 0.55 * 0.55;
    const double overlap =
        convexOverlapArea({unit.begin(), unit.end()}, {rotated.begin(), rotated.end()});
    ASSERT_GT(overlap, 0.1);
    const auto a = makeQuad(unit);
    for (bool downward : {false, true}) {
        SCOPED_TRACE(downward ? "second operand facing -z" : "both facing +z");
        std::array<BrelmPoint2D, 4> corners = rotated;
        if (downward)
            std::reverse(corners.begin(), corners.end());
        const auto b = makeQuad(corners);
        const struct {
            Op op;
            double area;
        } cases[] = {{Op::Union, areaA + areaB - overlap},
                     {Op::Intersection, overlap},
                     {Op::Subtraction, areaA - overlap},
                     {Op::SymmetricDifference, areaA + areaB - 2 * overlap}};
        for (const auto& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.op));
            BrelmMeshBooleanEngine engine;
            const auto r = own(Access::overlay(engine, a.get(), b.get(), c.op));
            ASSERT_TRUE(r);
            EXPECT_NEAR(area(*r), c.area, 1e-9);
            // Pieces of the first operand face +z; those of the second face its way.
            double up = 0.0, down = 0.0;
            for (const BrelmMeshElement* e : r->getElements()) {
                const auto& ids = e->getNodeIds();
                const BrelmPoint3D p = r->getNode(ids[0])->getPosition();
                const double z = BrelmVector3D(p, r->getNode(ids[1])->getPosition())
                                     .cross(BrelmVector3D(p, r->getNode(ids[2])->getPosition()))
                                     .getZ();
                (z > 0 ? up : down) += 0.5 * std::fabs(z);
            }
            const double fromSecond = c.op == Op::Union ? areaB - overlap
                                      : c.op == Op::SymmetricDifference ? areaB - overlap
                                                                         : 0.0;
            EXPECT_NEAR(down, downward ? fromSecond : 0.0, 1e-9);
            EXPECT_NEAR(up, c.area - (downward ? fromSecond : 0.0), 1e-9);
        }
    }
}

TEST(MeshBooleanOpenSurface, OverlayAppliesOnlyToSheetsOfOnePlane)
{
    BrelmMeshBooleanEngine engine;
    const auto a = makeSheet(0, 0, 1, 1, 0, 1);
    // Parallel planes two tolerances (1e-6) apart, a curve in the plane, a null operand.
    const auto lifted = makeSheet(0, 0, 1, 1, 2e-6, 1);
    EXPECT_FALSE(own(Access::overlay(engine, a.get(), lifted.get(), Op::Union)));
    const auto curve = makeCurve({BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 1, 0)}, {{0, 1}});
    EXPECT_FALSE(own(Access::overlay(engine, a.get(), curve.get(), Op::Union)));
    EXPECT_FALSE(own(Access::overlay(engine, a.get(), nullptr, Op::Union)));
    // Touching along an edge: the union keeps both, the intersection is empty (not null).
    const auto beside = makeSheet(1, 0, 2, 1, 0, 1);
    auto r = own(Access::overlay(engine, a.get(), beside.get(), Op::Union));
    ASSERT_TRUE(r);
    EXPECT_NEAR(area(*r), 2.0, 1e-12);
    r = own(Access::overlay(engine, a.get(), beside.get(), Op::Intersection));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->getElementCount(), 0);
    // Conformal keeps both operands' pieces with their own nodes.
    const auto half = makeSheet(0.5, 0, 1.5, 1, 0, 1);
    r = own(Access::overlay(engine, a.get(), half.get(), Op::Conformal));
    ASSERT_TRUE(r);
    EXPECT_NEAR(area(*r), 2.0, 1e-12);
    std::set<std::array<long long, 3>> keys;
    for (const BrelmMeshNode* n : r->getNodes())
        keys.insert({std::llround(n->getPosition().getX() * 1e6), std::llround(n->getPosition().getY() * 1e6), 0});
    EXPECT_LT(keys.size(), static_cast<std::size_t>(r->getNodeCount()));
}

TEST(MeshBooleanOpenSurface, ClipAndSectionDecideByTheirSamples)
{
    BrelmMeshBooleanEngine engine;
    const auto cube = makeBox(0, 0, 0, 1, 1, 1);
    // Wholly inside: kept by an inside clip, gone from an outside clip.
    const auto inner = makeSheet(0.2, 0.2, 0.8, 0.8, 0.5, 2);
    EXPECT_NEAR(area(*own(Access::clipOpen(engine, inner.get(), cube.get(), true))), 0.36, 1e-12);
    EXPECT_EQ(own(Access::clipOpen(engine, inner.get(), cube.get(), false))->getElementCount(), 0);
    // Lying on the cube's bottom face, where no sample tests as inside: emitted by both clips.
    const auto onTop = makeSheet(0.2, 0.2, 0.8, 0.8, 0.0, 1);
    EXPECT_EQ(own(Access::clipOpen(engine, onTop.get(), cube.get(), true))->getElementCount(), 2);
    EXPECT_EQ(own(Access::clipOpen(engine, onTop.get(), cube.get(), false))->getElementCount(), 2);
    // Crossing the cube's wall without conformal cuts: subdivided down to the depth limit,
    // the staircase approaching the exact area.
    const auto crossing = makeSheet(0.5, 0.2, 1.5, 0.8, 0.5, 1);
    const double inside = area(*own(Access::clipOpen(engine, crossing.get(), cube.get(), true)));
    EXPECT_NEAR(inside, 0.3, 0.01);
    EXPECT_FALSE(own(Access::clipOpen(engine, nullptr, cube.get(), true))->getElementCount());

    // A sheet above the box facing away from it: the back side is the whole box, the front
    // side nothing, and no cap either way.
    const auto above = makeSheet(-1, -1, 2, 2, 2, 1);
    auto s = own(Access::section(engine, cube.get(), above.get(), true));
    EXPECT_EQ(s->getElementCount(), 12);
    EXPECT_NEAR(volume(*s), 1.0, 1e-12);
    s = own(Access::section(engine, cube.get(), above.get(), false));
    EXPECT_EQ(s->getElementCount(), 0);
    // Without a usable cutting triangle nothing decides a side: the whole box stays.
    auto degenerate = std::make_unique<BrelmMesh>();
    addTriangle(*degenerate, addNode(*degenerate, 0, 0, 0.5), addNode(*degenerate, 1, 0, 0.5),
                addNode(*degenerate, 2, 0, 0.5));
    s = own(Access::section(engine, cube.get(), degenerate.get(), false));
    EXPECT_EQ(s->getElementCount(), 12);
    s = own(Access::section(engine, nullptr, above.get(), false));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getElementCount(), 0);
}

TEST(MeshBooleanOpenSurface, FragmentSidesAgainstASheet)
{
    BrelmMeshBooleanEngine engine;
    const auto sheet = makeSheet(-2, -2, 2, 2, 0, 2);
    const auto above = makeBox(-0.5, -0.5, 0.5, 0.5, 0.5, 1.5);
    const auto below = makeBox(-0.5, -0.5, -1.5, 0.5, 0.5, -0.5);
    const auto across = makeBox(-0.5, -0.5, -0.5, 0.5, 0.5, 0.5);
    const auto inPlane = makeSheet(-0.5, -0.5, 0.5, 0.5, 0, 1);
    auto degenerate = std::make_unique<BrelmMesh>();
    addTriangle(*degenerate, addNode(*degenerate, 0, 0, 0), addNode(*degenerate, 1, 0, 0), addNode(*degenerate, 2, 0, 0));
    using Side = BrelmMeshBooleanEngine::OpenSurfaceFragmentSide;
    EXPECT_EQ(engine.classifyFragmentAgainstOpenSurface(above.get(), sheet.get()), Side::Front);
    EXPECT_EQ(engine.classifyFragmentAgainstOpenSurface(below.get(), sheet.get()), Side::Back);
    EXPECT_EQ(engine.classifyFragmentAgainstOpenSurface(across.get(), sheet.get()), Side::Undetermined);
    EXPECT_EQ(engine.classifyFragmentAgainstOpenSurface(inPlane.get(), sheet.get()), Side::Undetermined);
    EXPECT_EQ(engine.classifyFragmentAgainstOpenSurface(above.get(), degenerate.get()), Side::Undetermined);
    EXPECT_EQ(engine.classifyFragmentAgainstOpenSurface(nullptr, sheet.get()), Side::Undetermined);
}

TEST(MeshBooleanOpenSurface, PreparedSurfaceAnswersLikeThePlainScans)
{
    BrelmMeshBooleanEngine engine;
    const auto torus = makeTorus(0.1, -0.2, 0.05, 1.0, 0.35, 40, 20);
    const auto sheet = makeSheet(-1, -1, 1, 1, 0.05, 7);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-1.6, 1.6);
    for (const BrelmMesh* mesh : {torus.get(), sheet.get()}) {
        const brelm_boolean::PreparedSurface prepared(mesh, engine.getTolerance());
        int inside = 0, near = 0;
        for (int i = 0; i < 3000; ++i) {
            BrelmPoint3D p(coordinate(random), coordinate(random), 0.6 * coordinate(random));
            // Every fourth point is moved onto a node, a side or the surface.
            if (i % 4 == 0) {
                const BrelmMeshNode* n = mesh->getNodes()[static_cast<std::size_t>(i) % mesh->getNodes().size()];
                p = n->getPosition();
            }
            const bool in = Access::inside(engine, p, mesh);
            const bool on = Access::near(engine, p, mesh);
            ASSERT_EQ(prepared.isInside(p), in) << i;
            ASSERT_EQ(prepared.isNear(p), on) << i;
            inside += in;
            near += on;
        }
        if (mesh == torus.get())
            EXPECT_GT(inside, 100);
        EXPECT_GT(near, 100);
    }
}

TEST(MeshBooleanOpenSurface, SphereCutBySheetIsWatertightOnTheKeptSide)
{
    const auto sphere = makeSphere(0, 0, 0, 1, 24, 12);
    const double whole = volume(*sphere);
    const double h = 0.137;
    // The share of a ball's volume below the plane z = h.
    const double belowShare = (2.0 / 3.0 + h - h * h * h / 3.0) / (4.0 / 3.0);
    double kept[2] = {0.0, 0.0};
    for (bool down : {false, true}) {
        SCOPED_TRACE(down ? "sheet facing down keeps the upper part" : "sheet facing up keeps the lower part");
        const auto sheet = makeSheet(-1.5, -1.5, 1.5, 1.5, h, 10, down);
        BrelmMeshBooleanEngine engine;
        const auto r = own(engine.computeSubtraction(sphere.get(), sheet.get()));
        ASSERT_TRUE(r) << engine.getLastError();
        EXPECT_TRUE(everySideSharedByTwo(*r));
        EXPECT_TRUE(closedAndOriented(*r));
        kept[down] = volume(*r);
        EXPECT_NEAR(kept[down] / whole, down ? 1.0 - belowShare : belowShare, 0.01);
    }
    EXPECT_NEAR(kept[0] + kept[1], whole, 1e-9);
}

TEST(MeshBooleanOpenSurface, ClipKeepsTheTrianglesOfConformalCopiesWhole)
{
    const auto sphere = makeSphere(0, 0, 0, 1, 24, 12);
    const auto sheet = makeSheet(-1.5, -1.5, 1.5, 1.5, 0.137, 10);
    BrelmMeshBooleanEngine engine;
    BrelmConformalMeshOptions options;
    options.smoothResult = false;
    BrelmMesh* cutSheet = nullptr;
    BrelmMesh* cutSphere = nullptr;
    ASSERT_TRUE(engine.generateConformalMeshes(sheet.get(), sphere.get(), cutSheet, cutSphere, options))
        << engine.getLastError();
    const auto ownedSheet = own(cutSheet);
    const auto ownedSphere = own(cutSphere);
    const auto in = own(Access::clipOpen(engine, cutSheet, cutSphere, true));
    const auto out = own(Access::clipOpen(engine, cutSheet, cutSphere, false));
    // Each triangle of the copy lies on one side of the curve it was cut along, so none is
    // split: the two clips share out the copy's own triangles.
    EXPECT_LE(in->getElementCount() + out->getElementCount(), cutSheet->getElementCount());
    EXPECT_NEAR(area(*in) + area(*out), 9.0, 1e-9);
    EXPECT_GT(area(*in), 2.9);
    EXPECT_LT(area(*in), kPi * (1.0 - 0.137 * 0.137));
}

TEST(MeshBooleanOpenSurface, SectionKeepsTrianglesLyingInTheSheetWhole)
{
    BrelmMeshBooleanEngine engine;
    const auto cube = makeBox(0, 0, 0, 1, 1, 1);
    // The sheet is the cube's bottom face, facing up into the cube.
    const auto face = makeSheet(0, 0, 1, 1, 0, 1);
    auto s = own(Access::section(engine, cube.get(), face.get(), false));
    EXPECT_LE(s->getElementCount(), 14);
    EXPECT_NEAR(volume(*s), 1.0, 1e-12);
    // Behind it only the face itself, its cap falling on the same two triangles.
    s = own(Access::section(engine, cube.get(), face.get(), true));
    EXPECT_EQ(s->getElementCount(), 2);
    EXPECT_NEAR(area(*s), 1.0, 1e-12);
}

TEST(MeshBooleanOpenSurface, NearestTriangleIndexAnswersLikeThePlainScan)
{
    BrelmMeshBooleanEngine engine;
    const auto sheet = makeSheet(-1, -1, 1, 1, 0.05, 12);
    const auto torus = makeTorus(0.1, -0.2, 0.05, 1.0, 0.35, 30, 12);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-3.0, 3.0);
    for (const BrelmMesh* mesh : {sheet.get(), torus.get()}) {
        const std::vector<brelm_boolean::OrientedTriangle> triangles = brelm_boolean::orientedTriangles(*mesh, 1e-8);
        const brelm_boolean::NearestTriangleIndex index(triangles);
        for (int i = 0; i < 2000; ++i) {
            // Points well off the flat sheet's grid as well as beside it.
            const BrelmPoint3D p(coordinate(random), coordinate(random), coordinate(random));
            double best = std::numeric_limits<double>::max();
            double expected = 0.0;
            for (const auto& t : triangles) {
                const BrelmPoint3D q = brelm_boolean::nearestPointOnTriangle(p, t.a, t.b, t.c);
                if (p.distanceSquaredTo(q) < best) {
                    best = p.distanceSquaredTo(q);
                    expected = t.normal.dot(BrelmVector3D(q, p));
                }
            }
            double got = 0.0;
            ASSERT_TRUE(index.signedDistance(p, got));
            ASSERT_EQ(got, expected) << i;
        }
    }
}

TEST(MeshBooleanOpenSurface, PointsOnSliversAreOnTheSurface)
{
    // A sliver too thin for the plane-and-weights near test, and a sound triangle apart.
    auto mesh = std::make_unique<BrelmMesh>();
    addTriangle(*mesh, addNode(*mesh, 0, 0, 0), addNode(*mesh, 1, 0, 0), addNode(*mesh, 0.5, 1e-7, 0));
    addTriangle(*mesh, addNode(*mesh, 0, -1, 0), addNode(*mesh, 1, -1, 0), addNode(*mesh, 0, -2, 0));
    const brelm_boolean::PreparedSurface prepared(mesh.get(), 1e-6);
    const BrelmPoint3D onSliver(0.5, 5e-8, 0.0);
    EXPECT_FALSE(prepared.isNear(onSliver));
    EXPECT_TRUE(prepared.isOnSurface(onSliver));
    EXPECT_TRUE(prepared.isOnSurface(BrelmPoint3D(0.5, 5e-8, 5e-7)));
    EXPECT_FALSE(prepared.isOnSurface(BrelmPoint3D(0.5, 5e-8, 1e-3)));
    EXPECT_TRUE(prepared.isNear(BrelmPoint3D(0.25, -1.5, 0.0)));
    EXPECT_TRUE(prepared.isOnSurface(BrelmPoint3D(0.25, -1.5, 0.0)));
}

} // namespace test_MeshBooleanOpenSurface_cpp
