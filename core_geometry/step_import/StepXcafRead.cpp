// The XCAF read: shapes with unique names and colours, and the assembly tree of the file.

#include "AssemblyTreeMgr.h"
#include "CStepFileReader.h"
#include "StepReadSupport.h"

#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <QFileInfo>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Controller.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDF_Tool.hxx>
#include <TDocStd_Document.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS_Iterator.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Trsf.hxx>

#include <climits>
#include <deque>
#include <unordered_map>
#include <utility>

using namespace ovra_step_import;

namespace {

struct ShapeIdentityHash
{
    // Hashes the shape's underlying TShape and location, ignoring orientation, to match IsSame
    // below, so two occurrences of one part at different placements are different keys.
    std::size_t operator()(const TopoDS_Shape& shape) const
    {
        return static_cast<std::size_t>(TopTools_ShapeMapHasher::HashCode(shape, INT_MAX));
    }
};

struct ShapeIdentityEqual
{
    bool operator()(const TopoDS_Shape& a, const TopoDS_Shape& b) const { return a.IsSame(b); }
};

struct Colour
{
    // Negative components together with a false found flag mean no colour; Register copies them
    // into StepShapeData as they stand.
    double r = -1.0;
    double g = -1.0;
    double b = -1.0;
    bool found = false;
};

// The label's tag path, such as 0:1:1:2, serves as the id of nodes and definitions.
std::string EntryOf(const TDF_Label& label)
{
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return entry.ToCString();
}

// The parameters the exchange library knows are set for the read; unknown ones (a code page
// of the XCAF layer in some versions) are skipped. The controller comes first, so that the
// parameters exist already on the first read of the process. Sub-shape names are switched
// once the file has loaded (LoadedCleanly).
void SetExchangeParameters()
{
    STEPCAFControl_Controller::Init();
    if (Interface_Static::IsPresent("read.step.codepage"))
        Interface_Static::SetCVal("read.step.codepage", "UTF8");
    if (Interface_Static::IsPresent("read.stepcaf.codepage"))
        Interface_Static::SetCVal("read.stepcaf.codepage", "UTF8");
}

AssemblyTransform PlacementOf(const TopoDS_Shape& shape)
{
    // Row-major 3x4 matrix: element row*4+col holds Value(row+1, col+1), so indices 3, 7 and 11
    // carry the translation; an identity location returns the default-constructed placement
    // untouched.
    AssemblyTransform placement;
    if (shape.Location().IsIdentity())
        return placement;
    const gp_Trsf trsf = shape.Location().Transformation();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            placement.matrix[static_cast<std::size_t>(row * 4 + col)] = trsf.Value(row + 1, col + 1);
    return placement;
}

// Registers the imported shapes under unique names and builds the assembly nodes; the names
// handed to the nodes are found by shape identity.
class XcafCollector
{
public:
    // Holds references to the base name, the name map and the data list, so it must not outlive
    // them; it appends to both containers and never clears them.
    XcafCollector(const Handle(XCAFDoc_ColorTool)& colours, const std::string& baseName,
                  std::map<std::string, TopoDS_Shape>& byName, std::vector<StepShapeData>& list)
        : m_colours(colours), m_baseName(baseName), m_byName(byName), m_list(list)
    {
    }

    void CollectLabel(const TDF_Label& label)
    {
        const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
        if (shape.IsNull())
            return;
        if (XCAFDoc_ShapeTool::IsAssembly(label)) {
            TDF_LabelSequence components;
            XCAFDoc_ShapeTool::GetComponents(label, components, Standard_False);
            for (const TDF_Label& component : components) {
                TDF_Label referred;
                // A component with no referred shape is collected as a label of its own.
                if (!XCAFDoc_ShapeTool::GetReferredShape(component, referred)) {
                    CollectLabel(component);
                    continue;
                }
                // The occurrence at its placement; a sub-assembly is registered whole.
                const TopoDS_Shape occurrence = XCAFDoc_ShapeTool::GetShape(component);
                // The placed occurrence is registered once, even when it refers to an assembly, so
                // the parts of that sub-assembly get no entries of their own.
                if (!occurrence.IsNull())
                    Register(occurrence, NameOf(referred, &component), ColourOf(referred, &component));
            }
            return;
        }
        // Labels that are neither assemblies nor simple shapes add nothing.
        if (!XCAFDoc_ShapeTool::IsSimpleShape(label))
            return;
        // A single non-compound shape is registered under the label's own name and colour.
        if (shape.ShapeType() != TopAbs_COMPOUND && shape.ShapeType() != TopAbs_COMPSOLID) {
            Register(shape, NameOf(label), ColourOf(label));
            return;
        }
        TDF_LabelSequence subShapes;
        XCAFDoc_ShapeTool::GetSubShapes(label, subShapes);
        // A compound without sub-shape labels is split into its direct children, which share the
        // label's name and colour; with name Body and the counter at 4, 5 and 6, Register makes
        // them Body, Body_5 and Body_6.
        if (subShapes.IsEmpty()) {
            const std::string name = NameOf(label);
            const Colour colour = ColourOf(label);
            for (TopoDS_Iterator children(shape, Standard_True, Standard_True); children.More(); children.Next())
                Register(children.Value(), name, colour);
            return;
        }
        for (const TDF_Label& sub : subShapes) {
            const TopoDS_Shape subShape = XCAFDoc_ShapeTool::GetShape(sub);
            // A sub-shape label that carries no name or colour falls back to those of the
            // compound.
            if (!subShape.IsNull())
                Register(subShape, NameOf(sub, &label), ColourOf(sub, &label));
        }
    }

