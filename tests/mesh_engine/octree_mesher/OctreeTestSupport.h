/*
 * Shared helpers for the octree mesher tests. Analytic solids answer the geometry interface in
 * closed form: box, inside test, distance and feature size, but no faces. OctreeProbe re-exports
 * the tetrahedralizor's protected steps and state so that tests can call them directly. cell,
 * split and uniformTree build octrees by hand from raw heap nodes, and leavesOf walks them.
 * census, faceUses and conformsInside check the resulting tetrahedral meshes, and boxSurface
 * builds a closed triangle surface for tests that classify cells by rays.
 */
#pragma once
// Analytic solids, hand-built octrees and mesh checks shared by the octree mesher tests.

#include "BrelmMesh.h"
#include "BrelmMeshGeomSolidInterface.h"
#include "BrelmOctreeTetrahedralizor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace octree_test {

// A solid described only by its box, inside test, distance and feature size.
class AnalyticSolid : public BrelmMeshGeomSolidInterface {
public:
    // With no faces, any code using these solids sees only the box and the point queries.
    int getFaceCount() const override { return 0; }
    BrelmMeshGeomFaceInterface* getFace(int) const override { return nullptr; }
};

// A ball.
class AnalyticSphere : public AnalyticSolid {
public:
    explicit AnalyticSphere(double radius = 1.0, BrelmPoint3D center = BrelmPoint3D()) : m_r(radius), m_c(center) {}
    void getBoundingBox(BrelmPoint3D& min, BrelmPoint3D& max) const override
    {
        min = BrelmPoint3D(m_c.getX() - m_r, m_c.getY() - m_r, m_c.getZ() - m_r);
        max = BrelmPoint3D(m_c.getX() + m_r, m_c.getY() + m_r, m_c.getZ() + m_r);
    }
    // Points exactly on the sphere count as inside.
    bool isPointInside(const BrelmPoint3D& p, double) const override { return p.distanceTo(m_c) <= m_r; }
    // Unsigned: with r = 1, points at 0.25 and at 1.75 from the centre both get 0.75.
    double distanceToSurface(const BrelmPoint3D& p, double) const override { return std::fabs(p.distanceTo(m_c) - m_r); }
    // The feature size is the radius everywhere, regardless of the point.
    double localFeatureSize(const BrelmPoint3D&, double) const override { return m_r; }

private:
    double m_r;
    BrelmPoint3D m_c;
};

// An axis-aligned box.
class AnalyticBox : public AnalyticSolid {
public:
    AnalyticBox(BrelmPoint3D low, BrelmPoint3D high) : m_low(low), m_high(high) {}
    void getBoundingBox(BrelmPoint3D& min, BrelmPoint3D& max) const override
    {
        min = m_low;
        max = m_high;
    }
    bool isPointInside(const BrelmPoint3D& p, double) const override
    {
        // The 1e-12 slack lets points on the faces count as inside despite round-off.
        for (int a = 0; a < 3; ++a)
            if (p.data()[a] < m_low.data()[a] - 1e-12 || p.data()[a] > m_high.data()[a] + 1e-12)
                return false;
        return true;
    }
    double distanceToSurface(const BrelmPoint3D& p, double) const override
    {
        // On each axis, gap is positive only outside that slab. Outside the box, the positive gaps
        // combine into the Euclidean distance. Inside, every gap is ≤ 0 and the nearest face wins.
        // For the box [0,2]³: (3,3,1) gives gaps 1, 1, -1 and a distance of √2; (0.5,1,1) gives
        // 0.5.
        double outside = 0.0, inside = 1e300;
        for (int a = 0; a < 3; ++a) {
            const double below = m_low.data()[a] - p.data()[a];
            const double above = p.data()[a] - m_high.data()[a];
            const double gap = std::max(below, above);
            if (gap > 0.0)
                outside += gap * gap;
            inside = std::min(inside, -gap);
        }
        return outside > 0.0 ? std::sqrt(outside) : inside;
    }
    // The feature size is fixed at 1 whatever the box's size.
    double localFeatureSize(const BrelmPoint3D&, double) const override { return 1.0; }

private:
    BrelmPoint3D m_low, m_high;
};

