/*
 * Builds the known shapes the STEP replay tests use, writes them as STEP files into the test case
 * folder, and reads them back through a plain kernel reader or through CStepFileReader's replay
 * pipeline. It also measures shapes by volume, area and a two-sided sampled distance. FixtureShape
 * supplies the geometry that WriteFixture hands to WritePlain; the two-part fixture goes through
 * an XCAF document with named labels instead, and the text fixture is written as a plain file.
 * ShapeDistance runs DirectedDistance both ways, and each direction samples one shape with Sample
 * and measures those points against a compound of the other shape's faces. AddNamedShape puts a
 * shape into the document held by ShapeDocMgr between one NewCommand and CommitCommand.
 */
#include "ReplayFixtures.h"

#include "CStepFileReader.h"
#include "OvraTestSupport.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "StepReplayIR.h"

#include <QDir>
#include <QJsonDocument>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Ax1.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace replay_fixture {

namespace {

// The kernel's Booleans and fillets answer with a compound around their solid.
TopoDS_Shape FirstSolid(const TopoDS_Shape& shape)
{
    // The explorer also matches the shape itself, so a solid comes back as itself; a face or a
    // compound with no solid passes through unchanged.
    TopExp_Explorer it(shape, TopAbs_SOLID);
    return it.More() ? it.Current() : shape;
}

TopoDS_Shape SplinePrism()
{
    // A closed, wavy profile through twelve points, periodic so that it has no corner.
    const int count = 12;
    // The kernel array is indexed from 1, so the sample for i goes into slot i + 1.
    Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, count);
    for (int i = 0; i < count; ++i) {
        const double angle = 2.0 * M_PI * i / count;
        // Three lobes between radius 6.5 and 9.5: angle 0 gives 8 + 1.5 = 9.5, and angle pi/3
        // gives 8 + 1.5 * cos(pi) = 6.5.
        const double radius = 8.0 + 1.5 * std::cos(3.0 * angle);
        points->SetValue(i + 1, gp_Pnt(radius * std::cos(angle), radius * std::sin(angle), 0.0));
    }
    // Standard_True makes the interpolated curve periodic, so it closes back on the first point;
    // 1e-7 is the tolerance under which points count as coincident.
    GeomAPI_Interpolate interpolate(points, Standard_True, 1e-7);
    // Perform has to run before Curve() is read.
    interpolate.Perform();
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(interpolate.Curve()).Edge();
    const TopoDS_Wire wire = BRepBuilderAPI_MakeWire(edge).Wire();
    // The closed wire bounds a face in the XY plane through the origin.
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(gp_Pln(), wire).Face();
    // Sweeping the face 5 along +Z turns it into a solid.
    return BRepPrimAPI_MakePrism(face, gp_Vec(0.0, 0.0, 5.0)).Shape();
}

TopoDS_Shape FilletedBox()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(20.0, 20.0, 20.0).Shape();
    BRepFilletAPI_MakeFillet fillet(box);
    TopTools_IndexedMapOfShape edges;
    // The indexed map holds each of the box's 12 edges once, although an explorer would meet every
    // edge twice (once per adjacent face), so no edge is added to the fillet twice.
    TopExp::MapShapes(box, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i)
        fillet.Add(2.0, TopoDS::Edge(edges(i)));
    return FirstSolid(fillet.Shape());
}

// STEPControl_AsIs writes the shape as its own type; the function returns false if either the
// transfer or the write does not report IFSelect_RetDone.
bool WritePlain(const TopoDS_Shape& shape, const std::string& path)
{
    STEPControl_Writer writer;
    if (writer.Transfer(shape, STEPControl_AsIs) != IFSelect_RetDone)
        return false;
    return writer.Write(path.c_str()) == IFSelect_RetDone;
}

bool WriteTwoParts(const std::string& path)
{
    Handle(TDocStd_Document) doc;
    // A new XCAF document whose shape tool holds both parts as separate top-level labels.
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
    const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    const TopoDS_Shape first = BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape();
    // The second box starts at x = 20, past the first box's 10, so the two parts do not touch.
    const TopoDS_Shape second = BRepPrimAPI_MakeBox(gp_Pnt(20.0, 0.0, 0.0), 5.0, 5.0, 5.0).Shape();
    // Standard_False keeps each shape a plain part rather than expanding it into an assembly; the
    // name is set on the label that AddShape returns.
    TDataStd_Name::Set(shapes->AddShape(first, Standard_False), "PartA");
    TDataStd_Name::Set(shapes->AddShape(second, Standard_False), "PartB");
    STEPCAFControl_Writer writer;
    // Name mode makes the writer carry the label names PartA and PartB into the file.
    writer.SetNameMode(Standard_True);
    // Because of &&, Write is skipped when Transfer fails. The result is stored first so the
    // document can be closed on both paths.
    const bool written = writer.Transfer(doc, STEPControl_AsIs) && writer.Write(path.c_str()) == IFSelect_RetDone;
    XCAFApp_Application::GetApplication()->Close(doc);
    return written;
}

