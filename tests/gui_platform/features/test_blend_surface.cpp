// The blend surface through the command manager: every refusal in its order, the setters'
// clamps, the face between two edges (its name, display mode, selection and record), support
// faces with and without labels, rebuilds after an input changed or lost its shape, undo and
// redo of the new result.

#include "features/SurfaceTestSupport.h"

#include "BlendSurfaceCommand.h"
#include "FeatureHistoryManager.h"
#include "SarnNameIndexMgr.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace test_blend_surface_cpp {

using namespace feature_test;
using namespace surface_test;

namespace {

// Builds the command without running it. The caller hands the raw pointer to RunUICommand. Default
// faces are null shapes, which means no support face.
BlendSurfaceCommand* Blend(const TopoDS_Shape& edge1, const TopoDS_Shape& edge2, int continuity = 0,
                           const TopoDS_Shape& face1 = TopoDS_Shape(), const TopoDS_Shape& face2 = TopoDS_Shape())
{
    auto* command = new BlendSurfaceCommand();
    command->SetEdge1(edge1);
    command->SetEdge2(edge2);
    command->SetSupportFace1(face1);
    command->SetSupportFace2(face2);
    // The continuity is set after both support faces. Any refusal tied to continuity is left to
    // Execute, not to this setter.
    command->SetContinuity(continuity);
    return command;
}

TopoDS_Shape Line(const gp_Pnt& a, const gp_Pnt& b)
{
    return BRepBuilderAPI_MakeEdge(a, b).Edge();
}

// The face of the shape whose every point lies at height z.
TopoDS_Shape FaceAtHeight(const TopoDS_Shape& shape, double z)
{
    // Each face's bounding box must have both its low and its high Z within 1e-7 of z. For the
    // box, height 10 picks only the top face.
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        gp_Pnt low, high;
        edit_test::Bounds(it.Current(), low, high);
        if (std::fabs(low.Z() - z) < 1e-7 && std::fabs(high.Z() - z) < 1e-7)
            return it.Current();
    }
    return TopoDS_Shape();
}

} // namespace

TEST(BlendSurface, SettersClamp)
{
    BlendSurfaceCommand command;
    EXPECT_EQ(command.GetContinuity(), 0);
    // A new command starts at continuity 0 and influence 1.0, the values the tables below are
    // checked against.
    EXPECT_EQ(command.GetInfluence(), 1.0);
    const struct
    {
        int continuity;
        int stored;
    } continuities[] = {{7, 2}, {-3, 0}, {1, 1}, {2, 2}};
    for (const auto& c : continuities) {
        command.SetContinuity(c.continuity);
        EXPECT_EQ(command.GetContinuity(), c.stored) << c.continuity;
    }
    const struct
    {
        double influence;
        double stored;
    } influences[] = {{std::numeric_limits<double>::quiet_NaN(), 1.0},
                      {std::numeric_limits<double>::infinity(), 1.0},
                      {5.0, 2.0},
                      {-1.0, 0.0},
                      {0.25, 0.25}};
    for (const auto& c : influences) {
        command.SetInfluence(c.influence);
        EXPECT_EQ(command.GetInfluence(), c.stored) << c.influence;
    }
}

