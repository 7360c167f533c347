// The general road of the face mesher: boundary loops as constrained samples, the sample
// weld, triangulation with the seam cut open and the seam weld, and the closed surfaces of
// solids whose faces share their boundary points.

#include "BrelmMeshGenerator.h"
#include "GeneratorTestShapes.h"
#include "BrelmFaceSampleSet.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"
#include "BrelmMeshRepair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace test_BrelmFaceGeneralPath_cpp {

using brelm_internal::FaceSampleSet;
using Sample = BrelmMeshGeomFaceInterface::BoundaryEdgeSample;

namespace {

// A plane face [-1, 1]^2 reporting the loops it is given; UV loops only when it has no edge loops.
class ReportingPlane : public generator_test::PlaneFace {
public:
    ReportingPlane() : PlaneFace(2.0, 2.0) {}
    void getParameterRangeU(double& lo, double& hi) const override { lo = -1.0; hi = 1.0; }
    void getParameterRangeV(double& lo, double& hi) const override { lo = -1.0; hi = 1.0; }
    bool isInsideParameterSpace(double u, double v) const override { return u * u + v * v <= 1.0 + 1e-12; }
    bool getBoundaryEdgeLoops(std::vector<std::vector<Sample>>& loops, int, double) const override
    {
        loops = m_edgeLoops;
        return !m_edgeLoops.empty();
    }
    bool getBoundaryUVLoops(std::vector<std::vector<BrelmPoint2D>>& loops, int, double) const override
    {
        loops = m_uvLoops;
        return !m_uvLoops.empty();
    }
    std::vector<std::vector<Sample>> m_edgeLoops;
    std::vector<std::vector<BrelmPoint2D>> m_uvLoops;
};

Sample halfCircle(int edgeId, int from, int to, double a0, int n)
{
    Sample e;
    e.edgeId = edgeId;
    e.startVertexId = from;
    e.endVertexId = to;
    for (int i = 0; i < n; ++i) {
        const double a = a0 + M_PI * i / (n - 1);
        e.uvPoints.emplace_back(std::cos(a), std::sin(a));
    }
    return e;
}

BrelmMeshParameters withLoops()
{
    BrelmMeshParameters p;
    p.meshType = 0;
    p.elementSize = 0.25;
    p.useSurfaceConstraints = true;
    return p;
}

void addSample(FaceSampleSet& s, const BrelmMeshGeomFaceInterface& face, double u, double v, bool boundary)
{
    s.uv.emplace_back(u, v);
    s.points.push_back(face.evaluatePosition(u, v));
    s.info.emplace_back();
    s.info.back().onBoundary = boundary;
}

std::map<std::pair<int, int>, int> edgeUses(const BrelmMesh& mesh)
{
    std::map<std::pair<int, int>, int> uses;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const auto& ids = e->getNodeIds();
        for (std::size_t k = 0; k < ids.size(); ++k) {
            const int a = ids[k], b = ids[(k + 1) % ids.size()];
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    }
    return uses;
}

BrelmVector3D normalOf(const BrelmMesh& mesh, const BrelmMeshElement& e)
{
    const BrelmPoint3D a = mesh.getNode(e.getNodeIds()[0])->getPosition();
    return BrelmVector3D(a, mesh.getNode(e.getNodeIds()[1])->getPosition())
        .cross(BrelmVector3D(a, mesh.getNode(e.getNodeIds()[2])->getPosition()));
}


// A unit disc whose rim, `points` samples (the first repeated as the last), is two edges: no
// fan, the general road meshes it.
class TwoEdgeDisc : public generator_test::PlaneFace {
public:
    explicit TwoEdgeDisc(int points) : PlaneFace(2.0, 2.0), m_points(points) {}
    void getParameterRangeU(double& lo, double& hi) const override { lo = -1.0; hi = 1.0; }
    void getParameterRangeV(double& lo, double& hi) const override { lo = -1.0; hi = 1.0; }
    bool isInsideParameterSpace(double u, double v) const override { return u * u + v * v <= 1.0 + 1e-12; }
    bool getBoundaryEdgeLoops(std::vector<std::vector<Sample>>& loops, int, double) const override
    {
        std::vector<BrelmPoint2D> ring;
        for (int i = 0; i < m_points; ++i)
            ring.push_back(rimPoint(i));
        ring.back() = ring.front();
        const std::size_t middle = ring.size() / 2;
        Sample first, second;
        first.edgeId = 1;
        second.edgeId = 2;
        first.uvPoints.assign(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(middle) + 1);
        second.uvPoints.assign(ring.begin() + static_cast<std::ptrdiff_t>(middle), ring.end());
        loops = {{first, second}};
        return true;
    }
    BrelmPoint2D rimPoint(int i) const
    {
        const double a = 2.0 * M_PI * i / (m_points - 1);
        return BrelmPoint2D(std::cos(a), std::sin(a));
    }

private:
    int m_points;
};

// The unit square as four line edges of `points` samples each, optionally with the square
// hole [0.3, 0.7]^2 as a second loop, on a plane whose sampled range reaches `margin` past
// the trim on every side (as a CAD face's does): samples fall outside the boundary, and into
// the hole.
class TrimmedSquare : public generator_test::PlaneFace {
public:
    TrimmedSquare(int points, double margin, bool hole)
        : PlaneFace(1.0, 1.0), m_points(points), m_margin(margin), m_hole(hole)
    {
    }
    void getParameterRangeU(double& lo, double& hi) const override { lo = -m_margin; hi = 1.0 + m_margin; }
    void getParameterRangeV(double& lo, double& hi) const override { lo = -m_margin; hi = 1.0 + m_margin; }
    bool isInsideParameterSpace(double u, double v) const override
    {
        return u >= -m_margin && u <= 1.0 + m_margin && v >= -m_margin && v <= 1.0 + m_margin;
    }
    bool getBoundaryEdgeLoops(std::vector<std::vector<Sample>>& loops, int, double) const override
    {
        loops = {square(1, 0.0, 1.0)};
        if (m_hole)
            loops.push_back(square(5, 0.7, 0.3));
        return true;
    }

private:
    // The square from (lo, lo) to (hi, hi) as four edges, counter-clockwise when lo < hi.
    std::vector<Sample> square(int firstEdge, double lo, double hi) const
    {
        const BrelmPoint2D corners[5] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}, {lo, lo}};
        std::vector<Sample> edges;
        for (int k = 0; k < 4; ++k) {
            Sample e;
            e.edgeId = firstEdge + k;
            for (int i = 0; i < m_points; ++i) {
                const double t = static_cast<double>(i) / (m_points - 1);
                e.uvPoints.emplace_back(corners[k].getX() + t * (corners[k + 1].getX() - corners[k].getX()),
                                        corners[k].getY() + t * (corners[k + 1].getY() - corners[k].getY()));
            }
            edges.push_back(e);
        }
        return edges;
    }

    int m_points;
    double m_margin;
    bool m_hole;
};

