/*
 * Exercises boundary-layer construction in BrelmMeshGenerator at three depths: the brelm_internal
 * geometry helpers (first layer thickness, level offsets, extrusion measure, triangle pairing),
 * the prism, apex, hexahedral and hybrid builders called on hand-built surfaces, and the
 * generateBoundaryLayerMesh driver that takes its faces from a solid. Surfaces come from the
 * quality_test addNode and addElement helpers. Progress lines are caught with gtest's stdout
 * capture and compared whole. Whether a 0 % line prints depends on the last percentage printed, so
 * cases that expect one call resetProgress first.
 */
#include "BrelmBoundaryLayerGeometry.h"
#include "BrelmMeshGenerator.h"
#include "GeneratorTestShapes.h"

#include "../quality/QualityTestMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// Gives the tests one static entry point for each layer builder and one for the node normals; each
// passes its arguments to the generator unchanged and returns its result.
class BrelmMeshGeneratorLayerTestAccess {
public:
    static bool prism(BrelmMeshGenerator& g, BrelmMesh* s, BrelmMesh* v, const BrelmMeshParameters& p)
    {
        return g.generatePrismBoundaryLayer(s, v, p);
    }
    static bool apex(BrelmMeshGenerator& g, BrelmMesh* s, BrelmMesh* v, const BrelmMeshParameters& p)
    {
        return g.generatePyramidBoundaryLayer(s, v, p);
    }
    static bool hexahedral(BrelmMeshGenerator& g, BrelmMesh* s, BrelmMesh* v, const BrelmMeshParameters& p)
    {
        return g.generateHexahedralBoundaryLayer(s, v, p);
    }
    // n is filled keyed by surface node id, which the n.at(5), n.at(10) and n.at(14) lookups below
    // rely on.
    static void normals(BrelmMeshGenerator& g, const BrelmMesh* s, std::unordered_map<int, BrelmVector3D>& n)
    {
        g.calculateSurfaceNormals(s, n);
    }
};

