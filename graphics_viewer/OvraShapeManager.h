#pragma once
// The owner of the VTK actors of displayed shapes. Each added shape gets a shaded face actor
// and, when it has edges, a black edge actor, kept with the shape and its poly data under an
// id (0, 1, 2, ... never reused). A shape is known by its TShape alone: located or reoriented
// copies of it are the same shape here. The manager never touches a renderer; the viewer puts
// the actors into its renderer and takes them out again. GUI thread only.

#include "ovra_graphics_viewer_export.h"

#include <TopoDS_Shape.hxx>

#include <vtkActor.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class ShapeActorStore;
struct AnalysisColoringGrid;

// One displayed shape with its actors and poly data.
struct OVRA_GRAPHICS_VIEWER_EXPORT OvraShapeWrapper
{
    TopoDS_Shape shape;
    vtkSmartPointer<vtkActor> faceActor;
    vtkSmartPointer<vtkActor> edgeActor; // empty when the shape has no edge line
    vtkSmartPointer<vtkPolyData> facePolyData;
    vtkSmartPointer<vtkPolyData> edgePolyData;
};

class OVRA_GRAPHICS_VIEWER_EXPORT OvraShapeManager
{
public:
    OvraShapeManager();
    ~OvraShapeManager();
    OvraShapeManager(const OvraShapeManager&) = delete;
    OvraShapeManager& operator=(const OvraShapeManager&) = delete;

    // Tessellates the shape (OvraDebugSettings' mesh settings) and registers it under a new id
    // with its face actor (Phong, normals split at the feature angle) and edge actor (black,
    // 1.5 px); returns the face actor. Adding a shape again makes a second entry that the
    // lookups by shape then find. An empty pointer, nothing registered, when the tessellation
    // fails.
    vtkSmartPointer<vtkActor> AddOccShape(const TopoDS_Shape& shape);

    // The id registered for the shape's TShape, or -1.
    int getIdFromShape(const TopoDS_Shape& shape) const;
    vtkSmartPointer<vtkActor> GetVtkActor(const TopoDS_Shape& shape) const;
    // (face actor, edge actor); both empty for an unregistered shape.
    std::pair<vtkSmartPointer<vtkActor>, vtkSmartPointer<vtkActor>> GetActors(const TopoDS_Shape& shape) const;
    // The shape of a face actor; a null shape for an edge actor or an unknown actor.
    TopoDS_Shape GetOccShape(vtkActor* actor) const;
    // Face actor then edge actor (possibly empty) of every entry, in order of addition.
    std::vector<vtkSmartPointer<vtkActor>> GetAllActors() const;
    // One actor over every entry's face and edge poly data, rebuilt at each call; the same
    // actor object every time.
    vtkSmartPointer<vtkActor> GetCombinedActor();

    // Re-tessellates the entry of the old shape with the new shape: the face actor object, its
    // id and the actor lookups stay; the new face geometry gets a plain mapper (no normals),
    // the edge actor (when the entry has one) the new edge lines. False when the old shape is
    // not registered, the new shape is null or the tessellation fails (nothing changed then).
    bool UpdateOccShape(const TopoDS_Shape& oldShape, const TopoDS_Shape& newShape);

    // Unregister the shape (or the shape of a face actor); the actors stay alive for whoever
    // holds them. False when not registered.
    bool RemoveOccShape(const TopoDS_Shape& shape);
    bool RemoveVtkActor(vtkActor* actor);

    // Property setters; nothing for an unregistered shape, never a render.
    void SetColor(const TopoDS_Shape& shape, double r, double g, double b);
    void SetOpacity(const TopoDS_Shape& shape, double opacity);
    void SetVisibility(const TopoDS_Shape& shape, bool visible);
    // "wireframe", "surface" or "points" (exact text) for the face actor; other texts do nothing.
    void SetDisplayMode(const TopoDS_Shape& shape, const std::string& mode);
    void SetEdgeColor(const TopoDS_Shape& shape, double r, double g, double b);
    void SetEdgeWidth(const TopoDS_Shape& shape, double width);
    void SetEdgeVisibility(const TopoDS_Shape& shape, bool visible);
    void SetEdgeColorForAll(double r, double g, double b);
    void SetEdgeVisibilityForAll(bool visible);

    // False colours of a surface analysis on the shape's face actor: kind "draft" or
    // "thickness"; nothing for another kind, an empty grid list or an unregistered shape.
    void ApplyAnalysisColoring(const TopoDS_Shape& shape, const std::string& kind,
        const std::vector<AnalysisColoringGrid>& grids);
    // The face actor's own colour again.
    void ClearAnalysisColoring(const TopoDS_Shape& shape);

    // The entry store, for checks of its bookkeeping.
    const ShapeActorStore& Store() const { return *m_store; }

private:
    std::shared_ptr<OvraShapeWrapper> Find(const TopoDS_Shape& shape) const;

    std::unique_ptr<ShapeActorStore> m_store;
};
