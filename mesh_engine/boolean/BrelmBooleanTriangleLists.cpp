// The simple Booleans that keep or drop whole triangles or elements against the other
// operand without cutting them, and the midpoint refinement of triangle records and of the
// triangles named by intersection records.
#include "BrelmMeshBooleanEngine.h"

#include "BrelmBooleanInternal.h"
#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

using namespace brelm_boolean;

// Keeps or drops whole triangles by their class against the other operand. A union keeps A's
// triangles that are not inside B, plus B's triangles outside A. An intersection keeps A's
// triangles inside B or on its boundary. A subtraction keeps A's triangles outside B. Any other
// operation returns an empty list.
std::vector<BrelmMeshBooleanEngine::Triangle> BrelmMeshBooleanEngine::performBooleanOperation(
    const std::vector<Triangle>& trianglesA, const std::vector<Triangle>& trianglesB,
    const std::vector<BrelmPoint3D>& verticesA, const std::vector<BrelmPoint3D>& verticesB,
    BrelmMeshBooleanOperation op)
{
    std::unique_ptr<BrelmMesh> meshA(reconstructMesh(trianglesA, verticesA));
    std::unique_ptr<BrelmMesh> meshB(reconstructMesh(trianglesB, verticesB));
    std::vector<Triangle> result;
    auto valid = [](const Triangle& t, const std::vector<BrelmPoint3D>& v) {
        const int n = static_cast<int>(v.size());
        return t.vertex0 >= 0 && t.vertex1 >= 0 && t.vertex2 >= 0 && t.vertex0 < n && t.vertex1 < n && t.vertex2 < n;
    };
    for (const Triangle& t : trianglesA) {
        // A triangle with an index outside its vertex list has no centroid to classify.
        if (!valid(t, verticesA))
            continue;
        const TriangleClassification c = classifyTriangle(t, meshB.get(), verticesA);
        bool keep = false;
        switch (op) {
        case BrelmMeshBooleanOperation::Union: keep = c != TriangleInside; break;
        case BrelmMeshBooleanOperation::Intersection: keep = c == TriangleInside || c == TriangleOnBoundary; break;
        case BrelmMeshBooleanOperation::Subtraction: keep = c == TriangleOutside; break;
        default: break;
        }
        if (keep)
            result.push_back(t);
    }
    // A triangle of B that lies on A's boundary is left out of a union, while A's boundary
    // triangles stay.
    if (op == BrelmMeshBooleanOperation::Union)
        for (const Triangle& t : trianglesB)
            if (valid(t, verticesB) && classifyTriangle(t, meshA.get(), verticesB) == TriangleOutside)
                result.push_back(t);
    return result;
}

// The caller owns the returned mesh. Vertex i maps to the node id that addNode returned for it.
// Triangles with an index out of range are skipped, but they are still counted in
// resultElementCount.
BrelmMesh* BrelmMeshBooleanEngine::reconstructMesh(const std::vector<Triangle>& triangles,
                                                   const std::vector<BrelmPoint3D>& vertices)
{
    auto* mesh = new BrelmMesh();
    std::vector<int> ids;
    ids.reserve(vertices.size());
    for (const BrelmPoint3D& p : vertices)
        ids.push_back(mesh->addNode(new BrelmMeshNode(p)));
    const int n = static_cast<int>(vertices.size());
    for (const Triangle& t : triangles) {
        if (t.vertex0 < 0 || t.vertex1 < 0 || t.vertex2 < 0 || t.vertex0 >= n || t.vertex1 >= n || t.vertex2 >= n)
            continue;
        mesh->addElement(new BrelmMeshElement(TRIANGLE, {ids[t.vertex0], ids[t.vertex1], ids[t.vertex2]}));
    }
    m_lastStatistics.resultNodeCount = static_cast<std::int32_t>(vertices.size());
    m_lastStatistics.resultElementCount = static_cast<std::int32_t>(triangles.size());
    return mesh;
}

