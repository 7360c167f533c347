#pragma once
// The tetrahedral optimiser's working copy of a mesh's tetrahedra: flat node and tetrahedron
// arrays with node-to-tetrahedron incidence, on which a strategy moves nodes, flips edges,
// collapses edges and inserts points, and which it then writes back into the mesh in one
// pass (positions, rewritten node lists, removed and added elements and nodes).
//
// Every edit keeps the covered region: a node move or collapse is refused when a positive
// tetrahedron around it would turn non-positive, a 3-2 flip when the two new tetrahedra do
// not fill the three old ones exactly, an insertion when a child would not be positive.

#include "BrelmMeshIdTable.h"
#include "BrelmTetMeasures.h"

#include <array>
#include <cstdint>
#include <vector>

class BrelmMesh;
class BrelmMeshElement;
class BrelmMeshNode;

namespace brelm_internal {

class TetWorkMesh {
public:
    struct Node {
        BrelmMeshNode* node = nullptr; // the mesh's, or this object's own while added is set
        BrelmPoint3D position;
        bool flagged = false;  // carries the boundary flag
        bool boundary = false; // flagged, or on a face that only one tetrahedron has
        bool added = false;
        bool removed = false;
        bool moved = false;
        int mergedInto = -1; // the node a collapse merged this one into
    };

    struct Tet {
        std::array<int, 4> v{};                // local node indices
        BrelmMeshElement* element = nullptr; // null for a tetrahedron made here
        double quality = 0.0;                  // composite quality at the current positions
        bool alive = true;
        bool changed = false;
    };

    // The result of checking a 3-2 flip of one edge.
    struct Flip32 {
        std::array<int, 3> shell{};
        std::array<std::array<int, 4>, 2> created{};
        double oldMinimum = 0.0;
        double newMinimum = 0.0;
    };

    explicit TetWorkMesh(const BrelmMesh& mesh);
    ~TetWorkMesh();
    TetWorkMesh(const TetWorkMesh&) = delete;
    TetWorkMesh& operator=(const TetWorkMesh&) = delete;

    // Writes every change into the mesh this was loaded from; call at most once.
    void commit(BrelmMesh& mesh);

    int nodeCount() const { return static_cast<int>(m_nodes.size()); }
    int tetCount() const { return static_cast<int>(m_tets.size()); }
    const Node& node(int n) const { return m_nodes[static_cast<size_t>(n)]; }
    const Tet& tet(int t) const { return m_tets[static_cast<size_t>(t)]; }
    // Local index of a node id, or -1.
    int findNode(int nodeId) const;
    // Local index of the loaded tetrahedron with this element id, or -1.
    int findTet(int elementId) const;
    // Alive tetrahedra around a node.
    const std::vector<int>& tetsOf(int n) const { return m_nodeTets[static_cast<size_t>(n)]; }
    const BrelmPoint3D& position(int n) const { return m_nodes[static_cast<size_t>(n)].position; }

    TetCorners corners(int t) const;
    double jacobian(int t) const;
    // Other nodes sharing a tetrahedron with n, ascending.
    void neighbours(int n, std::vector<int>& out) const;
    // Alive tetrahedra holding both nodes, in the order they are listed around a.
    void edgeShell(int a, int b, std::vector<int>& out) const;
    // The alive tetrahedron sharing the face opposite corner k of t, or -1.
    int faceNeighbour(int t, int k) const;

    // Node moves.
    bool canMove(int n, const BrelmPoint3D& p) const;
    void move(int n, const BrelmPoint3D& p);

    // Collapse of edge (removed, kept) with kept placed at keptPosition: every tetrahedron
    // holding both disappears, the others of removed name kept instead. Allowed when the
    // nodes share a tetrahedron and every rewritten tetrahedron is positive; minimumQuality
    // receives the smallest quality among them.
    bool evaluateCollapse(int removed, int kept, const BrelmPoint3D& keptPosition, double* minimumQuality) const;
    void collapse(int removed, int kept, const BrelmPoint3D& keptPosition);

    // 3-2 flip of edge (a, b): its shell of exactly three tetrahedra closing around it is
    // replaced by two positive tetrahedra of equal total volume (within 1e-9 relative).
    bool evaluateFlip32(int a, int b, Flip32& flip) const;
    void applyFlip32(const Flip32& flip);

    // Point location by a walk from startTet; -1 when the walk leaves the mesh.
    int locate(const BrelmPoint3D& p, int startTet) const;
    // Splits the tetrahedra containing p (one inside, two across a face, the whole shell of
    // an edge) into positive children around a new node; its index, or -1 with nothing
    // changed (p outside, on a vertex, or a child would not be positive).
    int insertPoint(const BrelmPoint3D& p, int startTet);

    bool hasChanges() const { return m_changed; }

private:
    void attach(int t);
    void detach(int t);
    void setTet(int t, const std::array<int, 4>& v);
    int addTet(const std::array<int, 4>& v);
    void killTet(int t);
    void refreshQuality(int t);
    bool isFaceShared(int t, int a, int b, int c) const;
    TetCorners cornersOf(const std::array<int, 4>& v) const;

    std::vector<Node> m_nodes;
    std::vector<Tet> m_tets;
    std::vector<std::vector<int>> m_nodeTets;
    std::vector<BrelmMeshElement*> m_others; // elements not taken in, in list order
    IdTable m_nodeIds;
    IdTable m_tetIds;
    bool m_changed = false;
    bool m_committed = false;
    mutable std::uint64_t m_walkState = 0x9e3779b97f4a7c15ULL;
};

} // namespace brelm_internal
