// BrelmMesh extended topology: which elements share each edge key and each triangular
// face, for the face-to-face neighbourhood of tetrahedra. Built on demand into rows keyed
// by the smallest node id, each row sorted, so a key is found by one binary search.
#include "BrelmMesh.h"

#include "BrelmMeshIndex.h"

#include <algorithm>
#include <array>
#include <tuple>

using brelm_internal::countsToStarts;
using brelm_internal::KeyIndex;

namespace {

// The first node ids an element contributes, or 0 when it contributes nothing.
int countedNodes(const BrelmMeshElement& element)
{
    // An element with too few ids contributes nothing, for example a tetrahedron with 3 ids.
    // Prisms, pyramids and hexahedra always give 0.
    const size_t n = element.getNodeIds().size();
    switch (element.getType()) {
    case TRIANGLE:
        return n >= 3 ? 3 : 0;
    case QUADRILATERAL:
    case TETRAHEDRON:
        return n >= 4 ? 4 : 0;
    default:
        return 0;
    }
}

// Visits (x, y, element id) for every node pair of every counted element, and
// (sorted triple, element id) for every face, in element order and the pairs' and faces'
// own order. Pairs of one id twice are skipped.
template <typename Pair, typename Face>
void forEachUse(const std::vector<BrelmMeshElement*>& elements, Pair pair, Face face)
{
    // Skips degenerate pairs, such as a triangle listing one node twice. Faces are not filtered
    // this way.
    auto record = [&pair](int x, int y, int e) {
        if (x != y)
            pair(x, y, e);
    };
    // Faces are keyed by their sorted triple, so two tetrahedra that list a shared face in
    // opposite winding produce the same key.
    auto sorted = [](int a, int b, int c) {
        std::array<int, 3> key{a, b, c};
        std::sort(key.begin(), key.end());
        return key;
    };
    for (const BrelmMeshElement* element : elements) {
        // Skipping nulls and uncounted elements keeps the n[] indexing below in range. As a
        // result, the final branch handles only tetrahedra with at least 4 ids.
        if (!element || countedNodes(*element) == 0)
            continue;
        const std::vector<int>& n = element->getNodeIds();
        const int e = element->getId();
        if (element->getType() == TRIANGLE) {
            record(n[0], n[1], e);
            record(n[1], n[2], e);
            record(n[2], n[0], e);
            face(sorted(n[0], n[1], n[2]), e);
        } else if (element->getType() == QUADRILATERAL) {
            // Quadrilaterals add their four boundary pairs but no face.
            record(n[0], n[1], e);
            record(n[1], n[2], e);
            record(n[2], n[3], e);
            record(n[3], n[0], e);
        } else {
            // A tetrahedron contributes all six node pairs. Its four faces follow the order and
            // winding of getElementFaceNodes cases 0 to 3.
            record(n[0], n[1], e);
            record(n[0], n[2], e);
            record(n[0], n[3], e);
            record(n[1], n[2], e);
            record(n[1], n[3], e);
            record(n[2], n[3], e);
            face(sorted(n[0], n[2], n[1]), e);
            face(sorted(n[0], n[1], n[3]), e);
            face(sorted(n[0], n[3], n[2]), e);
            face(sorted(n[1], n[2], n[3]), e);
        }
    }
}

// Groups bucketed uses by their key within each row, keeping the order of uses that share
// a key: keys and use ranges are written to keysOut/useStart, the uses' element ids to
// uses. Rows are rewritten to index the grouped keys.
template <typename Key>
void groupRows(std::vector<uint32_t>& rowStart, std::vector<std::pair<Key, int>>& bucketed, std::vector<Key>& keysOut,
               std::vector<uint32_t>& useStart, std::vector<int>& uses)
{
    // Uses are indexed like bucketed, so the uses of grouped key k lie in uses[useStart[k] ..
    // useStart[k+1]).
    uses.resize(bucketed.size());
    keysOut.clear();
    useStart.clear();
    // rowStart holds one entry per row plus a trailing sentinel, which is why the loop stops one
    // short.
    for (size_t row = 0; row + 1 < rowStart.size(); ++row) {
        const uint32_t begin = rowStart[row];
        const uint32_t end = rowStart[row + 1];
        // A stable sort keeps equal keys in fill order, which is element order, so each key lists
        // its elements in mesh order.
        std::stable_sort(bucketed.begin() + begin, bucketed.begin() + end,
                         [](const std::pair<Key, int>& a, const std::pair<Key, int>& b) { return a.first < b.first; });
        // Rewriting in place is sound because rowStart[row + 1] is still a use offset when the
        // next iteration reads it as begin.
        rowStart[row] = static_cast<uint32_t>(keysOut.size());
        for (uint32_t i = begin; i < end; ++i) {
            // A key starts a group at the row start or when it exceeds its predecessor. For
            // example, keys [3, 3, 5] at uses 10 to 12 give keys 3 and 5 with use starts 10 and
            // 12.
            if (i == begin || bucketed[i - 1].first < bucketed[i].first) {
                keysOut.push_back(bucketed[i].first);
                useStart.push_back(i);
            }
            uses[i] = bucketed[i].second;
        }
    }
    // These close both sentinels, so row r's keys end at rowStart[r+1] and key k's uses end at
    // useStart[k+1].
    rowStart.back() = static_cast<uint32_t>(keysOut.size());
    useStart.push_back(static_cast<uint32_t>(bucketed.size()));
    // Swapping with an empty vector releases bucketed's memory, which clear() alone would keep.
    std::vector<std::pair<Key, int>>().swap(bucketed);
    keysOut.shrink_to_fit();
    useStart.shrink_to_fit();
}

} // namespace

