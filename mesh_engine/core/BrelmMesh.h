#pragma once
// The mesh engine's unstructured mesh: it owns its nodes, elements and edges, finds them by
// identifier, and derives its topology (connectivity, edges, face sharing) on demand into
// caches that its const queries fill. Used by one thread at a time; several threads may read
// a mesh nobody changes, and the edges that buildEdges leaves to their first use are then
// built once, under a lock, by the first reader that needs them.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"
#include "BrelmMeshEdge.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshElementType.h"
#include "BrelmMeshNode.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brelm_internal {
struct RefinementMidpoints;
class LazyEdges;
}

class BRELM_MESH_EXPORT BrelmMesh {
public:
    using AttributeMap = std::unordered_map<std::string, std::string>;
    using EdgeKey = std::pair<int, int>;
    using FaceKey = std::array<int, 3>;

    struct MeshStatistics {
        int nodeCount = 0;
        int elementCount = 0;
        int triangleCount = 0;
        int quadrilateralCount = 0;
        int tetrahedronCount = 0;
        int hexahedronCount = 0;
        int prismCount = 0;
        int pyramidCount = 0;
        double minQuality = 1.0;
        double maxQuality = 0.0;
        double averageQuality = 0.0;
        double minEdgeLength = 1e30;
        double maxEdgeLength = 0.0;
        double averageEdgeLength = 0.0;
    };

    BrelmMesh();
    BrelmMesh(const BrelmMesh& other);
    BrelmMesh& operator=(const BrelmMesh& other);
    virtual ~BrelmMesh();

    // Ownership passes to the mesh; the result is the object's own identifier (-1 for null).
    int addNode(BrelmMeshNode* node);
    int addElement(BrelmMeshElement* element);
    int addEdge(BrelmMeshEdge* edge);
    void removeNode(int id);
    void removeElement(int id);
    void removeEdge(int id);
    // Remove every listed element (node) in one pass, as removing them one id at a time
    // would, at the cost of a single removal.
    void removeElements(const std::vector<int>& elementIds) { removeElementsBulk(elementIds); }
    void removeNodes(const std::vector<int>& nodeIds) { removeNodesBulk(nodeIds); }
    void clearNodes();
    void clearElements();
    void clearEdges();
    void clearAttributes();

    BrelmMeshNode* getNode(int id) const;
    BrelmMeshElement* getElement(int id) const;
    BrelmMeshEdge* getEdge(int id) const;
    const std::vector<BrelmMeshNode*>& getNodes() const { return m_nodes; }
    const std::vector<BrelmMeshElement*>& getElements() const { return m_elements; }
    const std::vector<BrelmMeshEdge*>& getEdges() const
    {
        ensureEdges();
        return m_edges;
    }
    int getNodeCount() const { return static_cast<int>(m_nodes.size()); }
    int getElementCount() const { return static_cast<int>(m_elements.size()); }
    int getEdgeCount() const
    {
        ensureEdges();
        return static_cast<int>(m_edges.size());
    }
    int getElementCountByType(BrelmMeshElementType type) const;

    void addBoundaryNode(int nodeId, int boundaryId);
    std::vector<int> getBoundaryNodes(int boundaryId) const;
    std::set<int> getAllBoundaryIds() const;

    void setAttribute(const std::string& key, const std::string& value);
    std::string getAttribute(const std::string& key, const std::string& defaultValue = std::string()) const;
    bool hasAttribute(const std::string& key) const;
    const AttributeMap& getAttributes() const { return m_attributes; }
    void setAttributes(const AttributeMap& attributes);
    void mergeAttributes(const AttributeMap& attributes);

    BrelmBoundingBox getBoundingBox() const;
    std::vector<BrelmPoint3D> getVertices() const;
    void setVertices(const std::vector<BrelmPoint3D>& points);
    std::vector<std::vector<int>> getFaces() const;
    void setFaces(const std::vector<std::vector<int>>& faces);

    // Topology.
    void buildConnectivity() const;
    void buildEdges();
    void updateEdgeTopology() const;
    void buildEnhancedTopology() const;
    void invalidateTopology();
    bool isTopologyBuilt() const { return m_topologyBuilt; }