// Appends to points without clearing them, so any caller must pass a vector that is empty or meant
// to be extended.
void Sample(const TopoDS_Shape& shape, std::vector<gp_Pnt>& points)
{
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    // SquareExtent is the squared diagonal of the bounding box. For a 10 x 10 x 10 cube the
    // diagonal is sqrt(300) ≈ 17.32, so the mesh deflection is about 0.0173.
    const double diagonal = std::sqrt(box.SquareExtent());
    BRepMesh_IncrementalMesh mesh(shape, 1e-3 * diagonal);
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location);
        // A face left without a triangulation adds no mesh nodes; it is skipped rather than
        // failing the sample.
        if (triangulation.IsNull())
            continue;
        for (int i = 1; i <= triangulation->NbNodes(); ++i)
            points.push_back(triangulation->Node(i).Transformed(location.Transformation()));
    }
    TopTools_IndexedMapOfShape vertices;
    // Vertices are added as well, so every corner of the shape is among the sampled points.
    TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
    for (int i = 1; i <= vertices.Extent(); ++i)
        points.push_back(BRep_Tool::Pnt(TopoDS::Vertex(vertices(i))));
}

// The largest distance of a sample of `from` to the faces of `to` (not its solid, inside which
// every point would be at 0).
double DirectedDistance(const TopoDS_Shape& from, const TopoDS_Shape& to)
{
    BRep_Builder builder;
    TopoDS_Compound faces;
    // Only the faces of `to` go into this compound, which is the S2 side of every measurement.
    builder.MakeCompound(faces);
    for (TopExp_Explorer it(to, TopAbs_FACE); it.More(); it.Next())
        builder.Add(faces, it.Current());
    std::vector<gp_Pnt> points;
    Sample(from, points);
    BRepExtrema_DistShapeShape extrema;
    // The face side is loaded once; only the point side changes per sample.
    extrema.LoadS2(faces);
    double largest = 0.0;
    for (const gp_Pnt& point : points) {
        extrema.LoadS1(BRepBuilderAPI_MakeVertex(point).Vertex());
        // One failed measurement makes the whole distance HUGE_VAL, so a partial maximum never
        // passes as a result. An empty sample returns 0.
        if (!extrema.Perform() || !extrema.IsDone())
            return HUGE_VAL;
        // Value is the smallest distance from this point to any face. Example: a 10-cube against a
        // 10 x 10 x 10.5 box gives 0.5 at points of the taller top face, and at most 0.5 the other
        // way.
        largest = std::max(largest, extrema.Value());
    }
    return largest;
}

} // namespace

std::vector<Fixture> SolidFixtures()
{
    // Eight fixtures, each holding one solid; TwoParts, LoneFace and NotStep are left out.
    return {Fixture::Box,    Fixture::TurnedBox, Fixture::Cylinder,    Fixture::Sphere,
            Fixture::Torus,  Fixture::Plate,     Fixture::SplinePrism, Fixture::FilletedBox};
}

// The name doubles as the file stem in WriteFixture; "unknown" is reached only for a value outside
// the listed enumerators.
const char* FixtureName(Fixture fixture)
{
    switch (fixture) {
    case Fixture::Box: return "box";
    case Fixture::TurnedBox: return "turned_box";
    case Fixture::Cylinder: return "cylinder";
    case Fixture::Sphere: return "sphere";
    case Fixture::Torus: return "torus";
    case Fixture::Plate: return "plate";
    case Fixture::SplinePrism: return "spline_prism";
    case Fixture::FilletedBox: return "filleted_box";
    case Fixture::TwoParts: return "two_parts";
    case Fixture::LoneFace: return "lone_face";
    case Fixture::NotStep: return "not_step";
    }
    return "unknown";
}