// When nothing has been built there is nothing to clear; the flag is reset either way so the next
// query rebuilds.
void BrelmMesh::invalidateTopology()
{
    if (m_topologyBuilt)
        m_index->clearExtendedTopology();
    m_topologyBuilt = false;
}

void BrelmMesh::buildEnhancedTopology() const
{
    // The method is const but fills the index, which is reached through a pointer, and clears any
    // previous contents first.
    Index& index = *m_index;
    index.clearExtendedTopology();

    // Counts the same node ids that the visitor below passes to build. Every id that forEachUse
    // later hands to find is among them.
    size_t idUses = 0;
    for (const BrelmMeshElement* element : m_elements)
        if (element)
            idUses += static_cast<size_t>(countedNodes(*element));
    index.extendedKeys.build(idUses, [this](auto visit) {
        for (const BrelmMeshElement* element : m_elements)
            if (element)
                for (int i = 0, n = countedNodes(*element); i < n; ++i)
                    visit(element->getNodeIds()[static_cast<size_t>(i)]);
    });
    const KeyIndex& keys = index.extendedKeys;
    const size_t rows = static_cast<size_t>(keys.rowCount());

    // Pairs by smaller id, faces by smallest id: count, then fill in use order.
    index.pairRowStart.assign(rows, 0);
    index.faceRowStart.assign(rows, 0);
    forEachUse(
        m_elements, [&](int x, int y, int) { ++index.pairRowStart[static_cast<size_t>(keys.find(std::min(x, y)))]; },
        [&](const std::array<int, 3>& f, int) { ++index.faceRowStart[static_cast<size_t>(keys.find(f[0]))]; });
    // A pair is stored as (larger id, element) and a face as ((middle, largest), element); the row
    // supplies the smallest id.
    std::vector<std::pair<int, int>> pairs(countsToStarts(index.pairRowStart));
    std::vector<std::pair<std::pair<int, int>, int>> faces(countsToStarts(index.faceRowStart));
    {
        // The cursors start at each row's offset and leave out the sentinel.
        std::vector<uint32_t> pairFill(index.pairRowStart.begin(), index.pairRowStart.end() - 1);
        std::vector<uint32_t> faceFill(index.faceRowStart.begin(), index.faceRowStart.end() - 1);
        forEachUse(
            m_elements,
            [&](int x, int y, int e) {
                pairs[pairFill[static_cast<size_t>(keys.find(std::min(x, y)))]++] = std::make_pair(std::max(x, y), e);
            },
            [&](const std::array<int, 3>& f, int e) {
                faces[faceFill[static_cast<size_t>(keys.find(f[0]))]++] = std::make_pair(std::make_pair(f[1], f[2]), e);
            });
    }
    // After grouping, pairRowStart indexes the distinct larger ids in pairLarger, and the bucketed
    // vectors are freed.
    groupRows(index.pairRowStart, pairs, index.pairLarger, index.pairUseStart, index.pairUses);
    groupRows(index.faceRowStart, faces, index.faceRest, index.faceUseStart, index.faceUses);

    // The same pairs by their larger id; walking the pairs in key order lists the smaller
    // ids of each row ascending.
    index.largerRowStart.assign(rows, 0);
    // Each distinct edge appears once in pairLarger, so these counts are distinct edges per larger
    // id, whatever the number of elements using them.
    for (int larger : index.pairLarger)
        ++index.largerRowStart[static_cast<size_t>(keys.find(larger))];
    index.largerSmaller.resize(countsToStarts(index.largerRowStart));
    {
        std::vector<uint32_t> fill(index.largerRowStart.begin(), index.largerRowStart.end() - 1);
        // Writes each edge into its larger id's row, recovering the smaller id from the row it
        // came from with idOfRow.
        for (size_t row = 0; row < rows; ++row)
            for (uint32_t p = index.pairRowStart[row]; p < index.pairRowStart[row + 1]; ++p)
                index.largerSmaller[fill[static_cast<size_t>(keys.find(index.pairLarger[p]))]++] =
                    keys.idOfRow(static_cast<int>(row));
    }
    // The flag is set only after every array is filled.
    m_topologyBuilt = true;
}

