/*
 * Tests BrelmMeshGenerator's refinement and multi-grid paths on small hand-built meshes and simple
 * solids. The first group checks refineElementMultiGrid for node and element counts, orientation,
 * materials and refusal of bad input. The next checks the measure and selection helpers with
 * worked numbers. refineAdaptively runs on flat tetrahedra with its stdout captured, and
 * structured hex meshing is driven through BoxLikeSolid variants. The last tests check level
 * counts, neighbour measures, mesh copying and generateMultiGridMesh. Each test builds its own
 * mesh and generator, so no state carries between tests.
 */
#include "BrelmMeshGenerator.h"
#include "GeneratorTestShapes.h"

#include "../quality/QualityTestMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace test_BrelmMeshGeneratorRefinement_cpp {

using quality_test::addElement;
using quality_test::addNode;
using quality_test::signedJacobian;

namespace {

// Sums tetrahedron volumes as |signedJacobian| / 6, so a unit right tetrahedron adds 1/6. Other
// element kinds are skipped and do not touch the flag. allPositive must point to a bool. It stays
// true for a mesh with no tetrahedra and turns false once any Jacobian is zero or negative, though
// that element's magnitude still counts toward the sum.
double positiveVolume(const BrelmMesh& mesh, bool* allPositive)
{
    double v = 0.0;
    *allPositive = true;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (e->getType() != TETRAHEDRON)
            continue;
        const double j = signedJacobian(mesh, *e);
        *allPositive = *allPositive && j > 0.0;
        v += std::fabs(j) / 6.0;
    }
    return v;
}

// A solid reporting `faces` faces of the given kinds over a box.
class BoxLikeSolid : public BrelmMeshGeomSolidInterface {
public:
    // With the defaults every face index returns the one shared PlaneFace. nullFace makes index 3
    // null and cylinderFace makes index 4 the CylinderFace. The returned faces are members, so the
    // solid must outlive any use of them.
    BoxLikeSolid(int faces, BrelmPoint3D lo, BrelmPoint3D hi, bool cylinderFace = false, bool nullFace = false)
        : m_lo(lo), m_hi(hi), m_count(faces), m_plane(1, 1), m_cylinder(1, 1), m_cylinderFace(cylinderFace),
          m_nullFace(nullFace)
    {
    }
    int getFaceCount() const override { return m_count; }
    BrelmMeshGeomFaceInterface* getFace(int i) const override
    {
        if (i == 3 && m_nullFace)
            return nullptr;
        if (i == 4 && m_cylinderFace)
            return const_cast<generator_test::CylinderFace*>(&m_cylinder);
        return const_cast<generator_test::PlaneFace*>(&m_plane);
    }
    void getBoundingBox(BrelmPoint3D& lo, BrelmPoint3D& hi) const override
    {
        lo = m_lo;
        hi = m_hi;
    }

private:
    BrelmPoint3D m_lo, m_hi;
    int m_count;
    generator_test::PlaneFace m_plane;
    generator_test::CylinderFace m_cylinder;
    bool m_cylinderFace, m_nullFace;
};

} // namespace