TopoDS_Shape FixtureShape(Fixture fixture)
{
    switch (fixture) {
    case Fixture::Box: return BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape();
    case Fixture::TurnedBox: {
        gp_Trsf turn;
        // The axis passes through the origin along (1, 1, 1); gp_Dir normalises it. The angle is
        // 0.7 rad.
        turn.SetRotation(gp_Ax1(gp_Pnt(0.0, 0.0, 0.0), gp_Dir(1.0, 1.0, 1.0)), 0.7);
        // Standard_True copies the geometry instead of only placing a location on the box.
        return BRepBuilderAPI_Transform(BRepPrimAPI_MakeBox(10.0, 20.0, 30.0).Shape(), turn, Standard_True).Shape();
    }
    case Fixture::Cylinder: return BRepPrimAPI_MakeCylinder(5.0, 10.0).Shape();
    case Fixture::Sphere: return BRepPrimAPI_MakeSphere(7.0).Shape();
    case Fixture::Torus: return BRepPrimAPI_MakeTorus(10.0, 3.0).Shape();
    case Fixture::Plate: {
        const TopoDS_Shape plate = BRepPrimAPI_MakeBox(40.0, 30.0, 10.0).Shape();
        // The cylinder runs from z = -1 to z = 11, past both faces of the 10-thick plate at 0 and
        // 10, so the cut makes a through hole at (20, 15). The volume is 12000 - 25 * pi * 10 ≈
        // 11214.6.
        const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20.0, 15.0, -1.0), gp_Dir(0, 0, 1)), 5.0, 12.0).Shape();
        return FirstSolid(BRepAlgoAPI_Cut(plate, hole).Shape());
    }
    case Fixture::SplinePrism: return SplinePrism();
    case Fixture::FilletedBox: return FilletedBox();
    // A 10 x 5 rectangle in the XY plane, taken from the parameter ranges u 0..10 and v 0..5.
    case Fixture::LoneFace: return BRepBuilderAPI_MakeFace(gp_Pln(), 0.0, 10.0, 0.0, 5.0).Face();
    case Fixture::TwoParts:
    // These two fixtures have no single shape; they fall through to the null shape below.
    case Fixture::NotStep: break;
    }
    return TopoDS_Shape();
}

QString WriteFixture(Fixture fixture)
{
    // For example, Box becomes "<case folder>/box.step".
    const std::string path =
        QDir(QString::fromStdString(ovra_test::CaseFolder())).filePath(QString::fromLatin1(FixtureName(fixture)) + ".step").toStdString();
    bool written = false;
    if (fixture == Fixture::NotStep)
        written = ovra_test::WriteFile(path, "This is a parts list, not a STEP file.\n");
    else if (fixture == Fixture::TwoParts)
        written = WriteTwoParts(path);
    else
        written = WritePlain(FixtureShape(fixture), path);
    // An empty string tells the caller that nothing was written.
    return written ? QString::fromStdString(path) : QString();
}

TopoDS_Shape ReadPlainStep(const QString& path)
{
    STEPControl_Reader reader;
    if (reader.ReadFile(path.toStdString().c_str()) != IFSelect_RetDone)
        return TopoDS_Shape();
    // OneShape gives the single transferred root, or a compound when several roots are
    // transferred.
    reader.TransferRoots();
    return reader.OneShape();
}

QVariantMap SolidPayloadOfFile(const QString& path)
{
    CStepFileReader reader;
    reader.SetInputFileName(path);
    // An empty map means the read failed or the file does not hold exactly one solid; two_parts,
    // with two solids, lands here.
    if (!reader.ReadSynchronously())
        return QVariantMap();
    const Ovra::ReplayIRSummary summary = reader.BuildReplayIRSummary();
    if (summary.solids.size() != 1)
        return QVariantMap();
    const std::string json = reader.ExpandReplaySolidPayloadJson(summary.solids.front().id);
    // The expanded JSON is parsed into a map; text that does not parse yields an empty map.
    return QJsonDocument::fromJson(QByteArray::fromStdString(json)).toVariant().toMap();
}

QVariantList FacesOfPayload(const QVariantMap& payload)
{
    QVariantList faces;
    // Face lists are concatenated in shell order; a missing "shells" or "faces" key contributes
    // nothing.
    for (const QVariant& shell : payload.value(QStringLiteral("shells")).toList())
        faces.append(shell.toMap().value(QStringLiteral("faces")).toList());
    return faces;
}

double Volume(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    // The absolute value keeps a reversed solid, whose mass comes out negative, comparable with
    // its unreversed twin.
    return std::abs(props.Mass());
}

double Area(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    // The surface mass is the summed area of the shape's faces.
    return props.Mass();
}

double ShapeDistance(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    // Taking the larger direction makes the result symmetric. Example: a sphere of radius 3 inside
    // one of radius 7 gives 4 both ways, because each surface is 4 away from the other's faces.
    return std::max(DirectedDistance(a, b), DirectedDistance(b, a));
}

void AddNamedShape(const QString& name, const TopoDS_Shape& shape)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    // The add and the naming form one command, so both are committed together.
    doc->NewCommand();
    ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(doc, shape);
    ShapeLabelMgr::GetInstance()->SetShapeName(&shape, name.toStdString());
    doc->CommitCommand();
}

bool HasSolid(const TopoDS_Shape& shape)
{
    // The null check comes first; a null shape counts as having no solid.
    return !shape.IsNull() && TopExp_Explorer(shape, TopAbs_SOLID).More();
}

} // namespace replay_fixture