namespace {

// The element ids recorded for a key of a grouped row, or an empty range.
template <typename Key>
std::pair<const int*, const int*> usesOf(const KeyIndex& keys, const std::vector<uint32_t>& rowStart,
                                         const std::vector<Key>& rowKeys, const std::vector<uint32_t>& useStart,
                                         const std::vector<int>& uses, int first, const Key& rest)
{
    // The row is negative for an id that no counted element uses. An empty rowStart yields the
    // empty range rather than an index.
    const int row = keys.find(first);
    if (row < 0 || rowStart.empty())
        return {nullptr, nullptr};
    const auto begin = rowKeys.begin() + rowStart[static_cast<size_t>(row)];
    const auto end = rowKeys.begin() + rowStart[static_cast<size_t>(row) + 1];
    // groupRows leaves each row's keys sorted ascending. lower_bound plus the less-than test finds
    // an exact match using only operator<.
    const auto it = std::lower_bound(begin, end, rest);
    if (it == end || rest < *it)
        return {nullptr, nullptr};
    const size_t k = static_cast<size_t>(it - rowKeys.begin());
    // k indexes the global key arrays; useStart[k + 1] exists thanks to the trailing sentinel.
    return {uses.data() + useStart[k], uses.data() + useStart[k + 1]};
}

} // namespace

std::vector<int> BrelmMesh::getEdgeElements(int a, int b) const
{
    if (!m_topologyBuilt)
        buildEnhancedTopology();
    const Index& index = *m_index;
    // (7, 3) and (3, 7) look up the same key. When a equals b the result is empty, because equal
    // pairs are never recorded.
    const auto range = usesOf(index.extendedKeys, index.pairRowStart, index.pairLarger, index.pairUseStart,
                              index.pairUses, std::min(a, b), std::max(a, b));
    return std::vector<int>(range.first, range.second);
}

std::vector<std::pair<int, int>> BrelmMesh::getNodeEdgePairs(int nodeId) const
{
    if (!m_topologyBuilt)
        buildEnhancedTopology();
    const Index& index = *m_index;
    const int row = index.extendedKeys.find(nodeId);
    if (row < 0)
        return {};
    // Keys where the node is the larger id come first: their smaller ids are below it.
    std::vector<std::pair<int, int>> result;
    for (uint32_t i = index.largerRowStart[static_cast<size_t>(row)]; i < index.largerRowStart[static_cast<size_t>(row) + 1];
         ++i)
        result.emplace_back(index.largerSmaller[i], nodeId);
    for (uint32_t i = index.pairRowStart[static_cast<size_t>(row)]; i < index.pairRowStart[static_cast<size_t>(row) + 1];
         ++i)
        result.emplace_back(nodeId, index.pairLarger[i]);
    return result;
}

