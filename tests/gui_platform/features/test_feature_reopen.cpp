// Feature kinds that rebuild from their inputs or from their saved source shape, made, saved (XML and binary), reopened as the
// project commands do, changed and rebuilt: the result is the one the session that made the
// feature gives for the same change. A record that lost its inputs refuses with the message of
// a feature whose source was not saved.

#include "features/SweepTestSupport.h"

#include "BooleanCommands.h"
#include "BooleanFeatureCommands.h"
#include "ChamferCommand.h"
#include "CoreDocument.h"
#include "ExtrudeOffsetCommands.h"
#include "FeatureHistoryManager.h"
#include "LoftCommands.h"
#include "OvraDocumentFormatController.h"
#include "OvraSelectionMgr.h"
#include "OvraTestSupport.h"
#include "ProjectFiles.h"
#include "RevolveCommand.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeMapEntityMgr.h"
#include "ShellCommand.h"
#include "Sweep2Command.h"
#include "SweepCommand.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_AsciiString.hxx>
#include <gp_Ax1.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace test_feature_reopen_cpp {

using namespace feature_test;
using namespace sweep_test;

namespace {

// The exact text a refused rebuild must emit. The last test looks for it among the captured
// messages.
const char* const kNoSource = "This feature cannot be rebuilt: its source shape was not saved with the project.";

// Saves the active document in the format, opens the file as the project commands do and
// gives the label of the entry in the reopened document.
TDF_Label SaveAndReopen(const std::string& file, OvraDocumentFormatController::Format format,
                        const std::string& entry)
{
    // The active document is saved, and it is also the one closed once the file has been read
    // back.
    const Handle(TDocStd_Document) old = ShapeDocMgr::GetInstance()->GetDoc();
    const std::string path = ovra_test::CaseFolder() + "/" + file;
    // A failed save or a failed read gives a null label, which the tests assert against.
    if (!OvraDocumentFormatController::SaveDocument(old, path.c_str(), format))
        return TDF_Label();
    const Handle(TDocStd_Document) opened = ovra_project::ReadDocument(QString::fromStdString(path));
    if (opened.IsNull())
        return TDF_Label();
    // The old document, its shape map data, the core entities and the selection are all dropped
    // before the reopened document is made active and the GUI refreshed. This way no shape of the
    // old document stays mapped or selected.
    CoreDocument* entities = CoreDocument::GetInstance();
    ovra_project::CloseDocument(old);
    ShapeMapEntityMgr::ClearData();
    entities->CloseDoc();
    OvraSelectionMgr::GetInstance()->ClearSelList();
    ShapeDocMgr::GetInstance()->SetDoc(opened);
    SarnTopGUIManager::GetInstance()->RefreshDEDOzadadAfterOpenProject();
    TDF_Label label;
    // With creation off, an entry missing from the reopened data leaves the label null instead of
    // making an empty label.
    TDF_Tool::Label(opened->GetData(), entry.c_str(), label, Standard_False);
    return label;
}

TDF_Label LabelOf(const TopoDS_Shape& shape)
{
    // The document label that holds the shape.
    return ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
}

// The label's shape replaced in a transaction of its own.
void Replace(const TDF_Label& label, const TopoDS_Shape& shape)
{
    // Committed wraps the reconnection in its own transaction, so the change is part of the
    // document before the rebuild reads its inputs.
    edit_test::Committed(ShapeDocMgr::GetInstance()->GetDoc(), [&] {
        ShapeLabelMgr::GetInstance()->ConnectShapeAndLable(shape, label);
        return label;
    });
}

// The label of the input at `index` of the feature recorded at the result label.
TDF_Label InputOf(const TDF_Label& result, std::size_t index)
{
    // A label with no recorded feature, or an index past the input list, gives a null label.
    const FeatureHistoryItem* feature = FeatureAt(result);
    return feature && index < feature->inputs.size() ? feature->inputs[index] : TDF_Label();
}

TopoDS_Shape Box(double x, double y, double z, double size)
{
    // A cube of side size with its lowest corner at (x, y, z).
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), size, size, size).Shape();
}

