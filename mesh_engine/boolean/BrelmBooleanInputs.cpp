// Questions asked of an input before a Boolean (defects to clean, curves lying on its own
// surface, open or closed, one common plane) and the cleaned and stripped copies.
#include "BrelmMeshBooleanEngine.h"

#include "BrelmBooleanInternal.h"
#include "BrelmMesh.h"
#include "BrelmMeshEdge.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshLazyEdges.h"
#include "BrelmMeshNode.h"
#include "BrelmMeshUtils.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <unordered_set>

using namespace brelm_boolean;

namespace {

// Node ids of a triangle, sorted, spread over the low bits a flat table indexes by.
struct SortedIdTripleHash {
    std::size_t operator()(const std::array<int, 3>& t) const
    {
        return static_cast<std::size_t>(
            mixBits(mixBits(mixBits(static_cast<std::uint32_t>(t[0])) ^ static_cast<std::uint32_t>(t[1])) ^
                    static_cast<std::uint32_t>(t[2])));
    }
};

// The element check of the mesh core, with nodes found through the mesh's id index.
bool elementIsValid(const BrelmMeshElement& element, const BrelmMesh& mesh)
{
    BrelmPoint3D p[4];
    std::size_t count = 0;
    for (int id : element.getNodeIds()) {
        const BrelmMeshNode* node = mesh.getNode(id);
        if (!node)
            return false;
        if (count < 4)
            p[count] = node->getPosition();
        ++count;
    }
    if (element.getType() == TRIANGLE)
        return count == 3 && BrelmMeshUtils::calculateTriangleArea(p[0], p[1], p[2]) > 1e-12;
    if (element.getType() == TETRAHEDRON)
        return count == 4 && std::fabs(BrelmMeshUtils::calculateTetrahedronVolume(p[0], p[1], p[2], p[3])) > 1e-15;
    return true;
}

bool hasRepeatedId(const std::vector<int>& ids)
{
    for (std::size_t i = 0; i < ids.size(); ++i)
        for (std::size_t j = i + 1; j < ids.size(); ++j)
            if (ids[i] == ids[j])
                return true;
    return false;
}

// Whether some side of the mesh's elements belongs to one element alone (an element named
// by two entries of the list counts once, as in the mesh's edge topology): for meshes whose
// edges are their elements' sides, the question getBoundaryEdges answers.
bool hasSideOfOneElement(const BrelmMesh& mesh)
{
    std::vector<std::pair<std::uint64_t, int>> sides;
    sides.reserve(mesh.getElements().size() * 3);
    for (const BrelmMeshElement* element : mesh.getElements())
        if (element)
            forEachElementSide(element->getNodeIds(), [&](const std::pair<int, int>& side) {
                sides.emplace_back(sideCode(side), element->getId());
            });
    std::sort(sides.begin(), sides.end());
    for (std::size_t run = 0; run < sides.size();) {
        std::size_t end = run + 1;
        bool shared = false;
        for (; end < sides.size() && sides[end].first == sides[run].first; ++end)
            shared = shared || sides[end].second != sides[run].second;
        if (!shared)
            return true;
        run = end;
    }
    return false;
}

// How much of the space around points just behind its triangles the surface wraps: the
// median over a few such points of the generalised winding number (the signed solid angles
// of all triangles over 4 pi, taken without sign). About 1 for a closed surface with a few
// gaps, which stays a solid with holes; at most about one half behind a sheet, and below
// that over most of an open shell or bowl.
double medianWrapping(const BrelmMesh& mesh)
{
    struct Face {
        BrelmVector3D a, b, c;
    };
    std::vector<Face> faces;
    std::vector<std::pair<double, std::size_t>> byArea;
    faces.reserve(mesh.getElements().size());
    for (const BrelmMeshElement* element : mesh.getElements()) {
        if (!element || element->getNodeCount() < 3)
            continue;
        const std::vector<int>& ids = element->getNodeIds();
        const BrelmMeshNode* n0 = mesh.getNode(ids[0]);
        for (std::size_t k = 2; k < ids.size(); ++k) {
            const BrelmMeshNode* n1 = mesh.getNode(ids[k - 1]);
            const BrelmMeshNode* n2 = mesh.getNode(ids[k]);
            if (!n0 || !n1 || !n2)
                continue;
            const BrelmPoint3D p0 = n0->getPosition(), p1 = n1->getPosition(), p2 = n2->getPosition();
            faces.push_back({BrelmVector3D(p0.getX(), p0.getY(), p0.getZ()), BrelmVector3D(p1.getX(), p1.getY(), p1.getZ()),
                             BrelmVector3D(p2.getX(), p2.getY(), p2.getZ())});
        }
    }
    if (faces.empty())
        return 0.0;
    // Probes behind triangles spread over the element list, a small fraction of each
    // triangle's size behind its centroid.
    constexpr std::size_t kProbes = 9;
    std::vector<double> wrapping;
    const std::size_t step = std::max<std::size_t>(1, faces.size() / kProbes);
    for (std::size_t f = step / 2; f < faces.size() && wrapping.size() < kProbes; f += step) {
        const Face& t = faces[f];
        const BrelmVector3D normal = (t.b - t.a).cross(t.c - t.a);
        const double twiceArea = normal.magnitude();
        if (!(twiceArea > 0.0))
            continue;
        const BrelmVector3D q = (t.a + t.b + t.c) * (1.0 / 3.0) - normal * (1e-3 * std::sqrt(twiceArea) / twiceArea);
        double solidAngle = 0.0;
        for (const Face& g : faces) {
            // Van Oosterom and Strackee's formula for the solid angle of a triangle.
            const BrelmVector3D a = g.a - q, b = g.b - q, c = g.c - q;
            const double la = a.magnitude(), lb = b.magnitude(), lc = c.magnitude();
            const double numerator = a.dot(b.cross(c));
            const double denominator = la * lb * lc + a.dot(b) * lc + b.dot(c) * la + c.dot(a) * lb;
            solidAngle += 2.0 * std::atan2(numerator, denominator);
        }
        wrapping.push_back(std::fabs(solidAngle) / (4.0 * 3.14159265358979323846));
    }
    if (wrapping.empty())
        return 0.0;
    std::nth_element(wrapping.begin(), wrapping.begin() + wrapping.size() / 2, wrapping.end());
    return wrapping[wrapping.size() / 2];
}

// Flat triangles of three distinct corners (caps: the middle corner on the longest side,
// or needles whose two near corners the node merge left apart) are removed the way a
// tessellation is mended without opening it: the longest side is flipped with the neighbour
// across it, which splits that neighbour at the middle corner. Every side stays matched by
// its opposite, so a closed surface stays closed and its shape moves by no more than the
// cap's thickness. A triangle whose side cannot be flipped (no single neighbour across it,
// or the new side already an edge) is left, and so is any left after a bounded number of
// flips; the side codes flipped away are returned, so that the edge list can forget them.
// Only meshes of triangles alone are mended; others keep the drop that follows.
using Triangle = std::array<int, 3>;

struct SideCodeHash {
    std::size_t operator()(std::uint64_t code) const { return static_cast<std::size_t>(mixBits(code)); }
};

struct MendNodeIdHash {
    std::size_t operator()(int id) const { return static_cast<std::size_t>(mixBits(static_cast<std::uint32_t>(id))); }
};

template <typename Position>
bool triangleIsValid(const Triangle& t, const Position& position)
{
    return BrelmMeshUtils::calculateTriangleArea(position(t[0]), position(t[1]), position(t[2])) > 1e-12;
}

// The flips on triangles given as node ids (`flat`: the indices of the flat ones, in order;
// `position`: a node's position by id); the triangles flipped are changed in place. With
// `only` (sorted node ids), the table of sides holds just the triangles at those nodes,
// which answers exactly every side with an end there: a flip whose flat triangle has a
// corner elsewhere is not made, the flips made so far are undone and false is returned.
template <typename Position>
bool flipWithSideTable(std::vector<Triangle>& triangles, const std::vector<std::size_t>& flat, const Position& position,
                       const std::vector<int>* only, std::vector<std::uint64_t>& flipped)
{
    // A bit per id modulo 4096 turns almost every id away before the search.
    std::array<std::uint64_t, 64> mask{};
    if (only)
        for (int id : *only)
            mask[(static_cast<std::uint32_t>(id) >> 6) & 63] |= std::uint64_t(1) << (static_cast<std::uint32_t>(id) & 63);
    auto covered = [only, &mask](int id) {
        if (!only)
            return true;
        return ((mask[(static_cast<std::uint32_t>(id) >> 6) & 63] >> (static_cast<std::uint32_t>(id) & 63)) & 1) != 0 &&
               std::binary_search(only->begin(), only->end(), id);
    };

    // Directed side -> the one triangle using it in that direction (-1: more than one).
    auto directed = [](int from, int to) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) | static_cast<std::uint32_t>(to);
    };
    // A side flipped away stays in the table as -2, which reads as absent.
    std::size_t tabled = triangles.size();
    if (only) {
        tabled = 0;
        for (const Triangle& t : triangles)
            tabled += covered(t[0]) || covered(t[1]) || covered(t[2]) ? 1 : 0;
    }
    FlatTable<std::uint64_t, SideCodeHash> sides(3 * tabled);
    auto set = [&sides](std::uint64_t side, int value) {
        const auto entry = sides.emplace(side, value);
        if (!entry.second)
            *entry.first = value;
    };
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        if (only && !covered(triangles[t][0]) && !covered(triangles[t][1]) && !covered(triangles[t][2]))
            continue;
        for (std::size_t k = 0; k < 3; ++k) {
            const int from = triangles[t][k], to = triangles[t][(k + 1) % 3];
            if (from == to)
                continue;
            const auto entry = sides.emplace(directed(from, to), static_cast<int>(t));
            if (!entry.second)
                *entry.first = -1;
        }
    }
    auto userOf = [&](int from, int to) {
        const int* user = sides.find(directed(from, to));
        return user ? *user : -2;
    };
    auto normalOf = [&](int a, int b, int c) {
        const BrelmPoint3D pa = position(a);
        return BrelmVector3D(pa, position(b)).cross(BrelmVector3D(pa, position(c)));
    };

    std::vector<std::pair<std::size_t, Triangle>> undo;
    std::vector<std::size_t> work(flat.rbegin(), flat.rend());
    std::size_t budget = 8 * flat.size() + 16;
    while (!work.empty() && budget > 0) {
        --budget;
        const std::size_t t = work.back();
        work.pop_back();
        const Triangle ids = triangles[t];
        if (ids[0] == ids[1] || ids[1] == ids[2] || ids[0] == ids[2] || triangleIsValid(ids, position))
            continue;
        // The longest side (a, b); m is the corner between them.
        std::size_t k = 0;
        double longest = -1.0;
        for (std::size_t i = 0; i < 3; ++i) {
            const double length = position(ids[i]).distanceTo(position(ids[(i + 1) % 3]));
            if (length > longest) {
                longest = length;
                k = i;
            }
        }
        const int a = ids[k], b = ids[(k + 1) % 3], m = ids[(k + 2) % 3];
        if (!covered(a) || !covered(b) || !covered(m)) {
            for (auto it = undo.rbegin(); it != undo.rend(); ++it)
                triangles[it->first] = it->second;
            flipped.clear();
            return false;
        }
        const int other = userOf(b, a);
        if (userOf(a, b) != static_cast<int>(t) || other < 0 || static_cast<std::size_t>(other) == t)
            continue;
        int x = -1;
        for (int id : triangles[static_cast<std::size_t>(other)])
            if (id != a && id != b)
                x = id;
        if (x < 0 || x == m || userOf(m, x) != -2 || userOf(x, m) != -2)
            continue;
        // The two halves of the neighbour must face as it does (m between a and b as seen
        // from x); a flat neighbour has no facing to keep.
        const BrelmVector3D facing = normalOf(b, a, x);
        if (facing.magnitude() > 0.0 && (normalOf(a, x, m).dot(facing) < 0.0 || normalOf(x, b, m).dot(facing) < 0.0))
            continue;
        if (only) {
            undo.emplace_back(t, triangles[t]);
            undo.emplace_back(static_cast<std::size_t>(other), triangles[static_cast<std::size_t>(other)]);
        }
        triangles[t] = {a, x, m};
        triangles[static_cast<std::size_t>(other)] = {x, b, m};
        set(directed(a, b), -2);
        set(directed(b, a), -2);
        set(directed(a, x), static_cast<int>(t));
        set(directed(x, m), static_cast<int>(t));
        set(directed(m, a), static_cast<int>(t));
        set(directed(x, b), other);
        set(directed(b, m), other);
        set(directed(m, x), other);
        flipped.push_back(sideCode(sideKey(a, b)));
        for (std::size_t u : {t, static_cast<std::size_t>(other)})
            if (!triangleIsValid(triangles[u], position))
                work.push_back(u);
    }
    std::sort(flipped.begin(), flipped.end());
    return true;
}

