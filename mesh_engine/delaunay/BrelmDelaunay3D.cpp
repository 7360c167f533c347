// Constrained tetrahedral meshing: tetrahedralise, add Steiner points for the missing
// constraints, repeat, then build the mesh and report what stays missing.

#include "BrelmDelaunay3D.h"
#include "BrelmDelaunayKeys.h"
#include "BrelmMathUtils.h"
#include "BrelmMesh.h"
#include "BrelmOptimizedDelaunayTriangulator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

using brelm_internal::PairKey;
using brelm_internal::PairKeyHash;
using brelm_internal::TripleKey;
using brelm_internal::TripleKeyHash;

namespace {

// Message pushed on the two failure exits after the constraint loop; the early exits for fewer
// than four points and for a failed round inside the loop add no message.
const char* const kTetrahedralisationFailed =
    "Delaunay 四面体化失败，无法生成体网格。请检查输入点集或放宽 duplicateTolerance。";

// Finds, among the points so far, the first (smallest index) within a distance of a new
// point, through a grid of cells as wide as that distance.
class DuplicateFinder {
public:
    // Holds a reference to the caller's vector, so points appended to it later become visible to
    // find once added() has run; the vector must outlive the finder.
    DuplicateFinder(const std::vector<BrelmPoint3D>& points, double tolerance)
        : m_points(points), m_tolerance(std::fabs(tolerance))
    {
        // Cells are as wide as the tolerance, so any point within tolerance of p lies in p's cell
        // or one of its 26 neighbours: with tolerance 1e-9 and x = 2.5e-9 (cell 2), any match has
        // x in [1.5e-9, 3.5e-9], i.e. cells 1 to 3. A zero tolerance would divide by zero, so the
        // width falls back to 1.
        m_cell = m_tolerance > 0.0 ? m_tolerance : 1.0;
        for (const BrelmPoint3D& p : points)
            m_usable = m_usable && (!finite(p) || fits(p));
        if (m_usable) {
            for (size_t i = 0; i < points.size(); ++i) {
                if (finite(points[i]))
                    m_grid[cellOf(points[i])].push_back(static_cast<int>(i));
            }
        }
    }

    // A point with an infinite or undefined coordinate is at no finite distance from any.
    static bool finite(const BrelmPoint3D& p)
    {
        return std::isfinite(p.getX()) && std::isfinite(p.getY()) && std::isfinite(p.getZ());
    }

    // -1 when no point is that close.
    int find(const BrelmPoint3D& p) const
    {
        // Squared so no square root is needed; the test is <=, so a point at exactly the tolerance
        // counts as a duplicate and a zero tolerance matches only exact coincidence.
        const double limit = m_tolerance * m_tolerance;
        if (!finite(p))
            return -1;
        // Without the grid the scan goes in index order, so the first hit is already the smallest
        // index.
        if (!m_usable || !fits(p)) {
            for (size_t i = 0; i < m_points.size(); ++i) {
                if (m_points[i].distanceSquaredTo(p) <= limit)
                    return static_cast<int>(i);
            }
            return -1;
        }
        const Cell c = cellOf(p);
        int best = -1;
        // The 27 cells can hold candidates in any index order, so the smallest matching index is
        // kept, giving the same answer as the linear scan.
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto found = m_grid.find(Cell{c.x + dx, c.y + dy, c.z + dz});
                    if (found == m_grid.end())
                        continue;
                    for (const int i : found->second) {
                        if ((best < 0 || i < best) && m_points[i].distanceSquaredTo(p) <= limit)
                            best = i;
                    }
                }
            }
        }
        return best;
    }

    // Registers the point just appended to the list.
    void added()
    {
        // Must run after push_back on the shared vector, since it reads that vector's last element
        // and size.
        const BrelmPoint3D& p = m_points.back();
        if (!finite(p))
            return;
        // Once off, the grid stays off; find then scans the whole vector, which still holds every
        // point.
        if (!fits(p))
            m_usable = false;
        if (m_usable)
            m_grid[cellOf(p)].push_back(static_cast<int>(m_points.size() - 1));
    }

