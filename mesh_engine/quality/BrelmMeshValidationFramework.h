#pragma once
// The mesh engine's checker of finished meshes: topology, geometry and element-quality
// validations, their comprehensive combination, suitability checks for CFD, FEA and
// rendering, a registry of named test cases with a runner, and text reports (Chinese).
//
// Validations only read the mesh and the framework's settings and print nothing; the
// registry's and runner's console lines go to standard output only while verbose output
// is on. A framework belongs to one thread at a time.

#include "brelm_mesh_export.h"

#include <cstdint>
#include <string>
#include <vector>

class BrelmMesh;
class BrelmMeshElement;
class BrelmMeshNode;

// A hexahedral generator the engine only declares; the framework only tests such a pointer
// for null.
class BrelmHybridOctreeHexGenerator;

struct BRELM_MESH_EXPORT BrelmMeshTestCase {
    std::string name;
    std::string description;
    std::vector<std::string> tags;
    std::int32_t expectedNodeCount = 0;
    std::int32_t expectedElementCount = 0;
    double expectedMinQuality = 0.0;
    double expectedAverageQuality = 0.0;
    double timeLimit = 10.0;
};

struct BRELM_MESH_EXPORT BrelmMeshValidationResult {
    bool isValid = false;
    std::string errorMessage;
    std::vector<std::string> warnings;
    std::vector<std::string> suggestions;
    std::int32_t nodeCount = 0;
    std::int32_t elementCount = 0;
    std::int32_t invalidElementCount = 0;
    std::int32_t boundaryNodeCount = 0;
    std::int32_t manifoldEdgeCount = 0;
    std::int32_t nonManifoldCount = 0;
    double minQuality = 0.0;
    double maxQuality = 0.0;
    double averageQuality = 0.0;
    double qualityStdDev = 0.0;
    double minEdgeLength = 0.0;
    double maxEdgeLength = 0.0;
    double averageEdgeLength = 0.0;
    double minAspectRatio = 0.0; // shortest over longest edge, smallest over the elements
    double maxAspectRatio = 0.0;
    double averageAspectRatio = 0.0;
    double aspectRatioStdDev = 0.0;
};

class BRELM_MESH_EXPORT BrelmMeshValidationFramework {
public:
    BrelmMeshValidationFramework();
    BrelmMeshValidationFramework(const BrelmMeshValidationFramework& other);
    BrelmMeshValidationFramework& operator=(const BrelmMeshValidationFramework& other);
    virtual ~BrelmMeshValidationFramework();

    bool initialize();
    void shutdown();
    bool isInitialized() const { return m_initialized; }

    void setQualityThreshold(double threshold) { m_qualityThreshold = threshold; }
    void setPerformanceThreshold(double threshold) { m_performanceThreshold = threshold; }
    void setGeometryTolerance(double tolerance) { m_geometryTolerance = tolerance; }
    void setQualityTolerance(double tolerance) { m_qualityTolerance = tolerance; }
    void setVerboseOutput(bool verbose) { m_verboseOutput = verbose; }
    void setAllowNonManifold(bool allow) { m_allowNonManifold = allow; }

    // Validations.
    BrelmMeshValidationResult validateMeshTopology(const BrelmMesh* mesh) const;
    BrelmMeshValidationResult validateMeshGeometry(const BrelmMesh* mesh) const;
    BrelmMeshValidationResult validateElementQuality(const BrelmMesh* mesh, double threshold) const;
    BrelmMeshValidationResult validateMeshComprehensive(const BrelmMesh* mesh) const;
    bool validateForCFD(const BrelmMesh* mesh, std::string& report) const;
    bool validateForFEA(const BrelmMesh* mesh, std::string& report) const;
    bool validateForRendering(const BrelmMesh* mesh, std::string& report) const;

    // Registry and runner. A registered case carries no mesh, so the runner cannot run it:
    // it reports it as not run and counts it neither passed nor failed.
    void registerTestCase(const BrelmMeshTestCase& testCase);
    void registerStandardTestCases();
    bool runAllTests();
    bool runSingleTest(const std::string& testName);
    std::int32_t getTotalTestsRun() const { return m_totalTestsRun; }
    std::int32_t getTestsPassed() const { return m_testsPassed; }
    std::int32_t getTestsFailed() const { return m_testsFailed; }
    double getOverallSuccessRate() const;
    bool testHexGeneratorPerformance(BrelmHybridOctreeHexGenerator* generator);
    const std::vector<BrelmMeshTestCase>& getTestCases() const { return m_testCases; }

    // Reports.
    std::string generateValidationReport(const BrelmMeshValidationResult& result) const;
    std::string generateTestSummaryReport() const;

private:
    static const double DEFAULT_QUALITY_THRESHOLD;
    static const double DEFAULT_PERFORMANCE_THRESHOLD;
    static const double DEFAULT_GEOMETRY_TOLERANCE;
    static const double DEFAULT_QUALITY_TOLERANCE;

    class NodeLookup;

    bool validateConnectivity(const BrelmMesh* mesh, const NodeLookup& lookup, BrelmMeshValidationResult& result) const;
    bool validateManifoldness(const BrelmMesh* mesh, BrelmMeshValidationResult& result) const;
    bool validateOrientations(const BrelmMesh* mesh, const NodeLookup& lookup, BrelmMeshValidationResult& result) const;
    bool validateBoundaryConsistency(const BrelmMesh* mesh, BrelmMeshValidationResult& result) const;
    bool validateElementShapes(const BrelmMesh* mesh, const NodeLookup& lookup, BrelmMeshValidationResult& result) const;
    bool validateEdgeLengths(const BrelmMesh* mesh, const NodeLookup& lookup, BrelmMeshValidationResult& result) const;
    bool validateAspectRatios(const BrelmMesh* mesh, const NodeLookup& lookup, BrelmMeshValidationResult& result) const;
    bool validateVolumePositivity(const BrelmMesh* mesh, const NodeLookup& lookup,
                                  BrelmMeshValidationResult& result) const;

    // Shortest over longest local edge; positive infinity when the element cannot be measured.
    double calculateAspectRatio(const BrelmMeshElement* element, const NodeLookup& lookup) const;

    void print(const std::string& line) const;

    bool m_initialized = false;
    double m_qualityThreshold = DEFAULT_QUALITY_THRESHOLD;
    double m_performanceThreshold = DEFAULT_PERFORMANCE_THRESHOLD;
    double m_geometryTolerance = DEFAULT_GEOMETRY_TOLERANCE;
    double m_qualityTolerance = DEFAULT_QUALITY_TOLERANCE;
    bool m_verboseOutput = true;
    bool m_allowNonManifold = false;
    std::int32_t m_totalTestsRun = 0;
    std::int32_t m_testsPassed = 0;
    std::int32_t m_testsFailed = 0;
    std::vector<BrelmMeshTestCase> m_testCases;
};