// A cylinder of radius r on the z axis between z = 0 and z = h.
class AnalyticCylinder : public AnalyticSolid {
public:
    AnalyticCylinder(double radius, double height) : m_r(radius), m_h(height) {}
    void getBoundingBox(BrelmPoint3D& min, BrelmPoint3D& max) const override
    {
        min = BrelmPoint3D(-m_r, -m_r, 0.0);
        max = BrelmPoint3D(m_r, m_r, m_h);
    }
    bool isPointInside(const BrelmPoint3D& p, double) const override
    {
        // Inclusive on the side wall and on both caps.
        return std::hypot(p.getX(), p.getY()) <= m_r && p.getZ() >= 0.0 && p.getZ() <= m_h;
    }
    double distanceToSurface(const BrelmPoint3D& p, double) const override
    {
        // radial and axial are signed; both negative means inside. Inside, the result is the
        // nearer of the wall and a cap. Outside, only positive parts count, so beyond the rim it
        // is the distance to the rim circle. With r = 1 and h = 2: (2,0,3) gives √2, and (0.5,0,1)
        // gives 0.5.
        const double radial = std::hypot(p.getX(), p.getY()) - m_r;
        const double axial = std::max(-p.getZ(), p.getZ() - m_h);
        if (radial <= 0.0 && axial <= 0.0)
            return std::min(-radial, -axial);
        return std::hypot(std::max(radial, 0.0), std::max(axial, 0.0));
    }
    double localFeatureSize(const BrelmPoint3D&, double) const override { return m_r; }

private:
    double m_r, m_h;
};

// A solid that answers no distance query (the interface's fallback), inside everywhere in
// its box.
class ShapelessSolid : public AnalyticSolid {
public:
    // Only the box is overridden; every point query falls to the base interface.
    ShapelessSolid(BrelmPoint3D low, BrelmPoint3D high) : m_low(low), m_high(high) {}
    void getBoundingBox(BrelmPoint3D& min, BrelmPoint3D& max) const override
    {
        min = m_low;
        max = m_high;
    }

private:
    BrelmPoint3D m_low, m_high;
};

// Exposes the tetrahedraliser's protected builder, steps and state to the tests.
class OctreeProbe : public BrelmOctreeTetrahedralizor {
public:
    using BrelmOctreeTetrahedralizor::addPyramidToMesh;
    using BrelmOctreeTetrahedralizor::addTetrahedronToMesh;
    using BrelmOctreeTetrahedralizor::adaptiveSplitHangingNode;
    using BrelmOctreeTetrahedralizor::buildOctreeWrapper;
    using BrelmOctreeTetrahedralizor::classifyOctreeNode;
    using BrelmOctreeTetrahedralizor::collectLeafNodes;
    using BrelmOctreeTetrahedralizor::createTransitionElementsForInterface;
    using BrelmOctreeTetrahedralizor::extractOctreeCube;
    using BrelmOctreeTetrahedralizor::findSharedInterface;
    using BrelmOctreeTetrahedralizor::getSurfaceMeshCacheEntry;
    using BrelmOctreeTetrahedralizor::subdivideLeafNode;
    using BrelmOctreeTetrahedralizor::traverseOctree;

    // Returns a mutable reference so tests can set cube sizes before building; the other accessors
    // only read.
    BrelmOctreeTetrahedralParameters& storedParameters() { return parameters; }
    const OctreeAnalysis& storedAnalysis() const { return lastAnalysis; }
    int generations() const { return generationCount; }
    double generationTime() const { return totalGenerationTime; }
    // The number of entries in the tetrahedralizor's vertexMap.
    size_t weldedVertices() const { return vertexMap.size(); }
    void setVerbose(bool on) { verbose = on; }
};

// A node with the given box and level, leaf.
inline OctreeNode* cell(const BrelmBoundingBox& box, int level)
{
    // The node is heap-allocated and returned raw; the caller owns it. Fields not set here keep
    // OctreeNode's defaults.
    auto* node = new OctreeNode();
    node->bounds = box;
    node->level = level;
    return node;
}

