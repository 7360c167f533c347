// Quad-dominant output: adjacent triangles of one face paired greedily across their
// shared edge when every corner of the quadrangle stays below about 160 degrees.
#include "ZelsurfPostprocess.h"

#include "BrelmMesh.h"

#include <cmath>
#include <unordered_map>

namespace brelm {

namespace {

// The CAD tag counts only when it is at least 1, then the material id under the same rule;
// otherwise the subdomain id is returned whatever its sign. For example, CAD tag 0 and material 3
// give 3.
int candidateFaceTag(const BrelmMeshElement* element)
{
    if (element->getCadTag() >= 1)
        return element->getCadTag();
    if (element->getMaterialId() >= 1)
        return element->getMaterialId();
    return element->getSubdomainId();
}

// The corners arrive in cyclic order. At each corner, the cosine between its two sides is compared
// with -0.9397, about cos 160°. A wider corner, or a side shorter than 1e-15, rejects the
// quadrangle.
bool cornersAcceptable(const BrelmPoint3D corners[4])
{
    for (int k = 0; k < 4; ++k) {
        const BrelmPoint3D& at = corners[k];
        const BrelmVector3D toPrevious(at, corners[(k + 3) % 4]);
        const BrelmVector3D toNext(at, corners[(k + 1) % 4]);
        const double a = std::sqrt(toPrevious.dot(toPrevious));
        const double b = std::sqrt(toNext.dot(toNext));
        if (a < 1e-15 || b < 1e-15)
            return false;
        if (toPrevious.dot(toNext) / (a * b) < -0.9397)
            return false;
    }
    return true;
}

} // namespace

void mergeQuadDominant(BrelmMesh* mesh, std::vector<ZelmeshQuadrangle>& quadrangles, std::vector<bool>& consumed,
                       int defaultTag, const std::set<int>* faceFilter)
{
    if (!mesh)
        return;
    // An empty filter means no filtering.
    const bool filtered = faceFilter && !faceFilter->empty();
    std::vector<int> elementIds;
    std::vector<int> faceTags;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element || element->getType() != TRIANGLE || element->getNodeIds().size() != 3)
            continue;
        const int tag = candidateFaceTag(element);
        if (filtered && !faceFilter->count(tag))
            continue;
        elementIds.push_back(element->getId());
        faceTags.push_back(tag);
    }
    // consumed is indexed by position in the candidate list, not by element id, and is reset on
    // each call; quadrangles is only appended to.
    consumed.assign(elementIds.size(), false);

    long long largestId = -1;
    for (const BrelmMeshNode* node : mesh->getNodes())
        if (node)
            largestId = std::max<long long>(largestId, node->getId());
    // stride is one more than the largest node id, so min*stride+max is distinct for each
    // unordered node pair and decodes back with / and %. For example, with largest id 9, edge
    // (7,3) gets key 37, which decodes to 3 and 7.
    const unsigned long long stride = mesh->getNodes().empty() ? 0ULL : static_cast<unsigned long long>(largestId + 1);

    // Shared edges are visited in the order they were first met.
    std::vector<unsigned long long> keys;
    std::unordered_map<unsigned long long, std::vector<size_t>> table;
    table.max_load_factor(1.0f);
    table.reserve(elementIds.size() * 3);
    for (size_t c = 0; c < elementIds.size(); ++c) {
        const auto& ids = mesh->getElement(elementIds[c])->getNodeIds();
        for (int k = 0; k < 3; ++k) {
            const long long p = ids[k], q = ids[(k + 1) % 3];
            const unsigned long long key =
                static_cast<unsigned long long>(std::min(p, q)) * stride + static_cast<unsigned long long>(std::max(p, q));
            // keys records each edge once, in first-seen order, so the greedy pass does not depend
            // on the hash map's iteration order.
            auto inserted = table.emplace(key, std::vector<size_t>());
            if (inserted.second)
                keys.push_back(key);
            inserted.first->second.push_back(c);
        }
    }

    for (unsigned long long key : keys) {
        const std::vector<size_t>& sharing = table[key];
        // Only edges shared by exactly two candidates pair triangles; boundary edges and edges
        // with three or more triangles are skipped.
        if (sharing.size() != 2)
            continue;
        const size_t i = sharing[0], j = sharing[1];
        // The pass is greedy: a triangle joins at most one quadrangle, the one from the earliest
        // qualifying shared edge.
        if (consumed[i] || consumed[j])
            continue;
        const int ti = faceTags[i], tj = faceTags[j];
        // Triangles with different tags merge only when both tags are 0 or below, and such a
        // quadrangle takes defaultTag.
        if (ti != tj && (ti > 0 || tj >= 1))
            continue;
        const BrelmMeshElement* first = mesh->getElement(elementIds[i]);
        const BrelmMeshElement* second = mesh->getElement(elementIds[j]);
        if (!first || !second || stride == 0)
            continue;
        const int a = static_cast<int>(key / stride);
        const int b = static_cast<int>(key % stride);
        auto apex = [&](const BrelmMeshElement* element) {
            for (int id : element->getNodeIds())
                if (id != a && id != b)
                    return id;
            return -1;
        };
        const int c = apex(first);
        const int d = apex(second);
        if (c < 0 || d < 0)
            continue;
        // The order runs apex, edge end, other apex, other end, so walking round the quadrangle
        // makes the shared edge its diagonal.
        const int order[4] = {c, a, d, b};
        BrelmPoint3D corners[4];
        bool present = true;
        for (int k = 0; k < 4 && present; ++k) {
            const BrelmMeshNode* node = mesh->getNode(order[k]);
            present = node != nullptr;
            if (node)
                corners[k] = node->getPosition();
        }
        if (!present || !cornersAcceptable(corners))
            continue;
        ZelmeshQuadrangle quadrangle;
        for (int k = 0; k < 4; ++k)
            quadrangle.vertices[k] = order[k];
        quadrangle.tag = ti > 0 ? ti : defaultTag;
        quadrangles.push_back(quadrangle);
        consumed[i] = consumed[j] = true;
    }
}

} // namespace brelm
