// The tetrahedral optimiser's working mesh: loading, incidence upkeep, the checked edits and
// the write-back into the mesh.
#include "BrelmTetWorkMesh.h"

#include "BrelmFreshIds.h"
#include "BrelmMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brelm_internal {

namespace {

// True when n is any of the four corner indices, whatever its slot; callers use it to ask whether
// a tetrahedron contains a node.
bool holds(const std::array<int, 4>& v, int n) { return v[0] == n || v[1] == n || v[2] == n || v[3] == n; }

// Relative tolerance under which a sub-volume of a point location counts as zero.
constexpr double kOnFaceTolerance = 1e-10;

} // namespace

// Loading and writing back ----------------------------------------------------------------

TetWorkMesh::TetWorkMesh(const BrelmMesh& mesh)
{
    const std::vector<BrelmMeshNode*>& nodes = mesh.getNodes();
    m_nodes.resize(nodes.size());
    m_nodeTets.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        // A null mesh entry still gets a default slot, so index i here keeps matching position i
        // in the mesh's node list.
        if (!nodes[i])
            continue;
        Node& n = m_nodes[i];
        n.node = nodes[i];
        n.position = nodes[i]->getPosition();
        // The mesh's own boundary flag is kept apart here; it is merged into boundary only after
        // the face count below.
        n.flagged = nodes[i]->isOnBoundary();
    }
    // m_nodeIds maps a node id to its index in m_nodes; elements are resolved through it, so it
    // must be built before the element loop.
    m_nodeIds.rebuild(nodes);

    for (BrelmMeshElement* element : mesh.getElements()) {
        if (!element)
            continue;
        std::array<int, 4> v{};
        // Only a tetrahedron type with exactly four node ids, each found by m_nodeIds, is taken;
        // any other element goes to m_others and is touched at commit only to redirect ids of
        // merged nodes.
        bool taken = element->getType() == TETRAHEDRON && element->getNodeCount() == 4;
        for (int k = 0; taken && k < 4; ++k) {
            v[static_cast<size_t>(k)] = m_nodeIds.find(element->getNodeIds()[static_cast<size_t>(k)]);
            taken = v[static_cast<size_t>(k)] >= 0;
        }
        if (!taken) {
            m_others.push_back(element);
            continue;
        }
        Tet t;
        t.v = v;
        t.element = element;
        m_tets.push_back(t);
        // m_tetIds maps the element id to the new tet index, which is what findTet returns.
        m_tetIds.assign(element->getId(), static_cast<int>(m_tets.size()) - 1);
    }
    // Incidence lists and qualities are built only after every tet is loaded, so each node's list
    // is complete.
    for (int t = 0; t < tetCount(); ++t)
        attach(t);

    // Boundary faces: faces that only one tetrahedron has.
    std::vector<std::array<int, 3>> faces;
    faces.reserve(m_tets.size() * 4);
    for (const Tet& t : m_tets) {
        for (int k = 0; k < 4; ++k) {
            std::array<int, 3> f{};
            int m = 0;
            for (int j = 0; j < 4; ++j)
                if (j != k)
                    f[static_cast<size_t>(m++)] = t.v[static_cast<size_t>(j)];
            // Sorting the three indices makes the same face read from either of its two tetrahedra
            // compare equal.
            std::sort(f.begin(), f.end());
            faces.push_back(f);
        }
    }
    // Sorting the whole list brings copies of a face together; a run of length 1 is a face only
    // one tetrahedron has. For example, {1,2,3} seen twice forms a run of 2 and marks nothing.
    std::sort(faces.begin(), faces.end());
    for (size_t i = 0; i < faces.size();) {
        size_t j = i + 1;
        while (j < faces.size() && faces[j] == faces[i])
            ++j;
        if (j - i == 1)
            for (int n : faces[i])
                m_nodes[static_cast<size_t>(n)].boundary = true;
        i = j;
    }
    // A node is kept as boundary if it lies on such a face or the mesh flagged it.
    for (Node& n : m_nodes)
        n.boundary = n.boundary || n.flagged;
}

