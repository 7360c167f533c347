#pragma once
// A segment between two mesh nodes with the elements that share it. Holds its nodes by
// pointer and by identifier and caches its vector and length; moving a node does not reach
// the cache, only setting the edge's nodes again does.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class BrelmMeshElement;
class BrelmMeshNode;

namespace brelm_internal {
class EdgeElementIds;
class IdRows;
} // namespace brelm_internal

class BRELM_MESH_EXPORT BrelmMeshEdge {
public:
    using AttributeMap = std::unordered_map<std::string, std::string>;

    BrelmMeshEdge();
    BrelmMeshEdge(int node1Id, int node2Id);
    BrelmMeshEdge(BrelmMeshNode* node1, BrelmMeshNode* node2);
    BrelmMeshEdge(const BrelmMeshEdge& other);
    BrelmMeshEdge& operator=(const BrelmMeshEdge& other);
    virtual ~BrelmMeshEdge();

    // Objects of the class itself come from a pool of fixed-size slots (BrelmObjectPool.h),
    // which a mesh of millions of them needs; deleting them one by one works as ever.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* slot, std::size_t size) noexcept;
    static void operator delete(void*, void*) noexcept {}


    BrelmMeshNode* getNode1() const { return m_node1; }
    BrelmMeshNode* getNode2() const { return m_node2; }
    int getNode1Id() const { return m_node1Id; }
    int getNode2Id() const { return m_node2Id; }
    void setNodes(BrelmMeshNode* node1, BrelmMeshNode* node2);
    void setNodeIds(int node1Id, int node2Id);
    bool containsNode(const BrelmMeshNode* node) const { return node == m_node1 || node == m_node2; }
    bool containsNodeId(int id) const { return id == m_node1Id || id == m_node2Id; }
    BrelmMeshNode* getOtherNode(const BrelmMeshNode* node) const;
    int getOtherNodeId(int id) const;
    // A new edge owned by the caller, with a new identifier.
    BrelmMeshEdge* getReversedEdge() const;

    bool operator==(const BrelmMeshEdge& other) const;
    bool operator!=(const BrelmMeshEdge& other) const { return !(*this == other); }
    bool operator<(const BrelmMeshEdge& other) const;
    bool equals(const BrelmMeshEdge* other) const;
    bool hasSameNodes(const BrelmMeshEdge* other) const;
    bool hasSameNodesReversed(const BrelmMeshEdge* other) const;

    double getLength() const;
    BrelmVector3D getVector() const;
    BrelmVector3D getDirection() const { return getVector(); }
    BrelmVector3D getNormalizedDirection() const;
    BrelmVector3D getUnitVector() const { return getNormalizedDirection(); }
    BrelmPoint3D getMidpoint() const;
    bool isSameDirection(const BrelmMeshEdge* other) const;
    bool isOppositeDirection(const BrelmMeshEdge* other) const;
    bool isDegenerative(double tolerance) const { return getLength() < tolerance; }
    double calculateAspectRatio() const;
    double calculateDihedralAngle() const;
    std::vector<double> calculateIncidentAngles() const { return {}; }
    double calculateQuality() const;

    void addAdjacentElement(BrelmMeshElement* element);
    void addAdjacentElementId(int elementId);
    void removeAdjacentElement(BrelmMeshElement* element);
    void removeAdjacentElementId(int elementId);
    void clearAdjacentElements();
    const std::vector<BrelmMeshElement*>& getAdjacentElements() const;
    const std::vector<int>& getAdjacentElementIds() const;
    int getAdjacentElementCount() const { return static_cast<int>(getAdjacentElements().size()); }
    BrelmMeshElement* getAdjacentElement(int index) const;
    bool isSharedBy(BrelmMeshElement* element) const;
    bool isSharedByElements(BrelmMeshElement* a, BrelmMeshElement* b) const;
    bool isInterior() const { return getAdjacentElements().size() == 2 && !m_onBoundary; }
    bool isManifold() const { return getAdjacentElements().size() <= 2; }

    bool isOnBoundary() const { return m_onBoundary; }
    void setOnBoundary(bool on) { m_onBoundary = on; }
    int getBoundaryId() const { return m_boundaryId; }
    void setBoundaryId(int id) { m_boundaryId = id; }
    bool isMarked() const { return m_marked; }
    void setMarked(bool marked) { m_marked = marked; }
    bool isVisited() const { return m_visited; }
    void setVisited(bool visited) { m_visited = visited; }
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }

    void setAttribute(const std::string& key, const std::string& value);
    std::string getAttribute(const std::string& key, const std::string& defaultValue = std::string()) const;
    bool hasAttribute(const std::string& key) const;
    const AttributeMap& getAttributes() const;
    void setAttributes(const AttributeMap& attributes);
    void mergeAttributes(const AttributeMap& attributes);
    void clearAttributes();

    bool validate() const;
    std::string toString() const;
    void printInfo() const;

private:
    friend class brelm_internal::EdgeElementIds;

    // What few edges carry, allocated on first use: element pointers (meshers and Booleans
    // fill them; the mesh itself records element identifiers only), attributes, and the
    // identifier list once it has been handed out by reference or has grown past two.
    struct Extras {
        Extras() = default;
        Extras(const Extras& other);
        Extras& operator=(const Extras&) = delete;
        ~Extras();
        std::vector<BrelmMeshElement*> elements;
        std::unique_ptr<AttributeMap> attributes;
        std::atomic<std::vector<int>*> listedIds{nullptr};
    };

    static int drawNextEdgeId();
    void initialize();
    void updateCache() const;
    void invalidateCache();
    void cleanup();
    // The extras, made on first need; a const query may make them, so the pointer is
    // published atomically for readers sharing the edge.
    Extras& extras() const;
    // The identifier list from now on, made from the inline or shared identifiers on first
    // need.
    std::vector<int>& listedIds() const;
    std::vector<int>* listedIdsIfAny() const;
    bool sharesIds() const { return m_idRow >= 0; }
    const int* sharedIdsBegin() const;
    const int* sharedIdsEnd() const;
    void releaseSharedIds();

    int m_id;
    int m_node1Id = -1;
    int m_node2Id = -1;
    int m_boundaryId = -1;
    BrelmMeshNode* m_node1 = nullptr;
    BrelmMeshNode* m_node2 = nullptr;
    // The element identifiers, until they are listed in the extras: up to two inline (what
    // the edges of a surface have), or a row of the rows the mesh shared out to all its
    // edges when it built their topology (m_idRow >= 0; what the edges of a volume have).
    union {
        int m_inlineIds[2];
        brelm_internal::IdRows* m_idRows;
    };
    mutable std::atomic<Extras*> m_extras{nullptr};
    // The cached vector; the cached length is its magnitude, so one flag covers both.
    mutable BrelmVector3D m_cachedVector;
    int m_idRow = -1;
    unsigned char m_inlineIdCount : 2;
    mutable unsigned char m_cacheValid : 1;
    unsigned char m_onBoundary : 1;
    unsigned char m_marked : 1;
    unsigned char m_visited : 1;
    unsigned char m_active : 1;
};
