#pragma once
// Cutting one hexahedral cell into tetrahedra, and the tetrahedron measures the octree
// mesher judges its elements by.
//
// A cube is eight points numbered 0 (xmin, ymin, zmin), 1 (xmax, ymin, zmin),
// 2 (xmax, ymax, zmin), 3 (xmin, ymax, zmin), then 4 to 7 the same corners at zmax. A
// decomposition is a list of tetrahedra whose entries 0 to 7 name corners and 8 + k names
// new vertex k of the same call. Every method fills the whole cell, and each face of the
// cell is halved along its diagonal through corner 0 or corner 6 (the Kuhn triangulation
// excepted), so diagonal, centre and Delaunay-optimal cells of a grid meet face to face.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class BrelmMesh;

enum BrelmCubeDecompositionMethod : int32_t {
    CENTER_SPLIT = 0,
    DIAGONAL_SPLIT = 1,
    KUHN_TRIANGULATION = 2,
    DELAUNAY_OPTIMAL = 3,
    ADAPTIVE = 4
};

// Shape figures of a set of tetrahedra; angles in degrees.
struct BRELM_MESH_EXPORT BrelmDecompositionQuality {
    double minDihedralAngle = 180.0;
    // The largest of the per-tetrahedron smallest dihedral angles.
    double maxDihedralAngle = 0.0;
    // Mean over all six dihedral angles of every tetrahedron.
    double averageDihedralAngle = 0.0;
    double minAspectRatio = 1000.0;
    double maxAspectRatio = 1.0;
    double averageAspectRatio = 0.0;
    double minVolume = 1e30;
    double maxVolume = 0.0;
    double totalVolume = 0.0;
    int32_t tetrahedraCount = 0;
    // An inverted tetrahedron was met, or no decomposition was made.
    bool hasInvalidTetrahedra = false;
};

class BRELM_MESH_EXPORT BrelmOctreeTetDecomposer {
public:
    using Cube = std::array<BrelmPoint3D, 8>;
    using Tetrahedron = std::array<int32_t, 4>;
    using TetrahedronList = std::vector<Tetrahedron>;
    using CornerMap = std::array<int, 8>;
    using TetrahedronPoints = std::array<BrelmPoint3D, 4>;

    BrelmOctreeTetDecomposer() = default;
    BrelmOctreeTetDecomposer(const BrelmOctreeTetDecomposer&) = default;
    BrelmOctreeTetDecomposer& operator=(const BrelmOctreeTetDecomposer&) = default;
    virtual ~BrelmOctreeTetDecomposer() = default;

    // Empties both lists and runs the method (any unknown value runs the diagonal split).
    bool decomposeCube(const Cube& cube, BrelmCubeDecompositionMethod method, TetrahedronList& tetrahedra,
                       std::vector<BrelmPoint3D>& newVertices);
    // Writes the decomposition into the mesh: new vertices become nodes, corners are the
    // given node ids. The record is the last measured quality with the count written.
    BrelmDecompositionQuality decomposeCubeToMesh(const Cube& cube, const std::array<int, 8>& cornerNodeIds,
                                                  BrelmMesh* mesh, BrelmCubeDecompositionMethod method);

    // The single methods append to their lists (callers hand in empty ones).
    bool decomposeCenterSplit(const Cube& cube, TetrahedronList& tetrahedra, std::vector<BrelmPoint3D>& newVertices);
    bool decomposeDiagonalSplit(const Cube& cube, TetrahedronList& tetrahedra);
    bool decomposeKuhnTriangulation(const Cube& cube, TetrahedronList& tetrahedra);
    bool decomposeDelaunayOptimal(const Cube& cube, TetrahedronList& tetrahedra,
                                  std::vector<BrelmPoint3D>& newVertices);
    bool decomposeAdaptive(const Cube& cube, TetrahedronList& tetrahedra, std::vector<BrelmPoint3D>& newVertices);

