#pragma once
// The mesh part of Abaqus input files (".inp"): nodes, six element kinds and named node and
// element sets. Sets are kept in the mesh's attributes ("inp.nset.*", "inp.elset.*") so that
// a read followed by a write keeps them.

#include "brelm_mesh_export.h"
#include "BrelmMeshIOReport.h"

#include <map>
#include <string>
#include <vector>

class BrelmMesh;

struct BRELM_MESH_EXPORT BrelmAbaqusInpIOOptions {
    bool writeNodeSets = true;
    bool writeElementSets = true;
};

struct BRELM_MESH_EXPORT BrelmAbaqusInpIOReport : BrelmMeshIOReport {};

class BRELM_MESH_EXPORT BrelmAbaqusInpIO {
public:
    BrelmAbaqusInpIO() = default;
    BrelmAbaqusInpIO(const BrelmAbaqusInpIO&) = default;
    BrelmAbaqusInpIO& operator=(const BrelmAbaqusInpIO&) { return *this; }
    BrelmAbaqusInpIO& operator=(BrelmAbaqusInpIO&&) noexcept { return *this; }

    // The first line that is neither blank nor a comment is a keyword line.
    static bool isLikelyInpFile(const std::string& path);
    // The file is parsed before the mesh is touched; then the mesh's content is replaced.
    static bool readMesh(const std::string& path, BrelmMesh& mesh, BrelmAbaqusInpIOReport* report);
    static bool writeMesh(const std::string& path, const BrelmMesh& mesh, const BrelmAbaqusInpIOOptions& options,
                          BrelmAbaqusInpIOReport* report);
};
