// BrelmVtkLegacyIO reader; a mesh that reads is written back and must read again the same.
#include "BrelmVtkLegacyIO.h"
#include "BrelmMesh.h"
#include "FuzzInputFile.h"
#include "FuzzMeshCompare.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = brelm_fuzz::writeInput(data, size, ".vtk");
    BrelmVtkLegacyIO::isLikelyLegacyVtkFile(path);
    BrelmMesh mesh;
    BrelmVtkLegacyIOReport report;
    if (BrelmVtkLegacyIO::readMesh(path, mesh, &report)) {
        static const std::string out = brelm_fuzz::scratchPath("_out.vtk");
        if (BrelmVtkLegacyIO::writeMesh(out, mesh, BrelmVtkLegacyIOOptions(), &report)) {
            BrelmMesh back;
            brelm_fuzz::require(BrelmVtkLegacyIO::readMesh(out, back, &report));
            brelm_fuzz::requireSameNodes(mesh, back, true);
        }
    }
    return 0;
}
