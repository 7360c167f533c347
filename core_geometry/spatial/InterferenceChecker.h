#pragma once
// Interference checks over whole lists of shapes. The collision family measures the scene and
// runs the collision engine; the interference family is a search of its own: a hierarchy over
// the shapes' boxes, an optional distance filter on meshed shapes, and an exact Boolean common
// for every surviving pair. Both run on the caller's thread (the engine's loops aside) and
// mesh the caller's shapes in place, so two calls over the same shapes must not overlap.

#include "OvraCollisionTypes.h"
#include "ovra_core_geometry_export.h"

#include <TopoDS_Shape.hxx>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

class OVRA_CORE_GEOMETRY_EXPORT InterferenceChecker
{
public:
    struct MeshOptions
    {
        // Run the distance filter on meshed shapes before the Boolean test.
        bool useMeshFilter = false;
        // Absolute meshing deflection; pairs farther apart than twice it are dropped.
        double linearDeflection = 0.1;
        // Radians.
        double angularDeflection = 0.5;
    };

    using CollisionProgress = std::function<void(int, int)>;
    // Called with (running count of leaf products, shape count); false stops the search.
    using SearchProgress = std::function<bool(std::size_t, std::size_t)>;
    using PairList = std::vector<std::pair<std::size_t, std::size_t>>;

    InterferenceChecker& operator=(const InterferenceChecker&) { return *this; }
    InterferenceChecker& operator=(InterferenceChecker&&) noexcept { return *this; }

    // The engine's verdicts for every pair that is not clear; nothing for fewer than two
    // shapes (the engine is then not created and the metrics are left alone).
    static std::vector<OvraCollisionResult> FindCollisionsDetailed(const std::vector<TopoDS_Shape>& shapes,
                                                                   const OvraCollisionConfig& config,
                                                                   const CollisionProgress& progress,
                                                                   OvraCollisionMetrics* metrics);
    static std::vector<OvraCollisionResult> FindCollisionsAccurate(const std::vector<TopoDS_Shape>& shapes,
                                                                   const CollisionProgress& progress,
                                                                   OvraCollisionMetrics* metrics);
    static std::vector<OvraCollisionResult> FindCollisionsFast(const std::vector<TopoDS_Shape>& shapes,
                                                               const CollisionProgress& progress,
                                                               OvraCollisionMetrics* metrics);
    // As detailed, with the exact Boolean measuring and keeping the common part.
    static std::vector<OvraCollisionResult> FindCollisionsWithOverlapShapes(const std::vector<TopoDS_Shape>& shapes,
                                                                            const OvraCollisionConfig& config,
                                                                            const CollisionProgress& progress,
                                                                            OvraCollisionMetrics* metrics);

    // The pairs (smaller index first, each once) whose Boolean common has a vertex. Kernel
    // exceptions reach the caller.
    static PairList FindInterferences(const std::vector<TopoDS_Shape>& shapes, double tolerance);
    static PairList FindInterferencesWithProgress(const std::vector<TopoDS_Shape>& shapes, double tolerance,
                                                  const SearchProgress& progress);
    static PairList FindInterferencesMeshFiltered(const std::vector<TopoDS_Shape>& shapes, double tolerance,
                                                  const MeshOptions& options, const SearchProgress& progress);

    // The scene figures the collision family hands to the engine.
    static OvraSceneStats SceneStatsOf(const std::vector<TopoDS_Shape>& shapes);
};
