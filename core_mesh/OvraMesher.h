#pragma once
// Meshes one OpenCASCADE shape with the mesh engine's OpenCASCADE generator: the surface
// road (faces meshed and welded into one repaired mesh) or, with the volume flag, the
// tetrahedral road, falling back to the surface road when no tetrahedra can be made.
// Holds no state: one object may serve any number of calls, from any thread.

#include "ovra_core_mesh_export.h"

#include "OvraMeshData.h"
#include "OvraMeshParams.h"

#include <TopoDS_Shape.hxx>

class OVRA_CORE_MESH_EXPORT OvraMesher
{
public:
    // Never throws: a null shape or a failure of the engine or the geometry kernel comes
    // back as status 3 with its reason.
    OvraMeshData generate(const TopoDS_Shape& shape, const OvraMeshParams& params) const;
};
