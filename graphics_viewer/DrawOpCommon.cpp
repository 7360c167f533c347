/*
 * Base behaviour shared by drawing operations: input handlers that do nothing, the finish and
 * cancel steps, and red preview actors for a line, triangle or circle. Each new preview replaces
 * the previous one of its kind in the viewer's renderer. The operation owns one line-or-triangle
 * actor and one circle actor. Finishing removes both from the renderer and clears the drawing's
 * first point, which the snapping code uses for perpendicular snaps.
 */
#include "DrawOpCommon.h"

#include "SarnBasicViewer.h"

#include <XCAFDoc_ShapeTool.hxx>

#include <vtkArcSource.h>
#include <vtkDataSetMapper.h>
#include <vtkLine.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTriangle.h>
#include <vtkUnstructuredGrid.h>

#include <cmath>

namespace {

constexpr double kPreviewColor[3] = {1.0, 0.2, 0.2};

// Every helper accepts a null viewer: previews are then built but not added, and nothing repaints.
vtkRenderer* RendererOf(SarnBasicViewer* viewer)
{
    return viewer ? viewer->GetRenderer().Get() : nullptr;
}

void Repaint(SarnBasicViewer* viewer)
{
    if (viewer)
        viewer->update();
}

} // namespace

DrawOpCommon::DrawOpCommon(bool isPartial) : m_bIsPartial(isPartial) {}

DrawOpCommon::~DrawOpCommon() = default;

void DrawOpCommon::InitAction(SarnBasicViewer*) {}

// All input handlers of the base ignore their arguments and return false.
bool DrawOpCommon::LButtonDown(SarnBasicViewer*, const double*)
{
    return false;
}

bool DrawOpCommon::LButtonUp(SarnBasicViewer*, const double*)
{
    return false;
}

bool DrawOpCommon::LButtonDoubleClick(SarnBasicViewer*, const double*)
{
    return false;
}

bool DrawOpCommon::RButtonDown(SarnBasicViewer*, const double*)
{
    return false;
}

bool DrawOpCommon::RButtonUp(SarnBasicViewer*, const double*)
{
    return false;
}

bool DrawOpCommon::MovePoint(SarnBasicViewer*, const double*)
{
    return false;
}

bool DrawOpCommon::KeyDown(SarnBasicViewer*, int)
{
    return false;
}

void DrawOpCommon::ChildActionFinished(SarnBasicViewer*) {}

bool DrawOpCommon::IsActionFinished()
{
    return m_bActionFinished;
}

void DrawOpCommon::RemovePreviews(SarnBasicViewer* viewer)
{
    // Only takes the actors out of the renderer; the operation keeps them until the next preview
    // replaces them.
    if (vtkRenderer* renderer = RendererOf(viewer)) {
        renderer->RemoveActor(m_tempLineActor);
        renderer->RemoveActor(m_tempCircleActor);
    }
}

void DrawOpCommon::FinishCurrentOp(SarnBasicViewer* viewer)
{
    RemovePreviews(viewer);
    Repaint(viewer);
    // Clearing the first point ends perpendicular snapping for the finished drawing.
    DrawOpMgr::GetInstance()->ClearFirstPoint();
}

void DrawOpCommon::ActionCancelled(SarnBasicViewer* viewer)
{
    RemovePreviews(viewer);
    DrawOpCommon::FinishCurrentOp(viewer);
    Repaint(viewer);
}

void DrawOpCommon::AddShapeToViewer(SarnBasicViewer* viewer, TDF_Label& label)
{
    TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
    if (viewer)
        viewer->AddShapeToViewer_Raw(&shape);
}

void DrawOpCommon::ShowLinePreview(SarnBasicViewer* viewer, const double* const* points, int count)
{
    vtkRenderer* renderer = RendererOf(viewer);
    // The old preview is removed first, so even the early return below leaves no previous line on
    // screen.
    if (renderer)
        renderer->RemoveActor(m_tempLineActor);
    const double dx = points[1][0] - points[0][0];
    const double dy = points[1][1] - points[0][1];
    const double dz = points[1][2] - points[0][2];
    // Only the first two points are checked: coincident start and end show no preview, also for a
    // triangle whose third point differs.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) == 0.0)
        return;

    vtkNew<vtkPoints> vertices;
    for (int i = 0; i < count; ++i)
        vertices->InsertNextPoint(points[i]);
    auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
    grid->SetPoints(vertices);
    // Any count other than 2 builds a triangle from the first three points; the wireframe
    // representation draws it as its outline.
    if (count == 2) {
        vtkNew<vtkLine> line;
        line->GetPointIds()->SetId(0, 0);
        line->GetPointIds()->SetId(1, 1);
        grid->InsertNextCell(line->GetCellType(), line->GetPointIds());
    } else {
        vtkNew<vtkTriangle> triangle;
        for (int i = 0; i < 3; ++i)
            triangle->GetPointIds()->SetId(i, i);
        grid->InsertNextCell(triangle->GetCellType(), triangle->GetPointIds());
    }
    auto mapper = vtkSmartPointer<vtkDataSetMapper>::New();
    mapper->SetInputData(grid);
    m_tempLineActor = vtkSmartPointer<vtkActor>::New();
    m_tempLineActor->SetMapper(mapper);
    m_tempLineActor->GetProperty()->SetOpacity(0.8);
    m_tempLineActor->GetProperty()->SetRepresentationToWireframe();
    m_tempLineActor->GetProperty()->SetColor(kPreviewColor[0], kPreviewColor[1], kPreviewColor[2]);
    if (renderer)
        renderer->AddActor(m_tempLineActor);
    Repaint(viewer);
}

void DrawOpCommon::DrawTempLine(SarnBasicViewer* viewer, const double* p1, const double* p2)
{
    const double* points[2] = {p1, p2};
    ShowLinePreview(viewer, points, 2);
}

void DrawOpCommon::DrawTempTriangle(SarnBasicViewer* viewer, const double* p1, const double* p2, const double* p3)
{
    const double* points[3] = {p1, p2, p3};
    ShowLinePreview(viewer, points, 3);
}

void DrawOpCommon::DrawTempCircle(SarnBasicViewer* viewer, const double* center, const double* point)
{
    vtkRenderer* renderer = RendererOf(viewer);
    if (renderer)
        renderer->RemoveActor(m_tempCircleActor);
    auto arc = vtkSmartPointer<vtkArcSource>::New();
    // A full 360-degree sweep of the polar vector from the centre to the point gives a circle
    // through the point, with their distance as radius, in 64 segments around the arc source's
    // normal, which is not set here.
    arc->SetResolution(64);
    arc->UseNormalAndAngleOn();
    arc->SetCenter(center[0], center[1], center[2]);
    arc->SetPolarVector(point[0] - center[0], point[1] - center[1], point[2] - center[2]);
    arc->SetAngle(360.0);
    arc->NegativeOn();
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputConnection(arc->GetOutputPort(0));
    m_tempCircleActor = vtkSmartPointer<vtkActor>::New();
    m_tempCircleActor->SetMapper(mapper);
    m_tempCircleActor->GetProperty()->SetOpacity(0.6);
    m_tempCircleActor->GetProperty()->SetColor(kPreviewColor[0], kPreviewColor[1], kPreviewColor[2]);
    m_tempCircleActor->GetProperty()->SetLineWidth(1.0f);
    if (renderer)
        renderer->AddActor(m_tempCircleActor);
}
