#pragma once
// A point of a mesh. Identifiers come from a process-wide counter (copies keep theirs);
// the adjacency lists hold non-owning pointers into the same mesh.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class BrelmMeshEdge;
class BrelmMeshElement;

class BRELM_MESH_EXPORT BrelmMeshNode {
public:
    using AttributeMap = std::unordered_map<std::string, std::string>;

    BrelmMeshNode();
    BrelmMeshNode(double x, double y, double z);
    explicit BrelmMeshNode(const BrelmPoint3D& position);
    BrelmMeshNode(const BrelmMeshNode& other) = default;
    BrelmMeshNode& operator=(const BrelmMeshNode& other) = default;
    virtual ~BrelmMeshNode();

    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }

    BrelmPoint3D getPosition() const { return m_position; }
    void getPosition(double& x, double& y, double& z) const { m_position.getCoords(x, y, z); }
    void setPosition(const BrelmPoint3D& p) { m_position = p; }
    void setPosition(double x, double y, double z) { m_position.setCoords(x, y, z); }

    bool isOnBoundary() const { return m_onBoundary; }
    void setOnBoundary(bool on) { m_onBoundary = on; }
    int getBoundaryId() const { return m_boundaryId; }
    void setBoundaryId(int id) { m_boundaryId = id; }
    int getCadTag() const { return m_cadTag; }
    void setCadTag(int tag) { m_cadTag = tag; }
    int getSubdomainId() const { return m_subdomainId; }
    void setSubdomainId(int id) { m_subdomainId = id; }
    int getSeedType() const { return m_seedType; }
    void setSeedType(int type) { m_seedType = type; }
    int getSeedIndex() const { return m_seedIndex; }
    void setSeedIndex(int index) { m_seedIndex = index; }

    std::uint64_t getMarks() const { return m_marks; }
    void setMarks(std::uint64_t marks) { m_marks = marks; }
    void clearMarks() { m_marks = 0; }
    bool hasMark(std::uint64_t mask) const { return (m_marks & mask) != 0; }
    void setMark(std::uint64_t mask, bool on);

    void setAttribute(const std::string& key, const std::string& value);
    std::string getAttribute(const std::string& key, const std::string& defaultValue = std::string()) const;
    bool hasAttribute(const std::string& key) const;
    const AttributeMap& getAttributes() const { return m_attributes; }
    void setAttributes(const AttributeMap& attributes);
    void mergeAttributes(const AttributeMap& attributes);
    void clearAttributes();

    void addAdjacentElement(BrelmMeshElement* element);
    void addAdjacentEdge(BrelmMeshEdge* edge);
    void removeAdjacentElement(BrelmMeshElement* element);
    void removeAdjacentEdge(BrelmMeshEdge* edge);
    std::vector<BrelmMeshElement*> getAdjacentElements() const { return m_adjacentElements; }
    std::vector<BrelmMeshEdge*> getAdjacentEdges() const { return m_adjacentEdges; }
    std::vector<int> getAdjacentElementIds() const;
    std::vector<int> getAdjacentEdgeIds() const;
    int getDegree() const { return static_cast<int>(m_adjacentEdges.size()); }
    // Neighbours through adjacent edges only.
    std::vector<BrelmMeshNode*> getNeighborNodes() const;
    std::vector<int> getNeighborNodeIds() const;
    void clearTopology();

private:
    static int drawNextNodeId();

    int m_id;
    BrelmPoint3D m_position;
    bool m_onBoundary = false;
    int m_boundaryId = -1;
    int m_cadTag = -1;
    int m_subdomainId = -1;
    int m_seedType = -1;
    int m_seedIndex = -1;
    std::uint64_t m_marks = 0;
    AttributeMap m_attributes;
    std::vector<BrelmMeshElement*> m_adjacentElements;
    std::vector<BrelmMeshEdge*> m_adjacentEdges;
};
