// A solid's boundary as one welded triangle surface: OpenCASCADE's mesher triangulates every
// face with edge discretisations the faces share, so the nodes of a shared edge meet again
// in each of its faces; they are welded on a grid at a millionth of the solid's size.
#include "BrelmOCCClosedSurface.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace brelmocc_internal {
namespace {

// Gives a readable name of the face's surface kind for failure messages. Kinds not listed here,
// and any Standard_Failure while reading the surface, give the plain word "surface".
const char* surfaceKind(const TopoDS_Face& face)
{
    try {
        const Handle(Geom_Surface) s = BRep_Tool::Surface(face);
        if (s.IsNull())
            return "face without a surface";
        switch (GeomAdaptor_Surface(s).GetType()) {
        case GeomAbs_Plane: return "plane";
        case GeomAbs_Cylinder: return "cylinder";
        case GeomAbs_Cone: return "cone";
        case GeomAbs_Sphere: return "sphere";
        case GeomAbs_Torus: return "torus";
        case GeomAbs_BezierSurface: return "Bezier surface";
        case GeomAbs_BSplineSurface: return "B-spline surface";
        case GeomAbs_SurfaceOfRevolution: return "surface of revolution";
        case GeomAbs_SurfaceOfExtrusion: return "surface of extrusion";
        case GeomAbs_OffsetSurface: return "offset surface";
        default: return "surface";
        }
    } catch (const Standard_Failure&) {
        return "surface";
    }
}

// Points within `tolerance` of each other become one, looked up in the 27 grid cells around.
class WeldGrid {
public:
    // The tolerance is both the weld radius and the edge of a grid cell; the caller keeps it at
    // least 1e-12, so cell() never divides by zero.
    explicit WeldGrid(double tolerance) : m_tolerance(tolerance) {}

    // Returns the id of the first stored point found within tolerance in the 27 cells around p;
    // otherwise p is appended to points and filed in its own cell. Since a cell is as wide as the
    // tolerance, any point close enough lies in a neighbouring cell: with tolerance 0.1, p.x =
    // 0.25 is in cell 2 and a stored 0.33 in cell 3 is found. The grid keeps indices into points,
    // so the same vector must be passed on every call. Welding is not transitive: p joins the
    // first match only.
    uint32_t add(const gp_Pnt& p, std::vector<std::array<double, 3>>& points)
    {
        const long long ix = cell(p.X()), iy = cell(p.Y()), iz = cell(p.Z());
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                for (long long dz = -1; dz <= 1; ++dz) {
                    // Different cells can hash to one key; the distance test below filters such
                    // strangers out, so a collision costs only time.
                    const auto range = m_cells.equal_range(key(ix + dx, iy + dy, iz + dz));
                    for (auto it = range.first; it != range.second; ++it) {
                        const auto& q = points[it->second];
                        const double ex = q[0] - p.X(), ey = q[1] - p.Y(), ez = q[2] - p.Z();
                        if (ex * ex + ey * ey + ez * ez <= m_tolerance * m_tolerance)
                            return it->second;
                    }
                }
        const uint32_t id = static_cast<uint32_t>(points.size());
        points.push_back({p.X(), p.Y(), p.Z()});
        m_cells.emplace(key(ix, iy, iz), id);
        return id;
    }

private:
    // floor, not truncation, so negative coordinates go to their own cell: -0.05 at tolerance 0.1
    // is cell -1, not 0.
    long long cell(double v) const { return static_cast<long long>(std::floor(v / m_tolerance)); }
    static uint64_t key(long long x, long long y, long long z)
    {
        // Negative cell indices wrap through the unsigned cast before they are mixed.
        return (static_cast<uint64_t>(x) * 73856093ULL) ^ (static_cast<uint64_t>(y) * 19349663ULL) ^
               (static_cast<uint64_t>(z) * 83492791ULL);
    }

    double m_tolerance;
    // A multimap, because one cell can hold several points (its diagonal is longer than the
    // tolerance) and different cells may share a key.
    std::unordered_multimap<uint64_t, uint32_t> m_cells;
};

} // namespace

