/*
 * Converts an OpenCASCADE shape into VTK poly data. Faces are meshed in place by BRepMesh, and
 * each face's stored triangulation is copied into flat coordinate and id vectors that become one
 * triangle poly data. Edges are sampled by quasi-uniform deflection into polylines of two-point
 * lines. The flat vectors are filled first and then copied into VTK arrays with one memcpy each.
 * EdgeDiscretisations samples each distinct edge once, however often the explorer meets it. The
 * edge deflection scales with edge length by a factor derived from a segment angle.
 */
#include "ShapeTessellation.h"

#include "OvraDebugSettings.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <IMeshTools_Parameters.hxx>
#include <NCollection_DataMap.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <vtkCellArray.h>
#include <vtkDoubleArray.h>
#include <vtkIdTypeArray.h>
#include <vtkPoints.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace ovra_viewer {

namespace {

// Reads the triangulations the mesher left on the faces; faces without one are skipped, and
// nothing is meshed here.
vtkSmartPointer<vtkPolyData> CollectTriangles(const TopoDS_Shape& shape)
{
    // Sizes first, so the flat arrays are allocated once.
    std::vector<std::pair<Handle(Poly_Triangulation), TopLoc_Location>> faces;
    std::size_t nodeCount = 0;
    std::size_t triangleCount = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        // Each face's location places its triangulation's nodes in model space.
        TopLoc_Location location;
        Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location);
        if (triangulation.IsNull())
            continue;
        nodeCount += static_cast<std::size_t>(triangulation->NbNodes());
        triangleCount += static_cast<std::size_t>(triangulation->NbTriangles());
        faces.emplace_back(triangulation, location);
    }
    std::vector<double> xyz;
    xyz.reserve(nodeCount * 3);
    std::vector<vtkIdType> ids;
    ids.reserve(triangleCount * 3);
    for (const auto& face : faces)
        AppendTriangulation(*face.first, face.second, xyz, ids);
    return MakeTrianglePolyData(xyz, ids);
}

// Builds three-component tuples from the flat vector; size / 3 sets the tuple count, and the
// memcpy relies on the array storing x, y and z contiguously.
vtkSmartPointer<vtkPoints> MakePoints(const std::vector<double>& xyz)
{
    auto coordinates = vtkSmartPointer<vtkDoubleArray>::New();
    coordinates->SetNumberOfComponents(3);
    coordinates->SetNumberOfTuples(static_cast<vtkIdType>(xyz.size() / 3));
    if (!xyz.empty())
        std::memcpy(coordinates->GetPointer(0), xyz.data(), xyz.size() * sizeof(double));
    auto points = vtkSmartPointer<vtkPoints>::New();
    points->SetData(coordinates);
    return points;
}

// Cells of a fixed size over the connectivity ids.
vtkSmartPointer<vtkCellArray> MakeCells(const std::vector<vtkIdType>& connectivity, vtkIdType cellSize)
{
    // For example, 6 ids with cellSize 3 give 2 cells and offsets 0, 3 and 6; cell i spans offsets
    // i to i + 1.
    const vtkIdType cellCount = static_cast<vtkIdType>(connectivity.size()) / cellSize;
    auto offsets = vtkSmartPointer<vtkIdTypeArray>::New();
    offsets->SetNumberOfValues(cellCount + 1);
    vtkIdType* o = offsets->GetPointer(0);
    for (vtkIdType i = 0; i <= cellCount; ++i)
        o[i] = i * cellSize;
    auto ids = vtkSmartPointer<vtkIdTypeArray>::New();
    ids->SetNumberOfValues(static_cast<vtkIdType>(connectivity.size()));
    if (!connectivity.empty())
        std::memcpy(ids->GetPointer(0), connectivity.data(), connectivity.size() * sizeof(vtkIdType));
    auto cells = vtkSmartPointer<vtkCellArray>::New();
    // VTK's offsets-plus-connectivity layout: each cell reads the ids between its offset and the
    // next one.
    cells->SetData(offsets, ids);
    return cells;
}