TDF_Label TwoBoxes(const Handle(TDocStd_Document)& doc, std::vector<TopoDS_Shape>& shapes)
{
    // Cubes of side 10 at the origin and at (5, 5, 5) overlap in a 5-cube, volume 125. Their union
    // is 1875 and a minus b is 875.
    const TDF_Label a = Shown(doc, Box(0, 0, 0, 10));
    const TDF_Label b = Shown(doc, Box(5, 5, 5, 10));
    shapes = {ShapeAt(a), ShapeAt(b)};
    return a;
}

TopoDS_Shape Across(double x, double width)
{
    // A half circle in the plane X = x, from Y = 0 to Y = width, centred at (x, width/2, 0) with
    // radius width/2. Its top point at height width/2 bulges along +Z.
    const Handle(Geom_TrimmedCurve) arc =
        GC_MakeArcOfCircle(gp_Pnt(x, 0, 0), gp_Pnt(x, width / 2, width / 2), gp_Pnt(x, width, 0)).Value();
    return BRepBuilderAPI_MakeEdge(arc).Edge();
}

struct ReopenCase
{
    // The feature type the record must carry, checked after every reopen.
    const char* kind;
    // Makes the feature in the active document; its result label.
    std::function<TDF_Label(const Handle(TDocStd_Document)&)> make;
    // The change a user makes before the rebuild: parameters, or the inputs' shapes.
    std::function<void(const TDF_Label& result, QVariantMap& params)> change;
    // Whether a record without its input list is refused: not for the revolution, which keeps
    // its profile under its own label, nor for the kinds checked by their own tests.
    bool needsInputList;
};