// Until commit, nodes created by insertPoint belong to this object and are deleted here; after
// commit the mesh holds them, so nothing is deleted.
TetWorkMesh::~TetWorkMesh()
{
    if (m_committed)
        return;
    for (Node& n : m_nodes)
        if (n.added)
            delete n.node;
}

// Runs once: a second call returns at once. The order matters: added nodes get final ids before
// idsOf reads them, and removals by id come before anything new enters the mesh.
void TetWorkMesh::commit(BrelmMesh& mesh)
{
    if (m_committed)
        return;
    m_committed = true;
    if (!m_changed)
        return;

    // New objects take counter ids, but never one the mesh already uses (a mesh whose ids
    // were set by hand or read from a file may hold any).
    for (Node& n : m_nodes) {
        if (!n.added)
            continue;
        // A node both added and removed never entered the mesh, so it is deleted here and its
        // pointer cleared.
        if (n.removed) {
            delete n.node;
            n.node = nullptr;
            continue;
        }
        giveFreshId(mesh, *n.node);
        n.node->setPosition(n.position);
    }
    // Existing nodes that moved and survive get their new positions written back.
    for (const Node& n : m_nodes)
        if (!n.added && n.moved && !n.removed && n.node)
            n.node->setPosition(n.position);

    // Maps four node indices to the nodes' current ids; it needs giveFreshId above to have run, or
    // added nodes would report ids that may clash.
    const auto idsOf = [this](const std::array<int, 4>& v) {
        std::vector<int> ids(4);
        for (int k = 0; k < 4; ++k)
            ids[static_cast<size_t>(k)] = m_nodes[static_cast<size_t>(v[static_cast<size_t>(k)])].node->getId();
        return ids;
    };
    std::vector<int> doomedElements;
    for (const Tet& t : m_tets) {
        // Tets with no element were created here; they are added as new elements at the end
        // instead.
        if (!t.element)
            continue;
        if (!t.alive)
            doomedElements.push_back(t.element->getId());
        else if (t.changed)
            t.element->setNodeIds(idsOf(t.v));
    }

    // Nodes merged away: elements outside the tetrahedra name their survivors instead, and
    // an element left naming one node twice goes.
    std::vector<std::pair<int, int>> redirect; // (removed id, surviving id), ascending
    std::vector<int> doomedNodes;
    for (const Node& n : m_nodes) {
        if (!n.removed || n.added || !n.node)
            continue;
        // The merge chain is followed to the first node not removed. For example, with 5 merged
        // into 7 and then 7 into 9, node 5 is redirected to 9.
        int survivor = n.mergedInto;
        while (survivor >= 0 && m_nodes[static_cast<size_t>(survivor)].removed)
            survivor = m_nodes[static_cast<size_t>(survivor)].mergedInto;
        if (survivor >= 0)
            redirect.emplace_back(n.node->getId(), m_nodes[static_cast<size_t>(survivor)].node->getId());
        doomedNodes.push_back(n.node->getId());
    }
    if (!redirect.empty()) {
        // Sorted by removed id so lower_bound can find an id; pairing it with the smallest int
        // lands on the first entry with that id.
        std::sort(redirect.begin(), redirect.end());
        for (BrelmMeshElement* element : m_others) {
            std::vector<int> ids = element->getNodeIds();
            bool rewritten = false;
            for (int& id : ids) {
                const auto it =
                    std::lower_bound(redirect.begin(), redirect.end(), std::make_pair(id, std::numeric_limits<int>::min()));
                if (it != redirect.end() && it->first == id) {
                    id = it->second;
                    rewritten = true;
                }
            }
            if (!rewritten)
                continue;
            // A sorted copy exposes repeated ids while the element keeps its own order. For
            // example, a triangle (5,7,8) with 5 redirected to 7 becomes (7,7,8) and is removed.
            std::vector<int> sorted(ids);
            std::sort(sorted.begin(), sorted.end());
            if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
                doomedElements.push_back(element->getId());
            else
                element->setNodeIds(ids);
        }
    }
    // Removal by id goes first, so it cannot reach an object added below.
    mesh.removeElements(doomedElements);
    mesh.removeNodes(doomedNodes);

    // Added, surviving nodes are handed to the mesh, which the destructor then takes as the owner.
    for (Node& n : m_nodes)
        if (n.added && n.node)
            mesh.addNode(n.node);
    // Only alive tets without an element are new; a new tet killed again is simply skipped.
    for (const Tet& t : m_tets) {
        if (t.element || !t.alive)
            continue;
        addWithFreshId(mesh, new BrelmMeshElement(TETRAHEDRON, idsOf(t.v)));
    }
}

