// The planar PSLG layer: the only source that sees the computational-geometry library.

#include "PlanarPslg.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_mesh_face_base_2.h>
#include <CGAL/Delaunay_mesh_size_criteria_2.h>
#include <CGAL/Delaunay_mesh_vertex_base_2.h>
#include <CGAL/Delaunay_mesher_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

#include <charconv>
#include <cmath>
#include <exception>
#include <list>
#include <stdexcept>
#include <unordered_map>

namespace brelm {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Delaunay_mesh_vertex_base_2<Kernel>;
using FaceBase = CGAL::Delaunay_mesh_face_base_2<Kernel>;
using Storage = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Storage, CGAL::Exact_predicates_tag>;
using Criteria = CGAL::Delaunay_mesh_size_criteria_2<Cdt>;
using Mesher = CGAL::Delaunay_mesher_2<Cdt, Criteria>;

// Triangulates a planar straight-line graph with CGAL and returns the result in the caller's index
// space. Mesher settings are written as a switch string by planarPslgSwitchText and read back by
// parsePslgSwitches. triangulatePlanarPslg inserts the points and loop segments into a constrained
// Delaunay triangulation, uses holeSeeds to exclude regions behind an even number of constraints,
// and refines the rest. Input points keep their indices, refinement points are appended, all
// points are lifted through the frame, and triangles are turned toward the frame normal and
// emitted 1-based; any exception becomes an error message.
constexpr double kPi = 3.14159265358979323846;

void setError(std::string* error, const std::string& message)
{
    if (error)
        *error = message;
}

// One point inside every region that lies behind an even number (>= 2) of constraint
// crossings from the unbounded face: the holes, whatever their shape.
std::list<Kernel::Point_2> holeSeeds(Cdt& cdt)
{
    // level holds, for each face reached, the number of constraints crossed to reach it from the
    // infinite face; regions are handled breadth-first, so the first level recorded is the
    // smallest.
    std::unordered_map<Cdt::Face_handle, int> level;
    std::list<Kernel::Point_2> seeds;
    std::vector<Cdt::Face_handle> border{cdt.infinite_face()};
    int current = 0;
    while (!border.empty()) {
        std::vector<Cdt::Face_handle> next;
        for (const Cdt::Face_handle& start : border) {
            // A face queued across a constraint may already have been reached at this level from
            // elsewhere; it is then skipped.
            if (level.count(start))
                continue;
            // Flood the region of `start` without crossing constraints.
            std::vector<Cdt::Face_handle> stack{start};
            level.emplace(start, current);
            bool seeded = false;
            while (!stack.empty()) {
                const Cdt::Face_handle face = stack.back();
                stack.pop_back();
                // Only the first finite face of each even region at level 2 or more gives a seed,
                // and its centroid lies strictly inside it; level 1 regions and level 3 regions
                // inside holes get no seed.
                if (!seeded && current >= 2 && current % 2 == 0 && !cdt.is_infinite(face)) {
                    const auto& a = face->vertex(0)->point();
                    const auto& b = face->vertex(1)->point();
                    const auto& c = face->vertex(2)->point();
                    seeds.emplace_back((a.x() + b.x() + c.x()) / 3.0, (a.y() + b.y() + c.y()) / 3.0);
                    seeded = true;
                }
                for (int k = 0; k < 3; ++k) {
                    const Cdt::Face_handle neighbour = face->neighbor(k);
                    if (level.count(neighbour))
                        continue;
                    // A constrained edge is not crossed now; the face beyond it starts a region at
                    // the next level.
                    if (cdt.is_constrained(Cdt::Edge(face, k))) {
                        next.push_back(neighbour);
                        continue;
                    }
                    level.emplace(neighbour, current);
                    stack.push_back(neighbour);
                }
            }
        }
        border.swap(next);
        ++current;
    }
    return seeds;
}

} // namespace