// Splits a leaf into its eight octants.
inline void split(OctreeNode* node)
{
    // Child index bits choose the upper half per axis: bit 0 for x, bit 1 for y, bit 2 for z.
    // Child 5 is therefore upper x, lower y, upper z. Each child is one level deeper than its
    // parent.
    const BrelmPoint3D lo = node->bounds.getMinPoint(), hi = node->bounds.getMaxPoint(), c = node->bounds.getCenter();
    node->isLeaf = false;
    for (int i = 0; i < 8; ++i)
        node->children[static_cast<size_t>(i)] = cell(
            BrelmBoundingBox((i & 1) ? c.getX() : lo.getX(), (i & 2) ? c.getY() : lo.getY(), (i & 4) ? c.getZ() : lo.getZ(),
                             (i & 1) ? hi.getX() : c.getX(), (i & 2) ? hi.getY() : c.getY(), (i & 4) ? hi.getZ() : c.getZ()),
            node->level + 1);
}

// A full tree: every leaf at the given depth.
inline OctreeNode* uniformTree(const BrelmBoundingBox& box, int depth)
{
    // Splitting stops once a node reaches depth. Depth 2 gives 1 + 8 + 64 nodes, 64 of them
    // leaves; depth 0 leaves the root alone as a leaf.
    OctreeNode* root = cell(box, 0);
    std::function<void(OctreeNode*)> grow = [&](OctreeNode* node) {
        if (node->level >= depth)
            return;
        split(node);
        for (OctreeNode* child : node->children)
            grow(child);
    };
    grow(root);
    return root;
}

inline std::vector<OctreeNode*> leavesOf(OctreeNode* root)
{
    std::vector<OctreeNode*> leaves;
    // Depth-first in child order, skipping null child slots, so leaves come out in the same order
    // as a pre-order walk.
    std::function<void(OctreeNode*)> walk = [&](OctreeNode* node) {
        if (!node)
            return;
        if (node->isLeaf) {
            leaves.push_back(node);
            return;
        }
        for (OctreeNode* child : node->children)
            walk(child);
    };
    walk(root);
    return leaves;
}

inline double boxVolume(const BrelmBoundingBox& b)
{
    const BrelmVector3D s = b.getSize();
    return s.x() * s.y() * s.z();
}

inline double signedVolume(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, const BrelmPoint3D& d)
{
    // One sixth of the triple product. For a = origin and b, c, d on the unit axes it is 1/6;
    // swapping two corners flips the sign.
    return BrelmVector3D(a, b).dot(BrelmVector3D(a, c).cross(BrelmVector3D(a, d))) / 6.0;
}

struct TetrahedronCensus {
    // Fields: tetrahedra counted, those with positive signed volume, and the sum of signed
    // volumes.
    int tetrahedra = 0;
    int positive = 0;
    double volume = 0.0;
};

// Count, positively oriented count and summed signed volume of the mesh's tetrahedra.
inline TetrahedronCensus census(const BrelmMesh& mesh)
{
    TetrahedronCensus c;
    // Null elements and non-tetrahedra are skipped. The four ids are used as given, so each must
    // name an existing node.
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (!e || e->getType() != TETRAHEDRON)
            continue;
        const std::vector<int>& ids = e->getNodeIds();
        const double v = signedVolume(mesh.getNode(ids[0])->getPosition(), mesh.getNode(ids[1])->getPosition(),
                                      mesh.getNode(ids[2])->getPosition(), mesh.getNode(ids[3])->getPosition());
        ++c.tetrahedra;
        if (v > 0.0)
            ++c.positive;
        c.volume += v;
    }
    return c;
}

