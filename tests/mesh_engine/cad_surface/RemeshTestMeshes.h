/*
 * Builds small triangle meshes in code and measures them. Every shape goes through makeMesh:
 * gridSquare, boxSurface and squareWithHole only fill point and face arrays. meshArea,
 * smallestAngle and isClosedManifold read each triangle element's node ids and look the nodes up
 * by id. Elements that are null or not TRIANGLE are skipped by every measure.
 */
#pragma once
// Triangle meshes for the remesh-lite tests, built in code: nodes numbered 1, 2, ... in the
// order given, triangles by 0-based point positions.

#include "BrelmMesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <map>
#include <set>
#include <vector>

namespace remesh_test {

using Points = std::vector<std::array<double, 3>>;
using Faces = std::vector<std::array<int, 3>>;

// Node ids are positions plus one, so each 0-based face index is shifted by one to name its node.
// Element ids count from 1 in face order. Edges and then connectivity are built only after every
// node and element has been added.
inline std::unique_ptr<BrelmMesh> makeMesh(const Points& points, const Faces& faces)
{
    auto mesh = std::make_unique<BrelmMesh>();
    for (size_t i = 0; i < points.size(); ++i) {
        auto* node = new BrelmMeshNode(points[i][0], points[i][1], points[i][2]);
        node->setId(static_cast<int>(i + 1));
        mesh->addNode(node);
    }
    int id = 1;
    for (const auto& f : faces) {
        auto* element = new BrelmMeshElement(TRIANGLE, {f[0] + 1, f[1] + 1, f[2] + 1});
        element->setId(id++);
        mesh->addElement(element);
    }
    mesh->buildEdges();
    mesh->buildConnectivity();
    return mesh;
}

// An nx x ny grid of squares on [0, w] x [0, h] at z, each split along one diagonal.
inline std::unique_ptr<BrelmMesh> gridSquare(int nx, int ny, double w, double h, double z = 0.0)
{
    Points points;
    Faces faces;
    // Points run row by row with nx + 1 per row. nx and ny must be positive, because the
    // coordinates divide by them.
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
            points.push_back({w * i / nx, h * j / ny, z});
    // Row-major position of grid point (i, j). For example, with nx = 2, at(1, 1) = 1 * 3 + 1 = 4.
    const auto at = [nx](int i, int j) { return j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            // Both halves are split along the diagonal from (i, j) to (i + 1, j + 1) and run
            // counter-clockwise seen from +z, giving 2 * nx * ny triangles in all.
            faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return makeMesh(points, faces);
}

// The outward-facing surface of the box [0, s]^3 in 12 triangles.
inline std::unique_ptr<BrelmMesh> boxSurface(double s = 1.0)
{
    const Points points = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0},
                           {0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}};
    // Each face is ordered so its normal points outward. For example, {0, 2, 1} on z = 0 gives (s,
    // s, 0) x (s, 0, 0) = (0, 0, -s^2), which points down and out of the box.
    const Faces faces = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                         {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    return makeMesh(points, faces);
}

// The square [0, 3]^2 with the square hole [1, 2]^2, eight triangles.
inline std::unique_ptr<BrelmMesh> squareWithHole()
{
    const Points points = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0},
                           {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}};
    // The eight triangles form a ring around [1, 2]^2 and leave the hole uncovered, so the area is
    // 9 - 1 = 8.
    const Faces faces = {{0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5},
                         {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    return makeMesh(points, faces);
}

// Sums half the length of each triangle's edge cross product. Every node id must resolve through
// getNode.
inline double meshArea(const BrelmMesh& mesh)
{
    double area = 0.0;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (!e || e->getType() != TRIANGLE)
            continue;
        const auto& ids = e->getNodeIds();
        const BrelmPoint3D a = mesh.getNode(ids[0])->getPosition();
        const BrelmPoint3D b = mesh.getNode(ids[1])->getPosition();
        const BrelmPoint3D c = mesh.getNode(ids[2])->getPosition();
        const BrelmVector3D n = BrelmVector3D(a, b).cross(BrelmVector3D(a, c));
        area += 0.5 * std::sqrt(n.dot(n));
    }
    return area;
}

// The smallest angle (degrees) over the triangles of the mesh.
inline double smallestAngle(const BrelmMesh& mesh)
{
    // Starts at 180, so a mesh with no triangles reports 180.
    double smallest = 180.0;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (!e || e->getType() != TRIANGLE)
            continue;
        const auto& ids = e->getNodeIds();
        const BrelmPoint3D p[3] = {mesh.getNode(ids[0])->getPosition(), mesh.getNode(ids[1])->getPosition(),
                                   mesh.getNode(ids[2])->getPosition()};
        for (int k = 0; k < 3; ++k) {
            const BrelmVector3D u(p[k], p[(k + 1) % 3]), v(p[k], p[(k + 2) % 3]);
            // The cosine is clamped to [-1, 1] before acos, so rounding just past either end
            // cannot produce NaN.
            const double c = u.dot(v) / std::sqrt(u.dot(u) * v.dot(v));
            smallest = std::min(smallest, std::acos(std::max(-1.0, std::min(1.0, c))) * 180.0 / M_PI);
        }
    }
    return smallest;
}

// Every undirected edge is used by exactly two triangles (closed and welded).
inline bool isClosedManifold(const BrelmMesh& mesh)
{
    // Keys are sorted id pairs, so an edge counts once whichever direction a triangle walks it.
    // Orientation is not checked.
    std::map<std::pair<int, int>, int> uses;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (!e || e->getType() != TRIANGLE)
            continue;
        const auto& ids = e->getNodeIds();
        for (int k = 0; k < 3; ++k) {
            const int a = ids[static_cast<size_t>(k)], b = ids[static_cast<size_t>((k + 1) % 3)];
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    }
    for (const auto& entry : uses)
        if (entry.second != 2)
            return false;
    // An empty edge map returns false, so a mesh without triangles is never reported closed.
    return !uses.empty();
}

} // namespace remesh_test