// The discretisation of every distinct edge (TShape and location; orientation does not change
// the points), kept as ranges of one flat point list.
class EdgeDiscretisations
{
public:
    explicit EdgeDiscretisations(double factor) : m_factor(factor) {}

    // The points of the edge, or an empty range when it cannot be discretised.
    std::pair<std::size_t, std::size_t> Points(const TopoDS_Edge& edge)
    {
        // The hasher keys on TShape and location, so the same edge met through both of its faces
        // hits the cache.
        if (const auto* range = m_ranges.Seek(edge))
            return *range;
        const std::size_t first = m_points.size();
        try {
            BRepAdaptor_Curve curve(edge);
            const double length = GCPnts_AbscissaPoint::Length(curve);
            // A failed sampling truncates back to first, so no partial points remain in the shared
            // list.
            if (!DiscretiseCurve(curve, EdgeDeflection(length, m_factor), m_points))
                m_points.resize(first);
        } catch (const Standard_Failure&) {
            m_points.resize(first);
        }
        std::pair<std::size_t, std::size_t> range(first, m_points.size() - first);
        // Fewer than two points make no segment. The range is still bound below with count 0, so a
        // failing edge is not retried.
        if (range.second < 2) {
            m_points.resize(first);
            range.second = 0;
        }
        m_ranges.Bind(edge, range);
        return range;
    }

    // A reference into m_points. A later Points call may reallocate the list, so the reference
    // must be used before that call.
    const gp_Pnt& At(std::size_t i) const { return m_points[i]; }

private:
    double m_factor;
    std::vector<gp_Pnt> m_points;
    NCollection_DataMap<TopoDS_Shape, std::pair<std::size_t, std::size_t>, TopTools_ShapeMapHasher> m_ranges;
};

} // namespace

double EdgeDeflectionFactor(double segmentAngleDegrees)
{
    // Worked example: 10 degrees gives (1 - 0.98481) / 6.28319, about 0.002418. A 100-unit edge
    // then gets a deflection of about 0.24.
    return (1.0 - std::cos(segmentAngleDegrees * M_PI / 180.0)) / (2.0 * M_PI);
}

double EdgeDeflection(double length, double factor)
{
    // Degenerate edges get a fixed 0.01, so the sampler never receives a zero deflection.
    return length > 1e-7 ? length * factor : 0.01;
}

void AppendTriangulation(const Poly_Triangulation& triangulation, const TopLoc_Location& location,
    std::vector<double>& xyz, std::vector<vtkIdType>& triangles)
{
    // Triangle node numbers start at 1, so subtracting one lines them up with xyz. For example,
    // with 4 points already in xyz the base is 3, and node 1 maps to id 4, the first new point.
    const vtkIdType base = static_cast<vtkIdType>(xyz.size() / 3) - 1; // nodes count from 1
    const bool located = !location.IsIdentity();
    const gp_Trsf placement = location.Transformation();
    const int nodes = triangulation.NbNodes();
    for (int i = 1; i <= nodes; ++i) {
        gp_Pnt p = triangulation.Node(i);
        if (located)
            p.Transform(placement);
        xyz.insert(xyz.end(), {p.X(), p.Y(), p.Z()});
    }
    const int count = triangulation.NbTriangles();
    for (int i = 1; i <= count; ++i) {
        int a = 0, b = 0, c = 0;
        triangulation.Triangle(i).Get(a, b, c);
        triangles.insert(triangles.end(), {base + a, base + b, base + c});
    }
}

void AppendPolyline(const gp_Pnt* points, std::size_t count, std::vector<double>& xyz, std::vector<vtkIdType>& segments)
{
    // Points are added, never shared with earlier polylines. For example, 3 points give segments
    // (first, first+1) and (first+1, first+2).
    const vtkIdType first = static_cast<vtkIdType>(xyz.size() / 3);
    for (std::size_t i = 0; i < count; ++i) {
        xyz.insert(xyz.end(), {points[i].X(), points[i].Y(), points[i].Z()});
        if (i > 0)
            segments.insert(segments.end(), {first + static_cast<vtkIdType>(i) - 1, first + static_cast<vtkIdType>(i)});
    }
}

