// Where the camera looks once a start-up script imported a large part and made a box, after the
// view presets and the camera reset (from a camera far out, where every shape is culled for its
// size on screen), and after a shape made from the console far from the others: always at the
// shapes, fitted to their bounds, never to the grid and axes that size themselves from the view.

#include "NewUserWindow.h"
#include "ProgramRun.h"

#include "OvraEventPump.h"
#include "OvraPythonBridge.h"
#include "OvraUIActionMgr.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"
#include "StartupOptions.h"
#include "ViewerBackgroundGrid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Bnd_Box.hxx>
#include <STEPControl_Writer.hxx>
#include <gp_Ax2.hxx>

#include <vtkCamera.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace test_program_camera_cpp {

using namespace program_test;

namespace {

// A plate 700 long with a bore, away from the origin, as a STEP file.
bool WriteLargePart(const QString& path)
{
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(300, 100, 0), 700, 260, 90).Shape();
    const TopoDS_Shape bore = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(650, 230, -10), gp::DZ()), 60, 120).Shape();
    BRepAlgoAPI_Cut cut(plate, bore);
    if (!cut.IsDone())
        return false;
    STEPControl_Writer writer;
    if (writer.Transfer(cut.Shape(), STEPControl_AsIs) != IFSelect_RetDone)
        return false;
    return writer.Write(path.toUtf8().constData()) == IFSelect_RetDone;
}

// The document's shapes as the view shows them.
struct ShapesInView
{
    bool inside = true;   // every corner of their bounding box projects into the viewport
    double fill = 0.0;    // the larger share of the viewport's width or height the box spans
    double distance = 0;  // camera position to the box's centre, in box diagonals
    double diagonal = 0;
    int culled = 0;       // face actors of shown shapes not drawn
    QString text;
};

ShapesInView Look(SarnBasicViewer& viewer)
{
    ShapesInView seen;
    Bnd_Box box;
    for (const TopoDS_Shape& shape : ShapeLabelMgr::GetAllShapes())
        BRepBndLib::AddOptimal(shape, box, false, false);
    if (box.IsVoid()) {
        seen.inside = false;
        seen.text = QStringLiteral("no shapes");
        return seen;
    }
    double lo[3], hi[3];
    box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    seen.diagonal = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1])
                              + (hi[2] - lo[2]) * (hi[2] - lo[2]));

    vtkRenderer* renderer = viewer.GetRenderer();
    const int* size = renderer->GetSize();
    double xmin = std::numeric_limits<double>::max(), ymin = xmin;
    double xmax = -xmin, ymax = -xmin;
    for (int corner = 0; corner < 8; ++corner) {
        renderer->SetWorldPoint(corner & 1 ? hi[0] : lo[0], corner & 2 ? hi[1] : lo[1], corner & 4 ? hi[2] : lo[2], 1.0);
        renderer->WorldToDisplay();
        double display[3];
        renderer->GetDisplayPoint(display);
        xmin = std::min(xmin, display[0]);
        xmax = std::max(xmax, display[0]);
        ymin = std::min(ymin, display[1]);
        ymax = std::max(ymax, display[1]);
    }
    seen.inside = xmin >= -1.0 && ymin >= -1.0 && xmax <= size[0] + 1.0 && ymax <= size[1] + 1.0;
    seen.fill = std::max((xmax - xmin) / size[0], (ymax - ymin) / size[1]);

    double position[3];
    renderer->GetActiveCamera()->GetPosition(position);
    double centre[3];
    for (int i = 0; i < 3; ++i)
        centre[i] = (lo[i] + hi[i]) / 2.0;
    seen.distance = std::sqrt((position[0] - centre[0]) * (position[0] - centre[0])
                              + (position[1] - centre[1]) * (position[1] - centre[1])
                              + (position[2] - centre[2]) * (position[2] - centre[2]))
        / seen.diagonal;

    for (const auto& item : viewer.GetTopoDSShapeToActorMap()) {
        if (item.second.visible && item.second.actor && !item.second.actor->GetVisibility())
            ++seen.culled;
    }
    seen.text = QStringLiteral("box (%1 %2 %3)-(%4 %5 %6) projects to x %7..%8, y %9..%10 of %11x%12; camera %13 "
                               "diagonals away, %14 culled")
                    .arg(lo[0]).arg(lo[1]).arg(lo[2]).arg(hi[0]).arg(hi[1]).arg(hi[2])
                    .arg(xmin).arg(xmax).arg(ymin).arg(ymax).arg(size[0]).arg(size[1])
                    .arg(seen.distance).arg(seen.culled);
    return seen;
}

