// The B-spline curve and the curve operations through the command manager: refusals, results
// and their names, the plain record their display gives them, no selection, one undo step,
// undo and redo with and without a document, failures and exceptions inside Execute.

#include "features/SurfaceTestSupport.h"

#include "CurveCommands.h"
#include "FeatureHistoryManager.h"
#include "OvraSelectionMgr.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Circ.hxx>

#include <gtest/gtest.h>

#include <cmath>

namespace test_curve_commands_cpp {

using namespace feature_test;
using namespace surface_test;

namespace {

// The end points of an edge in the order of its curve.
void Ends(const TopoDS_Shape& shape, gp_Pnt& first, gp_Pnt& last)
{
    TopoDS_Vertex a, b;
    // TopoDS::Edge casts the shape to an edge, so callers pass an edge; the B-spline test asserts
    // TopAbs_EDGE before calling this.
    TopExp::Vertices(TopoDS::Edge(shape), a, b);
    first = BRep_Tool::Pnt(a);
    last = BRep_Tool::Pnt(b);
}

// Returns a raw heap pointer meant for RunUICommand; the tests never delete a command they have
// run, and only delete one by hand when it is not run.
CreateBSplineCurveCommand* BSpline(const std::vector<gp_Pnt>& points, int degree, bool periodic,
                                   const std::string& name)
{
    auto* command = new CreateBSplineCurveCommand();
    command->SetPoints(points);
    command->SetDegree(degree);
    command->SetPeriodic(periodic);
    command->SetName(name);
    return command;
}

// The operation number picks what the command does; the expected results below show 0 offsetting,
// 1 extending and 2 trimming the curve.
CurveOpCommand* CurveOperation(const TopoDS_Shape& curve, int operation)
{
    auto* command = new CurveOpCommand();
    command->SetCurve(curve);
    command->SetOperation(operation);
    return command;
}

} // namespace

// An empty list and a one-point list both fail the count check: RunUICommand returns 3 (a
// refusal), exactly one message at level 2 is logged, and no shape is added.
TEST(BSplineCurve, TooFewPointsRefused)
{
    StartFeatureDocument();
    const int shapes = ShapeCount();
    for (const std::vector<gp_Pnt>& points : {std::vector<gp_Pnt>{}, std::vector<gp_Pnt>{gp_Pnt(1, 2, 3)}}) {
        MessageCapture messages;
        EXPECT_EQ(RunUICommand(BSpline(points, 3, false, "")), 3);
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].first, 2);
        EXPECT_EQ(messages.Messages()[0].second, "CreateBSplineCurve: need at least 2 points.");
        EXPECT_EQ(ShapeCount(), shapes);
    }
}

TEST(BSplineCurve, CurvesNamesRecordsAndOneUndoStep)
{
    const std::vector<gp_Pnt> open3{gp_Pnt(0, 0, 0), gp_Pnt(5, 3, 0), gp_Pnt(10, 0, 0)};
    const std::vector<gp_Pnt> open5{gp_Pnt(0, 0, 0), gp_Pnt(2, 4, 1), gp_Pnt(5, 5, 2), gp_Pnt(8, 4, 1),
                                    gp_Pnt(10, 0, 0)};
    const std::vector<gp_Pnt> ring{gp_Pnt(5, 0, 0), gp_Pnt(0, 5, 0), gp_Pnt(-5, 0, 0), gp_Pnt(0, -5, 0)};
    // Per case: the input for the command and, in closed, whether the check expects coincident
    // ends instead of ends lying on the first and last points; an empty name expects the default
    // name.
    const struct
    {
        std::vector<gp_Pnt> points;
        int degree;
        bool periodic;
        std::string name;
        bool closed;
    } cases[] = {
        {{gp_Pnt(0, 0, 0), gp_Pnt(3, 4, 0)}, 3, false, "", false},
        // Three points with degree 3: the creator's plain interpolation.
        {open3, 3, false, "Rail", false},
        {open5, 3, false, "", false},
        {ring, 3, true, "Ring", true},
    };
    const auto doc = StartFeatureDocument();
    for (const auto& c : cases) {
        // The baselines are taken again for each case, so every pass measures only its own one
        // shape and one undo step.
        const int undos = doc->GetAvailableUndos();
        const int shapes = ShapeCount();
        MessageCapture messages;
        ASSERT_EQ(RunUICommand(BSpline(c.points, c.degree, c.periodic, c.name)), 0) << c.points.size();
        EXPECT_TRUE(messages.Messages().empty()) << messages.Text().toStdString();
        // No open command is left, so the creation was committed and not left pending.
        EXPECT_FALSE(doc->HasOpenCommand());
        // Exactly one new undo step per creation, whatever the point count or periodicity.
        EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
        ASSERT_EQ(ShapeCount(), shapes + 1);
        const TDF_Label label = NewestLabel();
        const TopoDS_Shape curve = ShapeAt(label);
        ASSERT_EQ(curve.ShapeType(), TopAbs_EDGE);
        gp_Pnt first, last;
        Ends(curve, first, last);
        // A periodic ring cannot end on its first and last points, so it only has to close: either
        // the edge reports closed or its ends meet within 1e-6.
        if (c.closed) {
            EXPECT_TRUE(BRep_Tool::IsClosed(TopoDS::Edge(curve)) || first.Distance(last) < 1e-6);
        } else {
            // An open curve must start exactly on the first point and end exactly on the last,
            // here with a tolerance of 1e-6.
            EXPECT_LT(first.Distance(c.points.front()), 1e-6);
            EXPECT_LT(last.Distance(c.points.back()), 1e-6);
        }
        const std::string name = ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(label);
        // rfind with position 0 equal to 0 means the default name begins with BSpline, e.g.
        // BSpline1 would pass.
        if (c.name.empty())
            EXPECT_EQ(name.rfind("BSpline", 0), 0u) << name;
        else
            EXPECT_EQ(name, c.name);
        // The display recorded the label first: no record of the command's own.
        const FeatureHistoryItem* feature = FeatureAt(label);
        ASSERT_NE(feature, nullptr);
        EXPECT_NE(feature->type, "BSplineCurve");
        // Creating the curve selects nothing.
        EXPECT_TRUE(Selected().empty());
    }
}

