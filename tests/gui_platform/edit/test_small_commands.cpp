// The shape attribute commands, group, measure, revolve, polyhedron and reference geometry:
// their checks, statuses, records, names, messages, and undo and redo.

#include "edit/EditTestSupport.h"

#include "AttributeCommands.h"
#include "FeatureHistoryManager.h"
#include "GroupCommand.h"
#include "MeasureCommand.h"
#include "OvraCommandManager.h"
#include "OvraGroupDataMgr.h"
#include "OvraSelectionMgr.h"
#include "PolyhedronCommand.h"
#include "ReferenceGeometryCommand.h"
#include "RevolveCommand.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <TDF_Tool.hxx>
#include <TCollection_AsciiString.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace test_small_commands_cpp {

using namespace command_test;
using namespace edit_test;

namespace {

// Shortcut to the shape label manager singleton, used for the shape attributes the commands
// change.
ShapeLabelMgr* Labels()
{
    return ShapeLabelMgr::GetInstance();
}

// The label's entry string; the batch visibility command addresses shapes by entry, not by shape.
std::string Entry(const TDF_Label& label)
{
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return entry.ToCString();
}

// The total surface area from the global properties (Mass gives the area for surface properties);
// revolve and reference plane results are checked with it.
double Area(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    return props.Mass();
}

// A square edge of the given length along x, put into the document.
TDF_Label CommitEdge(const Handle(TDocStd_Document)& doc, const gp_Pnt& a, const gp_Pnt& b)
{
    // Builds a straight edge from a to b and adds it to the document through Committed, returning
    // its label. The revolve tests pass vertical edges from (r, 0, 0) to (r, 0, 4) as profiles.
    return Committed(doc, [&] {
        const TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(a, b).Shape();
        return Labels()->AddNewShapeToDocAndGetLabel(doc, edge);
    });
}

} // namespace

// ---- attributes -------------------------------------------------------------------------------

TEST(AttributeCommands, SingleShapeCommandsWriteAndRestoreTheirValues)
{
    const auto doc = StartWithDocument();
    const TDF_Label box = MakeBox(doc, gp_Pnt(0, 0, 0), 1, 1, 1);
    const TopoDS_Shape shape = ShapeAt(box);

    // The colour before the command, needed to check what the undo restores.
    double r0 = 0, g0 = 0, b0 = 0;
    Labels()->GetShapeColor(shape, r0, g0, b0);
    ShapeColorCommand color(shape, QColor::fromRgbF(0.25f, 0.5f, 0.75f));
    ASSERT_TRUE(color.CanExecute());
    color.Execute();
    EXPECT_EQ(color.GetStatusCode(), 0);
    double r = 0, g = 0, b = 0;
    Labels()->GetShapeColor(shape, r, g, b);
    EXPECT_NEAR(r, 0.25, 1e-3);
    EXPECT_NEAR(b, 0.75, 1e-3);
    EXPECT_TRUE(color.Undo());
    Labels()->GetShapeColor(shape, r, g, b);
    // Through a toolkit colour: its channel precision.
    EXPECT_NEAR(r, r0, 1e-4);
    EXPECT_NEAR(g, g0, 1e-4);
    EXPECT_NEAR(b, b0, 1e-4);
    EXPECT_TRUE(color.Redo());
    Labels()->GetShapeColor(shape, r, g, b);
    EXPECT_NEAR(g, 0.5, 1e-3);

    // Non-ASCII characters check that the material is stored and read back as UTF-8 bytes.
    const QString material = QStringLiteral("Stahl gehärtet Ø12");
    const std::string oldMaterial = Labels()->GetShapeMaterial(shape);
    ShapeMaterialCommand mat(shape, material);
    mat.Execute();
    EXPECT_EQ(mat.GetStatusCode(), 0);
    EXPECT_EQ(Labels()->GetShapeMaterial(shape), material.toUtf8().toStdString());
    EXPECT_TRUE(mat.Undo());
    EXPECT_EQ(Labels()->GetShapeMaterial(shape), oldMaterial);

    ShapeTransparencyCommand transparency(shape, 0.3);
    // The old value is read before Execute, so it is the one captured when the command was built.
    const double oldTransparency = transparency.GetOldValue();
    transparency.Execute();
    EXPECT_NEAR(Labels()->GetShapeTransparent(shape), 0.3, 1e-9);
    EXPECT_TRUE(transparency.Undo());
    EXPECT_NEAR(Labels()->GetShapeTransparent(shape), oldTransparency, 1e-9);

    ShapeVisibilityCommand hide(shape, false);
    hide.Execute();
    EXPECT_FALSE(Labels()->GetShapeVisibilty(shape));
    EXPECT_TRUE(hide.Undo());
    EXPECT_TRUE(Labels()->GetShapeVisibilty(shape));

    ShapeEnabledCommand disable(shape, false);
    disable.Execute();
    EXPECT_FALSE(Labels()->GetIsShapeEnabled(shape));
    EXPECT_TRUE(disable.Undo());
    EXPECT_TRUE(Labels()->GetIsShapeEnabled(shape));

    // The reported old value is the one of the build (or re-target); the undo goes through the
    // document and gives back what the document held when the command ran.
    ShapeTransparencyCommand early(shape, 0.9);
    EXPECT_NEAR(early.GetOldValue(), oldTransparency, 1e-9);
    // The transparency changes behind the command's back after it was built: its reported old
    // value stays as before, but its undo restores this 0.5.
    Labels()->SetShapeTransparent(shape, 0.5);
    early.Execute();
    EXPECT_NEAR(Labels()->GetShapeTransparent(shape), 0.9, 1e-9);
    EXPECT_TRUE(early.Undo());
    EXPECT_NEAR(Labels()->GetShapeTransparent(shape), 0.5, 1e-9);
    early.SetTarget(shape, 0.2);
    // Re-targeting reads the old value again, now 0.5.
    EXPECT_NEAR(early.GetOldValue(), 0.5, 1e-9);
}

