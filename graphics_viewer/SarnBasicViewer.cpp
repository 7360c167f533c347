// The viewer's class, its render set-up, decorations, working planes, interaction styles,
// keys and snap marker.

#include "SarnBasicViewer.h"

#include "DrawOpMgr.h"
#include "DrawerOutput.h"
#include "OvraDebugSettings.h"
#include "OvraExplodedViewManager.h"
#include "OvraInteractorStyleRubberBand3D.h"
#include "OvraSelectionMgr.h"
#include "OvraShapeManager.h"
#include "OvraViewCubeWidget.h"
#include "ViewerBackgroundGrid.h"
#include "ViewerCenterAxes.h"
#include "ViewerRenderGuard.h"
#include "ViewerScreenSpace.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QObject>
#include <QSurfaceFormat>

#include <gp_Ax3.hxx>

#include <vtkActorCollection.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkLight.h>
#include <vtkNew.h>
#include <vtkOpenGLRenderWindow.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkSphereSource.h>
#include <vtkTextProperty.h>

namespace {

// VTK's styles act on typed characters ('w' and 's' switch every actor between wireframe and
// surface, '3' toggles stereo, 'e' and 'q' ask to quit); the viewer's display follows the
// document instead, so no character reaches them.
void SwallowCharacter(vtkObject*, unsigned long, void*, void*) {}

// Priority 1.0 puts the filter ahead of observers added at the default priority 0, and the abort
// flag it sets when it runs stops the event there.
void InstallCharacterFilter(vtkRenderWindowInteractor* interactor)
{
    vtkNew<vtkCallbackCommand> filter;
    filter->SetCallback(SwallowCharacter);
    filter->SetAbortFlagOnExecute(1);
    interactor->AddObserver(vtkCommand::CharEvent, filter, 1.0f);
}

// A headlight follows the camera and ignores position; a scene light stays fixed in the world and
// shines from position towards the origin.
void AddLight(vtkRenderer* renderer, bool headlight, const double position[3], double intensity, const double color[3])
{
    vtkNew<vtkLight> light;
    if (headlight) {
        light->SetLightTypeToHeadlight();
    } else {
        light->SetLightTypeToSceneLight();
        light->SetPosition(position[0], position[1], position[2]);
        light->SetFocalPoint(0.0, 0.0, 0.0);
    }
    light->SetIntensity(intensity);
    light->SetColor(color[0], color[1], color[2]);
    renderer->AddLight(light);
}

} // namespace

// Only members are set here; the renderer, window and decorations wait for InitViewer.
SarnBasicViewer::SarnBasicViewer() : OvraVtkNativeWidget(nullptr), m_Assembly(vtkSmartPointer<vtkAssembly>::New())
{
    m_pShapeManager = std::make_unique<OvraShapeManager>();
    m_bRenderImmediate = true;
    m_bCtrlPressed = false;
}

SarnBasicViewer::~SarnBasicViewer() = default;

void SarnBasicViewer::InitData()
{
    // Level 3 is body selection; axes and grid start shown.
    m_SelectionLevel = 3;
    m_bShowAxisinCenter = true;
    m_bShowBackgroundGrid = true;
}

void SarnBasicViewer::InitViewer()
{
    // The flag is false while the steps run and true after them. Each later step uses the renderer
    // and window that InitMainRender creates.
    m_bViewerInitialized = false;
    InitData();
    InitMainRender();
    CreateAxis();
    CreateBackGrid();
    CreateGeometryPlane();
    CreateRightMenu();
    setupPerformanceMonitoring();
    SetISO();
    InitSnapRender();
    m_bViewerInitialized = true;

    m_pActorCuller = std::make_unique<ActorSizeCuller>();
    m_pActorCuller->SetRenderer(m_Renderer);
    m_pActorCuller->SetThreshold(10.0);
    m_pExplodeManager = std::make_unique<OvraExplodedViewManager>();
    m_pExplodeManager->SetRenderer(m_Renderer);
}

