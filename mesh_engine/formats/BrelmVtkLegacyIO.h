#pragma once
// Legacy VTK files (ASCII, unstructured grid) for a BrelmMesh. The node and element fields
// that the mesh carries travel as integer scalar arrays named "brelm_node_*" and
// "brelm_element_*", so that a written mesh reads back with its ids and tags.

#include "brelm_mesh_export.h"
#include "BrelmMeshIOReport.h"

#include <string>

class BrelmMesh;

struct BRELM_MESH_EXPORT BrelmVtkLegacyIOOptions {
    bool writePointData = true;
    bool writeCellData = true;
};

struct BRELM_MESH_EXPORT BrelmVtkLegacyIOReport : BrelmMeshIOReport {};

class BRELM_MESH_EXPORT BrelmVtkLegacyIO {
public:
    BrelmVtkLegacyIO() = default;
    BrelmVtkLegacyIO(const BrelmVtkLegacyIO&) = default;
    BrelmVtkLegacyIO& operator=(const BrelmVtkLegacyIO&) { return *this; }
    BrelmVtkLegacyIO& operator=(BrelmVtkLegacyIO&&) noexcept { return *this; }

    // The first line mentions "# vtk".
    static bool isLikelyLegacyVtkFile(const std::string& path);
    // Replaces the mesh's content with the file's; on a failure before the cells are built
    // the mesh is left as it was. The report (may be null) gets counts or the failure text.
    static bool readMesh(const std::string& path, BrelmMesh& mesh, BrelmVtkLegacyIOReport* report);
    // False, with the report's message, when the file cannot be written completely.
    static bool writeMesh(const std::string& path, const BrelmMesh& mesh,
                          const BrelmVtkLegacyIOOptions& options, BrelmVtkLegacyIOReport* report);
};
