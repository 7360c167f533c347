#pragma once
// Pulls the parts of the displayed model apart, each along the direction from the centre of
// the whole model to its own centre, by a chosen factor, and puts them back. It moves the
// actors of one renderer by their VTK position only; the document's shapes never change.

#include "ovra_graphics_viewer_export.h"

#include <vtkActor.h>
#include <vtkRenderer.h>
#include <vtkWeakPointer.h>

#include <array>
#include <vector>


class OVRA_GRAPHICS_VIEWER_EXPORT OvraExplodedViewManager
{
public:
    struct Part
    {
        vtkWeakPointer<vtkActor> actor; // not owned; empty once the actor is gone
        std::array<double, 3> restPosition{};
        std::array<double, 3> center{};
    };

    OvraExplodedViewManager() = default;
    // Puts the parts back (without rendering).
    ~OvraExplodedViewManager();
    OvraExplodedViewManager(const OvraExplodedViewManager&) = delete;
    OvraExplodedViewManager& operator=(const OvraExplodedViewManager&) = delete;

    void SetRenderer(vtkRenderer* renderer) { m_renderer = renderer; }
    // Takes the renderer's visible parts: actors with finite, non-degenerate bounds that are
    // pickable or drawn as surfaces.
    void CollectActors();
    // Collects first when nothing is collected; moves every part to its rest position plus
    // 2 * factor * (part centre - assembly centre) and renders when the renderer has a window.
    void SetExplodeFactor(double factor);
    // Every part back to its rest position; factor 0; nothing collected any more.
    void Reset();
    double GetExplodeFactor() const { return m_factor; }
    bool IsActive() const { return m_factor > 0.001; }

    const std::vector<Part>& GetParts() const { return m_parts; }
    const std::array<double, 3>& GetAssemblyCenter() const { return m_center; }
    bool IsCollected() const { return m_collected; }

private:
    void ComputeAssemblyCenter();
    // Parts back to rest, factor 0, nothing collected; no render.
    void Restore();
    void RenderIfWindow();

    vtkWeakPointer<vtkRenderer> m_renderer;
    std::vector<Part> m_parts;
    std::array<double, 3> m_center{};
    double m_factor = 0.0;
    bool m_collected = false;
};