bool DiscretiseCurve(const Adaptor3d_Curve& curve, double deflection, std::vector<gp_Pnt>& points)
{
    // GeomAbs_C1 sets the continuity the sampler splits the curve by.
    GCPnts_QuasiUniformDeflection sampler(curve, deflection, GeomAbs_C1);
    if (!sampler.IsDone())
        return false;
    const int count = sampler.NbPoints();
    // std::max keeps a negative count from wrapping to a huge reservation.
    points.reserve(points.size() + static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 1; i <= count; ++i)
        points.push_back(sampler.Value(i));
    return true;
}

vtkSmartPointer<vtkPolyData> MakeTrianglePolyData(const std::vector<double>& xyz, const std::vector<vtkIdType>& triangles)
{
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    poly->SetPoints(MakePoints(xyz));
    poly->SetPolys(MakeCells(triangles, 3));
    return poly;
}

vtkSmartPointer<vtkPolyData> MakeLinePolyData(const std::vector<double>& xyz, const std::vector<vtkIdType>& segments)
{
    auto poly = vtkSmartPointer<vtkPolyData>::New();
    poly->SetPoints(MakePoints(xyz));
    poly->SetLines(MakeCells(segments, 2));
    return poly;
}

// Relative deflection scales the tolerance with each edge's size. The -1 values leave the interior
// angle, interior deflection and minimum size for the mesher to derive from the boundary settings.
IMeshTools_Parameters DisplayMeshParameters(double angle, double deflection)
{
    IMeshTools_Parameters p;
    p.Angle = angle;
    p.Deflection = deflection;
    p.AngleInterior = -1.0;
    p.DeflectionInterior = -1.0;
    p.MinSize = -1.0;
    p.InParallel = Standard_True;
    p.Relative = Standard_True;
    p.InternalVerticesMode = Standard_True;
    p.ControlSurfaceDeflection = Standard_True;
    p.CleanModel = Standard_True;
    p.AdjustMinSize = Standard_False;
    p.ForceFaceDeflection = Standard_False;
    p.AllowQualityDecrease = Standard_False;
    return p;
}

vtkSmartPointer<vtkPolyData> ShapeToFacePolyData(const TopoDS_Shape& shape)
{
    const OvraDebugSettings& settings = OvraDebugSettings::GetInstance();
    if (!shape.IsNull()) {
        // Meshing happens in the constructor. The triangulations are stored on the shape's faces,
        // and the mesher object is dropped at the end of the block.
        BRepMesh_IncrementalMesh mesher(shape, DisplayMeshParameters(settings.MeshAngle(), settings.MeshDeflection()));
    }
    vtkSmartPointer<vtkPolyData> poly = CollectTriangles(shape);
    if (poly->GetNumberOfPolys() > 0)
        return poly;
    // Nothing came out (a shape of edges only, or faces the first settings could not mesh).
    if (!shape.IsNull()) {
        // The fallback uses a fixed 0.5 rad angle and 0.01 relative deflection, whatever the
        // settings say.
        BRepMesh_IncrementalMesh mesher(shape, DisplayMeshParameters(0.5, 0.01));
    }
    // If this pass also yields no triangles, the result is an empty poly data, not null.
    return CollectTriangles(shape);
}

vtkSmartPointer<vtkPolyData> ShapeToEdgePolyData(const TopoDS_Shape& shape)
{
    // The cache lives for one call only, so edges are sampled again for each shape converted.
    EdgeDiscretisations discretisations(EdgeDeflectionFactor(OvraDebugSettings::GetInstance().EdgeSegmentAngle()));
    std::vector<double> xyz;
    std::vector<vtkIdType> segments;
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
        const auto range = discretisations.Points(TopoDS::Edge(it.Current()));
        if (range.second == 0)
            continue;
        // The point range is copied into xyz right away, before the next Points call can move
        // m_points.
        AppendPolyline(&discretisations.At(range.first), range.second, xyz, segments);
    }
    return MakeLinePolyData(xyz, segments);
}

} // namespace ovra_viewer
