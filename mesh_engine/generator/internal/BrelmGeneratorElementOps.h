#pragma once
// Small element helpers of the generator's refinement and optimisation passes: what a
// replacing element takes over from the one it replaces, and positive orientation of a
// new tetrahedron ((p1 - p0) . ((p2 - p0) x (p3 - p0)) > 0, the engine's convention).

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brelm_internal {

// Material id, CAD tag, subdomain id, seed fields and attributes.
inline void copyCarriedFields(const BrelmMeshElement& from, BrelmMeshElement& to)
{
    to.setMaterialId(from.getMaterialId());
    to.setCadTag(from.getCadTag());
    to.setSubdomainId(from.getSubdomainId());
    to.setSeedType(from.getSeedType());
    to.setSeedIndex(from.getSeedIndex());
    if (!from.getAttributes().empty())
        to.setAttributes(from.getAttributes());
}

inline double signedTetrahedronVolume(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                                      const BrelmPoint3D& d)
{
    return BrelmVector3D(a, b).cross(BrelmVector3D(a, c)).dot(BrelmVector3D(a, d)) / 6.0;
}

// Signed volume of a four-node element from the mesh's nodes; false when a node is missing.
inline bool signedVolumeOf(const BrelmMesh& mesh, const std::vector<int>& ids, double& volume)
{
    if (ids.size() != 4)
        return false;
    BrelmPoint3D p[4];
    for (std::size_t k = 0; k < 4; ++k) {
        const BrelmMeshNode* node = mesh.getNode(ids[k]);
        if (!node)
            return false;
        p[k] = node->getPosition();
    }
    volume = signedTetrahedronVolume(p[0], p[1], p[2], p[3]);
    return true;
}

// True when moving `node` to `to` keeps every positive tetrahedron among `elements` (ids
// of the node's elements) positive.
inline bool moveKeepsTetrahedraPositive(const BrelmMesh& mesh, const BrelmMeshNode& node,
                                        const std::vector<int>& elements, const BrelmPoint3D& to)
{
    for (int id : elements) {
        const BrelmMeshElement* e = mesh.getElement(id);
        double before = 0.0;
        if (!e || e->getType() != TETRAHEDRON || !signedVolumeOf(mesh, e->getNodeIds(), before) || !(before > 0.0))
            continue;
        BrelmPoint3D p[4];
        for (std::size_t k = 0; k < 4; ++k) {
            const int corner = e->getNodeIds()[k];
            p[k] = corner == node.getId() ? to : mesh.getNode(corner)->getPosition();
        }
        if (!(signedTetrahedronVolume(p[0], p[1], p[2], p[3]) > 0.0))
            return false;
    }
    return true;
}

// Signed volume over the cube of the root-mean-square edge length, scaled to 1 for a
// regular tetrahedron: it falls towards 0 for every near-flat shape, slivers with four
// edges of one length included (the edge ratio does not see those), and is negative for an
// inverted tetrahedron. It does not depend on the mesh's scale.
inline double tetrahedronShape(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                               const BrelmPoint3D& d)
{
    const double squares = a.distanceSquaredTo(b) + a.distanceSquaredTo(c) + a.distanceSquaredTo(d) +
                           b.distanceSquaredTo(c) + b.distanceSquaredTo(d) + c.distanceSquaredTo(d);
    if (!(squares > 0.0))
        return 0.0;
    const double rms = std::sqrt(squares / 6.0);
    return 6.0 * std::sqrt(2.0) * signedTetrahedronVolume(a, b, c, d) / (rms * rms * rms);
}

// Shape below which a tetrahedron counts as near-flat: about a 9 degree smallest dihedral
// angle for a sliver or a cap.
constexpr double kNearFlatShape = 0.15;

// A move or a reconnection kept for its quality may change shapes, but must not leave the
// flattest tetrahedron it touches both flatter than the flattest it found and near-flat:
// an edge-ratio mean or minimum rises while a tetrahedron folds into a sliver.
inline bool staysClearOfFlat(double worstShapeBefore, double worstShapeAfter)
{
    return worstShapeAfter >= std::min(worstShapeBefore, kNearFlatShape);
}

// staysClearOfFlat for moving `node` to `to`, over its tetrahedra among `elements`.
inline bool moveStaysClearOfFlat(const BrelmMesh& mesh, const BrelmMeshNode& node, const std::vector<int>& elements,
                                const BrelmPoint3D& to)
{
    double before = 1.0, after = 1.0;
    for (int id : elements) {
        const BrelmMeshElement* e = mesh.getElement(id);
        if (!e || e->getType() != TETRAHEDRON || e->getNodeCount() != 4)
            continue;
        BrelmPoint3D p[4];
        bool complete = true;
        for (std::size_t k = 0; k < 4 && complete; ++k) {
            const BrelmMeshNode* corner = mesh.getNode(e->getNodeIds()[k]);
            complete = corner != nullptr;
            if (complete)
                p[k] = corner->getPosition();
        }
        if (!complete)
            continue;
        before = std::min(before, tetrahedronShape(p[0], p[1], p[2], p[3]));
        for (std::size_t k = 0; k < 4; ++k)
            if (e->getNodeIds()[k] == node.getId())
                p[k] = to;
        after = std::min(after, tetrahedronShape(p[0], p[1], p[2], p[3]));
    }
    return staysClearOfFlat(before, after);
}

// Swaps the last two nodes of a negative tetrahedron.
inline void orientPositive(const BrelmMesh& mesh, BrelmMeshElement& tetrahedron)
{
    double volume = 0.0;
    if (!signedVolumeOf(mesh, tetrahedron.getNodeIds(), volume) || volume >= 0.0)
        return;
    std::vector<int> ids = tetrahedron.getNodeIds();
    std::swap(ids[2], ids[3]);
    tetrahedron.setNodeIds(ids);
}

} // namespace brelm_internal