void SarnBasicViewer::InitMainRender()
{
    // The default format only reaches surfaces created later, so it is set before the render
    // window exists; its 4 samples match SetMultiSamples below.
    QSurfaceFormat format = OvraVtkNativeWidget::defaultFormat(false);
    format.setSamples(4);
    QSurfaceFormat::setDefaultFormat(format);

    m_Renderer = vtkSmartPointer<vtkRenderer>::New();
    m_RenderWindow = vtkSmartPointer<vtkRenderWindow>::New();

    // VTK draws the gradient from Background at the bottom to Background2 at the top.
    m_Renderer->SetBackground(0.93, 0.93, 0.90);
    m_Renderer->SetBackground2(0.70, 0.78, 0.88);
    m_Renderer->GradientBackgroundOn();
    // Depth peeling layers translucent actors: at most 4 peels, stopping once fewer than 10% of
    // the pixels change.
    m_Renderer->SetUseDepthPeeling(1);
    m_Renderer->SetMaximumNumberOfPeels(4);
    m_Renderer->SetOcclusionRatio(0.1);
    // The window anti-aliases with 4 multisamples; VTK 9.1 draws an all-black frame when FXAA
    // runs on top of a multisampled framebuffer, so FXAA stays off.
    m_Renderer->SetUseFXAA(false);
    // The smallest near/far ratio allowed when the clipping range is reset, so close geometry is
    // not clipped away in large scenes.
    m_Renderer->SetNearClippingPlaneTolerance(1e-7);

    m_RenderWindow->AddRenderer(m_Renderer);
    setRenderWindow(m_RenderWindow);
    // Depth peeling needs alpha bit planes in the framebuffer.
    m_RenderWindow->SetAlphaBitPlanes(1);
    m_RenderWindow->SetMultiSamples(4);
    m_RenderWindow->SetDesiredUpdateRate(60.0);

    const OvraDebugSettings& settings = OvraDebugSettings::GetInstance();
    // Lights are removed first so that exactly these five light the scene. The position given to
    // the headlight is ignored, and the intensities come from the debug settings.
    m_Renderer->RemoveAllLights();
    const double white[3] = {1.0, 1.0, 1.0};
    const double cool[3] = {0.95, 0.95, 1.0};
    const double warm[3] = {1.0, 1.0, 0.95};
    const double key[3] = {1.0, 1.0, 1.0};
    const double fill[3] = {-1.0, 0.5, -0.5};
    const double back[3] = {0.0, -1.0, -1.0};
    const double top[3] = {0.0, 0.0, 1.0};
    AddLight(m_Renderer, false, key, settings.LightKeyIntensity(), white);
    AddLight(m_Renderer, false, fill, settings.LightFillIntensity(), cool);
    AddLight(m_Renderer, false, back, settings.LightBackIntensity(), warm);
    AddLight(m_Renderer, true, key, settings.LightHeadIntensity(), white);
    AddLight(m_Renderer, false, top, settings.LightTopIntensity(), white);

    m_TitleTextActor = vtkSmartPointer<vtkTextActor>::New();
    // VTK display coordinates start at the bottom-left corner, so the title sits 10 pixels in from
    // that corner.
    m_TitleTextActor->SetDisplayPosition(10, 10);
    m_TitleTextActor->SetInput(QObject::tr("CAD Editor").toUtf8().constData());
    m_TitleTextActor->GetTextProperty()->SetFontSize(15);
    m_TitleTextActor->GetTextProperty()->SetColor(0.3, 0.3, 0.3);

    m_Renderer->GetActiveCamera()->ParallelProjectionOn();

    m_pWheelTimer = new QTimer(this);
    // Each timeout becomes signal_wheeel_mvoe, which runs m_Slot_Handle_wheel; nothing in this
    // method starts the timer.
    connect(m_pWheelTimer, &QTimer::timeout, m_pWheelTimer, [this] { Q_EMIT signal_wheeel_mvoe(); }, Qt::DirectConnection);
    connect(this, &SarnBasicViewer::signal_wheeel_mvoe, this, &SarnBasicViewer::m_Slot_Handle_wheel);

    m_Renderer->AddActor(m_TitleTextActor);

    vtkRenderWindowInteractor* interactor = m_RenderWindow->GetInteractor();
    // The interactor is reached through the render window given to the widget by setRenderWindow,
    // and it is initialized only once.
    if (interactor && !interactor->GetInitialized())
        interactor->Initialize();
    m_SelectionToolMode = TrackballCamera;
    if (interactor) {
        // The filter goes in before any style is set, so no style ever sees a typed character.
        InstallCharacterFilter(interactor);
        if (!m_TrackballStyle)
            m_TrackballStyle = vtkSmartPointer<vtkInteractorStyleTrackballCamera>::New();
        interactor->SetInteractorStyle(m_TrackballStyle);
    }

    if (vtkOpenGLRenderWindow::SafeDownCast(m_RenderWindow))
        m_Renderer->SetOcclusionRatio(0.1);
    m_RenderWindow->SetDesiredUpdateRate(60.0);
    RenderWindowNow();
}

