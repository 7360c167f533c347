#pragma once
// Tetrahedral meshes of point sets whose tetrahedra contain given constraint edges and
// faces: the points are tetrahedralised, missing constraints get Steiner points (edge
// midpoints, face centroids) and the run repeats until nothing changes. A report tells
// what stays missing. The class also inserts single points into an existing tetrahedral
// mesh by the cavity method.
//
// Tetrahedra written into meshes are positively oriented in the mesh's sense:
// ((p1 - p0) x (p2 - p0)) . (p3 - p0) > 0.

#include "brelm_mesh_export.h"
#include "BrelmGeometryTypes.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

class BrelmMesh;
class BrelmMeshElement;

class BRELM_MESH_EXPORT BrelmDelaunay3D {
public:
    struct ConstraintData {
        std::vector<std::pair<int, int>> edges;
        std::vector<std::array<int, 3>> faces;
    };

    struct GenerationOptions {
        // Below 1 no iteration runs and the call fails.
        int maxConstraintIterations = 10;
        // Steiner points allowed per missing edge and per missing face.
        int maxEdgeSplitAttempts = 8;
        int maxFaceRefinementAttempts = 8;
        // A Steiner point this close to an existing point is not added.
        double duplicateTolerance = 1e-9;
        // Missing constraints fail the call without touching the mesh.
        bool requireAllConstraints = false;
    };

    struct GenerationReport {
        bool success = true;
        int iterations = 0;
        // Ascending, distinct indices into the edge list (given edges first, then the face
        // edges that were not given) and into the face list.
        std::vector<int> missingEdges;
        std::vector<int> missingFaces;
        std::vector<std::string> messages;
    };

    BrelmDelaunay3D() = default;
    BrelmDelaunay3D(const BrelmDelaunay3D&) = default;
    BrelmDelaunay3D& operator=(const BrelmDelaunay3D&) = default;
    ~BrelmDelaunay3D() = default;

    // True exactly when the mesh was rebuilt (it is untouched otherwise); the report's
    // success tells whether every constraint is present.
    bool generateConstrainedMesh(const std::vector<BrelmPoint3D>& points, const ConstraintData& constraints,
                                 BrelmMesh& mesh, GenerationReport* report, const GenerationOptions& options);

    double orient3d(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, const BrelmPoint3D& d) const;
    double insphere(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, const BrelmPoint3D& d,
                    const BrelmPoint3D& e) const;

    // Cavity insertion into a tetrahedral mesh. The new node stays in the mesh even when
    // the insertion fails.
    bool insertPointDelaunay(const BrelmPoint3D& point, BrelmMesh* mesh, std::vector<int>& newElementIds);
    BrelmMeshElement* locateTetrahedron(const BrelmPoint3D& point, BrelmMesh* mesh, BrelmMeshElement* hint);
    BrelmMeshElement* findNextTetrahedronTowardsPoint(const BrelmPoint3D& point, BrelmMeshElement* current,
                                                      BrelmMesh* mesh);
    void findDelaunayCavity(const BrelmPoint3D& point, BrelmMeshElement* seed, BrelmMesh* mesh,
                            std::vector<BrelmMeshElement*>& cavity);
    std::vector<std::array<int, 3>> extractCavityBoundaryFaces(const std::vector<BrelmMeshElement*>& cavity,
                                                               BrelmMesh* mesh);
    bool retriangulateDelaunayCavity(int newNodeId, const std::vector<BrelmMeshElement*>& cavity, BrelmMesh* mesh,
                                     std::vector<int>& newElementIds);
    bool legalizeNewTetrahedra(BrelmMesh* mesh, std::vector<int>& elementIds);
    // Refused (false, both kept) when the segment ab misses the shared face.
    bool performTwoToThreeFlip(BrelmMesh* mesh, BrelmMeshElement* first, BrelmMeshElement* second,
                               const std::array<int, 3>& face, int a, int b, std::vector<int>& createdIds);
    bool isPointInCircumsphere(const BrelmPoint3D& point, BrelmMeshElement* element, BrelmMesh* mesh);
    bool isPointInsideTetrahedron(const BrelmPoint3D& point, BrelmMeshElement* element, BrelmMesh* mesh);
    bool hasPositiveOrientation(const std::vector<int>& nodeIds, BrelmMesh* mesh);
    int getOppositeNode(BrelmMeshElement* element, int k);
    std::array<int, 3> normalizeFace(int a, int b, int c) const;
    int createTetrahedron(BrelmMesh* mesh, int a, int b, int c, int d);
};