TEST(BlendSurface, RefusalsInTheirOrder)
{
    const auto doc = StartFeatureDocument();
    const int shapes = ShapeCount();
    const TopoDS_Shape a = Line(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    const TopoDS_Shape b = Line(gp_Pnt(0, 10, 5), gp_Pnt(10, 10, 5));
    const TopoDS_Shape circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(), gp_Dir(0, 0, 1)), 3)).Edge();
    // A lone vertex holds no edge, so it is refused with the same text as a null shape.
    const TopoDS_Shape vertexOnly = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Vertex1();
    // A curved support face that does not carry the edges.
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, -10), 2).Shape();
    // The rows follow the command's check order. Each row breaks only the first check it reaches:
    // edge1, then edge2, sameness, degeneracy, continuity without faces, and finally p-curves.
    const struct
    {
        TopoDS_Shape edge1, edge2, face1, face2;
        int continuity;
        const char* text;
    } cases[] = {
        {TopoDS_Shape(), b, {}, {}, 0, "BlendSurface: edge1 is null or has no edges."},
        {vertexOnly, b, {}, {}, 0, "BlendSurface: edge1 is null or has no edges."},
        {a, TopoDS_Shape(), {}, {}, 0, "BlendSurface: edge2 is null or has no edges."},
        {a, a, {}, {}, 0, "BlendSurface: edge1 and edge2 must be different."},
        {a, a.Reversed(), {}, {}, 0, "BlendSurface: edge1 and edge2 must be different."},
        {circle, b, {}, {}, 0, "BlendSurface: degenerate edge is not supported."},
        {a, circle, {}, {}, 0, "BlendSurface: degenerate edge is not supported."},
        {a, b, {}, {}, 1, "BlendSurface: continuity G1/G2 requires supportFace1."},
        {a, b, sphere, {}, 2, "BlendSurface: continuity G1/G2 requires supportFace2."},
        {a, b, sphere, sphere, 1, "BlendSurface: edge1 has no valid p-curve on supportFace1."},
    };
    for (const auto& c : cases) {
        MessageCapture messages;
        // Every refusal returns status 3 and logs exactly one message, of kind 2, with the row's
        // text.
        EXPECT_EQ(RunUICommand(Blend(c.edge1, c.edge2, c.continuity, c.face1, c.face2)), 3) << c.text;
        ASSERT_EQ(messages.Messages().size(), 1u) << c.text;
        EXPECT_EQ(messages.Messages()[0].first, 2);
        EXPECT_EQ(messages.Messages()[0].second.toStdString(), c.text);
    }
    // None of the refusals added a shape to the document.
    EXPECT_EQ(ShapeCount(), shapes);

    // The second side's p-curve: edge 1 lies on its face, edge 2 does not lie on the sphere.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    const TopoDS_Shape top = FaceAtHeight(box, 10);
    MessageCapture messages;
    // The top face is both the edge1 source and support face 1, so edge1 lies on its face. Only
    // the line at y = 20, which is not on the sphere, fails.
    auto* command = Blend(top, Line(gp_Pnt(0, 20, 0), gp_Pnt(10, 20, 0)), 1, top, sphere);
    EXPECT_EQ(RunUICommand(command), 3);
    EXPECT_EQ(messages.Text(), "BlendSurface: edge2 has no valid p-curve on supportFace2.");

    // Execute checks again, and without a document says so.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    MessageCapture noDocument;
    BlendSurfaceCommand loose;
    loose.SetEdge1(a);
    loose.SetEdge2(b);
    loose.Execute();
    EXPECT_EQ(loose.GetStatusCode(), 1);
    EXPECT_EQ(noDocument.Text(), "BlendSurface: no active document.");
    // Undo and Redo both return false after an Execute that did nothing.
    EXPECT_FALSE(loose.Undo());
    EXPECT_FALSE(loose.Redo());
    ShapeDocMgr::GetInstance()->SetDoc(doc);
}

TEST(BlendSurface, FaceBetweenTwoEdgesNamedShownSelectedAndRecorded)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = ShownLine(doc, gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    const TDF_Label b = ShownLine(doc, gp_Pnt(0, 10, 5), gp_Pnt(10, 10, 5));
    const int undos = doc->GetAvailableUndos();
    // The result name carries the global index the command takes next. For example, an index of 7
    // now gives "BlendSurface_8".
    const int next = SarnNameIndexMgr::GetGlobeIndex() + 1;
    auto* command = Blend(ShapeAt(a), ShapeAt(b));
    command->SetInfluence(0.5);
    MessageCapture messages;
    ASSERT_EQ(RunUICommand(command), 0);
    EXPECT_TRUE(messages.Messages().empty()) << messages.Text().toStdString();
    // The whole command, including the new face, its label and its record, adds exactly one undo
    // step.
    EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
    const TopoDS_Shape face = command->GetResultShape();
    ASSERT_EQ(face.ShapeType(), TopAbs_FACE);
    EXPECT_TRUE(IsValid(face));
    // A distance under 1e-4 to each line means the face spans from one edge to the other.
    EXPECT_LT(Distance(face, ShapeAt(a)), 1e-4);
    EXPECT_LT(Distance(face, ShapeAt(b)), 1e-4);
    const TDF_Label label = command->GetResultLabel();
    ASSERT_FALSE(label.IsNull());
    EXPECT_TRUE(ShapeAt(label).IsSame(face));
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    EXPECT_EQ(labels->GetShapeNameByLabel(label), "BlendSurface_" + std::to_string(next));
    EXPECT_EQ(labels->GetShapeDisplayMode(face), "surface");
    ASSERT_EQ(Selected().size(), 1u);
    EXPECT_TRUE(Selected()[0].IsSame(face));
    const FeatureHistoryItem* feature = FeatureAt(label);
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->type, "BlendSurface");
    EXPECT_EQ(feature->name, "BlendSurface");
    // Only the two edge labels are inputs, because no support face was given.
    ASSERT_EQ(feature->inputs.size(), 2u);
    EXPECT_TRUE(feature->inputs[0].IsEqual(a));
    EXPECT_TRUE(feature->inputs[1].IsEqual(b));
    EXPECT_TRUE(bool(feature->rebuildFunc));
    // Without support faces both flags are false and both input indexes are -1.
    const FeatureParams expected{{"continuity", 0},           {"influence", 0.5},
                                 {"hasSupportFace1", false},  {"hasSupportFace2", false},
                                 {"supportFace1InputIndex", -1}, {"supportFace2InputIndex", -1}};
    EXPECT_EQ(feature->parameters, expected);
}

