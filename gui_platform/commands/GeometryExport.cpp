/*
 * Writes shapes to files, one function per format, each returning whether the file was written and
 * leaving every message to the caller. Kernel failures, including signals turned into exceptions
 * by OCC_CATCH_SIGNALS, become a false or failed result. The two STEP writers hold the
 * process-wide STEP mutex through transfer and write; the other writers take no lock. STL and VTK
 * need triangles: STL meshes only shapes lacking them, VTK meshes every shape, and the mesh is
 * stored on the shapes' faces.
 */
#include "GeometryExport.h"

#include "StepExchangeLock.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <Interface_Static.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_StepModelType.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <StlAPI_Writer.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDataStd_Name.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataWriter.h>

#include <mutex>
#include <utility>

namespace ovra_export {

namespace {

// Meshing tolerances: 0.1 absolute chord deviation in model units and 0.5 rad angular deviation;
// smaller values give more triangles and larger STL and VTK files.
constexpr double kLinearDeflection = 0.1;
constexpr double kAngularDeflection = 0.5;

std::string Utf8(const QString& path)
{
    return path.toUtf8().toStdString();
}

// Null shapes are left out; an empty or all-null list gives an empty compound, which the STL and
// BREP writers still receive.
TopoDS_Compound MakeCompound(const std::vector<TopoDS_Shape>& shapes)
{
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    for (const TopoDS_Shape& shape : shapes)
        if (!shape.IsNull())
            builder.Add(compound, shape);
    return compound;
}

bool HasUntriangulatedFace(const TopoDS_Shape& shape)
{
    // True at the first face without a triangulation; a shape with no faces, a wire say, gives
    // false and is not meshed.
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        TopLoc_Location location;
        if (BRep_Tool::Triangulation(TopoDS::Face(faces.Current()), location).IsNull())
            return true;
    }
    return false;
}

void Mesh(const TopoDS_Shape& shape)
{
    // Absolute deflection (the first false) and no parallel meshing (the last false); the
    // temporary is discarded at once, its result staying on the faces.
    BRepMesh_IncrementalMesh(shape, kLinearDeflection, Standard_False, kAngularDeflection, Standard_False);
}

// Sets exchange parameters for one write and puts the earlier values back afterwards;
// parameters the library does not know are skipped.
class StaticParameterScope
{
public:
    void Set(const char* name, int value)
    {
        // A name the library lacks is not recorded, so the destructor restores only what was
        // changed.
        if (!Interface_Static::IsPresent(name))
            return;
        m_saved.emplace_back(name, Interface_Static::IVal(name));
        Interface_Static::SetIVal(name, value);
    }
    ~StaticParameterScope()
    {
        // Restoring newest first means a name set twice ends with its original value, the one
        // saved first.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            Interface_Static::SetIVal(it->first, it->second);
    }

private:
    // Names are held as pointers; the callers here pass string literals, which outlive the scope.
    std::vector<std::pair<const char*, int>> m_saved;
};

} // namespace

bool WriteStepDocument(const Handle(TDocStd_Document)& doc, const QString& path)
{
    // A null document returns false before the lock is taken.
    if (doc.IsNull())
        return false;
    // The lock is taken outside the try block, so the parameter scope inside it restores the
    // global exchange parameters before the lock is released.
    const std::lock_guard<std::mutex> lock(StepExchangeMutex());
    try {
        OCC_CATCH_SIGNALS
        STEPCAFControl_Writer writer;
        StaticParameterScope parameters;
        parameters.Set("write.step.assembly", 1);
        parameters.Set("write.step.manifold", 1);
        parameters.Set("write.precision.mode", 1);
        // A failed transfer writes nothing; the parameters are still restored on the way out.
        if (!writer.Transfer(doc, STEPControl_AsIs))
            return false;
        return writer.Write(Utf8(path).c_str()) == IFSelect_RetDone;
    } catch (const Standard_Failure&) {
        return false;
    }
}

StepShapesResult WriteStepShapes(const std::vector<TopoDS_Shape>& shapes, const QString& path,
                                 const std::vector<std::string>& names, int* writeStatus)
{
    if (writeStatus)
        *writeStatus = static_cast<int>(IFSelect_RetVoid);
    const std::lock_guard<std::mutex> lock(StepExchangeMutex());
    try {
        OCC_CATCH_SIGNALS
        Handle(TDocStd_Document) doc = new TDocStd_Document("MDTV-CAF");
        XCAFDoc_DocumentTool::Set(doc->Main(), Standard_False);
        const Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            if (shapes[i].IsNull())
                continue;
            const TDF_Label label = tool->AddShape(shapes[i], Standard_True, Standard_True);
            // Names match by index, so a skipped null shape still uses up its name: shapes {null,
            // s} with names {"a", "b"} name s "b".
            if (i < names.size() && !names[i].empty() && !label.IsNull())
                TDataStd_Name::Set(label, TCollection_ExtendedString(names[i].c_str(), Standard_True));
        }
        STEPCAFControl_Writer writer;
        if (!writer.Transfer(doc, STEPControl_AsIs))
            return StepShapesResult::TransferFailed;
        const IFSelect_ReturnStatus status = writer.Write(Utf8(path).c_str());
        if (writeStatus)
            *writeStatus = static_cast<int>(status);
        return status == IFSelect_RetDone ? StepShapesResult::Written : StepShapesResult::WriteFailed;
    } catch (const Standard_Failure&) {
        // An exception anywhere, transfer or write, is reported as TransferFailed.
        return StepShapesResult::TransferFailed;
    }
}