TEST(AttributeCommands, AnEmptyShapeIsRefused)
{
    StartWithDocument();
    ShapeEnabledCommand enabled(TopoDS_Shape(), false);
    // For an empty shape the reported old enabled state is true.
    EXPECT_TRUE(enabled.GetOldValue());
    EXPECT_FALSE(enabled.CanExecute());
    enabled.Execute();
    // Execute on a refused command gives status 1, and both Undo and Redo then return false.
    EXPECT_EQ(enabled.GetStatusCode(), 1);
    EXPECT_FALSE(enabled.Undo());
    EXPECT_FALSE(enabled.Redo());
    ShapeColorCommand color(TopoDS_Shape(), Qt::red);
    EXPECT_FALSE(color.CanExecute());
    EXPECT_FALSE(color.Undo());
    // Through the manager: refused and not kept.
    const std::size_t kept = OvraCommandManager::GetInstance()->GetUndoStack().size();
    RunUICommand(new ShapeVisibilityCommand(TopoDS_Shape(), false));
    // The manager does not keep a refused command on the undo stack.
    EXPECT_EQ(OvraCommandManager::GetInstance()->GetUndoStack().size(), kept);
}

TEST(AttributeCommands, BatchVisibilityRestoresEveryEarlierState)
{
    const auto doc = StartWithDocument();
    std::vector<TDF_Label> boxes;
    for (int i = 0; i < 4; ++i)
        boxes.push_back(MakeBox(doc, gp_Pnt(3 * i, 0, 0), 1, 1, 1));
    // Box 3 starts hidden, so its change runs the other way from boxes 0 to 2.
    Labels()->SetShapeVisibilty(ShapeAt(boxes[3]), false);
    std::vector<ShapeVisibilityChange> changes;
    for (int i = 0; i < 3; ++i)
        changes.push_back({Entry(boxes[i]), true, false});
    changes.push_back({Entry(boxes[3]), false, true});
    changes.push_back({std::string(), true, false});   // skipped: no entry
    changes.push_back({"0:1:1:999", true, false});     // skipped: no such label

    auto* batch = new BatchShapeVisibilityCommand(changes);
    EXPECT_EQ(RunUICommand(batch), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Labels()->GetShapeVisibilty(ShapeAt(boxes[i])));
    EXPECT_TRUE(Labels()->GetShapeVisibilty(ShapeAt(boxes[3])));
    EXPECT_TRUE(batch->Undo());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Labels()->GetShapeVisibilty(ShapeAt(boxes[i])));
    EXPECT_FALSE(Labels()->GetShapeVisibilty(ShapeAt(boxes[3])));
    EXPECT_TRUE(batch->Redo());
    // Redo applies the new states again.
    EXPECT_FALSE(Labels()->GetShapeVisibilty(ShapeAt(boxes[0])));
}

