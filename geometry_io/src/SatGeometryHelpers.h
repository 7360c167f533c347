#pragma once
// Points, vectors and axes read from the numbers of a geometry record.

#include <Precision.hxx>
#include <gp.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cstddef>
#include <vector>

namespace ovra::sat {

inline gp_Pnt pointAt(const std::vector<double>& numbers, std::size_t first)
{
    return gp_Pnt(numbers[first], numbers[first + 1], numbers[first + 2]);
}

inline gp_Vec vectorAt(const std::vector<double>& numbers, std::size_t first)
{
    return gp_Vec(numbers[first], numbers[first + 1], numbers[first + 2]);
}

// Axes on the main direction with the X direction taken from xReference. A reference that is
// zero or runs along the main direction gives no X direction, so OpenCASCADE chooses one.
// A zero main direction raises Standard_ConstructionError.
inline gp_Ax2 axesWithReference(const gp_Pnt& origin, const gp_Vec& main, const gp_Vec& xReference)
{
    const gp_Dir direction(main);
    if (xReference.Magnitude() <= gp::Resolution()
        || direction.IsParallel(gp_Dir(xReference), Precision::Angular()))
        return gp_Ax2(origin, direction);
    return gp_Ax2(origin, direction, gp_Dir(xReference));
}

} // namespace ovra::sat