TEST(BSplineCurve, UndoRedoKeepTheLabelAndWorkWithoutDocument)
{
    const auto doc = StartFeatureDocument();
    // A box is shown first, so the curve gets a label of its own and the snapshots also cover a
    // shape the command must not touch.
    const TDF_Label box = ShownBox(doc, 0, 0, 0);
    const auto before = Snapshot();
    auto* command = BSpline({gp_Pnt(0, 0, 20), gp_Pnt(4, 1, 20), gp_Pnt(8, 0, 22), gp_Pnt(12, 2, 20)}, 3, false, "C");
    ASSERT_EQ(RunUICommand(command), 0);
    const auto after = Snapshot();
    const TDF_Label label = NewestLabel();
    ASSERT_FALSE(label.IsEqual(box));
    // Two rounds, so an undo that follows a redo must give back exactly the same state as the
    // first undo did; an empty string from CompareSnapshots means no difference.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(UndoLast(), eStatusCode::Success);
        EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
        ASSERT_EQ(RedoLast(), eStatusCode::Success);
        EXPECT_EQ(CompareSnapshots(after, Snapshot()), "");
        // The name C is still on the same label after each redo, so redo restores the original
        // label and does not make a new one.
        EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(label), "C");
    }
    // No document: only trees and viewer are refreshed, and both answer true.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    // Default-constructed commands that were never executed still answer true to Undo and Redo.
    CreateBSplineCurveCommand loose;
    EXPECT_TRUE(loose.Undo());
    EXPECT_TRUE(loose.Redo());
    CurveOpCommand operation;
    EXPECT_TRUE(operation.Undo());
    EXPECT_TRUE(operation.Redo());
    // The document is put back because the manager is a shared singleton and the later checks and
    // tests use it.
    ShapeDocMgr::GetInstance()->SetDoc(doc);
}

// Execute is called directly, so nothing passes through the manager: the status is nonzero, the
// only text is the creation failure, and after the document is restored it holds no extra shape.
TEST(BSplineCurve, ExecuteWithoutDocumentAddsNothing)
{
    const auto doc = StartFeatureDocument();
    const int shapes = ShapeCount();
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    MessageCapture messages;
    CreateBSplineCurveCommand command;
    command.SetPoints({gp_Pnt(0, 0, 0), gp_Pnt(1, 1, 0), gp_Pnt(2, 0, 0)});
    command.Execute();
    EXPECT_NE(command.GetStatusCode(), 0);
    EXPECT_EQ(messages.Text(), "CreateBSplineCurve: creation failed.");
    ShapeDocMgr::GetInstance()->SetDoc(doc);
    EXPECT_EQ(ShapeCount(), shapes);
}