void SarnBasicViewer::CreateAxis()
{
    // Without a render window the view cube gets a null interactor.
    m_pViewCube = std::make_unique<OvraViewCubeWidget>();
    m_pViewCube->SetMainRenderer(m_Renderer);
    m_pViewCube->SetInteractor(m_RenderWindow ? m_RenderWindow->GetInteractor() : nullptr);
    m_pViewCube->Show();
    m_pCenterAxis = std::make_unique<ViewerCenterAxes>(m_Renderer);
    m_pCenterAxis->Show();
}

void SarnBasicViewer::CreateBackGrid()
{
    // The old grid is destroyed before its replacement is built.
    m_pBackgroundGrid.reset();
    m_pBackgroundGrid = std::make_unique<ViewerBackgroundGrid>(m_Renderer, 200.0, 10.0);
}

void SarnBasicViewer::CreateGeometryPlane()
{
    const gp_Pnt origin(0.0, 0.0, 0.0);
    // All three planes pass through the origin with normals +Z, +Y and +X. XY becomes the working
    // plane that PickerMgr projects onto.
    m_XYPlane = new Geom_Plane(gp_Ax3(origin, gp_Dir(0.0, 0.0, 1.0)));
    m_XZPlane = new Geom_Plane(gp_Ax3(origin, gp_Dir(0.0, 1.0, 0.0)));
    m_YZPlane = new Geom_Plane(gp_Ax3(origin, gp_Dir(1.0, 0.0, 0.0)));
    m_CurrentPlane = m_XYPlane;
}

void SarnBasicViewer::InitSnapRender()
{
    // The marker is only built here; RenderSnapPoint adds it and removes it. Turning off picking
    // keeps the marker out of picks.
    m_SnapPointActor = vtkSmartPointer<vtkActor>::New();
    m_SnapPointActor->PickableOff();
    m_SnapPointActor->VisibilityOn();
    vtkProperty* property = m_SnapPointActor->GetProperty();
    property->SetColor(0.8, 0.0, 0.0);
    property->SetOpacity(0.5);
    property->LightingOn();
    property->SetAmbient(0.1);
    property->SetDiffuse(0.7);
    property->SetSpecular(0.5);
    property->SetSpecularPower(20.0);
    property->SetInterpolationToGouraud();
    property->EdgeVisibilityOff();
}

void SarnBasicViewer::RenderSnapPoint(const sSnapResult* result)
{
    if (!result) {
        if (m_Renderer)
            m_Renderer->RemoveActor(m_SnapPointActor);
        ForceRender();
        return;
    }
    // Converts 10 pixels into a world-space radius. The negated test also catches NaN, so zero,
    // negative or NaN results fall back to 0.5.
    double radius = PixelsToWorldLength(m_Renderer, 10);
    if (!(radius > 0.0))
        radius = 0.5;
    // A new sphere and mapper are made on every call and replace the previous ones on the same
    // actor.
    vtkNew<vtkSphereSource> sphere;
    sphere->SetCenter(result->point.X(), result->point.Y(), result->point.Z());
    sphere->SetRadius(radius);
    sphere->SetThetaResolution(100);
    sphere->SetPhiResolution(70);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(sphere->GetOutputPort());
    m_SnapPointActor->SetMapper(mapper);
    // Kinds 0 to 3 get red, green, blue and yellow; any other kind keeps the colour the marker
    // already has, red at first.
    switch (result->type) {
    case 0:
        m_SnapPointActor->GetProperty()->SetColor(0.8, 0.0, 0.0);
        break;
    case 1:
        m_SnapPointActor->GetProperty()->SetColor(0.0, 0.8, 0.0);
        break;
    case 2:
        m_SnapPointActor->GetProperty()->SetColor(0.0, 0.0, 0.8);
        break;
    case 3:
        m_SnapPointActor->GetProperty()->SetColor(0.8, 0.8, 0.0);
        break;
    default:
        break;
    }
    // Adding an actor that is already in the renderer leaves a single copy, so repeated snaps do
    // not stack markers.
    if (m_Renderer)
        m_Renderer->AddActor(m_SnapPointActor);
    ForceRender();
}

void SarnBasicViewer::SetSelectionToolMode(SelectionToolMode mode)
{
    // The mode is stored even when there is no interactor yet.
    m_SelectionToolMode = mode;
    vtkRenderWindowInteractor* interactor = m_RenderWindow ? m_RenderWindow->GetInteractor() : nullptr;
    if (!interactor)
        return;
    if (mode == RubberBand) {
        // Each style is created once and reused on later switches. The rubber band style keeps its
        // clipping range fixed and is bound to the main renderer.
        if (!m_RubberBandStyle) {
            m_RubberBandStyle = vtkSmartPointer<OvraInteractorStyleRubberBand3D>::New();
            m_RubberBandStyle->AutoAdjustCameraClippingRangeOff();
            m_RubberBandStyle->SetCurrentRenderer(m_Renderer);
        }
        interactor->SetInteractorStyle(m_RubberBandStyle);
    } else {
        if (!m_TrackballStyle)
            m_TrackballStyle = vtkSmartPointer<vtkInteractorStyleTrackballCamera>::New();
        interactor->SetInteractorStyle(m_TrackballStyle);
    }
}