// The flips, first with the sides at the flat triangles' corners alone (a table of a few
// dozen triangles rather than of every side of the mesh), which answers all the flips
// unless one reaches beyond those corners; then with every side.
template <typename Position>
std::vector<std::uint64_t> flipAwayFlatTriangles(std::vector<Triangle>& triangles, const std::vector<std::size_t>& flat,
                                                 const Position& position)
{
    std::vector<std::uint64_t> flipped;
    if (flat.empty())
        return flipped;
    std::vector<int> corners;
    corners.reserve(3 * flat.size());
    for (std::size_t t : flat)
        corners.insert(corners.end(), triangles[t].begin(), triangles[t].end());
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    if (!flipWithSideTable(triangles, flat, position, &corners, flipped))
        flipWithSideTable(triangles, flat, position, nullptr, flipped);
    return flipped;
}

// The flips on the mesh's elements. Only meshes of triangles alone are mended; others keep
// the drop that follows.
std::vector<std::uint64_t> flipAwayFlatTriangles(BrelmMesh& mesh, const std::vector<BrelmMeshElement*>& flatOnes)
{
    std::vector<BrelmMeshElement*> elements;
    elements.reserve(mesh.getElements().size());
    std::vector<Triangle> triangles;
    triangles.reserve(mesh.getElements().size());
    std::vector<std::size_t> flat;
    std::size_t next = 0; // flatOnes are in element order
    for (BrelmMeshElement* element : mesh.getElements()) {
        if (!element)
            continue;
        const std::vector<int>& ids = element->getNodeIds();
        if (element->getType() != TRIANGLE || ids.size() != 3)
            return {};
        // Triangles the node merge collapsed go anyway: they border nothing.
        if (hasRepeatedId(ids))
            continue;
        if (next < flatOnes.size() && flatOnes[next] == element) {
            flat.push_back(triangles.size());
            ++next;
        }
        elements.push_back(element);
        triangles.push_back({ids[0], ids[1], ids[2]});
    }
    const std::vector<std::uint64_t> flipped =
        flipAwayFlatTriangles(triangles, flat, [&mesh](int id) { return mesh.getNode(id)->getPosition(); });
    if (!flipped.empty())
        for (std::size_t t = 0; t < triangles.size(); ++t) {
            const std::vector<int>& ids = elements[t]->getNodeIds();
            if (ids[0] != triangles[t][0] || ids[1] != triangles[t][1] || ids[2] != triangles[t][2])
                elements[t]->setNodeIds({triangles[t][0], triangles[t][1], triangles[t][2]});
        }
    return flipped;
}

