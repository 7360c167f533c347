#pragma once
// Meshes built in code for the adaptation tests. Nodes and elements keep the ids the
// process-wide counters give them, as in meshes made by the engine.

#include "BrelmMesh.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace adaptation_test {

inline int addNode(BrelmMesh& mesh, double x, double y, double z) { return mesh.addNode(new BrelmMeshNode(x, y, z)); }

inline int addTet(BrelmMesh& mesh, const std::array<BrelmPoint3D, 4>& p)
{
    std::vector<int> ids;
    for (const BrelmPoint3D& q : p)
        ids.push_back(addNode(mesh, q.getX(), q.getY(), q.getZ()));
    return mesh.addElement(new BrelmMeshElement(TETRAHEDRON, ids));
}

// The corner tetrahedron with legs of the given lengths along x, y and z, moved to `at`.
inline std::array<BrelmPoint3D, 4> cornerTet(const BrelmPoint3D& at, double lx, double ly, double lz)
{
    return {at, at + BrelmPoint3D(lx, 0, 0), at + BrelmPoint3D(0, ly, 0), at + BrelmPoint3D(0, 0, lz)};
}

// `count` separate tetrahedra, side by side along x.
inline void addCornerTets(BrelmMesh& mesh, int count, double leg = 0.2)
{
    for (int i = 0; i < count; ++i)
        addTet(mesh, cornerTet(BrelmPoint3D(i * 1.0, 0, 0), leg, leg, leg));
}

inline void addTriangle(BrelmMesh& mesh, double offset)
{
    const int a = addNode(mesh, offset, 0, 0), b = addNode(mesh, offset + 1, 0, 0), c = addNode(mesh, offset, 1, 0);
    mesh.addElement(new BrelmMeshElement(TRIANGLE, {a, b, c}));
}

// An nx x ny x nz block of unit cubes, each split into six tetrahedra about the diagonal from
// its corner (0,0,0) to (1,1,1); shared nodes are shared.
inline void addTetBlock(BrelmMesh& mesh, int nx, int ny, int nz)
{
    std::vector<int> ids;
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= ny; ++j)
            for (int i = 0; i <= nx; ++i)
                ids.push_back(addNode(mesh, i, j, k));
    auto at = [&](int i, int j, int k) { return ids[static_cast<size_t>((k * (ny + 1) + j) * (nx + 1) + i)]; };
    static const int paths[6][2] = {{1, 2}, {1, 4}, {2, 1}, {2, 4}, {4, 1}, {4, 2}};
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                for (const auto& path : paths) {
                    const int c0 = 0, c1 = path[0], c2 = path[0] | path[1], c3 = 7;
                    auto corner = [&](int bits) { return at(i + (bits & 1), j + ((bits >> 1) & 1), k + ((bits >> 2) & 1)); };
                    mesh.addElement(new BrelmMeshElement(TETRAHEDRON, {corner(c0), corner(c1), corner(c2), corner(c3)}));
                }
}

// Progress reports sent to a plain function pointer, collected while a log is set.
using ProgressLog = std::vector<std::pair<double, std::string>>;
inline ProgressLog*& progressLog()
{
    static ProgressLog* log = nullptr;
    return log;
}
inline void recordProgress(double value, const std::string& message)
{
    if (progressLog())
        progressLog()->emplace_back(value, message);
}

// A generator's result with its mesh, which the caller owns.
template <typename Result>
struct Owned {
    explicit Owned(const Result& r) : result(r), mesh(r.mesh) {}
    Result result;
    std::unique_ptr<BrelmMesh> mesh;
};

} // namespace adaptation_test