// The new-node counts fit one node per edge, plus face and body centres where needed: a triangle
// gains 3 and splits into 4, and a quadrilateral gains 4 + 1 for 4 children. A tetrahedron gains 6
// for 8 children, and a hexahedron gains 12 + 6 + 1 = 19 for 8 children.
TEST(BrelmMeshGeneratorSubdivision, CountsByKind)
{
    const struct {
        BrelmMeshElementType type;
        std::vector<BrelmPoint3D> corners;
        int newNodes, elements;
    } cases[] = {
        {TRIANGLE, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 3, 4},
        {QUADRILATERAL, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 5, 4},
        {TETRAHEDRON, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 6, 8},
        {HEXAHEDRON, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, 19, 8},
    };
    BrelmMeshGenerator g;
    BrelmMeshParameters p;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        BrelmMesh mesh;
        std::vector<int> ids;
        for (std::size_t i = 0; i < c.corners.size(); ++i) {
            addNode(mesh, static_cast<int>(i) + 1, c.corners[i].getX(), c.corners[i].getY(), c.corners[i].getZ());
            ids.push_back(static_cast<int>(i) + 1);
        }
        // Material 4 on the parent must reach every child, and the parent's id 1 must be gone
        // afterwards.
        addElement(mesh, 1, c.type, ids)->setMaterialId(4);
        ASSERT_TRUE(g.refineElementMultiGrid(&mesh, 1, 1, p));
        EXPECT_EQ(mesh.getNodeCount(), static_cast<int>(c.corners.size()) + c.newNodes);
        EXPECT_EQ(mesh.getElementCount(), c.elements);
        EXPECT_EQ(mesh.getElement(1), nullptr);
        for (const BrelmMeshElement* e : mesh.getElements()) {
            EXPECT_EQ(e->getType(), c.type);
            EXPECT_EQ(e->getMaterialId(), 4);
        }
        if (c.type == TETRAHEDRON) {
            bool positive = false;
            // The eight children must fill exactly the parent's 1/6 volume and keep positive
            // orientation.
            EXPECT_NEAR(positiveVolume(mesh, &positive), 1.0 / 6.0, 1e-15);
            EXPECT_TRUE(positive);
        }
        if (c.type == HEXAHEDRON) {
            // Children ordered like the parent: each one's first corner is the parent's corner,
            // and its diagonal corner the body centre.
            const std::size_t opposite[8] = {6, 7, 4, 5, 2, 3, 0, 1};
            for (std::size_t i = 0; i < 8; ++i) {
                const std::vector<int>& child = mesh.getElements()[i]->getNodeIds();
                // Child i keeps parent node i+1 at position i, so the children follow the parent's
                // corner order.
                EXPECT_EQ(child[i], static_cast<int>(i) + 1);
                const BrelmPoint3D centre = mesh.getNode(child[opposite[i]])->getPosition();
                EXPECT_NEAR(centre.distanceTo(BrelmPoint3D(0.5, 0.5, 0.5)), 0.0, 1e-15);
            }
        }
        if (c.type == TRIANGLE || c.type == QUADRILATERAL)
            for (const BrelmMeshElement* e : mesh.getElements()) {
                const std::vector<int>& n = e->getNodeIds();
                const BrelmPoint3D a = mesh.getNode(n[0])->getPosition(), b = mesh.getNode(n[1])->getPosition(),
                                   d = mesh.getNode(n[2])->getPosition();
                // The parent's corners run counter-clockwise seen from +z, since for the parent
                // (1,0,0)×(0,1,0) has z = 1. A positive z of (b−a)×(d−a) shows each child kept
                // that orientation.
                EXPECT_GT(BrelmVector3D(a, b).cross(BrelmVector3D(a, d)).getZ(), 0.0);
            }
    }
}

// The 4 children have 6 nodes and 9 distinct edges. If later splits reuse midpoints on shared
// edges, the mesh ends with 6 + 9 = 15 nodes, while separate midpoints would give 6 + 4 × 3 = 18.
// The 16 elements are 4 children split into 4 each.
TEST(BrelmMeshGeneratorSubdivision, ElementsOfOneRoundShareTheirNewNodes)
{
    BrelmMesh mesh;
    addNode(mesh, 1, 0, 0, 0);
    addNode(mesh, 2, 1, 0, 0);
    addNode(mesh, 3, 0, 1, 0);
    addElement(mesh, 1, TRIANGLE, {1, 2, 3});
    BrelmMeshGenerator g;
    BrelmMeshParameters p;
    ASSERT_TRUE(g.refineElementMultiGrid(&mesh, 1, 1, p));
    // The ids are copied first because each refinement call changes the element list being walked.
    std::vector<int> children;
    for (const BrelmMeshElement* e : mesh.getElements())
        children.push_back(e->getId());
    for (int id : children)
        ASSERT_TRUE(g.refineElementMultiGrid(&mesh, id, 1, p));
    EXPECT_EQ(mesh.getElementCount(), 16);
    EXPECT_EQ(mesh.getNodeCount(), 3 + 12);
}

