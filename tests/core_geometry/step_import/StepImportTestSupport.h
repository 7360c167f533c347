#pragma once
// What the STEP import tests share: STEP fixtures written by OpenCASCADE's writers from XCAF
// documents (named, coloured parts and assemblies) or plain shapes, into the case folder.

#include "AssemblyTreeMgr.h"
#include "CStepFileReader.h"
#include "OvraTestSupport.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_Writer.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDF_Label.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopLoc_Location.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace step_import_test {

inline TopoDS_Shape Box(double size = 10.0)
{
    return BRepPrimAPI_MakeBox(size, size, size).Shape();
}

inline TopoDS_Shape Cylinder()
{
    return BRepPrimAPI_MakeCylinder(3.0, 8.0).Shape();
}

inline TopLoc_Location Translation(double x, double y, double z)
{
    gp_Trsf trsf;
    trsf.SetTranslation(gp_Vec(x, y, z));
    return TopLoc_Location(trsf);
}

// An XCAF document of its own, not registered with the application.
class XcafFixture
{
public:
    XcafFixture() : m_doc(new TDocStd_Document("MDTV-XCAF"))
    {
        XCAFDoc_DocumentTool::Set(m_doc->Main(), Standard_False);
    }

    Handle(XCAFDoc_ShapeTool) Shapes() const { return XCAFDoc_DocumentTool::ShapeTool(m_doc->Main()); }
    Handle(XCAFDoc_ColorTool) Colours() const { return XCAFDoc_DocumentTool::ColorTool(m_doc->Main()); }

    // A free (or, with `makeAssembly`, assembly) label with the name (UTF-8; none when empty).
    TDF_Label Add(const TopoDS_Shape& shape, const std::string& name, bool makeAssembly = false)
    {
        const TDF_Label label = Shapes()->AddShape(shape, makeAssembly ? Standard_True : Standard_False);
        Name(label, name);
        return label;
    }

    TDF_Label NewAssembly(const std::string& name)
    {
        const TDF_Label label = Shapes()->NewShape();
        Name(label, name);
        return label;
    }

    TDF_Label AddComponent(const TDF_Label& assembly, const TDF_Label& part, const TopLoc_Location& location,
                           const std::string& name = std::string())
    {
        const TDF_Label component = Shapes()->AddComponent(assembly, part, location);
        Name(component, name);
        return component;
    }

    void Colour(const TDF_Label& label, double r, double g, double b, XCAFDoc_ColorType type = XCAFDoc_ColorSurf)
    {
        Colours()->SetColor(label, Quantity_Color(r, g, b, Quantity_TOC_RGB), type);
    }

    // Writes the document as STEP; false when the writer fails.
    bool Write(const std::string& path)
    {
        Shapes()->UpdateAssemblies();
        STEPCAFControl_Writer writer;
        writer.SetColorMode(Standard_True);
        writer.SetNameMode(Standard_True);
        if (!writer.Transfer(m_doc, STEPControl_AsIs))
            return false;
        return writer.Write(path.c_str()) == IFSelect_RetDone;
    }

private:
    static void Name(const TDF_Label& label, const std::string& name)
    {
        if (!name.empty())
            TDataStd_Name::Set(label, TCollection_ExtendedString(name.c_str(), Standard_True));
    }

    Handle(TDocStd_Document) m_doc;
};

// A STEP file of plain shapes, one root each.
inline bool WritePlainStep(const std::vector<TopoDS_Shape>& shapes, const std::string& path)
{
    STEPControl_Writer writer;
    for (const TopoDS_Shape& shape : shapes)
        if (writer.Transfer(shape, STEPControl_AsIs) != IFSelect_RetDone)
            return false;
    return writer.Write(path.c_str()) == IFSelect_RetDone;
}

// Reads the file synchronously with a new reader, and puts its assembly tree in the
// process-wide one as the import command does.
struct ReadResult
{
    bool ok = false;
    QString error;
    std::vector<StepShapeData> shapes;
    std::map<std::string, TopoDS_Shape> byName;
};

inline ReadResult ReadFile(const std::string& path)
{
    CStepFileReader reader;
    reader.SetInputFileName(QString::fromStdString(path));
    ReadResult result;
    result.ok = reader.ReadSynchronously();
    result.error = reader.GetLastError();
    result.shapes = reader.GetImportShapeDataList();
    result.byName = reader.GetImportShapesMap();
    reader.PublishAssemblyTree();
    return result;
}

inline std::vector<std::string> NamesOf(const std::vector<StepShapeData>& shapes)
{
    std::vector<std::string> names;
    for (const StepShapeData& data : shapes)
        names.push_back(data.name);
    return names;
}

// The path of a file kept in tests/data.
inline std::string DataFile(const std::string& name)
{
    return std::string(OVRA_TEST_DATA_DIR) + "/" + name;
}

} // namespace step_import_test
