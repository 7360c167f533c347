// The curve draw operations driven by clicks through DrawOpMgr on a real viewer: one undo
// step per curve, the failure texts, the polygon's edge dialog (answered by a timer), the
// closing and finishing of the free curves, and their previews.

#include "CommandTestSupport.h"

#include "CurveDrawOps.h"
#include "DrawOpMgr.h"
#include "FeatureHistoryManager.h"
#include "OvraCommandManager.h"
#include "SarnBasicViewer.h"
#include "SarnPreference.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <QApplication>
#include <QInputDialog>
#include <QTimer>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Qt>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <vtkActorCollection.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace test_draw_curve_ops_cpp {

using namespace command_test;

namespace {

// Answers the next edge-number dialog with the value, or cancels it.
void AnswerEdges(int value, bool accept, int tries = 200)
{
    // The lambda fires inside the dialog's own modal event loop, so the answer has to be scheduled
    // before the click that opens the dialog. It polls every 10 ms, up to tries plus one times
    // (201 by default, about two seconds), until a modal widget is up.
    QTimer::singleShot(10, [value, accept, tries] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        // With no modal widget yet, it schedules itself again with one try fewer. At zero tries it
        // gives up without a word, and a dialog that opens later stays open.
        if (!dialog) {
            if (tries > 0)
                AnswerEdges(value, accept, tries - 1);
            return;
        }
        // The value is set on both paths. After reject it is not used, which lets the cancel tests
        // pass a number that must not take effect.
        dialog->setIntValue(value);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

// Sums the lengths of every edge in the shape. For the half circle of radius 10 made below this
// gives 31.4159.
double Length(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::LinearProperties(shape, props);
    return props.Mass();
}

// The indexed map holds each distinct edge once, so an edge shared by two wires counts once.
int EdgeCount(const TopoDS_Shape& shape)
{
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    return edges.Extent();
}

// With triangulation and tolerance both off, the box hugs the exact geometry with no tolerance
// margin. That is why a 1e-6 distance between corners can be asked for.
void ExpectBounds(const TopoDS_Shape& shape, const gp_Pnt& low, const gp_Pnt& high)
{
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
    EXPECT_NEAR(box.CornerMin().Distance(low), 0.0, 1e-6);
    EXPECT_NEAR(box.CornerMax().Distance(high), 0.0, 1e-6);
}

class DrawCurveOps : public ::testing::Test
{
protected:
    // The viewer is sized, initialised and registered under the geometry key before any case
    // starts an operation. The snap switches are turned off so that a click is taken at its own
    // coordinates.
    void SetUp() override
    {
        // The operations dump their prompts and failures; the dump switch shows them.
        qputenv("OVRA_DUMP_MESSAGE", "1");
        m_doc = StartWithDocument();
        m_viewer = std::make_unique<SarnBasicViewer>();
        m_viewer->resize(400, 300);
        m_viewer->InitViewer();
        SarnTopGUIManager::GetInstance()->RegisterViewer(kGeometryViewerKey, m_viewer.get());
        // Clicks land where they are given, not on the vertices of curves drawn before.
        SarnPreference::GetInstance()->EnableSnapEnd(false);
        SarnPreference::GetInstance()->EnableSnapMiddle(false);
        // The undo stack size at the start becomes the baseline that Steps subtracts, so undo
        // entries left from setup are not counted.
        m_undos = Manager()->GetUndoStack().size();
    }
    void TearDown() override
    {
        // Escape goes through DrawOpMgr so that an operation still running gets cancelled and
        // drops its previews. After that the viewer is unregistered, before m_viewer destroys it.
        DrawOpMgr::GetInstance()->ProcessKeyDown(m_viewer.get(), Qt::Key_Escape);
        SarnTopGUIManager::GetInstance()->RegisterViewer(kGeometryViewerKey, nullptr);
        QApplication::processEvents();
    }

    static OvraCommandManager* Manager() { return OvraCommandManager::GetInstance(); }
    template <typename Op>
    Op* Start()
    {
        // The operation is created with new and handed to StartOp. The test keeps the raw pointer
        // only to inspect the operation's state and preview actors.
        auto* op = new Op();
        DrawOpMgr::GetInstance()->StartOp(op, m_viewer.get());
        return op;
    }
    void Send(DrawOpMgr::EnMouseEventType type, double x, double y, double z)
    {
        // The event carries a 3-D point in the same model coordinates that the expected lengths
        // and bounds use.
        const double p[3] = {x, y, z};
        DrawOpMgr::GetInstance()->ProcessMouseEvent(m_viewer.get(), type, p);
    }
    // A click is only the left button's release. No press event is sent, so the operations must
    // act on the release.
    void Click(double x, double y, double z = 0.0) { Send(DrawOpMgr::EnLButtonUp, x, y, z); }
    void Move(double x, double y, double z = 0.0) { Send(DrawOpMgr::EnMouseMove, x, y, z); }
    // Curves made since the case started; one undo step each.
    std::size_t Steps() const { return Manager()->GetUndoStack().size() - m_undos; }
    std::vector<TopoDS_Shape> Shapes() const { return ShapeLabelMgr::GetAllShapes(); }
    bool InRenderer(vtkActor* actor) const
    {
        // IsItemPresent returns a 1-based position, or 0 when the actor is absent. A null actor
        // counts as absent.
        return actor && m_viewer->GetRenderer()->GetActors()->IsItemPresent(actor) != 0;
    }
    // The number of points of an actor's polygon (0 without one).
    static vtkIdType PreviewPoints(vtkActor* actor)
    {
        // This gives 0 for no actor, a mapper that is not a polydata mapper, or an input that is
        // not polydata. A missing preview and an empty one look the same.
        if (!actor)
            return 0;
        auto* mapper = vtkPolyDataMapper::SafeDownCast(actor->GetMapper());
        auto* data = mapper ? vtkPolyData::SafeDownCast(mapper->GetInput()) : nullptr;
        return data ? data->GetNumberOfPoints() : 0;
    }
    // Every created curve has an entity record in the feature history.
    static void ExpectRecorded(const TopoDS_Shape& shape)
    {
        // The ASSERT returns only from this helper on a null label. The calling test goes on.
        const TDF_Label label = ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
        ASSERT_FALSE(label.IsNull());
        EXPECT_NE(FeatureHistoryManager::GetInstance().GetFeatureByLabel(label), nullptr);
    }

    Handle(TDocStd_Document) m_doc;
    std::unique_ptr<SarnBasicViewer> m_viewer;
    std::size_t m_undos = 0;
};

} // namespace

// The four clicks make two lines, (0,0)-(10,0) and (20,5)-(20,15), each 10 long. The third click
// starts a new line instead of joining (10,0) to (20,5).
TEST_F(DrawCurveOps, LinesRestartFromTheNextClickAndUndoOneByOne)
{
    Start<DrawLineOp>();
    Click(0, 0);
    Click(10, 0);
    Click(20, 5);
    Click(20, 15);
    // Two points closer than 1e-6 make nothing.
    Click(30, 0);
    Click(30, 0);
    // The repeated (30,0) click added nothing, so there are still two undo steps.
    ASSERT_EQ(Steps(), 2u);
    const std::vector<TopoDS_Shape> shapes = Shapes();
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_NEAR(Length(shapes[0]), 10.0, 1e-9);
    EXPECT_NEAR(Length(shapes[1]), 10.0, 1e-9);
    ExpectBounds(shapes[1], gp_Pnt(20, 5, 0), gp_Pnt(20, 15, 0));
    ExpectRecorded(shapes[0]);
    // Undo removes the newest line first and the shape count goes 2 to 1 to 0. Redo brings back
    // one line only.
    EXPECT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_EQ(Shapes().size(), 1u);
    EXPECT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_EQ(Shapes().size(), 0u);
    EXPECT_EQ(Manager()->Redo(), eStatusCode::Success);
    EXPECT_EQ(Shapes().size(), 1u);
}

TEST_F(DrawCurveOps, LineListMakesAClosedLoop)
{
    // Here the operation sits on the stack and is called directly, with no DrawOpMgr and no
    // clicks. A single point makes no line.
    DrawLineOp op;
    op.PerformDrawLineList({gp_Pnt(0, 0, 0)}, m_viewer.get());
    EXPECT_EQ(Shapes().size(), 0u);
    // Three points give three edges, (0,0)-(10,0), (10,0)-(0,10) and (0,10)-(0,0). The last one
    // returns to the start, and each edge is its own undo step.
    op.PerformDrawLineList({gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(0, 10, 0)}, m_viewer.get());
    EXPECT_EQ(Shapes().size(), 3u);
    EXPECT_EQ(Steps(), 3u);
}

TEST_F(DrawCurveOps, ArcsTakeThreeFreshClicksAndReportCollinearPoints)
{
    MessageCapture messages;
    Start<DrawArcOp>();
    // Each pass clicks start (x+10,0), middle (x,10) and end (x-10,0), which is the upper half
    // circle of radius 10 around (x,0). The x offsets are 0, 30 and 60, so the arcs do not touch.
    // The moves in between drive the preview.
    for (int i = 0; i < 3; ++i) {
        const double x = 30.0 * i;
        Click(x + 10, 0);
        Move(x, 10);
        Click(x, 10);
        Move(x + 1, 0);
        Click(x - 10, 0);
    }
    EXPECT_EQ(Steps(), 3u);
    ASSERT_EQ(Shapes().size(), 3u);
    // A half circle of radius 10.
    EXPECT_NEAR(Length(Shapes()[0]), M_PI * 10, 1e-6);
    ExpectRecorded(Shapes()[2]);
    // These three points on y=50 are collinear, so no arc can pass through them. The step count
    // stays at 3.
    Click(0, 50);
    Click(10, 50);
    Click(20, 50);
    EXPECT_EQ(Steps(), 3u);
    EXPECT_TRUE(messages.Contains(QStringLiteral("Arc: Failed to create arc (points may be collinear or coincident)")));
    // Messages are (level, text) pairs. The failure must be reported at level 1, not only as
    // matching text.
    bool errorLevel = false;
    for (const auto& message : messages.Messages())
        errorLevel |= message.first == 1 && message.second.startsWith(QStringLiteral("Arc: Failed"));
    EXPECT_TRUE(errorLevel);
}

TEST_F(DrawCurveOps, CircleThroughThreePointsAndItsPreviews)
{
    MessageCapture messages;
    auto* op = Start<DrawCircleOp>();
    // Before the first click the first point follows the mouse, with its height.
    Move(3, 4, 7);
    // The three points (10,0,7), (0,10,7) and (-10,0,7) lie on the circle of radius 10 around
    // (0,0,7). Its length is 62.83.
    Click(10, 0, 7);
    Move(0, 10, 7);
    // After one point the preview is a line. The circle preview takes over once two points are
    // set.
    ASSERT_TRUE(InRenderer(op->GetTempLineActor()));
    Click(0, 10, 7);
    Move(-10, 0, 7);
    EXPECT_TRUE(InRenderer(op->GetTempCircleActor()));
    Click(-10, 0, 7);
    ASSERT_EQ(Steps(), 1u);
    const TopoDS_Shape circle = Shapes().front();
    EXPECT_NEAR(Length(circle), 2 * M_PI * 10, 1e-6);
    ExpectRecorded(circle);
    // Making the circle removes its preview from the renderer, while the operation keeps running
    // for the next circle.
    EXPECT_FALSE(InRenderer(op->GetTempCircleActor()));
    // Three points on a line define no circle.
    Click(0, 30);
    Click(10, 30);
    Click(20, 30);
    EXPECT_EQ(Steps(), 1u);
    EXPECT_TRUE(
        messages.Contains(QStringLiteral("Circle: Failed to create circle (points may be collinear or coincident)")));
}

TEST_F(DrawCurveOps, EllipseFromCentreAndMajorAxisEnd)
{
    MessageCapture messages;
    auto* op = Start<DrawEllipseOp>();
    // The prompt is dumped as the operation starts, before any click.
    EXPECT_TRUE(messages.Contains(QStringLiteral("Ellipse: Input center point")));
    Click(5, 5);
    EXPECT_TRUE(messages.Contains(QStringLiteral("Ellipse: Input major axis end point")));
    Move(5, 15);
    // The preview is the ellipse to be made.
    EXPECT_TRUE(InRenderer(op->GetTempCircleActor()));
    // The centre is (5,5) and the axis end is (15,5), so the major semi-axis is 10 along x. The
    // bounds (-5,-1) to (15,11) imply a minor semi-axis of 6 along y.
    Click(15, 5);
    ASSERT_EQ(Steps(), 1u);
    ExpectBounds(Shapes().front(), gp_Pnt(-5, -1, 0), gp_Pnt(15, 11, 0));
    ExpectRecorded(Shapes().front());
    // The operation goes on with the next ellipse.
    Click(50, 0);
    Click(52, 0);
    EXPECT_EQ(Steps(), 2u);
}

TEST_F(DrawCurveOps, RectangleFromAnyTwoCorners)
{
    // The clicks keep their heights instead of landing on the working plane.
    SarnPreference::GetInstance()->Enable3DSnap(true);
    auto* op = Start<DrawRectangleOp>();
    // The corners (5,5,2) and (1,3,7) give x from 1 to 5 and y from 3 to 5. The whole rectangle
    // sits at z=2, the first corner's height, and the second corner's 7 is not used.
    Click(5, 5, 2);
    Move(1, 3, 7);
    EXPECT_TRUE(InRenderer(op->GetTempLineActor()));
    Click(1, 3, 7);
    ASSERT_EQ(Steps(), 1u);
    ExpectBounds(Shapes().front(), gp_Pnt(1, 3, 2), gp_Pnt(5, 5, 2));
    EXPECT_EQ(EdgeCount(Shapes().front()), 4);
    // Once the rectangle is made, its preview leaves the renderer.
    EXPECT_FALSE(InRenderer(op->GetTempLineActor()));
}

TEST_F(DrawCurveOps, PolygonEdgesFromTheDialogAndAfterACancel)
{
    MessageCapture messages;
    auto* op = Start<DrawOrthPolygonOp>();
    // The answer is scheduled before the click because this first click opens the edge-count
    // dialog. The operation takes the answered 8.
    AnswerEdges(8, true);
    Click(0, 0);
    EXPECT_EQ(op->GetEdgeCount(), 8);
    Move(10, 0);
    // An octagon with one vertex at the cursor.
    EXPECT_EQ(PreviewPoints(op->GetTempCircleActor()), 8);
    Click(10, 0);
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(EdgeCount(Shapes().front()), 8);

    // A new polygon; its dialog cancelled: warned, and the next click is the vertex with the
    // edges of before.
    DrawOrthPolygonOp fresh;
    EXPECT_EQ(fresh.GetEdgeCount(), 6);
    AnswerEdges(5, false);
    Click(40, 0);
    EXPECT_TRUE(messages.Contains(QStringLiteral("Polygon: edge number invalid/cancelled")));
    // After the cancelled dialog, the edge count stays at the 8 answered before, not the default
    // 6.
    Click(50, 0);
    ASSERT_EQ(Steps(), 2u);
    EXPECT_EQ(EdgeCount(Shapes().back()), 8);
}

TEST_F(DrawCurveOps, PolygonDialogCancelledOnAFreshOperationKeepsSixEdges)
{
    // A fresh operation whose first dialog is cancelled keeps its default. The two clicks then
    // give a hexagon.
    Start<DrawOrthPolygonOp>();
    AnswerEdges(5, false);
    Click(0, 0);
    Click(10, 0);
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(EdgeCount(Shapes().front()), 6);
}

TEST_F(DrawCurveOps, BezierClosesOnTheFirstPointAndFinishesOnRightClick)
{
    auto* op = Start<DrawBezierOp>();
    Click(0, 0);
    Click(10, 0);
    // A double click with two control points does nothing.
    Send(DrawOpMgr::EnLButtonDblClk, 10, 0, 0);
    EXPECT_FALSE(op->IsActionFinished());
    Click(10, 10);
    // This click lands 5e-5 from the first control point, near enough to close the curve. It
    // counts as the fourth control point and finishes the operation.
    Click(0.00005, 0);
    EXPECT_TRUE(op->IsActionFinished());
    ASSERT_EQ(Steps(), 1u);
    EXPECT_EQ(op->GetControlPoints().size(), 4u);
    // Closed: its ends meet.
    const BRepAdaptor_Curve curve(TopoDS::Edge(Shapes().front()));
    EXPECT_NEAR(curve.Value(curve.FirstParameter()).Distance(curve.Value(curve.LastParameter())), 0.0, 1e-3);
    // Finished: further clicks are ignored.
    Click(50, 50);
    EXPECT_EQ(op->GetControlPoints().size(), 4u);

    // A second operation starts while the finished one is current. A right-button release finishes
    // it with three control points.
    auto* second = Start<DrawBezierOp>();
    Click(0, 20);
    Click(10, 20);
    Click(20, 30);
    Send(DrawOpMgr::EnRButtonUp, 20, 30, 0);
    EXPECT_TRUE(second->IsActionFinished());
    EXPECT_EQ(Steps(), 2u);
    ExpectRecorded(Shapes().back());
}

TEST_F(DrawCurveOps, BezierTakesAtMost26ControlPoints)
{
    MessageCapture messages;
    auto* op = Start<DrawBezierOp>();
    // The 27 clicks zigzag between y=0 and y=3. The 27th is refused with the message, and the
    // double click then makes the curve from 26 points.
    for (int i = 0; i < 27; ++i)
        Click(i, (i % 2) * 3.0);
    EXPECT_EQ(op->GetControlPoints().size(), 26u);
    EXPECT_TRUE(messages.Contains(QStringLiteral("Bezier: at most 26 control points")));
    Send(DrawOpMgr::EnLButtonDblClk, 30, 0, 0);
    EXPECT_EQ(Steps(), 1u);
}

TEST_F(DrawCurveOps, BSplinePreviewStartsWithTheSecondPoint)
{
    auto* op = Start<DrawBSplineOp>();
    Click(0, 0);
    Move(5, 5);
    // With one point there is nothing to preview. The preview appears once a second point exists.
    EXPECT_FALSE(InRenderer(op->GetTempCircleActor()));
    Click(10, 0);
    Move(20, 10);
    EXPECT_TRUE(InRenderer(op->GetTempCircleActor()));
    Click(20, 10);
    // A double click at the spot of the last click finishes the curve. The curve's preview is gone
    // afterwards.
    Send(DrawOpMgr::EnLButtonDblClk, 20, 10, 0);
    EXPECT_TRUE(op->IsActionFinished());
    ASSERT_EQ(Steps(), 1u);
    ExpectRecorded(Shapes().front());
    EXPECT_FALSE(InRenderer(op->GetTempCircleActor()));
    // One undo takes it away.
    EXPECT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_EQ(Shapes().size(), 0u);
}

TEST_F(DrawCurveOps, BSplineRefusedPointsReportTheFailure)
{
    MessageCapture messages;
    Start<DrawBSplineOp>();
    // Three clicks on one spot: the third closes the curve, which has no extent.
    Click(5, 5);
    Click(5, 5);
    Click(5, 5);
    EXPECT_EQ(Steps(), 0u);
    // Nothing is made, and the failure is reported as text.
    EXPECT_TRUE(messages.Contains(QStringLiteral("BSpline: Failed to create curve (invalid points)")));
}

TEST_F(DrawCurveOps, EscapeCancelsWithItsText)
{
    MessageCapture messages;
    auto* op = Start<DrawRectangleOp>();
    Click(0, 0);
    Move(5, 5);
    ASSERT_TRUE(InRenderer(op->GetTempLineActor()));
    vtkActor* preview = op->GetTempLineActor();
    // Escape reaches the running operation through DrawOpMgr. It dumps the cancel text, removes
    // the preview actor and leaves no current operation.
    DrawOpMgr::GetInstance()->ProcessKeyDown(m_viewer.get(), Qt::Key_Escape);
    EXPECT_TRUE(messages.Contains(QStringLiteral("Rectangle: Cancel")));
    EXPECT_EQ(m_viewer->GetRenderer()->GetActors()->IsItemPresent(preview), 0);
    EXPECT_EQ(DrawOpMgr::GetInstance()->GetCurrentOp(), nullptr);
}

TEST_F(DrawCurveOps, WithoutADocumentNothingIsMade)
{
    MessageCapture messages;
    // A null document handle stands for no open document. The three arc clicks then make nothing
    // and produce the prompt to create or open a project.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    Start<DrawArcOp>();
    Click(10, 0);
    Click(0, 10);
    Click(-10, 0);
    EXPECT_EQ(Steps(), 0u);
    EXPECT_TRUE(messages.Contains(QStringLiteral("No active document. Please create or open a project first.")));
}

} // namespace test_draw_curve_ops_cpp
