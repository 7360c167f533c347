// The solid draw operations driven by clicks through DrawOpMgr on a real viewer, with their
// dialogs filled by timers; and the result display's deferred batch against the viewer.

#include "CommandTestSupport.h"

#include "CoreDocument.h"
#include "DrawOpMgr.h"
#include "DrawSolidOps.h"
#include "OvraCommandManager.h"
#include "SarnBasicViewer.h"
#include "SarnPreference.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Qt>

#include <vtkActorCollection.h>
#include <vtkRenderer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test_draw_solid_ops_cpp {

using namespace command_test;

namespace {

using Fields = std::map<std::string, std::string>;

// Fills the next modal dialog's edits and presses OK (or cancels) once it is up.
void AnswerNextDialog(const Fields& fields, bool accept = true, int tries = 200)
{
    // This is the same polling as AnswerEdges, but for any modal QDialog. Fields are matched by
    // the object names of line edits, and a name with no matching edit is skipped without a word.
    QTimer::singleShot(10, [fields, accept, tries] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (tries > 0)
                AnswerNextDialog(fields, accept, tries - 1);
            return;
        }
        // findChild searches the whole child tree of the dialog, so edits inside nested layouts
        // and widgets are found too.
        for (const auto& field : fields) {
            if (auto* edit = dialog->findChild<QLineEdit*>(QString::fromStdString(field.first)))
                edit->setText(QString::fromStdString(field.second));
        }
        // On cancel, the edits are still filled before reject.
        if (!accept) {
            dialog->reject();
            return;
        }
        // The sphere and torus dialogs read their edits in their own OK handler.
        if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("pushButton_OK")))
            ok->click();
        else
            dialog->accept();
    });
}

// No undo baseline is kept here. Cases that count undo steps compare the stack's absolute size.
class DrawSolidOps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_doc = StartWithDocument();
        m_viewer = std::make_unique<SarnBasicViewer>();
        m_viewer->resize(400, 300);
        m_viewer->InitViewer();
        SarnTopGUIManager::GetInstance()->RegisterViewer(kGeometryViewerKey, m_viewer.get());
        // Clicks land where they are given, not on the vertices of shapes drawn before.
        SarnPreference::GetInstance()->EnableSnapEnd(false);
        SarnPreference::GetInstance()->EnableSnapMiddle(false);
    }
    void TearDown() override
    {
        DrawOpMgr::GetInstance()->ProcessKeyDown(m_viewer.get(), Qt::Key_Escape);
        SarnTopGUIManager::GetInstance()->RegisterViewer(kGeometryViewerKey, nullptr);
        QApplication::processEvents();
    }

    // The operation is passed as a raw pointer from new, with no smart pointer around it.
    void Start(IDrawOp* op) { DrawOpMgr::GetInstance()->StartOp(op, m_viewer.get()); }
    void Click(double x, double y, double z)
    {
        const double p[3] = {x, y, z};
        DrawOpMgr::GetInstance()->ProcessMouseEvent(m_viewer.get(), DrawOpMgr::EnLButtonUp, p);
    }
    void Move(double x, double y, double z)
    {
        const double p[3] = {x, y, z};
        DrawOpMgr::GetInstance()->ProcessMouseEvent(m_viewer.get(), DrawOpMgr::EnMouseMove, p);
    }
    IDrawOp* Current() const { return DrawOpMgr::GetInstance()->GetCurrentOp(); }

    std::vector<TopoDS_Shape> Shapes() const { return ShapeLabelMgr::GetAllShapes(); }
    bool InRenderer(vtkActor* actor) const
    {
        return actor && m_viewer->GetRenderer()->GetActors()->IsItemPresent(actor) != 0;
    }

    Handle(TDocStd_Document) m_doc;
    std::unique_ptr<SarnBasicViewer> m_viewer;
};

// Triangulation and tolerance are off, so the box is the exact geometry and 1e-6 comparisons hold.
Bnd_Box BoxOf(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
    return box;
}

double Volume(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

// The expected values run in Bnd_Box::Get order: xmin, ymin, zmin, xmax, ymax, zmax.
void ExpectBounds(const TopoDS_Shape& shape, const double (&expected)[6], const char* what)
{
    double b[6];
    BoxOf(shape).Get(b[0], b[1], b[2], b[3], b[4], b[5]);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(b[i], expected[i], 1e-6) << what << " bound " << i;
}

} // namespace

