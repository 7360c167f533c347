#pragma once
// Medit ".mesh" files for a BrelmMesh. What the mesh has no field for (corners, ridges,
// required entities, normals, tangents, extra vertices, fault lists, the textual sections)
// is kept in string attributes ("meshedit_*" on nodes, edges and elements, "meshedit.*" on
// the mesh) and written back into the same sections.

#include "brelm_mesh_export.h"

#include <string>

class BrelmMesh;

struct BRELM_MESH_EXPORT BrelmMesheditIOOptions {
    int meshVersion = 1;
    bool writeBoundaryEdges = true;
    bool writeRequired = true;
};

struct BRELM_MESH_EXPORT BrelmMesheditIOReport {
    int meshVersion = 1;
    int dimension = 3;
    int vertexCount = 0;
    int edgeCount = 0;
    int triangleCount = 0;
    int quadrilateralCount = 0;
    int tetrahedronCount = 0;
    int hexahedronCount = 0;
    int prismCount = 0;
    int pyramidCount = 0;
    std::string message;
};

class BRELM_MESH_EXPORT BrelmMesheditIO {
public:
    BrelmMesheditIO() = default;
    BrelmMesheditIO(const BrelmMesheditIO&) = default;
    BrelmMesheditIO& operator=(const BrelmMesheditIO&) { return *this; }
    BrelmMesheditIO& operator=(BrelmMesheditIO&&) noexcept { return *this; }

    // Replaces the mesh's content with the file's. When the file cannot be opened the mesh
    // is untouched; a malformed section gives false and leaves what was read so far.
    static bool readMesh(const std::string& path, BrelmMesh& mesh, BrelmMesheditIOReport* report);
    // Writes the mesh (always as Dimension 3); false with the report's message when it cannot
    // be written completely.
    static bool writeMesh(const std::string& path, const BrelmMesh& mesh, const BrelmMesheditIOOptions& options,
                          BrelmMesheditIOReport* report);
    // The first data line begins with "MeshVersionFormatted".
    static bool isLikelyMesheditFile(const std::string& path);
};