// Whether flat triangles of three distinct nodes are all that cleaning the mesh would
// change: its edges are its triangles' sides, no two nodes are closer than the merge
// tolerance (nor share a cell of the grid the triangle keys are made on, so that equal keys
// are equal node sets) and no triangle repeats another or a node. Then the flips are done on
// the node ids alone and the copy is made once, without the merge, the key table and the
// edge pass, which would find nothing. `triangles` and `flat` receive the triangles' node ids
// and the indices of the flat ones.
bool onlyFlatTrianglesToMend(const BrelmMesh& mesh, double tolerance, std::vector<Triangle>& triangles,
                             std::vector<std::size_t>& flat)
{
    const double e = std::max(1e-8, tolerance);
    if (e != std::max(1e-9, tolerance) || !edgesAreElementSides(mesh))
        return false;
    const double inverse = 1.0 / e;
    const auto& nodes = mesh.getNodes();
    FlatTable<PointKey, PointKeyHash> cells(nodes.size());
    std::vector<BrelmPoint3D> points;
    std::vector<PointKey> keys;
    points.reserve(nodes.size());
    keys.reserve(nodes.size());
    for (const BrelmMeshNode* node : nodes) {
        if (!node)
            return false;
        keys.push_back(makePointKey(node->getPosition(), inverse));
        if (!cells.emplace(keys.back(), static_cast<int>(points.size())).second)
            return false;
        points.push_back(node->getPosition());
    }
    // Every node has a cell of its own: a node closer than e to another is in one of the
    // cells around it. Closeness goes both ways, so each node looks only at the 13 cells
    // that come after its own (the other 13 look at it).
    static const std::int64_t kForward[13][3] = {{0, 0, 1},  {0, 1, -1}, {0, 1, 0},  {0, 1, 1},  {1, -1, -1},
                                                 {1, -1, 0}, {1, -1, 1}, {1, 0, -1}, {1, 0, 0},  {1, 0, 1},
                                                 {1, 1, -1}, {1, 1, 0},  {1, 1, 1}};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const BrelmPoint3D& p = points[i];
        const PointKey& c = keys[i];
        for (const auto& d : kForward) {
            const int* other = cells.find(PointKey{c[0] + d[0], c[1] + d[1], c[2] + d[2]});
            if (other && points[static_cast<std::size_t>(*other)].distanceTo(p) < e)
                return false;
        }
    }
    const auto& elements = mesh.getElements();
    triangles.reserve(elements.size());
    FlatTable<Triangle, SortedIdTripleHash> seen(elements.size());
    auto position = [&mesh](int id) { return mesh.getNode(id)->getPosition(); };
    for (const BrelmMeshElement* element : elements) {
        if (!element || element->getType() != TRIANGLE)
            return false;
        const std::vector<int>& ids = element->getNodeIds();
        if (ids.size() != 3 || hasRepeatedId(ids))
            return false;
        const Triangle t{ids[0], ids[1], ids[2]};
        for (int id : t)
            if (!mesh.getNode(id))
                return false;
        if (!triangleIsValid(t, position)) {
            flat.push_back(triangles.size());
        } else {
            Triangle sorted = t;
            std::sort(sorted.begin(), sorted.end());
            if (!seen.emplace(sorted, 0).second)
                return false;
        }
        triangles.push_back(t);
    }
    return !flat.empty();
}

} // namespace

