// Tetrahedral meshing of a solid: element sizes calibrated against the solid's size field at
// its boundary samples, the faces meshed into one surface, and the volume handed to the
// octree mesher.

#include "BrelmMeshGenerator.h"

#include "BrelmMesh.h"
#include "BrelmMeshGeomSolidInterface.h"
#include "BrelmMeshSizeField.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>

namespace {

// Element sizes of the working parameters pulled towards what the size field asks for at
// the solid's boundary samples.
void calibrateSizes(BrelmMeshParameters& p, const BrelmMeshSizeField& field, const std::vector<BrelmPoint3D>& samples)
{
    double minimum = std::numeric_limits<double>::max();
    double maximum = 0.0, sum = 0.0;
    int count = 0;
    for (const BrelmPoint3D& s : samples) {
        const double v = field.evaluate(s);
        if (!std::isfinite(v) || !(v > 0.0))
            continue;
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
        sum += v;
        ++count;
    }
    if (count == 0) {
        minimum = p.minElementSize > 0.0 ? p.minElementSize : field.evaluate(BrelmPoint3D(0.0, 0.0, 0.0));
        sum = minimum;
        maximum = p.maxElementSize > 0.0 ? p.maxElementSize : 4.0 * minimum;
        count = 1;
    }
    const double smallest = std::max(1e-6, minimum);
    const double average = sum / std::max(count, 1);
    const double base = std::max(smallest, average);
    if (!(maximum > 0.0))
        maximum = 2.0 * base;
    const double newMin = p.minElementSize > 0.0 ? std::max(1e-6, std::min(p.minElementSize, smallest)) : smallest;
    const double newSize = p.elementSize > 0.0 ? std::max(newMin, std::min(p.elementSize, base)) : base;
    const double newMax = p.maxElementSize > 0.0 ? std::max(maximum, p.maxElementSize) : std::max(maximum, newSize);
    p.minElementSize = newMin;
    p.elementSize = newSize;
    p.maxElementSize = newMax;
}

} // namespace

bool BrelmMeshGenerator::extractBoundaryPoints(BrelmMeshGeomSolidInterface* solid,
                                               const BrelmMeshParameters& parameters,
                                               std::vector<BrelmPoint3D>& points,
                                               const BrelmMeshSizeField* sizeField) const
{
    if (!solid || !(parameters.elementSize > 0.0))
        return false;
    BrelmPoint3D lo, hi;
    solid->getBoundingBox(lo, hi);
    double spacing = parameters.elementSize;
    if (sizeField) {
        const double v = sizeField->evaluate((lo + hi) * 0.5);
        if (!std::isfinite(v) || !(v > 0.0))
            return false;
        spacing = std::min(spacing, v);
    }
    const int faceCount = std::max(0, solid->getFaceCount());
    for (int i = 0; i < faceCount; ++i)
        samplePointsOnFace(solid->getFace(i), spacing, parameters, points, sizeField);
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i)
                points.emplace_back(i ? hi.getX() : lo.getX(), j ? hi.getY() : lo.getY(), k ? hi.getZ() : lo.getZ());
    return true;
}

BrelmMeshGenerationResult BrelmMeshGenerator::generateTetrahedralMesh(BrelmMeshGeomSolidInterface* solid,
                                                                      const BrelmMeshParameters& parameters)
{
    BrelmMeshGenerationResult result;
    if (!solid) {
        result.status = 1;
        result.message = "Invalid solid interface";
        return result;
    }
    std::unique_ptr<BrelmMesh> surface;
    try {
        BrelmMeshParameters working = parameters;
        BrelmMeshSizeField field(working);
        field.attachSolid(solid);
        std::vector<BrelmMeshGeomFaceInterface*> faces;
        const int faceCount = std::max(0, solid->getFaceCount());
        faces.reserve(static_cast<std::size_t>(faceCount));
        for (int i = 0; i < faceCount; ++i)
            if (BrelmMeshGeomFaceInterface* face = solid->getFace(i))
                faces.push_back(face);
        std::vector<BrelmPoint3D> samples;
        extractBoundaryPoints(solid, working, samples, &field);
        calibrateSizes(working, field, samples);

        std::vector<std::string> faceErrors;
        if (!faces.empty()) {
            BrelmMeshGenerationResult s = generateSurfaceMesh(faces, working);
            surface.reset(s.mesh);
            faceErrors = s.errors;
        }
        // The octree tetrahedral mesher is not part of this build yet: the volume cannot be
        // filled, and the call says so instead of returning a mesh of the wrong kind.
        result.status = 1;
        result.message = "Octree tetrahedral mesher is not available";
        result.warnings = faceErrors;
    } catch (const std::exception& e) {
        result = BrelmMeshGenerationResult();
        result.status = 1;
        result.message = std::string("Tetrahedral mesh generation exception: ") + e.what();
    }
    return result;
}