// Each call below must fail: a quadrilateral with only 3 nodes, a prism, a tetrahedron naming
// missing node 99, an unknown element id 42 and a null mesh. The final counts show that no refusal
// left partial nodes or elements behind.
TEST(BrelmMeshGeneratorSubdivision, Refusals)
{
    BrelmMesh mesh;
    addNode(mesh, 1, 0, 0, 0);
    addNode(mesh, 2, 1, 0, 0);
    addNode(mesh, 3, 0, 1, 0);
    addNode(mesh, 4, 0, 0, 1);
    addElement(mesh, 1, QUADRILATERAL, {1, 2, 3});
    addElement(mesh, 2, PRISM, {1, 2, 3, 4, 4, 4});
    addElement(mesh, 3, TETRAHEDRON, {1, 2, 3, 99});
    BrelmMeshGenerator g;
    BrelmMeshParameters p;
    EXPECT_FALSE(g.refineElementMultiGrid(&mesh, 1, 1, p));
    EXPECT_FALSE(g.refineElementMultiGrid(&mesh, 2, 1, p));
    EXPECT_FALSE(g.refineElementMultiGrid(&mesh, 3, 1, p));
    EXPECT_FALSE(g.refineElementMultiGrid(&mesh, 42, 1, p));
    EXPECT_FALSE(g.refineElementMultiGrid(nullptr, 1, 1, p));
    EXPECT_EQ(mesh.getNodeCount(), 4);
    EXPECT_EQ(mesh.getElementCount(), 3);
}

TEST(BrelmMeshGeneratorRefinement, MeasuresAndSelections)
{
    BrelmMesh mesh;
    addNode(mesh, 1, 0, 0, 0);
    addNode(mesh, 2, 1, 0, 0);
    addNode(mesh, 3, 0, 1, 0);
    addNode(mesh, 4, 0, 0, 1);
    BrelmMeshElement* tet = addElement(mesh, 1, TETRAHEDRON, {1, 2, 3, 4});
    BrelmMeshGenerator g;
    // sqrt(2) is the longest edge of the unit right tetrahedron, e.g. from (1,0,0) to (0,1,0). The
    // centroid's x is (0+1+0+0)/4 = 0.25.
    EXPECT_NEAR(g.calculateElementSize(tet, mesh.getNodes()), std::sqrt(2.0), 1e-15);
    const BrelmPoint3D c = g.calculateElementCentroid(tet, mesh.getNodes());
    EXPECT_NEAR(c.getX(), 0.25, 1e-15);
    EXPECT_EQ(g.calculateElementSize(nullptr, mesh.getNodes()), 0.0);
    // 2.0 equals 1/sqrt(0.25). A curvature of 0 or below yields the third argument instead, 10 and
    // 7 here.
    EXPECT_DOUBLE_EQ(g.calculateCurvatureBasedSize(0.25, 0.1, 10), 2.0);
    EXPECT_DOUBLE_EQ(g.calculateCurvatureBasedSize(0.0, 0.1, 10), 10.0);
    EXPECT_DOUBLE_EQ(g.calculateCurvatureBasedSize(-1.0, 0.1, 7), 7.0);
    // For this mesh estimateLocalCurvature gives 0.1, the value the curvature comment further down
    // builds on.
    EXPECT_DOUBLE_EQ(g.estimateLocalCurvature(&mesh, c), 0.1);

    // The size-ratio limit: max(1 + 3 x weight, 2).
    addNode(mesh, 5, 0, 0, -3.0);
    // Ordered 1, 3, 2 so the tetrahedron stays positively oriented with node 5 below the plane. It
    // shares face 1-2-3 with tetrahedron 1, and its longest edge is sqrt(10) against sqrt(2), a
    // ratio of sqrt(5) ≈ 2.24. With weight 0 the limit is max(1, 2) = 2, which is passed, so both
    // are selected. With weight 0.5 the limit is max(2.5, 2) = 2.5, so neither is.
    addElement(mesh, 2, TETRAHEDRON, {1, 3, 2, 5});
    const struct {
        double weight;
        bool selected;
    } gradients[] = {{0.0, true}, {0.5, false}};
    for (const auto& k : gradients) {
        BrelmMeshParameters p;
        p.enableGradientAdaptation = true;
        p.gradientInfluence = k.weight;
        std::vector<int> ids;
        g.identifyElementsForGradientRefinement(&mesh, p, ids);
        EXPECT_EQ(ids.size(), k.selected ? 2u : 0u) << k.weight;
    }
    BrelmMeshParameters p;
    std::vector<int> ids;
    // With default parameters nothing is selected. The same ids vector is then reused by the
    // curvature calls.
    g.identifyElementsForGradientRefinement(&mesh, p, ids);
    EXPECT_TRUE(ids.empty());
    // Curvature target 1/sqrt(0.1) ~ 3.16 capped by the curvature maximum: diameters sqrt(2)
    // and sqrt(10) stay below 1.5 x 2.2 and one passes 1.5 x 1.
    p.enableCurvatureAdaptation = true;
    p.elementSize = 10.0;
    p.curvatureMaxSize = 2.2;
    g.identifyElementsForCurvatureRefinement(&mesh, p, ids);
    EXPECT_TRUE(ids.empty());
    p.curvatureMaxSize = 1.0;
    g.identifyElementsForCurvatureRefinement(&mesh, p, ids);
    EXPECT_EQ(ids, (std::vector<int>{2}));

    std::vector<int> tris, tets, hexes;
    // Id 77 names no element and is dropped. Both tetrahedra land in tets in input order, and
    // nothing goes into tris.
    g.classifyElementsForRefinement(&mesh, {1, 2, 77}, tris, tets, hexes);
    EXPECT_EQ(tets, (std::vector<int>{1, 2}));
    EXPECT_TRUE(tris.empty());
}

