// BrelmAbaqusInpIO reader; a mesh that reads is written back and must read again the same.
#include "BrelmAbaqusInpIO.h"
#include "BrelmMesh.h"
#include "FuzzInputFile.h"
#include "FuzzMeshCompare.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = brelm_fuzz::writeInput(data, size, ".inp");
    BrelmAbaqusInpIO::isLikelyInpFile(path);
    BrelmMesh mesh;
    BrelmAbaqusInpIOReport report;
    if (BrelmAbaqusInpIO::readMesh(path, mesh, &report)) {
        static const std::string out = brelm_fuzz::scratchPath("_out.inp");
        if (BrelmAbaqusInpIO::writeMesh(out, mesh, BrelmAbaqusInpIOOptions(), &report)) {
            BrelmMesh back;
            brelm_fuzz::require(BrelmAbaqusInpIO::readMesh(out, back, &report));
            brelm_fuzz::requireSameNodes(mesh, back, true);
        }
    }
    return 0;
}
