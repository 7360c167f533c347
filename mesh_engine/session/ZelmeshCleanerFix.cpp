// Cleaner sessions: the record's entry points, parameters by name, and the fix that runs
// the repair passes on the session's mesh in place.

#include "ZelmeshSessionsInternal.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace brelm {
namespace {

// True when the session's interrupt callback asks to stop; it is polled before and between the
// fix's stages.
bool interrupted(zelmesh_cleaner_session_t& s)
{
    return pollInterrupt(s.interruptCallback, s.interruptUserData, s.context);
}

// Forwards a coded message to the session's message callback.
void report(zelmesh_cleaner_session_t& s, int32_t code, const std::string& text)
{
    reportSessionMessage(s.messageCallback, s.messageUserData, s.context, code, text);
}

// Records each element's CAD tag and subdomain id under its sorted node ids, so an element with
// the same node set matches later whatever its node order or winding. When two elements share a
// node set, the later one's tags win.
std::map<std::vector<int>, std::pair<int, int>> snapshotElementTags(const BrelmMesh& mesh)
{
    std::map<std::vector<int>, std::pair<int, int>> snapshot;
    for (const BrelmMeshElement* element : mesh.getElements()) {
        if (!element)
            continue;
        std::vector<int> key = element->getNodeIds();
        std::sort(key.begin(), key.end());
        snapshot[key] = {element->getCadTag(), element->getSubdomainId()};
    }
    return snapshot;
}

// Puts the snapshotted tags back on every element whose sorted node set is still present. Elements
// whose nodes were merged or replaced find no key and keep what the repair passes left them.
void restoreElementTags(BrelmMesh& mesh, const std::map<std::vector<int>, std::pair<int, int>>& snapshot)
{
    for (BrelmMeshElement* element : mesh.getElements()) {
        if (!element)
            continue;
        std::vector<int> key = element->getNodeIds();
        std::sort(key.begin(), key.end());
        const auto found = snapshot.find(key);
        if (found == snapshot.end())
            continue;
        element->setCadTag(found->second.first);
        element->setSubdomainId(found->second.second);
    }
}

// Fills a negative CAD tag or subdomain id from elements that share a node with it. Each value
// comes from the first such neighbour that has it non-negative, searching node by node and then
// through each node's elements. Elements are handled in mesh order and updated in place, so an
// element filled early can pass its tags to one handled later.
void inheritMissingElementTags(BrelmMesh* mesh)
{
    if (!mesh)
        return;
    // Node-to-element connectivity must be current after the repair passes for getNodeElements to
    // find neighbours.
    mesh->buildConnectivity();
    for (BrelmMeshElement* element : mesh->getElements()) {
        if (!element || (element->getCadTag() >= 0 && element->getSubdomainId() >= 0))
            continue;
        std::vector<int> neighbours;
        for (int nodeId : element->getNodeIds())
            for (int other : mesh->getNodeElements(nodeId))
                if (other > 0 && other != element->getId() &&
                    std::find(neighbours.begin(), neighbours.end(), other) == neighbours.end())
                    neighbours.push_back(other);
        for (int id : neighbours) {
            const BrelmMeshElement* neighbour = mesh->getElement(id);
            if (!neighbour)
                continue;
            if (element->getCadTag() < 0 && neighbour->getCadTag() >= 0)
                element->setCadTag(neighbour->getCadTag());
            if (element->getSubdomainId() < 0 && neighbour->getSubdomainId() >= 0)
                element->setSubdomainId(neighbour->getSubdomainId());
            // The neighbour search stops as soon as both values are set.
            if (element->getCadTag() >= 0 && element->getSubdomainId() >= 0)
                break;
        }
    }
}

// Grid cell index along one axis; cells are size wide and centred on multiples of size.
long long cellOf(double coordinate, double size)
{
    return std::llround(coordinate / size);
}

} // namespace