void SarnBasicViewer::keyPressEvent(QKeyEvent* event)
{
    // The flag is set only when Control is the sole modifier, so Ctrl+Shift leaves it unset.
    if (event->modifiers() == Qt::ControlModifier)
        m_bCtrlPressed = true;
    // Every key other than Escape stops here, after the Control check.
    if (event->key() != Qt::Key_Escape)
        return;
    DrawOpMgr* drawOps = DrawOpMgr::GetInstance();
    // With no draw operation running, Escape clears the selection and its highlights; either way
    // the running operation still gets the key.
    if (!drawOps->GetCurrentOp()) {
        OvraSelectionMgr::GetInstance()->ClearSelList();
        UnHighlightAllShape();
    }
    drawOps->ProcessKeyDown(this, Qt::Key_Escape);
}

void SarnBasicViewer::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        m_bCtrlPressed = false;
}

bool SarnBasicViewer::IsCtrlPressed()
{
    // Reads the modifiers as Qt last saw them, not m_bCtrlPressed.
    return QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
}

void SarnBasicViewer::m_Slot_DisplayBackgroundGrid()
{
    if (m_pBackgroundGrid) {
        m_bShowBackgroundGrid = true;
        m_pBackgroundGrid->Show();
    }
    // Renders even when the grid does not exist.
    RenderWindowNow();
}

void SarnBasicViewer::m_Slot_HideBackgroundGrid()
{
    if (m_pBackgroundGrid) {
        m_bShowBackgroundGrid = false;
        m_pBackgroundGrid->Hide();
    }
    RenderWindowNow();
}

void SarnBasicViewer::m_Slot_DisplayCenterAxis()
{
    if (m_pCenterAxis)
        m_pCenterAxis->Show();
    m_bShowAxisinCenter = true;
    RenderWindowNow();
}

void SarnBasicViewer::m_Slot_HideCenterAxis()
{
    if (m_pCenterAxis) {
        m_pCenterAxis->Hide();
        m_bShowAxisinCenter = false;
    }
    RenderWindowNow();
}

void SarnBasicViewer::ForceRenderNow()
{
    // Fits the camera before rendering, so the frame already shows the fitted view.
    ResetCameraToModel();
    RenderWindowNow();
}

void SarnBasicViewer::ForceRenderNow_WithAllUpdate()
{
    ForceRenderNow();
}

void SarnBasicViewer::m_Slot_ResetCamera()
{
    ForceRenderNow();
}

void SarnBasicViewer::m_Slot_ForceWindowRender()
{
    DrawerOutput::GetInstance()->DumpMessage(1, "%s", "Force Window Render");
    RenderWindowNow();
}

void SarnBasicViewer::SetExplodeFactor(double factor)
{
    if (m_pExplodeManager)
        m_pExplodeManager->SetExplodeFactor(factor);
}

void SarnBasicViewer::AddactortoAssembly(vtkSmartPointer<vtkActor> actor)
{
    m_Assembly->AddPart(actor);
}

void SarnBasicViewer::ComputeBounds()
{
    // The union of every visible 3D actor in the renderer, with no filter for grid, axes or
    // marker. With no such actor the box stays reset.
    m_Bounds.Reset();
    if (!m_Renderer)
        return;
    vtkActorCollection* actors = m_Renderer->GetActors();
    vtkCollectionSimpleIterator it;
    actors->InitTraversal(it);
    while (vtkActor* actor = actors->GetNextActor(it)) {
        if (actor->GetVisibility())
            m_Bounds.AddBounds(actor->GetBounds());
    }
}

void SarnBasicViewer::PrintInteractor(vtkRenderWindowInteractor* interactor)
{
    if (!interactor)
        return;
    DrawerOutput* out = DrawerOutput::GetInstance();
    out->DumpMessage(1, "%s", interactor->GetClassName());
    vtkInteractorObserver* style = interactor->GetInteractorStyle();
    // With no style, an empty line is written.
    out->DumpMessage(1, "%s", style ? style->GetClassName() : "");
}

void SarnBasicViewer::RenderWindowNow()
{
    ovra_viewer::RenderIfPossible(m_RenderWindow);
}
