#pragma once
// What the sweep and two-rail sweep tests share: any shape shown in the document, and the
// profiles and paths they sweep.

#include "features/FeatureTestSupport.h"

#include "ShapeLabelMgr.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

namespace sweep_test {

// The shape put into the document in a transaction of its own and shown.
inline TDF_Label Shown(const Handle(TDocStd_Document)& doc, const TopoDS_Shape& shape)
{
    const TDF_Label label = edit_test::Committed(doc, [&] {
        ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(doc, shape);
        return ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
    });
    edit_test::Show(label);
    return label;
}

inline TopoDS_Edge Segment(const gp_Pnt& a, const gp_Pnt& b)
{
    return BRepBuilderAPI_MakeEdge(a, b).Edge();
}

inline TopoDS_Wire CircleWire(const gp_Pnt& centre, const gp_Dir& normal, double radius)
{
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(centre, normal), radius))).Wire();
}

// The disc of the radius in the XY plane about the origin.
inline TopoDS_Face Disc(double radius)
{
    return BRepBuilderAPI_MakeFace(CircleWire(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), radius)).Face();
}

// The rectangle [0, a] x [0, b] at height z.
inline TopoDS_Wire RectangleWire(double a, double b, double z = 0.0)
{
    return BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, z), gp_Pnt(a, 0, z), gp_Pnt(a, b, z), gp_Pnt(0, b, z), true).Wire();
}

} // namespace sweep_test