// Faces go into an indexed map, so a face reached twice counts once; map index i is reported as
// "Face #i-1". With no faces the result is empty apart from faceCount 0.
ClosedSurface triangulateBoundary(const TopoDS_Shape& solid, double deflection, double angle)
{
    ClosedSurface out;
    TopTools_IndexedMapOfShape faces;
    for (TopExp_Explorer it(solid, TopAbs_FACE); it.More(); it.Next())
        faces.Add(it.Current());
    out.faceCount = faces.Extent();
    if (out.faceCount == 0)
        return out;

    Bnd_Box box;
    BRepBndLib::Add(solid, box);
    // A box without bounds falls back to a diagonal of 1, so the deflection cap and the weld
    // tolerance stay positive.
    const double diagonal = box.IsVoid() ? 1.0 : std::sqrt(box.SquareExtent());
    TopoDS_Shape copy;
    std::vector<std::string> failed(static_cast<std::size_t>(out.faceCount));
    try {
        // The topology is copied so that the triangulations land on the copy's faces; the
        // geometry is shared.
        copy = BRepBuilderAPI_Copy(solid, Standard_False, Standard_False).Shape();
        IMeshTools_Parameters parameters;
        // Small parts meshed at a size picked for big ones still keep their shape.
        parameters.Deflection = std::min(deflection, 1e-3 * diagonal);
        parameters.Angle = angle;
        parameters.InParallel = Standard_True;
        // The mesher does its work in its constructor and leaves the triangulations on the copy's
        // faces.
        BRepMesh_IncrementalMesh mesher(copy, parameters);
    } catch (const Standard_Failure& e) {
        // GetMessageString may return null. After a failure every face gets a message, and points,
        // triangles and edges stay empty.
        const std::string what = e.GetMessageString() ? e.GetMessageString() : "";
        for (int i = 1; i <= out.faceCount; ++i)
            out.faceFailures.push_back("Face #" + std::to_string(i - 1) + " was not meshed: OpenCASCADE's mesher failed (" +
                                       (what.empty() ? std::string("no message") : what) + ")");
        return out;
    }

    // Example: a diagonal of 10 gives a weld tolerance of 1e-6.
    WeldGrid grid(std::max(diagonal * 1e-7, 1e-12));
    TopTools_IndexedMapOfShape copyFaces;
    for (TopExp_Explorer it(copy, TopAbs_FACE); it.More(); it.Next())
        copyFaces.Add(it.Current());
    for (int i = 1; i <= copyFaces.Extent(); ++i) {
        const TopoDS_Face& face = TopoDS::Face(copyFaces(i));
        TopLoc_Location location;
        // Nodes are stored in the face's local frame; they are moved by its location before
        // welding, so nodes that a shared edge gives two faces meet at one place.
        const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(face, location);
        if (triangulation.IsNull() || triangulation->NbTriangles() == 0) {
            out.faceFailures.push_back("Face #" + std::to_string(i - 1) + " was not meshed: OpenCASCADE's mesher made no triangles on this " +
                                       surfaceKind(face) + " (its boundary may be open or lack curves on the surface)");
            continue;
        }
        const gp_Trsf transform = location.Transformation();
        // Triangulation nodes are numbered from 1, so slot 0 stays unused.
        std::vector<uint32_t> ids(static_cast<std::size_t>(triangulation->NbNodes()) + 1);
        for (int n = 1; n <= triangulation->NbNodes(); ++n)
            ids[static_cast<std::size_t>(n)] = grid.add(triangulation->Node(n).Transformed(transform), out.points);
        // Swapping two corners of a reversed face's triangles turns their normals to match the
        // face's orientation in the solid.
        const bool reversed = face.Orientation() == TopAbs_REVERSED;
        for (int t = 1; t <= triangulation->NbTriangles(); ++t) {
            int a, b, c;
            triangulation->Triangle(t).Get(a, b, c);
            std::array<uint32_t, 3> tri = {ids[static_cast<std::size_t>(a)], ids[static_cast<std::size_t>(b)],
                                           ids[static_cast<std::size_t>(c)]};
            // Triangles that the weld folds (at a cone's apex, along a degenerate edge) have
            // no area and are left out.
            if (tri[0] == tri[1] || tri[1] == tri[2] || tri[0] == tri[2])
                continue;
            if (reversed)
                std::swap(tri[1], tri[2]);
            out.triangles.push_back(tri);
        }
    }

    // Each edge once, as the polyline of its first face's triangulation.
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    // Each edge becomes one key even when two faces share it; its list holds the faces that use
    // it.
    TopExp::MapShapesAndAncestors(copy, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    for (int e = 1; e <= edgeFaces.Extent(); ++e) {
        const TopoDS_Edge& edge = TopoDS::Edge(edgeFaces.FindKey(e));
        if (BRep_Tool::Degenerated(edge) || edgeFaces(e).IsEmpty())
            continue;
        const TopoDS_Face& face = TopoDS::Face(edgeFaces(e).First());
        // Seams, closed on their own face, are left out.
        if (BRep_Tool::IsClosed(edge, face))
            continue;
        TopLoc_Location location;
        const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(face, location);
        if (triangulation.IsNull())
            continue;
        // The polygon lists indices of the face triangulation's nodes along the edge.
        const Handle(Poly_PolygonOnTriangulation) polygon =
            BRep_Tool::PolygonOnTriangulation(edge, triangulation, location);
        if (polygon.IsNull() || polygon->NbNodes() < 2)
            continue;
        const gp_Trsf transform = location.Transformation();
        std::vector<std::array<double, 3>> line;
        line.reserve(static_cast<std::size_t>(polygon->NbNodes()));
        for (int k = 1; k <= polygon->NbNodes(); ++k) {
            // Going through the grid again returns the ids the surface nodes were welded to, so
            // polyline vertices coincide exactly with surface points. Exact comparison is enough
            // to drop repeats, since equal ids give identical coordinates.
            const uint32_t id = grid.add(triangulation->Node(polygon->Node(k)).Transformed(transform), out.points);
            if (line.empty() || line.back() != out.points[id])
                line.push_back(out.points[id]);
        }
        // An edge whose nodes all weld into one point is dropped.
        if (line.size() >= 2)
            out.edges.push_back(std::move(line));
    }
    return out;
}

} // namespace brelmocc_internal
