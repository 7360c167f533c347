// The tetrahedral quality optimiser on a seeded jittered grid of about 160,000 tetrahedra
// (a 30 x 30 x 30 block of cubes cut into six, inner nodes jittered, with the edges in three
// tetrahedra and needle tetrahedra a mesher leaves behind), beside TetGen's library
// reconstructing and optimising the same tetrahedra (switches rq1000/0O9/7: no refinement,
// optimisation level 9 with flips, smoothing and vertex insertion and deletion).
//
// Printed per run: time, worst composite quality, smallest dihedral angle and mean
// composite quality before and after, tetrahedron and node counts, the covered volume and
// the number of non-positive tetrahedra.
//
// Usage: mesh_tet_quality_bench [cells per side, default 30]
#include "BenchTable.h"

#include "BrelmMesh.h"
#include "BrelmTetrahedralQualityOptimizer.h"

#ifdef OVRA_HAVE_TETGEN
#include <tetgen.h>
#endif

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <unordered_map>

namespace {

using namespace quality_bench;
using Optimizer = BrelmTetrahedralQualityOptimizer;

// boundary holds one flag per point, 1 for a point on the block's outer faces.
struct TetSet {
    std::vector<BrelmPoint3D> points;
    std::vector<char> boundary;
    std::vector<std::array<int, 4>> tets;
};

// Returns the triple product of the edges from corner 0, which is six times the signed volume. For
// (0,0,0), (1,0,0), (1,1,0), (1,1,1) it is 1.
double jacobian(const TetSet& s, const std::array<int, 4>& t)
{
    const BrelmPoint3D& a = s.points[static_cast<size_t>(t[0])];
    return BrelmVector3D(a, s.points[static_cast<size_t>(t[1])])
        .dot(BrelmVector3D(a, s.points[static_cast<size_t>(t[2])]).cross(BrelmVector3D(a, s.points[static_cast<size_t>(t[3])])));
}

// Creates (n+1)^3 points with x varying fastest, so id(i, j, k) = i + (n+1)(j + (n+1)k). Points on
// the outer faces stay on the integer grid, so the block always spans [0, n]^3. For n = 30 that is
// 29,791 points and 6 × 27,000 = 162,000 tetrahedra.
TetSet jitteredGrid(int n, double jitter, unsigned seed)
{
    TetSet s;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> offset(-jitter, jitter);
    const auto id = [n](int i, int j, int k) { return i + (n + 1) * (j + (n + 1) * k); };
    for (int k = 0; k <= n; ++k)
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const bool face = i == 0 || j == 0 || k == 0 || i == n || j == n || k == n;
                s.points.emplace_back(i + (face ? 0 : offset(random)), j + (face ? 0 : offset(random)),
                                      k + (face ? 0 : offset(random)));
                s.boundary.push_back(face ? 1 : 0);
            }
    // Each permutation is one order of stepping along the three axes from a cube's low corner to
    // its opposite corner. The six paths give six tetrahedra that fill the cube and share its main
    // diagonal; {0, 1, 2} gives (i,j,k), (i+1,j,k), (i+1,j+1,k), (i+1,j+1,k+1).
    static const int permutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                for (const auto& p : permutations) {
                    int c[3] = {i, j, k};
                    std::array<int, 4> t{id(i, j, k), 0, 0, 0};
                    for (int step = 0; step < 3; ++step) {
                        ++c[p[step]];
                        t[static_cast<size_t>(step) + 1] = id(c[0], c[1], c[2]);
                    }
                    // Swapping two corners turns a negative Jacobian positive, so every stored
                    // tetrahedron is positively oriented.
                    if (jacobian(s, t) < 0)
                        std::swap(t[1], t[2]);
                    s.tets.push_back(t);
                }
    return s;
}

