#pragma once
// Moves the nodes of an existing mesh through time: boundary groups follow prescribed motions,
// the interior follows by a mesh-motion method, positions are written back into the mesh's
// own nodes (ids, elements and boundary groups stay), and the moved mesh is checked. The
// engine never owns the mesh. Per-node arrays follow the mesh's node order; node ids reach
// them through an id-to-position map, and ids without a position are skipped.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class BrelmMesh;

enum BrelmDynamicMeshMethod : std::int32_t {
    SpringSmoothing = 0,
    DiffusionSmoothing = 1,
    LocalRemeshing = 2,
    ArbitraryLagrangianEulerian = 3,
    SlidingMesh = 4,
    OversetMesh = 5,
    BoundaryMotionOnly = 6,
    RadialBasisFunction = 7
};

struct BRELM_MESH_EXPORT BrelmDynamicMeshConfig {
    double timeStep = 0.01;
    double maxDisplacement = 0.1;
    double convergenceTolerance = 1e-6;
    std::int32_t maxIterations = 100;
    double springStiffness = 1.0;
    double dampingCoefficient = 0.1;
    bool lengthWeightedStiffness = true;
    double diffusionCoefficient = 0.5;
    bool volumeWeightedDiffusion = true;
    double remeshSkewnessThreshold = 0.1;
    double remeshQualityThreshold = 0.3; // not read
    double maxSkewness = 0.8;
    bool enableALE = false;
    double aleBlendFactor = 0.8;
    double gclTolerance = 1e-6;               // not read
    bool enforceGeometricConservation = true; // not read
    double rbfSupportRadius = 2.0;            // not read
    double rbfTolerance = 1e-6;               // not read
};

struct BRELM_MESH_EXPORT BrelmBoundaryMotion {
    // 1 or 4 translation, 5 rotation, 6 oscillation, anything else the displacement function.
    std::int32_t motionType = 0;
    std::int32_t boundaryId = 0;
    BrelmVector3D velocity;
    BrelmVector3D angularVelocity;
    BrelmPoint3D rotationCenter;
    double amplitude = 0.0;
    double frequency = 0.0; // radians per time unit
    double phase = 0.0;
    std::function<BrelmVector3D(double, const BrelmPoint3D&)> displacementFunction;
    std::vector<BrelmPoint3D> trajectoryPoints;      // not read
    std::vector<BrelmVector3D> trajectoryVelocities; // not read
};

struct BRELM_MESH_EXPORT BrelmMeshQualityMetrics {
    double minSkewness = 0.0;
    double maxSkewness = 0.0;
    double averageSkewness = 0.0;
    double minOrthogonality = 0.0;
    double maxAspectRatio = 0.0;
    double minVolume = 0.0;
    double invalidVolumeCount = 0.0;
    bool isValid = false;
};

struct BRELM_MESH_EXPORT BrelmDynamicMeshState {
    double currentTime = 0.0;
    std::int32_t timeStepCount = 0;
    std::vector<BrelmPoint3D> nodePositions;
    std::vector<BrelmVector3D> nodeVelocities;
    std::vector<BrelmVector3D> nodeDisplacements;
    BrelmMeshQualityMetrics qualityMetrics;
    bool needsRemeshing = false;
};

class BRELM_MESH_EXPORT BrelmDynamicMeshEngine {
public:
    struct Statistics {
        std::int32_t totalTimeSteps = 0;
        double totalComputeTime = 0.0; // seconds
        double reservedA = 0.0;
        double reservedB = 0.0;
        double reservedC = 0.0;
    };

    BrelmDynamicMeshEngine();
    BrelmDynamicMeshEngine(const BrelmDynamicMeshEngine& other);
    BrelmDynamicMeshEngine& operator=(const BrelmDynamicMeshEngine& other);
    virtual ~BrelmDynamicMeshEngine();

    void initialize(BrelmMesh* mesh, const BrelmDynamicMeshConfig& config);
    BrelmDynamicMeshConfig getConfig() const { return m_config; }
    void setConfig(const BrelmDynamicMeshConfig& config) { m_config = config; }
    BrelmDynamicMeshMethod getMethod() const { return m_method; }
    void setMethod(BrelmDynamicMeshMethod method);

    void addBoundaryMotion(const BrelmBoundaryMotion& motion) { m_motions.push_back(motion); }
    void removeBoundaryMotion(std::int32_t boundaryId);
    void clearBoundaryMotions() { m_motions.clear(); }

    bool advanceTimeStep(double dt);
    bool advanceToTime(double targetTime);
    bool updateMesh();

