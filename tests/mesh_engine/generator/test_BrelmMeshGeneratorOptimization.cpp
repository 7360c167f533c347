/*
 * Checks the generator's mesh-improvement passes on small hand-built meshes. It covers the
 * pass-count helpers, triangle edge swaps, 2-3 face swaps of tetrahedra, splitting of poor
 * tetrahedra, degenerate checks and removal, node moves and smoothing, and the optimizeMesh entry
 * points on both the generator and BrelmMesh. Three local measures serve the checks: the summed
 * tetrahedron volume with an all-positive flag, the unnormalised triangle normal, and the smallest
 * dihedral angle. The same rules hold across passes: total volume is kept, no tetrahedron inverts
 * or folds into a sliver, and rewritten elements keep their material, subdomain, CAD tag and
 * attributes.
 */
#include "BrelmGeneratorPassCounts.h"
#include "BrelmMeshGenerator.h"

#include "../quality/QualityTestMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace test_BrelmMeshGeneratorOptimization_cpp {

using quality_test::addElement;
using quality_test::addNode;
using quality_test::signedJacobian;

namespace {

// The signed Jacobian is taken as six times the signed volume (a tetrahedron with unit legs and
// height h sums to h / 6 below), so |J| / 6 adds each volume. Any Jacobian at or below 0 clears
// the flag, other element types are skipped, and a mesh with no tetrahedra leaves the flag true.
double tetVolumeSum(const BrelmMesh& mesh, bool* allPositive)
{
    double volume = 0.0;
    *allPositive = true;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (!e || e->getType() != TETRAHEDRON)
            continue;
        const double j = signedJacobian(mesh, *e);
        *allPositive = *allPositive && j > 0.0;
        volume += std::fabs(j) / 6.0;
    }
    return volume;
}

// Cross product of the edges a to b and a to c, not normalised: its z is positive when the
// triangle is counter-clockwise seen from +z.
BrelmVector3D triangleNormal(const BrelmMesh& mesh, const BrelmMeshElement& e)
{
    const BrelmPoint3D a = mesh.getNode(e.getNodeIds()[0])->getPosition();
    const BrelmPoint3D b = mesh.getNode(e.getNodeIds()[1])->getPosition();
    const BrelmPoint3D c = mesh.getNode(e.getNodeIds()[2])->getPosition();
    return BrelmVector3D(a, b).cross(BrelmVector3D(a, c));
}

// Two counter-clockwise triangles (1, 2, 3) and (2, 1, 4) sharing the edge 1-2.
void buildPair(BrelmMesh& mesh, BrelmPoint3D p1, BrelmPoint3D p2, BrelmPoint3D p3, BrelmPoint3D p4)
{
    for (auto [id, p] : {std::pair<int, BrelmPoint3D>{1, p1}, {2, p2}, {3, p3}, {4, p4}})
        addNode(mesh, id, p.getX(), p.getY(), p.getZ())->setOnBoundary(true);
    addElement(mesh, 1, TRIANGLE, {1, 2, 3})->setMaterialId(7);
    addElement(mesh, 2, TRIANGLE, {2, 1, 4})->setMaterialId(7);
}

// True when some element contains both ids; for triangles and tetrahedra every such pair is an
// edge.
bool hasEdge(const BrelmMesh& mesh, int a, int b)
{
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const std::vector<int>& n = e->getNodeIds();
        if (std::count(n.begin(), n.end(), a) && std::count(n.begin(), n.end(), b))
            return true;
    }
    return false;
}

// Smallest angle, in degrees, between the two faces at an edge over the mesh's tetrahedra.
double smallestDihedralDegrees(const BrelmMesh& mesh)
{
    // Each row names an edge by its two corners, then the other two corners. The vectors to those
    // corners, with their part along the edge removed, lie in the two face planes, and the angle
    // between them is the dihedral angle at the edge.
    static const int kEdges[6][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2}, {1, 2, 0, 3}, {1, 3, 0, 2}, {2, 3, 0, 1}};
    double smallest = 180.0;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (!e || e->getType() != TETRAHEDRON)
            continue;
        BrelmPoint3D p[4];
        for (int k = 0; k < 4; ++k)
            p[k] = mesh.getNode(e->getNodeIds()[static_cast<std::size_t>(k)])->getPosition();
        for (const auto& edge : kEdges) {
            BrelmVector3D axis(p[edge[0]], p[edge[1]]);
            // The axis is normalised so that u.dot(axis) is the length of u along the edge.
            axis = axis / axis.magnitude();
            BrelmVector3D u(p[edge[0]], p[edge[2]]), v(p[edge[0]], p[edge[3]]);
            u = u - axis * u.dot(axis);
            v = v - axis * v.dot(axis);
            const double c = u.dot(v) / (u.magnitude() * v.magnitude());
            // c is clamped to [-1, 1] because rounding can push it just outside, where acos
            // returns NaN. A mesh with no tetrahedra returns the starting 180.
            smallest = std::min(smallest, std::acos(std::max(-1.0, std::min(1.0, c))) * 180.0 / M_PI);
        }
    }
    return smallest;
}

