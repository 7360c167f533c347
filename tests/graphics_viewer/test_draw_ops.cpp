// The draw-operation manager with a recording operation, and the previews of the common base.

#include "DrawOpCommon.h"
#include "DrawOpMgr.h"
#include "OvraShapeManager.h"
#include "ViewerTestSupport.h"

#include <QCoreApplication>
#include <QTest>

#include <vtkActor.h>
#include <vtkMapper.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace test_draw_ops_cpp {

namespace {

using Log = std::vector<std::string>;

// Writes every call it gets into a log that outlives it; answers as told.
class RecordingOp : public DrawOpCommon
{
public:
    // The log is shared, so entries written by the destructor stay readable after the manager
    // deletes the op.
    RecordingOp(std::string name, std::shared_ptr<Log> log) : m_name(std::move(name)), m_log(std::move(log)) {}
    ~RecordingOp() override { Note("deleted"); }

    void InitAction(SarnBasicViewer*) override
    {
        Note("InitAction");
        // Lets a test mark the op finished during InitAction, which StartOp then ends at once.
        if (finishOnInit)
            m_bActionFinished = true;
    }
    void ActionCancelled(SarnBasicViewer* viewer) override
    {
        Note("ActionCancelled");
        // Calls the base as well, so the base's removal of previews and of the first point still
        // happens.
        DrawOpCommon::ActionCancelled(viewer);
    }
    bool LButtonDown(SarnBasicViewer*, const double*) override { return Note("LButtonDown"); }
    bool LButtonUp(SarnBasicViewer* viewer, const double*) override
    {
        Note("LButtonUp");
        if (endOnLeftUp) {
            // The op ends itself from inside its own slot. The manager defers deletion, so this
            // method can go on logging and return answer.
            DrawOpMgr::GetInstance()->EndOp(this, viewer);
            Note("after EndOp"); // still alive after its own EndOp
        }
        return answer;
    }
    bool LButtonDoubleClick(SarnBasicViewer*, const double*) override { return Note("LButtonDoubleClick"); }
    bool RButtonDown(SarnBasicViewer*, const double*) override { return Note("RButtonDown"); }
    bool RButtonUp(SarnBasicViewer*, const double*) override { return Note("RButtonUp"); }
    bool MovePoint(SarnBasicViewer*, const double* point) override
    {
        // Keeps the last point passed, so a test can check that the manager forwards the point
        // unchanged.
        lastPoint = {point[0], point[1], point[2]};
        return Note("MovePoint");
    }
    bool KeyDown(SarnBasicViewer*, int) override { return Note("KeyDown"); }
    void ChildActionFinished(SarnBasicViewer*) override
    {
        Note("ChildActionFinished");
        // Lets a test mark the parent finished when a child ends, so the manager also ends the
        // parent.
        if (finishWhenChildEnds)
            m_bActionFinished = true;
    }
    void FinishCurrentOp(SarnBasicViewer* viewer) override
    {
        Note("FinishCurrentOp");
        DrawOpCommon::FinishCurrentOp(viewer);
    }

    // Preview drawing made reachable.
    using DrawOpCommon::DrawTempCircle;
    using DrawOpCommon::DrawTempLine;
    using DrawOpCommon::DrawTempTriangle;