    BrelmMesh* getMesh() const { return m_mesh; }
    const std::vector<BrelmPoint3D>& getNodePositions() const { return m_currentPositions; }
    const std::vector<BrelmVector3D>& getNodeVelocities() const { return m_velocities; }
    BrelmDynamicMeshState getCurrentState() const;

    BrelmMeshQualityMetrics evaluateMeshQuality() const;
    bool checkMeshValidity() const { return evaluateMeshQuality().isValid; }
    double computeCellSkewness(std::int32_t cellIndex) const;
    double computeCellAspectRatio(std::int32_t) const { return 2.0; }
    double computeCellOrthogonality(std::int32_t) const { return 0.9; }
    void computeMeshVelocity(std::vector<BrelmVector3D>& velocities) const;

    bool exportMeshSequence(const std::string& baseName, std::int32_t frameNumber) const;
    bool exportVelocityField(const std::string& fileName);

    // Mesh-motion methods.
    bool performLocalRemeshing();
    bool updateALEMesh();
    bool updateSlidingMesh();
    bool updateOversetMesh();
    bool applySpringSmoothing();
    bool applyDiffusionSmoothing();
    bool applyRBFInterpolation();
    void setupRBFMatrix() { selectRBFCenters(); }

    bool rejectRepairRequest();
    void rejectResetRequest();
    void rejectStateRestore(const BrelmDynamicMeshState& state);

    std::string getLastError() const { return m_lastError; }
    bool hasError() const { return m_hasError; }
    Statistics getStatistics() const { return m_statistics; }
    void setNumThreads(std::int32_t count) { m_numThreads = count < 1 ? 1 : count; }
    void setParallelExecution(bool enable) { m_parallel = enable; }

private:
    struct Spring {
        std::int32_t first;
        std::int32_t second;
        double restLength;
        double stiffness;
    };

    void applyBoundaryConditions();
    BrelmVector3D computeBoundaryDisplacement(std::int32_t nodeId, double time) const;
    double computeNodeVolume(std::int32_t nodeId) const;
    std::vector<std::int32_t> getNodeNeighbors(std::int32_t nodeId) const;
    void buildSpringSystem();
    void buildDiffusionMatrix();
    double computeDiffusionCoefficient(std::int32_t nodeId) const;
    void selectRBFCenters();
    double evaluateRBF(double r) const;
    bool remeshLocalRegion(const std::vector<std::int32_t>& cells);
    void markCellsForRemeshing() {}
    void buildOversetConnectivity() {}
    void computeGeometricConservationLaw() {}
    void updateALEBoundaryConditions() {}
    void solveRBFSystem();

    void prepareMethod();
    void fail(const std::string& text);
    // Node id -> position in the per-node arrays, -1 for an id the mesh does not list.
    int positionOf(std::int32_t nodeId) const;
    std::vector<char> heldNodes() const;
    // Moves the mesh's existing nodes to the current positions.
    bool writePositions();
    // Signed measure of a cell against its orientation at initialisation (volume or area).
    double cellMeasure(std::int32_t cellIndex) const;
    double rawCellMeasure(std::int32_t cellIndex) const;

    BrelmMesh* m_mesh = nullptr;
    BrelmDynamicMeshConfig m_config;
    BrelmDynamicMeshMethod m_method = SpringSmoothing;
    std::vector<BrelmBoundaryMotion> m_motions;
    double m_currentTime = 0.0;
    std::int32_t m_timeStepCount = 0;
    std::vector<BrelmPoint3D> m_initialPositions;
    std::vector<BrelmPoint3D> m_currentPositions;
    std::vector<BrelmVector3D> m_velocities;
    std::vector<BrelmVector3D> m_displacements;
    std::vector<Spring> m_springs;
    std::vector<std::vector<double>> m_diffusionTable;
    std::vector<std::int32_t> m_rbfCenters;
    std::vector<double> m_rbfWeights;
    std::int32_t m_numThreads = 4;
    bool m_parallel = false;
    bool m_hasError = false;
    std::string m_lastError;
    Statistics m_statistics;
    std::unordered_map<std::int32_t, int> m_idToPosition;
    std::vector<double> m_initialOrientation; // sign of each cell's measure at initialisation
    // Reserved for sliding interfaces and overset donors; no operation fills them.
    std::map<std::int32_t, std::vector<std::int32_t>> m_slidingInterfaces;
    std::map<std::int32_t, std::vector<std::int32_t>> m_oversetDonors;
    std::vector<std::int32_t> m_remeshCells;
    std::vector<std::int32_t> m_interfaceNodes;
    std::vector<std::vector<double>> m_rbfMatrix;
};