// Node 7 inside a closed star of eight tetrahedra on six held nodes, placed so that half a
// step towards its neighbours' centre raises the mean edge ratio of its tetrahedra while
// folding one of them to half a degree; its smallest dihedral angle starts at 10 degrees.
void buildFoldingStar(BrelmMesh& mesh)
{
    const double corners[6][3] = {{1.5, 0.5, 0.0}, {-1.6, 0.8, -0.4}, {0.2, 1.6, 0.6},
                                  {-0.4, -0.6, -0.7}, {0.2, -0.4, 1.3}, {0.0, -0.2, -0.3}};
    for (int k = 0; k < 6; ++k)
        addNode(mesh, k + 1, corners[k][0], corners[k][1], corners[k][2])->setOnBoundary(true);
    // Node 7 is the only node not on the boundary, so it is the only one a pass may move.
    addNode(mesh, 7, 0.22, -0.07, 0.18);
    const int faces[8][3] = {{1, 3, 5}, {3, 2, 5}, {2, 4, 5}, {4, 1, 5}, {3, 1, 6}, {2, 3, 6}, {4, 2, 6}, {1, 4, 6}};
    for (int k = 0; k < 8; ++k) {
        BrelmMeshElement* t = addElement(mesh, k + 1, TETRAHEDRON, {7, faces[k][0], faces[k][1], faces[k][2]});
        // A face listed in the wrong order gives a negative Jacobian; swapping its last two nodes
        // makes every tetrahedron positive.
        if (signedJacobian(mesh, *t) < 0.0)
            t->setNodeIds({7, faces[k][0], faces[k][2], faces[k][1]});
    }
}

} // namespace