    // Switches that tests set to steer the op. answer is what every bool slot returns, and so what
    // ProcessMouseEvent reports for a routed event.
    bool finishOnInit = false;
    bool finishWhenChildEnds = false;
    bool endOnLeftUp = false;
    bool answer = true;
    std::array<double, 3> lastPoint{};

private:
    // Logs the entry as name:slot and returns answer, so a slot can record and reply in one line.
    bool Note(const char* what)
    {
        m_log->push_back(m_name + ":" + what);
        return answer;
    }
    std::string m_name;
    std::shared_ptr<Log> m_log;
};

class DrawOpMgrTest : public ::testing::Test
{
protected:
    // The application must exist for the deferred deletion that Settle drains.
    void SetUp() override { viewer_test::Application(); }
    // Ops are created with new and handed to the manager by StartOp or StartChildOp, which deletes
    // them after they end; the tests never delete them.
    RecordingOp* Make(const char* name) { return new RecordingOp(name, log); }
    // Lets the manager's deferred deletion run.
    static void Settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    std::shared_ptr<Log> log = std::make_shared<Log>();
    // The manager is a singleton, so its current op and first point carry over from one test to
    // the next.
    DrawOpMgr* mgr = DrawOpMgr::GetInstance();
    const double point[3] = {1.0, 2.0, 3.0};
};

// With no op, every event type from 0 to 7 reports false and Escape does nothing. Ending with null
// ops is accepted.
TEST_F(DrawOpMgrTest, WithoutOperationNothingIsRouted)
{
    EXPECT_EQ(mgr->GetCurrentOp(), nullptr);
    for (int type = 0; type <= 7; ++type)
        EXPECT_FALSE(mgr->ProcessMouseEvent(nullptr, static_cast<DrawOpMgr::EnMouseEventType>(type), point));
    mgr->ProcessKeyDown(nullptr, Qt::Key_Escape);
    mgr->ProcessKeyUp(nullptr, Qt::Key_Escape);
    EXPECT_EQ(mgr->GetCurrentOp(), nullptr);
    mgr->EndOp(nullptr, nullptr);
    mgr->EndCurrentOp(nullptr, nullptr);
}

TEST_F(DrawOpMgrTest, EventsReachTheTopOperationsSlots)
{
    RecordingOp* op = Make("op");
    mgr->StartOp(op, nullptr);
    EXPECT_EQ(mgr->GetCurrentOp(), op);
    // StartOp calls InitAction once and makes the op current.
    EXPECT_EQ(*log, (Log{"op:InitAction"}));
    log->clear();

    const struct
    {
        int type;
        const char* slot;
    } cases[] = {{1, "op:MovePoint"}, {2, "op:LButtonDown"}, {3, "op:LButtonUp"}, {4, "op:LButtonDoubleClick"},
        {5, "op:RButtonDown"}, {6, "op:RButtonUp"}};
    for (const auto& c : cases) {
        log->clear();
        EXPECT_TRUE(mgr->ProcessMouseEvent(nullptr, static_cast<DrawOpMgr::EnMouseEventType>(c.type), point));
        EXPECT_EQ(*log, (Log{c.slot})) << c.type;
    }
    EXPECT_EQ(op->lastPoint, (std::array<double, 3>{1, 2, 3}));
    // With answer false the routed call reports false too, so ProcessMouseEvent passes the op's
    // answer through; the point {1, 2, 3} reached MovePoint unchanged.
    op->answer = false;
    EXPECT_FALSE(mgr->ProcessMouseEvent(nullptr, DrawOpMgr::EnMouseMove, point));
    log->clear();
    // Types 0 and 7 are not routed: they report false and log nothing.
    for (int type : {0, 7}) {
        EXPECT_FALSE(mgr->ProcessMouseEvent(nullptr, static_cast<DrawOpMgr::EnMouseEventType>(type), point));
    }
    mgr->ProcessKeyDown(nullptr, Qt::Key_A); // not Escape: ignored, KeyDown is never called
    mgr->ProcessKeyDown(nullptr, Qt::Key_Return);
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(mgr->GetCurrentOp(), op);
}

// Escape runs ActionCancelled and then FinishCurrentOp and pops the op. The base clean-up clears
// the first point set before, and the op itself is deleted only once events are processed.
TEST_F(DrawOpMgrTest, EscapeCancelsFinishesAndDropsTheOperationThenDeletesItLater)
{
    RecordingOp* op = Make("op");
    mgr->StartOp(op, nullptr);
    mgr->SetFirstPoint(gp_Pnt(1, 1, 1));
    log->clear();
    mgr->ProcessKeyDown(nullptr, Qt::Key_Escape);
    EXPECT_EQ(*log, (Log{"op:ActionCancelled", "op:FinishCurrentOp"}));
    EXPECT_EQ(mgr->GetCurrentOp(), nullptr);
    gp_Pnt first;
    EXPECT_FALSE(mgr->GetFirstPoint(first));
    Settle();
    EXPECT_EQ(log->back(), "op:deleted");
}

TEST_F(DrawOpMgrTest, StartOpCancelsTheRunningOperations)
{
    RecordingOp* parent = Make("parent");
    RecordingOp* child = Make("child");
    mgr->StartOp(parent, nullptr);
    mgr->StartChildOp(child, nullptr);
    EXPECT_EQ(mgr->GetCurrentOp(), child);
    log->clear();

    RecordingOp* next = Make("next");
    mgr->StartOp(next, nullptr);
    // Starting a new top-level op first cancels and finishes the running chain from the top down,
    // child before parent, and only then initialises the new op.
    EXPECT_EQ(*log, (Log{"child:ActionCancelled", "child:FinishCurrentOp", "parent:ActionCancelled",
                         "parent:FinishCurrentOp", "next:InitAction"}));
    EXPECT_EQ(mgr->GetCurrentOp(), next);
    log->clear();
    Settle();
    // Both old ops are deleted during the settle; their order is not checked.
    EXPECT_EQ(log->size(), 2u);
    EXPECT_NE(std::find(log->begin(), log->end(), "child:deleted"), log->end());
    EXPECT_NE(std::find(log->begin(), log->end(), "parent:deleted"), log->end());
}

// InitAction marks the op finished, so StartOp ends it straight away. FinishCurrentOp follows and
// nothing is left current.
TEST_F(DrawOpMgrTest, OperationFinishedByItsInitIsEndedInsideStartOp)
{
    RecordingOp* op = Make("op");
    op->finishOnInit = true;
    mgr->StartOp(op, nullptr);
    EXPECT_EQ(*log, (Log{"op:InitAction", "op:FinishCurrentOp"}));
    EXPECT_EQ(mgr->GetCurrentOp(), nullptr);
}

TEST_F(DrawOpMgrTest, EndOpTellsTheParentAndEndsItWhenFinished)
{
    struct Case
    {
        bool parentFinishes;
        Log expected;
        bool parentStays;
    };
    // Ending a child always finishes it and tells its parent. The parent stays current unless
    // ChildActionFinished marked it finished; in that case it is finished and dropped as well.
    const Case cases[] = {
        {false, {"child:FinishCurrentOp", "parent:ChildActionFinished"}, true},
        {true, {"child:FinishCurrentOp", "parent:ChildActionFinished", "parent:FinishCurrentOp"}, false},
    };
    for (const Case& c : cases) {
        RecordingOp* parent = Make("parent");
        parent->finishWhenChildEnds = c.parentFinishes;
        RecordingOp* child = Make("child");
        mgr->StartOp(parent, nullptr);
        mgr->StartChildOp(child, nullptr);
        log->clear();
        mgr->EndOp(child, nullptr);
        EXPECT_EQ(*log, c.expected);
        EXPECT_EQ(mgr->GetCurrentOp(), c.parentStays ? parent : nullptr);
        // Each case settles, so its ops are deleted before the next case starts fresh.
        Settle();
    }
}

// Escape cancels only the child, but the parent is still told. Having marked itself finished, the
// parent is ended too.
TEST_F(DrawOpMgrTest, EscapeOnAChildTellsItsParent)
{
    RecordingOp* parent = Make("parent");
    parent->finishWhenChildEnds = true;
    RecordingOp* child = Make("child");
    mgr->StartOp(parent, nullptr);
    mgr->StartChildOp(child, nullptr);
    log->clear();
    mgr->ProcessKeyDown(nullptr, Qt::Key_Escape);
    EXPECT_EQ(*log, (Log{"child:ActionCancelled", "child:FinishCurrentOp", "parent:ChildActionFinished",
                         "parent:FinishCurrentOp"}));
    EXPECT_EQ(mgr->GetCurrentOp(), nullptr);
}

// Unlike EndOp, EndCurrentOp finishes the child without calling ChildActionFinished, and the
// parent becomes current again.
TEST_F(DrawOpMgrTest, EndCurrentOpLeavesTheParentAlone)
{
    RecordingOp* parent = Make("parent");
    RecordingOp* child = Make("child");
    mgr->StartOp(parent, nullptr);
    mgr->StartChildOp(child, nullptr);
    log->clear();
    mgr->EndCurrentOp(child, nullptr);
    EXPECT_EQ(*log, (Log{"child:FinishCurrentOp"}));
    EXPECT_EQ(mgr->GetCurrentOp(), parent);
}

// The op ends itself while handling LButtonUp. The log shows the manager finishing it inside EndOp
// and the op's code still running afterwards, with deletion only during the settle.
TEST_F(DrawOpMgrTest, AnOperationRunsOnAfterItsOwnEndOpAndIsDeletedAfterwards)
{
    RecordingOp* op = Make("op");
    op->endOnLeftUp = true;
    mgr->StartOp(op, nullptr);
    log->clear();
    mgr->ProcessMouseEvent(nullptr, DrawOpMgr::EnLButtonUp, point);
    EXPECT_EQ(*log, (Log{"op:LButtonUp", "op:FinishCurrentOp", "op:after EndOp"}));
    EXPECT_EQ(mgr->GetCurrentOp(), nullptr);
    Settle();
    EXPECT_EQ(log->back(), "op:deleted");
}

TEST_F(DrawOpMgrTest, FirstPointAndOutputString)
{
    gp_Pnt point;
    EXPECT_FALSE(mgr->GetFirstPoint(point));
    mgr->SetFirstPoint(gp_Pnt(4, 5, 6));
    EXPECT_TRUE(mgr->GetFirstPoint(point));
    EXPECT_TRUE(point.IsEqual(gp_Pnt(4, 5, 6), 0.0));
    mgr->ClearFirstPoint();
    gp_Pnt after;
    EXPECT_FALSE(mgr->GetFirstPoint(after));
    // ClearFirstPoint only marks the point as unset: GetFirstPoint returns false yet still writes
    // the old (4, 5, 6) into its argument.
    EXPECT_TRUE(after.IsEqual(gp_Pnt(4, 5, 6), 0.0));

    EXPECT_TRUE(mgr->GetOutputString().isEmpty());
    mgr->SetOutputString(QStringLiteral("Snap End Point:1.00000, 2.00000, 3.00000"));
    EXPECT_EQ(mgr->GetOutputString(), QStringLiteral("Snap End Point:1.00000, 2.00000, 3.00000"));
}

// The base class answers false from every slot, is not finished, and is partial only when built
// with true. GetPointList returns the live list, so the push_back makes three points, and the copy
// carries both the list and the status string.
TEST(DrawOpCommon, DefaultsAndCopies)
{
    auto log = std::make_shared<Log>();
    DrawOpCommon plain;
    const double p[3] = {0, 0, 0};
    EXPECT_FALSE(plain.IsActionFinished());
    EXPECT_FALSE(plain.IsPartial());
    EXPECT_FALSE(plain.LButtonDown(nullptr, p));
    EXPECT_FALSE(plain.LButtonUp(nullptr, p));
    EXPECT_FALSE(plain.LButtonDoubleClick(nullptr, p));
    EXPECT_FALSE(plain.RButtonDown(nullptr, p));
    EXPECT_FALSE(plain.RButtonUp(nullptr, p));
    EXPECT_FALSE(plain.MovePoint(nullptr, p));
    EXPECT_FALSE(plain.KeyDown(nullptr, Qt::Key_Escape));
    plain.ChildActionFinished(nullptr);
    EXPECT_TRUE(DrawOpCommon(true).IsPartial());

    plain.SetPointList({gp_Pnt(1, 0, 0), gp_Pnt(2, 0, 0)});
    plain.GetPointList().push_back(gp_Pnt(3, 0, 0));
    plain.SetStatusString(QStringLiteral("Box : Input base point:"));
    DrawOpCommon copy(plain);
    EXPECT_EQ(copy.GetPointList().size(), 3u);
    EXPECT_EQ(copy.GetStatusString(), QStringLiteral("Box : Input base point:"));
}

// Members are built in order: the sized viewer brings up the application and the viewer before the
// op. log is declared before op, so the op's destructor still has a log to write to.
class DrawOpPreviewTest : public ::testing::Test
{
protected:
    viewer_test::SizedViewer sized;
    SarnBasicViewer* viewer = &sized.viewer;
    std::shared_ptr<Log> log = std::make_shared<Log>();
    RecordingOp op{"op", log};
    vtkRenderer* renderer() { return viewer->GetRenderer(); }
};

// Line and triangle previews share one actor slot, read through GetTempLineActor, so drawing one
// removes the other from the renderer. The line is drawn as wireframe at opacity 0.8 in colour (1,
// 0.2, 0.2).
TEST_F(DrawOpPreviewTest, LineAndTrianglePreviewsReplaceEachOther)
{
    const double a[3] = {0, 0, 0};
    const double b[3] = {10, 0, 0};
    const double c[3] = {0, 10, 0};
    op.DrawTempLine(viewer, a, b);
    vtkActor* line = op.GetTempLineActor();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(renderer()->HasViewProp(line));
    EXPECT_DOUBLE_EQ(line->GetProperty()->GetOpacity(), 0.8);
    EXPECT_EQ(line->GetProperty()->GetRepresentation(), VTK_WIREFRAME);
    EXPECT_EQ(viewer_test::ColorOf(line), (viewer_test::Rgb{1.0, 0.2, 0.2}));
    EXPECT_EQ(line->GetMapper()->GetInput()->GetNumberOfPoints(), 2);

    op.DrawTempTriangle(viewer, a, b, c);
    vtkActor* triangle = op.GetTempLineActor();
    EXPECT_FALSE(renderer()->HasViewProp(line));
    EXPECT_TRUE(renderer()->HasViewProp(triangle));
    EXPECT_EQ(triangle->GetMapper()->GetInput()->GetNumberOfPoints(), 3);

    // Equal points: the old preview goes, no new one comes.
    op.DrawTempLine(viewer, a, a);
    EXPECT_FALSE(renderer()->HasViewProp(triangle));
    // The slot still holds the removed triangle actor, so a non-null GetTempLineActor does not
    // mean a preview is shown.
    EXPECT_EQ(op.GetTempLineActor(), triangle);
}

// Centre (5, 5, 0) and point (8, 5, 0) give radius 3, so the circle spans x and y from 2 to 8 in
// the plane z = 0. The 65 points make 64 segments.
TEST_F(DrawOpPreviewTest, CirclePreviewIsSixtyFourSegmentsAboutZ)
{
    const double centre[3] = {5, 5, 0};
    const double on[3] = {8, 5, 0};
    op.DrawTempCircle(viewer, centre, on);
    vtkActor* circle = op.GetTempCircleActor();
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(renderer()->HasViewProp(circle));
    EXPECT_DOUBLE_EQ(circle->GetProperty()->GetOpacity(), 0.6);
    EXPECT_FLOAT_EQ(circle->GetProperty()->GetLineWidth(), 1.0f);
    // Update brings the mapper's input up to date before its points and bounds are read.
    circle->GetMapper()->Update();
    auto* poly = vtkPolyData::SafeDownCast(circle->GetMapper()->GetInput());
    EXPECT_EQ(poly->GetNumberOfPoints(), 65);
    double bounds[6];
    poly->GetBounds(bounds);
    EXPECT_NEAR(bounds[0], 2.0, 1e-6);
    EXPECT_NEAR(bounds[3], 8.0, 1e-6);
    EXPECT_NEAR(bounds[5], 0.0, 1e-9);

    op.DrawTempCircle(viewer, centre, centre); // degenerate, still made
    // The degenerate circle still replaces the old one: the earlier actor leaves the renderer and
    // the new one is shown.
    EXPECT_FALSE(renderer()->HasViewProp(circle));
    EXPECT_TRUE(renderer()->HasViewProp(op.GetTempCircleActor()));
}

// Finishing or cancelling through the base, with the override skipped by the qualified calls,
// removes both previews and clears the manager's first point. Neither path marks the op finished.
TEST_F(DrawOpPreviewTest, FinishAndCancelRemoveThePreviewsAndTheFirstPoint)
{
    const double a[3] = {0, 0, 0};
    const double b[3] = {1, 0, 0};
    for (bool cancel : {false, true}) {
        op.DrawTempLine(viewer, a, b);
        op.DrawTempCircle(viewer, a, b);
        DrawOpMgr::GetInstance()->SetFirstPoint(gp_Pnt(1, 2, 3));
        if (cancel)
            op.DrawOpCommon::ActionCancelled(viewer);
        else
            op.DrawOpCommon::FinishCurrentOp(viewer);
        EXPECT_FALSE(renderer()->HasViewProp(op.GetTempLineActor())) << cancel;
        EXPECT_FALSE(renderer()->HasViewProp(op.GetTempCircleActor())) << cancel;
        gp_Pnt first;
        EXPECT_FALSE(DrawOpMgr::GetInstance()->GetFirstPoint(first)) << cancel;
        EXPECT_FALSE(op.IsActionFinished());
    }
}

// Puts a blue box in a fresh document and hands its label to AddShapeToViewer. The viewer's shape
// manager then knows the box with id 0, and the viewer maps its TShape to exactly one actor.
TEST_F(DrawOpPreviewTest, AddShapeToViewerShowsTheLabelsShape)
{
    viewer_test::NewDocument();
    const TopoDS_Shape box = viewer_test::MakeBox(gp_Pnt(0, 0, 0), 1, 1, 1);
    TDF_Label label = viewer_test::AddShapeToDocument(box, {0, 0, 1});
    op.AddShapeToViewer(viewer, label);
    EXPECT_EQ(viewer->GetShapeManager()->getIdFromShape(box), 0);
    EXPECT_EQ(viewer->GetTopoDSShapeToActorMap().count(box.TShape()), 1u);
}

} // namespace

} // namespace test_draw_ops_cpp
