// Subdivision of single elements: triangles and quadrilaterals into four, tetrahedra and
// hexahedra into eight. Children keep the parent's orientation and material id; new nodes
// of one refinement round are shared through the round's edge and face tables, so that
// elements refined together stay conforming.

#include "BrelmMeshGenerator.h"
#include "BrelmRefinementNodes.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace brelm_internal {

namespace {

// Equality is exact on every coordinate, so a stored node is reused only if it sits at the very
// point now asked for. A null node, such as an id no longer in the mesh, never matches.
bool samePlace(const BrelmMeshNode* node, const BrelmPoint3D& p)
{
    if (!node)
        return false;
    const BrelmPoint3D q = node->getPosition();
    return q.getX() == p.getX() && q.getY() == p.getY() && q.getZ() == p.getZ();
}

} // namespace

// Returns the node at the midpoint of edge a-b for the current round. It creates the node through
// create when the table has no entry, or when the stored node is gone or sits elsewhere, and the
// new id then replaces the entry. Edge (7, 3) is looked up as (3, 7), so the elements on both
// sides of an edge meet the same entry whichever way they walk it.
int RefinementNodes::edgeNode(int a, int b, const BrelmPoint3D& position,
                              const std::function<int(const BrelmPoint3D&)>& create,
                              const std::function<const BrelmMeshNode*(int)>& find)
{
    if (a > b)
        std::swap(a, b);
    // Each id keeps its 32-bit pattern in one half of the key, so distinct sorted pairs give
    // distinct keys. A negative id enters as its unsigned pattern.
    const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
                              static_cast<std::uint32_t>(b);
    const auto it = m_edges.find(key);
    if (it != m_edges.end() && samePlace(find(it->second), position))
        return it->second;
    const int id = create(position);
    m_edges[key] = id;
    return id;
}

int RefinementNodes::faceNode(int a, int b, int c, int d, const BrelmPoint3D& position,
                              const std::function<int(const BrelmPoint3D&)>& create,
                              const std::function<const BrelmMeshNode*(int)>& find)
{
    // Sorting makes the key independent of the corner order and starting corner each element uses
    // for the face. A face shared by two hexahedra, or by a hexahedron and a quadrilateral with
    // the same four corners, therefore maps to one entry.
    std::array<int, 4> key{a, b, c, d};
    std::sort(key.begin(), key.end());
    const auto it = m_faces.find(key);
    if (it != m_faces.end() && samePlace(find(it->second), position))
        return it->second;
    const int id = create(position);
    m_faces[key] = id;
    return id;
}

} // namespace brelm_internal

namespace {

// Takes the unweighted average of the chosen entries of p; every index in corners must lie inside
// p.
BrelmPoint3D mean(const std::vector<BrelmPoint3D>& p, std::initializer_list<int> corners)
{
    double x = 0.0, y = 0.0, z = 0.0;
    for (int c : corners) {
        x += p[static_cast<std::size_t>(c)].getX();
        y += p[static_cast<std::size_t>(c)].getY();
        z += p[static_cast<std::size_t>(c)].getZ();
    }
    const double n = static_cast<double>(corners.size());
    return BrelmPoint3D(x / n, y / n, z / n);
}

// One element's subdivision in a mesh: corners, new nodes through the round's tables, and
// children that replace the parent.
struct Subdivider {
    BrelmMesh& mesh;
    brelm_internal::RefinementNodes& round;
    std::vector<int> corner;
    std::vector<BrelmPoint3D> p;

    // Fails without touching the mesh when the element's node count differs from count or when any
    // corner id has no node. On success, corner and p are parallel, with p[i] holding the position
    // of corner[i].
    bool load(const BrelmMeshElement& element, std::size_t count)
    {
        if (element.getNodeCount() != static_cast<int>(count))
            return false;
        corner = element.getNodeIds();
        p.clear();
        for (int id : corner) {
            const BrelmMeshNode* node = mesh.getNode(id);
            if (!node)
                return false;
            p.push_back(node->getPosition());
        }
        return true;
    }
    int create(const BrelmPoint3D& at) { return mesh.addNode(new BrelmMeshNode(at)); }
    // i and j are local corner indices of the loaded element. They are turned into mesh ids for
    // the table key, while the midpoint comes from p.
    int edge(int i, int j)
    {
        return round.edgeNode(
            corner[static_cast<std::size_t>(i)], corner[static_cast<std::size_t>(j)], mean(p, {i, j}),
            [this](const BrelmPoint3D& at) { return create(at); }, [this](int id) { return mesh.getNode(id); });
    }
    int face(int i, int j, int k, int l)
    {
        return round.faceNode(
            corner[static_cast<std::size_t>(i)], corner[static_cast<std::size_t>(j)],
            corner[static_cast<std::size_t>(k)], corner[static_cast<std::size_t>(l)], mean(p, {i, j, k, l}),
            [this](const BrelmPoint3D& at) { return create(at); }, [this](int id) { return mesh.getNode(id); });
    }
    // Replaces the parent by the children, which take its material id.
    void replace(const BrelmMeshElement& parent, BrelmMeshElementType type, const std::vector<std::vector<int>>& children,
                 std::vector<int>* deferredRemovals)
    {
        // The material id and element id are read before the parent can leave the mesh. With
        // deferredRemovals set, the parent stays in place and only its id is queued in that list.
        // Otherwise the parent is removed here, before its children are added.
        const int material = parent.getMaterialId();
        const int id = parent.getId();
        if (deferredRemovals)
            deferredRemovals->push_back(id);
        else
            mesh.removeElement(id);
        for (const std::vector<int>& ids : children) {
            auto* child = new BrelmMeshElement(type, ids);
            child->setMaterialId(material);
            mesh.addElement(child);
        }
    }
};

} // namespace

