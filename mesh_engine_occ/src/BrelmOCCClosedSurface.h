#pragma once
// The boundary of an OpenCASCADE solid as one closed triangle surface with its edges as
// polylines, for the volume mesher: faces triangulated by OpenCASCADE's mesher on a copy of
// the solid (the caller's shape keeps its own triangulations), the face triangulations
// welded along their shared edges.

#include <TopoDS_Shape.hxx>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace brelmocc_internal {

struct ClosedSurface {
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<uint32_t, 3>> triangles;
    // Every edge of the solid but seams and degenerate edges, as the polyline its faces'
    // triangulations share.
    std::vector<std::vector<std::array<double, 3>>> edges;
    // "Face #n was not meshed: reason", one per face without a triangulation.
    std::vector<std::string> faceFailures;
    int faceCount = 0;
};

// Triangulates `solid` (a solid or a closed shell) with the given chord deflection (at most
// a thousandth of the solid's box diagonal) and
// angle (radians). Faces are numbered as a TopExp_Explorer over the solid meets them.
// Standard_Failure is caught: it becomes a failure of every face not yet triangulated.
ClosedSurface triangulateBoundary(const TopoDS_Shape& solid, double deflection, double angle);

} // namespace brelmocc_internal