std::string planarPslgSwitchText(double targetLength)
{
    // The area bound is sqrt(3)/2 times the square of targetLength, floored at 1e-12; targetLength
    // 2 gives about 3.464.
    const double area = std::max(std::sqrt(3.0) * 0.5 * targetLength * targetLength, 1e-12);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, area, std::chars_format::general, 17);
    // The text turns on the planar graph, zero-based input, quiet mode, a 20 degree minimum angle
    // and the area bound, in the letters parsePslgSwitches reads.
    return "pzQq20a" + std::string(buffer, result.ptr);
}

bool parsePslgSwitches(const std::string& text, PslgSwitches& switches)
{
    switches = PslgSwitches();
    const char* at = text.data();
    const char* end = at + text.size();
    // Only text starting with a digit or '.' is read as a number, so a letter straight after 'q'
    // leaves minimumAngle at its default.
    const auto readNumber = [&](double& value) {
        if (at == end || !((*at >= '0' && *at <= '9') || *at == '.'))
            return false;
        const auto result = std::from_chars(at, end, value);
        if (result.ec != std::errc())
            return false;
        at = result.ptr;
        return true;
    };
    while (at != end) {
        const char c = *at++;
        switch (c) {
        case 'p': switches.planarGraph = true; break;
        case 'z': switches.zeroBased = true; break;
        case 'Q': switches.quiet = true; break;
        case 'q':
            // A missing number after 'q' is tolerated, while one after 'a' fails the whole parse;
            // any unknown letter fails too.
            switches.quality = true;
            readNumber(switches.minimumAngle);
            break;
        case 'a':
            if (!readNumber(switches.maximumArea))
                return false;
            switches.areaBound = true;
            break;
        default: return false;
        }
    }
    return true;
}

// Reports a status as an exception, e.g. status 3 gives the message triexit(3).
void triexit(int status) { throw std::runtime_error("triexit(" + std::to_string(status) + ")"); }

