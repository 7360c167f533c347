#pragma once
// The records every collision check passes around: its settings with the five named presets,
// the scene figures that scale its tolerances, one part, the verdict for one pair and the
// counters of one run. Plain value types with public fields; copies share shape geometry.

#include "ovra_core_geometry_export.h"

#include <Bnd_Box.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>
#include <string>

// The enumerations are stored as 32-bit integers; a field may hold a value without an
// enumerator (it then behaves as its Part describes and is written as "Unknown").
enum class SpaceIndexType : std::int32_t { None = 0, UniformGrid = 1, Octree = 2, RTree = 3 };
enum class BvhBuilderType : std::int32_t { SAH = 0, LBVH = 1 };
enum class BvhVolumeType : std::int32_t { AABB = 0, OBB = 1, KDOP = 2 };
enum class CoarseFilterType : std::int32_t { AABB = 0, ThickShell = 1, VoxelHash = 2, BlockVsSmall = 3 };
enum class MidPhaseType : std::int32_t {
    TriBVHDistance = 0,
    GJK_EPA = 1,
    SurfaceDistance = 2,
    PointCloudKDTree = 3,
    TriOctree = 4,
    FaceBVH = 5,
    FaceOctree = 6
};
enum class FinePhaseType : std::int32_t { MeshBoolean = 0, ExactBoolean = 1 };
enum class HardwareMode : std::int32_t { Auto = 0, CPU = 1, GPU = 2 };
enum class CollisionPriority : std::int32_t { OverlapFirst = 0, DistanceFirst = 1 };

struct OVRA_CORE_GEOMETRY_EXPORT OvraCollisionConfig
{
    SpaceIndexType spaceIndex = SpaceIndexType::UniformGrid;
    BvhBuilderType bvhBuilder = BvhBuilderType::SAH;
    // Stored and shown; the engine always uses axis-aligned boxes.
    BvhVolumeType bvhType = BvhVolumeType::AABB;
    std::int32_t octreeMaxDepth = 6;
    std::int32_t octreeBucket = 16;
    std::int32_t lbvhNeighborWindow = 1;
    CoarseFilterType coarseFilter = CoarseFilterType::AABB;
    MidPhaseType midPhase = MidPhaseType::TriBVHDistance;
    FinePhaseType finePhase = FinePhaseType::ExactBoolean;
    double lodCoarseDeflection = 0.003;
    // Times the scene diagonal: the meshing deflection of the triangle caches.
    double lodMidDeflection = 0.001;
    double lodFineDeflection = 0.0005;
    bool curvatureRefine = false;
    // Fraction of the scene diagonal: the fuzzy tolerance.
    double fuzzyScale = 0.0001;
    // Fraction of the scene diagonal: box inflation of a run.
    double shellInflation = 0.0;
    HardwareMode hardware = HardwareMode::Auto;
    std::int32_t maxThreads = 0;
    std::uint64_t memoryHighWaterMB = 0;
    CollisionPriority priority = CollisionPriority::OverlapFirst;
    // Not persisted: which preset made the record (0 fast, 1 balanced, 2 strict, 3 accurate
    // or visualization).
    std::int32_t presetLevel = 0;
    bool enableCache = true;
    bool enableChunkStreaming = true;
    bool enableContainment = false;
    bool enableOverlapCheck = true;
    bool computeOverlapVolume = true;
    bool computeOverlapShape = false;
    // Not persisted: no broad phase, pairs one after another, no parallel Boolean.
    bool strictMode = false;
    // Not persisted: wall-clock budget of one run; 0 or less means none.
    double timeBudgetSeconds = 0.0;
    // 0 or less means 10,000,000.
    std::int32_t bvhMaxIterations = 10000000;
    // 0 or less means 100.0.
    double bvhSeparationFactor = 100.0;

    static OvraCollisionConfig createFastConfig();
    static OvraCollisionConfig createBalancedConfig();
    static OvraCollisionConfig createStrictConfig();
    static OvraCollisionConfig createAccurateConfig();
    static OvraCollisionConfig createVisualizationConfig();