bool brelm_boolean::edgesAreElementSides(const BrelmMesh& mesh)
{
    if (!brelm_internal::LazyEdges::waiting(mesh))
        return false;
    for (const BrelmMeshElement* element : mesh.getElements()) {
        if (!element)
            continue;
        const std::vector<int>& ids = element->getNodeIds();
        const bool plain = (element->getType() == TRIANGLE && ids.size() == 3) ||
                           (element->getType() == QUADRILATERAL && ids.size() == 4);
        if (!plain || hasRepeatedId(ids))
            return false;
    }
    return true;
}

// Free edges (no element side) whose ends and midpoint lie on the mesh's own surface, in
// edge order; with `firstOnly` the search stops at the first.
std::vector<const BrelmMeshEdge*> BrelmMeshBooleanEngine::embeddedFreeEdges(const BrelmMesh& mesh,
                                                                            bool firstOnly) const
{
    std::vector<const BrelmMeshEdge*> found;
    if (mesh.getElementCount() == 0 || edgesAreElementSides(mesh) || mesh.getEdgeCount() == 0)
        return found;
    const std::vector<std::uint64_t> sides = sortedElementSideCodes(mesh);
    std::vector<BrelmPoint3D> vertices;
    std::vector<std::vector<int>> faces;
    bool prepared = false;
    for (const BrelmMeshEdge* edge : mesh.getEdges()) {
        if (!edge ||
            std::binary_search(sides.begin(), sides.end(), sideCode(sideKey(edge->getNode1Id(), edge->getNode2Id()))))
            continue;
        const BrelmMeshNode* a = mesh.getNode(edge->getNode1Id());
        const BrelmMeshNode* b = mesh.getNode(edge->getNode2Id());
        if (!a || !b)
            continue;
        if (!prepared) {
            vertices = mesh.getVertices();
            faces = mesh.getFaces();
            prepared = true;
        }
        const BrelmPoint3D pa = a->getPosition();
        const BrelmPoint3D pb = b->getPosition();
        if (isPointNearPreparedSurface(pa, vertices, faces) && isPointNearPreparedSurface(pb, vertices, faces) &&
            isPointNearPreparedSurface(pa.midpointTo(pb), vertices, faces)) {
            found.push_back(edge);
            if (firstOnly)
                break;
        }
    }
    return found;
}