TEST(AttributeCommands, BatchWithNothingToChangeFails)
{
    const auto doc = StartWithDocument();
    const TDF_Label box = MakeBox(doc, gp_Pnt(0, 0, 0), 1, 1, 1);
    const std::string entry = Entry(box);
    doc->NewCommand();
    // The box is removed in its own transaction, so the entry string still parses but names no
    // shape.
    Labels()->RemoveShapeByLabel(box);
    doc->CommitCommand();
    BatchShapeVisibilityCommand gone({{entry, true, false}});
    // The check only looks at the list, so a stale entry passes it; Execute then changes nothing
    // and fails with 1.
    EXPECT_TRUE(gone.CanExecute());
    gone.Execute();
    EXPECT_EQ(gone.GetStatusCode(), 1);
    EXPECT_FALSE(gone.Undo());
    BatchShapeVisibilityCommand empty({});
    // An empty change list is refused before execution.
    EXPECT_FALSE(empty.CanExecute());
}

// ---- group ------------------------------------------------------------------------------------

TEST(GroupCommand, AutomaticNamesCountAndSkipNamesInUse)
{
    const auto doc = StartWithDocument();
    const TopoDS_Shape a = ShapeAt(MakeBox(doc, gp_Pnt(0, 0, 0), 1, 1, 1));
    const TopoDS_Shape b = ShapeAt(MakeBox(doc, gp_Pnt(2, 0, 0), 1, 1, 1));
    OvraGroupDataMgr* store = OvraGroupDataMgr::GetInstance();
    const std::size_t undos = OvraCommandManager::GetInstance()->GetUndoStack().size();

    // A failed run uses no number.
    MakeGroupCommand none;
    EXPECT_FALSE(none.CanExecute());
    none.Execute();
    // No shapes gives status 7; the first successful run below still gets Group_0.
    EXPECT_EQ(none.GetStatusCode(), 7);

    auto* first = new MakeGroupCommand();
    first->SetShapes({a});
    EXPECT_EQ(RunUICommand(first), 0);
    EXPECT_TRUE(store->IsGroupExist("Group_0"));
    // Someone already holds Group_1: the automatic name passes it by.
    store->SetGroupData("Group_1", {b});
    MakeGroupCommand second;
    second.SetShapes({a, b});
    EXPECT_EQ(Dispatch(second), 0);
    // The counter has reached 1, finds Group_1 taken, and moves on to Group_2.
    EXPECT_EQ(second.GetStoredName(), "Group_2");
    // The existing Group_1 keeps its single shape.
    EXPECT_EQ(store->GetGroupData("Group_1").size(), 1u);
    EXPECT_EQ(store->GetGroupData("Group_2").size(), 2u);
    // An explicit name replaces.
    MakeGroupCommand named;
    named.SetShapes({a, b});
    named.SetGroupName("Group_1");
    EXPECT_EQ(Dispatch(named), 0);
    // The explicit name overwrites Group_1's earlier contents with the two shapes.
    EXPECT_EQ(store->GetGroupData("Group_1").size(), 2u);
    // The store is not the document: nothing is kept for undo.
    EXPECT_EQ(OvraCommandManager::GetInstance()->GetUndoStack().size(), undos);
}

// ---- measure ----------------------------------------------------------------------------------