// A table of CanExecute answers: with no curve, every operation is refused with a level-2 message;
// an offset of 0 is refused silently while -2 passes; an extension of 0 or -1 is refused silently
// while 0.5 passes; trim and the unknown operation 5 pass the check.
TEST(CurveOp, CanExecuteTable)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label line = ShownLine(doc, gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    const struct
    {
        bool curve;
        int operation;
        double offset, extend;
        bool accepted;
        const char* text;
    } cases[] = {
        {false, 0, 1, 1, false, "CurveOp: curve is null."},
        {false, 2, 0, 0, false, "CurveOp: curve is null."},
        {true, 0, 0.0, 1, false, ""},
        {true, 0, -2.0, 0, true, ""},
        {true, 1, 0, 0.0, false, ""},
        {true, 1, 0, -1.0, false, ""},
        {true, 1, 0, 0.5, true, ""},
        {true, 2, 0, 0, true, ""},
        {true, 5, 0, 0, true, ""},
    };
    for (const auto& c : cases) {
        CurveOpCommand command;
        // Without SetCurve the command keeps a null curve, which is what the first two cases test.
        if (c.curve)
            command.SetCurve(ShapeAt(line));
        command.SetOperation(c.operation);
        command.SetOffsetDistance(c.offset);
        command.SetExtendDistance(c.extend);
        MessageCapture messages;
        EXPECT_EQ(command.CanExecute(), c.accepted) << c.operation << " " << c.offset << " " << c.extend;
        EXPECT_EQ(messages.Text(), c.text);
        // Any text that is logged must be at level 2.
        if (!messages.Messages().empty())
            EXPECT_EQ(messages.Messages()[0].first, 2);
    }
}

// Worked cases on the line from 0 to 10: extending by 5 at the end gives 0 to 15, extending at the
// start gives -5 to 10, the default trim gives 0 to 1, and a range of 6 to 2 is ordered into 2 to
// 6, which has length 4.
TEST(CurveOp, ResultsNamesRecordsAndTheUnchangedInput)
{
    const struct
    {
        int operation;
        double value;
        bool atEnd;
        double start, end;
        std::string name;
        double length;
        gp_Pnt first, last;
    } cases[] = {
        {1, 5, true, 0, 1, "", 15, gp_Pnt(0, 0, 0), gp_Pnt(15, 0, 0)},
        {1, 5, false, 0, 1, "Longer", 15, gp_Pnt(-5, 0, 0), gp_Pnt(10, 0, 0)},
        // The default range keeps the first unit of the line.
        {2, 0, true, 0, 1, "", 1, gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)},
        {2, 0, true, 6, 2, "Middle", 4, gp_Pnt(2, 0, 0), gp_Pnt(6, 0, 0)},
    };
    const auto doc = StartFeatureDocument();
    const TDF_Label line = ShownLine(doc, gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    for (const auto& c : cases) {
        const int shapes = ShapeCount();
        // The line's facts are taken before each run and compared afterwards, to show the input
        // shape is left unchanged.
        const ShapeFacts lineBefore = Facts(ShapeAt(line));
        const int undos = doc->GetAvailableUndos();
        auto* command = CurveOperation(ShapeAt(line), c.operation);
        command->SetExtendDistance(c.value);
        command->SetAtEnd(c.atEnd);
        // Every setter is applied in each case; the expected lengths show that only the setters
        // for the chosen operation change the result.
        command->SetTrimRange(c.start, c.end);
        command->SetResultName(c.name);
        MessageCapture messages;
        ASSERT_EQ(RunUICommand(command), 0) << c.operation << " " << c.name;
        EXPECT_TRUE(messages.Messages().empty()) << messages.Text().toStdString();
        EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
        EXPECT_FALSE(doc->HasOpenCommand());
        ASSERT_EQ(ShapeCount(), shapes + 1);
        const TDF_Label label = NewestLabel();
        // The result goes to a new label; it does not replace the line on its label.
        ASSERT_FALSE(label.IsEqual(line));
        const TopoDS_Shape result = ShapeAt(label);
        EXPECT_NEAR(Length(result), c.length, 1e-6);
        gp_Pnt first, last;
        Ends(result, first, last);
        EXPECT_LT(first.Distance(c.first), 1e-6) << c.operation << " " << c.name;
        EXPECT_LT(last.Distance(c.last), 1e-6) << c.operation << " " << c.name;
        const std::string name = ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(label);
        // With no result name given, the result still gets a nonempty name.
        if (c.name.empty())
            EXPECT_FALSE(name.empty());
        else
            EXPECT_EQ(name, c.name);
        const FeatureHistoryItem* feature = FeatureAt(label);
        ASSERT_NE(feature, nullptr);
        EXPECT_NE(feature->type, "CurveOp");
        // No rebuild function is stored, so the result is not derived again from the line.
        EXPECT_FALSE(bool(feature->rebuildFunc));
        EXPECT_TRUE(SameFacts(lineBefore, Facts(ShapeAt(line))));
        EXPECT_TRUE(Selected().empty());
    }
}

