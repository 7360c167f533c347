#pragma once
// Whole OpenCASCADE shapes meshed by the mesh engine: every face meshed on its own and the
// face meshes welded into one repaired surface mesh, or the shape filled with tetrahedra;
// shapes may come from BREP or STEP files, and meshes can be written as legacy VTK.
// Progress lines go to standard error as "[BrelmOCCMeshGenerator] " lines. The caller owns
// the mesh of a result. One object is used by one thread at a time.

#include "brelm_occ_export.h"
#include "BrelmMeshGenerator.h"
#include "BrelmMeshParameters.h"

#include <TopoDS_Shape.hxx>

#include <string>

class BrelmMesh;

class BRELM_OCC_EXPORT BrelmOCCMeshGenerator {
public:
    BrelmOCCMeshGenerator();
    BrelmOCCMeshGenerator(const BrelmOCCMeshGenerator& other);
    BrelmOCCMeshGenerator& operator=(const BrelmOCCMeshGenerator& other);
    ~BrelmOCCMeshGenerator();

    BrelmMeshGenerationResult generateSurfaceMesh(const TopoDS_Shape& shape, const BrelmMeshParameters& params);
    BrelmMeshGenerationResult generateSurfaceMeshFromFile(const std::string& path, const BrelmMeshParameters& params);
    BrelmMeshGenerationResult generateTetrahedralMesh(const TopoDS_Shape& shape, const BrelmMeshParameters& params);
    // Default parameters with both sizes at `size` (the element size only when size > 0).
    BrelmMeshGenerationResult generateTetrahedralMesh(const TopoDS_Shape& shape, double size);

    // ASCII legacy VTK unstructured grid; false for a null mesh, an unwritable path or an
    // element naming a node the mesh lacks.
    bool exportToVTK(const BrelmMesh* mesh, const std::string& path);

private:
    // Every solid of the shape (or the shape as one closed shell) filled with tetrahedra that
    // conform to its triangulated boundary; fails with the reason at the first face or solid
    // that cannot be meshed.
    BrelmMeshGenerationResult meshSolids(const TopoDS_Shape& shape, const BrelmMeshParameters& params);

    BrelmMeshGenerator m_generator;
};