namespace test_BrelmMeshGeneratorBoundaryLayers_cpp {

using quality_test::addElement;
using quality_test::addNode;
using Access = BrelmMeshGeneratorLayerTestAccess;

namespace {

// A 3 x 3 grid of nodes 1..9 in z = 0 (node 1 + i + 3j at (i, j)): two quadrilaterals on
// the lower row, four triangles on the upper, all counter-clockwise seen from +z.
void buildMixedSurface(BrelmMesh& mesh)
{
    // Row-major numbering: j picks the row, so node 5 at (1, 1) is the centre node, shared by five
    // of the six faces.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            addNode(mesh, 1 + i + 3 * j, i, j, 0);
    addElement(mesh, 1, QUADRILATERAL, {1, 2, 5, 4});
    addElement(mesh, 2, QUADRILATERAL, {2, 3, 6, 5});
    addElement(mesh, 3, TRIANGLE, {4, 5, 8});
    addElement(mesh, 4, TRIANGLE, {4, 8, 7});
    addElement(mesh, 5, TRIANGLE, {5, 6, 9});
    addElement(mesh, 6, TRIANGLE, {5, 9, 8});
}

// One counter-clockwise unit square in z = 0 as element 1 on nodes 1 to 4, so its right-hand
// normal is +z.
void buildUnitQuad(BrelmMesh& mesh)
{
    addNode(mesh, 1, 0, 0, 0);
    addNode(mesh, 2, 1, 0, 0);
    addNode(mesh, 3, 1, 1, 0);
    addNode(mesh, 4, 0, 1, 0);
    addElement(mesh, 1, QUADRILATERAL, {1, 2, 3, 4});
}

// A solid whose one shell lists the given faces, null entries included.
class FaceListSolid : public BrelmMeshGeomSolidInterface {
public:
    // The vector holds raw pointers that nothing here deletes, so the faces must outlive the
    // solid; in the driver tests they are locals declared just before it.
    explicit FaceListSolid(std::vector<BrelmMeshGeomFaceInterface*> faces) : m_faces(std::move(faces)) {}
    int getFaceCount() const override { return static_cast<int>(m_faces.size()); }
    BrelmMeshGeomFaceInterface* getFace(int i) const override
    {
        // An index outside the list yields null, the same answer as a null entry.
        return i >= 0 && i < getFaceCount() ? m_faces[static_cast<std::size_t>(i)] : nullptr;
    }
    std::vector<BrelmMeshGeomFaceInterface*> getAllFaces() const override { return m_faces; }

private:
    std::vector<BrelmMeshGeomFaceInterface*> m_faces;
};

// Resets the process-wide last printed percentage so that the next 0 % line prints.
void resetProgress(BrelmMeshGenerator& g)
{
    // The capture swallows the 50 % line so it never reaches the test output; only the change to
    // the remembered percentage is wanted.
    testing::internal::CaptureStdout();
    g.reportProgress(0.5, "-");
    testing::internal::GetCapturedStdout();
}

} // namespace

// The expected values trace the rule. A positive thickness is kept (0.02) unless it is below 1e-6
// (1e-9 becomes 1e-6). Otherwise the electromagnetic limit is used when enabled (0.03). If not,
// half the minimum element size is used (0.1 gives 0.05, 0.4 gives 0.2), or 0.05 when that size is
// 0. A floor of 1e-6 applies again (-1 with 1e-8 gives 1e-6).
TEST(BrelmBoundaryLayerGeometry, FirstLayerThickness)
{
    const struct {
        double first, emLimit, minSize;
        bool em;
        double expected;
    } cases[] = {{0.02, 0, 0.1, false, 0.02},  {1e-9, 0, 0.1, false, 1e-6}, {0, 0.03, 0.1, true, 0.03},
                 {0, 0.03, 0.1, false, 0.05},  {0, 0, 0.1, false, 0.05},    {0, 0, 0.4, false, 0.2},
                 {0, 0, 0, false, 0.05},       {-1, 0, 1e-8, false, 1e-6}};
    for (const auto& c : cases) {
        BrelmMeshParameters p;
        p.firstLayerThickness = c.first;
        p.emFirstLimitEnabled = c.em;
        p.emFirstSizeLimit = c.emLimit;
        p.minElementSize = c.minSize;
        EXPECT_DOUBLE_EQ(brelm_internal::resolveFirstLayerThickness(p), c.expected)
            << c.first << " " << c.emLimit << " " << c.minSize;
    }
}

// Each result has layers + 1 offsets starting at 0. With defaults the thicknesses 0.01, 0.013,
// 0.0169, 0.02197, 0.028561 sum to 0.090431. Once a cap is met, later offsets repeat it (4, 4 and
// 0.05, 0.05) and leave zero-thickness layers. A growth rate below 1 acts as 1, and a maximum size
// of 0 sets no cap (0.5, 1.5, 3.5).
TEST(BrelmBoundaryLayerGeometry, LevelOffsets)
{
    const struct {
        const char* name;
        double first, growth, maxSize;
        int layers;
        bool em;
        double emReference;
        std::vector<double> expected;
    } cases[] = {
        {"defaults", 0.01, 1.3, 10.0, 5, false, 0, {0, 0.01, 0.023, 0.0399, 0.06187, 0.090431}},
        {"cap reached early", 1.0, 2.0, 1.0, 4, false, 0, {0, 1, 3, 4, 4}},
        {"growth 0.5 as 1.0", 0.01, 0.5, 10.0, 3, false, 0, {0, 0.01, 0.02, 0.03}},
        {"growth 0 as 1.0", 0.01, 0.0, 10.0, 2, false, 0, {0, 0.01, 0.02}},
        {"electromagnetic cap", 0.01, 1.3, 10.0, 5, true, 0.01, {0, 0.01, 0.023, 0.0399, 0.05, 0.05}},
        {"no cap", 0.5, 2.0, 0.0, 3, false, 0, {0, 0.5, 1.5, 3.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrelmMeshParameters p;
        p.firstLayerThickness = c.first;
        p.growthRate = c.growth;
        p.maxElementSize = c.maxSize;
        p.emFirstLimitEnabled = c.em;
        p.emFirstReference = c.emReference;
        const std::vector<double> offsets = brelm_internal::computeLayerOffsets(p, c.layers);
        ASSERT_EQ(offsets.size(), c.expected.size());
        for (std::size_t k = 0; k < offsets.size(); ++k)
            EXPECT_NEAR(offsets[k], c.expected[k], 1e-12) << k;
    }
}

TEST(BrelmBoundaryLayerGeometry, NodeNormalsAndExtrusionMeasures)
{
    BrelmMesh surface;
    buildMixedSurface(surface);
    // Node 10 lies in two faces of opposite winding: their normals cancel.
    addNode(surface, 10, 5, 0, 0);
    addNode(surface, 11, 6, 0, 0);
    addNode(surface, 12, 5, 1, 0);
    addNode(surface, 13, 5, -1, 0);
    addElement(surface, 7, TRIANGLE, {10, 11, 12});
    addElement(surface, 8, TRIANGLE, {10, 11, 13});
    // Node 14 joins a triangle in z = 0 and a quadrilateral in x = 10.
    addNode(surface, 14, 10, 0, 0);
    addNode(surface, 15, 10, 1, 0);
    addNode(surface, 16, 9, 0, 0);
    addNode(surface, 17, 10, 0, 1);
    addNode(surface, 18, 10, 1, 1);
    // Triangle 14-15-16 has right-hand normal (0, 0, 1) and quadrilateral 14-17-18-15 has (-1, 0,
    // 0): the two terms of the expected sum.
    addElement(surface, 9, TRIANGLE, {14, 15, 16});
    addElement(surface, 10, QUADRILATERAL, {14, 17, 18, 15});
    BrelmMeshGenerator g;
    std::unordered_map<int, BrelmVector3D> n;
    Access::normals(g, &surface, n);
    // Node 5 lies only in z = 0 faces wound counter-clockwise from +z, so its normal is exactly
    // +z.
    EXPECT_NEAR(n.at(5).getZ(), 1.0, 1e-12);
    EXPECT_TRUE(n.at(10).isZero(1e-12));
    // (0, 0, 1) + (-1, 0, 0), normalised.
    EXPECT_NEAR(n.at(14).getX(), -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(n.at(14).getZ(), std::sqrt(0.5), 1e-12);

    // Hexahedron and prism extruded along the right-hand normal of a counter-clockwise base.
    BrelmMesh volume;
    addNode(volume, 1, 0, 0, 0);
    addNode(volume, 2, 1, 0, 0);
    addNode(volume, 3, 1, 1, 0);
    addNode(volume, 4, 0, 1, 0);
    addNode(volume, 5, 0, 0, 1);
    addNode(volume, 6, 1, 0, 1);
    addNode(volume, 7, 1, 1, 1);
    addNode(volume, 8, 0, 1, 1);
    std::vector<int> hex{1, 2, 3, 4, 5, 6, 7, 8};
    // Base 1-2-3-4 is counter-clockwise from +z with the top 1 above it, yet the measure is -1:
    // the hexahedron measure wants the opposite base order.
    EXPECT_NEAR(brelm_internal::extrudedSignedVolume(volume, hex), -1.0, 1e-12);
    // The fix reverses base and top alike (1, 4, 3, 2 over 5, 8, 7, 6), which flips the sign, and
    // reports the element sound.
    EXPECT_EQ(brelm_internal::fixAndMeasureExtrusion(volume, hex, 0.01), brelm_internal::kExtrusionSound);
    EXPECT_EQ(hex, (std::vector<int>{1, 4, 3, 2, 5, 8, 7, 6}));
    std::vector<int> prism{1, 2, 3, 5, 6, 7};
    // For a prism the same right-hand layout already measures positive, so the fix leaves its
    // order as it is.
    EXPECT_GT(brelm_internal::extrudedSignedVolume(volume, prism), 0.0);
    EXPECT_EQ(brelm_internal::fixAndMeasureExtrusion(volume, prism, 0.01), brelm_internal::kExtrusionSound);
    EXPECT_EQ(prism, (std::vector<int>{1, 2, 3, 5, 6, 7}));
    std::vector<int> flat{1, 2, 3, 1, 2, 3};
    // Top nodes equal to the base nodes enclose no volume, which reordering cannot repair.
    EXPECT_EQ(brelm_internal::fixAndMeasureExtrusion(volume, flat, 0.01), brelm_internal::kExtrusionDegenerate);
}

// Three layers give four levels of nine nodes. Each triangle makes one prism per layer. Each
// quadrilateral is split into two triangles and makes two prisms per layer, so 3 * 4 + 6 * 2 = 24
// prisms.
TEST(BrelmMeshGeneratorBoundaryLayers, PrismAndApexCounts)
{
    BrelmMesh surface;
    buildMixedSurface(surface);
    const int N = 9, T = 4, Q = 2;
    BrelmMeshParameters p;
    p.boundaryLayerCount = 3;
    BrelmMeshGenerator g;

    BrelmMesh prisms;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Access::prism(g, &surface, &prisms, p));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[BrelmMeshGenerator] 80% - Prism boundary layer generation completed\n");
    EXPECT_EQ(prisms.getNodeCount(), 4 * N);
    EXPECT_EQ(prisms.getElementCount(), 3 * T + 6 * Q);
    EXPECT_EQ(prisms.getElementCountByType(PRISM), 3 * T + 6 * Q);
    // Base nodes keep their surface ids and are flagged as boundary nodes.
    for (int id = 1; id <= N; ++id) {
        ASSERT_NE(prisms.getNode(id), nullptr);
        EXPECT_TRUE(prisms.getNode(id)->isOnBoundary());
    }

    BrelmMesh apex;
    ASSERT_TRUE(Access::apex(g, &surface, &apex, p));
    // The apex builder adds one node per face. Triangles become tetrahedra and quadrilaterals
    // become pyramids, with every tetrahedron on the positive side (Jacobian above 0).
    EXPECT_EQ(apex.getNodeCount(), N + T + Q);
    EXPECT_EQ(apex.getElementCountByType(TETRAHEDRON), T);
    EXPECT_EQ(apex.getElementCountByType(PYRAMID), Q);
    for (const BrelmMeshElement* e : apex.getElements())
        if (e->getType() == TETRAHEDRON)
            EXPECT_GT(quality_test::signedJacobian(apex, *e), 0.0);

    // A surface with nodes but no elements is refused, and so is a null surface.
    BrelmMesh nodesOnly, out;
    addNode(nodesOnly, 1, 0, 0, 0);
    EXPECT_FALSE(Access::prism(g, &nodesOnly, &out, p));
    EXPECT_FALSE(Access::apex(g, &nodesOnly, &out, p));
    EXPECT_FALSE(Access::prism(g, nullptr, &out, p));
}

// The quadrilateral is split along its 1-3 diagonal into prisms (1, 2, 3) and (1, 3, 4), base
// nodes first and then their lifted copies in the same order. Default parameters put the first
// level 0.01 above the base, and the lifted nodes get ids above 4.
TEST(BrelmMeshGeneratorBoundaryLayers, PrismNodeOrderOfAQuadrilateral)
{
    BrelmMesh surface;
    buildUnitQuad(surface);
    BrelmMeshParameters p;
    p.boundaryLayerCount = 1;
    BrelmMeshGenerator g;
    BrelmMesh volume;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(Access::prism(g, &surface, &volume, p));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(volume.getElementCount(), 2);
    // The level node of a base node sits 0.01 above it.
    auto lifted = [&volume](int base) {
        const BrelmPoint3D b = volume.getNode(base)->getPosition();
        for (const BrelmMeshNode* n : volume.getNodes())
            if (n->getId() != base && n->getPosition().distanceTo(b + BrelmVector3D(0, 0, 0.01)) < 1e-12)
                return n->getId();
        return -1;
    };
    EXPECT_EQ(volume.getElements()[0]->getNodeIds(), (std::vector<int>{1, 2, 3, lifted(1), lifted(2), lifted(3)}));
    EXPECT_EQ(volume.getElements()[1]->getNodeIds(), (std::vector<int>{1, 3, 4, lifted(1), lifted(3), lifted(4)}));
    EXPECT_GT(lifted(1), 4);
}

TEST(BrelmMeshGeneratorBoundaryLayers, ApexHeightIsTheLastOffset)
{
    // The apex sits above the face centre at the last level offset: 0.090431 for five default
    // layers (the sum traced in LevelOffsets) and 0.01 for one.
    for (const auto& c : {std::pair<int, double>{5, 0.090431}, {1, 0.01}}) {
        BrelmMesh surface;
        buildUnitQuad(surface);
        BrelmMeshParameters p;
        p.boundaryLayerCount = c.first;
        BrelmMeshGenerator g;
        BrelmMesh volume;
        ASSERT_TRUE(Access::apex(g, &surface, &volume, p));
        ASSERT_EQ(volume.getNodeCount(), 5);
        // The four base nodes come first, so the fifth node is the apex.
        const BrelmPoint3D apex = volume.getNodes()[4]->getPosition();
        EXPECT_NEAR(apex.getX(), 0.5, 1e-12);
        EXPECT_NEAR(apex.getZ(), c.second, 1e-12) << c.first;
        EXPECT_EQ(volume.getElements()[0]->getType(), PYRAMID);
    }
}

TEST(BrelmMeshGeneratorBoundaryLayers, TrianglePairingWindings)
{
    using Tri = std::array<std::size_t, 3>;
    using Quad = std::array<std::size_t, 4>;
    const std::size_t a = 0, b = 1, c = 2, d = 3, e = 4;
    // Consistent windings run the shared edge b-c in opposite directions and give a, b, d, c;
    // opposite windings run it the same way and give a, c, d, b. In a strip the first two
    // triangles pair and the third is left over. An edge held by three triangles pairs none of
    // them.
    const struct {
        const char* name;
        std::vector<Tri> tris;
        std::vector<Quad> quads;
        int unmatched;
    } cases[] = {
        {"consistent windings", {{a, b, c}, {c, b, d}}, {{a, b, d, c}}, 0},
        {"opposite windings", {{a, b, c}, {b, c, d}}, {{a, c, d, b}}, 0},
        {"single triangle", {{a, b, c}}, {}, 1},
        {"strip of three", {{a, b, c}, {c, b, d}, {c, d, e}}, {{a, b, d, c}}, 1},
        {"edge of three triangles", {{a, b, c}, {b, a, d}, {a, b, e}}, {}, 3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<Quad> quads;
        int unmatched = 0;
        // The unmatched count starts at 0 here, so it equals the number of triangles left without
        // a partner.
        brelm_internal::pairTriangles(k.tris, quads, unmatched);
        EXPECT_EQ(quads, k.quads);
        EXPECT_EQ(unmatched, k.unmatched);
    }
}

// Two layers over a unit quadrilateral plus a triangle with no partner. The quadrilateral gives
// one hexahedron per layer, and the triangle is only counted, in a single 20 % line.
TEST(BrelmMeshGeneratorBoundaryLayers, HexahedralLayersFilterAndReport)
{
    BrelmMeshGenerator g;
    BrelmMeshParameters p;
    p.boundaryLayerCount = 2;
    {
        // One quadrilateral and a lone triangle elsewhere.
        BrelmMesh surface;
        buildUnitQuad(surface);
        addNode(surface, 5, 3, 0, 0);
        addNode(surface, 6, 4, 0, 0);
        addNode(surface, 7, 3, 1, 0);
        addElement(surface, 2, TRIANGLE, {5, 6, 7});
        BrelmMesh volume;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(Access::hexahedral(g, &surface, &volume, p));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "[BrelmMeshGenerator] 20% - Hexahedral boundary layer: filtered 0 degenerate hexes, 1 unmatched "
                  "triangles\n");
        ASSERT_EQ(volume.getElementCount(), 2);
        // Layer order, each stored rearranged: the right-hand normal gives a negative measure.
        const std::vector<int>& first = volume.getElements()[0]->getNodeIds();
        EXPECT_EQ(std::vector<int>(first.begin(), first.begin() + 4), (std::vector<int>{1, 4, 3, 2}));
        const std::vector<int>& second = volume.getElements()[1]->getNodeIds();
        // The second layer's base is the first layer's top, its nodes 5 to 8.
        EXPECT_EQ(std::vector<int>(second.begin(), second.begin() + 4),
                  (std::vector<int>{first[4], first[5], first[6], first[7]}));
        for (const BrelmMeshElement* e : volume.getElements())
            EXPECT_GT(brelm_internal::extrudedSignedVolume(volume, e->getNodeIds()), 0.0);
    }
    {
        // Layers that stop at the cap have no thickness: dropped and counted.
        BrelmMesh surface, volume;
        buildUnitQuad(surface);
        // First thickness 1, growth 2 and cap 1 give offsets 0, 1, 3, 4, 4 as in LevelOffsets, so
        // the fourth layer has no thickness and three hexahedra remain.
        BrelmMeshParameters capped = p;
        capped.firstLayerThickness = 1.0;
        capped.growthRate = 2.0;
        capped.maxElementSize = 1.0;
        capped.boundaryLayerCount = 4;
        resetProgress(g);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(Access::hexahedral(g, &surface, &volume, capped));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "[BrelmMeshGenerator] 20% - Hexahedral boundary layer: filtered 1 degenerate hexes, 0 unmatched "
                  "triangles\n");
        EXPECT_EQ(volume.getElementCount(), 3);
    }
    {
        BrelmMesh surface, volume;
        addNode(surface, 1, 0, 0, 0);
        addNode(surface, 2, 1, 0, 0);
        addNode(surface, 3, 0, 1, 0);
        addElement(surface, 1, TRIANGLE, {1, 2, 3});
        resetProgress(g);
        testing::internal::CaptureStdout();
        // A lone triangle cannot be paired, so no hexahedron exists and the builder fails before
        // printing anything.
        EXPECT_FALSE(Access::hexahedral(g, &surface, &volume, p));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

// Default parameters give 24 nodes over a four-node base: six levels, so five layers. The hybrid
// builder makes hexahedra from a quadrilateral and prisms from a triangle.
TEST(BrelmMeshGeneratorBoundaryLayers, HybridLayersOnAUnitSquare)
{
    BrelmMesh surface, volume;
    buildUnitQuad(surface);
    BrelmMeshGenerator g;
    BrelmMeshParameters p;
    ASSERT_TRUE(g.generateHybridBoundaryLayer(&surface, &volume, p));
    EXPECT_EQ(volume.getNodeCount(), 24);
    EXPECT_EQ(volume.getElementCount(), 5);
    EXPECT_EQ(volume.getElementCountByType(HEXAHEDRON), 5);

    BrelmMesh triangles, prisms;
    addNode(triangles, 1, 0, 0, 0);
    addNode(triangles, 2, 1, 0, 0);
    addNode(triangles, 3, 0, 1, 0);
    addElement(triangles, 1, TRIANGLE, {1, 2, 3});
    ASSERT_TRUE(g.generateHybridBoundaryLayer(&triangles, &prisms, p));
    EXPECT_EQ(prisms.getElementCountByType(PRISM), 5);
    EXPECT_EQ(prisms.getElementCount(), 5);
}

TEST(BrelmMeshGeneratorBoundaryLayers, HybridRejections)
{
    // r puts the free node at distance 1 from the origin, so the bounding box diagonal is exactly
    // 1.
    const double r = 1.0 / std::sqrt(3.0);
    struct Case {
        const char* name;
        std::vector<BrelmPoint3D> nodes;
        std::vector<std::vector<int>> elements;
        double firstLayer, growth, maxSize;
        int layers;
        const char* message; // null: accepted
    };
    // The tiny triangle's area, 0.01 * 0.01 / 2 = 5e-5, is below the 1e-4 tolerance, while the
    // small one, 0.01 * 0.04 / 2 = 2e-4, passes. Layers at the cap repeat offset 4 and give a flat
    // hexahedron.
    const Case cases[] = {
        {"collinear triangle", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{1, 2, 3}}, 0.01, 1.3, 10, 5,
         "Hybrid boundary layer rejected degenerate prism extrusion"},
        // A free node sets the box diagonal to 1.0: area tolerance 1e-4.
        {"tiny triangle", {{0, 0, 0}, {0.01, 0, 0}, {0, 0.01, 0}, {r, r, r}}, {{1, 2, 3}}, 0.01, 1.3, 10, 5,
         "Hybrid boundary layer rejected tiny triangle surface element"},
        {"small but not tiny triangle", {{0, 0, 0}, {0.01, 0, 0}, {0, 0.04, 0}, {r, r, r}}, {{1, 2, 3}}, 0.01, 1.3, 10,
         5, nullptr},
        {"layers at the cap", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{1, 2, 3, 4}}, 1.0, 2.0, 1.0, 4,
         "Hybrid boundary layer rejected degenerate hexahedral extrusion"},
        // Two faces of opposite winding on the same nodes: the normals cancel, the prisms
        // are flat.
        {"zero normal", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 2, 3}, {1, 3, 2}}, 0.01, 1.3, 10, 5,
         "Hybrid boundary layer rejected degenerate prism extrusion"},
    };
    BrelmMeshGenerator g;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrelmMesh surface, volume;
        for (std::size_t i = 0; i < c.nodes.size(); ++i)
            addNode(surface, static_cast<int>(i) + 1, c.nodes[i].getX(), c.nodes[i].getY(), c.nodes[i].getZ());
        int id = 1;
        for (const std::vector<int>& e : c.elements)
            addElement(surface, id++, e.size() == 3 ? TRIANGLE : QUADRILATERAL, e);
        BrelmMeshParameters p;
        p.firstLayerThickness = c.firstLayer;
        p.growthRate = c.growth;
        p.maxElementSize = c.maxSize;
        p.boundaryLayerCount = c.layers;
        // Every rejection prints at 0 %, so the remembered percentage is reset for each case to
        // let that line print again.
        resetProgress(g);
        testing::internal::CaptureStdout();
        const bool built = g.generateHybridBoundaryLayer(&surface, &volume, p);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(built, c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(out, std::string("[BrelmMeshGenerator] 0% - ") + c.message + "\n");
            // A rejected build leaves the volume mesh with no nodes and no elements.
            EXPECT_EQ(volume.getNodeCount(), 0);
            EXPECT_EQ(volume.getElementCount(), 0);
        }
    }
}