TEST_F(DrawSolidOps, BoxFromEitherCornerOrder)
{
    const struct
    {
        const char* what;
        gp_Pnt first;
        gp_Pnt second;
    } cases[] = {{"base first", gp_Pnt(0, 0, 0), gp_Pnt(10, 5, 0)}, {"far corner first", gp_Pnt(10, 5, 0), gp_Pnt(0, 0, 0)}};
    for (const auto& c : cases) {
        const std::size_t before = Shapes().size();
        auto* op = new DrawBoxOp();
        Start(op);
        Click(c.first.X(), c.first.Y(), c.first.Z());
        Move(5, 2, 0);
        EXPECT_TRUE(InRenderer(op->GetTempLineActor())) << c.what << ": the rectangle preview";
        // The second corner opens the height dialog, so the answer is scheduled before that click.
        AnswerNextDialog({{"lineEdit", "3"}});
        Click(c.second.X(), c.second.Y(), c.second.Z());
        EXPECT_EQ(Current(), nullptr) << c.what;
        const std::vector<TopoDS_Shape> shapes = Shapes();
        ASSERT_EQ(shapes.size(), before + 1) << c.what;
        ExpectBounds(shapes.back(), {0, 0, 0, 10, 5, 3}, c.what);
        // Pending events are flushed between the cases, before the next operation starts.
        QApplication::processEvents();
    }
    // Each box is one undo step. Undoing the second leaves one shape.
    EXPECT_EQ(OvraCommandManager::GetInstance()->GetUndoStack().size(), 2u);
    EXPECT_EQ(OvraCommandManager::GetInstance()->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 1);
}

TEST_F(DrawSolidOps, BoxWithNegativeHeightEndsWithoutAShape)
{
    Start(new DrawBoxOp());
    Click(0, 0, 0);
    // A negative height ends the operation with no shape and no undo entry.
    AnswerNextDialog({{"lineEdit", "-3"}});
    Click(10, 5, 0);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(ShapeCount(), 0);
    EXPECT_TRUE(OvraCommandManager::GetInstance()->GetUndoStack().empty());
}

TEST_F(DrawSolidOps, CancelledOrZeroHeightKeepsTheBaseForANewCorner)
{
    auto* op = new DrawBoxOp();
    Start(op);
    Click(0, 0, 0);
    Move(3, 3, 0);
    // Cancelling the height dialog keeps the operation and its base corner at (0,0) but removes
    // the preview.
    AnswerNextDialog({}, false);
    Click(10, 5, 0);
    EXPECT_EQ(Current(), op);
    EXPECT_FALSE(InRenderer(op->GetTempLineActor()));
    // A zero height also keeps the operation. The later answer of 2 with corner (4,4) then gives a
    // box from 0 to 4, 0 to 4 and 0 to 2.
    AnswerNextDialog({{"lineEdit", "0"}});
    Click(10, 5, 0);
    EXPECT_EQ(Current(), op);
    EXPECT_EQ(ShapeCount(), 0);
    AnswerNextDialog({{"lineEdit", "2"}});
    Click(4, 4, 0);
    EXPECT_EQ(Current(), nullptr);
    ASSERT_EQ(Shapes().size(), 1u);
    ExpectBounds(Shapes()[0], {0, 0, 0, 4, 4, 2}, "after the retries");
}

TEST_F(DrawSolidOps, EscapeBeforeTheDialogRemovesThePreview)
{
    auto* op = new DrawBoxOp();
    Start(op);
    Click(0, 0, 0);
    Move(4, 4, 0);
    vtkActor* preview = op->GetTempLineActor();
    // The preview must be in the renderer before Escape, or the check that Escape removed it would
    // prove nothing.
    ASSERT_TRUE(InRenderer(preview));
    DrawOpMgr::GetInstance()->ProcessKeyDown(m_viewer.get(), Qt::Key_Escape);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_FALSE(m_viewer->GetRenderer()->GetActors()->IsItemPresent(preview));
    EXPECT_EQ(ShapeCount(), 0);
}

TEST_F(DrawSolidOps, PartialCylinderOfNinetyDegrees)
{
    Start(new DrawCylinderOp(true));
    Click(0, 0, 0);
    Move(1, 1, 0);
    // The centre (0,0) and the point (2,0) give radius 2, with height 4 and angle 90. The volume
    // is pi times 4 times 4 times 90/360, which is 4 pi or about 12.566.
    AnswerNextDialog({{"lineEdit", "4"}, {"lineEdit_Angle", "90"}});
    Click(2, 0, 0);
    EXPECT_EQ(Current(), nullptr);
    ASSERT_EQ(Shapes().size(), 1u);
    EXPECT_NEAR(Volume(Shapes()[0]), M_PI * 4.0 * 4.0 / 4.0, 1e-3);
}