TEST(MeasureCommand, KindsChecksAndMessages)
{
    StartWithDocument();
    const TopoDS_Shape cube1 = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    const TopoDS_Shape cube2 = BRepPrimAPI_MakeBox(gp_Pnt(5, 0, 0), 1, 1, 1).Shape();
    const TopoDS_Shape edge10 = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)).Shape();
    const TopoDS_Shape bigBox = BRepPrimAPI_MakeBox(1234567.0, 1, 1).Shape();
    struct Case
    {
        int kind;
        std::vector<TopoDS_Shape> shapes;
        int status;
        const char* message;
    };
    // Kind 0 reports volume, 1 area and 2 length. Two unit cubes sum to a volume of 2; a volume of
    // 1234567 prints with six significant digits. Two edges, a null shape, or no shapes at all are
    // refused.
    const Case cases[] = {
        {0, {cube1, cube2}, 0, " Volume is: 2"},
        {1, {cube1}, 0, " Area is: 6"},
        {2, {edge10}, 0, " Length is: 10"},
        {0, {bigBox}, 0, " Volume is: 1.23457e+06"},
        {2, {edge10, edge10}, 2, nullptr},
        {0, {cube1, TopoDS_Shape()}, 2, nullptr},
        {1, {}, 7, nullptr},
    };
    const std::size_t undos = OvraCommandManager::GetInstance()->GetUndoStack().size();
    for (const Case& c : cases) {
        MessageCapture messages;
        MeasureCommand command(c.kind);
        command.SetShapes(c.shapes);
        // Statuses 2 and 7 can come from the check alone, so the status is reset before CanExecute
        // and read whether or not Execute ran.
        command.ResetStatus();
        if (command.CanExecute())
            command.Execute();
        EXPECT_EQ(command.GetStatusCode(), c.status) << c.kind;
        if (c.message)
            EXPECT_TRUE(messages.Contains(QString::fromLatin1(c.message))) << messages.Text().toStdString();
    }
    // Through the manager: it succeeds and is not kept.
    auto* kept = new MeasureCommand(0);
    kept->SetShapes({cube1});
    EXPECT_EQ(RunUICommand(kept), 0);
    // A measurement changes no document data, so the manager keeps no undo step for it.
    EXPECT_EQ(OvraCommandManager::GetInstance()->GetUndoStack().size(), undos);

    // An open shell is measured as a closed one would be.
    TopoDS_Shape shell;
    // The cube has a single shell, so the loop leaves exactly that one.
    for (TopExp_Explorer it(cube1, TopAbs_SHELL); it.More(); it.Next())
        shell = it.Current();
    MeasureCommand open(0);
    open.SetShapes({shell});
    EXPECT_EQ(Dispatch(open), 0);
    EXPECT_NEAR(open.GetResult(), 1.0, 1e-9);
}

// ---- revolve ----------------------------------------------------------------------------------

TEST(RevolveCommand, ProfilesBecomeRevolveFeaturesUndoneAtOnce)
{
    const auto doc = StartWithDocument();
    std::vector<TopoDS_Shape> profiles;
    for (int i = 0; i < 3; ++i)
        profiles.push_back(ShapeAt(CommitEdge(doc, gp_Pnt(5 + 10 * i, 0, 0), gp_Pnt(5 + 10 * i, 0, 4))));
    const int before = ShapeCount();
    auto* revolve = new RevolveCommand();
    revolve->SetShapes(profiles);
    // A negative angle of -pi is a half turn in the opposite direction.
    revolve->SetParameters(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), -M_PI);
    ASSERT_EQ(RunUICommand(revolve), 0);
    ASSERT_EQ(revolve->GetResultShapes().size(), 3u);
    EXPECT_EQ(ShapeCount(), before + 3);
    for (std::size_t i = 0; i < 3; ++i) {
        const TDF_Label label = Labels()->GetShapeLabel(revolve->GetResultShapes()[i]);
        const FeatureHistoryItem* feature = FeatureHistoryManager::GetInstance().GetFeatureByLabel(label);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, "Revolve");
        // The record stores seven parameters, and the signed angle among them.
        EXPECT_EQ(feature->parameters.size(), 7);
        EXPECT_DOUBLE_EQ(feature->parameters.value(QStringLiteral("angle")).toDouble(), -M_PI);
        // Half a cylinder's side of radius 5 + 10 i and height 4.
        EXPECT_NEAR(Area(revolve->GetResultShapes()[i]), M_PI * (5 + 10 * i) * 4, 1e-3);
    }
    // One undo removes all three revolves.
    EXPECT_EQ(OvraCommandManager::GetInstance()->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), before);
    EXPECT_EQ(OvraCommandManager::GetInstance()->Redo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), before + 3);
}