// Only intersection and subtraction are filtered. A triangle stays if any one of its four samples
// (centroid and three edge midpoints) is in or on A and is also in or on B for an intersection, or
// not in or on B for a subtraction. A missing mesh contains nothing. For example, a subtraction
// with no B keeps every triangle that samples inside or on A.
void BrelmMeshBooleanEngine::filterResultTriangles(std::vector<Triangle>& triangles,
                                                   const std::vector<BrelmPoint3D>& vertices,
                                                   BrelmMeshBooleanOperation op, const BrelmMesh* meshA,
                                                   const BrelmMesh* meshB) const
{
    if (op != BrelmMeshBooleanOperation::Intersection && op != BrelmMeshBooleanOperation::Subtraction)
        return;
    struct Prepared {
        bool present = false;
        BrelmBoundingBox box;
        std::vector<BrelmPoint3D> vertices;
        std::vector<std::vector<int>> faces;
    };
    auto prepare = [](const BrelmMesh* mesh) {
        Prepared p;
        if (mesh) {
            p.present = true;
            p.box = mesh->getBoundingBox();
            p.vertices = mesh->getVertices();
            p.faces = mesh->getFaces();
        }
        return p;
    };
    const Prepared A = prepare(meshA);
    const Prepared B = prepare(meshB);
    auto inOrOn = [this](const Prepared& m, const BrelmPoint3D& x) {
        return m.present && (isPointInsidePreparedSurface(x, m.box, m.vertices, m.faces) ||
                             isPointNearPreparedSurface(x, m.vertices, m.faces));
    };
    const int n = static_cast<int>(vertices.size());
    std::vector<Triangle> kept;
    for (const Triangle& t : triangles) {
        if (t.vertex0 < 0 || t.vertex1 < 0 || t.vertex2 < 0 || t.vertex0 >= n || t.vertex1 >= n || t.vertex2 >= n)
            continue;
        const BrelmPoint3D& p0 = vertices[t.vertex0];
        const BrelmPoint3D& p1 = vertices[t.vertex1];
        const BrelmPoint3D& p2 = vertices[t.vertex2];
        const BrelmPoint3D samples[4] = {(p0 + p1 + p2) / 3.0, p0.midpointTo(p1), p0.midpointTo(p2), p1.midpointTo(p2)};
        for (const BrelmPoint3D& x : samples) {
            const bool inA = inOrOn(A, x);
            const bool inB = inOrOn(B, x);
            if (op == BrelmMeshBooleanOperation::Intersection ? (inA && inB) : (inA && !inB)) {
                kept.push_back(t);
                break;
            }
        }
    }
    triangles.swap(kept);
}

// Never returns null: a failed clone yields a new empty mesh, and a missing reference yields the
// unfiltered copy.
BrelmMesh* BrelmMeshBooleanEngine::cloneFilteredMesh(const BrelmMesh* source, const BrelmMesh* reference,
                                                     bool keepInside) const
{
    BrelmMesh* copy = cloneMesh(source);
    if (!copy)
        return new BrelmMesh();
    if (!reference)
        return copy;
    std::vector<int> removed;
    for (const BrelmMeshElement* element : copy->getElements()) {
        if (!element || element->getNodeIds().empty())
            continue;
        const std::vector<int>& ids = element->getNodeIds();
        auto at = [&](int id) {
            const BrelmMeshNode* node = copy->getNode(id);
            // A missing node's position is taken as the origin.
            return node ? node->getPosition() : BrelmPoint3D(0, 0, 0);
        };
        std::vector<BrelmPoint3D> samples;
        BrelmPoint3D sum(0, 0, 0);
        for (int id : ids)
            sum = sum + at(id);
        samples.push_back(sum / static_cast<double>(ids.size()));
        // Edge midpoints are sampled only from the first three nodes, and only for elements with
        // more than two nodes.
        if (ids.size() > 2) {
            samples.push_back(at(ids[0]).midpointTo(at(ids[1])));
            samples.push_back(at(ids[1]).midpointTo(at(ids[2])));
            samples.push_back(at(ids[2]).midpointTo(at(ids[0])));
        }
        bool anyInside = false;
        for (const BrelmPoint3D& s : samples)
            if (isPointInsideMesh(s, reference)) {
                anyInside = true;
                break;
            }
        // An element is removed when whether any sample lies inside the reference differs from
        // keepInside.
        if (anyInside != keepInside)
            removed.push_back(element->getId());
    }
    copy->removeElements(removed);
    // Nodes only the removed elements used go with them, also when no element is left (the
    // edge list still names them until it is rebuilt).
    if (!removed.empty()) {
        std::unordered_set<int> used;
        for (const BrelmMeshElement* element : copy->getElements())
            if (element)
                used.insert(element->getNodeIds().begin(), element->getNodeIds().end());
        std::vector<int> unused;
        for (const BrelmMeshNode* node : copy->getNodes())
            if (node && !used.count(node->getId()))
                unused.push_back(node->getId());
        // The edges are cleared before the nodes are removed, and are rebuilt together with
        // connectivity only after cleanTopology.
        copy->clearEdges();
        copy->removeNodes(unused);
    }
    const_cast<BrelmMeshBooleanEngine*>(this)->cleanTopology(copy);
    copy->buildEdges();
    copy->buildConnectivity();
    return copy;
}