// Welds nodes that lie within distance of each other. Nodes are visited in mesh order, and each
// joins the first kept node found within distance in its own cell or the 26 around it, or else
// becomes a kept node itself. Each kept node then moves to the mean position of itself and the
// nodes that joined it, elements are renumbered onto kept nodes, and the joined nodes are removed.
// The return value is the number of nodes removed, and 0 for a null mesh or a non-positive
// distance.
int weldCloseNodes(BrelmMesh* mesh, double distance)
{
    if (!mesh || distance <= 0.0)
        return 0;
    mesh->buildConnectivity();
    mesh->buildEdges();
    // The cell width never falls below 1e-12, which keeps the division in cellOf away from zero.
    const double cell = std::max(distance, 1e-12);
    struct Cell {
        long long x, y, z;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct CellHash {
        size_t operator()(const Cell& c) const
        {
            return std::hash<long long>()(c.x) ^ (std::hash<long long>()(c.y) * 31) ^ (std::hash<long long>()(c.z) * 131);
        }
    };
    // Only kept nodes enter the grid, so a node that has joined another can never become the
    // target of a later node.
    std::unordered_map<Cell, std::vector<int>, CellHash> kept;
    // representative maps every visited node id to the kept node it belongs to, which is itself
    // for kept nodes, and sums accumulates positions per kept node.
    std::unordered_map<int, int> representative;
    struct Sum {
        double x = 0, y = 0, z = 0;
        int count = 0;
    };
    std::unordered_map<int, Sum> sums;
    for (const BrelmMeshNode* node : mesh->getNodes()) {
        if (!node)
            continue;
        const BrelmPoint3D p = node->getPosition();
        const Cell home{cellOf(p.getX(), cell), cellOf(p.getY(), cell), cellOf(p.getZ(), cell)};
        int found = -1;
        // The found < 0 guards stop all three loops at the first match. The chosen kept node
        // therefore depends on the cell scan order, not on which candidate is nearest.
        for (int dx = -1; dx <= 1 && found < 0; ++dx)
            for (int dy = -1; dy <= 1 && found < 0; ++dy)
                for (int dz = -1; dz <= 1 && found < 0; ++dz) {
                    const auto bucket = kept.find({home.x + dx, home.y + dy, home.z + dz});
                    if (bucket == kept.end())
                        continue;
                    for (int candidate : bucket->second) {
                        const BrelmMeshNode* other = mesh->getNode(candidate);
                        if (!other)
                            continue;
                        const BrelmPoint3D q = other->getPosition();
                        const double ddx = p.getX() - q.getX(), ddy = p.getY() - q.getY(), ddz = p.getZ() - q.getZ();
                        if (std::sqrt(ddx * ddx + ddy * ddy + ddz * ddz) <= distance) {
                            found = candidate;
                            break;
                        }
                    }
                }
        if (found >= 0) {
            representative[node->getId()] = found;
            Sum& sum = sums[found];
            sum.x += p.getX();
            sum.y += p.getY();
            sum.z += p.getZ();
            ++sum.count;
        } else {
            kept[home].push_back(node->getId());
            representative[node->getId()] = node->getId();
            sums[node->getId()] = {p.getX(), p.getY(), p.getZ(), 1};
        }
    }
    // Example: a kept node at (0,0,0) joined by one at (0.02,0,0) has sum x 0.02 and count 2, so
    // it moves to (0.01,0,0).
    for (const auto& entry : sums)
        if (BrelmMeshNode* node = mesh->getNode(entry.first)) {
            const int count = std::max(entry.second.count, 1);
            node->setPosition(entry.second.x / count, entry.second.y / count, entry.second.z / count);
        }
    // Node lists are rewritten only for elements that reference a joined node, and such an element
    // can end up listing the same node more than once.
    for (BrelmMeshElement* element : mesh->getElements()) {
        if (!element)
            continue;
        std::vector<int> ids = element->getNodeIds();
        bool changed = false;
        for (int& id : ids) {
            const auto found = representative.find(id);
            if (found != representative.end() && found->second != id) {
                id = found->second;
                changed = true;
            }
        }
        if (changed)
            element->setNodeIds(ids);
    }
    std::vector<int> removed;
    for (const auto& entry : representative)
        if (entry.second != entry.first)
            removed.push_back(entry.first);
    // Topology is invalidated and rebuilt only when nodes were actually removed.
    if (!removed.empty()) {
        mesh->removeNodes(removed);
        mesh->invalidateTopology();
        mesh->buildConnectivity();
        mesh->buildEdges();
    }
    return static_cast<int>(removed.size());
}

// Runs the configured repairs on the session's mesh in place. Up to four passes each weld, merge,
// remove degenerate faces, fix orientation, remove duplicates and fill holes; optional smoothing
// follows, then tag restoration and inheritance. The caller must already have checked that the
// session holds a mesh. On success the mesh tables are marked stale and checked is cleared so the
// next getter reruns the check. An interrupted run returns early without those steps, keeping any
// passes already applied.
zelmesh_status_t runCleanerFix(zelmesh_cleaner_session_t& s)
{
    BrelmMesh* mesh = s.mesh->mesh;
    if (interrupted(s)) {
        report(s, 4, "zelmesh_cleaner_fix: interrupted before pass");
        return kInterrupted;
    }
    // The snapshot is taken before any pass so that tags can be matched back after node welding
    // and face removal.
    const auto snapshot = snapshotElementTags(*mesh);
    const int passes = std::clamp(s.passes, 1, 4);
    // A positive displacement limit caps the merge distance: a tolerance of 0.5 with a limit of
    // 0.2 merges at 0.2.
    double mergeDistance = s.mergeTolerance;
    if (mergeDistance > 0 && s.displacementLimit > 0 && s.displacementLimit < mergeDistance)
        mergeDistance = s.displacementLimit;
    double gap = 0.0;
    // A relative gap is scaled by the hole size, else by the merge tolerance, else by 1, and is
    // then capped by the displacement limit. A gap of 0.1 with hole size 5 becomes 0.5, and a
    // limit of 0.3 lowers it to 0.3.
    if (s.closeFreeBounds && s.freeBoundGap > 0) {
        gap = s.freeBoundGap;
        if (s.gapIsRelative)
            gap *= s.holeSize > 0 ? s.holeSize : (s.mergeTolerance > 0 ? s.mergeTolerance : 1.0);
        if (s.displacementLimit > 0 && s.displacementLimit < gap)
            gap = s.displacementLimit;
    }
    // When topology is to be respected, only the orientation fix runs in each pass, apart from the
    // later smoothing.
    const bool mayChangeTopology = !s.respectTopology;
    for (int pass = 0; pass < passes; ++pass) {
        if (interrupted(s)) {
            report(s, 4, "zelmesh_cleaner_fix: interrupted during pass");
            return kInterrupted;
        }
        if (mayChangeTopology && s.closeFreeBounds && gap > 0)
            weldCloseNodes(mesh, gap);
        if (mayChangeTopology && s.mergeEnabled && mergeDistance > 0)
            s.repair.mergeCloseVertices(mesh, mergeDistance);
        if (mayChangeTopology && s.removeDegenerate)
            s.repair.removeDegenerateFaces(mesh, s.minFaceArea, s.minEdgeLength);
        if (s.fixOrientation)
            s.repair.fixFaceOrientations(mesh, true);
        if (mayChangeTopology && s.removeDuplicates && s.duplicateTolerance >= 0)
            s.repair.removeDuplicateFaces(mesh, s.duplicateTolerance);
        if (mayChangeTopology && s.fillHoles && s.holeSize > 0)
            s.repair.fillHoles(mesh, s.holeSize, true);
    }
    // Smoothing runs once after all passes, not in each pass.
    if (s.smoothing && s.smoothingIterations >= 1) {
        if (interrupted(s)) {
            report(s, 4, "zelmesh_cleaner_fix: interrupted before smoothing");
            return kInterrupted;
        }
        s.repair.smoothMesh(mesh, s.smoothingIterations, s.smoothingFactor);
    }
    // Restoring tags is optional, but inheritance of missing tags always runs.
    if (s.respectTags)
        restoreElementTags(*mesh, snapshot);
    inheritMissingElementTags(mesh);
    s.mesh->tablesStale = true;
    s.checked = false;
    dumpMeshToPly(s.mesh, "cleaner");
    report(s, 3, "zelmesh_cleaner_fix: repair passes completed");
    return kOk;
}

namespace {

// Applies one named setting. Names and text values are matched case-insensitively, while numbers
// are parsed from the raw value. Several keys are aliases or set more than one field, so call
// order matters: merge_tolerance and tolerance_displacement each keep a positive displacement
// limit at least as large as the merge tolerance. Unknown keys and values of the wrong kind return
// kBadCall without touching checked, and every accepted setting clears it.
zelmesh_status_t setCleanerParam(zelmesh_cleaner_session_t* s, const char* name, const char* value)
{
    if (!s || !name || !value)
        return kBadCall;
    const std::string key = toLowerCopy(name);
    const std::string word = toLowerCopy(value);
    double number = 0.0;
    const bool isNumber = parseDoubleText(value, number);
    bool flag = false;
    const bool isBool = parseBoolText(word, flag);
    const auto needNumber = [&] { return isNumber; };
    int32_t whole = 0;
    const bool isWhole = parseInt32Text(value, whole);

    if (key == "merge_tolerance" || key == "tolerance") {
        if (!needNumber())
            return kBadCall;
        s->mergeTolerance = number;
        // A limit of 0.1 followed by a tolerance of 0.3 raises the limit to 0.3, while a limit of
        // 0 stays 0.
        if (s->displacementLimit > 0)
            s->displacementLimit = std::max(s->displacementLimit, number);
    } else if (key == "resolution_length") {
        if (!needNumber())
            return kBadCall;
        // Unlike merge_tolerance, this also switches merging on or off and leaves the displacement
        // limit alone.
        s->mergeTolerance = number;
        s->mergeEnabled = number > 0;
    } else if (key == "min_face_area" || key == "min_quality") {
        if (!needNumber())
            return kBadCall;
        s->minFaceArea = number;
    } else if (key == "min_edge_length") {
        if (!needNumber())
            return kBadCall;
        s->minEdgeLength = number;
    } else if (key == "hole_size" || key == "max_hole_size" || key == "min_hole_size") {
        if (!needNumber())
            return kBadCall;
        s->holeSize = number;
        // These three keys share one field, and hole filling is switched on only for a positive
        // size.
        s->fillHoles = number > 0;
    } else if (key == "duplicate_tolerance") {
        if (!needNumber())
            return kBadCall;
        s->duplicateTolerance = number;
        // A tolerance of exactly 0 still enables duplicate removal here, whereas overlap_distance
        // below needs a positive value.
        s->removeDuplicates = number >= 0;
    } else if (key == "overlap_distance") {
        if (!needNumber())
            return kBadCall;
        s->duplicateTolerance = number;
        s->removeDuplicates = number > 0;
    } else if (key == "tolerance_displacement") {
        if (!needNumber())
            return kBadCall;
        // With a merge tolerance of 0.3, a displacement of 0.1 is stored as 0.3; with no positive
        // tolerance the number is stored as given.
        s->displacementLimit = s->mergeTolerance > 0 ? std::max(number, s->mergeTolerance) : number;
    } else if (key == "max_free_bound_gap") {
        // A leading slash marks the gap as relative: "/0.1" stores 0.1 with gapIsRelative set, and
        // runCleanerFix later scales it by the hole size.
        const bool relative = value[0] == '/';
        double gap = 0.0;
        if (!parseDoubleText(relative ? value + 1 : value, gap))
            return kBadCall;
        s->freeBoundGap = gap;
        s->gapIsRelative = relative;
    } else if (key == "project_free_bounds") {
        if (!isBool)
            return kBadCall;
        s->closeFreeBounds = flag;
        // Switching this off leaves merging as it was.
        if (flag)
            s->mergeEnabled = true;
    } else if (key == "remesh_planes") {
        if (!isBool)
            return kBadCall;
        // Only true has an effect: it turns smoothing on with at least three iterations.
        if (flag) {
            s->smoothing = true;
            s->smoothingIterations = std::max(s->smoothingIterations, 3);
        }
    } else if (key == "folding_angle") {
        if (!needNumber())
            return kBadCall;
        // Only the sign matters; any positive angle enables orientation fixing.
        s->fixOrientation = number > 0;
    } else if (key == "overlap_angle") {
        if (!needNumber())
            return kBadCall;
    } else if (key == "smoothing") {
        if (!isBool)
            return kBadCall;
        s->smoothing = flag;
    } else if (key == "smoothing_iterations") {
        if (!isWhole)
            return kBadCall;
        s->smoothingIterations = std::max(whole, 0);
    } else if (key == "number_of_passes") {
        if (!isWhole)
            return kBadCall;
        s->passes = std::clamp(whole, 1, 4);
    } else if (key == "verbose") {
        // An integer value takes precedence over a boolean reading.
        if (isWhole)
            s->verboseLevel = std::max(whole, 0);
        else if (isBool)
            s->verboseLevel = flag ? 1 : 0;
        else
            return kBadCall;
        s->repair.setVerboseLogging(s->verboseLevel >= 1);
    } else if (key == "use_default_settings_for") {
        // Any word is accepted and stored, and only "fluid" changes the repair settings. Even then
        // it only raises the iteration count and smoothing factor, never lowers them.
        s->defaultSettingsName = word;
        if (word == "fluid") {
            s->removeDegenerate = s->fixOrientation = s->removeDuplicates = s->fillHoles = s->smoothing = true;
            s->smoothingIterations = std::max(s->smoothingIterations, 2);
            s->smoothingFactor = std::max(s->smoothingFactor, 0.15);
        }
    } else if (key == "topology") {
        if (word != "respect" && word != "ignore" && word != "modify")
            return kBadCall;
        // "ignore" and "modify" both clear respectTopology, which allows the topology-changing
        // passes.
        s->respectTopology = word == "respect";
    } else if (key == "tags") {
        if (word != "respect" && word != "ignore")
            return kBadCall;
        s->respectTags = word == "respect";
    } else {
        return kBadCall;
    }
    s->checked = false;
    return kOk;
}

} // namespace
} // namespace brelm