TEST(BrelmMeshGeneratorBoundaryLayers, DriverMessages)
{
    generator_test::PlaneFace a(1, 1), b(2, 1, 1.0);
    // Faces are picked by their position in the solid, so a filter of {1} picks the null entry and
    // matches nothing.
    FaceListSolid solid({&a, nullptr, &b});
    FaceListSolid empty({});
    BrelmMeshGenerator g;
    const struct {
        const char* name;
        BrelmMeshGeomSolidInterface* solid;
        int type, count;
        std::vector<int> faces;
        const char* message;
    } cases[] = {
        {"null solid", nullptr, 1, 5, {}, "Invalid solid input or boundary layer disabled"},
        {"type 0", &solid, 0, 5, {}, "Invalid solid input or boundary layer disabled"},
        {"count 0", &solid, 1, 0, {}, "Boundary layer count must be positive"},
        {"filter on the null entry", &solid, 1, 5, {1}, "No faces matched boundaryLayerFaces filter"},
        {"no faces", &empty, 1, 5, {}, "Solid contains no faces for boundary layer generation"},
        {"unsupported type", &solid, 7, 5, {}, "Unsupported boundary layer type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrelmMeshParameters p;
        p.boundaryLayerType = c.type;
        p.boundaryLayerCount = c.count;
        p.boundaryLayerFaces = c.faces;
        testing::internal::CaptureStdout();
        const BrelmMeshGenerationResult r = g.generateBoundaryLayerMesh(c.solid, p);
        testing::internal::GetCapturedStdout();
        // Every failure gives status 1 and no mesh.
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.mesh, nullptr);
        // Only the checks made before any work (null solid, type 0, count 0) are held to zero
        // elapsed time.
        if (c.count == 0 || c.type == 0 || !c.solid)
            EXPECT_EQ(r.elapsedSeconds, 0.0);
    }
}