void ExpectShapesFitTheView(SarnBasicViewer& viewer, const char* after)
{
    SCOPED_TRACE(after);
    const ShapesInView seen = Look(viewer);
    EXPECT_TRUE(seen.inside) << seen.text.toStdString();
    EXPECT_GE(seen.fill, 0.4) << seen.text.toStdString();
    EXPECT_LE(seen.distance, 10.0) << seen.text.toStdString();
    EXPECT_EQ(seen.culled, 0) << seen.text.toStdString();
}

// The camera as the user found it: some 60,000 units out, every shape culled for its
// size on screen, and the grid grown to the view.
void SendCameraFarOut(SarnBasicViewer& viewer)
{
    vtkCamera* camera = viewer.GetRenderer()->GetActiveCamera();
    camera->SetFocalPoint(0, 0, 0);
    camera->SetPosition(35000, -35000, 35000);
    camera->SetViewUp(0, 0, 1);
    camera->SetParallelScale(30000);
    viewer.GetRenderer()->ResetCameraClippingRange();
    viewer.UpdateCuller();
    viewer.ForceRender();
    const ShapesInView seen = Look(viewer);
    ASSERT_LT(seen.fill, 0.1) << seen.text.toStdString();
    ASSERT_GT(seen.culled, 0) << seen.text.toStdString();
}

void Settle()
{
    ovra_test::PumpUntil([] { return false; }, 300);
    ovra_test::PumpUntil([] { return !SarnTopGUIManager::GetInstance()->IsViewerRefreshPending(); }, 10000);
}

// The entry of the menu bar's menus with the text.
QAction* MenuAction(OvraAppMain& window, const QString& text)
{
    for (QAction* top : window.menuBar()->actions()) {
        if (!top->menu())
            continue;
        for (QAction* action : top->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

} // namespace

class ProgramCamera : public NewUserWindowTest
{
};

TEST_F(ProgramCamera, ALargeImportedPartAndScriptMadeShapesAreShownWholeWhateverTheCameraWas)
{
    OvraAppMain& window = *m_window;
    SarnBasicViewer* viewer = SarnTopGUIManager::GetInstance()->GetDEDOzadad();
    ASSERT_NE(viewer, nullptr);

    const QString part = WorkFolder() + QStringLiteral("/plate-700.step");
    ASSERT_TRUE(WriteLargePart(part));
    const QString script = WorkFolder() + QStringLiteral("/startup.py");
    ASSERT_TRUE(WriteBytes(script, QStringLiteral("assert File.importGeometry(%1)\n"
                                                  "CAD.createBoxAt('Marker', -150, -80, 0, 40, 40, 40)\n")
                                       .arg(QStringLiteral("'%1'").arg(part))
                                       .toUtf8()));
    StartupScriptOptions options;
    options.scriptPath = script;
    RunStartupScriptIfRequested(options);
    Settle();
    ASSERT_EQ(ShapeLabelMgr::GetAllShapes().size(), 2u);
    ExpectShapesFitTheView(*viewer, "the start-up script");
    KeepPicture(window, QStringLiteral("imported-part"));

    // View > ISO and the camera reset, each from far out.
    QAction* iso = MenuAction(window, QStringLiteral("ISO"));
    ASSERT_NE(iso, nullptr);
    SendCameraFarOut(*viewer);
    iso->trigger();
    Settle();
    ExpectShapesFitTheView(*viewer, "View > ISO");
    double look[3];
    viewer->GetRenderer()->GetActiveCamera()->GetDirectionOfProjection(look);
    EXPECT_NEAR(look[0], -0.577350269, 1e-6);
    EXPECT_NEAR(look[1], 0.577350269, 1e-6);
    EXPECT_NEAR(look[2], -0.577350269, 1e-6);

    QAction* reset = OvraUIActionMgr::GetInstance()->GetResetCameraAction();
    ASSERT_NE(reset, nullptr);
    SendCameraFarOut(*viewer);
    reset->trigger();
    Settle();
    ExpectShapesFitTheView(*viewer, "Reset Camera");

    // The grid, grown far out, fitted the new view again and took no part in the fit.
    ViewerBackgroundGrid* grid = viewer->GetBackgroundGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->GetMajorActor()->GetVisibility());
    EXPECT_LT(grid->GetSize(), 20.0 * Look(*viewer).diagonal) << grid->GetSize();

    // A shape made from the console well away from the others joins them in the view.
    SendCameraFarOut(*viewer);
    ASSERT_TRUE(OvraPythonBridge::EvalFile(QStringLiteral("CAD.createBoxAt('Far', 1300, 0, 0, 100, 100, 100)")).ok);
    Settle();
    ASSERT_EQ(ShapeLabelMgr::GetAllShapes().size(), 3u);
    ExpectShapesFitTheView(*viewer, "a box made from the console");
    KeepPicture(window, QStringLiteral("console-box"));
}

} // namespace test_program_camera_cpp