std::vector<int> BrelmMesh::getElementFaceNodes(int elementId, int faceIndex) const
{
    const BrelmMeshElement* element = getElement(elementId);
    if (!element)
        return {};
    const std::vector<int>& n = element->getNodeIds();
    // The order and winding match the faces recorded in forEachUse. Any other index, or a
    // tetrahedron without exactly 4 ids, gives an empty list.
    if (element->getType() == TETRAHEDRON && n.size() == 4) {
        switch (faceIndex) {
        case 0:
            return {n[0], n[2], n[1]};
        case 1:
            return {n[0], n[1], n[3]};
        case 2:
            return {n[0], n[3], n[2]};
        case 3:
            return {n[1], n[2], n[3]};
        default:
            return {};
        }
    }
    // A triangle has the single face 0.
    if (element->getType() == TRIANGLE && n.size() == 3 && faceIndex == 0)
        return {n[0], n[1], n[2]};
    return {};
}

namespace {

std::pair<const int*, const int*> faceUses(const KeyIndex& keys, const std::vector<uint32_t>& rowStart,
                                           const std::vector<std::pair<int, int>>& rest,
                                           const std::vector<uint32_t>& useStart, const std::vector<int>& uses,
                                           const std::vector<int>& nodes)
{
    // Expects at least three ids. Sorting yields the stored key: the smallest id picks the row and
    // (middle, largest) is searched within it.
    std::array<int, 3> key{nodes[0], nodes[1], nodes[2]};
    std::sort(key.begin(), key.end());
    return usesOf(keys, rowStart, rest, useStart, uses, key[0], std::make_pair(key[1], key[2]));
}

} // namespace

bool BrelmMesh::doElementsShareFace(int elementA, int elementB, std::vector<int>* sharedNodes) const
{
    if (!m_topologyBuilt)
        buildEnhancedTopology();
    const BrelmMeshElement* a = getElement(elementA);
    const BrelmMeshElement* b = getElement(elementB);
    if (!a || !b)
        return false;
    std::vector<int> common;
    const std::vector<int>& bIds = b->getNodeIds();
    for (int id : a->getNodeIds())
        if (std::find(bIds.begin(), bIds.end(), id) != bIds.end())
            common.push_back(id);
    // If either element is not a tetrahedron, only two triangles sharing at least two nodes count.
    // This is decided from the nodes alone, without the index.
    if (a->getType() != TETRAHEDRON || b->getType() != TETRAHEDRON) {
        if (a->getType() == TRIANGLE && b->getType() == TRIANGLE && common.size() >= 2) {
            if (sharedNodes)
                *sharedNodes = common;
            return true;
        }
        return false;
    }
    // For two tetrahedra, each face of a is looked up in the face index. The face that lists
    // elementB is reported in a's winding.
    for (int face = 0; face < 4; ++face) {
        const std::vector<int> nodes = getElementFaceNodes(elementA, face);
        if (nodes.size() != 3)
            continue;
        const auto range = faceUses(m_index->extendedKeys, m_index->faceRowStart, m_index->faceRest, m_index->faceUseStart,
                                     m_index->faceUses, nodes);
        if (std::find(range.first, range.second, elementB) != range.second) {
            if (sharedNodes)
                *sharedNodes = nodes;
            return true;
        }
    }
    return false;
}

BrelmMeshElement* BrelmMesh::getNeighborThroughFace(int elementId, int faceIndex) const
{
    if (!m_topologyBuilt)
        buildEnhancedTopology();
    const BrelmMeshElement* element = getElement(elementId);
    if (!element || element->getType() != TETRAHEDRON)
        return nullptr;
    const std::vector<int> nodes = getElementFaceNodes(elementId, faceIndex);
    if (nodes.size() != 3)
        return nullptr;
    const auto range = faceUses(m_index->extendedKeys, m_index->faceRowStart, m_index->faceRest, m_index->faceUseStart,
                                     m_index->faceUses, nodes);
    // Returns the first other tetrahedron in element order that uses the face; triangles on the
    // same node triple are skipped.
    for (const int* it = range.first; it != range.second; ++it) {
        if (*it == elementId)
            continue;
        BrelmMeshElement* candidate = getElement(*it);
        if (candidate && candidate->getType() == TETRAHEDRON)
            return candidate;
    }
    return nullptr;
}