// A limit of 0 gives 5 Laplacian iterations, limits of 3, 7 and 8 pass through, and 12 or more
// stop at 10. Advanced cycles are 1 up to a limit of 7, 2 at 8 and 3 from 12. Geometric iterations
// are 1 for 1, 2 for 6, 3 for 10, 4 for 20 and 2 for 0.
TEST(BrelmMeshGeneratorOptimization, PassCountsFollowTheIterationLimit)
{
    const struct {
        int limit, laplacian, cycles;
    } cases[] = {{0, 5, 1}, {3, 3, 1}, {7, 7, 1}, {8, 8, 2}, {12, 10, 3}, {25, 10, 3}, {40, 10, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(brelm_internal::smoothingIterationsFor(c.limit), c.laplacian) << c.limit;
        EXPECT_EQ(brelm_internal::advancedCyclesFor(c.limit), c.cycles) << c.limit;
    }
    const int geometric[][2] = {{1, 1}, {6, 2}, {10, 3}, {20, 4}, {0, 2}};
    for (const auto& g : geometric)
        EXPECT_EQ(brelm_internal::geometricSmoothingIterationsFor(g[0]), g[1]) << g[0];
}

TEST(BrelmMeshGeneratorOptimization, EdgeSwapsOfRhombiSquaresAndDarts)
{
    // With r60, diagonal 1-2 has length sqrt 3 and diagonal 3-4 has length 1, so the swap makes
    // two equilateral triangles of side 1. c10 and s10 give a rhombus of unit sides with 20 and
    // 160 degree corners.
    const double r60 = std::sqrt(3.0) / 2.0;
    const double c10 = std::cos(10.0 * M_PI / 180.0), s10 = std::sin(10.0 * M_PI / 180.0);
    const struct {
        const char* name;
        BrelmPoint3D p1, p2, p3, p4;
        bool swapped;
    } cases[] = {
        // Long diagonal 1-2 of a 60/120 rhombus: the short one gives two equilateral triangles.
        {"rhombus 60", {-r60, 0, 0}, {r60, 0, 0}, {0, 0.5, 0}, {0, -0.5, 0}, true},
        // Long diagonal of a 20/160 rhombus: the short one is worse by the edge ratio.
        {"rhombus 20", {-c10, 0, 0}, {c10, 0, 0}, {0, s10, 0}, {0, -s10, 0}, false},
        {"square", {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, false},
        // Better by the edge ratio, but the quadrilateral has a reflex corner at node 2.
        {"dart", {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, -1, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrelmMesh mesh;
        buildPair(mesh, c.p1, c.p2, c.p3, c.p4);
        BrelmMeshGenerator generator;
        // shouldSwapEdge only judges. edgeSwapOptimization then swaps where it agrees and returns
        // true whether or not anything was swapped, as in the square and dart cases.
        EXPECT_EQ(generator.shouldSwapEdge(&mesh, 1, 2), c.swapped);
        EXPECT_TRUE(generator.edgeSwapOptimization(&mesh));
        ASSERT_EQ(mesh.getElementCount(), 2);
        EXPECT_EQ(hasEdge(mesh, 3, 4), c.swapped);
        EXPECT_EQ(hasEdge(mesh, 1, 2), !c.swapped);
        // Swapped or not, both triangles stay counter-clockwise from +z and keep material 7.
        for (const BrelmMeshElement* e : mesh.getElements()) {
            EXPECT_GT(triangleNormal(mesh, *e).getZ(), 0.0);
            EXPECT_EQ(e->getMaterialId(), 7);
        }
    }
}

TEST(BrelmMeshGeneratorOptimization, EdgeSwapKeepsWindingFieldsAndRefusesMixedMaterials)
{
    const double r60 = std::sqrt(3.0) / 2.0;
    BrelmMesh mesh;
    buildPair(mesh, {-r60, 0, 0}, {r60, 0, 0}, {0, 0.5, 0}, {0, -0.5, 0});
    mesh.getElement(1)->setCadTag(3);
    mesh.getElement(2)->setCadTag(3);
    mesh.getElement(1)->setAttribute("face", "top");
    mesh.getElement(2)->setAttribute("face", "top");
    BrelmMeshGenerator generator;
    // The swapped pair of the 60/120 rhombus is two equilateral triangles, quality 1.
    EXPECT_NEAR(generator.calculateSwappedTrianglePairQuality(mesh.getElement(1), mesh.getElement(2), &mesh), 1.0,
                1e-12);
    ASSERT_TRUE(generator.performEdgeSwap(&mesh, 1, 2));
    ASSERT_EQ(mesh.getElementCount(), 2);
    // The triangle holding node 1 comes first.
    EXPECT_EQ(std::count(mesh.getElements()[0]->getNodeIds().begin(), mesh.getElements()[0]->getNodeIds().end(), 1), 1);
    for (const BrelmMeshElement* e : mesh.getElements()) {
        EXPECT_GT(triangleNormal(mesh, *e).getZ(), 0.0);
        EXPECT_EQ(e->getCadTag(), 3);
        EXPECT_EQ(e->getAttribute("face"), "top");
    }

    BrelmMesh mixed;
    buildPair(mixed, {-r60, 0, 0}, {r60, 0, 0}, {0, 0.5, 0}, {0, -0.5, 0});
    mixed.getElement(2)->setMaterialId(8);
    // A different material on one triangle blocks both the judgement and the swap, and edge 1-2
    // stays.
    EXPECT_FALSE(generator.shouldSwapEdge(&mixed, 1, 2));
    EXPECT_FALSE(generator.performEdgeSwap(&mixed, 1, 2));
    EXPECT_TRUE(hasEdge(mixed, 1, 2));
    // A boundary edge has one triangle.
    EXPECT_FALSE(generator.shouldSwapEdge(&mixed, 1, 3));
    EXPECT_FALSE(generator.edgeSwapOptimization(nullptr));
}

// A one-cell jittered grid is a tetrahedral volume: edge swapping skips it with an 80 % line but
// still returns true.
TEST(BrelmMeshGeneratorOptimization, EdgeSwapsSkipVolumeMeshes)
{
    BrelmMesh mesh;
    quality_test::buildJitteredGrid(mesh, 1, 1.0, 0.0, 1);
    const int before = mesh.getElementCount();
    BrelmMeshGenerator generator;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(generator.edgeSwapOptimization(&mesh));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[BrelmMeshGenerator] 80% - Skipped triangle-only edge swap for tetra volume mesh\n");
    EXPECT_EQ(mesh.getElementCount(), before);
}

// Tetrahedra 1-2-3-4 and 1-3-2-5 share face 1-2-3, with apexes 0.5 above and below it. At apex x =
// 1 the segment 4-5 crosses the face at (1, 0.4), inside it, so the pair becomes three tetrahedra
// around edge 4-5. At x = 3 the segment misses the face and no swap is made. Unequal materials
// also block the swap.
TEST(BrelmMeshGeneratorOptimization, FaceSwapTwoToThree)
{
    const struct {
        const char* name;
        double apexX;
        int materialB;
        bool swapped;
    } cases[] = {{"through the face", 1.0, 5, true}, {"outside the face", 3.0, 5, false}, {"materials differ", 1.0, 6, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrelmMesh mesh;
        addNode(mesh, 1, 0, 0, 0)->setOnBoundary(true);
        addNode(mesh, 2, 2, 0, 0)->setOnBoundary(true);
        addNode(mesh, 3, 1, 1.2, 0)->setOnBoundary(true);
        addNode(mesh, 4, c.apexX, 0.4, 0.5)->setOnBoundary(true);
        addNode(mesh, 5, c.apexX, 0.4, -0.5)->setOnBoundary(true);
        BrelmMeshElement* t1 = addElement(mesh, 1, TETRAHEDRON, {1, 2, 3, 4});
        BrelmMeshElement* t2 = addElement(mesh, 2, TETRAHEDRON, {1, 3, 2, 5});
        t1->setMaterialId(5);
        t1->setSubdomainId(2);
        t1->setAttribute("zone", "a");
        t2->setMaterialId(c.materialB);
        t2->setSubdomainId(2);
        t2->setAttribute("zone", "a");
        bool positive = false;
        const double volume = tetVolumeSum(mesh, &positive);
        ASSERT_TRUE(positive);

        BrelmMeshGenerator generator;
        generator.performFaceSwapOptimization(&mesh);
        ASSERT_EQ(mesh.getElementCount(), c.swapped ? 3 : 2);
        // The three new tetrahedra fill exactly the old pair: same volume, all positive, and each
        // with the old material, subdomain and attribute.
        EXPECT_NEAR(tetVolumeSum(mesh, &positive), volume, 1e-12);
        EXPECT_TRUE(positive);
        if (c.swapped)
            for (const BrelmMeshElement* e : mesh.getElements()) {
                EXPECT_TRUE(hasEdge(mesh, 4, 5));
                EXPECT_EQ(e->getMaterialId(), 5);
                EXPECT_EQ(e->getSubdomainId(), 2);
                EXPECT_EQ(e->getAttribute("zone"), "a");
            }
    }
}

TEST(BrelmMeshGeneratorOptimization, FaceSwapsNeedAHotspot)
{
    // A single regular tetrahedron has no poor element, so the pass changes nothing.
    BrelmMesh mesh;
    addNode(mesh, 1, 0, 0, 0);
    addNode(mesh, 2, 1, 0, 0);
    addNode(mesh, 3, 0.5, std::sqrt(3.0) / 2, 0);
    addNode(mesh, 4, 0.5, std::sqrt(3.0) / 6, std::sqrt(2.0 / 3.0));
    addElement(mesh, 1, TETRAHEDRON, {1, 2, 3, 4});
    BrelmMeshGenerator generator;
    testing::internal::CaptureStdout();
    generator.performFaceSwapOptimization(&mesh);
    const std::string out = testing::internal::GetCapturedStdout();
    // 82 % is not a whole tenth: the line is passed on but not printed.
    EXPECT_EQ(out, "");
    EXPECT_EQ(mesh.getElementCount(), 1);
}

TEST(BrelmMeshGeneratorOptimization, SplittingBelowHalfTheThreshold)
{
    // Shortest edge h against the longest sqrt(2): quality h / sqrt(2).
    const struct {
        double quality;
        bool split;
    } cases[] = {{0.14, true}, {0.16, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        BrelmMesh mesh;
        addNode(mesh, 1, 0, 0, 0);
        addNode(mesh, 2, 1, 0, 0);
        addNode(mesh, 3, 0, 1, 0);
        addNode(mesh, 4, 0, 0, c.quality * std::sqrt(2.0));
        addElement(mesh, 1, TETRAHEDRON, {1, 2, 3, 4})->setMaterialId(9);
        addElement(mesh, 2, TRIANGLE, {1, 2, 4});
        BrelmMeshGenerator generator;
        BrelmMeshParameters p;
        const std::vector<int> chosen = generator.identifyElementsForSplitting(&mesh, p);
        EXPECT_EQ(std::count(chosen.begin(), chosen.end(), 1), c.split ? 1 : 0);
        // The triangle (quality 0.14 or 0.16 too) may be chosen but is never split.
        generator.splitPoorQualityElements(&mesh, p);
        // The split adds one node and replaces the tetrahedron with four that keep its volume h /
        // 6, its material 9 and a positive orientation.
        EXPECT_EQ(mesh.getNodeCount(), c.split ? 5 : 4);
        EXPECT_EQ(mesh.getElementCountByType(TETRAHEDRON), c.split ? 4 : 1);
        EXPECT_EQ(mesh.getElementCountByType(TRIANGLE), 1);
        bool positive = false;
        EXPECT_NEAR(tetVolumeSum(mesh, &positive), c.quality * std::sqrt(2.0) / 6.0, 1e-12);
        EXPECT_TRUE(positive);
        for (const BrelmMeshElement* e : mesh.getElements())
            if (e->getType() == TETRAHEDRON)
                EXPECT_EQ(e->getMaterialId(), 9);
    }
}

TEST(BrelmMeshGeneratorOptimization, DegenerateThresholds)
{
    BrelmMesh mesh;
    // Node 7 sits on node 2's position, and node 5 is only 6e-14 above the base, so tetrahedron
    // 1-2-3-5 has volume 1e-14. Node 99 does not exist.
    addNode(mesh, 1, 0, 0, 0);
    addNode(mesh, 2, 1, 0, 0);
    addNode(mesh, 3, 0, 1, 0);
    addNode(mesh, 4, 1, 1, 0);
    addNode(mesh, 5, 0, 0, 6e-14);
    addNode(mesh, 6, 0, 0, 1);
    addNode(mesh, 7, 1, 0, 0);
    BrelmMeshGenerator generator;
    const struct {
        const char* name;
        BrelmMeshElementType type;
        std::vector<int> nodes;
        bool degenerate;      // isElementDegenerate, removed by removeDegenerateElements
        bool tetDegenerate;   // isTetrahedronDegenerate
    } cases[] = {
        {"triangle with two equal positions", TRIANGLE, {1, 2, 7}, true, true},
        {"flat tetrahedron", TETRAHEDRON, {1, 2, 3, 4}, true, true},
        {"tetrahedron of volume 1e-14", TETRAHEDRON, {1, 2, 3, 5}, false, true},
        {"missing node", TETRAHEDRON, {1, 2, 3, 99}, true, true},
        {"sound tetrahedron", TETRAHEDRON, {1, 2, 3, 6}, false, false},
        {"quadrilateral", QUADRILATERAL, {1, 2, 4, 3}, false, true},
        {"hexahedron", HEXAHEDRON, {1, 2, 4, 3, 1, 2, 4, 3}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrelmMeshElement e(c.type, c.nodes);
        // isElementDegenerate flags coincident positions and flat or broken tetrahedra, but passes
        // the 1e-14 tetrahedron, the quadrilateral and the hexahedron. isTetrahedronDegenerate
        // flags every non-tetrahedron and that thin tetrahedron too. A null element counts as
        // degenerate.
        EXPECT_EQ(generator.isElementDegenerate(&e, mesh.getNodes()), c.degenerate);
        EXPECT_EQ(generator.isTetrahedronDegenerate(&e, mesh.getNodes()), c.tetDegenerate);
    }
    EXPECT_TRUE(generator.isElementDegenerate(nullptr, mesh.getNodes()));

    int id = 1;
    for (const auto& c : cases)
        addElement(mesh, id++, c.type, c.nodes);
    // Three of the seven cases are degenerate, so four elements remain; a second call finds none
    // and returns false.
    EXPECT_TRUE(generator.removeDegenerateElements(&mesh));
    EXPECT_EQ(mesh.getElementCount(), 4);
    EXPECT_FALSE(generator.removeDegenerateElements(&mesh));

    // The aspect ratio is 0 for three or five points and 1 for a regular tetrahedron.
    EXPECT_DOUBLE_EQ(generator.calculateTetrahedronAspectRatio({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), 0.0);
    EXPECT_DOUBLE_EQ(generator.calculateTetrahedronAspectRatio({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}),
                     0.0);
    EXPECT_NEAR(generator.calculateTetrahedronAspectRatio(
                    {{0, 0, 0}, {1, 0, 0}, {0.5, std::sqrt(3.0) / 2, 0}, {0.5, std::sqrt(3.0) / 6, std::sqrt(2.0 / 3.0)}}),
                1.0, 1e-12);
}

TEST(BrelmMeshGeneratorOptimization, DegenerateTetrahedraAreOnlyReported)
{
    BrelmMesh mesh;
    addNode(mesh, 1, 0, 0, 0);
    addNode(mesh, 2, 1, 0, 0);
    addNode(mesh, 3, 0, 1, 0);
    addNode(mesh, 4, 0, 0, 1);
    addNode(mesh, 5, 1e7, 0, 0);
    addElement(mesh, 1, TETRAHEDRON, {1, 2, 3, 4});
    BrelmMeshGenerator generator;
    // A well-shaped tetrahedron leaves nothing to report, and the call returns true.
    EXPECT_TRUE(generator.removeDegenerateTetrahedra(&mesh));
    // A sliver of aspect ratio 1e-7: nodes 1, 2 and 3 a unit apart, node 5 far off.
    addElement(mesh, 2, TETRAHEDRON, {2, 3, 4, 5});
    testing::internal::CaptureStdout();
    // The sliver is counted and reported but not removed, and the call returns false.
    EXPECT_FALSE(generator.removeDegenerateTetrahedra(&mesh));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[BrelmMeshGenerator] 0% - Detected 1 degenerate tetrahedra, but tetrahedral hole filling is not "
              "implemented\n");
    EXPECT_EQ(mesh.getElementCount(), 2);
    EXPECT_FALSE(generator.removeDegenerateTetrahedra(nullptr));
}

TEST(BrelmMeshGeneratorOptimization, NodeMovesAndTheirMeasures)
{
    BrelmMesh mesh;
    // Two cells of side 1 per axis make 27 nodes: node 14 is the centre (1, 1, 1), and the total
    // volume is 8.
    quality_test::buildJitteredGrid(mesh, 2, 1.0, 0.0, 3);
    BrelmMeshGenerator generator;
    BrelmMeshNode* centre = mesh.getNode(14);
    ASSERT_FALSE(centre->isOnBoundary());
    const BrelmPoint3D at = centre->getPosition();
    // A node's own position is no improvement, and the check does not move the node. A node that
    // is not in the mesh is refused.
    EXPECT_FALSE(generator.wouldImproveQuality(&mesh, centre, at));
    EXPECT_TRUE(centre->getPosition().distanceTo(at) == 0.0);
    BrelmMeshNode lonely(5, 5, 5);
    lonely.setId(1000);
    EXPECT_FALSE(generator.wouldImproveQuality(&mesh, &lonely, BrelmPoint3D(0, 0, 0)));

    // Moved off-centre, the sweeps bring the node back towards its elements' centres and
    // never invert a tetrahedron.
    centre->setPosition(BrelmPoint3D(1.3, 1.2, 0.8));
    EXPECT_TRUE(generator.nodeMovementOptimization(&mesh));
    EXPECT_LT(centre->getPosition().distanceTo(at), BrelmPoint3D(1.3, 1.2, 0.8).distanceTo(at));
    bool positive = false;
    EXPECT_NEAR(tetVolumeSum(mesh, &positive), 8.0, 1e-9);
    EXPECT_TRUE(positive);

    BrelmMeshElement e(TETRAHEDRON, {1, 2, 3, 999});
    // Node 999 does not exist, so the centre averages nodes 1 to 3 only, giving x 1 and y 0. Null
    // inputs give the origin.
    const BrelmPoint3D c = generator.calculateElementCenter(&e, mesh.getNodes());
    EXPECT_NEAR(c.getX(), 1.0, 1e-12);
    EXPECT_NEAR(c.getY(), 0.0, 1e-12);
    EXPECT_EQ(generator.calculateElementCenter(nullptr, mesh.getNodes()).getX(), 0.0);
    EXPECT_EQ(generator.calculateOptimalNodePosition(nullptr, centre).getX(), 0.0);
    EXPECT_FALSE(generator.nodeMovementOptimization(nullptr));
}

TEST(BrelmMeshGeneratorOptimization, PoorTetrahedraInListOrderWhateverTheWorkers)
{
    BrelmMesh mesh;
    // Six cells jittered by 0.25 give at least 1000 tetrahedra for the four-thread run. The
    // parallel result must equal the serial one and be in ascending element order.
    quality_test::buildJitteredGrid(mesh, 6, 1.0, 0.25, 11);
    ASSERT_GE(mesh.getElementCount(), 1000);
    BrelmMeshGenerator generator;
    BrelmMeshParameters serial;
    serial.qualityTarget = 0.45;
    BrelmMeshParameters parallel = serial;
    parallel.enableParallel = true;
    parallel.numThreads = 4;
    const std::vector<int> one = generator.identifyPoorQualityElements(&mesh, serial);
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(generator.identifyPoorQualityElements(&mesh, parallel), one);
    EXPECT_TRUE(std::is_sorted(one.begin(), one.end()));

    BrelmMesh triangles;
    addNode(triangles, 1, 0, 0, 0);
    addNode(triangles, 2, 1, 0, 0);
    addNode(triangles, 3, 0.5, 0.01, 0);
    addElement(triangles, 1, TRIANGLE, {1, 2, 3});
    // Only tetrahedra are listed, so even this thin triangle is not reported.
    EXPECT_TRUE(generator.identifyPoorQualityElements(&triangles, serial).empty());
}

TEST(BrelmMeshGeneratorOptimization, GlobalImprovementLeavesBoundaryTetrahedraAlone)
{
    BrelmMesh mesh;
    // All four nodes are boundary nodes, so even this flat tetrahedron keeps node 4 at z = 0.05.
    addNode(mesh, 1, 0, 0, 0)->setOnBoundary(true);
    addNode(mesh, 2, 1, 0, 0)->setOnBoundary(true);
    addNode(mesh, 3, 0, 1, 0)->setOnBoundary(true);
    addNode(mesh, 4, 0, 0, 0.05)->setOnBoundary(true);
    addElement(mesh, 1, TETRAHEDRON, {1, 2, 3, 4});
    BrelmMeshGenerator generator;
    BrelmMeshParameters p;
    testing::internal::CaptureStdout();
    generator.performGlobalQualityImprovement(&mesh, p);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(mesh.getNode(4)->getPosition().getZ(), 0.05);
}

TEST(BrelmMeshGeneratorOptimization, OptimizeMeshKeepsAJitteredGridPositiveAndItsVolume)
{
    BrelmMesh mesh;
    // Five cells of side 0.2 make a unit cube of volume 1. optimizeMesh must keep that volume and
    // leave no inverted tetrahedron, and the generator's statistics must match the mesh it leaves.
    quality_test::buildJitteredGrid(mesh, 5, 0.2, 0.25, 42);
    bool positive = false;
    ASSERT_NEAR(tetVolumeSum(mesh, &positive), 1.0, 1e-9);
    ASSERT_TRUE(positive);

    BrelmMeshGenerator generator;
    BrelmMeshParameters p;
    p.qualityTarget = 0.5;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(generator.optimizeMesh(&mesh, p));
    testing::internal::GetCapturedStdout();
    EXPECT_NEAR(tetVolumeSum(mesh, &positive), 1.0, 1e-9);
    EXPECT_TRUE(positive);
    EXPECT_TRUE(mesh.validateMesh());
    const BrelmMeshGenerationStatistics& s = generator.getStatistics();
    EXPECT_EQ(s.nodeCount, mesh.getNodeCount());
    EXPECT_EQ(s.elementCount, mesh.getElementCount());
    EXPECT_DOUBLE_EQ(s.minimumQuality, mesh.getStatistics(ASPECT_RATIO).minQuality);
    EXPECT_GT(s.tetrahedralOptimizationSeconds, 0.0);

    testing::internal::CaptureStdout();
    EXPECT_TRUE(generator.optimizeMeshQualityAdvanced(&mesh, p));
    testing::internal::GetCapturedStdout();
    EXPECT_NEAR(tetVolumeSum(mesh, &positive), 1.0, 1e-9);
    EXPECT_TRUE(positive);
    EXPECT_FALSE(generator.optimizeMesh(nullptr, p));
    EXPECT_FALSE(generator.optimizeMeshQualityAdvanced(nullptr, p));
}

TEST(BrelmMeshGeneratorOptimization, OptimizeMeshOfTrianglesAndQuadrilaterals)
{
    BrelmMesh triangles;
    const double r60 = std::sqrt(3.0) / 2.0;
    // This is the 60/120 rhombus, so optimisation swaps to edge 3-4 and both triangles become
    // equilateral (minimum quality 1). With no tetrahedra, no time is spent on tetrahedral
    // optimisation.
    buildPair(triangles, {-r60, 0, 0}, {r60, 0, 0}, {0, 0.5, 0}, {0, -0.5, 0});
    BrelmMeshGenerator generator;
    BrelmMeshParameters p;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(generator.optimizeMesh(&triangles, p));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(hasEdge(triangles, 3, 4));
    EXPECT_EQ(generator.getStatistics().tetrahedralOptimizationSeconds, 0.0);
    EXPECT_NEAR(generator.getStatistics().minimumQuality, 1.0, 1e-12);

    BrelmMesh quads;
    addNode(quads, 1, 0, 0, 0);
    addNode(quads, 2, 1, 0, 0);
    addNode(quads, 3, 1, 1, 0);
    addNode(quads, 4, 0, 1, 0);
    addElement(quads, 1, QUADRILATERAL, {1, 2, 3, 4});
    // A single quadrilateral comes through with its element count unchanged.
    EXPECT_TRUE(generator.optimizeMesh(&quads, p));
    EXPECT_EQ(generator.getStatistics().elementCount, 1);
}

TEST(BrelmMeshGeneratorOptimization, MeshOptimizeClampsItsTarget)
{
    // Splitting happens below half the target: quality 0.707 would split under an unclamped
    // 1.5, quality 0.0141 splits only under the raised floor of 0.05, and quality 0.1 under
    // the default 0.3 that a target of 0 keeps.
    const struct {
        double height;
        double target;
        int tetrahedra;
    } cases[] = {{1.0, 1.5, 1}, {1.0, 0.0, 1}, {0.02, 0.01, 4}, {0.02, 0.005, 4}, {0.1 * std::sqrt(2.0), 0.0, 4},
                 {0.1 * std::sqrt(2.0), 0.15, 1}};
    // A target of 0.15 is kept as given: half of it, 0.075, is below the quality of 0.1, so that
    // tetrahedron stays whole.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.target);
        BrelmMesh mesh;
        addNode(mesh, 1, 0, 0, 0)->setOnBoundary(true);
        addNode(mesh, 2, 1, 0, 0)->setOnBoundary(true);
        addNode(mesh, 3, 0, 1, 0)->setOnBoundary(true);
        addNode(mesh, 4, 0, 0, c.height)->setOnBoundary(true);
        addElement(mesh, 1, TETRAHEDRON, {1, 2, 3, 4});
        testing::internal::CaptureStdout();
        EXPECT_TRUE(mesh.optimizeMesh(ASPECT_RATIO, c.target));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(mesh.getElementCountByType(TETRAHEDRON), c.tetrahedra);
    }
    BrelmMesh empty;
    // An empty mesh has nothing to optimise, and the call returns false.
    EXPECT_FALSE(empty.optimizeMesh(ASPECT_RATIO, 0.5));
}

// The node passes keep a move for a rising mean of edge ratios, which a sliver does not
// lower: such a move must not fold a tetrahedron flat.
TEST(BrelmMeshGeneratorOptimization, NodeMovesDoNotFoldTetrahedraIntoSlivers)
{
    // One iteration with a 0.6 target. Each pass starts from a fresh star and generator, so no
    // pass's moves can hide another's.
    BrelmMeshParameters parameters;
    parameters.maxIterations = 1;
    parameters.qualityTarget = 0.6;
    const struct {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so each pass fits one table
        // row.
        void (*run)(BrelmMeshGenerator&, BrelmMesh&, const BrelmMeshParameters&);
    } passes[] = {
        {"quality-oriented smoothing",
         [](BrelmMeshGenerator& g, BrelmMesh& m, const BrelmMeshParameters& p) { g.performQualityOrientedSmoothing(&m, p); }},
        {"laplacian smoothing",
         [](BrelmMeshGenerator& g, BrelmMesh& m, const BrelmMeshParameters&) { g.applyLaplacianSmoothing(&m, 5); }},
        {"node movement", [](BrelmMeshGenerator& g, BrelmMesh& m, const BrelmMeshParameters&) { g.nodeMovementOptimization(&m); }},
        {"global improvement",
         [](BrelmMeshGenerator& g, BrelmMesh& m, const BrelmMeshParameters& p) { g.performGlobalQualityImprovement(&m, p); }},
    };
    for (const auto& pass : passes) {
        SCOPED_TRACE(pass.name);
        BrelmMesh mesh;
        buildFoldingStar(mesh);
        // The star starts above 10 degrees, and after a pass it must stay above 5, well clear of
        // the half-degree fold.
        ASSERT_GT(smallestDihedralDegrees(mesh), 10.0);
        BrelmMeshGenerator generator;
        testing::internal::CaptureStdout();
        pass.run(generator, mesh, parameters);
        testing::internal::GetCapturedStdout();
        bool positive = false;
        tetVolumeSum(mesh, &positive);
        EXPECT_TRUE(positive);
        EXPECT_GT(smallestDihedralDegrees(mesh), 5.0);
    }
}

// A 2-3 flip whose new edge passes close to an edge of the shared face raises both the
// smallest and the mean edge ratio (0.41 to 0.49) while one new tetrahedron lies almost in
// a plane (1.5 degrees, from 41): it is refused.
TEST(BrelmMeshGeneratorOptimization, FaceSwapRefusesToMakeASliver)
{
    BrelmMesh mesh;
    addNode(mesh, 1, 0, 0, 0)->setOnBoundary(true);
    addNode(mesh, 2, 2, 0, 0)->setOnBoundary(true);
    addNode(mesh, 3, 0.2, 1.9, 0)->setOnBoundary(true);
    // Apexes 4 and 5 lie over (0.7, 0.02), just inside the shared face 1-2-3 near its edge 1-2,
    // which is what makes one would-be tetrahedron nearly flat.
    addNode(mesh, 4, 0.7, 0.02, 1.0)->setOnBoundary(true);
    addNode(mesh, 5, 0.7, 0.02, -0.8)->setOnBoundary(true);
    addElement(mesh, 1, TETRAHEDRON, {1, 2, 3, 4});
    addElement(mesh, 2, TETRAHEDRON, {1, 3, 2, 5});
    bool positive = false;
    tetVolumeSum(mesh, &positive);
    ASSERT_TRUE(positive);
    const double before = smallestDihedralDegrees(mesh);
    ASSERT_GT(before, 40.0);

    BrelmMeshGenerator generator;
    generator.performFaceSwapOptimization(&mesh);
    EXPECT_EQ(mesh.getElementCount(), 2);
    // A refused flip leaves both tetrahedra, and so their angles, exactly as they were.
    EXPECT_DOUBLE_EQ(smallestDihedralDegrees(mesh), before);
}

} // namespace test_BrelmMeshGeneratorOptimization_cpp