namespace {

// Whether the mesh's edges need sanitising: an edge of one node or of a missing node, or
// one named twice.
bool edgesNeedSanitization(const BrelmMesh& mesh)
{
    // Edges that still wait to be built from these elements (each of three or more
    // distinct, existing nodes) will be distinct pairs of distinct, existing nodes.
    if (brelm_internal::LazyEdges::waiting(mesh))
        return false;
    // An edge named twice: the codes are sorted and compared.
    std::vector<std::uint64_t> edges;
    edges.reserve(mesh.getEdges().size());
    for (const BrelmMeshEdge* edge : mesh.getEdges()) {
        if (!edge || edge->getNode1Id() == edge->getNode2Id() || !mesh.getNode(edge->getNode1Id()) ||
            !mesh.getNode(edge->getNode2Id()))
            return true;
        edges.push_back(sideCode(sideKey(edge->getNode1Id(), edge->getNode2Id())));
    }
    std::sort(edges.begin(), edges.end());
    return std::adjacent_find(edges.begin(), edges.end()) != edges.end();
}

} // namespace

bool BrelmMeshBooleanEngine::meshNeedsBooleanSanitization(const BrelmMesh* mesh) const
{
    if (!mesh)
        return false;
    // Invalid elements first: a mesh with flat triangles is answered without the node grid.
    // A valid element names only existing nodes.
    for (const BrelmMeshElement* element : mesh->getElements())
        if (!element || element->getNodeCount() < 3 || hasRepeatedId(element->getNodeIds()) ||
            !elementIsValid(*element, *mesh))
            return true;
    // Two nodes in one cell of the tolerance grid closer than the tolerance: the nodes of a
    // cell are chained from the cell's table entry, so each is compared only with those of
    // its own cell, without sorting every node (this runs on both operands of every call).
    const double e = std::max(1e-8, m_tolerance);
    const double inverse = 1.0 / e;
    const std::size_t nodeCount = mesh->getNodes().size();
    std::vector<BrelmPoint3D> positions;
    positions.reserve(nodeCount);
    std::vector<int> nextInCell;
    nextInCell.reserve(nodeCount);
    FlatTable<PointKey, PointKeyHash> cells(nodeCount);
    bool cellShared = false;
    for (const BrelmMeshNode* node : mesh->getNodes()) {
        if (!node)
            return true;
        const BrelmPoint3D p = node->getPosition();
        const int index = static_cast<int>(positions.size());
        const auto entry = cells.emplace(makePointKey(p, inverse), index);
        int other = entry.second ? -1 : *entry.first;
        nextInCell.push_back(other);
        if (!entry.second) {
            *entry.first = index;
            cellShared = true;
        }
        for (; other >= 0; other = nextInCell[static_cast<std::size_t>(other)])
            if (positions[static_cast<std::size_t>(other)].distanceTo(p) <= e)
                return true;
        positions.push_back(p);
    }
    // A triangle named twice (in any orientation). When every node has a cell of its own and
    // the triangles' keys are made on the same grid, two triangles have equal keys exactly
    // when they name the same nodes: their sorted node ids are looked up in a flat table,
    // without making a key of nine rounded coordinates per triangle.
    if (!cellShared && e == std::max(1e-9, m_tolerance)) {
        const auto& elements = mesh->getElements();
        FlatTable<std::array<int, 3>, SortedIdTripleHash> seen(elements.size());
        for (const BrelmMeshElement* element : elements) {
            const std::vector<int>& ids = element->getNodeIds();
            for (std::size_t k = 2; k < ids.size(); ++k) {
                std::array<int, 3> triple{ids[0], ids[k - 1], ids[k]};
                std::sort(triple.begin(), triple.end());
                if (!seen.emplace(triple, 0).second)
                    return true;
            }
        }
        return edgesNeedSanitization(*mesh);
    }
    // Otherwise the keys' hashes are sorted with their index (16 bytes an entry rather than
    // the 72 of a key), and keys of equal hash compared.
    std::vector<TriangleKey> triangles;
    triangles.reserve(mesh->getElements().size());
    for (const BrelmMeshElement* element : mesh->getElements()) {
        const std::vector<int>& ids = element->getNodeIds();
        const BrelmMeshNode* first = mesh->getNode(ids[0]);
        if (!first)
            return true;
        for (std::size_t k = 2; k < ids.size(); ++k) {
            const BrelmMeshNode* b = mesh->getNode(ids[k - 1]);
            const BrelmMeshNode* c = mesh->getNode(ids[k]);
            if (!b || !c)
                return true;
            triangles.push_back(makeTriangleKey(first->getPosition(), b->getPosition(), c->getPosition(), m_tolerance));
        }
    }
    std::vector<std::pair<std::uint64_t, std::size_t>> hashes(triangles.size());
    const TriangleKeyHash hash;
    for (std::size_t i = 0; i < triangles.size(); ++i)
        hashes[i] = {static_cast<std::uint64_t>(hash(triangles[i])), i};
    std::sort(hashes.begin(), hashes.end());
    for (std::size_t start = 0; start < hashes.size();) {
        std::size_t end = start + 1;
        while (end < hashes.size() && hashes[end].first == hashes[start].first)
            ++end;
        for (std::size_t i = start; i < end; ++i)
            for (std::size_t j = i + 1; j < end; ++j)
                if (triangles[hashes[i].second] == triangles[hashes[j].second])
                    return true;
        start = end;
    }
    return edgesNeedSanitization(*mesh);
}