using namespace brelm;

// Creates a session bound to the given context inside pointerBarrier.
extern "C" zelmesh_cleaner_session_t* zelmesh_cleaner_session_new(zelmesh_context_t* context) noexcept
{
    return pointerBarrier([&] {
        auto* session = new zelmesh_cleaner_session_t();
        session->context = context;
        return session;
    });
}
extern "C" zelmesh_cleaner_session_t* cleaner_session_new(zelmesh_context_t* context) noexcept
{
    return zelmesh_cleaner_session_new(context);
}
extern "C" void zelmesh_cleaner_session_delete(zelmesh_cleaner_session_t* session) noexcept { delete session; }
extern "C" void cleaner_session_delete(zelmesh_cleaner_session_t* session) noexcept { delete session; }

namespace {

// Stores the given mesh pointer; checked and the issue lists are left as they were.
zelmesh_status_t setCleanerMesh(zelmesh_cleaner_session_t* session, zelmesh_mesh_t* mesh)
{
    if (!session || !mesh)
        return kBadCall;
    session->mesh = mesh;
    return kOk;
}

} // namespace

extern "C" zelmesh_status_t zelmesh_cleaner_set_surface_mesh(zelmesh_cleaner_session_t* s, zelmesh_mesh_t* m) noexcept { return setCleanerMesh(s, m); }
extern "C" zelmesh_status_t cleaner_set_surface_mesh(zelmesh_cleaner_session_t* s, zelmesh_mesh_t* m) noexcept { return setCleanerMesh(s, m); }
// Regaining a mesh goes through the same store as setting one.
extern "C" zelmesh_status_t zelmesh_cleaner_regain_mesh(zelmesh_cleaner_session_t* s, zelmesh_mesh_t* m) noexcept { return setCleanerMesh(s, m); }
extern "C" zelmesh_status_t cleaner_regain_mesh(zelmesh_cleaner_session_t* s, zelmesh_mesh_t* m) noexcept { return setCleanerMesh(s, m); }