TEST(RevolveCommand, RefusalsAndSkippedProfiles)
{
    const auto doc = StartWithDocument();
    {
        MessageCapture messages;
        RevolveCommand none;
        none.SetParameters(gp_Pnt(), gp_Dir(0, 0, 1), 1.0);
        EXPECT_FALSE(none.CanExecute());
        // The check itself reports the reason as a message.
        EXPECT_TRUE(messages.Contains(QStringLiteral("No shape selected for revolve.")));
    }
    const TopoDS_Shape profile = ShapeAt(CommitEdge(doc, gp_Pnt(5, 0, 0), gp_Pnt(5, 0, 4)));
    {
        MessageCapture messages;
        RevolveCommand zero;
        zero.SetShapes({profile});
        zero.SetParameters(gp_Pnt(), gp_Dir(0, 0, 1), 0.0);
        EXPECT_FALSE(zero.CanExecute());
        EXPECT_TRUE(messages.Contains(QStringLiteral("Revolve angle must not be zero.")));
    }
    MessageCapture messages;
    RevolveCommand mixed;
    mixed.SetShapes({TopoDS_Shape(), profile});
    mixed.SetParameters(gp_Pnt(), gp_Dir(0, 0, 1), 2 * M_PI);
    // The null profile is skipped with a failure message; the valid one is still revolved, so the
    // run succeeds with one result.
    EXPECT_EQ(Dispatch(mixed), 0);
    EXPECT_EQ(mixed.GetResultShapes().size(), 1u);
    EXPECT_TRUE(messages.Contains(QStringLiteral("Failed to create revolve feature.")));
}

TEST(RevolveCommand, RebuildReadsDefaultsAndRefusesAZeroNormal)
{
    const auto doc = StartWithDocument();
    const TopoDS_Shape profile = ShapeAt(CommitEdge(doc, gp_Pnt(5, 0, 0), gp_Pnt(5, 0, 4)));
    RevolveCommand revolve;
    revolve.SetShapes({profile});
    revolve.SetParameters(gp_Pnt(), gp_Dir(0, 0, 1), M_PI / 2);
    ASSERT_EQ(Dispatch(revolve), 0);
    const TDF_Label label = Labels()->GetShapeLabel(revolve.GetResultShapes().front());
    // A quarter turn of the radius-5, height-4 profile: 2 pi * 5 * 4 / 4 = 10 pi.
    EXPECT_NEAR(Area(ShapeAt(label)), 2 * M_PI * 5 * 4 / 4, 1e-3);

    QVariantMap zeroNormal{{QStringLiteral("normalX"), 0.0}, {QStringLiteral("normalY"), 0.0},
                           {QStringLiteral("normalZ"), 0.0}};
    // A zero normal is refused, and the shape on the label stays the quarter turn.
    EXPECT_FALSE(RevolveCommand::Rebuild(label, zeroNormal));
    EXPECT_NEAR(Area(ShapeAt(label)), 2 * M_PI * 5 * 4 / 4, 1e-3);
    // Without "angle": a full turn about the default axis.
    EXPECT_TRUE(RevolveCommand::Rebuild(label, QVariantMap()));
    // The area 40 pi is a full turn at radius 5.
    EXPECT_NEAR(Area(Labels()->GetShapeByLabel(label)), 2 * M_PI * 5 * 4, 1e-3);
}

// ---- polyhedron -------------------------------------------------------------------------------

TEST(PolyhedronCommand, PrismOfTheMenuDefaultsWithUndoAndRedo)
{
    const auto doc = StartWithDocument();
    auto* command = new PolyhedronCommand();
    command->SetBasePoint(0, 0, 0);
    command->SetEdgeLength(20.0);
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label label = command->GetResultLabel();
    const TopoDS_Shape solid = ShapeAt(label);
    // 4000 is half of the 20^3 bounding box.
    EXPECT_NEAR(Volume(solid), 4000.0, 1e-6);
    gp_Pnt low, high;
    Bounds(solid, low, high);
    EXPECT_NEAR(low.Distance(gp_Pnt(0, 0, 0)), 0.0, 1e-6);
    EXPECT_NEAR(high.Distance(gp_Pnt(20, 20, 20)), 0.0, 1e-6);
    EXPECT_EQ(Labels()->GetShapeName(&solid), "Polyhedron");
    EXPECT_NE(FeatureHistoryManager::GetInstance().GetFeatureByLabel(label), nullptr);

    auto* second = new PolyhedronCommand();
    second->SetBasePoint(50, 0, 0);
    ASSERT_EQ(RunUICommand(second), 0);
    const TopoDS_Shape other = ShapeAt(second->GetResultLabel());
    EXPECT_EQ(Labels()->GetShapeName(&other), "Polyhedron");
    // No edge length is set here; the volume of 500 is half of 10^3, just as 4000 was half of
    // 20^3.
    EXPECT_NEAR(Volume(other), 500.0, 1e-6);

    const int count = ShapeCount();
    EXPECT_EQ(OvraCommandManager::GetInstance()->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), count - 1);
    EXPECT_EQ(OvraCommandManager::GetInstance()->Redo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), count);
}