// The unit square with a one-point edge record beyond its right side: a boundary sample
// outside the face.
class SquareWithAStrayBoundaryPoint : public TrimmedSquare {
public:
    SquareWithAStrayBoundaryPoint() : TrimmedSquare(11, 0.0, false) {}
    bool getBoundaryEdgeLoops(std::vector<std::vector<Sample>>& loops, int samples, double tolerance) const override
    {
        TrimmedSquare::getBoundaryEdgeLoops(loops, samples, tolerance);
        Sample stray;
        stray.edgeId = 9;
        stray.uvPoints = {BrelmPoint2D(1.5, 0.5)};
        loops.front().push_back(stray);
        return true;
    }
};

} // namespace

TEST(BrelmFaceSampleWeld, CornersOfTwoEdgesBecomeOneSampleEach)
{
    ReportingPlane face;
    face.m_edgeLoops = {{halfCircle(7, 1, 2, 0.0, 5), halfCircle(8, 2, 1, M_PI, 5)}};
    FaceSampleSet s;
    std::string message;
    EXPECT_FALSE(brelm_internal::insertBoundaryLoops(face, withLoops(), s, message)); // two edges: no fan
    ASSERT_EQ(s.uv.size(), 10u);
    EXPECT_EQ(s.constraints.size(), 8u);
    EXPECT_FALSE(s.seamMode);
    brelm_internal::weldFaceSamples(face, 0.25, s);
    ASSERT_EQ(s.uv.size(), 8u);
    int corners = 0;
    for (std::size_t i = 0; i < s.uv.size(); ++i) {
        EXPECT_TRUE(s.info[i].onBoundary);
        if (s.info[i].vertexId < 0)
            continue;
        ++corners;
        // The first edge reporting a corner names it, and both edges' constraints reach it.
        EXPECT_EQ(s.info[i].edgeId, 7);
        EXPECT_EQ(s.info[i].vertexId, s.uv[i].getX() > 0.0 ? 1 : 2);
        int touching = 0;
        for (const BrelmEdge& e : s.constraints)
            touching += (e.start == static_cast<int>(i) || e.end == static_cast<int>(i)) ? 1 : 0;
        EXPECT_EQ(touching, 2);
    }
    EXPECT_EQ(corners, 2);
    EXPECT_EQ(s.constraints.size(), 8u);

    // The whole face then meshes on the general road with its boundary kept.
    const BrelmMeshGenerationResult r = BrelmMeshGenerator().generateSurfaceMesh(&face, withLoops());
    std::unique_ptr<BrelmMesh> mesh(r.mesh);
    ASSERT_TRUE(mesh) << r.message;
    EXPECT_EQ(r.message.rfind("Surface mesh generated: ", 0), 0u);
    int vertexTagged = 0;
    for (const BrelmMeshNode* n : mesh->getNodes())
        vertexTagged += n->hasAttribute("geom.boundary.vertex_id") ? 1 : 0;
    EXPECT_EQ(vertexTagged, 2);
}