// Returns the stored mesh pointer, which stays null until a mesh has been set.
extern "C" zelmesh_status_t zelmesh_cleaner_get_mesh(zelmesh_cleaner_session_t* session, zelmesh_mesh_t** mesh) noexcept
{
    if (!session || !mesh)
        return kBadCall;
    *mesh = session->mesh;
    return kOk;
}
extern "C" zelmesh_status_t cleaner_get_mesh(zelmesh_cleaner_session_t* session, zelmesh_mesh_t** mesh) noexcept
{
    return zelmesh_cleaner_get_mesh(session, mesh);
}

extern "C" zelmesh_status_t zelmesh_cleaner_session_set_banner(zelmesh_cleaner_session_t* session, int32_t banner) noexcept
{
    if (!session)
        return kBadCall;
    // The banner value is only stored here.
    session->banner = banner;
    return kOk;
}
extern "C" zelmesh_status_t cleaner_session_set_banner(zelmesh_cleaner_session_t* session, int32_t banner) noexcept
{
    return zelmesh_cleaner_session_set_banner(session, banner);
}

extern "C" zelmesh_status_t zelmesh_cleaner_set_message_callback(zelmesh_cleaner_session_t* session,
                                                                 zelmesh_message_callback_t callback, void* user_data) noexcept
{
    if (!session)
        return kBadCall;
    session->messageCallback = callback;
    session->messageUserData = user_data;
    return kOk;
}
extern "C" zelmesh_status_t cleaner_set_message_callback(zelmesh_cleaner_session_t* session,
                                                         zelmesh_message_callback_t callback, void* user_data) noexcept
{
    return zelmesh_cleaner_set_message_callback(session, callback, user_data);
}
extern "C" zelmesh_status_t zelmesh_cleaner_set_interrupt_callback(zelmesh_cleaner_session_t* session,
                                                                   zelmesh_interrupt_callback_t callback, void* user_data) noexcept
{
    if (!session)
        return kBadCall;
    session->interruptCallback = callback;
    session->interruptUserData = user_data;
    return kOk;
}
extern "C" zelmesh_status_t cleaner_set_interrupt_callback(zelmesh_cleaner_session_t* session,
                                                           zelmesh_interrupt_callback_t callback, void* user_data) noexcept
{
    return zelmesh_cleaner_set_interrupt_callback(session, callback, user_data);
}

extern "C" zelmesh_status_t zelmesh_cleaner_set_param(zelmesh_cleaner_session_t* session, const char* name,
                                                      const char* value) noexcept
{
    // Runs setCleanerParam inside barrier.
    return barrier([&] { return setCleanerParam(session, name, value); });
}
extern "C" zelmesh_status_t cleaner_set_param(zelmesh_cleaner_session_t* session, const char* name, const char* value) noexcept
{
    return zelmesh_cleaner_set_param(session, name, value);
}

extern "C" zelmesh_status_t zelmesh_cleaner_fix(zelmesh_cleaner_session_t* session, ...) noexcept
{
    // Extra variadic arguments are ignored. A session without a mesh is rejected here, and
    // runCleanerFix relies on this check.
    if (!session || !session->mesh || !session->mesh->mesh)
        return kBadCall;
    return barrier([&] { return runCleanerFix(*session); });
}
extern "C" zelmesh_status_t cleaner_fix(zelmesh_cleaner_session_t* session, ...) noexcept
{
    return zelmesh_cleaner_fix(session);
}
