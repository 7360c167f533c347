// Tetrahedral meshing of analytic solids through the generator's tetrahedral entry, beside
// TetGen's library and gmsh's HXT (one thread) meshing the surface triangles of the same
// solid. Every mesh is measured by the same code: tetrahedra per second, the smallest
// dihedral angle and the mean radius ratio (1 for the regular tetrahedron).
//
//   mesh_generator_bench [scale, default 1] [one case: box, cylinder or plate]
//
// The peers get the boundary of our tetrahedral mesh: a closed surface of the very
// triangles our volume step ended on (the face meshes of the analytic solids need not
// close up node to node where faces meet). Should ours fail, gmsh meshes the same shape's
// surface at the same size, and both peers take that. TetGen runs with pq1.414 and a volume bound chosen so that its count
// lands within 20% of ours; the timed run is the last one. Our time is the whole call
// (surface, volume, recovery and clean-up); the peers' time is their volume step alone.
//
// gmsh carries its own, different build of TetGen's classes for HXT's boundary recovery;
// linked beside TetGen's library, one would call into the other's code. So TetGen's library
// is opened here with its own symbols bound first and kept out of the global scope.

#include "../../../tests/mesh_engine/generator/GeneratorTestShapes.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshGenerator.h"
#include "BrelmMeshNode.h"

#ifdef OVRA_HAVE_TETGEN
#include <dlfcn.h>
#include <tetgen.h>
#endif
#ifdef OVRA_HAVE_GMSH
#include <gmsh.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The optimisation drivers on one of the generator's meshes (bench_generator_optimization.cpp).
void runOptimizationBenchmark(double scale);