// 2-3 flips of every `stride`-th interior face where the apexes' edge crosses it.
int flipFaces(TetSet& s, int stride)
{
    struct Face {
        std::array<int, 3> key;
        int tet;
    };
    // Lists four faces per tetrahedron with sorted corners. After sorting, the two copies of an
    // interior face sit side by side, while outer faces appear only once.
    std::vector<Face> faces;
    for (size_t t = 0; t < s.tets.size(); ++t)
        for (int skip = 0; skip < 4; ++skip) {
            Face f{{}, static_cast<int>(t)};
            int m = 0;
            for (int i = 0; i < 4; ++i)
                if (i != skip)
                    f.key[static_cast<size_t>(m++)] = s.tets[t][static_cast<size_t>(i)];
            std::sort(f.key.begin(), f.key.end());
            faces.push_back(f);
        }
    std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.key < b.key; });
    std::vector<char> used(s.tets.size(), 0);
    int flips = 0;
    int seen = 0;
    for (size_t i = 0; i + 1 < faces.size(); ++i) {
        // Because of short-circuiting, seen only advances on matching pairs, so the stride counts
        // interior faces: with 29, every 29th one is tried.
        if (faces[i].key != faces[i + 1].key || ++seen % stride != 0)
            continue;
        const int t1 = faces[i].tet, t2 = faces[i + 1].tet;
        // The face list reflects the tetrahedra before any flip, so a tetrahedron already
        // rewritten in this call is skipped.
        if (used[static_cast<size_t>(t1)] || used[static_cast<size_t>(t2)])
            continue;
        // Returns the corner of tetrahedron t that is not on the shared face.
        const auto apex = [&](int t) {
            for (int v : s.tets[static_cast<size_t>(t)])
                if (std::find(faces[i].key.begin(), faces[i].key.end(), v) == faces[i].key.end())
                    return v;
            return -1;
        };
        const int d = apex(t1), e = apex(t2);
        const double before = jacobian(s, s.tets[static_cast<size_t>(t1)]) + jacobian(s, s.tets[static_cast<size_t>(t2)]);
        std::array<std::array<int, 4>, 3> created{};
        double after = 0.0;
        bool valid = true;
        // Each new tetrahedron joins d and e to one edge (k, k+1 mod 3) of the shared face. All
        // three must have a Jacobian above 1e-9. Together they must match the old summed Jacobian
        // to a relative 1e-9, which holds only when the edge d–e passes through the face.
        for (int k = 0; k < 3 && valid; ++k) {
            std::array<int, 4> t{d, e, faces[i].key[static_cast<size_t>(k)], faces[i].key[static_cast<size_t>((k + 1) % 3)]};
            if (jacobian(s, t) < 0)
                std::swap(t[2], t[3]);
            const double j = jacobian(s, t);
            valid = j > 1e-9;
            after += j;
            created[static_cast<size_t>(k)] = t;
        }
        if (!valid || std::fabs(after - before) > 1e-9 * before)
            continue;
        // Two new tetrahedra reuse the old slots and the third is appended. All three are marked
        // used, so later pairs cannot touch them.
        s.tets[static_cast<size_t>(t1)] = created[0];
        s.tets[static_cast<size_t>(t2)] = created[1];
        s.tets.push_back(created[2]);
        used[static_cast<size_t>(t1)] = used[static_cast<size_t>(t2)] = 1;
        used.push_back(1);
        ++flips;
    }
    return flips;
}

// Every `stride`-th tetrahedron split around a point 2 % of the way from its first corner.
int splitNearCorners(TetSet& s, int stride)
{
    // The count is fixed before the loop, so appended children are never split again. Indices 0,
    // stride, 2·stride, … are visited; for at least 162,000 tetrahedra and stride 997 that is at
    // least 163 splits.
    const size_t count = s.tets.size();
    int splits = 0;
    for (size_t t = 0; t < count; t += static_cast<size_t>(stride)) {
        const std::array<int, 4> v = s.tets[t];
        double c[3] = {0, 0, 0};
        for (int id : v)
            for (int k = 0; k < 3; ++k)
                c[k] += s.points[static_cast<size_t>(id)].data()[k] / 4.0;
        const BrelmPoint3D& first = s.points[static_cast<size_t>(v[0])];
        const int n = static_cast<int>(s.points.size());
        // The new point lies 2 % of the way from the first corner to the centroid, so it is inside
        // the tetrahedron and marked interior.
        s.points.emplace_back(first.getX() + 0.02 * (c[0] - first.getX()), first.getY() + 0.02 * (c[1] - first.getY()),
                              first.getZ() + 0.02 * (c[2] - first.getZ()));
        s.boundary.push_back(0);
        // Each child swaps one corner for the new point. Together the four fill the parent, and
        // because the point is inside, each child keeps the parent's orientation sign. Children 1
        // to 3 keep corner 0 and get a very short edge to the new point.
        for (int k = 0; k < 4; ++k) {
            std::array<int, 4> child = v;
            child[static_cast<size_t>(k)] = n;
            if (k == 0)
                s.tets[t] = child;
            else
                s.tets.push_back(child);
        }
        ++splits;
    }
    return splits;
}

struct Figures {
    size_t tets = 0;
    size_t points = 0;
    double worst = 1.0;
    double mean = 0.0;
    double smallestAngle = 180.0;
    double volume = 0.0;
    size_t nonPositive = 0;
};

