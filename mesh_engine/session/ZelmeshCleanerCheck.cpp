// The cleaner's check: eight issue lists over the session's mesh (small and badly shaped
// faces, overlapping, free and inconsistently oriented edges, close nodes), and the
// getters that read them.

#include "ZelmeshSessionsInternal.h"

#include "BrelmMeshUtils.h"

#include <algorithm>
#include <cmath>

namespace brelm {
namespace {

// Appends a positive id only if the list does not already hold it, found by linear search, so each
// list keeps first-seen order without repeats; zero and negative ids are dropped.
void addOnce(std::vector<int32_t>& list, int32_t id)
{
    if (id > 0 && std::find(list.begin(), list.end(), id) == list.end())
        list.push_back(id);
}

// Plain Euclidean distance, used both for edge lengths and for the close-node test.
double pointDistance(const BrelmPoint3D& a, const BrelmPoint3D& b)
{
    const double dx = a.getX() - b.getX(), dy = a.getY() - b.getY(), dz = a.getZ() - b.getZ();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Area of an element from its node positions. It is zero for fewer than three nodes or for any
// node id the mesh does not resolve. For three nodes it uses the library triangle area, and for
// more nodes it is half the length of the summed cross products of consecutive vertices.
double elementArea(const BrelmMesh& mesh, const std::vector<int>& ids)
{
    if (ids.size() < 3)
        return 0.0;
    std::vector<BrelmPoint3D> points;
    for (int id : ids) {
        const BrelmMeshNode* node = mesh.getNode(id);
        if (!node)
            return 0.0;
        points.push_back(node->getPosition());
    }
    if (points.size() == 3)
        return BrelmMeshUtils::calculateTriangleArea(points[0], points[1], points[2]);
    // The summed cross products give twice the area vector of a planar polygon. For the unit
    // square (0,0,0),(1,0,0),(1,1,0),(0,1,0) only sz grows, by 0+1+1+0 = 2, so the area is 0.5 * 2
    // = 1.
    double sx = 0, sy = 0, sz = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const BrelmPoint3D& a = points[i];
        const BrelmPoint3D& b = points[(i + 1) % points.size()];
        sx += a.getY() * b.getZ() - a.getZ() * b.getY();
        sy += a.getZ() * b.getX() - a.getX() * b.getZ();
        sz += a.getX() * b.getY() - a.getY() * b.getX();
    }
    return 0.5 * std::sqrt(sx * sx + sy * sy + sz * sz);
}

// One undirected edge, with low and high its node ids in ascending order. The elements and
// lowToHigh vectors run in parallel, one entry per element side that uses the edge, and lowToHigh
// is true when that element walks the edge from low to high.
struct EdgeRecord {
    int low = 0, high = 0;
    std::vector<int> elements;
    std::vector<bool> lowToHigh;
};

// Integer cell coordinates for the close-node grid; CellKeyHash weights the three axes with
// different multipliers before combining them.
struct CellKey {
    long long x, y, z;
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct CellKeyHash {
    size_t operator()(const CellKey& c) const
    {
        return std::hash<long long>()(c.x) ^ (std::hash<long long>()(c.y) * 1000003) ^ (std::hash<long long>()(c.z) * 998244353);
    }
};

} // namespace

// Builds the issue lists in three steps: one sweep over the elements for small faces and an edge
// table, a grid search for close nodes, and a pass over the edge table. It needs qualityReport
// already filled, because that report's reserved entries seed badShape. It returns empty lists
// when the session has no mesh.
CleanerIssueLists detectCleanerIssues(zelmesh_cleaner_session_t& s)
{
    CleanerIssueLists lists;
    if (!s.mesh || !s.mesh->mesh)
        return lists;
    BrelmMesh& mesh = *s.mesh->mesh;
    // Connectivity is rebuilt here because getNodeElements is read below to find the elements
    // around close nodes.
    mesh.buildConnectivity();
    mesh.buildEdges();
    for (int32_t id : s.qualityReport.reservedEntries)
        addOnce(lists.badShape, id);

    // The floors keep the tests meaningful when the limits are zero or negative. With the <=
    // comparisons below, an element of area 0 or with a zero-length edge is still flagged.
    const double areaLimit = std::max(1e-20, s.minFaceArea);
    const double edgeLimit = std::max(1e-12, s.minEdgeLength);
    // Edge records in the order their edges were first met.
    std::vector<EdgeRecord> edges;
    // Maps the low node id, then the high node id, to the edge's index in edges, so both walking
    // directions of an edge reach the same record.
    std::unordered_map<long long, std::unordered_map<long long, size_t>> edgeIndex;
    for (const BrelmMeshElement* element : mesh.getElements()) {
        if (!element)
            continue;
        const auto& ids = element->getNodeIds();
        // Elements with fewer than three nodes are reported as small and contribute no edges.
        if (ids.size() < 3) {
            addOnce(lists.smallTri, element->getId());
            continue;
        }
        const double area = elementArea(mesh, ids);
        // Starts at -1 so the first edge length is taken as is. An edge with an unresolved node
        // counts as length 0 and so flags the element.
        double shortest = -1.0;
        for (size_t i = 0; i < ids.size(); ++i) {
            const BrelmMeshNode* a = mesh.getNode(ids[i]);
            const BrelmMeshNode* b = mesh.getNode(ids[(i + 1) % ids.size()]);
            const double length = a && b ? pointDistance(a->getPosition(), b->getPosition()) : 0.0;
            shortest = shortest < 0 ? length : std::min(shortest, length);
        }
        if (area <= areaLimit || shortest <= edgeLimit)
            addOnce(lists.smallTri, element->getId());
        // Records each consecutive node pair, including the closing pair from last to first,
        // together with its walking direction. A quad 5,9,7,2 gives edges 5-9, 9-7, 7-2 and 2-5,
        // and the last of these is stored as low 2, high 5 with lowToHigh false.
        for (size_t i = 0; i < ids.size(); ++i) {
            const int a = ids[i], b = ids[(i + 1) % ids.size()];
            const int low = std::min(a, b), high = std::max(a, b);
            auto& inner = edgeIndex[low];
            auto found = inner.find(high);
            if (found == inner.end()) {
                found = inner.emplace(high, edges.size()).first;
                edges.push_back({low, high, {}, {}});
            }
            EdgeRecord& record = edges[found->second];
            record.elements.push_back(element->getId());
            record.lowToHigh.push_back(a < b);
        }
    }

    // The close-node search runs only for a positive merge tolerance, and each grid cell is t
    // wide.
    const double t = s.mergeTolerance;
    if (t > 0) {
        // The 27 cells around a node's own, so that a pair across a cell border is found.
        std::unordered_map<CellKey, std::vector<int>, CellKeyHash> cells;
        for (const BrelmMeshNode* node : mesh.getNodes()) {
            if (!node)
                continue;
            const BrelmPoint3D p = node->getPosition();
            // Each coordinate is divided by t and rounded. With t = 0.1, a node at x = 0.26 (2.6)
            // and one at x = 0.34 (3.4) both fall in cell 3.
            const CellKey home{std::llround(p.getX() / t), std::llround(p.getY() / t), std::llround(p.getZ() / t)};
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dz = -1; dz <= 1; ++dz) {
                        const auto bucket = cells.find({home.x + dx, home.y + dy, home.z + dz});
                        if (bucket == cells.end())
                            continue;
                        // A node is compared only with nodes already in the grid, because its own
                        // id is added after the search. Each close pair is therefore reported
                        // once, as {earlier node, current node}, and no node is paired with
                        // itself.
                        for (int q : bucket->second) {
                            const BrelmMeshNode* other = mesh.getNode(q);
                            if (!other || pointDistance(other->getPosition(), p) > t)
                                continue;
                            // Every element touching either node of a close pair goes into
                            // nearTri.
                            lists.pointFixable.push_back({q, node->getId()});
                            for (int element : mesh.getNodeElements(q))
                                addOnce(lists.nearTri, element);
                            for (int element : mesh.getNodeElements(node->getId()))
                                addOnce(lists.nearTri, element);
                        }
                    }
            cells[home].push_back(node->getId());
        }
    }