private:
    struct Cell {
        int64_t x, y, z;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    // Mixes the three cell indices by multiplication and XOR; equal hashes of different cells only
    // cost time, since operator== decides.
    struct CellHash {
        size_t operator()(const Cell& c) const
        {
            return static_cast<size_t>(static_cast<uint64_t>(c.x) * 73856093ULL ^ static_cast<uint64_t>(c.y) * 19349663ULL ^
                                       static_cast<uint64_t>(c.z) * 83492791ULL);
        }
    };

    bool fits(const BrelmPoint3D& p) const
    {
        // Keeps coordinate / cell well inside the int64 range, so the floor casts and the ±1
        // neighbour offsets cannot overflow.
        const double bound = 1e15;
        return std::fabs(p.getX() / m_cell) < bound && std::fabs(p.getY() / m_cell) < bound &&
               std::fabs(p.getZ() / m_cell) < bound;
    }
    Cell cellOf(const BrelmPoint3D& p) const
    {
        return Cell{static_cast<int64_t>(std::floor(p.getX() / m_cell)), static_cast<int64_t>(std::floor(p.getY() / m_cell)),
                    static_cast<int64_t>(std::floor(p.getZ() / m_cell))};
    }

    const std::vector<BrelmPoint3D>& m_points;
    double m_tolerance;
    double m_cell;
    bool m_usable = true;
    std::unordered_map<Cell, std::vector<int>, CellHash> m_grid;
};

// Edge and face keys of one tetrahedralisation, used to test which constraints it already
// contains.
struct TetrahedralisationSets {
    std::unordered_set<PairKey, PairKeyHash> edges;
    std::unordered_set<TripleKey, TripleKeyHash> faces;

    void fill(const BrelmDelaunayResult& t)
    {
        // Cleared first, so each fill reflects only the given tetrahedralisation.
        edges.clear();
        faces.clear();
        // Upper bounds: six edges and four faces per tetrahedron before shared ones collapse.
        edges.reserve(t.tetrahedra.size() * 6);
        faces.reserve(t.tetrahedra.size() * 4);
        for (const BrelmTetrahedron& tet : t.tetrahedra) {
            const auto& v = tet.vertices;
            for (int i = 0; i < 4; ++i) {
                for (int j = i + 1; j < 4; ++j)
                    edges.insert(PairKey::of(v[i], v[j]));
            }
            faces.insert(TripleKey::of(v[0], v[1], v[2]));
            faces.insert(TripleKey::of(v[0], v[1], v[3]));
            faces.insert(TripleKey::of(v[0], v[2], v[3]));
            faces.insert(TripleKey::of(v[1], v[2], v[3]));
        }
    }
};

// A result counts only when it reports success and has at least one tetrahedron.
bool usable(const BrelmDelaunayResult& t) { return t.success && !t.tetrahedra.empty(); }

} // namespace

double BrelmDelaunay3D::orient3d(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                                 const BrelmPoint3D& d) const
{
    return BrelmMathUtils::orient3D(a, b, c, d);
}

double BrelmDelaunay3D::insphere(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                                 const BrelmPoint3D& d, const BrelmPoint3D& e) const
{
    return BrelmMathUtils::inSphere(a, b, c, d, e);
}