bool triangulatePlanarPslg(const std::vector<BrelmPoint2D>& points,
                           const std::vector<std::vector<std::int32_t>>& segmentLoops,
                           const std::vector<PlanarPolygon>& polygons, const PlanarFrame& frame, double targetLength,
                           std::vector<BrelmPoint2D>& points2DOut, std::vector<BrelmPoint3D>& points3DOut,
                           std::vector<std::array<std::int32_t, 3>>& trianglesOut, std::string* error)
{
    points2DOut.clear();
    points3DOut.clear();
    trianglesOut.clear();
    // Outputs are cleared first; at least two polygons and a positive, non-NaN target length are
    // required.
    if (points.empty() || segmentLoops.empty() || polygons.size() < 2 || !(targetLength > 0.0))
        return false;

    PslgSwitches switches;
    if (!parsePslgSwitches(planarPslgSwitchText(targetLength), switches)) {
        setError(error, "triangle PSLG: invalid switches");
        return false;
    }
    // The input indices are ours from zero; only the driver's output is 1-based.
    const int base = switches.zeroBased ? 0 : 1;
    try {
        Cdt cdt;
        std::vector<Cdt::Vertex_handle> handles;
        handles.reserve(points.size());
        for (const BrelmPoint2D& p : points)
            handles.push_back(cdt.insert(Kernel::Point_2(p.getX(), p.getY())));
        if (switches.planarGraph) {
            for (const auto& loop : segmentLoops) {
                const size_t n = loop.size();
                for (size_t i = 0; i < n; ++i) {
                    // With the generated switches base is 0, so loop entry 5 names handles[5];
                    // with 1-based input it would name handles[4].
                    const int a = loop[i] - base;
                    const int b = loop[(i + 1) % n] - base;
                    // Out-of-range indices and segments whose two ends merged into one vertex are
                    // skipped rather than constrained.
                    if (a < 0 || b < 0 || static_cast<size_t>(a) >= handles.size() ||
                        static_cast<size_t>(b) >= handles.size() || handles[static_cast<size_t>(a)] == handles[static_cast<size_t>(b)])
                        continue;
                    cdt.insert_constraint(handles[static_cast<size_t>(a)], handles[static_cast<size_t>(b)]);
                }
            }
        }

        const std::list<Kernel::Point_2> seeds = holeSeeds(cdt);
        // CGAL's shape bound is the squared sine of the minimum angle, about 0.117 for 20 degrees;
        // the size bound is the side of an equilateral triangle of the given area, about 2.83 for
        // area 3.464.
        const double sine = std::sin((switches.quality ? switches.minimumAngle : 0.0) * kPi / 180.0);
        const double shapeBound = switches.quality ? sine * sine : 0.0;
        const double sizeBound =
            switches.areaBound ? std::sqrt(4.0 * switches.maximumArea / std::sqrt(3.0)) : 0.0;
        Mesher mesher(cdt, Criteria(shapeBound, sizeBound));
        // With false, the seeded components are left out of the mesh domain, so faces in holes are
        // neither refined nor output.
        mesher.set_seeds(seeds.begin(), seeds.end(), false);
        mesher.refine_mesh();

        std::unordered_map<Cdt::Vertex_handle, std::int32_t> indexOf;
        indexOf.reserve(cdt.number_of_vertices() * 2 + 1);
        // Each input point keeps its own index even when duplicates share a handle: points2DOut
        // gets one entry per input, and emplace keeps the first index for a handle.
        for (size_t i = 0; i < handles.size(); ++i) {
            indexOf.emplace(handles[i], static_cast<std::int32_t>(i));
            points2DOut.push_back(points[i]);
        }
        // Vertices created by refinement get the next free indices, after all input points.
        for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v) {
            const Cdt::Vertex_handle handle = v;
            if (indexOf.emplace(handle, static_cast<std::int32_t>(points2DOut.size())).second)
                points2DOut.emplace_back(v->point().x(), v->point().y());
        }
        if (points2DOut.empty() || cdt.number_of_faces() == 0) {
            points2DOut.clear();
            setError(error, "triangle PSLG: triangulate returned empty output");
            return false;
        }
        points3DOut.reserve(points2DOut.size());
        for (const BrelmPoint2D& p : points2DOut)
            points3DOut.push_back(liftFromPlanarFrame(p, frame));

        for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
            if (!f->is_in_domain())
                continue;
            std::array<std::int32_t, 3> t{};
            for (int k = 0; k < 3; ++k)
                t[static_cast<size_t>(k)] = indexOf.at(f->vertex(k));
            const BrelmPoint3D& a = points3DOut[static_cast<size_t>(t[0])];
            const BrelmVector3D n = BrelmVector3D(a, points3DOut[static_cast<size_t>(t[1])])
                                        .cross(BrelmVector3D(a, points3DOut[static_cast<size_t>(t[2])]));
            // Triangles whose 3D normal points against frame.normal are reversed; near-degenerate
            // ones with normal length below 1e-12 keep their order.
            if (std::sqrt(n.dot(n)) >= 1e-12 && n.dot(frame.normal) < 0.0)
                std::swap(t[1], t[2]);
            // Stored 1-based: each index is one more than its position in points2DOut and
            // points3DOut.
            trianglesOut.push_back({t[0] + 1, t[1] + 1, t[2] + 1});
        }
    } catch (const std::exception& failure) {
        points2DOut.clear();
        points3DOut.clear();
        trianglesOut.clear();
        setError(error, std::string("triangle PSLG: ") + failure.what());
        return false;
    }
    // Reached when every finite face lies outside the domain; points2DOut and points3DOut stay
    // filled in this case.
    if (trianglesOut.empty()) {
        setError(error, "triangle PSLG: output triangle list is empty after filtering");
        return false;
    }
    return true;
}

} // namespace brelm