    // Classifies each edge by how many element sides use it. One use makes it free, two uses are
    // checked for matching direction, and three or more mark every user as overlapping.
    for (const EdgeRecord& record : edges) {
        if (record.elements.size() == 1) {
            addOnce(lists.freeEdge, record.elements.front());
        } else if (record.elements.size() == 2) {
            // When two elements walk a shared edge in the same direction, both are listed and the
            // edge's node pair goes to inter1d.
            if (record.lowToHigh[0] == record.lowToHigh[1]) {
                addOnce(lists.inter, record.elements[0]);
                addOnce(lists.inter, record.elements[1]);
                lists.inter1d.push_back({record.low, record.high});
            }
        } else {
            for (int id : record.elements)
                addOnce(lists.overlap, id);
            lists.inter1d.push_back({record.low, record.high});
        }
    }
    return lists;
}

// Runs the quality analysis and then issue detection, storing both results in the session. checked
// is cleared first, so it stays false if either step throws. A message is sent only when some list
// is non-empty. The result is kOk with or without issues, or kInterrupted if the interrupt
// callback fires before any work.
zelmesh_status_t runCleanerCheck(zelmesh_cleaner_session_t& s)
{
    if (pollInterrupt(s.interruptCallback, s.interruptUserData, s.context)) {
        reportSessionMessage(s.messageCallback, s.messageUserData, s.context, 4, "zelmesh_cleaner_check: interrupted");
        return kInterrupted;
    }
    s.checked = false;
    // This must come before detectCleanerIssues, which copies the report's reserved entries into
    // badShape.
    s.qualityReport = s.repair.analyzeMeshQuality(s.mesh->mesh);
    s.issues = detectCleanerIssues(s);
    s.checked = true;
    const CleanerIssueLists& l = s.issues;
    const bool any = !l.smallTri.empty() || !l.badShape.empty() || !l.overlap.empty() || !l.freeEdge.empty() ||
                     !l.inter.empty() || !l.nearTri.empty() || !l.pointFixable.empty() || !l.inter1d.empty();
    if (any)
        reportSessionMessage(s.messageCallback, s.messageUserData, s.context, 4, "zelmesh_cleaner_check: issues detected");
    return kOk;
}

} // namespace brelm

