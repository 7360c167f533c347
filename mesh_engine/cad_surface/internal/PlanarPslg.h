#pragma once
// Quality triangulation of a planar straight-line graph with holes, the remesher's path for
// planar patches with holes. Our own layer over a constrained Delaunay triangulation and
// mesher: the call keeps the switch text of the classic PSLG interface ("pzQq20a" and a
// maximum triangle area) and reads it back into the mesher's bounds. Nothing of the
// underlying library leaves the layer's source file; its errors come back as messages.

#include "PlanarGeometry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace brelm {

// What a switch text asks for: p (segments are constraints), z (indices from zero),
// Q (quiet), q<angle> (minimum angle in degrees), a<area> (maximum triangle area).
struct PslgSwitches {
    bool planarGraph = false;
    bool zeroBased = false;
    bool quiet = false;
    bool quality = false;
    double minimumAngle = 20.0;
    bool areaBound = false;
    double maximumArea = 0.0;
};

std::string planarPslgSwitchText(double targetLength);
bool parsePslgSwitches(const std::string& text, PslgSwitches& switches);

// Polygon 0 is the outer boundary, every further polygon a hole; at least two polygons.
// Outputs: the input points followed by the points the mesher added, their 3D lifts through
// the frame, and triangles as 1-based index triples oriented along the frame normal.
bool triangulatePlanarPslg(const std::vector<BrelmPoint2D>& points,
                           const std::vector<std::vector<std::int32_t>>& segmentLoops,
                           const std::vector<PlanarPolygon>& polygons, const PlanarFrame& frame, double targetLength,
                           std::vector<BrelmPoint2D>& points2DOut, std::vector<BrelmPoint3D>& points3DOut,
                           std::vector<std::array<std::int32_t, 3>>& trianglesOut, std::string* error);

// The exit hook of the classic interface: raises std::runtime_error "triexit(<status>)".
[[noreturn]] void triexit(int status);

} // namespace brelm
