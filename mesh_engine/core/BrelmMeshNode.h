#pragma once
// A point of a mesh. Identifiers come from a process-wide counter (copies keep theirs);
// the adjacency lists hold non-owning pointers into the same mesh.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <cstdint>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class BrelmMeshEdge;
class BrelmMeshElement;

namespace brelm_internal {
template <typename T>
class AdjacencyRows;
class NodeLinks;
} // namespace brelm_internal

class BRELM_MESH_EXPORT BrelmMeshNode {
public:
    using AttributeMap = std::unordered_map<std::string, std::string>;

    BrelmMeshNode();
    BrelmMeshNode(double x, double y, double z);
    explicit BrelmMeshNode(const BrelmPoint3D& position);
    BrelmMeshNode(const BrelmMeshNode& other);
    BrelmMeshNode& operator=(const BrelmMeshNode& other);
    virtual ~BrelmMeshNode();

    // Objects of the class itself come from a pool of fixed-size slots (BrelmObjectPool.h),
    // which a mesh of millions of them needs; deleting them one by one works as ever.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* slot, std::size_t size) noexcept;
    static void operator delete(void*, void*) noexcept {}


    int getId() const { return m_id; }
    void setId(int id)
    {
        if (m_edgeRow == kEdgesThroughMesh)
            settleEdgeLinks();
        m_id = id;
    }

    BrelmPoint3D getPosition() const { return m_position; }
    void getPosition(double& x, double& y, double& z) const { m_position.getCoords(x, y, z); }
    void setPosition(const BrelmPoint3D& p) { m_position = p; }
    void setPosition(double x, double y, double z) { m_position.setCoords(x, y, z); }

    bool isOnBoundary() const { return m_onBoundary; }
    void setOnBoundary(bool on) { m_onBoundary = on; }
    int getBoundaryId() const { return m_boundaryId; }
    void setBoundaryId(int id)
    {
        if (m_edgeRow == kEdgesThroughMesh)
            settleEdgeLinks();
        m_boundaryId = id;
    }
    int getCadTag() const { return m_cadTag; }
    void setCadTag(int tag) { m_cadTag = tag; }
    int getSubdomainId() const { return m_subdomainId; }
    void setSubdomainId(int id) { m_subdomainId = id; }
    int getSeedType() const { return m_extras ? m_extras->seedType : -1; }
    void setSeedType(int type)
    {
        if (m_extras || type != -1)
            extras().seedType = type;
    }
    int getSeedIndex() const { return m_extras ? m_extras->seedIndex : -1; }
    void setSeedIndex(int index)
    {
        if (m_extras || index != -1)
            extras().seedIndex = index;
    }

    std::uint64_t getMarks() const { return m_marks; }
    void setMarks(std::uint64_t marks) { m_marks = marks; }
    void clearMarks() { m_marks = 0; }
    bool hasMark(std::uint64_t mask) const { return (m_marks & mask) != 0; }
    void setMark(std::uint64_t mask, bool on);

    void setAttribute(const std::string& key, const std::string& value);
    std::string getAttribute(const std::string& key, const std::string& defaultValue = std::string()) const;
    bool hasAttribute(const std::string& key) const;
    const AttributeMap& getAttributes() const;
    void setAttributes(const AttributeMap& attributes);
    void mergeAttributes(const AttributeMap& attributes);
    void clearAttributes();

    void addAdjacentElement(BrelmMeshElement* element);
    void addAdjacentEdge(BrelmMeshEdge* edge);
    void removeAdjacentElement(BrelmMeshElement* element);
    void removeAdjacentEdge(BrelmMeshEdge* edge);
    std::vector<BrelmMeshElement*> getAdjacentElements() const;
    std::vector<BrelmMeshEdge*> getAdjacentEdges() const;
    std::vector<int> getAdjacentElementIds() const;
    std::vector<int> getAdjacentEdgeIds() const;
    int getDegree() const;
    // Neighbours through adjacent edges only.
    std::vector<BrelmMeshNode*> getNeighborNodes() const;
    std::vector<int> getNeighborNodeIds() const;
    void clearTopology();

private:
    friend class brelm_internal::NodeLinks;

    static int drawNextNodeId();

    // The edge list is the row the mesh in m_edgeLinks linked the node to, found through
    // that mesh (its edges may still be due; BrelmMeshLazyEdges.h).
    static constexpr int kEdgesThroughMesh = -2;
    // The edge list as links and row to read, the mesh's edges built first when due.
    void readableEdgeLinks(void*& links, int& row) const;
    // Makes a list reached through the mesh the node's shared row, before the node changes
    // anything the mesh links by or builds edges from.
    void settleEdgeLinks();

    int m_id;
    int m_boundaryId = -1;
    int m_cadTag = -1;
    int m_subdomainId = -1;
    BrelmPoint3D m_position;
    std::uint64_t m_marks = 0;
    // What few nodes carry, allocated on first use, so the millions without pay one
    // pointer: attributes and the mesher's seed.
    struct Extras {
        AttributeMap attributes;
        int seedType = -1;
        int seedIndex = -1;
    };
    Extras& extras();
    std::unique_ptr<Extras> m_extras;
    // Each adjacency list is either a row of the rows a mesh shared out to all its nodes
    // when it linked them (row >= 0; links points at those rows) or a list of the node's
    // own (row -1; links points at a vector, or is null while the list is empty). A shared
    // row becomes a list of the node's own only when it is changed one entry at a time.
    // The edge list may also be reached through the mesh (row kEdgesThroughMesh).
    void* m_elementLinks = nullptr;
    void* m_edgeLinks = nullptr;
    int m_elementRow = -1;
    int m_edgeRow = -1;
    bool m_onBoundary = false;
};
