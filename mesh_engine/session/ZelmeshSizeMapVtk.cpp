// A size map as a legacy VTK file for viewing: samples on the geometry's faces, else on
// the mesh's nodes (vertex cells with the size, and the metric when anisotropic), else a
// regular grid of sizes around the mesh or the origin.

#include "ZelmeshInternal.h"

#include "BrelmMeshGeomFaceInterface.h"
#include "BrelmMeshGeomSolidInterface.h"

#include <algorithm>
#include <fstream>
#include <locale>
#include <sstream>

namespace brelm {
namespace {

// One sampled position with the size the field gives there.
struct SizeSample {
    double x, y, z, size;
};

// Returns empty when no geometry is set. Each face's u and v ranges are split into r points each,
// endpoints included; for example, r = 3 over 0..1 gives 0, 0.5 and 1. Because steps is at least
// 1, r = 1 does not divide by zero. Null faces and points outside the face's parameter space are
// skipped. The size comes from evaluateSurface on the face, not from a 3D evaluation.
std::vector<SizeSample> sampleSizeMapOnGeometry(const zelmesh_sizemap_t& sizemap, int r)
{
    std::vector<SizeSample> samples;
    const BrelmMeshGeomSolidInterface* solid = sizemap.geometry;
    if (!solid)
        return samples;
    const int faces = solid->getFaceCount();
    for (int f = 0; f < faces; ++f) {
        BrelmMeshGeomFaceInterface* face = solid->getFace(f);
        if (!face)
            continue;
        double umin = 0, umax = 0, vmin = 0, vmax = 0;
        face->getParameterRangeU(umin, umax);
        face->getParameterRangeV(vmin, vmax);
        const double steps = std::max(r - 1, 1);
        const double du = (umax - umin) / steps, dv = (vmax - vmin) / steps;
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < r; ++j) {
                const double u = umin + i * du, v = vmin + j * dv;
                if (!face->isInsideParameterSpace(u, v))
                    continue;
                BrelmPoint3D p;
                p = face->evaluatePosition(u, v);
                samples.push_back({p.getX(), p.getY(), p.getZ(), sizemap.sizeField.evaluateSurface(face, u, v)});
            }
    }
    return samples;
}

// Writes a legacy VTK unstructured grid with one vertex cell (cell type 1) per sample. CELLS lists
// 2n numbers because each cell line holds its count, 1, and one point index.
void writePoints(std::ostream& out, const zelmesh_sizemap_t& sizemap, const std::vector<SizeSample>& samples)
{
    const auto n = static_cast<unsigned long long>(samples.size());
    out << "# vtk DataFile Version 3.0\nzelmesh sizemap points\nASCII\nDATASET UNSTRUCTURED_GRID\n";
    out << "POINTS " << n << " float\n";
    for (const SizeSample& s : samples)
        out << static_cast<float>(s.x) << ' ' << static_cast<float>(s.y) << ' ' << static_cast<float>(s.z) << '\n';
    out << "CELLS " << n << ' ' << 2 * n << '\n';
    for (unsigned long long i = 0; i < n; ++i)
        out << "1 " << i << '\n';
    out << "CELL_TYPES " << n << '\n';
    for (unsigned long long i = 0; i < n; ++i)
        out << "1\n";
    out << "POINT_DATA " << n << "\nSCALARS size float 1\nLOOKUP_TABLE default\n";
    for (const SizeSample& s : samples)
        out << static_cast<float>(s.size) << '\n';
    // Only an anisotropic map gets the TENSORS block, with the metric recomputed from each
    // sample's size.
    if (!sizemap.anisotropic)
        return;
    out << "TENSORS metric float\n";
    for (const SizeSample& s : samples) {
        double m[6];
        sizeMapMetric(&sizemap, s.size, m);
        const float f[6] = {float(m[0]), float(m[1]), float(m[2]), float(m[3]), float(m[4]), float(m[5])};
        // The six stored entries are expanded into a full symmetric 3×3 matrix written row by row,
        // with 12, 13 and 23 mirrored below the diagonal.
        out << f[0] << ' ' << f[1] << ' ' << f[2] << '\n';
        out << f[1] << ' ' << f[3] << ' ' << f[4] << '\n';
        out << f[2] << ' ' << f[4] << ' ' << f[5] << '\n';
    }
}

// The caller guarantees r > 1; the spacing divides by r - 1. The box is the bounding box of the
// non-null nodes, padded by elementSize on every side, or by 1 when that size is not positive. For
// example, nodes spanning x = 0..10 with size 2 give x = -2..12 and a spacing of 14/31 at r = 32.
// With no nodes, the box is [-s, s] on each axis.
void writeGrid(std::ostream& out, const zelmesh_sizemap_t& sizemap, int r)
{
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool empty = true;
    if (sizemap.mesh && sizemap.mesh->mesh)
        for (const BrelmMeshNode* node : sizemap.mesh->mesh->getNodes()) {
            if (!node)
                continue;
            const BrelmPoint3D p = node->getPosition();
            const double c[3] = {p.getX(), p.getY(), p.getZ()};
            for (int k = 0; k < 3; ++k) {
                // The first node seeds both corners; later nodes widen them.
                lo[k] = empty ? c[k] : std::min(lo[k], c[k]);
                hi[k] = empty ? c[k] : std::max(hi[k], c[k]);
            }
            empty = false;
        }
    const double s = sizemap.parameters.elementSize > 0 ? sizemap.parameters.elementSize : 1.0;
    for (int k = 0; k < 3; ++k) {
        lo[k] = empty ? -s : lo[k] - s;
        hi[k] = empty ? s : hi[k] + s;
    }
    const double d[3] = {(hi[0] - lo[0]) / (r - 1), (hi[1] - lo[1]) / (r - 1), (hi[2] - lo[2]) / (r - 1)};
    out << "# vtk DataFile Version 3.0\nzelmesh sizemap\nASCII\nDATASET STRUCTURED_POINTS\n";
    out << "DIMENSIONS " << r << ' ' << r << ' ' << r << '\n';
    out << "ORIGIN " << lo[0] << ' ' << lo[1] << ' ' << lo[2] << '\n';
    out << "SPACING " << d[0] << ' ' << d[1] << ' ' << d[2] << '\n';
    // Counted in 32 bits, as readers of the format expect it.
    out << "POINT_DATA " << static_cast<int32_t>(static_cast<uint32_t>(r) * static_cast<uint32_t>(r) *
                                                 static_cast<uint32_t>(r))
        << "\nSCALARS size float 1\nLOOKUP_TABLE default\n";
    // i runs innermost, so x varies fastest, matching the point order STRUCTURED_POINTS expects.
    for (int k = 0; k < r; ++k)
        for (int j = 0; j < r; ++j)
            for (int i = 0; i < r; ++i)
                out << static_cast<float>(sizemap.sizeField.evaluate(
                           BrelmPoint3D(lo[0] + i * d[0], lo[1] + j * d[1], lo[2] + k * d[2])))
                    << '\n';
}

} // namespace
} // namespace brelm