TEST(PolyhedronCommand, RefusesShortEdgesAndWorksOnlyWithADocument)
{
    StartWithDocument();
    for (double length : {0.0, -5.0}) {
        PolyhedronCommand command;
        command.SetEdgeLength(length);
        command.ResetStatus();
        EXPECT_FALSE(command.CanExecute());
        // Lengths of 0 and below are refused by the check with status 2.
        EXPECT_EQ(command.GetStatusCode(), 2);
    }
    // Clearing the document makes the command fail with status 3 and the message below.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    MessageCapture messages;
    PolyhedronCommand command;
    EXPECT_EQ(Dispatch(command), 3);
    EXPECT_TRUE(messages.Contains(QStringLiteral("No active document. Create or open a project first.")));
    EXPECT_FALSE(command.Undo());
}

// ---- reference geometry -----------------------------------------------------------------------

TEST(ReferenceGeometryCommand, PlaneByPointAndNormal)
{
    StartWithDocument();
    auto* command = new ReferenceGeometryCommand();
    // A 50 x 50 square centred on (1, 2, 3) in the plane z = 3.
    command->SetPlaneByPointNormal(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1), 50.0);
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label label = command->GetResultLabel();
    const TopoDS_Shape face = ShapeAt(label);
    ASSERT_EQ(face.ShapeType(), TopAbs_FACE);
    EXPECT_NEAR(Area(face), 2500.0, 1e-6);
    gp_Pnt low, high;
    Bounds(face, low, high);
    // Centred on x 1 and y 2 with half size 25: x from -24 to 26 and y from -23 to 27.
    EXPECT_NEAR(low.Distance(gp_Pnt(-24, -23, 3)), 0.0, 1e-6);
    EXPECT_NEAR(high.Distance(gp_Pnt(26, 27, 3)), 0.0, 1e-6);
    const std::string name = Labels()->GetShapeName(&face);
    // The name is "RefPlane" followed by at least one more character.
    EXPECT_EQ(name.rfind("RefPlane", 0), 0u) << name;
    EXPECT_GT(name.size(), 8u);
    EXPECT_EQ(Labels()->GetShapeDisplayMode(face), "surface");
    EXPECT_NEAR(Labels()->GetShapeTransparent(face), 0.7, 1e-9);
    const FeatureHistoryItem* feature = FeatureHistoryManager::GetInstance().GetFeatureByLabel(label);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->type, "RefPlane");
    const std::vector<TopoDS_Shape> selection = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    ASSERT_EQ(selection.size(), 1u);
    // The new plane becomes the whole selection.
    EXPECT_TRUE(selection.front().IsSame(face));

    // One undo step through the document.
    const int count = ShapeCount();
    EXPECT_EQ(OvraCommandManager::GetInstance()->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), count - 1);
    EXPECT_EQ(OvraCommandManager::GetInstance()->Redo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), count);
}