TEST(BlendSurface, SolidAsEdgeSourceAndSupportFaces)
{
    const auto doc = StartFeatureDocument();
    // The box's first edge and the line: a solid stands for its first edge.
    const TDF_Label box = ShownBox(doc, 0, 0, 0);
    const TDF_Label line = ShownLine(doc, gp_Pnt(20, 0, 0), gp_Pnt(20, 0, 10));
    auto* fromSolid = Blend(ShapeAt(box), ShapeAt(line));
    ASSERT_EQ(RunUICommand(fromSolid), 0);
    // The result reaches the box's first edge, so the box was reduced to that edge.
    EXPECT_LT(Distance(fromSolid->GetResultShape(), GetFirstEdge(ShapeAt(box))), 1e-4);

    // Tangent on both sides: each line lies in the plane of its support face.
    const TDF_Label low = ShownLine(doc, gp_Pnt(0, 30, 0), gp_Pnt(10, 30, 0));
    const TDF_Label high = ShownLine(doc, gp_Pnt(0, 40, 10), gp_Pnt(10, 40, 10));
    // The support faces are bounded planar patches, at z = 0 and z = 10. They are the same heights
    // as the low and high lines.
    const TDF_Label lowFace = ShownShape(doc, BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)),
                                                                      0, 10, 20, 30).Face());
    const TDF_Label highFace = ShownShape(doc, BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 10), gp_Dir(0, 0, 1)),
                                                                       0, 10, 40, 50).Face());
    auto* tangent = Blend(ShapeAt(low), ShapeAt(high), 1, ShapeAt(lowFace), ShapeAt(highFace));
    MessageCapture tangentMessages;
    ASSERT_EQ(RunUICommand(tangent), 0) << tangentMessages.Text().toStdString();
    EXPECT_TRUE(IsValid(tangent->GetResultShape()));
    const FeatureHistoryItem* feature = FeatureAt(tangent->GetResultLabel());
    ASSERT_NE(feature, nullptr);
    // The two support faces follow the two edges as inputs 2 and 3. Those positions are what the
    // InputIndex parameters record.
    ASSERT_EQ(feature->inputs.size(), 4u);
    EXPECT_TRUE(feature->inputs[2].IsEqual(lowFace));
    EXPECT_TRUE(feature->inputs[3].IsEqual(highFace));
    const FeatureParams tangentParams{{"continuity", 1},           {"influence", 1.0},
                                      {"hasSupportFace1", true},   {"hasSupportFace2", true},
                                      {"supportFace1InputIndex", 2}, {"supportFace2InputIndex", 3}};
    EXPECT_EQ(feature->parameters, tangentParams);
    EXPECT_TRUE(BlendSurfaceCommand::RebuildFromParams(tangent->GetResultLabel(), feature->parameters));

    // A support face outside the document is not recorded: the rebuild runs without it, and
    // fails when the continuity needs it.
    const TopoDS_Shape looseFace =
        BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 0, 10, 20, 30).Face();
    // looseFace was never added to the document, so it has no label. Only highFace is recorded as
    // an input.
    auto* loose = Blend(ShapeAt(low), ShapeAt(high), 2, looseFace, ShapeAt(highFace));
    ASSERT_EQ(RunUICommand(loose), 0);
    const TDF_Label looseLabel = loose->GetResultLabel();
    feature = FeatureAt(looseLabel);
    // The inputs are low, high and highFace. highFace therefore takes index 2, not 3, while face 1
    // gets index -1.
    ASSERT_EQ(feature->inputs.size(), 3u);
    const FeatureParams looseParams{{"continuity", 2},           {"influence", 1.0},
                                    {"hasSupportFace1", false},  {"hasSupportFace2", true},
                                    {"supportFace1InputIndex", -1}, {"supportFace2InputIndex", 2}};
    EXPECT_EQ(feature->parameters, looseParams);
    // Continuity 2 needs support face 1, which was not recorded, so the rebuild fails.
    EXPECT_FALSE(BlendSurfaceCommand::RebuildFromParams(looseLabel, feature->parameters));
    FeatureParams positional = looseParams;
    // insert replaces the stored continuity. With 0, no support face is needed and the same label
    // rebuilds.
    positional.insert("continuity", 0);
    EXPECT_TRUE(BlendSurfaceCommand::RebuildFromParams(looseLabel, positional));

    // Edge sources outside the document: fewer than two input labels, no rebuild.
    auto* outside = Blend(Line(gp_Pnt(0, 60, 0), gp_Pnt(10, 60, 0)), ShapeAt(high));
    ASSERT_EQ(RunUICommand(outside), 0);
    EXPECT_EQ(FeatureAt(outside->GetResultLabel())->inputs.size(), 1u);
    EXPECT_FALSE(BlendSurfaceCommand::RebuildFromParams(outside->GetResultLabel(), {}));
    // None of the failed rebuilds left a transaction open.
    EXPECT_FALSE(doc->HasOpenCommand());
}