// Lookup -----------------------------------------------------------------------------------

int TetWorkMesh::findNode(int nodeId) const
{
    const int n = m_nodeIds.find(nodeId);
    // Returns -1 for an unknown id or an index outside the node range.
    return (n >= 0 && n < nodeCount()) ? n : -1;
}

int TetWorkMesh::findTet(int elementId) const
{
    const int t = m_tetIds.find(elementId);
    return (t >= 0 && t < tetCount()) ? t : -1;
}

TetCorners TetWorkMesh::cornersOf(const std::array<int, 4>& v) const
{
    return {position(v[0]), position(v[1]), position(v[2]), position(v[3])};
}

TetCorners TetWorkMesh::corners(int t) const { return cornersOf(tet(t).v); }

double TetWorkMesh::jacobian(int t) const { return tetJacobian(corners(t)); }

// Collects every node that shares an alive tet with n, each listed once after sort and unique.
void TetWorkMesh::neighbours(int n, std::vector<int>& out) const
{
    out.clear();
    for (int t : tetsOf(n))
        for (int m : tet(t).v)
            if (m != n)
                out.push_back(m);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// tetsOf(a) holds only attached tets, so killed ones never appear in the shell.
void TetWorkMesh::edgeShell(int a, int b, std::vector<int>& out) const
{
    out.clear();
    for (int t : tetsOf(a))
        if (holds(tet(t).v, b))
            out.push_back(t);
}

// Takes the face opposite corner k, then scans the tets around its first node for another one
// holding the other two; -1 means no tet lies across the face, so it is a boundary face.
int TetWorkMesh::faceNeighbour(int t, int k) const
{
    const std::array<int, 4>& v = tet(t).v;
    int f[3];
    int m = 0;
    for (int j = 0; j < 4; ++j)
        if (j != k)
            f[m++] = v[static_cast<size_t>(j)];
    for (int u : tetsOf(f[0]))
        if (u != t && holds(tet(u).v, f[1]) && holds(tet(u).v, f[2]))
            return u;
    return -1;
}

bool TetWorkMesh::isFaceShared(int t, int a, int b, int c) const
{
    for (int u : tetsOf(a))
        if (u != t && holds(tet(u).v, b) && holds(tet(u).v, c))
            return true;
    return false;
}

// Incidence upkeep -------------------------------------------------------------------------

void TetWorkMesh::attach(int t)
{
    // A node repeated among the corners is listed once, so detach's single erase per corner leaves
    // no stale entry.
    Tet& x = m_tets[static_cast<size_t>(t)];
    for (int k = 0; k < 4; ++k) {
        const int n = x.v[static_cast<size_t>(k)];
        bool repeated = false;
        for (int j = 0; j < k; ++j)
            repeated = repeated || x.v[static_cast<size_t>(j)] == n;
        if (!repeated)
            m_nodeTets[static_cast<size_t>(n)].push_back(t);
    }
    refreshQuality(t);
}

// Erases only the first match per corner; a repeated corner's second search finds nothing and does
// nothing.
void TetWorkMesh::detach(int t)
{
    for (int n : tet(t).v) {
        std::vector<int>& list = m_nodeTets[static_cast<size_t>(n)];
        const auto it = std::find(list.begin(), list.end(), t);
        if (it != list.end())
            list.erase(it);
    }
}

void TetWorkMesh::refreshQuality(int t) { m_tets[static_cast<size_t>(t)].quality = tetCompositeQuality(corners(t)); }

// Detaching before overwriting v makes the old corners forget t; attach then lists it under the
// new corners and recomputes quality.
void TetWorkMesh::setTet(int t, const std::array<int, 4>& v)
{
    detach(t);
    Tet& x = m_tets[static_cast<size_t>(t)];
    x.v = v;
    x.changed = true;
    attach(t);
    m_changed = true;
}

// The new tet has no element, which is how commit knows to create one for it.
int TetWorkMesh::addTet(const std::array<int, 4>& v)
{
    Tet x;
    x.v = v;
    x.changed = true;
    m_tets.push_back(x);
    const int t = tetCount() - 1;
    attach(t);
    m_changed = true;
    return t;
}

// The slot stays in m_tets so other tet indices remain valid; detaching removes it from every
// incidence list.
void TetWorkMesh::killTet(int t)
{
    detach(t);
    m_tets[static_cast<size_t>(t)].alive = false;
    m_changed = true;
}

// Node moves -------------------------------------------------------------------------------

bool TetWorkMesh::canMove(int n, const BrelmPoint3D& p) const
{
    // Every positive tet around n must stay strictly positive with n at p; a tet that is already
    // non-positive is ignored.
    for (int t : tetsOf(n)) {
        TetCorners c = corners(t);
        if (!(tetJacobian(c) > 0.0))
            continue; // only a positive tetrahedron has a sign to lose
        for (int k = 0; k < 4; ++k)
            if (tet(t).v[static_cast<size_t>(k)] == n)
                c[static_cast<size_t>(k)] = p;
        if (!(tetJacobian(c) > 0.0))
            return false;
    }
    return true;
}

// Applies the move without any test; canMove is the separate check. Qualities of all tets around n
// are refreshed.
void TetWorkMesh::move(int n, const BrelmPoint3D& p)
{
    Node& x = m_nodes[static_cast<size_t>(n)];
    x.position = p;
    x.moved = true;
    for (int t : tetsOf(n))
        refreshQuality(t);
    m_changed = true;
}

// Collapse ---------------------------------------------------------------------------------

bool TetWorkMesh::evaluateCollapse(int removed, int kept, const BrelmPoint3D& keptPosition,
                                   double* minimumQuality) const
{
    // Tets holding both nodes vanish in a collapse, so only the others are tested; the nodes must
    // share at least one tet. smallest stays at the double maximum when no tet is rewritten.
    if (removed == kept || node(removed).removed || node(kept).removed)
        return false;
    bool adjacent = false;
    double smallest = std::numeric_limits<double>::max();
    const auto rewritten = [&](int t, int from) {
        TetCorners c = corners(t);
        for (int k = 0; k < 4; ++k)
            if (tet(t).v[static_cast<size_t>(k)] == from)
                c[static_cast<size_t>(k)] = keptPosition;
        if (!(tetJacobian(c) > 0.0))
            return false;
        smallest = std::min(smallest, tetCompositeQuality(c));
        return true;
    };
    for (int t : tetsOf(removed)) {
        if (holds(tet(t).v, kept)) {
            adjacent = true;
            continue;
        }
        if (!rewritten(t, removed))
            return false;
    }
    if (!adjacent)
        return false;
    // When kept moves, its own tets that survive are tested at the new position too.
    if (keptPosition.distanceSquaredTo(position(kept)) > 0.0) {
        for (int t : tetsOf(kept))
            if (!holds(tet(t).v, removed) && !rewritten(t, kept))
                return false;
    }
    if (minimumQuality)
        *minimumQuality = smallest;
    return true;
}

void TetWorkMesh::collapse(int removed, int kept, const BrelmPoint3D& keptPosition)
{
    // A copy, since setTet and killTet edit the incidence list of removed while the loop runs.
    const std::vector<int> around = tetsOf(removed);
    for (int t : around) {
        std::array<int, 4> v = tet(t).v;
        if (holds(v, kept)) {
            killTet(t);
            continue;
        }
        for (int& n : v)
            if (n == removed)
                n = kept;
        setTet(t, v);
    }
    Node& gone = m_nodes[static_cast<size_t>(removed)];
    gone.removed = true;
    gone.mergedInto = kept;
    if (keptPosition.distanceSquaredTo(position(kept)) > 0.0)
        move(kept, keptPosition);
    m_changed = true;
}

// 3-2 flip ---------------------------------------------------------------------------------

bool TetWorkMesh::evaluateFlip32(int a, int b, Flip32& flip) const
{
    // Applies only to an edge with exactly three positive tets around it; the two new tets replace
    // them.
    std::vector<int> shell;
    edgeShell(a, b, shell);
    if (shell.size() != 3)
        return false;
    // The edges opposite a-b in the three tetrahedra must close into one triangle.
    int ring[3][2];
    double oldVolume = 0.0;
    flip.oldMinimum = std::numeric_limits<double>::max();
    for (int i = 0; i < 3; ++i) {
        const Tet& x = tet(shell[static_cast<size_t>(i)]);
        int m = 0;
        for (int n : x.v)
            if (n != a && n != b && m < 2)
                ring[i][m++] = n;
        // Each shell tet must have two distinct corners besides a and b.
        if (m != 2 || ring[i][0] == ring[i][1])
            return false;
        const double j = tetJacobian(corners(shell[static_cast<size_t>(i)]));
        if (!(j > 0.0))
            return false;
        oldVolume += j;
        flip.oldMinimum = std::min(flip.oldMinimum, x.quality);
    }
    // For example, ring edges {3,4},{4,5},{5,3} give p0=3, p1=4; {5,3} holds 3 but not 4, so p2=5,
    // and closes finds both 3-5 and 4-5.
    const int p0 = ring[0][0];
    const int p1 = ring[0][1];
    int p2 = -1;
    for (int i = 1; i < 3; ++i) {
        const int* e = ring[i];
        if ((e[0] == p0 || e[1] == p0) && e[0] != p1 && e[1] != p1)
            p2 = e[0] == p0 ? e[1] : e[0];
    }
    if (p2 < 0)
        return false;
    const auto closes = [&](int x, int y) {
        for (int i = 1; i < 3; ++i)
            if ((ring[i][0] == x && ring[i][1] == y) || (ring[i][0] == y && ring[i][1] == x))
                return true;
        return false;
    };
    if (!closes(p0, p2) || !closes(p1, p2))
        return false;

    // If the triangle's order makes the tet with a negative, p1 and p2 swap; the second tet
    // reverses that triangle and puts b on the other side.
    std::array<int, 4> first{p0, p1, p2, a};
    if (tetJacobian(cornersOf(first)) < 0.0)
        first = {p0, p2, p1, a};
    const std::array<int, 4> second{first[0], first[2], first[1], b};
    const double j0 = tetJacobian(cornersOf(first));
    const double j1 = tetJacobian(cornersOf(second));
    if (!(j0 > 0.0) || !(j1 > 0.0))
        return false;
    // The two new Jacobians must sum to the old three within a relative 1e-9, so the new tets fill
    // the same region rather than overlapping it or leaving a gap.
    if (std::fabs(j0 + j1 - oldVolume) > 1e-9 * oldVolume)
        return false;
    flip.shell = {shell[0], shell[1], shell[2]};
    flip.created = {first, second};
    flip.newMinimum = std::min(tetCompositeQuality(cornersOf(first)), tetCompositeQuality(cornersOf(second)));
    return true;
}

// Two shell slots are reused for the new tets and the third is killed, so no tet is added.
void TetWorkMesh::applyFlip32(const Flip32& flip)
{
    setTet(flip.shell[0], flip.created[0]);
    setTet(flip.shell[1], flip.created[1]);
    killTet(flip.shell[2]);
}

// Point location and insertion -----------------------------------------------------------

int TetWorkMesh::locate(const BrelmPoint3D& p, int startTet) const
{
    // An invalid or dead start falls back to the first alive tet; -1 when none is alive.
    int t = startTet;
    if (t < 0 || t >= tetCount() || !tet(t).alive) {
        t = -1;
        for (int u = 0; u < tetCount() && t < 0; ++u)
            if (tet(u).alive)
                t = u;
        if (t < 0)
            return -1;
    }
    // The walk is capped at 4 steps per tet plus 16 and returns -1 once the cap is reached.
    const long long limit = 4LL * tetCount() + 16;
    for (long long step = 0; step < limit; ++step) {
        const TetCorners c = corners(t);
        const double whole = tetJacobian(c);
        if (!(whole > 0.0))
            return -1;
        // Leave through a face p lies beyond, chosen from a moving start so the walk cannot
        // cycle for ever in a mesh that is not Delaunay.
        m_walkState = m_walkState * 6364136223846793005ULL + 1442695040888963407ULL;
        const int offset = static_cast<int>((m_walkState >> 33) % 4);
        int exit = -1;
        for (int i = 0; i < 4 && exit < 0; ++i) {
            const int k = (offset + i) % 4;
            TetCorners q = c;
            q[static_cast<size_t>(k)] = p;
            // Putting p in place of corner k gives a clearly negative sub-volume only when p lies
            // beyond the face opposite k; the tolerance is relative to the tet's own Jacobian.
            if (tetJacobian(q) < -kOnFaceTolerance * whole)
                exit = k;
        }
        // No face has p beyond it, so p lies in t or on its boundary.
        if (exit < 0)
            return t;
        const int next = faceNeighbour(t, exit);
        // No tet lies across that face, so p is outside the mesh.
        if (next < 0)
            return -1;
        t = next;
    }
    return -1;
}

int TetWorkMesh::insertPoint(const BrelmPoint3D& p, int startTet)
{
    const int t = locate(p, startTet);
    if (t < 0)
        return -1;
    const TetCorners c = corners(t);
    const double whole = tetJacobian(c);
    // The support: corners whose opposite face does not hold p. Four for a point inside,
    // three on a face, two on an edge, one on a vertex.
    std::vector<int> support;
    for (int k = 0; k < 4; ++k) {
        TetCorners q = c;
        q[static_cast<size_t>(k)] = p;
        // For example, p on the face opposite corner 2 gives a zero sub-volume for k=2 only, so
        // the support holds the other three corners.
        if (std::fabs(tetJacobian(q)) > kOnFaceTolerance * whole)
            support.push_back(tet(t).v[static_cast<size_t>(k)]);
    }
    // A point on a vertex, or a tet too thin to measure, is not inserted.
    if (support.size() < 2)
        return -1;
    std::vector<int> split;
    if (support.size() == 4) {
        split.push_back(t);
    } else {
        // On a face or edge, every tet holding all support nodes is split: those on both sides of
        // the face, or the whole shell of the edge.
        for (int u : tetsOf(support[0])) {
            bool all = true;
            for (int s : support)
                all = all && holds(tet(u).v, s);
            if (all)
                split.push_back(u);
        }
    }

    // Children: each corner in the support replaced by p; all must be positive.
    std::vector<std::array<int, 4>> children;
    // The index the new node will have once pushed, written into the children before it exists.
    const int n = nodeCount();
    for (int u : split) {
        const std::array<int, 4>& v = tet(u).v;
        const TetCorners cu = corners(u);
        for (int k = 0; k < 4; ++k) {
            if (std::find(support.begin(), support.end(), v[static_cast<size_t>(k)]) == support.end())
                continue;
            TetCorners q = cu;
            q[static_cast<size_t>(k)] = p;
            // Any non-positive child aborts before anything changes, so a failed insertion leaves
            // the mesh as it was.
            if (!(tetJacobian(q) > 0.0))
                return -1;
            std::array<int, 4> child = v;
            child[static_cast<size_t>(k)] = n;
            children.push_back(child);
        }
    }

    Node added;
    added.node = new BrelmMeshNode(p);
    added.position = p;
    added.added = true;
    m_nodes.push_back(added);
    // m_nodeTets grows with m_nodes so that addTet can attach children to index n.
    m_nodeTets.emplace_back();
    for (int u : split)
        killTet(u);
    for (const std::array<int, 4>& child : children)
        addTet(child);
    // On the boundary when one of its faces has no tetrahedron on the other side.
    bool boundary = false;
    // Only faces that contain the new node are checked; once one has no tet across it, boundary
    // stays true.
    for (int u : tetsOf(n)) {
        const std::array<int, 4>& v = tet(u).v;
        for (int k = 0; k < 4 && !boundary; ++k) {
            if (v[static_cast<size_t>(k)] == n)
                continue;
            int f[3];
            int m = 0;
            for (int j = 0; j < 4; ++j)
                if (j != k)
                    f[m++] = v[static_cast<size_t>(j)];
            boundary = !isFaceShared(u, f[0], f[1], f[2]);
        }
    }
    m_nodes[static_cast<size_t>(n)].boundary = boundary;
    return n;
}

} // namespace brelm_internal