TEST(ReferenceGeometryCommand, OffsetAxisPointAndDegenerateInput)
{
    const auto doc = StartWithDocument();
    const TopoDS_Shape square = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 2), gp_Dir(0, 0, 1)), 0, 10, 0, 10).Shape();
    {
        ReferenceGeometryCommand offset;
        // An offset of 5 along the normal of the face at z 2 places the new plane at z 7.
        offset.SetPlaneOffsetFromFace(square, 5.0);
        ASSERT_EQ(Dispatch(offset), 0);
        const TopoDS_Shape face = ShapeAt(offset.GetResultLabel());
        // The reference plane is 200 x 200 whatever the size of the source face.
        EXPECT_NEAR(Area(face), 200.0 * 200.0, 1e-6);
        const BRepAdaptor_Surface surface(TopoDS::Face(face));
        EXPECT_NEAR(surface.Plane().Distance(gp_Pnt(0, 0, 7)), 0.0, 1e-9);
    }
    int firstNumber = -1;
    {
        ReferenceGeometryCommand axis;
        axis.SetAxisByTwoPoints(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 30));
        ASSERT_EQ(Dispatch(axis), 0);
        const TopoDS_Shape edge = ShapeAt(axis.GetResultLabel());
        EXPECT_EQ(edge.ShapeType(), TopAbs_EDGE);
        const std::string name = Labels()->GetShapeName(&edge);
        ASSERT_EQ(name.rfind("RefAxis", 0), 0u);
        // Seven is the length of "RefAxis".
        firstNumber = std::stoi(name.substr(7));
    }
    {
        ReferenceGeometryCommand point;
        point.SetPoint(gp_Pnt(1, 1, 1));
        ASSERT_EQ(Dispatch(point), 0);
        const TopoDS_Shape vertex = ShapeAt(point.GetResultLabel());
        EXPECT_EQ(vertex.ShapeType(), TopAbs_VERTEX);
        const std::string name = Labels()->GetShapeName(&vertex);
        ASSERT_EQ(name.rfind("RefPoint", 0), 0u);
        // Eight is the length of "RefPoint". The point's number is larger than the axis's, so the
        // kinds share one counter.
        EXPECT_GT(std::stoi(name.substr(8)), firstNumber);
    }
    const TopoDS_Shape cylinderFace = [] {
        // The cylinder's lateral face is chosen, which is the only non-planar one.
        TopExp_Explorer it(BRepPrimAPI_MakeCylinder(2, 5).Shape(), TopAbs_FACE);
        for (; it.More(); it.Next()) {
            if (BRepAdaptor_Surface(TopoDS::Face(it.Current())).GetType() == GeomAbs_Cylinder)
                return it.Current();
        }
        return TopoDS_Shape();
    }();
    struct Case
    {
        const char* what;
        std::function<void(ReferenceGeometryCommand&)> set;
    };
    // Each case has degenerate or unsupported input; all must fail with status 1 and the same
    // message.
    const Case cases[] = {
        {"collinear", [](ReferenceGeometryCommand& c) { c.SetPlaneByThreePoints({0, 0, 0}, {1, 0, 0}, {2, 0, 0}); }},
        {"equal axis points", [](ReferenceGeometryCommand& c) { c.SetAxisByTwoPoints({1, 1, 1}, {1, 1, 1}); }},
        {"cylindrical face", [&](ReferenceGeometryCommand& c) { c.SetPlaneOffsetFromFace(cylinderFace, 1.0); }},
        {"no face", [](ReferenceGeometryCommand& c) { c.SetPlaneOffsetFromFace(TopoDS_Shape(), 1.0); }},
        {"unknown mode", [](ReferenceGeometryCommand& c) { c.SetMode(5); }},
    };
    const int count = ShapeCount();
    for (const Case& c : cases) {
        MessageCapture messages;
        ReferenceGeometryCommand command;
        c.set(command);
        EXPECT_EQ(Dispatch(command), 1) << c.what;
        EXPECT_TRUE(messages.Contains(QStringLiteral("Failed to create reference geometry."))) << c.what;
    }
    // No failed case added a shape.
    EXPECT_EQ(ShapeCount(), count);
    // A three-point plane through points not on one line.
    ReferenceGeometryCommand three;
    three.SetPlaneByThreePoints({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    EXPECT_EQ(Dispatch(three), 0);
}

TEST(ReferenceGeometryCommand, WithoutADocumentNothingIsRegistered)
{
    StartWithDocument();
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    MessageCapture messages;
    ReferenceGeometryCommand command;
    command.SetPoint(gp_Pnt(0, 0, 0));
    EXPECT_EQ(Dispatch(command), 1);
    // Without a document, creation gives a different message, about registration, while the status
    // is still 1.
    EXPECT_TRUE(messages.Contains(QStringLiteral("Failed to register reference geometry.")));
}

} // namespace test_small_commands_cpp