TEST(BrelmFaceSampleWeld, EdgeParametersAndClosedUVLoops)
{
    ReportingPlane face;
    Sample line;
    line.edgeId = 4;
    line.firstParameter = 2.0;
    line.lastParameter = 6.0;
    for (int k = 0; k < 5; ++k)
        line.uvPoints.emplace_back(-1.0 + 0.5 * k, -1.0);
    Sample back; // closes the loop, so that no fan is tried
    back.edgeId = 5;
    back.uvPoints = {BrelmPoint2D(1.0, -1.0), BrelmPoint2D(0.0, 1.0), BrelmPoint2D(-1.0, -1.0)};
    face.m_edgeLoops = {{line, back}};
    FaceSampleSet s;
    std::string message;
    EXPECT_FALSE(brelm_internal::insertBoundaryLoops(face, withLoops(), s, message));
    ASSERT_EQ(s.info.size(), 8u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_TRUE(s.info[static_cast<std::size_t>(k)].hasEdgeParameter);
        EXPECT_DOUBLE_EQ(s.info[static_cast<std::size_t>(k)].edgeParameter, 2.0 + 4.0 * k / 4.0);
    }

    // No edge loops: the UV loops are closed; a loop of one point gives one sample whose
    // constraint to itself the weld drops.
    ReportingPlane bare;
    bare.m_uvLoops = {{BrelmPoint2D(-1, -1), BrelmPoint2D(1, -1), BrelmPoint2D(1, 1)}, {BrelmPoint2D(0.5, 0.0)}};
    FaceSampleSet t;
    brelm_internal::insertBoundaryLoops(bare, withLoops(), t, message);
    EXPECT_EQ(t.uv.size(), 4u);
    EXPECT_EQ(t.constraints.size(), 4u);
    EXPECT_EQ(t.boundarySegments.size(), 3u);
    brelm_internal::weldFaceSamples(bare, 0.25, t);
    EXPECT_EQ(t.uv.size(), 4u);
    EXPECT_EQ(t.constraints.size(), 3u);
}

TEST(BrelmFaceSampleWeld, SeamsWrapUnlessCutOpen)
{
    generator_test::CylinderFace wall(1.0, 1.0);
    const double period = 2.0 * M_PI;
    for (bool cut : {false, true}) {
        FaceSampleSet s;
        s.seamMode = cut;
        addSample(s, wall, 0.0, 0.5, true);
        addSample(s, wall, period, 0.5, true);
        addSample(s, wall, 1.0, 0.5, false);
        brelm_internal::weldFaceSamples(wall, 0.25, s);
        EXPECT_EQ(s.uv.size(), cut ? 3u : 2u) << cut;
        if (!cut)
            EXPECT_EQ(s.uv[0].getX(), 0.0);
    }
}