namespace {

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Point {
    double x, y, z;
};

// A tetrahedral mesh as arrays, whoever made it.
struct TetMesh {
    std::vector<Point> points;
    std::vector<std::array<std::size_t, 4>> tets;
};

// A closed triangle surface as arrays.
struct Surface {
    std::vector<Point> points;
    std::vector<std::array<std::size_t, 3>> triangles;
    std::string source;
};

struct Figures {
    bool ok = false;
    std::size_t tets = 0;
    double seconds = 0.0;
    double smallestDihedral = 0.0;
    double meanRadiusRatio = 0.0;
    double volume = 0.0;
    std::string note;
};

Point sub(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point cross(const Point& a, const Point& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(const Point& a) { return std::sqrt(dot(a, a)); }

// Smallest dihedral angle (degrees), mean radius ratio and volume of a mesh.
void measure(const TetMesh& m, Figures& f)
{
    static const int faces[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
    static const int edges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    double smallest = 180.0, ratioSum = 0.0, volume = 0.0;
    for (const auto& t : m.tets) {
        const Point p[4] = {m.points[t[0]], m.points[t[1]], m.points[t[2]], m.points[t[3]]};
        const double v6 = std::fabs(dot(sub(p[1], p[0]), cross(sub(p[2], p[0]), sub(p[3], p[0]))));
        volume += v6 / 6.0;
        Point n[4];
        double area = 0.0;
        for (int k = 0; k < 4; ++k) {
            n[k] = cross(sub(p[faces[k][1]], p[faces[k][0]]), sub(p[faces[k][2]], p[faces[k][0]]));
            area += 0.5 * norm(n[k]);
        }
        // The dihedral angle at the edge shared by the faces opposite its two other corners.
        for (const auto& e : edges) {
            int other[2], c = 0;
            for (int k = 0; k < 4; ++k)
                if (k != e[0] && k != e[1])
                    other[c++] = k;
            const double a = norm(n[other[0]]), b = norm(n[other[1]]);
            if (a <= 0.0 || b <= 0.0) {
                smallest = 0.0;
                continue;
            }
            const double cosine = std::max(-1.0, std::min(1.0, -dot(n[other[0]], n[other[1]]) / (a * b)));
            smallest = std::min(smallest, std::acos(cosine) * 180.0 / M_PI);
        }
        // Radius ratio 3 r / R: r = 3 V / area; R from the circumcentre formula.
        const Point a = sub(p[1], p[0]), b = sub(p[2], p[0]), c = sub(p[3], p[0]);
        const Point num = {dot(a, a) * cross(b, c).x + dot(b, b) * cross(c, a).x + dot(c, c) * cross(a, b).x,
                           dot(a, a) * cross(b, c).y + dot(b, b) * cross(c, a).y + dot(c, c) * cross(a, b).y,
                           dot(a, a) * cross(b, c).z + dot(b, b) * cross(c, a).z + dot(c, c) * cross(a, b).z};
        const double R = v6 > 0.0 ? norm(num) / (2.0 * v6) : 0.0;
        const double r = area > 0.0 ? 0.5 * v6 / area : 0.0;
        ratioSum += R > 0.0 ? 3.0 * r / R : 0.0;
    }
    f.tets = m.tets.size();
    f.smallestDihedral = m.tets.empty() ? 0.0 : smallest;
    f.meanRadiusRatio = m.tets.empty() ? 0.0 : ratioSum / static_cast<double>(m.tets.size());
    f.volume = volume;
}

TetMesh fromBrelm(const BrelmMesh& mesh)
{
    TetMesh m;
    std::unordered_map<int, std::size_t> index;
    for (const BrelmMeshNode* n : mesh.getNodes()) {
        index[n->getId()] = m.points.size();
        const BrelmPoint3D p = n->getPosition();
        m.points.push_back({p.getX(), p.getY(), p.getZ()});
    }
    for (const BrelmMeshElement* e : mesh.getElements())
        if (e->getType() == TETRAHEDRON && e->getNodeCount() == 4)
            m.tets.push_back({index[e->getNodeIds()[0]], index[e->getNodeIds()[1]], index[e->getNodeIds()[2]],
                              index[e->getNodeIds()[3]]});
    return m;
}

// The boundary of our tetrahedral mesh (faces of one tetrahedron), outward: a closed
// surface made of the very triangles our volume step kept.
bool boundaryOf(const TetMesh& m, Surface& s)
{
    static const int faces[4][3] = {{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}};
    std::map<std::array<std::size_t, 3>, std::pair<int, std::array<std::size_t, 3>>> count;
    for (const auto& t : m.tets)
        for (const auto& f : faces) {
            std::array<std::size_t, 3> face = {t[f[0]], t[f[1]], t[f[2]]};
            std::array<std::size_t, 3> key = face;
            std::sort(key.begin(), key.end());
            auto& entry = count[key];
            ++entry.first;
            entry.second = face;
        }
    std::unordered_map<std::size_t, std::size_t> index;
    for (const auto& [key, entry] : count) {
        if (entry.first != 1)
            continue;
        std::array<std::size_t, 3> triangle;
        for (int k = 0; k < 3; ++k) {
            const std::size_t v = entry.second[static_cast<std::size_t>(k)];
            auto it = index.find(v);
            if (it == index.end()) {
                it = index.emplace(v, s.points.size()).first;
                s.points.push_back(m.points[v]);
            }
            triangle[static_cast<std::size_t>(k)] = it->second;
        }
        s.triangles.push_back(triangle);
    }
    s.source = "the boundary of our mesh";
    return !s.triangles.empty();
}

#ifdef OVRA_HAVE_GMSH
// The shape's surface meshed by gmsh at size h (its OpenCASCADE kernel).
bool gmshSurface(const std::function<void()>& shape, double h, Surface& s)
{
    gmsh::model::add("surface");
    shape();
    gmsh::model::occ::synchronize();
    gmsh::option::setNumber("Mesh.MeshSizeMin", h);
    gmsh::option::setNumber("Mesh.MeshSizeMax", h);
    gmsh::model::mesh::generate(2);
    std::vector<std::size_t> tags, elementTags, nodes;
    std::vector<double> coord, parametric;
    gmsh::model::mesh::getNodes(tags, coord, parametric, -1, -1, true, false);
    std::unordered_map<std::size_t, std::size_t> index;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        index[tags[i]] = s.points.size();
        s.points.push_back({coord[3 * i], coord[3 * i + 1], coord[3 * i + 2]});
    }
    gmsh::model::mesh::getElementsByType(2, elementTags, nodes);
    for (std::size_t i = 0; i + 2 < nodes.size(); i += 3)
        s.triangles.push_back({index[nodes[i]], index[nodes[i + 1]], index[nodes[i + 2]]});
    gmsh::model::remove();
    s.source = "gmsh's surface";
    return !s.triangles.empty();
}

Figures runHxtOnce(const Surface& s);

// gmsh reports its failures by throwing their text.
Figures runHxt(const Surface& s)
{
    try {
        return runHxtOnce(s);
    } catch (const std::string& text) {
        Figures f;
        f.note = "HXT: " + text;
        return f;
    } catch (...) {
        Figures f;
        f.note = "HXT failed";
        return f;
    }
}

Figures runHxtOnce(const Surface& s)
{
    Figures f;
    gmsh::model::add("hxt");
    const int surfaceTag = gmsh::model::addDiscreteEntity(2);
    std::vector<std::size_t> nodeTags(s.points.size());
    std::vector<double> coord;
    coord.reserve(3 * s.points.size());
    for (std::size_t i = 0; i < s.points.size(); ++i) {
        nodeTags[i] = i + 1;
        coord.insert(coord.end(), {s.points[i].x, s.points[i].y, s.points[i].z});
    }
    gmsh::model::mesh::addNodes(2, surfaceTag, nodeTags, coord);
    std::vector<std::size_t> elementTags(s.triangles.size()), triangleNodes;
    triangleNodes.reserve(3 * s.triangles.size());
    for (std::size_t i = 0; i < s.triangles.size(); ++i) {
        elementTags[i] = i + 1;
        for (std::size_t v : s.triangles[i])
            triangleNodes.push_back(v + 1);
    }
    gmsh::model::mesh::addElementsByType(surfaceTag, 2, elementTags, triangleNodes);
    const int loop = gmsh::model::geo::addSurfaceLoop({surfaceTag});
    gmsh::model::geo::addVolume({loop});
    gmsh::model::geo::synchronize();
    gmsh::option::setNumber("Mesh.Algorithm3D", 10);
    gmsh::option::setNumber("General.NumThreads", 1);
    gmsh::option::setNumber("Mesh.MaxNumThreads3D", 1);
    const Clock::time_point start = Clock::now();
    gmsh::model::mesh::generate(3);
    f.seconds = secondsSince(start);
    // Fresh arrays: gmsh takes non-empty ones as preallocated for a slice of the work.
    std::vector<std::size_t> tags, tetTags, tets;
    std::vector<double> xyz, parametric;
    gmsh::model::mesh::getNodes(tags, xyz, parametric, -1, -1, true, false);
    TetMesh m;
    std::unordered_map<std::size_t, std::size_t> index;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        index[tags[i]] = m.points.size();
        m.points.push_back({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
    }
    gmsh::model::mesh::getElementsByType(4, tetTags, tets);
    for (std::size_t i = 0; i + 3 < tets.size(); i += 4)
        m.tets.push_back({index[tets[i]], index[tets[i + 1]], index[tets[i + 2]], index[tets[i + 3]]});
    gmsh::model::remove();
    measure(m, f);
    f.ok = !m.tets.empty();
    return f;
}
#endif

#ifdef OVRA_HAVE_TETGEN
using TetrahedralizeFunction = void (*)(char*, tetgenio*, tetgenio*, tetgenio*, tetgenio*);

TetrahedralizeFunction tetgenEntry()
{
    static TetrahedralizeFunction entry = [] {
        void* library = dlopen("libtet.so.1.5", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
        return library ? reinterpret_cast<TetrahedralizeFunction>(
                             dlsym(library, "_Z14tetrahedralizePcP8tetgenioS1_S1_S1_"))
                       : nullptr;
    }();
    return entry;
}

Figures runTetGen(const Surface& s, double maxVolume)
{
    Figures f;
    const TetrahedralizeFunction tetrahedralizeEntry = tetgenEntry();
    if (!tetrahedralizeEntry) {
        f.note = "TetGen's library could not be opened";
        return f;
    }
    tetgenio in, out;
    in.firstnumber = 0;
    in.numberofpoints = static_cast<int>(s.points.size());
    in.pointlist = new REAL[3 * s.points.size()];
    for (std::size_t i = 0; i < s.points.size(); ++i) {
        in.pointlist[3 * i] = s.points[i].x;
        in.pointlist[3 * i + 1] = s.points[i].y;
        in.pointlist[3 * i + 2] = s.points[i].z;
    }
    in.numberoffacets = static_cast<int>(s.triangles.size());
    in.facetlist = new tetgenio::facet[s.triangles.size()];
    for (std::size_t i = 0; i < s.triangles.size(); ++i) {
        tetgenio::facet& facet = in.facetlist[i];
        tetgenio::init(&facet);
        facet.numberofpolygons = 1;
        facet.polygonlist = new tetgenio::polygon[1];
        tetgenio::init(&facet.polygonlist[0]);
        facet.polygonlist[0].numberofvertices = 3;
        facet.polygonlist[0].vertexlist = new int[3];
        for (int k = 0; k < 3; ++k)
            facet.polygonlist[0].vertexlist[k] = static_cast<int>(s.triangles[i][static_cast<std::size_t>(k)]);
    }
    char switches[64];
    std::snprintf(switches, sizeof switches, "pq1.414a%.9gQ", maxVolume);
    const Clock::time_point start = Clock::now();
    try {
        tetrahedralizeEntry(switches, &in, &out, nullptr, nullptr);
    } catch (...) {
        f.note = "TetGen failed";
        return f;
    }
    f.seconds = secondsSince(start);
    TetMesh m;
    for (int i = 0; i < out.numberofpoints; ++i)
        m.points.push_back({out.pointlist[3 * i], out.pointlist[3 * i + 1], out.pointlist[3 * i + 2]});
    for (int i = 0; i < out.numberoftetrahedra; ++i) {
        const int* t = out.tetrahedronlist + 4 * i;
        m.tets.push_back({static_cast<std::size_t>(t[0]), static_cast<std::size_t>(t[1]),
                          static_cast<std::size_t>(t[2]), static_cast<std::size_t>(t[3])});
    }
    measure(m, f);
    f.ok = !m.tets.empty();
    return f;
}

// The volume bound is rescaled from each run's count until it lands within 20% of ours.
Figures runTetGenMatched(const Surface& s, double solidVolume, std::size_t target)
{
    double bound = 3.0 * solidVolume / static_cast<double>(std::max<std::size_t>(target, 1));
    Figures f;
    for (int attempt = 0; attempt < 5; ++attempt) {
        f = runTetGen(s, bound);
        if (!f.ok)
            return f;
        const double ratio = static_cast<double>(f.tets) / static_cast<double>(target);
        if (ratio > 0.8 && ratio < 1.2)
            break;
        bound *= ratio;
    }
    return f;
}
#endif

void row(const char* shape, const char* who, const Figures& f, const Figures* ours)
{
    if (!f.ok) {
        std::printf("%-9s %-10s failed %s\n", shape, who, f.note.c_str());
        return;
    }
    const double rate = f.tets / std::max(f.seconds, 1e-9);
    std::printf("%-9s %-10s %9zu tets %8.2f s %10.0f tets/s  min dihedral %6.2f deg  mean radius ratio %.3f  volume %.4f",
                shape, who, f.tets, f.seconds, rate, f.smallestDihedral, f.meanRadiusRatio, f.volume);
    if (ours && ours->ok) {
        const double ourRate = ours->tets / std::max(ours->seconds, 1e-9);
        std::printf("  ours/peer rate %.3f", ourRate / rate);
    }
    std::printf("\n");
    std::fflush(stdout);
}

struct Case {
    const char* name;
    std::unique_ptr<BrelmMeshGeomSolidInterface> solid;
    double volume;
    double h;
#ifdef OVRA_HAVE_GMSH
    std::function<void()> gmshShape;
#endif
};

} // namespace

int main(int argc, char** argv)
{
    const double scale = argc > 1 ? std::max(0.1, std::atof(argv[1])) : 1.0;
    const std::string only = argc > 2 ? argv[2] : "";
#ifdef OVRA_HAVE_GMSH
    gmsh::initialize();
    gmsh::option::setNumber("General.Terminal", 0);
#endif
    std::vector<Case> cases;
    cases.push_back({"box", std::make_unique<generator_test::BoxSolid>(0, 0, 0, 2, 1, 1), 2.0, 0.05 / scale
#ifdef OVRA_HAVE_GMSH
                     ,
                     [] { gmsh::model::occ::addBox(0, 0, 0, 2, 1, 1); }
#endif
    });
    cases.push_back({"cylinder", std::make_unique<generator_test::AnalyticCylinderSolid>(1.0, 2.0), 2.0 * M_PI, 0.06 / scale
#ifdef OVRA_HAVE_GMSH
                     ,
                     [] { gmsh::model::occ::addCylinder(0, 0, 0, 0, 0, 2, 1); }
#endif
    });
    cases.push_back({"plate", std::make_unique<generator_test::PlateWithHoleSolid>(4.0, 2.0, 0.5, 0.5),
                     4.0 * 2.0 * 0.5 - M_PI * 0.25 * 0.5, 0.035 / scale
#ifdef OVRA_HAVE_GMSH
                     ,
                     [] {
                         const int plate = gmsh::model::occ::addBox(0, 0, 0, 4, 2, 0.5);
                         const int hole = gmsh::model::occ::addCylinder(2, 1, -0.1, 0, 0, 0.7, 0.5);
                         std::vector<std::pair<int, int>> out;
                         std::vector<std::vector<std::pair<int, int>>> map;
                         gmsh::model::occ::cut({{3, plate}}, {{3, hole}}, out, map);
                     }
#endif
    });

    std::printf("Tetrahedral meshing, one thread; rates are tetrahedra per second of the timed step\n");
    for (Case& c : cases) {
        if (!only.empty() && only != c.name)
            continue;
        BrelmMeshParameters p;
        p.elementSize = c.h;
        p.minElementSize = c.h / 2.0;
        p.maxElementSize = 2.0 * c.h;
        p.octreeMaxDepth = 8;
        // Faces sampled to the element size rather than to at most 50 points a side.
        p.uvMaxSamplesPerDimension = 1000;
        // The default tolerance (0.1) is also the distance at which the faces' nodes are
        // welded, which would fold meshes finer than that onto themselves.
        p.tolerance = 1e-6;
        p.enableParallel = false;
        p.numThreads = 1;

        Figures ours;
        TetMesh ourMesh;
        {
            BrelmMeshGenerator generator;
            const Clock::time_point start = Clock::now();
            const BrelmMeshGenerationResult r = generator.generateTetrahedralMesh(c.solid.get(), p);
            ours.seconds = secondsSince(start);
            std::unique_ptr<BrelmMesh> mesh(r.mesh);
            if (r.status == 0 && mesh) {
                ourMesh = fromBrelm(*mesh);
                measure(ourMesh, ours);
                ours.ok = ours.tets > 0;
            }
            ours.note = r.message;
        }
        row(c.name, "ours", ours, nullptr);

        Surface surface;
        bool haveSurface = ours.ok && boundaryOf(ourMesh, surface);
#ifdef OVRA_HAVE_GMSH
        if (!haveSurface) {
            surface = Surface();
            try {
                haveSurface = gmshSurface(c.gmshShape, c.h, surface);
            } catch (const std::string& text) {
                std::printf("%-9s gmsh's surface failed: %s\n", c.name, text.c_str());
            }
        }
#endif
        if (!haveSurface) {
            std::printf("%-9s no closed surface for the peers\n", c.name);
            continue;
        }
        std::printf("%-9s peers mesh %s: %zu points, %zu triangles\n", c.name, surface.source.c_str(),
                    surface.points.size(), surface.triangles.size());
        std::fflush(stdout);
#ifdef OVRA_HAVE_TETGEN
        row(c.name, "TetGen", runTetGenMatched(surface, c.volume, ours.ok ? ours.tets : 200000), &ours);
#endif
#ifdef OVRA_HAVE_GMSH
        row(c.name, "HXT", runHxt(surface), &ours);
#endif
    }
    runOptimizationBenchmark(scale);
#ifdef OVRA_HAVE_GMSH
    gmsh::finalize();
#endif
    return 0;
}
