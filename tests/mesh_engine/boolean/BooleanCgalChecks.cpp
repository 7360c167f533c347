/*
 * Turns a BrelmMesh into a CGAL surface mesh and measures it. cgalCheck builds one mesh and reads
 * closedness, self-intersection and volume. cgalBooleanVolume builds both inputs and measures the
 * volume of CGAL's corefinement result. Both go through toCgal, so a soup CGAL will not accept
 * shows up as built == false or as NaN. cgalSoupSelfIntersects skips the mesh build: it welds
 * nodes by exact position and tests every triangle pair with exact constructions.
 */
#include "BooleanCgalChecks.h"

#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

namespace boolean_test {

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<K::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

// Points are stored in node order, and each face's node ids are mapped through index, so a face
// naming an id with no node makes at() throw. Returns false, leaving out untouched, when CGAL's
// check finds the faces cannot form a polygon mesh.
bool toCgal(const BrelmMesh& mesh, Mesh& out)
{
    std::vector<K::Point_3> points;
    std::unordered_map<int, std::size_t> index;
    for (const BrelmMeshNode* n : mesh.getNodes()) {
        index[n->getId()] = points.size();
        const BrelmPoint3D p = n->getPosition();
        points.emplace_back(p.getX(), p.getY(), p.getZ());
    }
    std::vector<std::vector<std::size_t>> faces;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        std::vector<std::size_t> f;
        for (int id : e->getNodeIds())
            f.push_back(index.at(id));
        faces.push_back(f);
    }
    if (!PMP::is_polygon_soup_a_polygon_mesh(faces))
        return false;
    PMP::polygon_soup_to_polygon_mesh(points, faces, out);
    return true;
}

} // namespace

CgalVerdict cgalCheck(const BrelmMesh& mesh)
{
    CgalVerdict verdict;
    Mesh m;
    // An unbuildable mesh keeps the defaults: built false, closed false, selfIntersects true and
    // volume 0.
    if (!toCgal(mesh, m))
        return verdict;
    verdict.built = true;
    verdict.closed = CGAL::is_closed(m);
    verdict.selfIntersects = PMP::does_self_intersect(m);
    // Volume is only measured on a closed mesh; an open one keeps volume 0.
    if (verdict.closed)
        verdict.volume = CGAL::to_double(PMP::volume(m));
    return verdict;
}

double cgalBooleanVolume(const BrelmMesh& a, const BrelmMesh& b, BrelmMeshBooleanOperation op)
{
    Mesh ma, mb, out;
    // Either input failing to build gives NaN, as a failed corefinement does.
    if (!toCgal(a, ma) || !toCgal(b, mb))
        return std::numeric_limits<double>::quiet_NaN();
    bool ok = false;
    switch (op) {
    case BrelmMeshBooleanOperation::Union: ok = PMP::corefine_and_compute_union(ma, mb, out); break;
    case BrelmMeshBooleanOperation::Intersection: ok = PMP::corefine_and_compute_intersection(ma, mb, out); break;
    case BrelmMeshBooleanOperation::Subtraction: ok = PMP::corefine_and_compute_difference(ma, mb, out); break;
    // Any other operation value leaves ok false, so the result is NaN.
    default: break;
    }
    if (!ok)
        return std::numeric_limits<double>::quiet_NaN();
    // An empty result, such as the intersection of two disjoint boxes, reports 0 without calling
    // volume on a mesh with no faces.
    return out.number_of_faces() == 0 ? 0.0 : CGAL::to_double(PMP::volume(out));
}

bool cgalSoupSelfIntersects(const BrelmMesh& mesh)
{
    using EK = CGAL::Exact_predicates_exact_constructions_kernel;
    // Nodes at exactly equal coordinates get one point index, so two coincident nodes count as one
    // shared corner below.
    std::map<std::array<double, 3>, int> weld;
    std::vector<std::array<int, 3>> triangles;
    std::vector<EK::Point_3> points;
    std::unordered_map<int, int> ofNode;
    for (const BrelmMeshNode* n : mesh.getNodes()) {
        const BrelmPoint3D p = n->getPosition();
        auto inserted = weld.emplace(std::array<double, 3>{p.getX(), p.getY(), p.getZ()}, static_cast<int>(points.size()));
        if (inserted.second)
            points.emplace_back(p.getX(), p.getY(), p.getZ());
        ofNode[n->getId()] = inserted.first->second;
    }
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const auto& ids = e->getNodeIds();
        // Only the first three ids are read, so every element is taken as a triangle.
        triangles.push_back({ofNode.at(ids[0]), ofNode.at(ids[1]), ofNode.at(ids[2])});
    }
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const EK::Triangle_3 ti(points[triangles[i][0]], points[triangles[i][1]], points[triangles[i][2]]);
        for (std::size_t j = i + 1; j < triangles.size(); ++j) {
            // Counts corners the pair has in common after welding, which decides what their
            // meeting may legitimately be.
            int shared = 0;
            for (int a : triangles[i])
                for (int b : triangles[j])
                    shared += a == b;
            const EK::Triangle_3 tj(points[triangles[j][0]], points[triangles[j][1]], points[triangles[j][2]]);
            if (shared == 0) {
                if (CGAL::do_intersect(ti, tj))
                    return true;
                continue;
            }
            if (shared >= 3)
                return true; // the same triangle twice
            // Neighbours meet in their shared corner or side only: the intersection is that.
            const auto meet = CGAL::intersection(ti, tj);
            // No intersection object means nothing to judge for this pair.
            if (!meet)
                continue;
            // Triangles sharing one corner may meet only in that point. A segment or polygon, for
            // example from two coplanar triangles overlapping beyond the corner, counts as a
            // crossing.
            if (shared == 1 && !boost::get<EK::Point_3>(&*meet))
                return true;
            // Triangles sharing a side may meet only along it. A coplanar overlap that yields a
            // triangle or polygon counts as a crossing.
            if (shared == 2 && !boost::get<EK::Segment_3>(&*meet))
                return true;
        }
    }
    return false;
}

} // namespace boolean_test