TEST(BrelmMeshGeneratorRefinement, OnePoorTetrahedron)
{
    // Quality (shortest over longest edge) h / sqrt(2) for h < 1.
    for (double h : {0.1, 0.3, 0.6, 0.7}) {
        SCOPED_TRACE(h);
        BrelmMesh mesh;
        addNode(mesh, 1, 0, 0, 0)->setOnBoundary(true);
        addNode(mesh, 2, 1, 0, 0)->setOnBoundary(true);
        addNode(mesh, 3, 0, 1, 0)->setOnBoundary(true);
        addNode(mesh, 4, 0, 0, h)->setOnBoundary(true);
        addElement(mesh, 1, TETRAHEDRON, {1, 2, 3, 4})->setMaterialId(3);
        BrelmMeshGenerator g;
        BrelmMeshParameters p;
        p.maxIterations = 1;
        // Capturing stdout keeps progress lines out of the test log. The text itself is checked in
        // ProgressLinesAndRefusals.
        testing::internal::CaptureStdout();
        const BrelmMeshGenerationResult r = g.refineAdaptively(&mesh, p);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(r.mesh, &mesh);
        // Tracing h / sqrt(2) against 0.45: h = 0.1, 0.3 and 0.6 give 0.071, 0.212 and 0.424, so
        // each is split once into 8 children with 6 new nodes. h = 0.7 gives 0.495, and the
        // element is left alone.
        const bool poor = h / std::sqrt(2.0) < 0.45;
        EXPECT_EQ(r.reservedCount, poor ? 1 : 0);
        EXPECT_EQ(mesh.getNodeCount(), poor ? 10 : 4);
        EXPECT_EQ(mesh.getElementCount(), poor ? 8 : 1);
        // Status 3 follows only from the final minimum quality, not from whether a split happened.
        EXPECT_EQ(r.status, r.minimumQuality < 0.3 ? 3 : 0);
        EXPECT_EQ(r.message, r.status == 3 ? "Adaptive refinement completed but minimum quality not achieved"
                                           : "Adaptive refinement completed successfully");
        EXPECT_DOUBLE_EQ(r.minimumQuality, mesh.getStatistics(ASPECT_RATIO).minQuality);
        // Midpoints on the tetrahedron's faces stay there: the volume is kept.
        bool positive = false;
        EXPECT_NEAR(positiveVolume(mesh, &positive), h / 6.0, 1e-14);
        EXPECT_TRUE(positive);
        for (const BrelmMeshElement* e : mesh.getElements())
            EXPECT_EQ(e->getMaterialId(), 3);
    }
}

