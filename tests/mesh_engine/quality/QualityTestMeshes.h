#pragma once
// Meshes for the quality, repair and validation tests, built in code, and the invariants a
// tetrahedral mesh must keep through any optimisation.

#include "BrelmMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace quality_test {

inline BrelmMeshNode* addNode(BrelmMesh& mesh, int id, double x, double y, double z)
{
    auto* node = new BrelmMeshNode(x, y, z);
    node->setId(id);
    mesh.addNode(node);
    return node;
}

inline BrelmMeshElement* addElement(BrelmMesh& mesh, int id, BrelmMeshElementType type, std::vector<int> nodes)
{
    auto* element = new BrelmMeshElement(type, nodes);
    element->setId(id);
    mesh.addElement(element);
    return element;
}

inline double signedJacobian(const BrelmMesh& mesh, const BrelmMeshElement& e)
{
    const BrelmPoint3D a = mesh.getNode(e.getNodeIds()[0])->getPosition();
    const BrelmPoint3D b = mesh.getNode(e.getNodeIds()[1])->getPosition();
    const BrelmPoint3D c = mesh.getNode(e.getNodeIds()[2])->getPosition();
    const BrelmPoint3D d = mesh.getNode(e.getNodeIds()[3])->getPosition();
    return BrelmVector3D(a, b).dot(BrelmVector3D(a, c).cross(BrelmVector3D(a, d)));
}

// A box of n x n x n cubes of edge h, each cut into six positive tetrahedra; nodes inside
// the box are jittered by up to `jitter` x h along each axis (seeded), nodes on its faces
// stay on them and carry the boundary flag. Node ids run from 1, element ids from 1.
inline void buildJitteredGrid(BrelmMesh& mesh, int n, double h, double jitter, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> offset(-jitter * h, jitter * h);
    const auto id = [n](int i, int j, int k) { return 1 + i + (n + 1) * (j + (n + 1) * k); };
    for (int k = 0; k <= n; ++k)
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const bool onFace = i == 0 || j == 0 || k == 0 || i == n || j == n || k == n;
                double x = i * h, y = j * h, z = k * h;
                if (!onFace) {
                    x += offset(random);
                    y += offset(random);
                    z += offset(random);
                }
                BrelmMeshNode* node = addNode(mesh, id(i, j, k), x, y, z);
                if (onFace)
                    node->setOnBoundary(true);
            }
    static const int permutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    int elementId = 1;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                for (const auto& p : permutations) {
                    int c[3] = {i, j, k};
                    std::vector<int> ids{id(c[0], c[1], c[2])};
                    for (int step = 0; step < 3; ++step) {
                        ++c[p[step]];
                        ids.push_back(id(c[0], c[1], c[2]));
                    }
                    BrelmMeshElement* e = addElement(mesh, elementId++, TETRAHEDRON, ids);
                    if (signedJacobian(mesh, *e) < 0.0)
                        e->setNodeIds({ids[0], ids[2], ids[1], ids[3]});
                }
}

// The sorted node ids of a tetrahedron's face opposite its corner `skip`.
inline std::array<int, 3> faceWithout(const std::vector<int>& v, int skip)
{
    std::array<int, 3> f{};
    int m = 0;
    for (int i = 0; i < 4; ++i)
        if (i != skip)
            f[static_cast<size_t>(m++)] = v[static_cast<size_t>(i)];
    std::sort(f.begin(), f.end());
    return f;
}

inline BrelmPoint3D at(const BrelmMesh& mesh, int nodeId) { return mesh.getNode(nodeId)->getPosition(); }

inline double jacobianOf(const BrelmMesh& mesh, const std::vector<int>& v)
{
    const BrelmPoint3D a = at(mesh, v[0]);
    return BrelmVector3D(a, at(mesh, v[1])).dot(BrelmVector3D(a, at(mesh, v[2])).cross(BrelmVector3D(a, at(mesh, v[3]))));
}

// Replaces a tetrahedron by four around a point `fraction` of the way from its first corner
// to its centroid: the children at that corner get a very short edge (aspect ratio far
// above 10), as a mesher leaves behind near a badly placed point.
inline void splitNearCorner(BrelmMesh& mesh, int elementId, double fraction, int newNodeId)
{
    const std::vector<int> v = mesh.getElement(elementId)->getNodeIds();
    double c[3] = {0, 0, 0};
    for (int id : v)
        for (int k = 0; k < 3; ++k)
            c[k] += at(mesh, id).data()[k] / 4.0;
    const BrelmPoint3D first = at(mesh, v[0]);
    addNode(mesh, newNodeId, first.getX() + fraction * (c[0] - first.getX()),
            first.getY() + fraction * (c[1] - first.getY()), first.getZ() + fraction * (c[2] - first.getZ()));
    mesh.removeElement(elementId);
    for (int k = 0; k < 4; ++k) {
        std::vector<int> child = v;
        child[static_cast<size_t>(k)] = newNodeId;
        mesh.addElement(new BrelmMeshElement(TETRAHEDRON, child));
    }
}