// Triangles used by tetrahedra, keyed by their sorted node ids, with their use counts.
inline std::map<std::array<int, 3>, int> faceUses(const std::vector<std::array<int, 4>>& tetrahedra)
{
    std::map<std::array<int, 3>, int> uses;
    // Each face omits one corner. Sorting the key makes a face shared by two tetrahedra match
    // regardless of corner order. A count of 1 marks a boundary face, 2 an inner one, and more
    // than 2 a non-manifold one.
    const int faces[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    for (const auto& t : tetrahedra) {
        for (const auto& f : faces) {
            std::array<int, 3> key = {t[static_cast<size_t>(f[0])], t[static_cast<size_t>(f[1])],
                                      t[static_cast<size_t>(f[2])]};
            std::sort(key.begin(), key.end());
            ++uses[key];
        }
    }
    return uses;
}

// A mesh is conforming inside a box when every triangle is used by one or two tetrahedra
// and those used once lie on the box's surface.
inline ::testing::AssertionResult conformsInside(const BrelmMesh& mesh, const BrelmBoundingBox& box)
{
    std::vector<std::array<int, 4>> tetrahedra;
    for (const BrelmMeshElement* e : mesh.getElements())
        if (e && e->getType() == TETRAHEDRON)
            tetrahedra.push_back({e->getNodeIds()[0], e->getNodeIds()[1], e->getNodeIds()[2], e->getNodeIds()[3]});
    // The tolerance scales with the box: a diagonal of 10 allows 1e-8.
    const double tolerance = 1e-9 * box.getDiagonalLength();
    // side records which face of the box the coordinate lies on: -1 for the minimum, +1 for the
    // maximum. Off both faces, the result is false and side is left alone.
    auto onSurface = [&](const BrelmPoint3D& p, int axis, double& side) {
        const double v = p.data()[axis];
        if (std::fabs(v - box.getMinPoint().data()[axis]) <= tolerance)
            side = -1;
        else if (std::fabs(v - box.getMaxPoint().data()[axis]) <= tolerance)
            side = 1;
        else
            return false;
        return true;
    };
    for (const auto& [face, count] : faceUses(tetrahedra)) {
        if (count > 2)
            return ::testing::AssertionFailure() << "a triangle is used by " << count << " tetrahedra";
        if (count == 2)
            continue;
        // A once-used face counts as outer only if, on some axis, all three corners sit on the
        // same side. A triangle with corners on both the min and max planes of x therefore fails.
        bool outer = false;
        for (int axis = 0; axis < 3 && !outer; ++axis) {
            double s0 = 0, s1 = 0, s2 = 0;
            outer = onSurface(mesh.getNode(face[0])->getPosition(), axis, s0) &&
                    onSurface(mesh.getNode(face[1])->getPosition(), axis, s1) &&
                    onSurface(mesh.getNode(face[2])->getPosition(), axis, s2) && s0 == s1 && s1 == s2;
        }
        if (!outer)
            return ::testing::AssertionFailure() << "triangle " << face[0] << " " << face[1] << " " << face[2]
                                                 << " inside the box is used once";
    }
    return ::testing::AssertionSuccess();
}

// The twelve triangles of an axis-aligned box's surface, facing outward.
inline BrelmMesh* boxSurface(const BrelmPoint3D& lo, const BrelmPoint3D& hi)
{
    auto* mesh = new BrelmMesh();
    int ids[8];
    for (int i = 0; i < 8; ++i) {
        // Corners 0–3 run round the bottom: (lo,lo), (hi,lo), (hi,hi), (lo,hi) in x and y. Corners
        // 4–7 repeat that order on top.
        const BrelmPoint3D p((i == 1 || i == 2 || i == 5 || i == 6) ? hi.getX() : lo.getX(),
                             (i == 2 || i == 3 || i == 6 || i == 7) ? hi.getY() : lo.getY(),
                             i >= 4 ? hi.getZ() : lo.getZ());
        // Ids come from addNode rather than being assumed equal to i.
        ids[i] = mesh->addNode(new BrelmMeshNode(p));
    }
    // Ordered for outward normals; the bottom quad's corners 0, 3, 2 give (0,1,0)×(1,1,0) =
    // (0,0,-1).
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& q : quads) {
        mesh->addElement(new BrelmMeshElement(TRIANGLE, {ids[q[0]], ids[q[1]], ids[q[2]]}));
        mesh->addElement(new BrelmMeshElement(TRIANGLE, {ids[q[0]], ids[q[2]], ids[q[3]]}));
    }
    // The caller owns the returned mesh.
    return mesh;
}

} // namespace octree_test