    std::vector<int> getNodeElements(int nodeId) const;
    std::vector<int> getElementNeighbors(int elementId) const;
    std::vector<int> getNodeNeighbors(int nodeId) const;
    BrelmMeshEdge* findEdge(int nodeA, int nodeB) const;
    BrelmMeshEdge* findEdge(const BrelmMeshNode* first, const BrelmMeshNode* second) const;
    bool areNodesConnected(int nodeA, int nodeB) const;
    std::vector<BrelmMeshEdge*> getNodeEdges(int nodeId) const;
    std::vector<BrelmMeshEdge*> getElementEdges(int elementId) const;
    std::vector<int> getEdgeNeighbors(int edgeId) const;
    std::vector<BrelmMeshEdge*> getBoundaryEdges() const;
    std::vector<BrelmMeshEdge*> getInteriorEdges() const;
    std::vector<int> getEdgeElements(int nodeA, int nodeB) const;
    std::vector<std::pair<int, int>> getNodeEdgePairs(int nodeId) const;
    std::vector<int> getElementFaceNodes(int elementId, int faceIndex) const;
    bool doElementsShareFace(int elementA, int elementB, std::vector<int>* sharedNodes) const;
    BrelmMeshElement* getNeighborThroughFace(int elementId, int faceIndex) const;
    bool validateEdgeTopology() const;

    // Refinement and coarsening.
    bool refineElements(const std::vector<int>& elementIds);
    bool coarsenElements(const std::vector<int>& elementIds);
    // Laplacian smoothing by the mesh generator; edges are rebuilt when a node moved.
    bool smoothMesh(int iterations);
    // The mesh generator's optimisation with default settings, the given metric and, when
    // positive, the target quality clamped to [0.05, 0.99]; false for an empty mesh.
    bool optimizeMesh(BrelmMeshQualityMetric metric, double targetQuality);

    // File exchange by format name or extension ("vtk", "mesh", "inp").
    bool importFromFile(const std::string& fileName, const std::string& format);
    bool exportToFile(const std::string& fileName, const std::string& format) const;

    // Statistics and validation.
    MeshStatistics getStatistics(BrelmMeshQualityMetric metric) const;
    bool validateMesh() const;
    std::vector<std::string> getValidationIssues() const;

private:
    friend class brelm_internal::LazyEdges;

    // Identifier tables and derived topology, all in flat arrays (BrelmMeshIndex.h).
    struct Index;

    // buildEdges only records that the edges are due (BrelmMeshLazyEdges.h); every member
    // that reads or changes what they are built from builds them first.
    void ensureEdges() const
    {
        if (m_edgesPending.load(std::memory_order_acquire))
            buildPendingEdges();
    }
    void buildPendingEdges() const;
    void buildEdgesNow();
    void updateEdgeTopologyNow() const;
    void dropPendingEdges();
    // Gives the nodes that reach their edges through the mesh a row of their own, before
    // the node list or its identifier table changes.
    void settleNodeEdgeLinks();

    int getNextAvailableNodeId() const;
    int getNextAvailableElementId() const;
    // Removes, for each id in order, the object removeElement (removeNode) would remove, in
    // one pass.
    void removeElementsBulk(const std::vector<int>& elementIds);
    void removeNodesBulk(const std::vector<int>& nodeIds);

    bool subdivideTriangle(BrelmMeshElement* element, int& nextNodeId, int& nextElementId,
                           std::vector<BrelmMeshNode*>& newNodes, std::vector<BrelmMeshElement*>& newElements);
    bool subdivideQuadrilateral(BrelmMeshElement* element, int& nextNodeId, int& nextElementId,
                                std::vector<BrelmMeshNode*>& newNodes, std::vector<BrelmMeshElement*>& newElements);
    bool subdivideTetrahedron(BrelmMeshElement* element, int& nextNodeId, int& nextElementId,
                              std::vector<BrelmMeshNode*>& newNodes, std::vector<BrelmMeshElement*>& newElements);
    BrelmMeshNode* getOrCreateMidpointNode(BrelmMeshEdge* edge, int& nextNodeId, brelm_internal::RefinementMidpoints& midpoints);
    BrelmPoint3D calculateMidpoint(const BrelmPoint3D& a, const BrelmPoint3D& b) const;

    void updateIndices();
    void copyFrom(const BrelmMesh& other);
    void deleteAll();
    void markConnectivityStale() const;
    void clearEdgeTopologyCaches() const;
    // Node adjacency lists (elements, edges) that the octree mesher reads.
    void linkNodeElements() const;
    void linkNodeEdges() const;
    void unlinkNodeEdges();
    // Drops deleted objects from the node adjacency lists handed out.
    void forgetElements(const std::vector<BrelmMeshElement*>& deleted) const;
    void forgetEdge(const BrelmMeshEdge* deleted) const;

    std::vector<BrelmMeshNode*> m_nodes;
    std::vector<BrelmMeshElement*> m_elements;
    std::vector<BrelmMeshEdge*> m_edges;
    std::map<int, std::vector<int>> m_boundaryNodes;
    std::unique_ptr<Index> m_index;
    mutable std::atomic<bool> m_edgesPending{false};
    mutable bool m_edgeTopologyBuilt = false;
    mutable bool m_connectivityBuilt = false;
    mutable bool m_topologyBuilt = false;
    AttributeMap m_attributes;
};