// Both tetrahedra have height 0.2, so quality is 0.2 / sqrt(2) ≈ 0.14 and both are split. They
// have 6 + 6 − 3 = 9 distinct edges, and one shared midpoint per edge gives 5 + 9 nodes.
// validateMesh then confirms the shared face matches on both sides.
TEST(BrelmMeshGeneratorRefinement, TwoPoorTetrahedraSharingAFaceStayConforming)
{
    BrelmMesh mesh;
    addNode(mesh, 1, 0, 0, 0)->setOnBoundary(true);
    addNode(mesh, 2, 1, 0, 0)->setOnBoundary(true);
    addNode(mesh, 3, 0, 1, 0)->setOnBoundary(true);
    addNode(mesh, 4, 0, 0, 0.2)->setOnBoundary(true);
    addNode(mesh, 5, 0, 0, -0.2)->setOnBoundary(true);
    addElement(mesh, 1, TETRAHEDRON, {1, 2, 3, 4})->setMaterialId(6);
    addElement(mesh, 2, TETRAHEDRON, {1, 3, 2, 5})->setMaterialId(6);
    BrelmMeshGenerator g;
    BrelmMeshParameters p;
    p.maxIterations = 1;
    testing::internal::CaptureStdout();
    const BrelmMeshGenerationResult r = g.refineAdaptively(&mesh, p);
    testing::internal::GetCapturedStdout();
    // reservedCount stays 1 although two elements are split, so it does not count elements.
    EXPECT_EQ(r.reservedCount, 1);
    EXPECT_EQ(mesh.getNodeCount(), 5 + 9);
    EXPECT_EQ(mesh.getElementCount(), 16);
    bool positive = false;
    EXPECT_NEAR(positiveVolume(mesh, &positive), 0.4 / 6.0, 1e-14);
    EXPECT_TRUE(positive);
    for (const BrelmMeshElement* e : mesh.getElements())
        EXPECT_EQ(e->getMaterialId(), 6);
    EXPECT_TRUE(mesh.validateMesh());
}

// A height of 0.01 gives a quality of about 0.007. Under the default iteration limit the element
// count must stay at most 64 = 8 × 8. Status 3 reports that the quality target was not reached.
TEST(BrelmMeshGeneratorRefinement, GrowthIsCapped)
{
    BrelmMesh mesh;
    addNode(mesh, 1, 0, 0, 0)->setOnBoundary(true);
    addNode(mesh, 2, 1, 0, 0)->setOnBoundary(true);
    addNode(mesh, 3, 0, 1, 0)->setOnBoundary(true);
    addNode(mesh, 4, 0, 0, 0.01)->setOnBoundary(true);
    addElement(mesh, 1, TETRAHEDRON, {1, 2, 3, 4});
    BrelmMeshGenerator g;
    BrelmMeshParameters p;
    testing::internal::CaptureStdout();
    const BrelmMeshGenerationResult r = g.refineAdaptively(&mesh, p);
    testing::internal::GetCapturedStdout();
    EXPECT_LE(mesh.getElementCount(), 64);
    EXPECT_GE(r.reservedCount, 1);
    EXPECT_LT(r.reservedCount, 10);
    EXPECT_EQ(r.status, 3);
}