bool WriteIges(const std::vector<TopoDS_Shape>& shapes, const QString& path)
{
    try {
        OCC_CATCH_SIGNALS
        IGESControl_Controller::Init();
        // Millimetres and mode 0, the faces form the header describes.
        IGESControl_Writer writer("MM", 0);
        for (const TopoDS_Shape& shape : shapes)
            if (!shape.IsNull())
                writer.AddShape(shape);
        // The model is computed only after every shape has been added, and before the write.
        writer.ComputeModel();
        return writer.Write(Utf8(path).c_str(), Standard_False);
    } catch (const Standard_Failure&) {
        return false;
    }
}

bool WriteStl(const std::vector<TopoDS_Shape>& shapes, const QString& path)
{
    try {
        OCC_CATCH_SIGNALS
        for (const TopoDS_Shape& shape : shapes)
            if (!shape.IsNull() && HasUntriangulatedFace(shape))
                Mesh(shape);
        StlAPI_Writer writer;
        return writer.Write(MakeCompound(shapes), Utf8(path).c_str());
    } catch (const Standard_Failure&) {
        return false;
    }
}

bool WriteBrep(const std::vector<TopoDS_Shape>& shapes, const QString& path)
{
    try {
        OCC_CATCH_SIGNALS
        return BRepTools::Write(MakeCompound(shapes), Utf8(path).c_str(), Standard_True, Standard_False,
                                TopTools_FormatVersion_VERSION_3);
    } catch (const Standard_Failure&) {
        return false;
    }
}

bool WriteVtk(const std::vector<TopoDS_Shape>& shapes, const QString& path)
{
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> triangles;
    // Each face's nodes are appended to one point list; offset counts the points so far and turns
    // a face's 1-based node numbers into global 0-based ids. After a first face of 4 nodes, node 1
    // of the second face becomes 1 - 1 + 4 = 4.
    vtkIdType offset = 0;
    try {
        OCC_CATCH_SIGNALS
        for (const TopoDS_Shape& shape : shapes) {
            if (shape.IsNull())
                continue;
            // Every shape is meshed, even one already carrying triangles, unlike the STL writer.
            Mesh(shape);
            for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
                const TopoDS_Face& face = TopoDS::Face(faces.Current());
                TopLoc_Location location;
                const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(face, location);
                if (mesh.IsNull())
                    continue;
                // Nodes are in the face's local frame; the location moves them into place and is
                // skipped when it is the identity.
                const bool moved = !location.IsIdentity();
                const gp_Trsf placement = location.Transformation();
                for (int i = 1; i <= mesh->NbNodes(); ++i) {
                    gp_Pnt node = mesh->Node(i);
                    if (moved)
                        node.Transform(placement);
                    points->InsertNextPoint(node.X(), node.Y(), node.Z());
                }
                const bool reversed = face.Orientation() == TopAbs_REVERSED;
                for (int i = 1; i <= mesh->NbTriangles(); ++i) {
                    int a = 0;
                    int b = 0;
                    int c = 0;
                    mesh->Triangle(i).Get(a, b, c);
                    // Swapping two corners flips the winding: triangle (1, 2, 3) of a reversed
                    // face becomes (1, 3, 2), so its normal turns over.
                    if (reversed)
                        std::swap(b, c);
                    const vtkIdType ids[3] = {a - 1 + offset, b - 1 + offset, c - 1 + offset};
                    triangles->InsertNextCell(3, ids);
                }
                // Advanced after the face's triangles, which index from the offset the face
                // started at.
                offset += mesh->NbNodes();
            }
        }
    } catch (const Standard_Failure&) {
        // A kernel failure writes no file, even when some faces were already collected.
        return false;
    }
    vtkNew<vtkPolyData> polyData;
    polyData->SetPoints(points);
    polyData->SetPolys(triangles);
    vtkNew<vtkPolyDataWriter> writer;
    writer->SetFileName(Utf8(path).c_str());
    writer->SetInputData(polyData);
    // The VTK writer's Write returns 1 on success.
    return writer->Write() == 1;
}

} // namespace ovra_export
