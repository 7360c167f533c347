/*
 * Builds the background grid and fits it to the view. Rebuild turns m_size and m_spacing into line
 * cells over one shared point set, split between a thin minor actor and a thick major actor.
 * FitToView derives the spacing from the world length of 50 pixels and the size from the view and
 * model extents, and rebuilds only on a large enough change or while the grid is hidden. Refresh
 * wraps FitToView with both actors taken out of the renderer.
 */
#include "ViewerBackgroundGrid.h"

#include "ShapeLabelMgr.h"
#include "ViewerScreenSpace.h"

#include <vtkCamera.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <cmath>

namespace {

// Relative change of a stored value; 1 when the stored value is (nearly) zero.
double RelativeChange(double value, double old)
{
    // Example: a stored 1.6 and a new 2 give 0.25, above FitToView's 0.1 threshold; a stored zero
    // always counts as a full change and forces a rebuild.
    return old <= 1e-12 ? 1.0 : std::abs(value - old) / old;
}

// The larger XY extent of the document's shapes, else of the renderer's visible props; 0
// when neither has any.
double ModelExtent(vtkRenderer* renderer)
{
    double xmin = 0, ymin = 0, zmin = 0, xmax = 0, ymax = 0, zmax = 0;
    const Bnd_Box box = ShapeLabelMgr::GetAllBoundingBox();
    if (!box.IsVoid()) {
        box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    } else {
        double bounds[6];
        renderer->ComputeVisiblePropBounds(bounds);
        // VTK reports empty bounds with min above max, so a negative width or NaN means there are
        // no visible props; Z is never used.
        if (!(bounds[1] - bounds[0] >= 0.0))
            return 0.0;
        xmin = bounds[0];
        xmax = bounds[1];
        ymin = bounds[2];
        ymax = bounds[3];
    }
    return std::max({xmax - xmin, ymax - ymin, 0.0});
}

} // namespace

ViewerBackgroundGrid::ViewerBackgroundGrid(vtkRenderer* renderer, double size, double spacing)
    : m_renderer(renderer)
    , m_points(vtkSmartPointer<vtkPoints>::New())
    , m_minorLines(vtkSmartPointer<vtkCellArray>::New())
    , m_majorLines(vtkSmartPointer<vtkCellArray>::New())
    , m_minorPolyData(vtkSmartPointer<vtkPolyData>::New())
    , m_majorPolyData(vtkSmartPointer<vtkPolyData>::New())
    , m_minorMapper(vtkSmartPointer<vtkPolyDataMapper>::New())
    , m_majorMapper(vtkSmartPointer<vtkPolyDataMapper>::New())
    , m_minorActor(vtkSmartPointer<vtkActor>::New())
    , m_majorActor(vtkSmartPointer<vtkActor>::New())
    , m_spacing(spacing)
    , m_size(size)
{
    // Unlit, so the lines keep their flat grey at any camera angle; use of bounds stays on until
    // SetUseBounds changes it.
    for (vtkActor* actor : {m_minorActor.Get(), m_majorActor.Get()}) {
        actor->GetProperty()->LightingOff();
        actor->UseBoundsOn();
    }
    Rebuild();
}

ViewerBackgroundGrid::~ViewerBackgroundGrid()
{
    if (m_renderer) {
        m_renderer->RemoveActor(m_minorActor);
        m_renderer->RemoveActor(m_majorActor);
    }
}

void ViewerBackgroundGrid::Rebuild()
{
    m_points->Initialize();
    m_minorLines->Initialize();
    m_majorLines->Initialize();
    // n lines on each side of the axis: size 100 and spacing 10 give n = 5, lines from -50 to 50,
    // 11 per direction and 44 points. A non-positive spacing leaves only the two axes.
    const int n = m_spacing > 0.0 ? static_cast<int>((m_size / m_spacing) * 0.5) : 0;
    const double h = m_size / 2.0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = -n; i <= n; ++i) {
            const double c = i * m_spacing;
            const vtkIdType a = pass == 0 ? m_points->InsertNextPoint(c, -h, 0.0) : m_points->InsertNextPoint(-h, c, 0.0);
            const vtkIdType b = pass == 0 ? m_points->InsertNextPoint(c, h, 0.0) : m_points->InsertNextPoint(h, c, 0.0);
            // i % 5 is also 0 for negative multiples, so the axes and every fifth line on both
            // sides go to the major actor.
            const vtkIdType line[2] = {a, b};
            (i % 5 == 0 ? m_majorLines : m_minorLines)->InsertNextCell(2, line);
        }
    }
    m_minorPolyData->SetPoints(m_points);
    m_minorPolyData->SetLines(m_minorLines);
    m_majorPolyData->SetPoints(m_points);
    m_majorPolyData->SetLines(m_majorLines);
    m_minorPolyData->Modified();
    m_majorPolyData->Modified();
    m_minorMapper->SetInputData(m_minorPolyData);
    m_majorMapper->SetInputData(m_majorPolyData);
    m_minorActor->SetMapper(m_minorMapper);
    m_majorActor->SetMapper(m_majorMapper);
    m_minorActor->GetProperty()->SetColor(0.8, 0.8, 0.8);
    m_majorActor->GetProperty()->SetColor(0.8, 0.8, 0.8);
    m_minorActor->GetProperty()->SetLineWidth(0.5f);
    m_majorActor->GetProperty()->SetLineWidth(2.0f);
    if (m_renderer) {
        m_renderer->AddActor(m_minorActor);
        m_renderer->AddActor(m_majorActor);
    }
}

