// Face tag, corner tags and the four sides of a four-sided patch loop.

#include "PlanarQuadPatch.h"

#include "BrelmMesh.h"

#include <algorithm>

namespace brelm {

namespace {

// Squared distances are compared with the squared tolerance, so no square root is taken.
double squaredDistance(const BrelmPoint3D& a, const BrelmPoint3D& b) { return a.distanceSquaredTo(b); }

} // namespace

// Reports, per tag, the value every non-null triangle shares, or -1 where two triangles differ.
// For CAD tags 3, 3, 5 the result is -1, and once a tag drops to -1 no later triangle can raise it
// again.
void commonTriangleTags(const BrelmMesh* mesh, int& cadTag, int& subdomainId, int& materialId)
{
    // Starting all three at -1 makes a null mesh, or a mesh without triangles, report no shared
    // tags.
    cadTag = subdomainId = materialId = -1;
    if (!mesh)
        return;
    bool first = true;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element || element->getType() != TRIANGLE)
            continue;
        if (first) {
            cadTag = element->getCadTag();
            subdomainId = element->getSubdomainId();
            materialId = element->getMaterialId();
            first = false;
            continue;
        }
        if (element->getCadTag() != cadTag)
            cadTag = -1;
        if (element->getSubdomainId() != subdomainId)
            subdomainId = -1;
        if (element->getMaterialId() != materialId)
            materialId = -1;
    }
}

// A positive CAD tag wins, then a positive material id; otherwise the subdomain id is returned as
// it is, even when it is 0 or -1. For (-1, 2, 7) the result is 7, and for (0, 4, -1) it is 4.
int quadFaceTag(int cadTag, int subdomainId, int materialId)
{
    if (cadTag > 0)
        return cadTag;
    if (materialId > 0)
        return materialId;
    return subdomainId;
}

// Each corner takes the CAD tag and subdomain id of the first node within the tolerance, in mesh
// node order. A corner with no such node keeps the defaults of QuadCornerTags. Every node is
// scanned for each of the four corners.
QuadCornerTags quadCornerTags(const BrelmMesh* mesh, const std::array<BrelmPoint3D, 4>& corners, double tolerance)
{
    QuadCornerTags tags;
    if (!mesh)
        return tags;
    const double limit = tolerance * tolerance;
    for (size_t k = 0; k < 4; ++k) {
        for (const BrelmMeshNode* node : mesh->getNodes()) {
            if (node && squaredDistance(node->getPosition(), corners[k]) <= limit) {
                tags[k].cadTag = node->getCadTag();
                tags[k].subdomainId = node->getSubdomainId();
                break;
            }
        }
    }
    return tags;
}

// Tries each record near corner 0 as a start and walks forward, wrapping past the end, to the
// first record near corner 1, then on to corner 2 and corner 3. For 8 records with corners at
// records 6, 0, 2 and 4, the walk from 6 passes 7 and finds 0. Indices are written only on
// success, so they are distinct and in forward loop order.
bool matchQuadCorners(const std::vector<QuadSideRecord>& records, const std::array<BrelmPoint3D, 4>& corners,
                      double tolerance, std::array<int, 4>& indices)
{
    const size_t count = records.size();
    // Fewer than four records cannot hold four distinct corners.
    if (count < 4)
        return false;
    const double limit = tolerance * tolerance;
    for (size_t i0 = 0; i0 < count; ++i0) {
        if (squaredDistance(records[i0].position, corners[0]) > limit)
            continue;
        std::array<int, 4> found{{static_cast<int>(i0), -1, -1, -1}};
        size_t previous = i0;
        bool complete = true;
        for (size_t c = 1; c < 4 && complete; ++c) {
            complete = false;
            // The corners must follow each other in loop order: a walk that comes back to
            // the first corner would take a side the long way round the loop.
            for (size_t step = 1; step < count; ++step) {
                const size_t r = (previous + step) % count;
                if (r == i0)
                    break;
                if (squaredDistance(records[r].position, corners[c]) <= limit) {
                    found[c] = static_cast<int>(r);
                    previous = r;
                    complete = true;
                    break;
                }
            }
        }
        if (complete) {
            indices = found;
            return true;
        }
    }
    return false;
}

// Each side runs forward along the loop from one matched corner to the next, and the fourth side
// wraps back to the first corner. A side keeps its two end nodes and every interior node with a
// positive CAD tag or a subdomain id of at least 1. Each kept node is placed at its straight-line
// distance from the side's first corner divided by the corner-to-corner chord: with a chord of 10,
// a node 4 away gets 0.4.
bool buildQuadSides(const BrelmMesh* mesh, const std::vector<int>& loop, const std::array<BrelmPoint3D, 4>& ring,
                    double tolerance, std::array<QuadSide, 4>& sides)
{
    if (!mesh || loop.size() < 4)
        return false;
    std::vector<QuadSideRecord> records;
    records.reserve(loop.size());
    for (int id : loop) {
        const BrelmMeshNode* node = mesh->getNode(id);
        // A loop id missing from the mesh fails the whole build.
        if (!node)
            return false;
        records.push_back(QuadSideRecord{id, node->getPosition(), node->getCadTag(), node->getSubdomainId()});
    }
    std::array<int, 4> corner{};
    if (!matchQuadCorners(records, ring, tolerance, corner)) {
        // Reversing the records lets the ring match a loop that runs the other way; the corner
        // indices then refer to the reversed order.
        std::reverse(records.begin(), records.end());
        if (!matchQuadCorners(records, ring, tolerance, corner))
            return false;
    }
    const size_t count = records.size();
    // Sides are reset first; a false return below leaves the sides built before it already filled.
    for (QuadSide& side : sides) {
        side.tag = 0;
        side.nodes.clear();
    }
    for (size_t k = 0; k < 4; ++k) {
        const size_t a = static_cast<size_t>(corner[k]);
        const size_t b = static_cast<size_t>(corner[(k + 1) % 4]);
        std::vector<const QuadSideRecord*> along{&records[a]};
        for (size_t s = 1; s <= count; ++s) {
            const size_t r = (a + s) % count;
            along.push_back(&records[r]);
            if (r == b)
                break;
        }
        if (along.size() < 2)
            return false;
        const BrelmPoint3D first = along.front()->position;
        const double chord = first.distanceTo(along.back()->position);
        // A chord within the tolerance means two corners coincide, and the division below would
        // blow up.
        if (chord <= tolerance)
            return false;
        for (size_t m = 0; m < along.size(); ++m) {
            const QuadSideRecord& record = *along[m];
            if (m == 0 || m + 1 == along.size() || record.cadTag > 0 || record.subdomainId >= 1)
                sides[k].nodes.push_back(
                    QuadSideNode{record.position.distanceTo(first) / chord, record.cadTag, record.subdomainId});
        }
        for (size_t m = 0; m + 1 < along.size(); ++m) {
            const BrelmMeshEdge* edge = mesh->findEdge(along[m]->nodeId, along[m + 1]->nodeId);
            // The last positive boundary id met along the side wins; a side with none keeps tag 0.
            if (edge && edge->getBoundaryId() > 0)
                sides[k].tag = edge->getBoundaryId();
        }
    }
    return true;
}

} // namespace brelm
