#pragma once
// What one meshing call is asked for. The constructor gives the library's defaults; a caller
// sets the fields it knows and leaves the rest.

#include "ovra_core_mesh_export.h"

#include <cstdint>

struct OVRA_CORE_MESH_EXPORT OvraMeshParams
{
    OvraMeshParams();

    // Target edge length of the elements.
    double elementSize;
    double minSize;
    double maxSize;
    // Tetrahedra filling the shape instead of a surface mesh.
    bool volume;
    // The engine's repair passes over the mesh it made.
    bool repair;
    // Quality optimisation (smoothing) after meshing.
    bool optimize;
    // Progress lines of the library on standard error.
    bool verbose;
    std::int32_t refineLevels;
};