std::vector<ReopenCase> Cases()
{
    return {
        {"Extrude",
         [](const Handle(TDocStd_Document)& doc) {
             // A 10-unit square extruded 5 along +Z. The change asks for length 8 along X.
             const TDF_Label square = ShownSquare(doc, 10);
             auto* command = new ExtrudeCommand();
             command->SetShapes({ShapeAt(square)});
             command->SetLengthAndDirection(5, 0, 0, 1);
             // A failed run or an empty output gives a null label, which SessionBuild and both
             // tests reject.
             if (RunUICommand(command) != 0 || command->GetOutputs().empty())
                 return TDF_Label();
             return LabelOf(command->GetOutputs().front());
         },
         [](const TDF_Label&, QVariantMap& params) {
             params.insert("length", 8.0);
             params.insert("dirX", 1.0);
         },
         true},
        {"Offset",
         [](const Handle(TDocStd_Document)& doc) {
             // The box is offset by 1, and the change asks for 2.5.
             const TDF_Label box = ShownBox(doc, 0, 0, 0);
             auto* command = new OffsetCommand();
             command->SetShapes({ShapeAt(box)});
             sOffsetParameter parameters;
             parameters.distance = 1.0;
             command->SetOffsetParameters(parameters);
             if (RunUICommand(command) != 0 || command->GetOutputs().empty())
                 return TDF_Label();
             return LabelOf(command->GetOutputs().front());
         },
         [](const TDF_Label&, QVariantMap& params) { params.insert("distance", 2.5); }, true},
        {"Chop",
         [](const Handle(TDocStd_Document)& doc) {
             std::vector<TopoDS_Shape> shapes;
             TwoBoxes(doc, shapes);
             // Chop with enhanced mode off. The result is the label of the first piece, and the
             // change replaces input 0 with a 12-unit cube.
             auto* command = new ChopCommand();
             command->SetChopCandidates(shapes);
             command->SetEnhancedMode(false);
             if (RunUICommand(command) != 0)
                 return TDF_Label();
             return command->GetFirstPieceLabel();
         },
         [](const TDF_Label& result, QVariantMap&) { Replace(InputOf(result, 0), Box(0, 0, 0, 12)); }, true},
        {"Common",
         [](const Handle(TDocStd_Document)& doc) {
             std::vector<TopoDS_Shape> shapes;
             TwoBoxes(doc, shapes);
             // Moving input 1 to (2, 2, 2) widens the overlap from [5, 10] to [2, 10] on each
             // axis. The common grows from 125 to 8³ = 512.
             auto* command = new CommonCommand();
             command->SetCommonCandidates(shapes);
             if (RunUICommand(command) != 0)
                 return TDF_Label();
             return command->GetResultLabel();
         },
         [](const TDF_Label& result, QVariantMap&) { Replace(InputOf(result, 1), Box(2, 2, 2, 10)); }, true},
        {"Unite",
         [](const Handle(TDocStd_Document)& doc) {
             std::vector<TopoDS_Shape> shapes;
             TwoBoxes(doc, shapes);
             // With input 1 moved to (8, 8, 8) the overlap shrinks to a 2-cube. The union goes
             // from 1875 to 2000 − 8 = 1992.
             auto* command = new UniteCommand();
             command->SetUniteCandidates(shapes);
             if (RunUICommand(command) != 0)
                 return TDF_Label();
             return command->GetResultLabel();
         },
         [](const TDF_Label& result, QVariantMap&) { Replace(InputOf(result, 1), Box(8, 8, 8, 10)); }, true},
        {"Subtract",
         [](const Handle(TDocStd_Document)& doc) {
             std::vector<TopoDS_Shape> shapes;
             TwoBoxes(doc, shapes);
             // With input 1 moved to (2, 2, 2), a minus b drops from 875 to 1000 − 512 = 488.
             auto* command = new SubtractCommand();
             command->SetSubtractCandidates(shapes);
             if (RunUICommand(command) != 0)
                 return TDF_Label();
             return command->GetResultLabel();
         },
         [](const TDF_Label& result, QVariantMap&) { Replace(InputOf(result, 1), Box(2, 2, 2, 10)); }, true},
        {"Sweep",
         [](const Handle(TDocStd_Document)& doc) {
             // A 2 by 1 rectangle face swept 10 along Z. The change sets the end scale to 2.
             const TDF_Label section = Shown(doc, BRepBuilderAPI_MakeFace(RectangleWire(2, 1)).Face());
             const TDF_Label path = Shown(doc, Segment(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 10)));
             auto* command = new SweepCommand();
             command->SetSectionShape(ShapeAt(section));
             command->SetPathShape(ShapeAt(path));
             command->SetScaleLaw(1.0, 1.0, true);
             if (RunUICommand(command) != 0)
                 return TDF_Label();
             return command->GetResultLabel();
         },
         [](const TDF_Label&, QVariantMap& params) { params.insert("scaleEnd", 2.0); }, true},
        {"Sweep2",
         [](const Handle(TDocStd_Document)& doc) {
             // Rails along X at Y = 0 and Y = 5, with half circles of width 5 at X = 0 and X = 10.
             // The change moves rail 2 to Y = 8 and widens both profiles to 8. These replacements
             // take the inputs as rail 1, rail 2, then the profiles.
             const TDF_Label r1 = Shown(doc, Segment(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)));
             const TDF_Label r2 = Shown(doc, Segment(gp_Pnt(0, 5, 0), gp_Pnt(10, 5, 0)));
             const TDF_Label s0 = Shown(doc, Across(0, 5));
             const TDF_Label s10 = Shown(doc, Across(10, 5));
             auto* command = new Sweep2Command();
             command->SetRail1(ShapeAt(r1));
             command->SetRail2(ShapeAt(r2));
             command->SetProfiles({ShapeAt(s0), ShapeAt(s10)});
             command->SetContinuity(1);
             if (RunUICommand(command) != 0)
                 return TDF_Label();
             return command->GetResultLabel();
         },
         [](const TDF_Label& result, QVariantMap&) {
             Replace(InputOf(result, 1), Segment(gp_Pnt(0, 8, 0), gp_Pnt(10, 8, 0)));
             Replace(InputOf(result, 2), Across(0, 8));
             Replace(InputOf(result, 3), Across(10, 8));
         },
         true},
        {"Revolve",
         [](const Handle(TDocStd_Document)& doc) {
             // A 2 by 3 face, u from 2 to 4 and v from 0 to 3, in the plane through the origin
             // normal to Y. It is revolved half a turn about Z, and the change makes it a quarter
             // turn.
             const TDF_Label profile =
                 Shown(doc, BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0)), 2, 4, 0, 3).Face());
             auto* command = new RevolveCommand();
             command->SetShapes({ShapeAt(profile)});
             command->SetParameters(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), M_PI);
             if (RunUICommand(command) != 0 || command->GetResultShapes().empty())
                 return TDF_Label();
             return LabelOf(command->GetResultShapes().front());
         },
         [](const TDF_Label&, QVariantMap& params) { params.insert("angle", M_PI / 2); }, false},
        {"Loft",
         [](const Handle(TDocStd_Document)& doc) {
             // Unit circles at Z = 0 and Z = 10 are lofted. The change widens the upper one to
             // radius 2.
             const TDF_Label low = Shown(doc, CircleWire(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), 1.0));
             const TDF_Label high = Shown(doc, CircleWire(gp_Pnt(0, 0, 10), gp_Dir(0, 0, 1), 1.0));
             auto* command = new LoftCommand();
             command->SetSections({ShapeAt(low), ShapeAt(high)});
             command->SetOptions(true, false, false);
             if (RunUICommand(command) != 0)
                 return TDF_Label();
             return command->GetResultLabel();
         },
         [](const TDF_Label& result, QVariantMap&) {
             Replace(InputOf(result, 1), CircleWire(gp_Pnt(0, 0, 10), gp_Dir(0, 0, 1), 2.0));
         },
         false},
        // In place: the saved source shape, not the result on the label, is dressed again.
        {"Chamfer",
         [](const Handle(TDocStd_Document)& doc) {
             const TDF_Label box = ShownBox(doc, 0, 0, 0);
             // The chamfer works in place, so the box's own label is the feature's result. The
             // distance on edge index 0 goes from 1 to 2.
             auto* command = new ChamferCommand();
             command->SetShapes({ShapeAt(box)});
             command->SetDistance(1.0);
             command->SetEdgeIndices({0});
             if (RunUICommand(command) != 0)
                 return TDF_Label();
             return box;
         },
         [](const TDF_Label&, QVariantMap& params) { params.insert("distance", 2.0); }, false},
        {"Shell",
         [](const Handle(TDocStd_Document)& doc) {
             const TDF_Label box = ShownBox(doc, 0, 0, 0);
             // The box is shelled in place at thickness -1 with face index 0 removed. The change
             // makes the thickness -2.
             auto* command = new ShellCommand();
             command->SetShapes({ShapeAt(box)});
             command->SetThickness(-1.0);
             command->SetFaceIndices({0});
             if (RunUICommand(command) != 0)
                 return TDF_Label();
             return box;
         },
         [](const TDF_Label&, QVariantMap& params) { params.insert("thickness", -2.0); }, false},
    };
}

