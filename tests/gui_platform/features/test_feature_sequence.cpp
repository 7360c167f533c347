// A seeded sequence of feature commands on small boxes, parametric mode on, run through the
// command manager (the new-shape sweep, sew and two-rail sweep among them): undoing every
// one gives back the first document label for label (name, visibility, volume, faces,
// bounding box), redoing every one the last.

#include "features/FeatureTestSupport.h"

#include "BooleanFeatureCommands.h"
#include "ChamferCommand.h"
#include "DeleteFacesCommand.h"
#include "DraftCommand.h"
#include "ExtrudeOffsetCommands.h"
#include "FilletCommand.h"
#include "ParametricFeatureManager.h"
#include "ShapeLabelMgr.h"
#include "CurveCommands.h"
#include "LoftCommands.h"
#include "SewCommand.h"
#include "ShellCommand.h"
#include "SliceSplitCommands.h"
#include "Sweep2Command.h"
#include "SweepCommand.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Circ.hxx>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace test_feature_sequence_cpp {

using namespace feature_test;

namespace {

// The shape's bounding box, quickly (not the tightest).
Bnd_Box QuickBox(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::Add(shape, box, false);
    box.SetGap(0.0);
    return box;
}

// The visible solids of the document, in label order.
std::vector<TopoDS_Shape> VisibleSolids()
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    std::vector<TopoDS_Shape> solids;
    for (const TDF_Label& label : labels->GetAllShapeLabes()) {
        const TopoDS_Shape shape = labels->GetShapeByLabel(label);
        if (!shape.IsNull() && shape.ShapeType() <= TopAbs_SOLID && TopExp_Explorer(shape, TopAbs_SOLID).More() &&
            labels->GetShapeVisibilty(shape))
            solids.push_back(shape);
    }
    return solids;
}

// Builds the next command of the sequence from the generator; null when the document has
// too few shapes for the kind drawn.
IUICommand* NextCommand(std::mt19937& random)
{
    const std::vector<TopoDS_Shape> solids = VisibleSolids();
    if (solids.empty())
        return nullptr;
    std::uniform_int_distribution<std::size_t> pick(0, solids.size() - 1);
    std::uniform_real_distribution<double> unit(0.2, 0.8);
    const std::size_t first = pick(random);
    const TopoDS_Shape one = solids[first];
    const Bnd_Box oneBox = QuickBox(one);
    // The second input of chop and common: another shape whose box meets the first one's.
    std::vector<TopoDS_Shape> near;
    for (const TopoDS_Shape& shape : solids) {
        if (!shape.IsSame(one) && !oneBox.IsOut(QuickBox(shape)))
            near.push_back(shape);
    }
    const TopoDS_Shape other = near.empty() ? TopoDS_Shape() : near[random() % near.size()];
    const ShapeFacts facts = Facts(one);
    const gp_Pnt low = facts.low;
    const gp_Pnt high = facts.high;
    const gp_Pnt inside(low.X() + unit(random) * (high.X() - low.X()), low.Y() + unit(random) * (high.Y() - low.Y()),
                        low.Z() + unit(random) * (high.Z() - low.Z()));
    static const gp_Dir axes[] = {gp_Dir(1, 0, 0), gp_Dir(0, 1, 0), gp_Dir(0, 0, 1), gp_Dir(-1, 0, 0)};
    const gp_Dir axis = axes[random() % 4];
    const bool pair = !other.IsNull();
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(one, TopAbs_EDGE, edges);
    TopTools_IndexedMapOfShape sides;
    TopExp::MapShapes(one, TopAbs_FACE, sides);
    // Kinds 5 and 6 need a second shape, delete faces a solid, and the dressings (7 to 10) a
    // solid still shaped as a box: on some chopped pieces this sequence makes, an exception
    // still escapes a dressing run.
    // The new-shape commands (11 to 15) work from geometry placed at a point inside the
    // shape: a thin swept rod, the shell sewn from the shape's faces, a two-rail surface, a
    // loft between two circles, a B-spline curve.
    int kind = random() % 16;
    if ((kind == 5 || kind == 6) && !pair)
        kind = 2;
    if (kind == 4 && one.ShapeType() != TopAbs_SOLID)
        kind = 3;
    if (kind >= 7 && kind <= 10 && (one.ShapeType() != TopAbs_SOLID || sides.Extent() != 6))
        kind = 3;
    const auto anyEdge = [&] { return static_cast<std::int32_t>(random() % std::max(1, edges.Extent())); };
    const auto anyFace = [&] { return static_cast<std::int32_t>(random() % std::max(1, sides.Extent())); };
    switch (kind) {
    case 0: {
        auto* command = new SliceObjectCommand();
        command->SetShapes({one});
        command->SetSlicePlane(inside, axis);
        return command;
    }
    case 1: {
        auto* command = new SplitObjectCommand();
        command->SetShapes({one});
        command->SetSplitPlane(inside, axis);
        return command;
    }
    case 2: {
        auto* command = new ExtrudeCommand();
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(one, TopAbs_FACE, faces);
        command->SetShapes({faces(1 + static_cast<int>(random() % faces.Extent()))});
        command->SetLengthAndDirection(1.0 + random() % 3, axis.X(), axis.Y(), axis.Z());
        return command;
    }
    case 3: {
        auto* command = new OffsetCommand();
        command->SetShapes({one});
        sOffsetParameter parameters;
        parameters.distance = (random() % 2 ? 0.5 : -0.5);
        command->SetOffsetParameters(parameters);
        return command;
    }
    case 4: {
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(one, TopAbs_FACE, faces);
        QString error;
        return CreateDeleteCommandForShapes({faces(1)}, &error);
    }
    case 7: {
        auto* command = new FilletCommand();
        command->SetShapes({one});
        command->SetRadius(0.3);
        FilletEdgeSpec edge;
        edge.edgeIndex = anyEdge();
        command->SetEdgeSpecs({edge});
        return command;
    }
    case 8: {
        auto* command = new ChamferCommand();
        command->SetShapes({one});
        command->SetDistance(0.3);
        command->SetEdgeIndices({anyEdge()});
        return command;
    }
    case 9: {
        auto* command = new ShellCommand();
        command->SetShapes({one});
        command->SetThickness(-0.3);
        command->SetFaceIndices({anyFace()});
        return command;
    }
    case 10: {
        auto* command = new DraftCommand();
        command->SetShapes({one});
        command->SetDraftParameters(0.05, low.X(), low.Y(), low.Z(), axis.X(), axis.Y(), axis.Z());
        command->SetFaceIndices({anyFace()});
        return command;
    }
    case 11: {
        auto* command = new SweepCommand();
        const gp_Circ circle(gp_Ax2(inside, axis), 0.3);
        command->SetSectionShape(
            BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire()).Face());
        const double length = 1.0 + random() % 3;
        command->SetPathShape(BRepBuilderAPI_MakeEdge(inside, inside.Translated(gp_Vec(axis) * length)).Edge());
        command->SetTwistAngleDeg(random() % 2 ? 45.0 : 0.0);
        command->SetScaleLaw(1.0, 0.5, random() % 2 == 0);
        return command;
    }
    case 12: {
        std::vector<TopoDS_Shape> faces;
        for (int i = 1; i <= sides.Extent(); ++i)
            faces.push_back(sides(i));
        auto* command = new SewCommand();
        command->SetShapes(faces);
        return command;
    }
    case 13: {
        // Two rails along X, 2 apart in Y, and a half circle across them.
        const gp_Pnt start = inside;
        const gp_Pnt across = inside.Translated(gp_Vec(0, 2, 0));
        auto* command = new Sweep2Command();
        command->SetRail1(BRepBuilderAPI_MakeEdge(start, start.Translated(gp_Vec(3, 0, 0))).Edge());
        command->SetRail2(BRepBuilderAPI_MakeEdge(across, across.Translated(gp_Vec(3, 0, 0))).Edge());
        const Handle(Geom_TrimmedCurve) arc =
            GC_MakeArcOfCircle(start, inside.Translated(gp_Vec(0, 1, 1)), across).Value();
        command->SetProfiles({BRepBuilderAPI_MakeEdge(arc).Edge()});
        command->SetContinuity(static_cast<int>(random() % 3));
        return command;
    }
    case 14: {
        const double length = 1.0 + random() % 3;
        const gp_Circ near(gp_Ax2(inside, axis), 0.4);
        const gp_Circ far(gp_Ax2(inside.Translated(gp_Vec(axis) * length), axis), 0.2 + 0.1 * (random() % 3));
        auto* command = new LoftCommand();
        command->SetSections({BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(near).Edge()).Wire(),
                              BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(far).Edge()).Wire()});
        command->SetOptions(true, random() % 2 == 0, false);
        return command;
    }
    case 15: {
        auto* command = new CreateBSplineCurveCommand();
        command->SetPoints({low, inside, high.Translated(gp_Vec(0, 0, 1))});
        return command;
    }
    case 5: {
        auto* command = new ChopCommand();
        command->SetChopCandidates({one, other});
        return command;
    }
    case 6:
    default: {
        auto* command = new CommonCommand();
        command->SetCommonCandidates({one, other});
        return command;
    }
    }
}

} // namespace