TEST(BrelmFaceSampleWeld, InteriorSamplesOnAConstraintGo)
{
    ReportingPlane face;
    const struct {
        double offset;
        std::size_t kept;
    } cases[] = {{0.0, 2u}, {1e-10, 2u}, {1e-8, 3u}};
    for (const auto& c : cases) {
        FaceSampleSet s;
        addSample(s, face, 0.3, c.offset, false); // interior first, as the sampler gives them
        addSample(s, face, -1.0, 0.0, true);
        addSample(s, face, 1.0, 0.0, true);
        BrelmEdge e(1, 2);
        e.isConstrained = true;
        s.constraints.push_back(e);
        brelm_internal::weldFaceSamples(face, 0.25, s);
        EXPECT_EQ(s.uv.size(), c.kept) << c.offset;
        ASSERT_EQ(s.constraints.size(), 1u);
        EXPECT_TRUE(s.constraints[0].isConstrained);
        EXPECT_TRUE(s.info[static_cast<std::size_t>(s.constraints[0].start)].onBoundary);
    }

    // A boundary sample on an interior one hands it its boundary information.
    FaceSampleSet s;
    addSample(s, face, 0.5, 0.5, false);
    addSample(s, face, 0.5, 0.5, true);
    s.info[1].edgeId = 3;
    s.info[1].vertexId = 9;
    brelm_internal::weldFaceSamples(face, 0.25, s);
    ASSERT_EQ(s.uv.size(), 1u);
    EXPECT_TRUE(s.info[0].onBoundary);
    EXPECT_EQ(s.info[0].edgeId, 3);
    EXPECT_EQ(s.info[0].vertexId, 9);
}

