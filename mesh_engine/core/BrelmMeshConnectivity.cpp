// BrelmMesh connectivity: which elements name each node, which elements touch, and the
// node adjacency lists the octree mesher reads. One counting pass lays out the node
// element rows; element neighbours are read from them when asked for.
#include "BrelmMesh.h"

#include "BrelmMeshIndex.h"

#include <algorithm>

using brelm_internal::AdjacencyRows;
using brelm_internal::countsToStarts;
using brelm_internal::KeyIndex;
using brelm_internal::NodeLinks;
using brelm_internal::RowsRef;

void BrelmMesh::buildConnectivity() const
{
    if (m_connectivityBuilt)
        return;
    Index& index = *m_index;
    index.clearConnectivity();

    size_t uses = 0;
    for (const BrelmMeshElement* element : m_elements)
        if (element)
            uses += element->getNodeIds().size();
    index.connectivityKeys.build(uses, [this](auto visit) {
        for (const BrelmMeshElement* element : m_elements)
            if (element)
                for (int id : element->getNodeIds())
                    visit(id);
    });
    const KeyIndex& keys = index.connectivityKeys;

    // Node element rows: element positions in list order, once per naming.
    auto* rows = AdjacencyRows<BrelmMeshElement>::create();
    RowsRef<BrelmMeshElement> rowsRef(rows);
    rows->readInPlace(m_elements);
    rows->rowStart.assign(static_cast<size_t>(keys.rowCount()), 0);
    for (const BrelmMeshElement* element : m_elements)
        if (element)
            for (int id : element->getNodeIds())
                ++rows->rowStart[static_cast<size_t>(keys.find(id))];
    rows->entries.resize(countsToStarts(rows->rowStart));
    {
        std::vector<uint32_t> fill(rows->rowStart.begin(), rows->rowStart.end() - 1);
        for (size_t position = 0; position < m_elements.size(); ++position) {
            const BrelmMeshElement* element = m_elements[position];
            if (!element)
                continue;
            for (int id : element->getNodeIds())
                rows->entries[fill[static_cast<size_t>(keys.find(id))]++] = static_cast<uint32_t>(position);
        }
    }

    // Element ids by position, and every position whose id the id table does not lead to
    // (an id that several elements carry, or one set after the element was added), with the
    // position the table does give for that id.
    index.elementIdAt.resize(m_elements.size());
    for (size_t position = 0; position < m_elements.size(); ++position) {
        const BrelmMeshElement* element = m_elements[position];
        index.elementIdAt[position] = element ? element->getId() : 0;
        if (element && index.elementIds.find(element->getId()) != static_cast<int>(position))
            index.repeatedElementIds.emplace_back(element->getId(), static_cast<int>(position));
    }
    if (!index.repeatedElementIds.empty()) {
        std::vector<std::pair<int, int>>& repeated = index.repeatedElementIds;
        const size_t earlier = repeated.size();
        for (size_t i = 0; i < earlier; ++i) {
            const int id = repeated[i].first;
            const int last = index.elementIds.find(id);
            if (last >= 0 && static_cast<size_t>(last) < m_elements.size() && m_elements[static_cast<size_t>(last)]
                && m_elements[static_cast<size_t>(last)]->getId() == id)
                repeated.emplace_back(id, last);
        }
        std::sort(repeated.begin(), repeated.end());
        repeated.erase(std::unique(repeated.begin(), repeated.end()), repeated.end());
    }

    index.nodeElements = rowsRef;
    linkNodeElements();
    linkNodeEdges();
    m_connectivityBuilt = true;
}

void BrelmMesh::linkNodeElements() const
{
    Index& index = *m_index;
    RowsRef<BrelmMeshElement> previous = std::move(index.linkedElements);
    index.linkedElements = index.nodeElements;
    AdjacencyRows<BrelmMeshElement>* rows = index.linkedElements.get();
    for (size_t position = 0; position < m_nodes.size(); ++position) {
        BrelmMeshNode* node = m_nodes[position];
        if (!node)
            continue;
        // Only the node the identifier table finds takes the row; another node with the
        // same identifier is left without elements.
        const int row = index.nodeIds.find(node->getId()) == static_cast<int>(position)
                            ? index.connectivityKeys.find(node->getId())
                            : -1;
        NodeLinks::shareElements(*node, rows, (row >= 0 && rows->rowBegin(row) != rows->rowEnd(row)) ? row : -1);
    }
    Index::retire(previous, index.linkedElements);
}

std::vector<int> BrelmMesh::getNodeElements(int nodeId) const
{
    buildConnectivity();
    const Index& index = *m_index;
    const int row = index.connectivityKeys.find(nodeId);
    if (row < 0)
        return {};
    const AdjacencyRows<BrelmMeshElement>& rows = *index.nodeElements;
    std::vector<int> ids;
    ids.reserve(rows.rowEnd(row) - rows.rowBegin(row));
    for (uint32_t i = rows.rowBegin(row); i < rows.rowEnd(row); ++i)
        ids.push_back(index.elementIdAt[rows.entries[i]]);
    return ids;
}

std::vector<int> BrelmMesh::getElementNeighbors(int elementId) const
{
    buildConnectivity();
    const Index& index = *m_index;

    // Every element carrying the id counts: two elements in one node row are neighbours,
    // and an id listed twice in one row is its own neighbour.
    std::vector<int> positions;
    const auto repeated = std::lower_bound(index.repeatedElementIds.begin(), index.repeatedElementIds.end(),
                                           std::make_pair(elementId, -1));
    if (repeated != index.repeatedElementIds.end() && repeated->first == elementId) {
        for (auto it = repeated; it != index.repeatedElementIds.end() && it->first == elementId; ++it)
            positions.push_back(it->second);
    } else {
        const int position = index.elementIds.find(elementId);
        if (position < 0 || static_cast<size_t>(position) >= m_elements.size()
            || index.elementIdAt[static_cast<size_t>(position)] != elementId)
            return {};
        positions.push_back(position);
    }

    const AdjacencyRows<BrelmMeshElement>& rows = *index.nodeElements;
    std::vector<int> found;
    for (int position : positions) {
        const BrelmMeshElement* element = m_elements[static_cast<size_t>(position)];
        for (int nodeId : element->getNodeIds()) {
            const int row = index.connectivityKeys.find(nodeId);
            if (row < 0)
                continue;
            const uint32_t begin = rows.rowBegin(row);
            const uint32_t end = rows.rowEnd(row);
            if (end - begin < 2)
                continue;
            int own = 0;
            for (uint32_t i = begin; i < end; ++i) {
                const int other = index.elementIdAt[rows.entries[i]];
                if (other == elementId)
                    ++own;
                else
                    found.push_back(other);
            }
            if (own >= 2)
                found.push_back(elementId);
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::vector<int> BrelmMesh::getNodeNeighbors(int nodeId) const
{
    buildConnectivity();
    const Index& index = *m_index;
    const int row = index.connectivityKeys.find(nodeId);
    if (row < 0)
        return {};
    const AdjacencyRows<BrelmMeshElement>& rows = *index.nodeElements;
    std::vector<int> result;
    for (uint32_t i = rows.rowBegin(row); i < rows.rowEnd(row); ++i) {
        // Looked up by identifier, as the element lists name them.
        const BrelmMeshElement* element = getElement(index.elementIdAt[rows.entries[i]]);
        if (!element)
            continue;
        for (int id : element->getNodeIds())
            if (id != nodeId)
                result.push_back(id);
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}