// Measured with the optimiser's own measures; `orient` turns each tetrahedron positive
// first (TetGen numbers its corners the other way round).
Figures measure(const TetSet& s, bool orient)
{
    // The optimiser instance is only used for its measures.
    const Optimizer o;
    Figures f;
    f.tets = s.tets.size();
    f.points = s.points.size();
    double sum = 0.0;
    for (const std::array<int, 4>& t : s.tets) {
        Optimizer::Tetrahedron p{s.points[static_cast<size_t>(t[0])], s.points[static_cast<size_t>(t[1])],
                                 s.points[static_cast<size_t>(t[2])], s.points[static_cast<size_t>(t[3])]};
        double j = o.calculateJacobian(p);
        // Swapping two corners flips the sign, so j is negated to match.
        if (orient && j < 0) {
            std::swap(p[1], p[2]);
            j = -j;
        }
        f.nonPositive += j > 0 ? 0 : 1;
        // With the block spanning [0, n]^3, a complete positive mesh sums to n^3, which is 27,000
        // for n = 30.
        f.volume += j / 6.0;
        const double q = o.calculateTetrahedronQuality(p, BrelmTetrahedralQualityMetric::CompositeQuality);
        f.worst = std::min(f.worst, q);
        sum += q;
        for (double a : o.calculateDihedralAngles(p))
            f.smallestAngle = std::min(f.smallestAngle, a);
    }
    // An empty set would give 0/0, that is NaN.
    f.mean = sum / static_cast<double>(s.tets.size());
    return f;
}

// Boundary flags are copied onto the nodes so the optimiser can tell them apart. Only
// optimizeMeshQuality is timed; building the mesh and copying back are not.
TetSet optimiseOurs(const TetSet& input, const BrelmTetrahedralOptimizationParameters& parameters, double& seconds,
                    BrelmTetrahedralOptimizationResult& result)
{
    BrelmMesh mesh;
    for (size_t i = 0; i < input.points.size(); ++i) {
        auto* node = new BrelmMeshNode(input.points[i]);
        node->setOnBoundary(input.boundary[i] != 0);
        mesh.addNode(node);
    }
    const std::vector<BrelmMeshNode*> nodes = mesh.getNodes();
    for (const std::array<int, 4>& t : input.tets)
        mesh.addElement(new BrelmMeshElement(TETRAHEDRON, {nodes[static_cast<size_t>(t[0])]->getId(),
                                                           nodes[static_cast<size_t>(t[1])]->getId(),
                                                           nodes[static_cast<size_t>(t[2])]->getId(),
                                                           nodes[static_cast<size_t>(t[3])]->getId()}));
    Optimizer optimizer;
    const Clock::time_point start = Clock::now();
    result = optimizer.optimizeMeshQuality(&mesh, parameters);
    seconds = secondsSince(start);

    // Output nodes are renumbered densely by id, because the optimiser's result counts inserted
    // nodes and the node set can change.
    TetSet out;
    std::unordered_map<int, int> index;
    for (const BrelmMeshNode* node : mesh.getNodes()) {
        index[node->getId()] = static_cast<int>(out.points.size());
        out.points.push_back(node->getPosition());
        out.boundary.push_back(node->isOnBoundary() ? 1 : 0);
    }
    for (const BrelmMeshElement* e : mesh.getElements())
        out.tets.push_back({index.at(e->getNodeIds()[0]), index.at(e->getNodeIds()[1]), index.at(e->getNodeIds()[2]),
                            index.at(e->getNodeIds()[3])});
    return out;
}

#ifdef OVRA_HAVE_TETGEN
TetSet optimiseTetGen(const TetSet& input, double& seconds)
{
    tetgenio in, out;
    in.firstnumber = 0;
    in.numberofpoints = static_cast<int>(input.points.size());
    in.pointlist = new REAL[input.points.size() * 3];
    for (size_t i = 0; i < input.points.size(); ++i)
        for (int k = 0; k < 3; ++k)
            in.pointlist[3 * i + static_cast<size_t>(k)] = input.points[i].data()[k];
    in.numberoftetrahedra = static_cast<int>(input.tets.size());
    in.numberofcorners = 4;
    in.tetrahedronlist = new int[input.tets.size() * 4];
    for (size_t t = 0; t < input.tets.size(); ++t)
        for (int k = 0; k < 4; ++k)
            in.tetrahedronlist[4 * t + static_cast<size_t>(k)] = input.tets[t][static_cast<size_t>(k)];
    // The switches sit in a writable array because tetrahedralize takes a non-const char pointer.
    // The final Q keeps TetGen quiet.
    char switches[] = "rq1000/0O9/7Q";
    const Clock::time_point start = Clock::now();
    tetrahedralize(switches, &in, &out);
    seconds = secondsSince(start);
    TetSet result;
    for (int i = 0; i < out.numberofpoints; ++i)
        result.points.emplace_back(out.pointlist[3 * i], out.pointlist[3 * i + 1], out.pointlist[3 * i + 2]);
    for (int t = 0; t < out.numberoftetrahedra; ++t) {
        const int* c = out.tetrahedronlist + 4 * t;
        // Subtracting firstnumber makes the indices 0-based like TetSet. No boundary flags are
        // filled, because measure does not read them.
        result.tets.push_back({c[0] - out.firstnumber, c[1] - out.firstnumber, c[2] - out.firstnumber,
                               c[3] - out.firstnumber});
    }
    return result;
}
#endif