using namespace brelm;

extern "C" zelmesh_status_t zelmesh_sizemap_write_vtk(zelmesh_sizemap_t* sizemap, const char* path, int32_t resolution,
                                                      void*) noexcept
{
    if (!sizemap || !path)
        return kBadCall;
    // A resolution of 1 or less falls back to 32.
    const int r = resolution > 1 ? resolution : 32;
    std::vector<SizeSample> samples;
    const zelmesh_status_t sampled = barrier([&] {
        // Samples come from geometry faces first, then from mesh nodes. If both are empty,
        // writeGrid samples a regular grid instead.
        samples = sampleSizeMapOnGeometry(*sizemap, r);
        if (samples.empty() && sizemap->mesh && sizemap->mesh->mesh)
            for (const BrelmMeshNode* node : sizemap->mesh->mesh->getNodes())
                if (node) {
                    const BrelmPoint3D p = node->getPosition();
                    samples.push_back({p.getX(), p.getY(), p.getZ(), sizemap->sizeField.evaluate(p)});
                }
        return kOk;
    });
    // A sampling failure is returned unchanged, and the file has not been opened yet, so it is
    // left untouched.
    if (sampled != kOk)
        return sampled;
    const zelmesh_status_t written = barrier([&] {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out)
            return kInternalFailure;
        // The classic locale keeps '.' as the decimal point whatever the global locale is.
        out.imbue(std::locale::classic());
        if (!samples.empty())
            writePoints(out, *sizemap, samples);
        else
            writeGrid(out, *sizemap, r);
        return kOk;
    });
    return written == kOutOfMemory ? kInternalFailure : written;
}
