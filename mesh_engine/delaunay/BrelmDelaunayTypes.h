#pragma once
// Records shared by the Delaunay triangulator and its callers: the settings of a run, its
// outcome, and the element records of two- and three-dimensional results. Elements name
// their corners by index into the result's point list.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

enum BrelmDelaunayAlgorithm : int32_t {
    BOWYER_WATSON = 0,
    DIVIDE_AND_CONQUER = 1,
    FLIP_ALGORITHM = 2,
    SWEEP_LINE = 3,
    GPU_ACCELERATED = 4
};

// Settings of one triangulator. Fields marked "carried" travel with the record but steer
// nothing in the triangulator; callers fill some of them from their own parameters.
struct BrelmDelaunayConfig {
    BrelmDelaunayAlgorithm algorithm = BOWYER_WATSON;
    int32_t qualityMetric = 4;
    int32_t parallelMode = 1;       // carried
    double minAngle = 20.0;         // carried, degrees
    double maxAspectRatio = 10.0;   // carried
    double qualityThreshold = 0.7;  // edge insertion refines triangles below it
    bool enableRefinement = true;   // carried
    bool enableQualityOptimization = true;
    int32_t numThreads = static_cast<int32_t>(std::thread::hardware_concurrency());
    bool enableParallel = true;
    bool enableGPU = false;
    uint64_t memoryBudget = 2147483648ULL; // carried
    uint64_t parallelThreshold = 10000;    // triangles from which the conflict search runs in parallel
    double tolerance = 1e-12;
    bool reservedFlag1 = true;            // carried
    bool reservedFlag2 = true;            // carried
    int32_t maxIterations = 1000;         // carried
    double convergenceTolerance = 1e-8;   // carried
    bool reservedFlag3 = false;           // carried
    int32_t maxOptimizationIterations = 100;
    bool enableNodeMovement = true;
    bool enableEdgeInsertion = false;
    bool reservedFlag4 = false;           // carried
    bool reservedFlag5 = false;           // carried
    std::string label;                    // carried
};

struct BrelmTriangle {
    std::array<int32_t, 3> vertices{{-1, -1, -1}};
    // neighbors[k] lies across the edge (vertices[k], vertices[(k + 1) % 3]); -1 when none.
    std::array<int32_t, 3> neighbors{{-1, -1, -1}};
    bool isValid = true;
    BrelmPoint2D center;
    double radius = 0.0;
    int32_t marker = -1;
    double quality = 0.0;

    BrelmTriangle() = default;
    BrelmTriangle(int32_t a, int32_t b, int32_t c) : vertices{{a, b, c}} {}
};

struct BrelmTetrahedron {
    std::array<int32_t, 4> vertices{{-1, -1, -1, -1}};
    std::array<int32_t, 4> neighbors{{-1, -1, -1, -1}};
    bool isValid = true;
    double measure = 0.0;
    BrelmPoint3D center;
    double radius = 0.0;

    BrelmTetrahedron() = default;
    BrelmTetrahedron(int32_t a, int32_t b, int32_t c, int32_t d) : vertices{{a, b, c, d}} {}
};

// A segment between two points. Operations that take constraints from a caller read only
// start and end; the sorted pair is recomputed where needed.
struct BrelmEdge {
    int32_t minIndex = -1;
    int32_t maxIndex = -1;
    int32_t start = -1;
    int32_t end = -1;
    std::vector<int32_t> adjacentTriangles;
    bool isConstrained = false;

    BrelmEdge() = default;
    BrelmEdge(int32_t a, int32_t b)
        : minIndex(a < b ? a : b), maxIndex(a < b ? b : a), start(a), end(b) {}
};

struct BrelmTriangleFace {
    std::array<int32_t, 3> vertices{{-1, -1, -1}};
    int32_t owner = -1;
};

struct BrelmDelaunayResult {
    std::vector<BrelmPoint2D> points;
    std::vector<BrelmPoint3D> points3D;
    std::vector<BrelmTriangle> triangles;
    std::vector<BrelmEdge> edges;
    std::vector<BrelmTetrahedron> tetrahedra;
    bool success = false;
    std::string errorMessage;
    double computationTime = 0.0;
    double qualityScore = 0.0;
    double averageQuality = 0.0;
    double minQuality = 1.0;
    double maxQuality = 0.0;
    double minAngle = 180.0;
    double maxAngle = 0.0;
    double parallelTime = 0.0;
    double reservedValue1 = 0.0;
    double reservedValue2 = 0.0;
    int32_t counterA = 0;
    int32_t vertexCount = 0;
    int32_t triangleCount = 0;
    int32_t counterB = 0;
    bool reservedFlag = false;
};
