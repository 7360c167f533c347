/*
 * Turns a single edge or face into a standalone VTK actor. An edge's 3D curve is sampled into
 * points and joined as a polyline; a face's triangulation, meshed when it has none, becomes
 * triangle poly data. ActorOn wraps either one in a fresh mapper and actor, and Open CASCADE
 * failures yield an empty pointer instead of an exception.
 */
#include "OvraOccEdgeFaceToVtk.h"

#include "ShapeTessellation.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopLoc_Location.hxx>

#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>

#include <vector>

namespace {

// Each actor gets a new mapper fed the poly data directly, so no two actors share a mapper.
vtkSmartPointer<vtkActor> ActorOn(vtkPolyData* poly)
{
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputData(poly);
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    return actor;
}

} // namespace

vtkSmartPointer<vtkActor> OvraOccEdgeFaceToVtk::TopoDS_EdgeToVTKActor(const TopoDS_Edge& edge, double deflection)
{
    std::vector<gp_Pnt> points;
    try {
        double first = 0.0;
        double last = 0.0;
        // The result is null for an edge with no 3D curve; first and last receive the curve's
        // parameter range.
        Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
        if (curve.IsNull() || first > last)
            return nullptr;
        GeomAdaptor_Curve adaptor(curve, first, last);
        if (!ovra_viewer::DiscretiseCurve(adaptor, deflection, points))
            return nullptr;
    } catch (const Standard_Failure&) {
        return nullptr;
    }
    std::vector<double> xyz;
    std::vector<vtkIdType> segments;
    ovra_viewer::AppendPolyline(points.data(), points.size(), xyz, segments);
    return ActorOn(ovra_viewer::MakeLinePolyData(xyz, segments));
}

vtkSmartPointer<vtkActor> OvraOccEdgeFaceToVtk::TopoDS_FaceToVTKActor(const TopoDS_Face& face, double deflection)
{
    TopLoc_Location location;
    Handle(Poly_Triangulation) triangulation;
    try {
        triangulation = BRep_Tool::Triangulation(face, location);
        if (triangulation.IsNull()) {
            // The constructor meshes at once and stores the triangulation on the face, so the face
            // is queried again; a face that still has none is caught by the null check below.
            BRepMesh_IncrementalMesh mesher(face, deflection, Standard_False, 0.5, Standard_False);
            triangulation = BRep_Tool::Triangulation(face, location);
        }
    } catch (const Standard_Failure&) {
        return nullptr;
    }
    if (triangulation.IsNull())
        return nullptr;

    std::vector<double> xyz;
    std::vector<vtkIdType> ids;
    ovra_viewer::AppendTriangulation(*triangulation, location, xyz, ids);
    vtkSmartPointer<vtkActor> actor = ActorOn(ovra_viewer::MakeTrianglePolyData(xyz, ids));
    actor->GetProperty()->SetColor(0.8, 0.8, 0.8);
    actor->GetProperty()->SetOpacity(1.0);
    actor->GetProperty()->SetRepresentationToSurface();
    return actor;
}