using namespace brelm;

// Any variadic arguments are ignored. A null session or a session without a mesh is rejected
// before the check runs inside barrier.
extern "C" zelmesh_status_t zelmesh_cleaner_check(zelmesh_cleaner_session_t* session, ...) noexcept
{
    if (!session || !session->mesh || !session->mesh->mesh)
        return kBadCall;
    return barrier([&] { return runCleanerCheck(*session); });
}
// Unprefixed alias that forwards only the session.
extern "C" zelmesh_status_t cleaner_check(zelmesh_cleaner_session_t* session, ...) noexcept
{
    return zelmesh_cleaner_check(session);
}

namespace {

// A getter's check: only when the lists are out of date and there is a mesh to check.
void ensureChecked(zelmesh_cleaner_session_t* session)
{
    // The check's status is ignored. If the check is interrupted or fails, checked stays false and
    // the getters fall back to their empty results.
    if (!session->checked && session->mesh && session->mesh->mesh)
        zelmesh_cleaner_check(session);
}

// Shared body of the count getters. It runs a check if one is needed, then reports the list size
// through the given accessor, or 0 when no check has succeeded.
zelmesh_status_t listCount(zelmesh_cleaner_session_t* session, int32_t* count, size_t (*size)(const CleanerIssueLists&))
{
    if (!session || !count)
        return kBadCall;
    ensureChecked(session);
    *count = session->checked ? static_cast<int32_t>(size(session->issues)) : 0;
    return kOk;
}

// Shared body of the item getters; an unchecked session yields -1 rather than an error.
zelmesh_status_t listItem(zelmesh_cleaner_session_t* session, int32_t index, int32_t* value,
                          int32_t (*item)(const CleanerIssueLists&, int32_t))
{
    if (!session)
        return kBadCall;
    ensureChecked(session);
    // A null value pointer is rejected only after the check has already run.
    if (!value)
        return kBadCall;
    *value = session->checked ? item(session->issues, index) : -1;
    return kOk;
}

// Indices are 1-based, and anything below 1 or past the end returns -1. For a list of three, index
// 3 gives the last entry and index 4 gives -1.
int32_t at(const std::vector<int32_t>& list, int32_t index)
{
    return index >= 1 && static_cast<size_t>(index) <= list.size() ? list[static_cast<size_t>(index) - 1] : -1;
}

// Uses the same 1-based range rule as at, but returns only the first id of the selected group. For
// a pointFixable pair {earlier, current} it returns the earlier node, and an empty group also
// yields -1.
int32_t groupAt(const std::vector<std::vector<int32_t>>& list, int32_t index)
{
    if (index < 1 || static_cast<size_t>(index) > list.size())
        return -1;
    const auto& group = list[static_cast<size_t>(index) - 1];
    return group.empty() ? -1 : group.front();
}

} // namespace