    // Text forms of the enumerations, as the configuration maps exchange them; "Unknown" for
    // a value without one (the face-cache mid phases have none).
    static const char* toString(SpaceIndexType value);
    static const char* toString(BvhBuilderType value);
    static const char* toString(BvhVolumeType value);
    static const char* toString(CoarseFilterType value);
    static const char* toString(MidPhaseType value);
    static const char* toString(FinePhaseType value);
    static const char* toString(HardwareMode value);
    static const char* toString(CollisionPriority value);

    // The value whose text form equals `text` (ASCII case ignored); false, leaving `value`
    // alone, when no text form matches.
    static bool fromString(const std::string& text, SpaceIndexType& value);
    static bool fromString(const std::string& text, BvhBuilderType& value);
    static bool fromString(const std::string& text, BvhVolumeType& value);
    static bool fromString(const std::string& text, CoarseFilterType& value);
    static bool fromString(const std::string& text, MidPhaseType& value);
    static bool fromString(const std::string& text, FinePhaseType& value);
    static bool fromString(const std::string& text, HardwareMode& value);
    static bool fromString(const std::string& text, CollisionPriority& value);
};

struct OVRA_CORE_GEOMETRY_EXPORT OvraSceneStats
{
    std::int32_t partCount = 0;
    // Diagonal of the box around all non-null shapes: the unit of every relative setting.
    double sceneDiagonal = 0.0;
    double maxPartVolume = 0.0;
    double medianPartVolume = 0.0;
    double spareA = 0.0;
    double spareB = 0.0;
    double spareC = 0.0;
    double spareD = 0.0;
    bool spareFlag = false;

    // Adds the counts, keeps the larger of each double and ORs the flag.
    void merge(const OvraSceneStats& other);
};

struct OVRA_CORE_GEOMETRY_EXPORT OvraModelPart
{
    std::string name;
    std::string tag;
    TopoDS_Shape shape;
    Bnd_Box box;
    double volume = 0.0;
    double surfaceArea = 0.0;
    gp_Pnt centroid;

    // Box (triangulation used where present), signed volume, centroid and area of the shape;
    // a null shape gives only the name.
    static OvraModelPart fromShape(const TopoDS_Shape& shape, const std::string& name);
    bool isValid() const { return !shape.IsNull(); }
};

struct OVRA_CORE_GEOMETRY_EXPORT OvraCollisionResult
{
    enum State : std::int32_t { Clear = 0, Contact = 1, Intersect = 2, Containment = 3 };

    std::int32_t firstIndex = -1;
    std::int32_t secondIndex = -1;
    double overlapVolume = 0.0;
    double minDistance = 0.0;
    State state = Clear;
    bool withinTolerance = false;
    TopoDS_Shape overlapShape;
    gp_Pnt closestPointA;
    gp_Pnt closestPointB;

    bool hasCollision() const { return state != Clear; }
    bool hasIntersection() const { return state == Intersect || state == Containment; }
    const char* stateString() const { return stateToString(state); }
    // "Clear", "Contact", "Intersect", "Containment"; "Unknown" for any other value.
    static const char* stateToString(State state);
};

struct OVRA_CORE_GEOMETRY_EXPORT OvraCollisionMetrics
{
    std::int32_t partCount = 0;
    std::int32_t candidatePairs = 0;
    std::int32_t evaluatedPairs = 0;
    std::int32_t collisionCount = 0;
    double seconds = 0.0;
    double broadPhaseSeconds = 0.0;
    double cacheSeconds = 0.0;
    double narrowPhaseSeconds = 0.0;
    std::int32_t kernelFailures = 0;
    std::int32_t threadCount = 1;
    bool spareFlag = false;
    std::int32_t spareCountA = 1;
    std::int32_t spareCountB = 0;
    std::int32_t spareCountC = 0;
    double deflectionUsed = 0.0;
    bool strictFallbackTriggered = false;
    bool timedOut = false;
};