bool BrelmMeshBooleanEngine::meshHasEmbeddedLowDimensionalGeometry(const BrelmMesh* mesh) const
{
    return mesh && !embeddedFreeEdges(*mesh, true).empty();
}

bool BrelmMeshBooleanEngine::isLikelyOpenSurfaceMesh(const BrelmMesh* mesh) const
{
    if (!mesh)
        return false;
    // The edge list of the caller's mesh is rebuilt in place (built when first read).
    const_cast<BrelmMesh*>(mesh)->buildEdges();
    if (edgesAreElementSides(*mesh) ? !hasSideOfOneElement(*mesh) : mesh->getBoundaryEdges().empty())
        return false;
    // A solid with gaps (faces missing, seams that do not meet) is no open surface: a Boolean
    // with it has no inside to go by, and the solid road refuses it.
    if (medianWrapping(*mesh) > 0.9)
        return false;
    std::vector<BrelmPoint3D> probes;
    const BrelmBoundingBox box = mesh->getBoundingBox();
    if (!box.isEmpty()) {
        const BrelmPoint3D c = box.getCenter();
        const double width = box.getMaxX() - box.getMinX();
        probes.push_back(c);
        probes.emplace_back(box.getMinX() + 0.25 * width, c.getY(), c.getZ());
        probes.emplace_back(box.getMinX() + 0.75 * width, c.getY(), c.getZ());
    }
    BrelmPoint3D sum(0, 0, 0);
    int count = 0;
    for (const BrelmMeshNode* node : mesh->getNodes())
        if (node) {
            sum = sum + node->getPosition();
            ++count;
        }
    if (count > 0)
        probes.push_back(sum / static_cast<double>(count));
    const std::vector<BrelmPoint3D> vertices = mesh->getVertices();
    const std::vector<std::vector<int>> faces = mesh->getFaces();
    for (const BrelmPoint3D& probe : probes)
        if (isPointInsidePreparedSurface(probe, box, vertices, faces) && !isPointNearPreparedSurface(probe, vertices, faces))
            return false;
    return true;
}