BrelmMesh* BrelmMeshBooleanEngine::performPartialBoolean(const BrelmMesh* a, const BrelmMesh* b,
                                                         BrelmMeshBooleanOperation op)
{
    switch (op) {
    // A union here just joins a copy of a with b, with no culling. It returns null only if a
    // cannot be cloned.
    case BrelmMeshBooleanOperation::Union: {
        BrelmMesh* r = cloneMesh(a);
        if (!r)
            return nullptr;
        appendMesh(r, b);
        finalizeResultMesh(r);
        return r;
    }
    case BrelmMeshBooleanOperation::Intersection: {
        // Meshes that share nothing have an empty intersection.
        BrelmMesh* fa = cloneFilteredMesh(a, b, true);
        std::unique_ptr<BrelmMesh> fb(cloneFilteredMesh(b, a, true));
        appendMesh(fa, fb.get());
        cleanTopology(fa);
        finalizeResultMesh(fa);
        return fa;
    }
    // The result is a's elements that have no sample inside b.
    case BrelmMeshBooleanOperation::Subtraction: {
        BrelmMesh* r = cloneFilteredMesh(a, b, false);
        cleanTopology(r);
        finalizeResultMesh(r);
        return r;
    }
    default: break;
    }
    m_hasError = true;
    m_lastError = "Partial boolean operation not supported";
    m_lastStatistics.success = false;
    return nullptr;
}

// Each level splits every triangle into four through its edge midpoints. Midpoints are not shared
// between neighbours, so each triangle adds three new vertices per level. Example: one triangle
// over two levels gives 16 triangles and 3 + 12 = 15 new vertices. Indices must be valid, because
// they are not checked.
void BrelmMeshBooleanEngine::subdivideTriangleSet(std::vector<Triangle>& triangles,
                                                  std::vector<BrelmPoint3D>& vertices, std::int32_t levels) const
{
    if (levels < 1 || triangles.empty())
        return;
    for (std::int32_t level = 0; level < levels; ++level) {
        std::vector<Triangle> next;
        next.reserve(triangles.size() * 4);
        for (const Triangle& t : triangles) {
            const int a = t.vertex0, b = t.vertex1, c = t.vertex2;
            const int mab = static_cast<int>(vertices.size());
            vertices.push_back(vertices[a].midpointTo(vertices[b]));
            const int mbc = mab + 1;
            vertices.push_back(vertices[b].midpointTo(vertices[c]));
            const int mca = mab + 2;
            vertices.push_back(vertices[c].midpointTo(vertices[a]));
            // The three corner children keep the parent's winding, and so does the middle child
            // mab, mbc, mca.
            const int corners[4][3] = {{a, mab, mca}, {mab, b, mbc}, {mca, mbc, c}, {mab, mbc, mca}};
            for (const auto& k : corners) {
                Triangle child;
                child.vertex0 = k[0];
                child.vertex1 = k[1];
                child.vertex2 = k[2];
                child.normal =
                    BrelmVector3D(vertices[k[0]], vertices[k[1]]).cross(BrelmVector3D(vertices[k[0]], vertices[k[2]])).normalize();
                child.faceIndex = t.faceIndex;
                child.meshIndex = t.meshIndex;
                next.push_back(child);
            }
        }
        triangles.swap(next);
    }
}

// Only the triangleA ids of the records are refined. The std::set removes repeats and passes them
// on in ascending order.
void BrelmMeshBooleanEngine::subdivideMesh(BrelmMesh* mesh, const std::vector<BrelmMeshIntersectionInfo>& intersections)
{
    if (!mesh || intersections.empty())
        return;
    std::set<int> ids;
    for (const BrelmMeshIntersectionInfo& info : intersections)
        ids.insert(info.triangleA);
    mesh->refineElements(std::vector<int>(ids.begin(), ids.end()));
}