#include <algorithm>
#include <array>

namespace brelm_internal {

// Ids of the nodes on the free faces of a mesh's tetrahedra (faces that one tetrahedron
// alone uses), each once: the nodes of a volume mesh's surface.
inline std::vector<int> nodesOnFreeFaces(const BrelmMesh& mesh)
{
    std::vector<std::array<int, 3>> faces;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (!e || e->getType() != TETRAHEDRON || e->getNodeCount() != 4)
            continue;
        const std::vector<int>& v = e->getNodeIds();
        static const int kFaces[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
        for (const auto& f : kFaces) {
            std::array<int, 3> key{v[static_cast<std::size_t>(f[0])], v[static_cast<std::size_t>(f[1])],
                                   v[static_cast<std::size_t>(f[2])]};
            std::sort(key.begin(), key.end());
            faces.push_back(key);
        }
    }
    std::sort(faces.begin(), faces.end());
    std::vector<int> ids;
    for (std::size_t i = 0; i < faces.size();) {
        std::size_t j = i + 1;
        while (j < faces.size() && faces[j] == faces[i])
            ++j;
        if (j - i == 1)
            ids.insert(ids.end(), faces[i].begin(), faces[i].end());
        i = j;
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Holds the nodes on the free faces of a mesh's tetrahedra in place while passes that move
// only non-boundary nodes run: a volume mesh whose surface nodes carry no boundary flag
// (a caller's own mesh) would otherwise shrink away from its surface. The flags it set are
// cleared again when it goes out of scope.
class VolumeBoundaryHold {
public:
    explicit VolumeBoundaryHold(BrelmMesh& mesh) : m_mesh(mesh)
    {
        for (int id : nodesOnFreeFaces(mesh))
            if (BrelmMeshNode* node = mesh.getNode(id))
                if (!node->isOnBoundary()) {
                    node->setOnBoundary(true);
                    m_held.push_back(id);
                }
    }
    ~VolumeBoundaryHold()
    {
        for (int id : m_held)
            if (BrelmMeshNode* node = m_mesh.getNode(id))
                node->setOnBoundary(false);
    }
    VolumeBoundaryHold(const VolumeBoundaryHold&) = delete;
    VolumeBoundaryHold& operator=(const VolumeBoundaryHold&) = delete;

private:
    BrelmMesh& m_mesh;
    std::vector<int> m_held;
};

// The triangles of a surface mesh as corners numbered by `place` (node id to index), a
// quadrilateral as two triangles; elements of other types, with a node `place` does not
// number, or with two equal corners, are left out.
template <class AddTriangle>
void forEachSurfaceTriangle(const BrelmMesh& surface, const std::unordered_map<int, uint32_t>& place,
                            AddTriangle&& addTriangle)
{
    for (const BrelmMeshElement* e : surface.getElements()) {
        if (!e)
            continue;
        const std::vector<int>& ids = e->getNodeIds();
        const std::size_t corners = e->getType() == TRIANGLE ? 3 : e->getType() == QUADRILATERAL ? 4 : 0;
        if (corners == 0 || ids.size() < corners)
            continue;
        std::array<uint32_t, 4> v{};
        bool known = true;
        for (std::size_t k = 0; k < corners && known; ++k) {
            const auto it = place.find(ids[k]);
            known = it != place.end();
            if (known)
                v[k] = it->second;
        }
        if (!known)
            continue;
        auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
            if (a != b && b != c && a != c)
                addTriangle(a, b, c);
        };
        add(v[0], v[1], v[2]);
        if (corners == 4)
            add(v[0], v[2], v[3]);
    }
}

} // namespace brelm_internal