TEST(BrelmSeamWeld, MergesCoincidentNodesAndDropsCollapsedElements)
{
    BrelmMeshParameters p;
    EXPECT_EQ(brelm_internal::weldCoincidentNodes(nullptr, p), nullptr);
    BrelmMesh empty;
    auto none = brelm_internal::weldCoincidentNodes(&empty, p);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->getNodeCount(), 0);

    // Two triangles on the same positions through different nodes, and one whose two corners
    // lie within the weld distance (0.1, the tolerance field) of each other.
    BrelmMesh mesh;
    auto node = [&](double x, double y, int boundaryId = -1) {
        auto* n = new BrelmMeshNode(BrelmPoint3D(x, y, 0.0));
        if (boundaryId >= 0) {
            n->setOnBoundary(true);
            n->setBoundaryId(boundaryId);
        }
        return mesh.addNode(n);
    };
    const int a = node(0, 0), b = node(1, 0), c = node(0, 1, 5);
    const int a2 = node(0, 0), b2 = node(1, 0), c2 = node(0, 1);
    const int d = node(1.05, 0.0);
    mesh.addElement(new BrelmMeshElement(TRIANGLE, {a, b, c}));
    mesh.addElement(new BrelmMeshElement(TRIANGLE, {c2, a2, b2}));
    mesh.addElement(new BrelmMeshElement(TRIANGLE, {b, d, c}));
    auto welded = brelm_internal::weldCoincidentNodes(&mesh, p);
    ASSERT_TRUE(welded);
    EXPECT_EQ(welded->getNodeCount(), 3);
    ASSERT_EQ(welded->getElementCount(), 1);
    EXPECT_EQ(welded->getElements()[0]->getNodeIds(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(welded->getNode(2)->isOnBoundary());
    EXPECT_EQ(welded->getBoundaryNodes(5), std::vector<int>{2});

    // Without tolerances the distance follows the mesh: min(0.1 x 1e-4, 10 x 1e-8) = 1e-7 on
    // a box of diagonal 10, so nodes 0.5e-7 apart merge and 2e-7 apart do not.
    p.tolerance = 0.0;
    BrelmMesh fine;
    const double s = 10.0 / std::sqrt(2.0);
    for (double x : {0.0, 0.5e-7, 3.0, 3.0 + 2e-7, s})
        fine.addNode(new BrelmMeshNode(BrelmPoint3D(x, x == s ? s : 0.0, 0.0)));
    auto near = brelm_internal::weldCoincidentNodes(&fine, p);
    EXPECT_EQ(near->getNodeCount(), 4);
}

TEST(BrelmFaceGeneralPath, CylinderWallCutOpenHasNoOpenSeam)
{
    // Reported as a free-form surface the wall is not a band candidate: it is triangulated cut
    // open along its seam, and the two seam rows are welded.
    generator_test::LoopedCylinderFace wall(1.0, 1.0, 24, 6, BrelmMeshGeomFaceInterface::FreeForm);
    const BrelmMeshGenerationResult r = BrelmMeshGenerator().generateSurfaceMesh(&wall, withLoops());
    std::unique_ptr<BrelmMesh> mesh(r.mesh);
    ASSERT_TRUE(mesh) << r.message;
    EXPECT_EQ(r.message.rfind("Surface mesh generated: ", 0), 0u);
    int open = 0, overused = 0;
    for (const auto& use : edgeUses(*mesh)) {
        open += use.second == 1 ? 1 : 0;
        overused += use.second > 2 ? 1 : 0;
    }
    EXPECT_EQ(open, 2 * 23); // the two rims only
    EXPECT_EQ(overused, 0);
    double area = 0.0;
    for (const BrelmMeshElement* e : mesh->getElements()) {
        const BrelmVector3D n = normalOf(*mesh, *e);
        area += n.magnitude() / 2.0;
        const BrelmPoint3D a = mesh->getNode(e->getNodeIds()[0])->getPosition();
        EXPECT_GT(n.dot(BrelmVector3D(a.getX(), a.getY(), 0.0)), 0.0);
    }
    const double prism = 23 * 2.0 * std::sin(M_PI / 23);
    EXPECT_NEAR(area, prism, 0.02 * prism);
    // Every rim node carries its edge.
    int rim = 0;
    for (const BrelmMeshNode* n : mesh->getNodes())
        if (std::fabs(n->getPosition().getZ()) < 1e-12) {
            ++rim;
            EXPECT_EQ(n->getAttribute("geom.boundary.edge_id"), "1");
        }
    EXPECT_EQ(rim, 23);
}

TEST(BrelmFaceGeneralPath, CylinderSolidsGiveAClosedSurface)
{
    for (auto type : {BrelmMeshGeomFaceInterface::Cylinder, BrelmMeshGeomFaceInterface::FreeForm}) {
        generator_test::CylinderSolid solid(1.0, 1.0, 24, 6, type);
        BrelmMeshGenerator generator;
        const BrelmMeshGenerationResult r = generator.generateMesh(&solid, withLoops());
        std::unique_ptr<BrelmMesh> mesh(r.mesh);
        ASSERT_EQ(r.status, 0) << r.message;
        ASSERT_TRUE(mesh);
        EXPECT_TRUE(r.errors.empty());
        BrelmMeshRepair repair;
        EXPECT_EQ(repair.detectHoles(mesh.get()).size(), 0u) << type;
        for (const auto& use : edgeUses(*mesh))
            EXPECT_EQ(use.second, 2) << type;
        // Every triangle faces out of the solid.
        for (const BrelmMeshElement* e : mesh->getElements()) {
            BrelmPoint3D c(0, 0, 0);
            for (int id : e->getNodeIds())
                c = c + mesh->getNode(id)->getPosition() / 3.0;
            EXPECT_GT(normalOf(*mesh, *e).dot(BrelmVector3D(BrelmPoint3D(0.0, 0.0, 0.5), c)), 0.0) << type;
        }
    }
}

// The default tolerance (0.1, a distance in space) exceeds every rim segment of a unit disc
// in its parameter plane; the mesh still holds the whole rim, each segment the side of one
// triangle, and its inside points.
TEST(BrelmFaceGeneralPath, DiscKeepsItsWholeRimAndItsInside)
{
    const struct {
        int rimPoints;
        int samplesPerSide;
        double size;
    } cases[] = {{105, 1000, 0.03}, {105, 1000, 0.06}, {105, 1000, 0.12}, {105, 50, 0.06},
                 {104, 1000, 0.03}, {104, 1000, 0.06}, {104, 50, 0.06}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rimPoints) + " rim points, " + std::to_string(c.samplesPerSide) +
                     " samples per side, size " + std::to_string(c.size));
        const int rimPoints = c.rimPoints;
        TwoEdgeDisc disc(rimPoints);
        BrelmMeshParameters p;
        p.meshType = 0;
        p.elementSize = c.size;
        p.minElementSize = c.size / 2;
        p.maxElementSize = 2 * c.size;
        p.useSurfaceConstraints = true;
        p.uvMaxSamplesPerDimension = c.samplesPerSide;
        BrelmMeshGenerator generator;
        const BrelmMeshGenerationResult r = generator.generateSurfaceMesh(&disc, p);
        std::unique_ptr<BrelmMesh> mesh(r.mesh);
        ASSERT_EQ(r.status, 0) << r.message;
        ASSERT_TRUE(mesh);

        std::map<int, int> rimNode;
        int inside = 0;
        for (const BrelmMeshNode* n : mesh->getNodes()) {
            const BrelmPoint3D q = n->getPosition();
            bool onRim = false;
            for (int k = 0; k + 1 < rimPoints && !onRim; ++k) {
                const BrelmPoint2D a = disc.rimPoint(k);
                if (std::hypot(q.getX() - a.getX(), q.getY() - a.getY()) < 1e-9) {
                    EXPECT_EQ(rimNode.count(k), 0u) << "rim point " << k << " twice";
                    rimNode[k] = n->getId();
                    onRim = true;
                }
            }
            inside += onRim ? 0 : 1;
        }
        EXPECT_EQ(rimNode.size(), static_cast<std::size_t>(rimPoints - 1));
        EXPECT_GT(inside, 0.4 * M_PI / (c.size * c.size));

        std::map<std::pair<int, int>, int> sides;
        for (const BrelmMeshElement* e : mesh->getElements()) {
            const std::vector<int>& ids = e->getNodeIds();
            ASSERT_EQ(ids.size(), 3u);
            for (int k = 0; k < 3; ++k) {
                const int a = ids[static_cast<std::size_t>(k)], b = ids[static_cast<std::size_t>((k + 1) % 3)];
                ++sides[{std::min(a, b), std::max(a, b)}];
            }
        }
        int open = 0;
        for (const auto& side : sides)
            open += side.second == 1 ? 1 : 0;
        for (int k = 0; k + 1 < rimPoints; ++k) {
            const int a = rimNode.count(k) ? rimNode[k] : -1;
            const int b = rimNode.count((k + 1) % (rimPoints - 1)) ? rimNode[(k + 1) % (rimPoints - 1)] : -1;
            const auto it = sides.find({std::min(a, b), std::max(a, b)});
            EXPECT_TRUE(it != sides.end() && it->second == 1) << "rim segment " << k;
        }
        // Nothing but the rim is open.
        EXPECT_EQ(open, rimPoints - 1);
    }
}

