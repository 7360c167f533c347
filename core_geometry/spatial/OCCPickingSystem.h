#pragma once
// Finds what a pick line hits among a list of shapes: every hit vertex, edge or face with its
// point and parameters, or the hit shapes themselves at solid level, sorted by the distance
// of the hit point from the line's origin. Short-lived: the viewer makes one per pick.

#include "OvraPickTypes.h"
#include "ovra_core_geometry_export.h"

#include <TopoDS_Shape.hxx>
#include <gp_Lin.hxx>

#include <vector>

class OCCPickingSystemImpl;

class OVRA_CORE_GEOMETRY_EXPORT OCCPickingSystem
{
public:
    OCCPickingSystem();
    ~OCCPickingSystem();
    OCCPickingSystem(const OCCPickingSystem&) = delete;
    OCCPickingSystem& operator=(const OCCPickingSystem&) = delete;

    // Any value other than the four levels picks nothing (a new system starts at 4).
    void SetPickingLevel(PickingLevel level);
    // Distance within which an edge counts as hit; 0 until set.
    void SetPickingTolerance(double tolerance);
    // A shape's position in the list is its shapeIndex in the results.
    void SetShapesToPick(const std::vector<TopoDS_Shape>& shapes);
    std::vector<PickResult> PickShapes(const gp_Lin& line);

private:
    OCCPickingSystemImpl* m_impl;
};
