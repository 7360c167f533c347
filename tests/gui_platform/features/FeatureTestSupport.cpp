/*
 * Support for the feature command tests: each case starts on a fresh document with an empty
 * selection and adds boxes or square faces in committed, shown steps. Shapes are read back as
 * ShapeFacts (volume, face count, tight bounding box), and SameFacts compares two of those within
 * tolerances. Snapshot records each shape-holding label's entry, name, visibility and facts, so
 * CompareSnapshots can show what an undo or redo did not restore. The remaining functions pass
 * straight through to the command manager's undo and redo, the selection list, the feature history
 * and the document's shape tool.
 */
#include "features/FeatureTestSupport.h"

#include "FeatureHistoryManager.h"
#include "OvraSelectionMgr.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <Bnd_Box.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDF_Tool.hxx>
#include <TCollection_AsciiString.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <sstream>

namespace feature_test {

Handle(TDocStd_Document) StartFeatureDocument()
{
    const Handle(TDocStd_Document) doc = command_test::StartWithDocument();
    // Cleared so a selection left from an earlier case cannot become the target of commands that
    // fall back on the selection.
    OvraSelectionMgr::GetInstance()->ClearSelList();
    return doc;
}

TDF_Label ShownBox(const Handle(TDocStd_Document)& doc, double x, double y, double z, double size)
{
    const TDF_Label label = edit_test::MakeBox(doc, gp_Pnt(x, y, z), size, size, size);
    edit_test::Show(label);
    return label;
}

TDF_Label ShownSquare(const Handle(TDocStd_Document)& doc, double size, double z)
{
    const TDF_Label label = edit_test::Committed(doc, [&] {
        // A plane face at height z bounded by parameters 0..size in both directions; it is added
        // and its new label looked up by shape inside one committed step.
        const TopoDS_Shape face = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1)), 0, size, 0, size);
        ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(doc, face);
        return ShapeLabelMgr::GetInstance()->GetShapeLabel(face);
    });
    edit_test::Show(label);
    return label;
}

ShapeFacts Facts(const TopoDS_Shape& shape)
{
    ShapeFacts facts;
    if (shape.IsNull())
        return facts;
    facts.volume = edit_test::Volume(shape);
    // Counts faces as the explorer visits them.
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
        ++facts.faces;
    Bnd_Box box;
    // Without triangulation or shape tolerances, and with the gap set to 0, the corners are the
    // geometric extent, so exact values such as 0 and 10 compare within 1e-6.
    BRepBndLib::AddOptimal(shape, box, false, false);
    box.SetGap(0.0);
    // A shape without geometry (an empty compound) has no box: both corners stay at the origin.
    if (!box.IsVoid()) {
        facts.low = box.CornerMin();
        facts.high = box.CornerMax();
    }
    return facts;
}

std::string BoundsText(const ShapeFacts& facts)
{
    std::ostringstream out;
    out << "(" << facts.low.X() << "," << facts.low.Y() << "," << facts.low.Z() << ")-(" << facts.high.X() << ","
        << facts.high.Y() << "," << facts.high.Z() << ")";
    return out.str();
}

bool SameFacts(const ShapeFacts& a, const ShapeFacts& b, std::string* why)
{
    // The volume tolerance grows with a's volume but never drops below 1e-6: a volume of 1000
    // allows 1e-3, a volume of 0.5 allows 1e-6.
    const double scale = std::max(1.0, std::fabs(a.volume));
    const bool same = std::fabs(a.volume - b.volume) <= 1e-6 * scale && a.faces == b.faces &&
                      a.low.Distance(b.low) <= 1e-6 && a.high.Distance(b.high) <= 1e-6;
    if (!same && why) {
        std::ostringstream out;
        out << "volume " << a.volume << " vs " << b.volume << ", faces " << a.faces << " vs " << b.faces
            << ", box " << BoundsText(a) << " vs " << BoundsText(b);
        *why = out.str();
    }
    return same;
}

std::string EntryOf(const TDF_Label& label)
{
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return entry.ToCString();
}

std::vector<LabelState> Snapshot()
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    std::vector<LabelState> states;
    for (const TDF_Label& label : labels->GetAllShapeLabes()) {
        const TopoDS_Shape shape = labels->GetShapeByLabel(label);
        // Labels whose shape is null are skipped, so a snapshot can be shorter than
        // TopLevelLabelCount.
        if (shape.IsNull())
            continue;
        LabelState state;
        state.entry = EntryOf(label);
        state.name = labels->GetShapeNameByLabel(label);
        state.visible = labels->GetShapeVisibilty(shape);
        state.facts = Facts(shape);
        states.push_back(state);
    }
    return states;
}

std::string CompareSnapshots(const std::vector<LabelState>& expected, const std::vector<LabelState>& actual)
{
    std::ostringstream out;
    // Pairs are compared by index up to the shorter list, so one label added or removed in the
    // middle also shows up as differences at every later index.
    if (expected.size() != actual.size())
        out << "label count " << expected.size() << " vs " << actual.size() << "\n";
    for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
        const LabelState& e = expected[i];
        const LabelState& a = actual[i];
        std::string why;
        if (e.entry != a.entry)
            out << "#" << i << " entry " << e.entry << " vs " << a.entry << "\n";
        if (e.name != a.name)
            out << e.entry << " name " << e.name << " vs " << a.name << "\n";
        if (e.visible != a.visible)
            out << e.entry << " visible " << e.visible << " vs " << a.visible << "\n";
        if (!SameFacts(e.facts, a.facts, &why))
            out << e.entry << " " << why << "\n";
    }
    return out.str();
}

eStatusCode UndoLast()
{
    return OvraCommandManager::GetInstance()->Undo();
}

eStatusCode RedoLast()
{
    return OvraCommandManager::GetInstance()->Redo();
}

std::vector<TopoDS_Shape> Selected()
{
    return OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
}

const FeatureHistoryItem* FeatureAt(const TDF_Label& label)
{
    return FeatureHistoryManager::GetInstance().GetFeatureByLabel(label);
}

int TopLevelLabelCount()
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    // With no document there are no labels to count.
    if (doc.IsNull())
        return 0;
    TDF_LabelSequence free;
    // GetShapes fills the sequence with the shape tool's top-level labels.
    XCAFDoc_DocumentTool::ShapeTool(doc->Main())->GetShapes(free);
    return free.Length();
}

} // namespace feature_test
