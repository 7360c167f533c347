// The mesh repair passes on a seeded triangle soup of about 101,000 triangles, beside CGAL's
// repair_polygon_soup and orient_polygon_soup on the same soup.
//
// The soup is a closed torus of 250 x 200 quads cut into triangles, every triangle with
// corners of its own (unwelded), 30 % of them flipped, one in 211 removed (three-edge holes),
// 1 % repeated and 1 % degenerate triangles (two coincident corners) added. Printed per
// pass: time, what it counted, nodes and faces left; and for the result: worst triangle
// quality (shortest over longest edge, degenerate 0), boundary edges and edges that two
// faces run the same way.
#include "BenchTable.h"

#include "BrelmMesh.h"
#include "BrelmMeshRepair.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>

#include <array>
#include <cmath>
#include <map>
#include <random>
#include <unordered_map>

namespace {

using namespace quality_bench;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;

// Each triangle holds three indices into points.
struct Soup {
    std::vector<BrelmPoint3D> points;
    std::vector<std::array<size_t, 3>> triangles;
};

// The lambda at wraps i and j with modulo, so i + 1 = nu lands on the same u as i = 0, which
// closes the torus (R = 3 around the ring, r = 1 around the tube). For 250 × 200 quads there are
// 100,000 base triangles. The t % 211 test removes 474 of them (t = 0, 211, …, 99,803), leaving
// 99,526 before repeats and degenerates are added.
Soup torusSoup(int nu, int nv, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double R = 3.0, r = 1.0, twoPi = 6.283185307179586;
    const auto at = [&](int i, int j) {
        const double u = twoPi * (i % nu) / nu, v = twoPi * (j % nv) / nv;
        return BrelmPoint3D((R + r * std::cos(v)) * std::cos(u), (R + r * std::cos(v)) * std::sin(u), r * std::sin(v));
    };
    std::vector<std::array<BrelmPoint3D, 3>> faces;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    const size_t base = faces.size();
    std::vector<std::array<BrelmPoint3D, 3>> soup;
    for (size_t t = 0; t < base; ++t) {
        if (t % 211 == 0)
            continue; // a three-edge hole
        std::array<BrelmPoint3D, 3> f = faces[t];
        // Swapping corners 1 and 2 reverses the triangle's winding. Each kept triangle draws three
        // random numbers in a fixed order, so the seed fully determines the soup.
        if (unit(random) < 0.3)
            std::swap(f[1], f[2]);
        soup.push_back(f);
        if (unit(random) < 0.01)
            soup.push_back(f); // a repeated face
        if (unit(random) < 0.01)
            soup.push_back({f[0], f[0], f[1]}); // a degenerate one
    }
    Soup s;
    // Each triangle gets three new points, so points = 3 × triangles. Shared corners come from
    // identical at() calls, so they are bit-for-bit equal positions rather than shared indices.
    for (const auto& f : soup) {
        const size_t first = s.points.size();
        s.points.insert(s.points.end(), f.begin(), f.end());
        s.triangles.push_back({first, first + 1, first + 2});
    }
    return s;
}

struct Figures {
    size_t nodes = 0;
    size_t faces = 0;
    // worst starts at 1, the best possible ratio of shortest to longest edge.
    double worst = 1.0;
    size_t boundaryEdges = 0;
    size_t sameWayEdges = 0;
};

// Figures of faces given as point index lists.
Figures measure(const std::vector<BrelmPoint3D>& points, const std::vector<std::vector<size_t>>& faces, size_t nodes)
{
    Figures f;
    f.nodes = nodes;
    f.faces = faces.size();
    std::unordered_map<unsigned long long, int> undirected, directed;
    // Packs a into the high 32 bits and b into the low 32. Keys stay distinct only while every
    // index is below 2^32.
    const auto key = [](size_t a, size_t b) { return (static_cast<unsigned long long>(a) << 32) | b; };
    for (const std::vector<size_t>& face : faces) {
        double shortest = 1e300, longest = 0.0;
        for (size_t i = 0; i < face.size(); ++i) {
            // The modulo wraps the last corner back to the first, so polygons of any size work,
            // including ones a repair pass returns.
            const size_t a = face[i], b = face[(i + 1) % face.size()];
            const double l = points[a].distanceTo(points[b]);
            shortest = std::min(shortest, l);
            longest = std::max(longest, l);
            // An undirected count of 1 marks a boundary edge. A directed count above 1 means two
            // faces run the same edge the same way.
            ++undirected[key(std::min(a, b), std::max(a, b))];
            ++directed[key(a, b)];
        }
        // A face whose edges all have zero length gives 0. The degenerate soup face {f0, f0, f1}
        // also gives 0, because its shortest edge is 0.
        f.worst = std::min(f.worst, longest > 0 ? shortest / longest : 0.0);
    }
    for (const auto& e : undirected)
        f.boundaryEdges += e.second == 1 ? 1 : 0;
    for (const auto& e : directed)
        f.sameWayEdges += e.second > 1 ? 1 : 0;
    return f;
}

Figures measureMesh(const BrelmMesh& mesh)
{
    std::vector<BrelmPoint3D> points;
    std::unordered_map<int, size_t> index;
    for (const BrelmMeshNode* n : mesh.getNodes()) {
        index[n->getId()] = points.size();
        points.push_back(n->getPosition());
    }
    std::vector<std::vector<size_t>> faces;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        std::vector<size_t> face;
        for (int id : e->getNodeIds())
            face.push_back(index.at(id));
        faces.push_back(face);
    }
    return measure(points, faces, points.size());
}

} // namespace

