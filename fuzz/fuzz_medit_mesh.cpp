// BrelmMesheditIO reader; a mesh that reads is written back and must read again the same.
#include "BrelmMesheditIO.h"
#include "BrelmMesh.h"
#include "FuzzInputFile.h"
#include "FuzzMeshCompare.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = brelm_fuzz::writeInput(data, size, ".mesh");
    BrelmMesheditIO::isLikelyMesheditFile(path);
    brelm_fuzz::requireMeshRoundTrip<BrelmMesheditIO, BrelmMesheditIOReport, BrelmMesheditIOOptions>(
        path, "_out.mesh", false);
    return 0;
}