bool BrelmDelaunay3D::generateConstrainedMesh(const std::vector<BrelmPoint3D>& points,
                                              const ConstraintData& constraints, BrelmMesh& mesh,
                                              GenerationReport* report, const GenerationOptions& options)
{
    // With no report from the caller, results go to a local one; either way it is reset so nothing
    // from an earlier call remains.
    GenerationReport local;
    GenerationReport& r = report ? *report : local;
    r = GenerationReport();
    // Fewer than four points cannot span a tetrahedron: the call fails with no message and the
    // mesh is untouched.
    if (points.size() < 4) {
        r.success = false;
        return false;
    }

    // Preparation: working points, flags and the edge list completed by the face edges.
    std::vector<BrelmPoint3D> working = points;
    // One flag per working point; it grows in step with working, and a set flag makes the node a
    // boundary node.
    std::vector<char> constrained(points.size(), 0);
    std::vector<std::pair<int, int>> edges = constraints.edges;
    const std::vector<std::array<int, 3>>& faces = constraints.faces;
    {
        // Each face side not already present is appended once, after the given edges: given edge
        // (2,5) with face (2,5,7) appends only the sides 5-7 and 7-2. Duplicates among the given
        // edges stay, so report indices follow exactly this list.
        std::unordered_set<PairKey, PairKeyHash> collected;
        for (const auto& e : edges)
            collected.insert(PairKey::of(e.first, e.second));
        for (const auto& f : faces) {
            const int corners[3][2] = {{f[0], f[1]}, {f[1], f[2]}, {f[2], f[0]}};
            for (const auto& c : corners) {
                const PairKey key = PairKey::of(c[0], c[1]);
                if (collected.insert(key).second)
                    edges.emplace_back(key.a, key.b);
            }
        }
    }
    // Flags only valid input indices; out-of-range constraint indices are skipped here and later
    // show up as missing.
    const int inputCount = static_cast<int>(points.size());
    auto flag = [&](int i) {
        if (i >= 0 && i < inputCount)
            constrained[i] = 1;
    };
    for (const auto& e : edges) {
        flag(e.first);
        flag(e.second);
    }
    for (const auto& f : faces) {
        flag(f[0]);
        flag(f[1]);
        flag(f[2]);
    }

    // Built after working holds all input points and before any Steiner point is added, since it
    // indexes the vector it refers to.
    DuplicateFinder duplicates(working, options.duplicateTolerance);
    // A midpoint or centroid of a point without finite coordinates is no place for a
    // vertex: it is not added (the constraint stays missing).
    auto addSteinerPoint = [&](const BrelmPoint3D& p) {
        if (!DuplicateFinder::finite(p))
            return false;
        // A point already near the candidate takes over its role: it is flagged constrained and
        // nothing is added, so the attempt counter and the changed flag stay as they are.
        const int existing = duplicates.find(p);
        if (existing >= 0) {
            constrained[existing] = 1;
            return false;
        }
        // working and constrained must grow together, and added() must come last because it reads
        // working.back().
        working.push_back(p);
        constrained.push_back(1);
        duplicates.added();
        return true;
    };

    // Per-constraint counters kept across all rounds, so each missing edge or face receives at
    // most the configured number of Steiner points in total.
    std::unordered_map<PairKey, int, PairKeyHash> edgeAttempts;
    std::unordered_map<TripleKey, int, TripleKeyHash> faceAttempts;
    BrelmDelaunayResult current;
    TetrahedralisationSets sets;

    // With maxConstraintIterations below 1 this loop does not run, current stays empty and the
    // call fails below.
    for (int iteration = 1; iteration <= options.maxConstraintIterations; ++iteration) {
        r.iterations = iteration;
        // A fresh triangulator each round; every round tetrahedralises the whole working list from
        // scratch.
        BrelmOptimizedDelaunayTriangulator triangulator;
        BrelmDelaunayResult t = triangulator.tetrahedralize3D(working);
        // A failed round ends the call at once, before the mesh is touched.
        if (!usable(t)) {
            r.success = false;
            return false;
        }
        sets.fill(t);
        bool changed = false;
        for (const auto& e : edges) {
            // Re-read per constraint since Steiner points may have been appended earlier in this
            // round.
            const int count = static_cast<int>(working.size());
            if (e.first < 0 || e.second < 0 || e.first >= count || e.second >= count)
                continue;
            const PairKey key = PairKey::of(e.first, e.second);
            // Constraints already present cost nothing; only missing ones consume attempts.
            if (sets.edges.count(key))
                continue;
            int& attempts = edgeAttempts[key];
            if (attempts >= options.maxEdgeSplitAttempts)
                continue;
            if (addSteinerPoint(working[e.first].midpointTo(working[e.second]))) {
                changed = true;
                ++attempts;
            }
        }
        for (const auto& f : faces) {
            const int count = static_cast<int>(working.size());
            if (f[0] < 0 || f[1] < 0 || f[2] < 0 || f[0] >= count || f[1] >= count || f[2] >= count)
                continue;
            const TripleKey key = TripleKey::of(f[0], f[1], f[2]);
            if (sets.faces.count(key))
                continue;
            int& attempts = faceAttempts[key];
            if (attempts >= options.maxFaceRefinementAttempts)
                continue;
            const BrelmPoint3D centroid = working[f[0]].add(working[f[1]]).add(working[f[2]]).divide(3.0);
            if (addSteinerPoint(centroid)) {
                changed = true;
                ++attempts;
            }
        }
        // t was built from working as it stood at the start of this round, so it lacks any points
        // this round added.
        current = std::move(t);
        if (!changed)
            break;
    }

    // Reached only when no round ran, since a round with an unusable result has already returned.
    if (!usable(current)) {
        r.success = false;
        r.messages.push_back(kTetrahedralisationFailed);
        return false;
    }
    // When the last round still added points, the loop ended at its limit and current is out of
    // date; one more tetrahedralisation brings those points in.
    if (current.points3D.size() != working.size()) {
        BrelmOptimizedDelaunayTriangulator triangulator;
        current = triangulator.tetrahedralize3D(working);
        if (!usable(current)) {
            r.success = false;
            r.messages.push_back(kTetrahedralisationFailed);
            return false;
        }
    }

    sets.fill(current);
    // Indices follow the extended edge list and the face list, in ascending order. A constraint
    // with an out-of-range index never matches a key of the tetrahedralisation and is always
    // listed.
    for (size_t i = 0; i < edges.size(); ++i) {
        if (!sets.edges.count(PairKey::of(edges[i].first, edges[i].second)))
            r.missingEdges.push_back(static_cast<int>(i));
    }
    for (size_t i = 0; i < faces.size(); ++i) {
        if (!sets.faces.count(TripleKey::of(faces[i][0], faces[i][1], faces[i][2])))
            r.missingFaces.push_back(static_cast<int>(i));
    }
    // Missing constraints make the report fail, but unless requireAllConstraints is set the mesh
    // is still built and the call returns true.
    if (!r.missingEdges.empty() || !r.missingFaces.empty()) {
        r.success = false;
        if (!r.missingEdges.empty())
            r.messages.push_back("约束Delaunay：仍有 " + std::to_string(r.missingEdges.size()) +
                                 " 条约束边未恢复，建议增大 maxConstraintIterations 或增大 duplicateTolerance。");
        if (!r.missingFaces.empty())
            r.messages.push_back("约束Delaunay：仍有 " + std::to_string(r.missingFaces.size()) +
                                 " 个约束面未恢复，可尝试增加 maxFaceRefinementAttempts 或放宽约束精度需求。");
        // Also added when the last allowed round changed nothing.
        if (r.iterations >= options.maxConstraintIterations)
            r.messages.push_back("已达到 maxConstraintIterations 限制，可适当提高该参数以改善约束恢复效果。");
        if (options.requireAllConstraints)
            return false;
    }

    // Emptied only here, after every failure exit, so a failing call leaves the mesh as it was.
    mesh.clearElements();
    mesh.clearEdges();
    mesh.clearNodes();
    // Maps each working index to the id the mesh returns, without assuming the two agree.
    std::vector<int> nodeIds(working.size(), -1);
    for (size_t i = 0; i < working.size(); ++i) {
        BrelmMeshNode* node = new BrelmMeshNode(working[i]);
        // Flagged are constraint vertices, all Steiner points and existing points that absorbed a
        // Steiner candidate; all get boundary id 0.
        if (constrained[i]) {
            node->setOnBoundary(true);
            node->setBoundaryId(0);
        }
        nodeIds[i] = mesh.addNode(node);
    }
    const int count = static_cast<int>(working.size());
    for (const BrelmTetrahedron& tet : current.tetrahedra) {
        const auto& v = tet.vertices;
        // Tetrahedra referring outside the working list are dropped instead of indexing past
        // nodeIds.
        if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[3] < 0 || v[0] >= count || v[1] >= count || v[2] >= count ||
            v[3] >= count)
            continue;
        // The triangulator's tetrahedra have a positive orient3D, which is the mesh's
        // negative sense: the last two corners change places.
        mesh.addElement(new BrelmMeshElement(TETRAHEDRON, {nodeIds[v[0]], nodeIds[v[1]], nodeIds[v[3]], nodeIds[v[2]]}));
    }
    mesh.buildEdges();
    mesh.updateEdgeTopology();
    return true;
}
