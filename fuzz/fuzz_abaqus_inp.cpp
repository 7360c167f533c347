// BrelmAbaqusInpIO reader; a mesh that reads is written back and must read again the same.
#include "BrelmAbaqusInpIO.h"
#include "BrelmMesh.h"
#include "FuzzInputFile.h"
#include "FuzzMeshCompare.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = brelm_fuzz::writeInput(data, size, ".inp");
    BrelmAbaqusInpIO::isLikelyInpFile(path);
    brelm_fuzz::requireMeshRoundTrip<BrelmAbaqusInpIO, BrelmAbaqusInpIOReport, BrelmAbaqusInpIOOptions>(
        path, "_out.inp", true);
    return 0;
}