bool BrelmMeshBooleanEngine::fitCommonPlane(const BrelmMesh* first, const BrelmMesh* second, double tolerance,
                                            PlaneFrame& frame) const
{
    std::vector<BrelmPoint3D> points;
    for (const BrelmMesh* mesh : {first, second})
        if (mesh)
            for (const BrelmMeshNode* node : mesh->getNodes())
                if (node)
                    points.push_back(node->getPosition());
    if (points.size() < 3)
        return false;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            const BrelmVector3D u(points[i], points[j]);
            if (!(u.magnitude() > tolerance))
                continue;
            for (std::size_t k = j + 1; k < n; ++k) {
                const BrelmVector3D w = u.cross(BrelmVector3D(points[i], points[k]));
                if (!(w.magnitude() > tolerance))
                    continue;
                frame.origin = points[i];
                frame.uAxis = u.normalize();
                frame.normal = w.normalize();
                frame.vAxis = frame.normal.cross(frame.uAxis).normalize();
                frame.valid = true;
                const double limit = std::max(1e-7, tolerance);
                for (const BrelmPoint3D& p : points)
                    if (std::fabs(BrelmVector3D(frame.origin, p).dot(frame.normal)) > limit) {
                        frame.valid = false;
                        return false;
                    }
                return true;
            }
        }
    }
    return false;
}

int BrelmMeshBooleanEngine::countNonManifoldAdjacencies(const BrelmMesh* mesh) const
{
    if (!mesh)
        return 0;
    std::unordered_map<std::pair<int, int>, int, PairHash> uses;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element || element->getNodeCount() < 2)
            continue;
        const bool surface = element->getType() == TRIANGLE || element->getType() == QUADRILATERAL;
        if (!surface && element->getNodeCount() < 3)
            continue;
        for (const auto& side : elementSides(element->getNodeIds()))
            ++uses[side];
    }
    int excess = 0;
    for (const auto& entry : uses)
        if (entry.second > 2)
            excess += entry.second - 2;
    return excess;
}