// Up to `count` 2-3 flips: two tetrahedra sharing a face become three around the edge
// between their apexes, where that edge crosses the face. Leaves edges whose shell is
// exactly three tetrahedra, as a Delaunay mesher does. Returns the flips made.
inline int flipFaces23(BrelmMesh& mesh, int count)
{
    std::map<std::array<int, 3>, std::vector<int>> faces;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (e->getType() != TETRAHEDRON)
            continue;
        for (int skip = 0; skip < 4; ++skip)
            faces[faceWithout(e->getNodeIds(), skip)].push_back(e->getId());
    }
    std::vector<int> used;
    int flips = 0;
    int seen = 0;
    for (const auto& face : faces) {
        if (flips >= count)
            break;
        if (face.second.size() != 2 || ++seen % 7 != 0)
            continue;
        const int t1 = face.second[0], t2 = face.second[1];
        if (std::find(used.begin(), used.end(), t1) != used.end() ||
            std::find(used.begin(), used.end(), t2) != used.end())
            continue;
        const auto apex = [&](int t) {
            for (int id : mesh.getElement(t)->getNodeIds())
                if (std::find(face.first.begin(), face.first.end(), id) == face.first.end())
                    return id;
            return -1;
        };
        const int d = apex(t1), e = apex(t2);
        const double before = jacobianOf(mesh, mesh.getElement(t1)->getNodeIds()) +
                              jacobianOf(mesh, mesh.getElement(t2)->getNodeIds());
        std::vector<std::vector<int>> created;
        double after = 0.0;
        bool valid = true;
        for (int i = 0; i < 3 && valid; ++i) {
            std::vector<int> t{d, e, face.first[static_cast<size_t>(i)], face.first[static_cast<size_t>((i + 1) % 3)]};
            if (jacobianOf(mesh, t) < 0)
                std::swap(t[2], t[3]);
            const double j = jacobianOf(mesh, t);
            valid = j > 1e-9;
            after += j;
            created.push_back(t);
        }
        if (!valid || std::fabs(after - before) > 1e-9 * before)
            continue;
        mesh.getElement(t1)->setNodeIds(created[0]);
        mesh.getElement(t2)->setNodeIds(created[1]);
        mesh.addElement(new BrelmMeshElement(TETRAHEDRON, created[2]));
        used.push_back(t1);
        used.push_back(t2);
        ++flips;
    }
    return flips;
}

// Every tetrahedron positive with existing nodes, total volume `volume` within 1e-9
// relative, every face in at most two tetrahedra, and the faces in one tetrahedron only
// covering exactly the surface of the box [0, size]^3 (no hole, no overlap).
inline void expectSoundBox(const BrelmMesh& mesh, double size)
{
    double volume = 0.0;
    std::map<std::array<int, 3>, int> faces;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        ASSERT_TRUE(e);
        ASSERT_EQ(e->getType(), TETRAHEDRON);
        ASSERT_EQ(e->getNodeCount(), 4);
        for (int nodeId : e->getNodeIds())
            ASSERT_TRUE(mesh.getNode(nodeId)) << "element " << e->getId() << " names missing node " << nodeId;
        const double j = signedJacobian(mesh, *e);
        EXPECT_GT(j, 0.0) << "element " << e->getId();
        volume += j / 6.0;
        for (int skip = 0; skip < 4; ++skip)
            ++faces[faceWithout(e->getNodeIds(), skip)];
    }
    EXPECT_NEAR(volume, size * size * size, 1e-9 * size * size * size);
    double surface = 0.0;
    for (const auto& face : faces) {
        ASSERT_LE(face.second, 2);
        if (face.second == 2)
            continue;
        const BrelmPoint3D a = mesh.getNode(face.first[0])->getPosition();
        const BrelmPoint3D b = mesh.getNode(face.first[1])->getPosition();
        const BrelmPoint3D c = mesh.getNode(face.first[2])->getPosition();
        surface += 0.5 * BrelmVector3D(a, b).cross(BrelmVector3D(a, c)).magnitude();
        bool onBoxFace = false;
        for (int axis = 0; axis < 3; ++axis)
            for (double plane : {0.0, size})
                onBoxFace = onBoxFace || (std::fabs(a.data()[axis] - plane) < 1e-12 &&
                                          std::fabs(b.data()[axis] - plane) < 1e-12 &&
                                          std::fabs(c.data()[axis] - plane) < 1e-12);
        EXPECT_TRUE(onBoxFace) << "an interior face lies in one tetrahedron only";
    }
    EXPECT_NEAR(surface, 6.0 * size * size, 1e-9 * size * size);
}

} // namespace quality_test