// Made, changed and rebuilt in the session that made it.
bool SessionBuild(const ReopenCase& c, ShapeFacts& before, ShapeFacts& after)
{
    // A fresh document, so the reference facts come from this case alone.
    const auto doc = StartFeatureDocument();
    const TDF_Label result = c.make(doc);
    // No result, or no feature recorded at the result, is a failure.
    if (result.IsNull() || !FeatureAt(result))
        return false;
    before = Facts(ShapeAt(result));
    // Starts from the recorded parameters, so the change overrides only the keys it names.
    QVariantMap params = FeatureAt(result)->parameters;
    c.change(result, params);
    if (!FeatureHistoryManager::GetInstance().RebuildFeature(result, params))
        return false;
    after = Facts(ShapeAt(result));
    return true;
}

} // namespace

TEST(FeatureReopen, EveryInputKindRebuildsAfterSaveAndReopenAsInItsSession)
{
    const struct
    {
        // Each case is checked once for the XML format and once for the binary format.
        const char* suffix;
        OvraDocumentFormatController::Format format;
    } formats[] = {{".xml", OvraDocumentFormatController::Xml}, {".cbf", OvraDocumentFormatController::Binary}};
    for (const ReopenCase& c : Cases()) {
        SCOPED_TRACE(c.kind);
        ShapeFacts made;
        ShapeFacts fresh;
        // Made and rebuilt in one session. made and fresh are the facts the reopened feature must
        // reproduce.
        ASSERT_TRUE(SessionBuild(c, made, fresh));
        // The change matters: otherwise the comparison below would prove nothing.
        ASSERT_FALSE(SameFacts(made, fresh)) << BoundsText(made);

        for (const auto& f : formats) {
            SCOPED_TRACE(f.suffix);
            // A fresh document for each format, so each file holds a single, newly made feature.
            const auto doc = StartFeatureDocument();
            const TDF_Label result = c.make(doc);
            ASSERT_FALSE(result.IsNull());
            // The entry is read in the old document and looked up in the reopened one.
            const TDF_Label reopened = SaveAndReopen(std::string(c.kind) + f.suffix, f.format, EntryOf(result));
            ASSERT_FALSE(reopened.IsNull());
            const FeatureHistoryItem* feature = FeatureAt(reopened);
            ASSERT_NE(feature, nullptr);
            EXPECT_EQ(feature->type, c.kind);
            // The reopened record must have its rebuild function bound again, not just its stored
            // fields.
            EXPECT_TRUE(static_cast<bool>(feature->rebuildFunc));
            std::string why;
            // Before any change, the reopened shape must match what the session made.
            EXPECT_TRUE(SameFacts(Facts(ShapeAt(reopened)), made, &why)) << why;

            QVariantMap params = feature->parameters;
            c.change(reopened, params);
            // Captured so a refused rebuild prints its messages.
            MessageCapture messages;
            ASSERT_TRUE(FeatureHistoryManager::GetInstance().RebuildFeature(reopened, params))
                << messages.Text().toStdString();
            // After the same change, the reopened document must give what the session gave.
            EXPECT_TRUE(SameFacts(Facts(ShapeAt(reopened)), fresh, &why)) << why;
        }
    }
}

