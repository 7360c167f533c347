#pragma once
// Medit solution files (".sol"): one scalar or one symmetric tensor per mesh vertex, as
// used for size maps.

#include "brelm_mesh_export.h"

#include <string>
#include <vector>

struct BRELM_MESH_EXPORT BrelmMesheditSolData {
    int meshVersion = 1;
    int dimension = 3;
    // Type code of SolAtVertices: 1 scalar, 3 symmetric tensor.
    int solutionType = 1;
    // One inner vector per vertex, in file order.
    std::vector<std::vector<double>> values;

    // 1 for a scalar, else dimension * (dimension + 1) / 2.
    int valueCountPerVertex() const;
    // The first failed check's text goes to *error when error is not null.
    bool validate(std::string* error = nullptr) const;
};

struct BRELM_MESH_EXPORT BrelmMesheditSolIOReport {
    int meshVersion = 1;
    int dimension = 3;
    int vertexCount = 0;
    int solutionType = 1;
    std::string message;
};

class BRELM_MESH_EXPORT BrelmMesheditSolIO {
public:
    static bool readSol(const std::string& path, BrelmMesheditSolData& data, BrelmMesheditSolIOReport* report);
    // Values are written in the shortest text that reads back to the same double.
    static bool writeSol(const std::string& path, const BrelmMesheditSolData& data, BrelmMesheditSolIOReport* report);
    static bool isLikelyMesheditSolFile(const std::string& path);
};