void ViewerBackgroundGrid::FitToView()
{
    if (!m_renderer || !m_renderer->GetActiveCamera() || !m_renderer->GetRenderWindow())
        return;
    int w = 0;
    int h = 0;
    GetRenderWindowSize(m_renderer, w, h);
    if (w <= 0 || h <= 0)
        return;
    vtkCamera* camera = m_renderer->GetActiveCamera();
    const double extent = ModelExtent(m_renderer);
    if (!std::isfinite(2.0 * camera->GetParallelScale() / h))
        return;

    const double length50 = (PixelsToWorldLength(m_renderer, 10) / 10.0) * 50.0;
    if (!(length50 > 0.0) || !std::isfinite(length50))
        return;
    // log2 is rounded to the nearest whole number, giving a power of two: 50 pixels worth 37 units
    // give log2 ≈ 5.21, so the spacing is 32.
    const double spacing = std::pow(2.0, std::round(std::log2(length50)));

    double visible = 0.0;
    if (camera->GetParallelProjection())
        visible = 2.0 * camera->GetParallelScale();
    else
        visible = 2.0 * camera->GetDistance() * std::tan(camera->GetViewAngle() * M_PI / 360.0);
    // The wider window dimension sets the span: at 1600 by 800 pixels the visible height is
    // doubled.
    visible = std::max(visible, (static_cast<double>(w) / h) * visible);
    const double needed = std::max(1.25 * visible, extent);
    const double halfCount = std::max(5.0, std::ceil((needed * 0.5) / spacing));
    // Example: visible 400, extent 300 and spacing 32 give needed 500, half count ceil(250/32) = 8
    // and size 512. There are never fewer than 5 spacings on each side.
    const double size = 2.0 * halfCount * spacing;

    const bool grows = m_size > 1e-12 && size > m_size && needed > 0.98 * m_size;
    const bool shrinks = m_size > 1e-12 && size < m_size && needed < 0.7 * m_size;
    // A hidden grid is always rebuilt and shown, so FitToView also makes the grid visible.
    if (RelativeChange(spacing, m_spacing) > 0.1 || RelativeChange(size, m_size) > 0.1 || grows || shrinks
        || !m_minorActor->GetVisibility()) {
        m_spacing = spacing;
        m_size = size;
        Rebuild();
        Show();
    }
    m_minorActor->SetPosition(0.0, 0.0, 0.0);
    m_majorActor->SetPosition(0.0, 0.0, 0.0);
}

void ViewerBackgroundGrid::Show()
{
    m_minorActor->VisibilityOn();
    m_majorActor->VisibilityOn();
}

void ViewerBackgroundGrid::Hide()
{
    m_minorActor->VisibilityOff();
    m_majorActor->VisibilityOff();
}

void ViewerBackgroundGrid::SetUseBounds(bool use)
{
    m_minorActor->SetUseBounds(use);
    m_majorActor->SetUseBounds(use);
}

void ViewerBackgroundGrid::Refresh()
{
    if (!m_minorActor->GetVisibility() || !m_majorActor->GetVisibility())
        return;
    if (m_renderer) {
        // The actors are taken out so that the fallback in ModelExtent, which reads the renderer's
        // visible props, does not count the grid itself and grow it on each refresh.
        m_renderer->RemoveActor(m_minorActor);
        m_renderer->RemoveActor(m_majorActor);
    }
    FitToView();
    if (m_renderer) {
        m_renderer->AddActor(m_minorActor);
        m_renderer->AddActor(m_majorActor);
    }
}