TEST(CurveOp, OffsetOfACircleAndAnOffsetOfZeroRunDirectly)
{
    const auto doc = StartFeatureDocument();
    // A circle of radius 5 around the Z axis at the origin, so its length is 2π·5 ≈ 31.42.
    const TDF_Label circle =
        ShownShape(doc, BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(), gp_Dir(0, 0, 1)), 5)).Edge());
    auto* command = CurveOperation(ShapeAt(circle), 0);
    command->SetOffsetDistance(1);
    // The offset lies one unit away on one side or the other, so its length is 2π·6 ≈ 37.70 or
    // 2π·4 ≈ 25.13; both differ from 31.42 by 2π ≈ 6.28.
    ASSERT_EQ(RunUICommand(command), 0);
    // One unit away from the circle, on whichever side the wire's orientation puts it.
    EXPECT_NEAR(std::fabs(Length(ShapeAt(NewestLabel())) - 2 * M_PI * 5), 2 * M_PI, 1e-3);

    // A zero offset is refused by the check alone: run directly, the operation is tried.
    CurveOpCommand direct;
    direct.SetCurve(ShapeAt(circle));
    direct.SetOperation(0);
    MessageCapture messages;
    // With the offset distance left unset, the check refuses without logging any message.
    EXPECT_FALSE(direct.CanExecute());
    EXPECT_TRUE(messages.Messages().empty());
    direct.Execute();
    // Either outcome is allowed, but a failure must log exactly the text of a failed operation.
    EXPECT_TRUE(direct.GetStatusCode() == 0 || messages.Text() == "CurveOp: operation failed.")
        << messages.Text().toStdString();
    // Success or failure, Execute leaves no open command behind.
    EXPECT_FALSE(doc->HasOpenCommand());
}

TEST(CurveOp, FailuresAndExceptionsLeaveTheDocumentAsItWas)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label line = ShownLine(doc, gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    // An edge without any geometry: the curve operations throw on it.
    TopoDS_Edge bare;
    // MakeEdge on an empty edge gives an edge with no curve at all, which is why the extension in
    // the last case throws.
    BRep_Builder().MakeEdge(bare);
    const struct
    {
        TopoDS_Shape curve;
        int operation;
        bool thrown;
    } cases[] = {
        {ShapeAt(line), 5, false},
        {ShapeAt(line), -1, false},
        // Trimmed to nothing.
        {ShapeAt(line), 2, false},
        {bare, 1, true},
    };
    for (const auto& c : cases) {
        const auto before = Snapshot();
        const int undos = doc->GetAvailableUndos();
        auto* command = CurveOperation(c.curve, c.operation);
        // The same extension and trim range are set in every case, so whether a case fails depends
        // only on its curve and operation.
        command->SetExtendDistance(1);
        command->SetTrimRange(20, 30);
        MessageCapture messages;
        // Status 1 means a failure, unlike the 3 of a refusal; a thrown exception adds one level-2
        // message before the final failure text.
        EXPECT_EQ(RunUICommand(command), 1) << c.operation;
        ASSERT_FALSE(messages.Messages().empty());
        EXPECT_EQ(messages.Messages().back().second, "CurveOp: operation failed.");
        EXPECT_EQ(messages.Messages().size(), c.thrown ? 2u : 1u) << messages.Text().toStdString();
        for (const auto& message : messages.Messages())
            EXPECT_EQ(message.first, 2);
        EXPECT_FALSE(doc->HasOpenCommand());
        // The undo count stays as it was, so a failed operation leaves no undo step behind.
        EXPECT_EQ(doc->GetAvailableUndos(), undos);
        EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
    }

    // Without a document the result has nowhere to go: status 1, no message.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    CurveOpCommand loose;
    loose.SetCurve(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge());
    loose.SetOperation(2);
    MessageCapture silent;
    // The trim itself could succeed here, so the silent status 1 comes from having no document.
    loose.Execute();
    EXPECT_EQ(loose.GetStatusCode(), 1);
    EXPECT_TRUE(silent.Messages().empty());
    ShapeDocMgr::GetInstance()->SetDoc(doc);
}

TEST(CurveOp, UndoRedoKeepTheResultLabel)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label line = ShownLine(doc, gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
    const auto before = Snapshot();
    auto* command = CurveOperation(ShapeAt(line), 1);
    command->SetExtendDistance(2);
    command->SetResultName("Extended");
    ASSERT_EQ(RunUICommand(command), 0);
    const TDF_Label label = NewestLabel();
    const auto after = Snapshot();
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(UndoLast(), eStatusCode::Success);
        EXPECT_EQ(CompareSnapshots(before, Snapshot()), "");
        ASSERT_EQ(RedoLast(), eStatusCode::Success);
        EXPECT_EQ(CompareSnapshots(after, Snapshot()), "");
        // Extending the 10-unit line by 2 gives a length of 12, on the same label after each redo.
        EXPECT_NEAR(Length(ShapeAt(label)), 12, 1e-6);
        EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(label), "Extended");
    }
}

} // namespace test_curve_commands_cpp