TEST_F(DrawSolidOps, ConeFromCentreCirclePointAndHeight)
{
    Start(new DrawConeOp(false));
    Click(0, 0, 0);
    AnswerNextDialog({{"lineEdit", "10"}});
    // The point (3,4) is 5 from the centre, so the radius is 5 and the height 10. The volume is pi
    // times 25 times 10 over 3, about 261.8, with the apex up to z=10.
    Click(3, 4, 0);
    ASSERT_EQ(Shapes().size(), 1u);
    EXPECT_NEAR(Volume(Shapes()[0]), M_PI * 25.0 * 10.0 / 3.0, 1e-2);
    ExpectBounds(Shapes()[0], {-5, -5, 0, 5, 5, 10}, "cone");
}

TEST_F(DrawSolidOps, TorusPickedAtHeightLiesInTheGroundPlane)
{
    SarnPreference::GetInstance()->Enable3DSnap(true); // take the clicked points as they are
    auto* op = new DrawTorusOp(false);
    Start(op);
    Click(0, 0, 5);
    Move(2, 0, 5);
    AnswerNextDialog({{"lineEdit_RadiusSweep", "2"}});
    // The centre (0,0,5) and the point (3,4,7) give a major radius of 5, the xy distance. With a
    // tube of 2 the bounds reach 5+2=7. The z range from -2 to 2 shows the torus centred at z=0,
    // not at the picked height of 5.
    Click(3, 4, 7);
    ASSERT_EQ(Shapes().size(), 1u);
    ExpectBounds(Shapes()[0], {-7, -7, -2, 7, 7, 2}, "torus");
    // It stays until Escape, ignoring clicks.
    EXPECT_EQ(Current(), op);
    Click(1, 1, 0);
    EXPECT_EQ(Shapes().size(), 1u);
    DrawOpMgr::GetInstance()->ProcessKeyDown(m_viewer.get(), Qt::Key_Escape);
    EXPECT_EQ(Current(), nullptr);
}

TEST_F(DrawSolidOps, TorusWithATubeWiderThanItsRadiusIsRefused)
{
    Start(new DrawTorusOp(false));
    Click(0, 0, 0);
    AnswerNextDialog({{"lineEdit_RadiusSweep", "4"}});
    // The capture starts after the answer is scheduled but before the click that opens the dialog.
    // The tube of 4 against a major radius of 3 is refused.
    MessageCapture capture;
    Click(3, 0, 0);
    EXPECT_EQ(ShapeCount(), 0);
    EXPECT_TRUE(capture.Contains(QStringLiteral("Torus : Radius error input")));
}

TEST_F(DrawSolidOps, PartialSphereAnglesDecideAndShape)
{
    Start(new DrawSphereOp(true));
    Click(0, 0, 0);
    // An angle1 of 10 ends the operation without a shape.
    AnswerNextDialog({{"lineEdit_Angle1", "10"}, {"lineEdit_Angle2", "90"}, {"lineEdit_Angle3", "360"}});
    Click(2, 0, 0);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(ShapeCount(), 0) << "angle1 outside [-90, 0]";

    Start(new DrawSphereOp(true));
    Click(0, 0, 0);
    // Angles of 0, 90 and 360 with radius 2 give the upper hemisphere. Its volume is 2/3 pi times
    // 8, about 16.755.
    AnswerNextDialog({{"lineEdit_Angle1", "0"}, {"lineEdit_Angle2", "90"}, {"lineEdit_Angle3", "360"}});
    Click(2, 0, 0);
    ASSERT_EQ(Shapes().size(), 1u);
    EXPECT_NEAR(Volume(Shapes()[0]), 2.0 / 3.0 * M_PI * 8.0, 1e-2) << "the upper half";
}

TEST_F(DrawSolidOps, DeferredBatchRegistersWithoutDrawing)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    const TDF_Label label = ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(m_doc, box);
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    // Inside the batch the shape becomes an entity at once, but no actor is made for it until
    // EndDeferredViewerBatch(true) rebuilds the viewer.
    gui->BeginDeferredViewerBatch();
    AddLabelShapeToViewerAndHistory(label, false);
    EXPECT_EQ(m_viewer->GetTopoDSShapeToActorMap().count(box.TShape()), 0u);
    EXPECT_EQ(CoreDocument::GetInstance()->GetEntities().size(), 1u);
    gui->EndDeferredViewerBatch(true);
    EXPECT_EQ(m_viewer->GetTopoDSShapeToActorMap().count(box.TShape()), 1u) << "the batch end rebuilds the viewer";

    const TopoDS_Shape other = BRepPrimAPI_MakeBox(2, 2, 2).Shape();
    // Called outside any batch with true, the actor appears at once.
    AddLabelShapeToViewerAndHistory(ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(m_doc, other), true);
    EXPECT_EQ(m_viewer->GetTopoDSShapeToActorMap().count(other.TShape()), 1u);
}

} // namespace test_draw_solid_ops_cpp