TEST(BrelmMeshGeneratorBoundaryLayers, DriverBuildsTheLayersOfTheChosenFaces)
{
    generator_test::PlaneFace a(1, 1), b(2, 1, 1.0);
    FaceListSolid solid({&a, nullptr, &b});
    BrelmMeshGenerator g;
    const struct {
        int type;
        std::vector<int> faces;
        BrelmMeshElementType kind;
        double minX, maxX;
    } cases[] = {{1, {2}, PRISM, 0, 2}, {1, {}, PRISM, 0, 2}, {2, {0}, TETRAHEDRON, 0, 1},
                 {3, {2}, HEXAHEDRON, 0, 2}, {4, {0}, HEXAHEDRON, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        BrelmMeshParameters p;
        p.elementSize = 0.5;
        p.boundaryLayerType = c.type;
        p.boundaryLayerCount = 2;
        p.boundaryLayerFaces = c.faces;
        testing::internal::CaptureStdout();
        const BrelmMeshGenerationResult r = g.generateBoundaryLayerMesh(&solid, p);
        testing::internal::GetCapturedStdout();
        // The caller owns the returned mesh; here the unique_ptr frees it.
        std::unique_ptr<BrelmMesh> mesh(r.mesh);
        ASSERT_EQ(r.status, 0) << r.message;
        ASSERT_TRUE(mesh);
        EXPECT_EQ(r.message, "Boundary layer generated: " + std::to_string(mesh->getNodeCount()) + " nodes, " +
                                 std::to_string(mesh->getElementCount()) + " elements");
        EXPECT_GT(mesh->getElementCountByType(c.kind), 0);
        const BrelmBoundingBox box = mesh->getBoundingBox();
        EXPECT_NEAR(box.getMaxX(), c.maxX, 1e-9);
        // The result's quality figures must equal the aspect-ratio statistics of the mesh it
        // returns.
        const BrelmMesh::MeshStatistics stats = mesh->getStatistics(ASPECT_RATIO);
        EXPECT_DOUBLE_EQ(r.averageQuality, stats.averageQuality);
        EXPECT_DOUBLE_EQ(r.minimumQuality, stats.minQuality);
        if (c.faces == std::vector<int>{2}) {
            // Face b alone lies in z = 1.
            EXPECT_NEAR(box.getMinZ(), 1.0, 1e-9);
        }
    }
}

} // namespace test_BrelmMeshGeneratorBoundaryLayers_cpp
