#pragma once
// Areas of the repair services' faces.

#include "BrelmGeometryTypes.h"

#include <vector>

namespace brelm_internal {

// Half the length of the sum of p(i) x p(i+1) over the closed polygon (the Newell vector
// area, exact for planar polygons); 0 below three points.
double polygonArea(const std::vector<BrelmPoint3D>& points);
// The triangle area for three points, polygonArea otherwise.
double faceArea(const std::vector<BrelmPoint3D>& points);

} // namespace brelm_internal