TEST(FeatureReopen, ARecordThatLostItsInputsRefusesAfterReopen)
{
    for (const ReopenCase& c : Cases()) {
        // Revolve, loft, chamfer and shell are skipped here.
        if (!c.needsInputList)
            continue;
        SCOPED_TRACE(c.kind);
        const auto doc = StartFeatureDocument();
        const TDF_Label result = c.make(doc);
        ASSERT_FALSE(result.IsNull());
        // What a record without its input list holds.
        const TDF_Label inputs = result.FindChild(9001, Standard_False).FindChild(3, Standard_False);
        // The string must be there first, otherwise removing it would prove nothing.
        ASSERT_TRUE(inputs.IsAttribute(TDataStd_AsciiString::GetID()));
        // Removed in a committed transaction, so the save writes the record without it.
        doc->NewCommand();
        inputs.ForgetAttribute(TDataStd_AsciiString::GetID());
        doc->CommitCommand();

        const TDF_Label reopened =
            SaveAndReopen(std::string("old_") + c.kind + ".xml", OvraDocumentFormatController::Xml, EntryOf(result));
        ASSERT_FALSE(reopened.IsNull());
        const FeatureHistoryItem* feature = FeatureAt(reopened);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, c.kind);
        // The reopened record comes back with no inputs at all.
        EXPECT_TRUE(feature->inputs.empty());
        // The refused rebuild must leave the shape as it was before the attempt.
        const ShapeFacts before = Facts(ShapeAt(reopened));
        QVariantMap params = feature->parameters;
        MessageCapture messages;
        // With no inputs, the rebuild fails and emits the unsaved-source message.
        EXPECT_FALSE(FeatureHistoryManager::GetInstance().RebuildFeature(reopened, params));
        EXPECT_TRUE(messages.Contains(kNoSource)) << messages.Text().toStdString();
        std::string why;
        EXPECT_TRUE(SameFacts(Facts(ShapeAt(reopened)), before, &why)) << why;
    }
}

} // namespace test_feature_reopen_cpp