// Generates two C count functions per list: the unprefixed one does the work through listCount,
// and the zelmesh_-prefixed one forwards to it.
#define ZELMESH_CLEANER_LIST(LIST, FIELD)                                                                           \
    extern "C" zelmesh_status_t cleaner_mesh_get_##LIST##_count(zelmesh_cleaner_session_t* s, int32_t* count) noexcept \
    {                                                                                                               \
        return listCount(s, count, [](const CleanerIssueLists& l) { return l.FIELD.size(); });                      \
    }                                                                                                               \
    extern "C" zelmesh_status_t zelmesh_cleaner_mesh_get_##LIST##_count(zelmesh_cleaner_session_t* s,              \
                                                                        int32_t* count) noexcept                    \
    {                                                                                                               \
        return cleaner_mesh_get_##LIST##_count(s, count);                                                           \
    }
// Generates the item getter pair in the same way, where PICK chooses at for flat id lists and
// groupAt for lists of node groups.
#define ZELMESH_CLEANER_ITEM(NAME, FIELD, PICK)                                                                     \
    extern "C" zelmesh_status_t cleaner_mesh_get_##NAME(zelmesh_cleaner_session_t* s, int32_t index,               \
                                                        int32_t* value) noexcept                                    \
    {                                                                                                               \
        return listItem(s, index, value, [](const CleanerIssueLists& l, int32_t i) { return PICK(l.FIELD, i); });   \
    }                                                                                                               \
    extern "C" zelmesh_status_t zelmesh_cleaner_mesh_get_##NAME(zelmesh_cleaner_session_t* s, int32_t index,       \
                                                                int32_t* value) noexcept                            \
    {                                                                                                               \
        return cleaner_mesh_get_##NAME(s, index, value);                                                            \
    }

// One count getter for each of the eight issue lists.
ZELMESH_CLEANER_LIST(SmallTri, smallTri)
ZELMESH_CLEANER_LIST(BadShape, badShape)
ZELMESH_CLEANER_LIST(Overlap, overlap)
ZELMESH_CLEANER_LIST(FreeEdge, freeEdge)
ZELMESH_CLEANER_LIST(Inter, inter)
ZELMESH_CLEANER_LIST(NearTri, nearTri)
ZELMESH_CLEANER_LIST(PointFixable, pointFixable)
ZELMESH_CLEANER_LIST(Inter_1d, inter1d)
ZELMESH_CLEANER_ITEM(SmallTri, smallTri, at)
ZELMESH_CLEANER_ITEM(BadShape, badShape, at)
ZELMESH_CLEANER_ITEM(Overlap, overlap, at)
ZELMESH_CLEANER_ITEM(FreeEdge, freeEdge, at)
ZELMESH_CLEANER_ITEM(Inter, inter, at)
ZELMESH_CLEANER_ITEM(NearTri, nearTri, at)
ZELMESH_CLEANER_ITEM(PointFixable_array, pointFixable, groupAt)
ZELMESH_CLEANER_ITEM(Inter_1d_array, inter1d, groupAt)

#undef ZELMESH_CLEANER_LIST
#undef ZELMESH_CLEANER_ITEM
