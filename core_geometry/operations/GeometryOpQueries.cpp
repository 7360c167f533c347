/*
 * Answers questions about existing shapes: a face's vertex count, area and boundary centre,
 * whether two faces match by those measures, and how many triangles a shape's stored meshes hold,
 * and also writes shapes as IGES files. IsSameFace builds on GetFaceGeometry, and both
 * SaveShapeToIgsFile members share WriteIges.
 */
#include "GeometryTool.h"
#include "OvraGeometryOp.h"

#include "OvraDebugLogFile.h"

#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Curve.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_XYZ.hxx>

#include <cmath>

namespace {

bool HasTriangulation(const TopoDS_Face& face)
{
    TopLoc_Location location;
    // Poly_MeshPurpose_NONE asks for the face's active triangulation, whatever it was made for.
    return !BRep_Tool::Triangulation(face, location, Poly_MeshPurpose_NONE).IsNull();
}

bool WriteIges(const std::string& path, const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return false;
    // Registers the IGES controller, which the writer needs before it is built.
    IGESControl_Controller::Init();
    // Mode 0: faces, which every IGES reader takes, rather than B-rep solids.
    IGESControl_Writer writer("MM", 0);
    const bool added = writer.AddShape(shape);
    writer.ComputeModel();
    const bool written = writer.Write(path.c_str());
    // True only when the shape was added and the file written; the model is computed even when
    // adding failed.
    return added && written;
}

} // namespace

void OvraGeometryOp::GetFaceGeometry(const TopoDS_Face& face, int& vertexCount, gp_Pnt& centre, double& area)
{
    int count = 0;
    gp_XYZ sum(0.0, 0.0, 0.0);
    // The explorer visits a vertex once per edge that uses it, so on a square face vertexCount is
    // 8, not 4.
    for (TopExp_Explorer it(face, TopAbs_VERTEX); it.More(); it.Next()) {
        const TopoDS_Vertex& vertex = TopoDS::Vertex(it.Current());
        if (vertex.IsNull())
            continue;
        ++count;
        sum += BRep_Tool::Pnt(vertex).XYZ();
    }
    vertexCount = count;

    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props, Standard_False, Standard_False);
    area = props.Mass();

    // The centre averages the vertex points together with the midpoint of each edge curve's
    // parameter range, so count keeps growing past vertexCount.
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        if (edge.IsNull())
            continue;
        ++count;
        Standard_Real first = 0.0;
        Standard_Real last = 0.0;
        Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
        if (!curve.IsNull())
            sum += curve->Value((first + last) / 2.0).XYZ();
    }
    // A face without vertices and edges has no boundary to average: the origin stands in.
    centre = count > 0 ? gp_Pnt(sum / count) : gp_Pnt(0.0, 0.0, 0.0);
}

bool OvraGeometryOp::IsSameFace(const TopoDS_Face& a, const TopoDS_Face& b)
{
    if (a.IsNull() || b.IsNull())
        return false;
    int countA = 0;
    int countB = 0;
    gp_Pnt centreA;
    gp_Pnt centreB;
    double areaA = 0.0;
    double areaB = 0.0;
    GetFaceGeometry(a, countA, centreA, areaA);
    GetFaceGeometry(b, countB, centreB, areaB);
    // Faces match when their counts agree, their centres lie within 1e-6 and their areas differ by
    // less than 1e-6; this compares measurements, not the faces' identity.
    return countA == countB && centreA.Distance(centreB) <= 1e-6 && std::abs(areaA - areaB) < 1e-6;
}

int OvraGeometryOp::GetShapeTrianglesNum(const TopoDS_Shape& shape)
{
    // Only logged: the count below is taken from whatever meshes exist, and a face without one
    // adds nothing.
    bool everyFaceMeshed = true;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        if (!HasTriangulation(TopoDS::Face(it.Current()))) {
            everyFaceMeshed = false;
            break;
        }
    }
    OvraDebugLogFile::GetInstance()->dumpToFile(everyFaceMeshed
                                                    ? "Info: It is OK that no run BRepMesh_IncrementalMesh"
                                                    : "Error: It is not supposed to run BRepMesh_IncrementalMesh");

    int triangles = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation)& mesh =
            BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location, Poly_MeshPurpose_NONE);
        if (!mesh.IsNull())
            triangles += mesh->NbTriangles();
    }
    return triangles;
}

bool OvraGeometryOp::SaveShapeToIgsFile(const std::string& path, TopoDS_Shape shape)
{
    return WriteIges(path, shape);
}

bool GeometryTool::SaveShapeToIgsFile(const std::string& path, const TopoDS_Shape& shape)
{
    return WriteIges(path, shape);
}

bool OvraOCCShapeType::IsFaceType(const TopoDS_Shape& shape)
{
    return !shape.IsNull() && (shape.ShapeType() == TopAbs_SHELL || shape.ShapeType() == TopAbs_FACE);
}

bool OvraOCCShapeType::IsSolidType(const TopoDS_Shape& shape)
{
    return !shape.IsNull() && (shape.ShapeType() == TopAbs_SOLID || shape.ShapeType() == TopAbs_COMPSOLID);
}

bool OvraOCCShapeType::IsTopShape(const TopoDS_Shape& shape)
{
    // A compound counts as a top shape even when it holds only faces or edges.
    return IsSolidType(shape) || (!shape.IsNull() && shape.ShapeType() == TopAbs_COMPOUND);
}
