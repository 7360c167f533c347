// Medit solution reader; data that reads is written back and must read again the same.
#include "BrelmMesheditSolIO.h"
#include "FuzzInputFile.h"
#include "FuzzMeshCompare.h"

// Runs the Medit solution reader on the input, after a format probe whose result is ignored. When
// the read succeeds and the write to a per-process scratch file succeeds, it reads that file
// again. The second read must succeed and give the same row count, the same length for every row,
// and bit-identical doubles, with any NaN matching any NaN. If the write fails, the input is
// simply skipped.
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
            brelm_fuzz::require(BrelmMesheditSolIO::readSol(out, back, &report));
            brelm_fuzz::require(back.values.size() == sol.values.size());
            for (std::size_t i = 0; i < sol.values.size(); ++i) {
                brelm_fuzz::require(back.values[i].size() == sol.values[i].size());
                for (std::size_t k = 0; k < sol.values[i].size(); ++k)
                    brelm_fuzz::require(brelm_fuzz::sameDouble(back.values[i][k], sol.values[i][k]));
            }
        }
    }
    return 0;
}
