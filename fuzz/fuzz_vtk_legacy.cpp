// BrelmVtkLegacyIO reader; a mesh that reads is written back and must read again the same.
#include "BrelmVtkLegacyIO.h"
#include "BrelmMesh.h"
#include "FuzzInputFile.h"
#include "FuzzMeshCompare.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = brelm_fuzz::writeInput(data, size, ".vtk");
    BrelmVtkLegacyIO::isLikelyLegacyVtkFile(path);
    brelm_fuzz::requireMeshRoundTrip<BrelmVtkLegacyIO, BrelmVtkLegacyIOReport, BrelmVtkLegacyIOOptions>(
        path, "_out.vtk", true);
    return 0;
}