namespace brelm_internal {

// The eight children of a tetrahedron with corners c and edge midpoints m01, m02, m03, m12,
// m13, m23 (the inner octahedron cut along m03-m12), each with the parent's orientation.
std::vector<std::vector<int>> tetrahedronChildren(const int c[4], int m01, int m02, int m03, int m12, int m13, int m23)
{
    return {{c[0], m01, m02, m03}, {c[1], m01, m13, m12}, {c[2], m02, m12, m23}, {c[3], m03, m23, m13},
            {m01, m02, m03, m12},  {m01, m12, m03, m13},  {m02, m12, m23, m03}, {m12, m13, m23, m03}};
}

} // namespace brelm_internal

namespace {

bool subdivide(BrelmMesh& mesh, brelm_internal::RefinementNodes& round, const BrelmMeshElement& element,
               std::vector<int>* deferredRemovals)
{
    // Types other than the four handled return false unchanged. A failing load also returns false
    // before any node is created, so the mesh is untouched.
    Subdivider s{mesh, round, {}, {}};
    switch (element.getType()) {
    case TRIANGLE: {
        if (!s.load(element, 3))
            return false;
        const int m01 = s.edge(0, 1), m12 = s.edge(1, 2), m02 = s.edge(0, 2);
        const std::vector<int>& c = s.corner;
        // There are three corner triangles, each listing its own corner first, and the middle
        // triangle of the three midpoints.
        s.replace(element, TRIANGLE, {{c[0], m01, m02}, {c[1], m12, m01}, {c[2], m02, m12}, {m01, m12, m02}},
                  deferredRemovals);
        return true;
    }
    case QUADRILATERAL: {
        if (!s.load(element, 4))
            return false;
        const int m01 = s.edge(0, 1), m12 = s.edge(1, 2), m23 = s.edge(2, 3), m30 = s.edge(3, 0);
        // The centre goes through the face table rather than create, so a hexahedron refined in
        // the same round with a face on these four corners reuses it.
        const int ctr = s.face(0, 1, 2, 3);
        const std::vector<int>& c = s.corner;
        s.replace(element, QUADRILATERAL,
                  {{c[0], m01, ctr, m30}, {c[1], m12, ctr, m01}, {c[2], m23, ctr, m12}, {c[3], m30, ctr, m23}},
                  deferredRemovals);
        return true;
    }
    case TETRAHEDRON: {
        if (!s.load(element, 4))
            return false;
        const int m01 = s.edge(0, 1), m02 = s.edge(0, 2), m03 = s.edge(0, 3);
        const int m12 = s.edge(1, 2), m13 = s.edge(1, 3), m23 = s.edge(2, 3);
        const int c[4] = {s.corner[0], s.corner[1], s.corner[2], s.corner[3]};
        s.replace(element, TETRAHEDRON, brelm_internal::tetrahedronChildren(c, m01, m02, m03, m12, m13, m23),
                  deferredRemovals);
        return true;
    }
    case HEXAHEDRON: {
        if (!s.load(element, 8))
            return false;
        // Nodes of the 3 x 3 x 3 half-grid of the parent's local coordinates (0, 1 or 2 per
        // axis; corner order 0 (0,0,0), 1 (2,0,0), 2 (2,2,0), 3 (0,2,0), then 4 to 7 a level up).
        int grid[3][3][3];
        static const int kCorner[8][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0},
                                          {0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}};
        for (int i = 0; i < 8; ++i)
            grid[kCorner[i][0]][kCorner[i][1]][kCorner[i][2]] = s.corner[static_cast<std::size_t>(i)];
        static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                          {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (const auto& e : kEdges) {
            const int id = s.edge(e[0], e[1]);
            // An edge midpoint's grid cell is the average of its two ends' coordinates. Edge {1,
            // 2} joins (2,0,0) and (2,2,0), so its node lands in grid[2][1][0].
            grid[(kCorner[e[0]][0] + kCorner[e[1]][0]) / 2][(kCorner[e[0]][1] + kCorner[e[1]][1]) / 2]
                [(kCorner[e[0]][2] + kCorner[e[1]][2]) / 2] = id;
        }
        static const int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                         {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        for (const auto& f : kFaces) {
            const int id = s.face(f[0], f[1], f[2], f[3]);
            int at[3];
            for (int axis = 0; axis < 3; ++axis)
                at[axis] = (kCorner[f[0]][axis] + kCorner[f[1]][axis] + kCorner[f[2]][axis] + kCorner[f[3]][axis]) / 4;
            grid[at[0]][at[1]][at[2]] = id;
        }
        // The body centre is interior to the parent and never shared, so it is created directly
        // and entered in no table.
        grid[1][1][1] = s.create(mean(s.p, {0, 1, 2, 3, 4, 5, 6, 7}));
        std::vector<std::vector<int>> children;
        for (int i = 0; i < 8; ++i) {
            std::vector<int> child;
            for (int j = 0; j < 8; ++j)
                child.push_back(grid[kCorner[i][0] / 2 + kCorner[j][0] / 2][kCorner[i][1] / 2 + kCorner[j][1] / 2]
                                    [kCorner[i][2] / 2 + kCorner[j][2] / 2]);
            children.push_back(child);
        }
        s.replace(element, HEXAHEDRON, children, deferredRemovals);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// Creates the shared tables on first use and returns the same object on later calls. When asked
// for a different mesh than the one it holds, it first calls startRound with that mesh.
// Consecutive calls for one mesh therefore share edge and face nodes, which keeps elements refined
// one call at a time conforming.
brelm_internal::RefinementNodes& BrelmMeshGenerator::refinementRound(const BrelmMesh* mesh)
{
    if (!m_refinementNodes)
        m_refinementNodes = std::make_shared<brelm_internal::RefinementNodes>();
    if (m_refinementNodes->mesh() != mesh)
        m_refinementNodes->startRound(mesh);
    return *m_refinementNodes;
}

bool BrelmMeshGenerator::refineElementMultiGrid(BrelmMesh* mesh, int elementId, int level, const BrelmMeshParameters&)
{
    if (!mesh)
        return false;
    BrelmMeshElement* element = mesh->getElement(elementId);
    if (!element)
        return false;
    // Any std::exception thrown during refinement is reported as false rather than passed on.
    try {
        switch (element->getType()) {
        case TRIANGLE:
            return refineTriangleMultiGrid(mesh, element, level);
        case QUADRILATERAL:
            return refineQuadrilateralMultiGrid(mesh, element, level);
        case TETRAHEDRON:
            return refineTetrahedronMultiGrid(mesh, element, level);
        case HEXAHEDRON:
            return refineHexahedronMultiGrid(mesh, element, level);
        default:
            return false;
        }
    } catch (const std::exception&) {
        return false;
    }
}

bool BrelmMeshGenerator::refineTriangleMultiGrid(BrelmMesh* mesh, BrelmMeshElement* element, int)
{
    // The type test guards a direct call with a mismatched element. m_deferredRemovals decides,
    // through replace, whether each parent is removed at once or queued.
    return mesh && element && element->getType() == TRIANGLE &&
           subdivide(*mesh, refinementRound(mesh), *element, m_deferredRemovals);
}

bool BrelmMeshGenerator::refineQuadrilateralMultiGrid(BrelmMesh* mesh, BrelmMeshElement* element, int)
{
    return mesh && element && element->getType() == QUADRILATERAL &&
           subdivide(*mesh, refinementRound(mesh), *element, m_deferredRemovals);
}

bool BrelmMeshGenerator::refineTetrahedronMultiGrid(BrelmMesh* mesh, BrelmMeshElement* element, int)
{
    return mesh && element && element->getType() == TETRAHEDRON &&
           subdivide(*mesh, refinementRound(mesh), *element, m_deferredRemovals);
}

bool BrelmMeshGenerator::refineHexahedronMultiGrid(BrelmMesh* mesh, BrelmMeshElement* element, int)
{
    return mesh && element && element->getType() == HEXAHEDRON &&
           subdivide(*mesh, refinementRound(mesh), *element, m_deferredRemovals);
}
