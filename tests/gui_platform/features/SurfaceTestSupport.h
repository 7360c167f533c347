#pragma once
// What the surface command tests share beyond the feature fixture: edges, wires and faces
// committed and shown in the document, a shape replaced on its label in a transaction of its
// own, the label added last, areas and lengths, and the distance between two shapes.

#include "features/FeatureTestSupport.h"

#include <TDF_Label.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <vector>

namespace surface_test {

using command_test::ShapeCount;

// The shape committed as a new top-level shape and shown; its label.
TDF_Label ShownShape(const Handle(TDocStd_Document)& doc, const TopoDS_Shape& shape);
TDF_Label ShownLine(const Handle(TDocStd_Document)& doc, const gp_Pnt& a, const gp_Pnt& b);
// The closed polygon through the points.
TopoDS_Shape Polygon(const std::vector<gp_Pnt>& points);
// The square [x0, x0 + size] x [y0, y0 + size] at height z, as a closed wire.
TopoDS_Shape SquareWire(double x0, double y0, double size, double z);
// The shape put on the label in place of its current one, in a committed transaction.
void ReplaceShape(const Handle(TDocStd_Document)& doc, const TDF_Label& label, const TopoDS_Shape& shape);
// The label removed from the document in a committed transaction.
void RemoveLabel(const Handle(TDocStd_Document)& doc, const TDF_Label& label);
// The shape label added last.
TDF_Label NewestLabel();
double Area(const TopoDS_Shape& shape);
double Length(const TopoDS_Shape& shape);
// The smallest distance between the two shapes.
double Distance(const TopoDS_Shape& a, const TopoDS_Shape& b);
int Count(const TopoDS_Shape& shape, int kind);
bool IsValid(const TopoDS_Shape& shape);

} // namespace surface_test
