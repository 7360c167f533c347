#pragma once
// The discrete remesh-lite path of the CAD surface mesher: a triangulated surface is
// cleaned, locally repaired and, where it needs it, remeshed to a target edge length inside
// its planar regions. New triangles are only ever made inside coplanar regions of the input.
//
// The surface-meshing driver owns the environment switches and the session parameters: it
// reads them and hands what these operations need in `PlanarRemeshSwitches` (the planar
// steps never read a switch themselves). The stage dumps of the planar remesher read their
// folder from BRELM_SURF_STAGE_DUMP_DIR at every dump.
//
// Every operation returns false on failure and, when an error text is given, replaces its
// content by one message that starts with the operation's name and ": ". Worker threads of
// the piecewise remesher are joined before it returns; errors never leave a worker.

#include "BrelmMeshParameters.h"

#include <string>

class BrelmMesh;

namespace brelm {

struct PlanarRemeshSwitches {
    // "BRELM_SURF_SKIP_NONCONSTRAINT_PRUNE": skip the pruning of triangles that poke out of
    // the domain along a free edge.
    bool skipNonConstraintPrune = false;
};

// Cleans, repairs and (when it must) remeshes the surface in place. Target length: the
// element size, else the maximum size, else the minimum size; quality threshold: the minimum
// quality capped at 0.999999; repair passes: the iteration count clamped to 1..2.
bool remeshDiscreteSurfaceLite(BrelmMesh* mesh, const BrelmMeshParameters& parameters,
                                                 std::string* error,
                                                 const PlanarRemeshSwitches& switches = PlanarRemeshSwitches());

// Remeshes a surface made of planar patches, one worker per patch on the parameter record's
// threads, and merges the patches by quantised positions. The result does not depend on
// the thread count.
bool remeshPiecewisePlanarDiscreteSurface(
    BrelmMesh* mesh, const BrelmMeshParameters& parameters, double targetLength, std::string* error,
    const PlanarRemeshSwitches& switches = PlanarRemeshSwitches());

// Replaces one planar patch (one outer loop, possibly holes) by a triangulation whose edges
// are close to targetLength; a patch of four corners gets a structured grid. A failure
// leaves the mesh untouched. The parameter record is passed through and not read.
bool remeshSingleLoopPlanarDiscreteSurface(
    BrelmMesh* mesh, const BrelmMeshParameters& parameters, double targetLength, std::string* error,
    const PlanarRemeshSwitches& switches = PlanarRemeshSwitches());

} // namespace brelm
