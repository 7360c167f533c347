#pragma once
// What the import, export and project tests share: a fresh XCAF document per case, simple
// solids, and a reader of a document's shapes.

#include "OCCDocument.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <QString>
#include <TDocStd_Document.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt.hxx>

#include <string>
#include <vector>

namespace io_test {

inline Handle(TDocStd_Document) FreshDocument()
{
    OCCDocument().NewDoc();
    return ShapeDocMgr::GetInstance()->GetDoc();
}

inline TopoDS_Shape Box(double x = 0.0, double dx = 10.0, double dy = 5.0, double dz = 3.0)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, 0.0, 0.0), dx, dy, dz).Shape();
}

inline TopoDS_Shape Cylinder(double x = 30.0)
{
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 0.0, 0.0), gp::DZ()), 2.0, 6.0).Shape();
}

inline int Count(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    int n = 0;
    for (TopExp_Explorer it(shape, kind); it.More(); it.Next())
        ++n;
    return n;
}

inline std::vector<std::string> ShapeNames()
{
    std::vector<std::string> names;
    for (const TDF_Label& label : ShapeLabelMgr::GetInstance()->GetAllShapeLabes())
        names.push_back(ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(label));
    return names;
}

// Adds a shape in a transaction of its own, as a command would.
inline TopoDS_Shape AddToDocument(const TopoDS_Shape& shape)
{
    ShapeDocMgr::GetInstance()->StartTransaction();
    ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(ShapeDocMgr::GetInstance()->GetDoc(), shape);
    ShapeDocMgr::GetInstance()->EndTransaction();
    return shape;
}

} // namespace io_test
