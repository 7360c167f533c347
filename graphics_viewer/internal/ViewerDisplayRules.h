#pragma once
// How a shown shape's document attributes become actor properties: display mode, edge
// visibility, edge style and colour, opacity, and the highlight colour test.

#include <Standard_Handle.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_TShape.hxx>

#include <string>

class vtkActor;
class vtkProperty;

namespace ovra_viewer {

// "surface" for a null TShape or when reading the mode fails; otherwise the document's text,
// even when empty.
std::string DisplayModeOrSurface(const TopoDS_Shape& shape);
// Edges show for a visible shape drawn as "wireframe" or "surface".
bool IsEdgeActorVisible(const TopoDS_Shape& shape);
// Opaque edges, 1.8 px in wireframe mode, else 1.4 px. Nothing for a null actor.
void ApplyEdgeDisplayStyle(const TopoDS_Shape& shape, vtkActor* edgeActor);
// Edge colour from the face colour: c * 0.82 + 0.12 per component, clamped to [0, 1].
void EdgeColorOf(const double face[3], double edge[3]);
// The transparency attribute as opacity; values outside [0, 1] give 1 (opaque).
double OpacityOf(double transparency);
// "wireframe" and "points" give their representation, anything else surface.
void ApplyRepresentation(vtkProperty* property, const std::string& mode);
// Highlight yellow: red and green above 0.95, blue below 0.2.
bool IsHighlightYellow(const double color[3]);
// Polygons of the poly data an actor's mapper draws; -1 when it draws none (no mapper, or an
// input that is not poly data).
long long PolygonCount(vtkActor* actor);
// A shape over the TShape alone (identity location, default orientation).
TopoDS_Shape ShapeOnTShape(const Handle(TopoDS_TShape)& tshape);
// The document's current shape of a TShape: through its entity, else through its label; a
// null shape when the document no longer holds it.
TopoDS_Shape DocumentShapeOf(const Handle(TopoDS_TShape)& tshape);

} // namespace ovra_viewer
