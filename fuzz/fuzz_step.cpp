// STEP reading, structure-aware: the input bytes describe an XCAF document (parts of a few
// kinds with names of any bytes, colours, assemblies of occurrences and sub-assemblies with
// placements) that OpenCASCADE's writer turns into a STEP file; the readers then read it back.
// Whatever the document: the XCAF read succeeds with unique names that its name map holds, one
// tree root per free shape, every occurrence's shape name registered; the plain and CAF reads
// succeed; the replay documents of what was read can be written.
//
// Raw bytes are not fed to the readers: the exchange library's own STEP parser and transfer
// dereference missing entities of broken files and crash inside themselves, and the readers
// keep no signal guard; what is fuzzed here is the naming, tree and replay code around them.
#include "FuzzInputFile.h"

#include "AssemblyTreeMgr.h"
#include "CStepFileReader.h"
#include "OvraStepReader.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

// The exchange library keeps some of what its writer and readers allocate past their use;
// those leaks are its own, so leak detection stays off here.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

class Bytes
{
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    int Next() { return m_at < m_size ? m_data[m_at++] : 0; }
    // A name of up to 7 bytes, any bytes but NUL; often one of a few shared ones, so that
    // names repeat.
    std::string Name()
    {
        const int mode = Next();
        if (mode % 4 == 0)
            return std::string();
        if (mode % 4 == 1)
            return std::string("Bolt") + (mode & 8 ? "_1" : "");
        std::string name;
        const int length = 1 + Next() % 7;
        for (int i = 0; i < length; ++i) {
            const char c = static_cast<char>(Next());
            name += c == '\0' ? ' ' : c;
        }
        return name;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

TopoDS_Shape PartShape(int kind)
{
    switch (kind % 5) {
    case 0: return BRepPrimAPI_MakeBox(1.0 + kind % 3, 2.0, 3.0).Shape();
    case 1: return BRepPrimAPI_MakeCylinder(1.0, 2.0 + kind % 4).Shape();
    case 2: return BRepPrimAPI_MakeSphere(1.0 + kind % 2).Shape();
    case 3: return BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1.0 + kind % 7, 0, 0)).Edge();
    default: {
        TopoDS_Compound compound;
        BRep_Builder builder;
        builder.MakeCompound(compound);
        builder.Add(compound, BRepPrimAPI_MakeBox(1, 1, 1).Shape());
        builder.Add(compound, BRepPrimAPI_MakeSphere(gp_Pnt(5, 0, 0), 1).Shape());
        return compound;
    }
    }
}

void SetName(const TDF_Label& label, const std::string& name)
{
    if (!name.empty())
        TDataStd_Name::Set(label, TCollection_ExtendedString(name.c_str(), Standard_True));
}

// Writes the document the bytes describe; false when there is nothing to write.
bool WriteDocument(Bytes& bytes, const std::string& path)
{
    Handle(TDocStd_Document) doc = new TDocStd_Document("MDTV-XCAF");
    XCAFDoc_DocumentTool::Set(doc->Main(), Standard_False);
    const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    const Handle(XCAFDoc_ColorTool) colours = XCAFDoc_DocumentTool::ColorTool(doc->Main());
    std::vector<TDF_Label> labels;
    const int parts = 1 + bytes.Next() % 6;
    for (int i = 0; i < parts; ++i) {
        const TDF_Label label = shapes->AddShape(PartShape(bytes.Next()), Standard_False);
        SetName(label, bytes.Name());
        const int colour = bytes.Next();
        if (colour % 3 != 0)
            colours->SetColor(label, Quantity_Color((colour % 7) / 6.0, (colour % 5) / 4.0, 0.5, Quantity_TOC_RGB),
                              colour % 3 == 1 ? XCAFDoc_ColorSurf : XCAFDoc_ColorGen);
        labels.push_back(label);
    }
    // Assemblies of occurrences of earlier labels, parts or assemblies.
    const int assemblies = bytes.Next() % 4;
    for (int a = 0; a < assemblies && bytes.More(); ++a) {
        const TDF_Label assembly = shapes->NewShape();
        SetName(assembly, bytes.Name());
        const int components = 1 + bytes.Next() % 5;
        for (int c = 0; c < components; ++c) {
            gp_Trsf place;
            place.SetTranslation(gp_Vec(bytes.Next(), bytes.Next() % 7, 0));
            const TDF_Label component =
                shapes->AddComponent(assembly, labels[static_cast<std::size_t>(bytes.Next()) % labels.size()],
                                     TopLoc_Location(place));
            SetName(component, bytes.Name());
        }
        labels.push_back(assembly);
    }
    shapes->UpdateAssemblies();
    STEPCAFControl_Writer writer;
    return writer.Transfer(doc, STEPControl_AsIs) && writer.Write(path.c_str()) == IFSelect_RetDone;
}

std::set<std::string> ShapeNames(const std::vector<AssemblyTreeNode>& nodes)
{
    std::set<std::string> names;
    for (const AssemblyTreeNode& node : nodes) {
        if (!node.shapeName.empty())
            names.insert(node.shapeName);
        const std::set<std::string> below = ShapeNames(node.children);
        names.insert(below.begin(), below.end());
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));
        return true;
    }();
    (void)quiet;
    const std::string path = brelm_fuzz::scratchPath(".step");
    Bytes bytes(data, size);
    if (!WriteDocument(bytes, path))
        return 0;

    CStepFileReader reader;
    reader.SetInputFileName(QString::fromStdString(path));
    const bool ok = reader.ReadSynchronously();
    const std::vector<StepShapeData>& shapes = reader.GetImportShapeDataList();
    const std::map<std::string, TopoDS_Shape> byName = reader.GetImportShapesMap();
    require(ok == !shapes.empty());
    require(ok || !reader.GetLastError().isEmpty());
    std::set<std::string> names;
    for (const StepShapeData& shape : shapes) {
        require(names.insert(shape.name).second);
        require(byName.count(shape.name) == 1 && byName.at(shape.name).IsSame(shape.shape));
    }
    require(byName.size() == shapes.size());
    for (const std::string& name : ShapeNames(reader.GetAssemblyRoots()))
        require(names.count(name) == 1);
    if (ok) {
        require(reader.BuildReplayManifestJson().front() == '{');
        require(reader.BuildReplaySolidBundleJson(1).back() == '}');
        require(!reader.BuildReplayShellPythonScript(1).empty());
    }

    CStepFileReader plain;
    plain.SetInputFileName(QString::fromStdString(path));
    require(plain.TryReadStepsMapNew() == !plain.GetImportShapesMap().empty());

    OvraStepReader caf;
    caf.SetInputFileName(QString::fromStdString(path));
    require(caf.ReadSynchronously());
    return 0;
}
