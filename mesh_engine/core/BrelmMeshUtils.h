/*
 * Declares one class of static functions that keep no state between calls. The per-element
 * functions compute a number from corner points alone, and the BrelmMeshQualityMetric argument
 * picks which score. The whole-mesh functions read BrelmMesh objects through const pointers.
 * extractVisualizationData scores each element and returns the flat arrays of VisualizationData.
 */
#pragma once
// Static helpers of the mesh engine: per-element measures from corner positions, and
// whole-mesh operations (merge, split, display arrays, format conversion, printed
// statistics). Meshes are never owned by these functions; new ones go to the caller.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"
#include "BrelmMeshElementType.h"

#include <string>
#include <vector>

class BrelmMesh;

class BRELM_MESH_EXPORT BrelmMeshUtils {
public:
    // Flat arrays: vertices holds x, y, z for each non-null node in node-list order, and the index
    // arrays hold vertex positions into those triples. qualityValues gets one entry per emitted
    // triangle, and also one per tetrahedron placed before that tetrahedron's faces, so it does
    // not line up with triangleIndices alone.
    struct VisualizationData {
        std::vector<double> vertices;
        std::vector<int> triangleIndices;
        std::vector<int> tetrahedronIndices;
        std::vector<double> qualityValues;
    };

    // Per-element measures.
    static double calculateTriangleArea(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c);
    static double calculateTetrahedronVolume(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                                             const BrelmPoint3D& d);
    static double calculateAngle(const BrelmVector3D& u, const BrelmVector3D& v);
    static std::vector<double> getTriangleAngles(const BrelmPoint3D& a, const BrelmPoint3D& b,
                                                 const BrelmPoint3D& c);
    static double calculateAspectRatio(const std::vector<double>& values);
    static double calculateSkewness(const std::vector<double>& angles);
    static double calculateTriangleQuality(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                                           BrelmMeshQualityMetric metric);
    static double calculateQuadrilateralQuality(const BrelmPoint3D& a, const BrelmPoint3D& b,
                                                const BrelmPoint3D& c, const BrelmPoint3D& d,
                                                BrelmMeshQualityMetric metric);
    static double calculateTetrahedronQuality(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                                              const BrelmPoint3D& d, BrelmMeshQualityMetric metric);
    // The array decays to a pointer and must hold eight points: 0 to 3 round one face, 4 to 7
    // round the opposite face, with corner i joined to i + 4.
    static double calculateHexahedronQuality(const BrelmPoint3D corners[8], BrelmMeshQualityMetric metric);

    // Whole-mesh operations.
    static BrelmMesh* mergeMeshes(const std::vector<BrelmMesh*>& meshes, double tolerance);
    static std::vector<BrelmMesh*> splitMesh(const BrelmMesh* mesh, int numParts);
    static VisualizationData extractVisualizationData(const BrelmMesh* mesh, BrelmMeshQualityMetric metric);
    static bool convertMeshFormat(const std::string& inputFile, const std::string& outputFile,
                                  const std::string& inputFormat, const std::string& outputFormat);
    static bool convertSTLToOBJ(const std::string& inputFile, const std::string& outputFile);
    static bool convertOBJToSTL(const std::string& inputFile, const std::string& outputFile);
    static bool convertVTUToVTK(const std::string& inputFile, const std::string& outputFile);
    static void printMeshStatistics(const BrelmMesh* mesh);
};