TEST(BlendSurface, RebuildsAfterAnInputChangedOrLostItsShape)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = ShownLine(doc, gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    const TDF_Label b = ShownLine(doc, gp_Pnt(0, 10, 5), gp_Pnt(10, 10, 5));
    auto* command = Blend(ShapeAt(a), ShapeAt(b));
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label label = command->GetResultLabel();
    const FeatureParams params = FeatureAt(label)->parameters;
    const std::string name = ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(label);

    const TopoDS_Shape moved = Line(gp_Pnt(0, 10, 20), gp_Pnt(10, 10, 20));
    // The replace commits its own transaction. Counting undos after it isolates the single step
    // the rebuild adds.
    ReplaceShape(doc, b, moved);
    const int undos = doc->GetAvailableUndos();
    ASSERT_TRUE(BlendSurfaceCommand::RebuildFromParams(label, params));
    EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
    EXPECT_LT(Distance(ShapeAt(label), moved), 1e-4);
    // The old line sat 15 units below the moved one. A face over 1 away from it shows the rebuild
    // used the new input, not a cached one.
    EXPECT_GT(Distance(ShapeAt(label), Line(gp_Pnt(0, 10, 5), gp_Pnt(10, 10, 5))), 1.0);
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(label), name);
    EXPECT_EQ(FeatureAt(label)->type, "BlendSurface");

    // A continuity the rebuild cannot meet without support faces, and an input gone.
    FeatureParams tangent = params;
    // The saved parameters have no support faces, so asking for G1 makes the rebuild fail.
    tangent.insert("continuity", 1);
    EXPECT_FALSE(BlendSurfaceCommand::RebuildFromParams(label, tangent));
    RemoveLabel(doc, a);
    const auto withoutA = Snapshot();
    // The rebuild fails with input a gone. The matching snapshots show it also changed nothing.
    EXPECT_FALSE(BlendSurfaceCommand::RebuildFromParams(label, params));
    EXPECT_EQ(CompareSnapshots(withoutA, Snapshot()), "");
    EXPECT_FALSE(doc->HasOpenCommand());
}

TEST(BlendSurface, UndoRedoKeepTheResultLabel)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label a = ShownLine(doc, gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    const TDF_Label b = ShownLine(doc, gp_Pnt(0, 10, 5), gp_Pnt(10, 10, 5));
    const auto before = Snapshot();
    auto* command = Blend(ShapeAt(a), ShapeAt(b));
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label label = command->GetResultLabel();
    const auto after = Snapshot();
    // A second round checks that undoing a redo also returns the document to the state before the
    // command.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(UndoLast(), eStatusCode::Success);
        EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
        ASSERT_EQ(RedoLast(), eStatusCode::Success);
        EXPECT_EQ(CompareSnapshots(after, Snapshot()), "");
        // Redo puts the face back on the same label, not on a new one.
        EXPECT_TRUE(command->GetResultLabel().IsEqual(label));
        const FeatureHistoryItem* feature = FeatureAt(label);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->type, "BlendSurface");
        EXPECT_TRUE(bool(feature->rebuildFunc));
    }
    // The redone feature still rebuilds.
    EXPECT_TRUE(BlendSurfaceCommand::RebuildFromParams(label, FeatureAt(label)->parameters));

    // Without a document the new-result form skips the document step.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    // Both calls return true with no document set. The document is set again straight after for
    // the rest of the test.
    EXPECT_TRUE(command->Undo());
    EXPECT_TRUE(command->Redo());
    ShapeDocMgr::GetInstance()->SetDoc(doc);
}

} // namespace test_blend_surface_cpp
