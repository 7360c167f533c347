/*
 * Puts shapes into an XCAF document for the surface command tests, changes or removes them there,
 * and measures shapes with OCCT. ShownShape adds a shape through ShapeLabelMgr inside
 * edit_test::Committed, then shows the label it finds for that shape. ShownLine is ShownShape for
 * one straight edge. ReplaceShape and RemoveLabel each put their single change between NewCommand
 * and CommitCommand, so each one is its own transaction. Area, Length, Distance, Count and IsValid
 * take const shapes and return a measure of them.
 */
#include "features/SurfaceTestSupport.h"

#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Wire.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <limits>

namespace surface_test {

TDF_Label ShownShape(const Handle(TDocStd_Document)& doc, const TopoDS_Shape& shape)
{
    const TDF_Label label = edit_test::Committed(doc, [&] {
        ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(doc, shape);
        // The label is looked up after AddNewShapeToDoc and inside the same lambda. The label this
        // returns is the one the caller gets back.
        return ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
    });
    edit_test::Show(label);
    return label;
}

TDF_Label ShownLine(const Handle(TDocStd_Document)& doc, const gp_Pnt& a, const gp_Pnt& b)
{
    return ShownShape(doc, BRepBuilderAPI_MakeEdge(a, b).Edge());
}

TopoDS_Shape Polygon(const std::vector<gp_Pnt>& points)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt& point : points)
        polygon.Add(point);
    // Close adds the edge from the last point back to the first. SquareWire therefore passes four
    // corners, not five.
    polygon.Close();
    return polygon.Wire();
}

TopoDS_Shape SquareWire(double x0, double y0, double size, double z)
{
    return Polygon({gp_Pnt(x0, y0, z), gp_Pnt(x0 + size, y0, z), gp_Pnt(x0 + size, y0 + size, z),
                    gp_Pnt(x0, y0 + size, z)});
}

void ReplaceShape(const Handle(TDocStd_Document)& doc, const TDF_Label& label, const TopoDS_Shape& shape)
{
    doc->NewCommand();
    // The label's current shape is looked up first, so UpdateShapeToDoc is given the old shape and
    // the new one.
    SarnTopGUIManager::GetInstance()->UpdateShapeToDoc(ShapeLabelMgr::GetInstance()->GetShapeByLabel(label), shape);
    doc->CommitCommand();
}

void RemoveLabel(const Handle(TDocStd_Document)& doc, const TDF_Label& label)
{
    doc->NewCommand();
    XCAFDoc_DocumentTool::ShapeTool(doc->Main())->RemoveShape(label, true);
    doc->CommitCommand();
}

TDF_Label NewestLabel()
{
    const std::vector<TDF_Label> labels = ShapeLabelMgr::GetInstance()->GetAllShapeLabes();
    // With no shape labels this is a null label, which callers can test with IsNull. Otherwise it
    // is the last entry of the manager's list.
    return labels.empty() ? TDF_Label() : labels.back();
}

double Area(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    // Mass of the surface properties is the summed face area. A shape with no faces, such as a
    // wire, gives 0.
    return props.Mass();
}

double Length(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::LinearProperties(shape, props);
    // Mass of the linear properties is the summed edge length. For example, SquareWire with size
    // 10 gives 4 × 10 = 40.
    return props.Mass();
}

double Distance(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    BRepExtrema_DistShapeShape distance(a, b);
    // A failed computation reads as infinitely far. A check such as EXPECT_LT(Distance(...), 1e-4)
    // then fails instead of comparing an unset value.
    if (!distance.IsDone())
        return std::numeric_limits<double>::infinity();
    return distance.Value();
}

int Count(const TopoDS_Shape& shape, int kind)
{
    int count = 0;
    // kind is cast to TopAbs_ShapeEnum. The explorer counts every occurrence, so a sub-shape
    // shared by two parents counts twice. A box gives 24 for TopAbs_EDGE, not 12.
    for (TopExp_Explorer it(shape, static_cast<TopAbs_ShapeEnum>(kind)); it.More(); it.Next())
        ++count;
    return count;
}

bool IsValid(const TopoDS_Shape& shape)
{
    // A null shape is refused before the analyzer runs. The second argument has BRepCheck_Analyzer
    // run its geometric checks as well as the topological ones.
    return !shape.IsNull() && BRepCheck_Analyzer(shape, Standard_True).IsValid();
}

} // namespace surface_test