BrelmMesh* BrelmMeshBooleanEngine::sanitizeMeshForBoolean(const BrelmMesh* mesh, std::size_t* flatDropped) const
{
    if (flatDropped)
        *flatDropped = 0;
    if (!mesh)
        return nullptr;
    {
        std::vector<std::array<int, 3>> triangles;
        std::vector<std::size_t> flat;
        if (onlyFlatTrianglesToMend(*mesh, m_tolerance, triangles, flat))
            return mendFlatTrianglesOnly(*mesh, triangles, flat, flatDropped);
    }
    // Edges that are only the elements' sides are left to be made from the cleaned elements,
    // and the copy comes out as such a mesh, which the checks after read from its elements.
    const bool sidesOnly = edgesAreElementSides(*mesh);
    BrelmMesh* copy = cloneMesh(mesh);
    if (!copy)
        return nullptr;
    // Dropped unbuilt, so that changing an element does not first build them all.
    if (sidesOnly)
        copy->clearEdges();
    auto* self = const_cast<BrelmMeshBooleanEngine*>(this);
    self->mergeCloseNodes(copy, std::max(1e-8, m_tolerance));
    std::unordered_set<TriangleKey, TriangleKeyHash> keys;
    keys.reserve(2 * copy->getElements().size() + 1);
    std::vector<int> dropped;
    // Flat triangles of three distinct nodes are set aside for the flips below, which keep a
    // closed surface closed; dropping them would leave their sides unmatched.
    std::vector<BrelmMeshElement*> flat;
    for (BrelmMeshElement* element : copy->getElements()) {
        if (!element)
            continue;
        const std::vector<int>& ids = element->getNodeIds();
        const bool repeated = hasRepeatedId(ids);
        bool goes = ids.size() < 3 || !elementIsValid(*element, *copy) || repeated;
        if (goes && ids.size() == 3 && !repeated && element->getType() == TRIANGLE && copy->getNode(ids[0]) &&
            copy->getNode(ids[1]) && copy->getNode(ids[2])) {
            flat.push_back(element);
            continue;
        }
        for (std::size_t k = 2; !goes && k < ids.size(); ++k) {
            const BrelmMeshNode* a = copy->getNode(ids[0]);
            const BrelmMeshNode* b = copy->getNode(ids[k - 1]);
            const BrelmMeshNode* c = copy->getNode(ids[k]);
            goes = !a || !b || !c ||
                   !keys.insert(makeTriangleKey(a->getPosition(), b->getPosition(), c->getPosition(), m_tolerance)).second;
        }
        if (goes)
            dropped.push_back(element->getId());
    }
    std::vector<std::uint64_t> flippedSides;
    if (!flat.empty()) {
        flippedSides = flipAwayFlatTriangles(*copy, flat);
        // A flip creates no side that was there before, so no triangle it makes repeats
        // another.
        for (const BrelmMeshElement* element : flat)
            if (!elementIsValid(*element, *copy)) {
                dropped.push_back(element->getId());
                if (flatDropped)
                    ++*flatDropped;
            }
    }
    copy->removeElements(dropped);
    std::set<std::pair<int, int>> pairs;
    std::vector<const BrelmMeshEdge*> keptEdges;
    bool edgeDropped = false;
    for (const BrelmMeshEdge* edge : copy->getEdges()) {
        if (!edge)
            continue;
        const int a = edge->getNode1Id();
        const int b = edge->getNode2Id();
        if (a == b || !copy->getNode(a) || !copy->getNode(b) || !pairs.insert(sideKey(a, b)).second ||
            std::binary_search(flippedSides.begin(), flippedSides.end(), sideCode(sideKey(a, b))))
            edgeDropped = true;
        else
            keptEdges.push_back(edge);
    }
    // The edges are listed anew (finalising rebuilds them from the elements and these pairs
    // anyway): removing them one at a time renumbers the whole mesh each time.
    if (edgeDropped) {
        struct Kept {
            int a, b;
            bool onBoundary;
            int boundaryId;
        };
        std::vector<Kept> kept;
        kept.reserve(keptEdges.size());
        for (const BrelmMeshEdge* edge : keptEdges)
            kept.push_back({edge->getNode1Id(), edge->getNode2Id(), edge->isOnBoundary(), edge->getBoundaryId()});
        copy->clearEdges();
        for (const Kept& k : kept) {
            auto* edge = new BrelmMeshEdge(copy->getNode(k.a), copy->getNode(k.b));
            edge->setOnBoundary(k.onBoundary);
            edge->setBoundaryId(k.boundaryId);
            copy->addEdge(edge);
        }
    }
    self->cleanTopology(copy);
    finalizeResultMesh(copy);
    if (!hasMeaningfulGeometry(copy)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

BrelmMesh* BrelmMeshBooleanEngine::mendFlatTrianglesOnly(const BrelmMesh& mesh, std::vector<std::array<int, 3>>& triangles,
                                                         const std::vector<std::size_t>& flat,
                                                         std::size_t* flatDropped) const
{
    auto position = [&mesh](int id) { return mesh.getNode(id)->getPosition(); };
    flipAwayFlatTriangles(triangles, flat, position);
    std::vector<char> drop(triangles.size(), 0);
    for (std::size_t t : flat)
        if (!triangleIsValid(triangles[t], position)) {
            drop[t] = 1;
            if (flatDropped)
                ++*flatDropped;
        }
    // Nodes no kept triangle uses are left out, as cleaning the topology would drop them.
    FlatTable<int, MendNodeIdHash> map(mesh.getNodes().size());
    for (std::size_t t = 0; t < triangles.size(); ++t)
        if (!drop[t])
            for (int id : triangles[t])
                map.emplace(id, -1);
    auto* copy = new BrelmMesh();
    for (const BrelmMeshNode* node : mesh.getNodes()) {
        if (int* entry = map.find(node->getId()))
            *entry = copy->addNode(copyNodeData(*node));
    }
    std::size_t t = 0;
    for (const BrelmMeshElement* element : mesh.getElements()) {
        const std::array<int, 3>& ids = triangles[t];
        if (!drop[t++]) {
            auto* e = new BrelmMeshElement(TRIANGLE, {*map.find(ids[0]), *map.find(ids[1]), *map.find(ids[2])});
            e->setMaterialId(element->getMaterialId());
            copy->addElement(e);
        }
    }
    finalizeResultMesh(copy);
    if (!hasMeaningfulGeometry(copy)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void BrelmMeshBooleanEngine::stripEmbeddedLowDimensionalGeometry(BrelmMesh* mesh) const
{
    if (!mesh)
        return;
    std::vector<int> removedEdges;
    std::vector<int> candidates;
    for (const BrelmMeshEdge* edge : embeddedFreeEdges(*mesh, false)) {
        removedEdges.push_back(edge->getId());
        for (int id : {edge->getNode1Id(), edge->getNode2Id()})
            if (std::find(candidates.begin(), candidates.end(), id) == candidates.end())
                candidates.push_back(id);
    }
    if (removedEdges.empty())
        return;
    for (int id : removedEdges)
        mesh->removeEdge(id);
    const std::unordered_set<int> used = usedNodeIds(*mesh);
    std::vector<int> unused;
    for (int id : candidates)
        if (mesh->getNode(id) && !used.count(id))
            unused.push_back(id);
    mesh->removeNodes(unused);
}

BrelmMesh* BrelmMeshBooleanEngine::stripEmbeddedLowDimensionalClone(const BrelmMesh* mesh) const
{
    BrelmMesh* copy = cloneMesh(mesh);
    if (!copy)
        return nullptr;
    stripEmbeddedLowDimensionalGeometry(copy);
    finalizeResultMesh(copy);
    if (!hasMeaningfulGeometry(copy)) {
        delete copy;
        return nullptr;
    }
    return copy;
}
