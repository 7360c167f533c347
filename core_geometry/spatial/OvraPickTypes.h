#pragma once
// The records a pick is reported in.

#include "ovra_core_geometry_export.h"

#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>
#include <limits>
#include <utility>

// Granularity of a pick.
enum class PickingLevel : std::int32_t { Vertex = 0, Edge = 1, Face = 2, Solid = 3 };

// One hit. `parameter` depends on the test that made it: 0 for a vertex, the curve parameter
// for an edge, the parameter on the line for a face, the distance from the ray's origin for
// a triangle hit.
struct OVRA_CORE_GEOMETRY_EXPORT PickResult
{
    std::uint64_t shapeIndex = 0;
    bool isPicked = false;
    PickingLevel pickedLevel = PickingLevel::Vertex;
    gp_Pnt point;
    double parameter = 0.0;
    double u = 0.0;
    double v = 0.0;
    TopoDS_Shape subShape;
    // The whole shape for a triangle hit, null otherwise.
    TopoDS_Shape ownerShape;
    std::int32_t reserved = 0;

    void swap(PickResult& other) noexcept
    {
        std::swap(shapeIndex, other.shapeIndex);
        std::swap(isPicked, other.isPicked);
        std::swap(pickedLevel, other.pickedLevel);
        std::swap(point, other.point);
        std::swap(parameter, other.parameter);
        std::swap(u, other.u);
        std::swap(v, other.v);
        std::swap(subShape, other.subShape);
        std::swap(ownerShape, other.ownerShape);
        std::swap(reserved, other.reserved);
    }
};

inline void swap(PickResult& a, PickResult& b) noexcept
{
    a.swap(b);
}

// The triangle picker's answer: a miss keeps the largest double as its parameter.
struct OVRA_CORE_GEOMETRY_EXPORT PickResultsOutput : PickResult
{
    PickResultsOutput() { parameter = std::numeric_limits<double>::max(); }

    // The face of the hit triangle (the same face as subShape).
    TopoDS_Shape hitFace;
    // The whole top-level shape (one of the viewer's candidates) that holds the hit.
    TopoDS_Shape shape;
};
