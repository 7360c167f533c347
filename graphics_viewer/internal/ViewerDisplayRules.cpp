/*
 * Turns a shown shape's document attributes into VTK actor properties. Visibility and display mode
 * are read from the label manager, falling back to a surface display when the shape has no TShape
 * or the read raises. Colours and transparency are mapped by fixed formulas. DocumentShapeOf maps
 * a TShape back to the document's shape, trying the entity map first.
 */
#include "ViewerDisplayRules.h"

#include "ShapeLabelMgr.h"
#include "ShapeMapEntityMgr.h"

#include <Standard_Failure.hxx>

#include <vtkActor.h>
#include <vtkMapper.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>

#include <algorithm>

namespace ovra_viewer {

std::string DisplayModeOrSurface(const TopoDS_Shape& shape)
{
    if (shape.TShape().IsNull())
        return "surface";
    try {
        return ShapeLabelMgr::GetInstance()->GetShapeDisplayMode(shape);
    } catch (const Standard_Failure&) {
        return "surface";
    }
}

bool IsEdgeActorVisible(const TopoDS_Shape& shape)
{
    // An invisible shape returns false before its display mode is read.
    if (shape.TShape().IsNull() || !ShapeLabelMgr::GetInstance()->GetShapeVisibilty(shape))
        return false;
    const std::string mode = DisplayModeOrSurface(shape);
    return mode == "wireframe" || mode == "surface";
}

void ApplyEdgeDisplayStyle(const TopoDS_Shape& shape, vtkActor* edgeActor)
{
    if (!edgeActor || !edgeActor->GetProperty())
        return;
    edgeActor->GetProperty()->SetOpacity(1.0);
    edgeActor->GetProperty()->SetLineWidth(DisplayModeOrSurface(shape) == "wireframe" ? 1.8f : 1.4f);
}

void EdgeColorOf(const double face[3], double edge[3])
{
    // For example, face 0.5 gives edge 0.53. Inputs in [0, 1] give edges in [0.12, 0.94], so the
    // clamp matters only for inputs outside that range.
    for (int i = 0; i < 3; ++i)
        edge[i] = std::clamp(face[i] * 0.82 + 0.12, 0.0, 1.0);
}

double OpacityOf(double transparency)
{
    return (transparency >= 0.0 && transparency <= 1.0) ? transparency : 1.0;
}

void ApplyRepresentation(vtkProperty* property, const std::string& mode)
{
    if (mode == "wireframe")
        property->SetRepresentationToWireframe();
    else if (mode == "points")
        property->SetRepresentationToPoints();
    else
        property->SetRepresentationToSurface();
}

bool IsHighlightYellow(const double color[3])
{
    return color[0] > 0.95 && color[1] > 0.95 && color[2] < 0.2;
}

long long PolygonCount(vtkActor* actor)
{
    vtkMapper* mapper = actor ? actor->GetMapper() : nullptr;
    auto* poly = mapper ? vtkPolyData::SafeDownCast(mapper->GetInput()) : nullptr;
    // -1 keeps "nothing drawn" apart from poly data that has zero polygons.
    return poly ? static_cast<long long>(poly->GetNumberOfPolys()) : -1;
}

TopoDS_Shape ShapeOnTShape(const Handle(TopoDS_TShape)& tshape)
{
    TopoDS_Shape shape;
    shape.TShape(tshape);
    return shape;
}

TopoDS_Shape DocumentShapeOf(const Handle(TopoDS_TShape)& tshape)
{
    TopoDS_Shape shape = ShapeMapEntityMgr::GetShapeByTshape(tshape);
    if (!shape.IsNull())
        return shape;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    // The label lookup uses a shape on the bare TShape, so the caller's location and orientation
    // play no part.
    const TDF_Label label = labels->GetShapeLabel(ShapeOnTShape(tshape));
    return label.IsNull() ? TopoDS_Shape() : labels->GetShapeByLabel(label);
}

} // namespace ovra_viewer