    // The main diagonal whose split scores best; scores within 1e-12 (relative) of the best
    // so far count as ties and keep the earlier diagonal, so equal cells choose alike.
    std::pair<int, int> selectOptimalDiagonal(const Cube& cube) const;
    // Mean element quality of the split around the diagonal (0 for a pair that is not one).
    double evaluateDiagonalDecomposition(const Cube& cube, const std::pair<int, int>& diagonal) const;
    std::vector<std::pair<int, int>> getCubeDiagonals() const;

    double calculateTetrahedronVolume(const BrelmPoint3D& p0, const BrelmPoint3D& p1, const BrelmPoint3D& p2,
                                      const BrelmPoint3D& p3) const;
    double calculateAspectRatio(const BrelmPoint3D& p0, const BrelmPoint3D& p1, const BrelmPoint3D& p2,
                                const BrelmPoint3D& p3) const;
    // Edges 0 (p0,p1), 1 (p0,p2), 2 (p0,p3), 3 (p1,p2), 4 (p1,p3), 5 (p2,p3).
    double calculateDihedralAngle(const BrelmPoint3D& p0, const BrelmPoint3D& p1, const BrelmPoint3D& p2,
                                  const BrelmPoint3D& p3, int edgeIndex) const;
    // 0.6 x (smallest dihedral angle / 60 degrees) + 0.4 / aspect ratio.
    double evaluateTetrahedronQuality(const BrelmPoint3D& p0, const BrelmPoint3D& p1, const BrelmPoint3D& p2,
                                      const BrelmPoint3D& p3) const;
    bool isTetrahedronInverted(const BrelmPoint3D& p0, const BrelmPoint3D& p1, const BrelmPoint3D& p2,
                               const BrelmPoint3D& p3) const;
    // True when a is better than b.
    bool compareDecompositionQuality(const BrelmDecompositionQuality& a, const BrelmDecompositionQuality& b) const;

    void setQualityThresholds(double minDihedralAngle, double maxAspectRatio);
    void enableQualityCheck(bool enable) { qualityCheckEnabled = enable; }
    const BrelmDecompositionQuality& getLastDecompositionQuality() const { return lastQuality; }

    int getDecompositionCount() const { return decompositionCount; }
    int getSuccessfulDecompositionCount() const { return successfulDecompositions; }

private:
    void generateKuhnTetrahedra(const CornerMap& map, TetrahedronList& tetrahedra) const;
    void generateDiagonalTetrahedra(const CornerMap& map, const std::pair<int, int>& diagonal,
                                    TetrahedronList& tetrahedra) const;
    void generateCenterSplitTetrahedra(const CornerMap& map, int centerIndex, TetrahedronList& tetrahedra) const;
    BrelmPoint3D calculateCubeCenter(const Cube& cube) const;
    void calculateQualityStatistics(const std::vector<TetrahedronPoints>& tetrahedra,
                                    BrelmDecompositionQuality& quality) const;
    bool validateTetrahedra(const std::vector<TetrahedronPoints>& tetrahedra) const;

    // The points of each tetrahedron of a decomposition.
    static std::vector<TetrahedronPoints> resolve(const Cube& cube, const TetrahedronList& tetrahedra,
                                                  const std::vector<BrelmPoint3D>& newVertices);

    double minDihedralAngleThreshold = 5.0;
    double maxAspectRatioThreshold = 10.0;
    bool qualityCheckEnabled = true;
    BrelmDecompositionQuality lastQuality;
    int32_t decompositionCount = 0;
    int32_t successfulDecompositions = 0;
};

namespace BrelmOctreeTetUtils {
BRELM_MESH_EXPORT int getExpectedNewVertexCount(BrelmCubeDecompositionMethod method);
BRELM_MESH_EXPORT int getExpectedTetrahedraCount(BrelmCubeDecompositionMethod method);
// A fresh decomposer with default settings, method ADAPTIVE.
BRELM_MESH_EXPORT bool quickDecomposeCube(const BrelmOctreeTetDecomposer::Cube& cube,
                                          BrelmOctreeTetDecomposer::TetrahedronList& tetrahedra,
                                          std::vector<BrelmPoint3D>& newVertices);
BRELM_MESH_EXPORT BrelmCubeDecompositionMethod recommendDecompositionMethod(const BrelmOctreeTetDecomposer::Cube& cube);
} // namespace BrelmOctreeTetUtils