int main()
{
    const Soup soup = torusSoup(250, 200, 7);
    std::printf("Soup: %zu triangles, %zu points\n\n", soup.triangles.size(), soup.points.size());
    std::vector<std::vector<size_t>> soupFaces;
    for (const auto& t : soup.triangles)
        soupFaces.push_back({t[0], t[1], t[2]});
    // In the unwelded soup every triangle uses three indices of its own, so every edge occurs
    // once. The boundary edge count therefore equals 3 × triangles and the same-way count is 0.
    const Figures input = measure(soup.points, soupFaces, soup.points.size());

    // Ours, pass by pass.
    BrelmMesh mesh;
    std::vector<int> ids;
    for (const BrelmPoint3D& p : soup.points)
        ids.push_back(mesh.addNode(new BrelmMeshNode(p)));
    for (const auto& t : soup.triangles)
        mesh.addElement(new BrelmMeshElement(TRIANGLE, {ids[t[0]], ids[t[1]], ids[t[2]]}));
    BrelmMeshRepair repair;
    Table passes({"pass", "time (s)", "count", "nodes", "faces"});
    double oursTotal = 0.0;
    // Times one pass, adds it to oursTotal, and records the count the pass returns together with
    // the node and face counts left after it.
    const auto run = [&](const char* name, auto pass) {
        const Clock::time_point start = Clock::now();
        const int count = pass();
        const double seconds = secondsSince(start);
        oursTotal += seconds;
        passes.add({name, fixed(seconds, 3), std::to_string(count), std::to_string(mesh.getNodeCount()),
                    std::to_string(mesh.getElementCount())});
    };
    // Merging runs first so the unwelded corners become shared nodes before the later passes. A
    // tolerance of 1e-7 is far below the shortest grid edge, about 2π/200 ≈ 0.031.
    run("ours: mergeCloseVertices (1e-7)", [&] { return repair.mergeCloseVertices(&mesh, 1e-7); });
    run("ours: removeDegenerateFaces", [&] { return repair.removeDegenerateFaces(&mesh, 0.0, 0.0); });
    run("ours: removeDuplicateFaces", [&] { return repair.removeDuplicateFaces(&mesh, 0.0); });
    run("ours: fixFaceOrientations", [&] { return repair.fixFaceOrientations(&mesh, true); });
    run("ours: fillHoles", [&] { return repair.fillHoles(&mesh, 0.0, false); });
    // Filled triangles come in ascending node order; orienting once more makes them agree.
    run("ours: fixFaceOrientations again", [&] { return repair.fixFaceOrientations(&mesh, true); });
    const Figures ours = measureMesh(mesh);

    // CGAL on the same soup.
    std::vector<Kernel::Point_3> points;
    for (const BrelmPoint3D& p : soup.points)
        points.emplace_back(p.getX(), p.getY(), p.getZ());
    std::vector<std::vector<size_t>> polygons = soupFaces;
    double peerTotal = 0.0;
    const size_t polygonsBefore = polygons.size();
    Clock::time_point start = Clock::now();
    // Edits points and polygons in place, so the removed count is taken from the polygon count
    // before and after.
    CGAL::Polygon_mesh_processing::repair_polygon_soup(points, polygons);
    double seconds = secondsSince(start);
    const size_t removed = polygonsBefore - polygons.size();
    peerTotal += seconds;
    passes.add({"CGAL: repair_polygon_soup", fixed(seconds, 3), std::to_string(removed) + " removed",
                std::to_string(points.size()), std::to_string(polygons.size())});
    start = Clock::now();
    // The false case is reported as "needed point copies", and the point count in that row shows
    // the effect.
    const bool oriented = CGAL::Polygon_mesh_processing::orient_polygon_soup(points, polygons);
    seconds = secondsSince(start);
    peerTotal += seconds;
    passes.add({"CGAL: orient_polygon_soup", fixed(seconds, 3), oriented ? "oriented" : "needed point copies",
                std::to_string(points.size()), std::to_string(polygons.size())});
    std::vector<BrelmPoint3D> peerPoints;
    for (const Kernel::Point_3& p : points)
        peerPoints.emplace_back(p.x(), p.y(), p.z());
    // The same measure is used for the CGAL result, so its figures compare directly with the soup
    // and with ours.
    const Figures peer = measure(peerPoints, polygons, peerPoints.size());
    passes.print();

    std::printf("\n");
    Table result({"result", "time (s)", "vs CGAL", "nodes", "faces", "worst triangle", "boundary edges",
                  "edges run one way twice"});
    // A negative time prints "-", and a ratio appears only for a positive peer time. The soup row
    // passes -1 for both, and the CGAL row compares with itself, showing 1.00x.
    const auto row = [&](const char* name, const Figures& f, double s, double peerSeconds) {
        result.add({name, s < 0 ? "-" : fixed(s, 3), peerSeconds > 0 ? ratio(s, peerSeconds) : "-",
                    std::to_string(f.nodes), std::to_string(f.faces), fixed(f.worst, 4),
                    std::to_string(f.boundaryEdges), std::to_string(f.sameWayEdges)});
    };
    row("soup", input, -1.0, -1.0);
    row("ours, all passes", ours, oursTotal, peerTotal);
    row("CGAL, repair and orient", peer, peerTotal, peerTotal);
    result.print();
    return 0;
}