TEST(BrelmMeshGeneratorRefinement, ProgressLinesAndRefusals)
{
    BrelmMesh mesh;
    addNode(mesh, 1, 0, 0, 0)->setOnBoundary(true);
    addNode(mesh, 2, 1, 0, 0)->setOnBoundary(true);
    addNode(mesh, 3, 0, 1, 0)->setOnBoundary(true);
    addNode(mesh, 4, 0, 0, 0.2)->setOnBoundary(true);
    addElement(mesh, 1, TETRAHEDRON, {1, 2, 3, 4});
    BrelmMeshGenerator g;
    BrelmMeshParameters p;
    p.maxIterations = 1;
    testing::internal::CaptureStdout();
    g.refineAdaptively(&mesh, p);
    // The expected text pins the exact order, including the 80% edge-swap line that follows the
    // 90% line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[BrelmMeshGenerator] 0% - Starting adaptive refinement\n"
              "[BrelmMeshGenerator] 20% - Adaptive refinement iteration 1\n"
              "[BrelmMeshGenerator] 90% - Finalizing adaptive refinement\n"
              "[BrelmMeshGenerator] 80% - Skipped triangle-only edge swap for tetra volume mesh\n"
              "[BrelmMeshGenerator] 100% - Adaptive refinement completed\n");

    // A null mesh is refused with status 1 and its own message.
    const BrelmMeshGenerationResult none = g.refineAdaptively(nullptr, p);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.message, "Invalid mesh input for adaptive refinement");

    // No iteration at all: the final pass still decides.
    p.maxIterations = 0;
    testing::internal::CaptureStdout();
    const BrelmMeshGenerationResult r = g.refineAdaptively(&mesh, p);
    testing::internal::GetCapturedStdout();
    // The mesh still holds the 8 children from the first call. With no iterations none is split
    // again, and reservedCount is 0.
    EXPECT_EQ(r.reservedCount, 0);
    EXPECT_EQ(mesh.getElementCount(), 8);
}