    AssemblyTreeNode BuildNode(const TDF_Label& label, const TDF_Label* occurrence)
    {
        AssemblyTreeNode node;
        node.isAssembly = XCAFDoc_ShapeTool::IsAssembly(label);
        // Occurrence ids come from the component label, so two placements of one part get
        // different node ids but share one definition id, the entry of the referred label.
        node.id = EntryOf(occurrence ? *occurrence : label);
        // The occurrence's shape carries its placement; the definition label alone would give only
        // its own location.
        const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(occurrence ? *occurrence : label);
        node.transform = PlacementOf(shape);
        node.displayName = NameOf(label, occurrence);
        if (node.displayName.empty())
            node.displayName = node.isAssembly ? "Assembly" : "Part";
        if (!node.isAssembly) {
            // Takes the next name registered for this very shape, so a shape registered twice
            // hands its names in turn to successive nodes.
            node.shapeName = TakeName(shape);
            node.definitionId = EnsureDefinition(label, node.displayName, node.shapeName);
            return node;
        }
        TDF_LabelSequence components;
        XCAFDoc_ShapeTool::GetComponents(label, components, Standard_False);
        for (const TDF_Label& component : components) {
            TDF_Label referred;
            if (!XCAFDoc_ShapeTool::GetReferredShape(component, referred)) {
                // A component without a referred shape becomes a node built from the component
                // label itself.
                node.children.push_back(BuildNode(component, nullptr));
                continue;
            }
            if (XCAFDoc_ShapeTool::IsAssembly(referred)) {
                // A sub-assembly becomes a nested node whose id and placement come from this
                // component.
                node.children.push_back(BuildNode(referred, &component));
                continue;
            }
            // A part occurrence: named after its part, linked to the shape registered for it.
            AssemblyTreeNode part;
            part.id = EntryOf(component);
            part.displayName = NameOf(referred, &component);
            const TopoDS_Shape placed = XCAFDoc_ShapeTool::GetShape(component);
            part.shapeName = TakeName(placed);
            part.transform = PlacementOf(placed);
            part.definitionId = EnsureDefinition(referred, part.displayName, part.shapeName);
            // The fallback name is applied after the definition exists, so the definition keeps an
            // empty display name unless a later occurrence supplies one.
            if (part.displayName.empty())
                part.displayName = part.shapeName.empty() ? "Part" : part.shapeName;
            node.children.push_back(std::move(part));
        }
        return node;
    }

    AssemblyTreeMgr::Definitions& Definitions() { return m_definitions; }

private:
    std::string NameOf(const TDF_Label& label, const TDF_Label* fallback = nullptr) const
    {
        // When both labels have empty names, the result stays empty, and callers fall back to
        // generated or default names.
        std::string name = LabelNameUtf8(label);
        if (name.empty() && fallback)
            name = LabelNameUtf8(*fallback);
        return name;
    }

    // Surface colour before generic colour, the first label before the second.
    Colour ColourOf(const TDF_Label& first, const TDF_Label* second = nullptr) const
    {
        Colour colour;
        Quantity_Color found;
        for (const TDF_Label* label : {&first, second}) {
            // The second label is null when only one is given, and it is skipped.
            if (!label)
                continue;
            if (m_colours->GetColor(*label, XCAFDoc_ColorSurf, found) ||
                m_colours->GetColor(*label, XCAFDoc_ColorGen, found)) {
                colour = Colour{found.Red(), found.Green(), found.Blue(), true};
                break;
            }
        }
        return colour;
    }

    bool Taken(const std::string& key) const { return m_byName.count(key) != 0; }

    // Unique names: the label's name, else "<file>_<counter>"; a taken name gets
    // "_<counter>", and a still-taken one "_1", "_2", … so that no shape replaces another.
    void Register(const TopoDS_Shape& shape, const std::string& name, const Colour& colour)
    {
        const std::string counter = std::to_string(m_counter);
        std::string key = name.empty() ? m_baseName + "_" + counter : name;
        if (Taken(key)) {
            key += "_" + counter;
            if (Taken(key)) {
                const std::string stem = key;
                int n = 1;
                // For example, with Body and Body_3 both taken at counter 3, the key becomes
                // Body_3_1, or Body_3_2 when that one is taken too.
                while (Taken(stem + "_" + std::to_string(n)))
                    ++n;
                key = stem + "_" + std::to_string(n);
            }
        }
        m_byName[key] = shape;
        StepShapeData data;
        data.shape = shape;
        data.name = key;
        data.colorR = colour.r;
        data.colorG = colour.g;
        data.colorB = colour.b;
        data.hasColor = colour.found;
        m_list.push_back(std::move(data));
        // Shapes are keyed by identity, so a shape registered twice queues both of its names.
        m_namesByShape[shape].push_back(key);
        ++m_counter;
    }

