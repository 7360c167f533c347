// PLY reader: header, sniffers and the three body formats; what was read is written back
// in every format and read again.
#include "BrelmPLYFormat.h"
#include "FuzzInputFile.h"
#include "FuzzMeshCompare.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = brelm_fuzz::writeInput(data, size, ".ply");
    // The results of isPLYFile and detectFormat are discarded; the sniffers run on every input,
    // including those readPLY refuses.
    BrelmPLYFormat::isPLYFile(path);
    BrelmPLYFormat::detectFormat(path);
    BrelmPLYFormat ply;
    std::vector<BrelmPoint3D> points;
    std::vector<BrelmVector3D> normals;
    std::vector<std::vector<std::int32_t>> faces;
    if (ply.readPLY(path, points, normals, faces)) {
        // Static, so the scratch path is built once and every run overwrites the same output file.
        static const std::string out = brelm_fuzz::scratchPath("_out.ply");
        // The same points, normals and faces are written in each body format in turn and read back
        // into fresh vectors.
        for (BrelmPLYFormatType format : {PLY_ASCII, PLY_BINARY_LITTLE_ENDIAN, PLY_BINARY_BIG_ENDIAN}) {
            if (ply.writePLY(out, points, normals, faces, format)) {
                std::vector<BrelmPoint3D> p;
                std::vector<BrelmVector3D> n;
                std::vector<std::vector<std::int32_t>> f;
                brelm_fuzz::require(ply.readPLY(out, p, n, f));
                // Point counts and face index lists must match exactly for every format; normals
                // are not compared.
                brelm_fuzz::require(p.size() == points.size() && f == faces);
                // ASCII keeps doubles exactly; binary bodies declare float.
                for (std::size_t i = 0; format == PLY_ASCII && i < points.size(); ++i)
                    brelm_fuzz::require(brelm_fuzz::sameDouble(p[i].getX(), points[i].getX())
                                        && brelm_fuzz::sameDouble(p[i].getY(), points[i].getY())
                                        && brelm_fuzz::sameDouble(p[i].getZ(), points[i].getZ()));
            }
        }
    }
    return 0;
}