// Samples outside the boundary loops (past the trim, or in a hole) become no nodes: every
// node is a corner of an element, each boundary segment is the side of one element, the
// inside keeps its samples and the mesh covers the face's area.
TEST(BrelmFaceGeneralPath, SamplesOutsideTheBoundaryBecomeNoNodes)
{
    const struct {
        int points;
        double margin;
        bool hole;
        double size;
    } cases[] = {{25, 0.01, false, 0.2}, {25, 0.05, true, 0.1}, {11, 0.0, true, 0.05}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " points per edge, margin " + std::to_string(c.margin) +
                     (c.hole ? ", with a hole" : "") + ", size " + std::to_string(c.size));
        TrimmedSquare face(c.points, c.margin, c.hole);
        BrelmMeshParameters p = withLoops();
        p.elementSize = c.size;
        BrelmMeshGenerator generator;
        const BrelmMeshGenerationResult r = generator.generateSurfaceMesh(&face, p);
        std::unique_ptr<BrelmMesh> mesh(r.mesh);
        ASSERT_EQ(r.status, 0) << r.message;
        ASSERT_TRUE(mesh);

        std::vector<int> uses(static_cast<std::size_t>(mesh->getNodeCount()), 0);
        double area = 0.0;
        for (const BrelmMeshElement* e : mesh->getElements()) {
            for (int id : e->getNodeIds()) {
                ASSERT_GE(id, 0);
                ASSERT_LT(id, mesh->getNodeCount());
                ++uses[static_cast<std::size_t>(id)];
            }
            area += 0.5 * normalOf(*mesh, *e).magnitude();
        }
        int inside = 0;
        for (const BrelmMeshNode* n : mesh->getNodes()) {
            EXPECT_GT(uses[static_cast<std::size_t>(n->getId())], 0) << "node " << n->getId();
            inside += n->isOnBoundary() ? 0 : 1;
        }
        EXPECT_GT(inside, 0);
        EXPECT_NEAR(area, c.hole ? 1.0 - 0.16 : 1.0, 1e-9);

        int open = 0;
        for (const auto& use : edgeUses(*mesh)) {
            EXPECT_LE(use.second, 2);
            open += use.second == 1 ? 1 : 0;
        }
        // Only the loops' segments are open.
        EXPECT_EQ(open, (c.hole ? 8 : 4) * (c.points - 1));
    }
}

// A boundary sample outside every triangle kept inside the face would be a node of no
// element, on a boundary the neighbouring faces cannot meet: the face fails and says why.
TEST(BrelmFaceGeneralPath, BoundarySampleOutsideTheFaceFailsIt)
{
    SquareWithAStrayBoundaryPoint face;
    BrelmMeshGenerator generator;
    const BrelmMeshGenerationResult r = generator.generateSurfaceMesh(&face, withLoops());
    std::unique_ptr<BrelmMesh> mesh(r.mesh);
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(mesh);
    EXPECT_NE(r.message.find("boundary sample"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("(1.5, 0.5)"), std::string::npos) << r.message;
}

} // namespace test_BrelmFaceGeneralPath_cpp
