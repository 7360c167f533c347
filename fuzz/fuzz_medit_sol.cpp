// Medit solution reader; data that reads is written back and read again.
#include "BrelmMesheditSolIO.h"
#include "FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = brelm_fuzz::writeInput(data, size, ".sol");
    BrelmMesheditSolIO::isLikelyMesheditSolFile(path);
    BrelmMesheditSolData sol;
    BrelmMesheditSolIOReport report;
    if (BrelmMesheditSolIO::readSol(path, sol, &report)) {
        static const std::string out = brelm_fuzz::scratchPath("_out.sol");
        if (BrelmMesheditSolIO::writeSol(out, sol, &report)) {
            BrelmMesheditSolData back;
            BrelmMesheditSolIO::readSol(out, back, &report);
        }
    }
    return 0;
}
