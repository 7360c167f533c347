#pragma once
// One cell of a mesh. It names its nodes by identifier only, so geometric questions are
// asked together with a node list in which those identifiers are looked up.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"
#include "BrelmMeshElementType.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class BrelmMeshNode;

namespace brelm_internal {
class LazyEdges;
}

class BRELM_MESH_EXPORT BrelmMeshElement {
public:
    using AttributeMap = std::unordered_map<std::string, std::string>;

    BrelmMeshElement();
    BrelmMeshElement(BrelmMeshElementType type, const std::vector<int>& nodeIds);
    BrelmMeshElement(const BrelmMeshElement& other);
    BrelmMeshElement& operator=(const BrelmMeshElement& other);
    virtual ~BrelmMeshElement();

    // Objects of the class itself come from a pool of fixed-size slots (BrelmObjectPool.h),
    // which a mesh of millions of them needs; deleting them one by one works as ever.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* slot, std::size_t size) noexcept;
    static void operator delete(void*, void*) noexcept {}


    int getId() const { return m_id; }
    void setId(int id)
    {
        if (m_edgeTicket)
            edgesBeforeChange();
        m_id = id;
    }
    BrelmMeshElementType getType() const { return m_type; }
    void setType(BrelmMeshElementType type)
    {
        if (m_edgeTicket)
            edgesBeforeChange();
        m_type = type;
    }
    const std::vector<int>& getNodeIds() const { return m_nodeIds; }
    void setNodeIds(const std::vector<int>& nodeIds);
    int getNodeCount() const { return static_cast<int>(m_nodeIds.size()); }
    int getNodeId(int index) const;

    int getMaterialId() const { return m_materialId; }
    void setMaterialId(int id) { m_materialId = id; }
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

    void setAttribute(const std::string& key, const std::string& value);
    std::string getAttribute(const std::string& key, const std::string& defaultValue = std::string()) const;
    bool hasAttribute(const std::string& key) const;
    const AttributeMap& getAttributes() const;
    void setAttributes(const AttributeMap& attributes);
    void mergeAttributes(const AttributeMap& attributes);
    void clearAttributes();

    double calculateQuality(BrelmMeshQualityMetric metric, const std::vector<BrelmMeshNode*>& nodes) const;
    // Triangle area or tetrahedron volume; 0 for every other kind.
    double calculateVolume(const std::vector<BrelmMeshNode*>& nodes) const;
    bool isValidElement(const std::vector<BrelmMeshNode*>& nodes) const;
    // The element keeps no computed quality; callers use calculateQuality.
    double getQuality(BrelmMeshQualityMetric metric) const;

private:
    friend class brelm_internal::LazyEdges;

    static int drawNextElementId();
    // The edges its mesh has yet to build from it are built before it changes.
    void edgesBeforeChange();
    // Positions for all node ids, or false when one is not found.
    bool resolvePositions(const std::vector<BrelmMeshNode*>& nodes, std::vector<BrelmPoint3D>& out) const;

    int m_id;
    BrelmMeshElementType m_type = TRIANGLE;
    std::vector<int> m_nodeIds;
    int m_materialId = -1;
    int m_cadTag = -1;
    int m_subdomainId = -1;
    // Ticket of the mesh whose edges are due (BrelmMeshLazyEdges.h), 0 for none; copies
    // carry none.
    std::uint32_t m_edgeTicket = 0;
    // What few elements carry, allocated on first use, so the millions without pay one
    // pointer: attributes and the mesher's seed.
    struct Extras {
        AttributeMap attributes;
        int seedType = -1;
        int seedIndex = -1;
    };
    Extras& extras();
    std::unique_ptr<Extras> m_extras;
};