TEST(FeatureSequence, TwoHundredCommandsUndoneAndRedoneGiveBackBothDocuments)
{
    const auto doc = StartFeatureDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(true);
    // Every command keeps at least one transaction: the document must keep all of them.
    doc->SetUndoLimit(1000);
    // Two layers of overlapping 4-cubes on a 3-unit grid.
    for (int i = 0; i < 32; ++i)
        ShownBox(doc, (i % 4) * 3.0, (i / 4 % 4) * 3.0, (i / 16) * 3.0, 4.0);
    const auto first = Snapshot();
    std::mt19937 random(20261214);
    int done = 0;
    int newShapes = 0;
    for (int i = 0; i < 200; ++i) {
        IUICommand* command = NextCommand(random);
        if (!command)
            break;
        // Checked before the run: the manager deletes a command that fails.
        const bool newShape = dynamic_cast<SweepCommand*>(command) || dynamic_cast<SewCommand*>(command) ||
                              dynamic_cast<Sweep2Command*>(command) || dynamic_cast<LoftCommand*>(command) ||
                              dynamic_cast<CreateBSplineCurveCommand*>(command);
        if (RunUICommand(command) == 0) {
            ++done;
            newShapes += newShape ? 1 : 0;
        }
        ASSERT_FALSE(doc->HasOpenCommand()) << i;
    }
    EXPECT_GT(done, 100);
    EXPECT_GT(newShapes, 5);
    const auto last = Snapshot();
    int undone = 0;
    while (UndoLast() == eStatusCode::Success)
        ++undone;
    EXPECT_EQ(undone, done);
    EXPECT_EQ(CompareSnapshots(first, Snapshot()), "");
    int redone = 0;
    while (RedoLast() == eStatusCode::Success)
        ++redone;
    EXPECT_EQ(redone, done);
    EXPECT_EQ(CompareSnapshots(last, Snapshot()), "");
}

} // namespace test_feature_sequence_cpp