    // Each registered name goes to at most one node, in registration order.
    std::string TakeName(const TopoDS_Shape& shape)
    {
        const auto it = m_namesByShape.find(shape);
        if (it == m_namesByShape.end() || it->second.empty())
            return std::string();
        std::string name = std::move(it->second.front());
        it->second.pop_front();
        return name;
    }

    // Keeps the first non-empty display name and shape name seen for a label; later occurrences
    // only fill gaps.
    std::string EnsureDefinition(const TDF_Label& label, const std::string& displayName, const std::string& shapeName)
    {
        const std::string id = EntryOf(label);
        const auto it = m_definitions.find(id);
        if (it == m_definitions.end()) {
            m_definitions.emplace(id, AssemblyPartDefinition{id, displayName, shapeName});
            return id;
        }
        if (it->second.displayName.empty())
            it->second.displayName = displayName;
        if (it->second.shapeName.empty())
            it->second.shapeName = shapeName;
        return id;
    }

    Handle(XCAFDoc_ColorTool) m_colours;
    const std::string& m_baseName;
    std::map<std::string, TopoDS_Shape>& m_byName;
    std::vector<StepShapeData>& m_list;
    int m_counter = 0;
    std::unordered_map<TopoDS_Shape, std::deque<std::string>, ShapeIdentityHash, ShapeIdentityEqual> m_namesByShape;
    AssemblyTreeMgr::Definitions m_definitions;
};

} // namespace

void CStepFileReader::readStepWithXCAF(const QString& path)
{
    // Holds the read lock through reading, transfer and collection, since the exchange parameters
    // are process-wide.
    const std::lock_guard<std::mutex> lock(StepReadMutex());
    // The tree is the reader's own until the importer publishes it (see PublishAssemblyTree).
    m_assemblyRoots.clear();
    // Only the tree is cleared here; the name map and the data list keep earlier reads, so shapes
    // accumulate while the tree reflects the last file only.
    m_assemblyDefinitions.clear();
    m_sourceBaseName = QFileInfo(path).completeBaseName();
    LogStepRead("StepReader(XCAF): start ReadFile()");
    SetExchangeParameters();
    STEPCAFControl_Reader reader;
    reader.SetColorMode(Standard_True);
    reader.SetNameMode(Standard_True);
    reader.SetLayerMode(Standard_True);
    reader.SetPropsMode(Standard_True);
    reader.SetMatMode(Standard_True);
    const IFSelect_ReturnStatus status = reader.ReadFile(path.toUtf8().constData());
    LogStepRead("StepReader(XCAF): finish ReadFile()");
    if (status != IFSelect_RetDone)
        throw std::string("XCAF ReadFile failed");
    // Sub-shape names are read only when the loaded file reports no fails; the setting is
    // process-wide and stays until the next call sets it.
    SetSubShapeNames(LoadedCleanly(reader));

    // A document of the reader's own, outside the process-wide application, so that a read on
    // a worker thread shares nothing with the documents of the user interface.
    Handle(TDocStd_Document) document = new TDocStd_Document("MDTV-XCAF");
    XCAFDoc_DocumentTool::Set(document->Main(), Standard_False);
    LogStepRead("StepReader(XCAF): start Transfer()");
    if (!reader.Transfer(document))
        throw std::string("XCAF Transfer failed");
    LogStepRead("StepReader(XCAF): finish Transfer()");

    const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    const Handle(XCAFDoc_ColorTool) colours = XCAFDoc_DocumentTool::ColorTool(document->Main());
    TDF_LabelSequence freeShapes;
    shapes->GetFreeShapes(freeShapes);

    const std::string baseName = m_sourceBaseName.toUtf8().toStdString();
    XcafCollector collector(colours, baseName, m_shapesByName, m_shapeDataList);
    // Every shape is registered before the first node looks its name up.
    for (const TDF_Label& label : freeShapes)
        collector.CollectLabel(label);
    std::vector<AssemblyTreeNode> roots;
    roots.reserve(static_cast<std::size_t>(freeShapes.Length()));
    // One root node is built per free label, in free-shape order.
    for (const TDF_Label& label : freeShapes)
        roots.push_back(collector.BuildNode(label, nullptr));
    // The definitions are copied out before the collector and the document go out of scope; the
    // shapes in the map remain usable because they hold their own handles.
    m_assemblyDefinitions = collector.Definitions();
    m_assemblyRoots = std::move(roots);
    // The count covers the whole accumulated list, not only the shapes of this file.
    LogStepRead("StepReader(XCAF): imported " + std::to_string(m_shapeDataList.size()) + " shapes");
}