void addRows(Table& table, const std::string& name, const Figures& f, double seconds, double peerSeconds)
{
    // A time and a ratio are shown only for a run that has a time: 4.2 s against 1.4 s prints
    // "3.00x".
    table.add({name, seconds < 0 ? "-" : fixed(seconds, 2), peerSeconds > 0 && seconds >= 0 ? ratio(seconds, peerSeconds) : "-",
               std::to_string(f.tets), std::to_string(f.points), fixed(f.worst, 4), fixed(f.smallestAngle, 2),
               fixed(f.mean, 4), fixed(f.volume, 6), std::to_string(f.nonPositive)});
}

} // namespace

int main(int argc, char** argv)
{
    // The cell count is raised to at least 2, and a non-number becomes 0 and then 2.
    const int cells = argc > 1 ? std::max(2, std::atoi(argv[1])) : 30;
    // Interior nodes move by at most 0.25 per axis, a quarter of a cell.
    TetSet input = jitteredGrid(cells, 0.25, 20240613u);
    const int flips = flipFaces(input, 29);
    // Splits run after flips, so the strided indices can also land on tetrahedra the flips
    // appended.
    const int splits = splitNearCorners(input, 997);
    std::printf("Input: %d^3 cubes, %zu tetrahedra, %zu nodes (%d 2-3 flips, %d needle splits)\n\n", cells,
                input.tets.size(), input.points.size(), flips, splits);
    // No reorientation is needed here, because the grid, the flips and the splits all leave
    // positive tetrahedra.
    const Figures before = measure(input, false);

    BrelmTetrahedralOptimizationParameters defaults;
    defaults.verbose = false;
    BrelmTetrahedralOptimizationParameters high =
        BrelmTetrahedralQualityUtils::getRecommendedParameters(static_cast<int>(input.tets.size()), true);
    high.verbose = false;

    double oursDefaultSeconds = 0.0, oursHighSeconds = 0.0;
    BrelmTetrahedralOptimizationResult defaultResult, highResult;
    // Both runs start from the same untouched input, since optimiseOurs builds its own mesh from a
    // const reference.
    const Figures oursDefault = measure(optimiseOurs(input, defaults, oursDefaultSeconds, defaultResult), false);
    const Figures oursHigh = measure(optimiseOurs(input, high, oursHighSeconds, highResult), false);

    // -1 marks TetGen as not run: addRows then shows "-" under "vs TetGen", and the branch below
    // adds a two-cell row, which Table prints without padding the missing columns.
    double peerSeconds = -1.0;
    Figures peer;
#ifdef OVRA_HAVE_TETGEN
    peer = measure(optimiseTetGen(input, peerSeconds), true);
#endif

    std::printf("\n");
    Table table({"run", "time (s)", "vs TetGen", "tets", "nodes", "worst composite", "min dihedral (deg)",
                 "mean composite", "volume", "non-positive"});
    addRows(table, "input", before, -1.0, -1.0);
    addRows(table, "ours, default parameters", oursDefault, oursDefaultSeconds, peerSeconds);
    addRows(table, "ours, high-quality parameters", oursHigh, oursHighSeconds, peerSeconds);
    if (peerSeconds >= 0)
        addRows(table, "TetGen rq1000/0O9/7", peer, peerSeconds, peerSeconds);
    else
        table.add({"TetGen", "not built (install libtet1.5-dev)"});
    table.print();
    // The counters come from each run's result structure as returned by optimizeMeshQuality.
    std::printf("\nours, default: smoothed %d, swapped %d, slivers %d; high quality: smoothed %d, swapped %d, "
                "slivers %d, inserted %d\n",
                defaultResult.nodesSmoothed, defaultResult.edgesSwapped, defaultResult.sliversEliminated,
                highResult.nodesSmoothed, highResult.edgesSwapped, highResult.sliversEliminated,
                highResult.nodesInserted);
    return 0;
}
