#pragma once
// A square grid of lines in the XY plane around the origin, every fifth line (and the axes)
// drawn thicker. It adapts its spacing to a power of two near the world length of 50 pixels
// and its extent to the view and to the document's shapes. Owns its VTK objects; puts its two
// actors into the renderer (not owned).

#include "ovra_graphics_viewer_export.h"

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkSmartPointer.h>
#include <vtkWeakPointer.h>

#include <vtkRenderer.h>

class OVRA_GRAPHICS_VIEWER_EXPORT ViewerBackgroundGrid
{
public:
    // size: the full side length of the square; spacing: the distance between lines.
    ViewerBackgroundGrid(vtkRenderer* renderer, double size, double spacing);
    ~ViewerBackgroundGrid();
    ViewerBackgroundGrid(const ViewerBackgroundGrid&) = delete;
    ViewerBackgroundGrid& operator=(const ViewerBackgroundGrid&) = delete;

    // Rebuilds the lines from the current size and spacing.
    void Rebuild();
    // Adapts spacing and size to the view and the model; rebuilds only when they change by more
    // than 10 % or the view outgrows (0.98) or undershoots (0.7) the grid. Nothing when the
    // view has no camera, window or size.
    void FitToView();
    void Show();
    void Hide();
    // Whether camera fitting counts the grid.
    void SetUseBounds(bool use);
    // While both actors are visible: take them out, fit to the view, put them back.
    void Refresh();

    double GetSpacing() const { return m_spacing; }
    double GetSize() const { return m_size; }
    vtkActor* GetMinorActor() const { return m_minorActor; }
    vtkActor* GetMajorActor() const { return m_majorActor; }

private:
    vtkWeakPointer<vtkRenderer> m_renderer;
    vtkSmartPointer<vtkPoints> m_points;
    vtkSmartPointer<vtkCellArray> m_minorLines;
    vtkSmartPointer<vtkCellArray> m_majorLines;
    vtkSmartPointer<vtkPolyData> m_minorPolyData;
    vtkSmartPointer<vtkPolyData> m_majorPolyData;
    vtkSmartPointer<vtkPolyDataMapper> m_minorMapper;
    vtkSmartPointer<vtkPolyDataMapper> m_majorMapper;
    vtkSmartPointer<vtkActor> m_minorActor;
    vtkSmartPointer<vtkActor> m_majorActor;
    double m_spacing;
    double m_size;
};
