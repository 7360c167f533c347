// BrelmMesheditIO reader; a mesh that reads is written back and must read again the same.
#include "BrelmMesheditIO.h"
#include "BrelmMesh.h"
#include "FuzzInputFile.h"
#include "FuzzMeshCompare.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = brelm_fuzz::writeInput(data, size, ".mesh");
    BrelmMesheditIO::isLikelyMesheditFile(path);
    BrelmMesh mesh;
    BrelmMesheditIOReport report;
    if (BrelmMesheditIO::readMesh(path, mesh, &report)) {
        static const std::string out = brelm_fuzz::scratchPath("_out.mesh");
        if (BrelmMesheditIO::writeMesh(out, mesh, BrelmMesheditIOOptions(), &report)) {
            BrelmMesh back;
            brelm_fuzz::require(BrelmMesheditIO::readMesh(out, back, &report));
            brelm_fuzz::requireSameNodes(mesh, back, false);
        }
    }
    return 0;
}