// A 2 × 1 × 1 box at element size 0.5 gives 4 × 2 × 2 hexahedra on a 5 × 3 × 3 node grid. Only the
// six-plane box qualifies. Five or seven faces, a cylinder face, a null face, zero thickness and
// an infinite or NaN extent are all refused.
TEST(BrelmMeshGeneratorHexBlock, QualifyingSolidsAndBlockTopology)
{
    const BrelmPoint3D lo(0, 0, 0), hi(2, 1, 1);
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        BoxLikeSolid solid;
        bool qualifies;
    } cases[] = {
        {"box", BoxLikeSolid(6, lo, hi), true},
        {"five faces", BoxLikeSolid(5, lo, hi), false},
        {"seven faces", BoxLikeSolid(7, lo, hi), false},
        {"cylinder face", BoxLikeSolid(6, lo, hi, true), false},
        {"null face", BoxLikeSolid(6, lo, hi, false, true), false},
        {"flat box", BoxLikeSolid(6, lo, BrelmPoint3D(2, 1, 0)), false},
        {"infinite box", BoxLikeSolid(6, lo, BrelmPoint3D(inf, 1, 1)), false},
        {"NaN box", BoxLikeSolid(6, lo, BrelmPoint3D(std::nan(""), 1, 1)), false},
    };
    BrelmMeshGenerator g;
    BrelmMeshParameters p;
    p.elementSize = 0.5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast is needed because the solid sits in a const array while the generator takes a
        // non-const pointer. The array outlives the loop.
        BrelmMeshGeomSolidInterface* solid = const_cast<BoxLikeSolid*>(&c.solid);
        EXPECT_EQ(g.analyzeForStructuredMesh(solid, p), c.qualifies);
        BrelmMesh mesh;
        // Node 1000 shows whether the target mesh is cleared. A success must remove it and number
        // nodes from 0, while a refusal must leave it as the only node.
        addNode(mesh, 1000, 9, 9, 9);
        EXPECT_EQ(g.generateStructuredHexMesh(solid, &mesh, p), c.qualifies);
        if (c.qualifies) {
            EXPECT_EQ(mesh.getNode(1000), nullptr);
            EXPECT_EQ(mesh.getElementCountByType(HEXAHEDRON), 4 * 2 * 2);
            EXPECT_TRUE(g.verifyHexBlockTopology(&mesh, 5, 3, 3));
            EXPECT_NE(mesh.getNode(0), nullptr);
            EXPECT_TRUE(mesh.getNode(0)->isOnBoundary());
        } else {
            EXPECT_EQ(mesh.getNodeCount(), 1);
        }
    }
    EXPECT_FALSE(g.analyzeForStructuredMesh(nullptr, p));

    // Every hexahedron here repeats nodes 1–8, yet (3, 3, 3) passes. The results match a check
    // that the node count is nx·ny·nz = 27 and the hexahedron count is (nx−1)(ny−1)(nz−1) = 8. (3,
    // 9, 1) also has 27 nodes but expects 2·8·0 = 0 hexahedra, and a ninth hexahedron breaks the
    // count.
    BrelmMesh block;
    for (int i = 0; i < 27; ++i)
        addNode(block, i + 1, i, 0, 0);
    for (int i = 0; i < 8; ++i)
        addElement(block, i + 1, HEXAHEDRON, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_TRUE(g.verifyHexBlockTopology(&block, 3, 3, 3));
    EXPECT_FALSE(g.verifyHexBlockTopology(&block, 3, 9, 1));
    addElement(block, 9, HEXAHEDRON, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_FALSE(g.verifyHexBlockTopology(&block, 3, 3, 3));
    EXPECT_FALSE(g.verifyHexBlockTopology(nullptr, 3, 3, 3));
}

// The expected levels fit ceil(log2(extent / size)) + 1 held between 2 and the cap. Extent 8 gives
// 3 + 1 = 4, 3 / 0.5 = 6 gives 4, and 1000 gives 11, capped at 5. A cap of 1 or 0 still yields 2,
// as does a null solid.
TEST(BrelmMeshGeneratorMultiGrid, LevelCountsAndNeighbourMeasures)
{
    BrelmMeshGenerator g;
    const struct {
        double extent, size;
        int cap, levels;
    } cases[] = {{1, 1, 5, 2}, {8, 1, 5, 4}, {1000, 1, 5, 5}, {1000, 1, 1, 2}, {1000, 1, 0, 2}, {3, 0.5, 5, 4}};
    for (const auto& c : cases) {
        generator_test::BoxSolid box(0, 0, 0, c.extent, 1, 1);
        BrelmMeshParameters p;
        p.elementSize = c.size;
        p.maxRefinementLevels = c.cap;
        EXPECT_EQ(g.calculateOptimalMeshLevels(&box, p), c.levels) << c.extent << " " << c.cap;
    }
    EXPECT_EQ(g.calculateOptimalMeshLevels(nullptr, BrelmMeshParameters()), 2);

    const struct {
        double far;
        double variation;
        bool moves;
    } nodes[] = {{1.0, 0.0, false}, {100.0, 2.108, true}, {10.0, 1.342, false}};
    for (const auto& n : nodes) {
        BrelmMesh mesh;
        addNode(mesh, 1, 0, 0, 0);
        const double d[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {n.far, 0, 0}};
        std::vector<int> neighbours;
        for (int k = 0; k < 6; ++k) {
            // Only node 1 is left off the boundary, so it is the only node smoothing may move.
            addNode(mesh, k + 2, d[k][0], d[k][1], d[k][2])->setOnBoundary(true);
            neighbours.push_back(k + 2);
        }
        // Six triangles fan around node 1, so the mesh's elements link it to every neighbour.
        for (int k = 0; k < 6; ++k)
            addElement(mesh, k + 1, TRIANGLE, {1, k + 2, (k + 1) % 6 + 2});
        EXPECT_NEAR(g.calculateNeighborSizeVariation(mesh.getNode(1), neighbours, &mesh), n.variation, 1e-3);
        const BrelmPoint3D average = g.calculateWeightedAverage(mesh.getNode(1), neighbours, &mesh);
        g.smoothMultiGridTransitions(&mesh, BrelmMeshParameters());
        const BrelmPoint3D after = mesh.getNode(1)->getPosition();
        // Node 1 moves at variation 2.108 but not at 1.342. When it moves, it lands exactly on the
        // weighted average computed before smoothing.
        EXPECT_EQ(after.distanceTo(BrelmPoint3D(0, 0, 0)) > 0.0, n.moves) << n.far;
        if (n.moves)
            EXPECT_NEAR(after.distanceTo(average), 0.0, 1e-15);
    }
    EXPECT_EQ(g.calculateNeighborSizeVariation(nullptr, {1}, nullptr), 0.0);
}

// copyMeshStructure must replace the target's contents, so node 9 disappears. It must also carry
// over node ids, the boundary flag, element node lists, material ids and boundary node set 2.
TEST(BrelmMeshGeneratorMultiGrid, CopyKeepsNodesMaterialsAndBoundarySets)
{
    BrelmMesh source;
    addNode(source, 1, 0, 0, 0)->setOnBoundary(true);
    addNode(source, 2, 1, 0, 0);
    addNode(source, 3, 0, 1, 0);
    addNode(source, 4, 0, 0, 1);
    addElement(source, 1, TETRAHEDRON, {1, 2, 3, 4})->setMaterialId(5);
    source.addBoundaryNode(1, 2);
    BrelmMesh target;
    addNode(target, 9, 5, 5, 5);
    BrelmMeshGenerator g;
    g.copyMeshStructure(&source, &target);
    EXPECT_EQ(target.getNodeCount(), 4);
    EXPECT_EQ(target.getNode(9), nullptr);
    ASSERT_EQ(target.getElementCount(), 1);
    EXPECT_EQ(target.getElements()[0]->getMaterialId(), 5);
    EXPECT_EQ(target.getElements()[0]->getNodeIds(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(target.getNode(1)->isOnBoundary());
    EXPECT_EQ(target.getBoundaryNodes(2), (std::vector<int>{1}));
}

// generateMultiGridMesh hands the finished mesh back in the result, and the unique_ptr takes it so
// it is deleted. The unit cube at element size 0.5 must give a valid mesh whose tetrahedra fill
// volume 1 with positive orientation.
TEST(BrelmMeshGeneratorMultiGrid, BoxFinestLevelIsValidAndPositive)
{
    generator_test::BoxSolid box(0, 0, 0, 1, 1, 1);
    BrelmMeshGenerator g;
    BrelmMeshParameters p;
    p.elementSize = 0.5;
    p.maxElementSize = 0.5;
    testing::internal::CaptureStdout();
    const BrelmMeshGenerationResult r = g.generateMultiGridMesh(&box, p);
    const std::string out = testing::internal::GetCapturedStdout();
    std::unique_ptr<BrelmMesh> mesh(r.mesh);
    ASSERT_EQ(r.status, 0) << r.message;
    ASSERT_TRUE(mesh);
    EXPECT_EQ(r.message, "");
    EXPECT_TRUE(mesh->validateMesh());
    bool positive = false;
    EXPECT_NEAR(positiveVolume(*mesh, &positive), 1.0, 1e-9);
    EXPECT_TRUE(positive);
    EXPECT_NE(out.find("[BrelmMeshGenerator] 20% - Coarse mesh generation completed\n"), std::string::npos);
    EXPECT_NE(out.find("[BrelmMeshGenerator] 80% - Multi-grid level 1 completed\n"), std::string::npos);
    EXPECT_NE(out.find("[BrelmMeshGenerator] 100% - Multi-grid mesh generation completed\n"), std::string::npos);

    // A null solid is refused with status 1 and its own message.
    const BrelmMeshGenerationResult none = g.generateMultiGridMesh(nullptr, p);
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.message, "Invalid solid geometry");
}

} // namespace test_BrelmMeshGeneratorRefinement_cpp
