// Tetrahedral meshing of a solid: element sizes calibrated against the solid's size field at
// its boundary samples, the faces meshed into one closed surface and filled by the
// conforming volume mesher; the older roads (the fill of a surface's nodes, the octree
// mesher) only where no closed surface can be made, and every result counted before it is
// called a success.

#include "BrelmMeshGenerator.h"
#include "BrelmGeneratorElementOps.h"
#include "BrelmGeneratorVolume.h"
#include "BrelmConformingVolume.h"
#include "BrelmSolidSurface.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"
#include "BrelmOctreeSurfaceRays.h"
#include "BrelmOctreeTetrahedralizor.h"
#include "BrelmMeshGeomSolidInterface.h"
#include "BrelmMeshSizeField.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <unordered_set>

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

namespace brelm_internal {

void orientTetrahedraPositive(BrelmMesh& mesh)
{
    for (BrelmMeshElement* e : mesh.getElements()) {
        if (!e || e->getType() != TETRAHEDRON || e->getNodeCount() != 4)
            continue;
        std::vector<int> ids = e->getNodeIds();
        const BrelmMeshNode* n[4];
        bool complete = true;
        for (int k = 0; k < 4; ++k)
            complete = complete && (n[k] = mesh.getNode(ids[k])) != nullptr;
        if (!complete)
            continue;
        const BrelmPoint3D p0 = n[0]->getPosition();
        const double volume = BrelmVector3D(p0, n[1]->getPosition())
                                  .dot(BrelmVector3D(p0, n[2]->getPosition()).cross(BrelmVector3D(p0, n[3]->getPosition())));
        if (volume < 0.0) {
            std::swap(ids[1], ids[2]);
            e->setNodeIds(ids);
        }
    }
}

namespace {

// The octree mesher's surface index, whose axis rays only meet the triangles of one bin.
class OctreeSurfaceIndex : private BrelmOctreeTetrahedralizor {
public:
    static SurfaceMeshCacheHandle of(const BrelmMesh& surface) { return getSurfaceMeshCacheEntry(&surface); }
};

} // namespace

int removeTetrahedraOutside(BrelmMesh& mesh, const BrelmMesh& surface)
{
    if (surface.getElementCount() == 0)
        return 0;
    const auto index = OctreeSurfaceIndex::of(surface);
    if (!index)
        return 0;
    std::vector<int> outside;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        if (!e || e->getType() != TETRAHEDRON || e->getNodeCount() != 4)
            continue;
        BrelmPoint3D c(0.0, 0.0, 0.0);
        bool complete = true;
        for (int id : e->getNodeIds()) {
            const BrelmMeshNode* n = mesh.getNode(id);
            if (!n) {
                complete = false;
                break;
            }
            c = c + n->getPosition() * 0.25;
        }
        if (complete && !isInsideClosedSurface(*index, c))
            outside.push_back(e->getId());
    }
    if (outside.empty())
        return 0;
    mesh.removeElements(outside);
    std::unordered_set<int> used;
    for (const BrelmMeshElement* e : mesh.getElements())
        if (e)
            used.insert(e->getNodeIds().begin(), e->getNodeIds().end());
    std::vector<int> unused;
    for (const BrelmMeshNode* n : mesh.getNodes())
        if (n && !used.count(n->getId()))
            unused.push_back(n->getId());
    mesh.removeNodes(unused);
    mesh.invalidateTopology();
    mesh.buildEdges();
    mesh.buildConnectivity();
    return static_cast<int>(outside.size());
}

} // namespace brelm_internal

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

namespace {

// Area of a surface mesh's triangles and quadrilaterals (as two triangles each).
double areaOfSurfaceMesh(const BrelmMesh& surface)
{
    double area = 0.0;
    for (const BrelmMeshElement* e : surface.getElements()) {
        if (!e)
            continue;
        const std::vector<int>& ids = e->getNodeIds();
        const std::size_t corners = e->getType() == TRIANGLE ? 3 : e->getType() == QUADRILATERAL ? 4 : 0;
        if (corners == 0 || ids.size() < corners)
            continue;
        const BrelmMeshNode* n[4] = {};
        bool complete = true;
        for (std::size_t k = 0; k < corners; ++k)
            complete = complete && (n[k] = surface.getNode(ids[k])) != nullptr;
        if (!complete)
            continue;
        const BrelmPoint3D p0 = n[0]->getPosition();
        for (std::size_t k = 1; k + 1 < corners; ++k)
            area += 0.5 * BrelmVector3D(p0, n[k]->getPosition()).cross(BrelmVector3D(p0, n[k + 1]->getPosition())).magnitude();
    }
    return area;
}

void fillFigures(BrelmMeshGenerationResult& result, const BrelmMeshParameters& parameters)
{
    const BrelmMesh::MeshStatistics statistics =
        result.mesh->getStatistics(static_cast<BrelmMeshQualityMetric>(parameters.qualityMetric));
    result.averageQuality = statistics.averageQuality;
    result.minimumQuality = statistics.minQuality;
    result.estimatedMemoryBytes = static_cast<int64_t>(184) * result.mesh->getNodeCount() +
                                  static_cast<int64_t>(128) * result.mesh->getElementCount();
}

// The last word before a success: tetrahedra that do not share their faces, or that leave
// part of the surface or of the solid's volume, are a failure whatever road made them. `why`
// is what kept the faces from closing up, added to any failure of the roads that follow.
void refuseUnlessConforming(BrelmMeshGenerationResult& result, double surfaceArea, double volume,
                            const std::string& why = std::string())
{
    if (result.status == 0 && result.mesh) {
        const std::string reason =
            brelm_internal::nonConformity(brelm_internal::conformityCensus(*result.mesh), surfaceArea, volume);
        if (reason.empty())
            return;
        delete result.mesh;
        result.mesh = nullptr;
        result.status = 1;
        result.message = "Tetrahedral mesh generation failed: the mesh does not conform: " + reason;
        result.errors.push_back(reason);
    } else if (result.status == 0) {
        result.status = 1;
        result.message = "Tetrahedral mesh generation failed: no mesh was made";
    }
    if (!why.empty()) {
        result.message += "; " + why;
        result.errors.push_back(why);
    }
}

} // namespace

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

        // The faces meshed into one closed surface, every curve two faces share discretised
        // once, and the surface filled by the conforming volume mesher, whose boundary is
        // made of the tetrahedra's own faces.
        std::string openSurface;
        if (!faces.empty()) {
            brelm_internal::SolidSurface closed = brelm_internal::meshSolidSurface(*this, faces, working);
            // Tetrahedra bounded by a surface with a face missing do not fill the solid: the
            // failure is the caller's to see, with every face's reason.
            if (!closed.faceFailures.empty()) {
                result.status = 1;
                result.message = "Tetrahedral mesh generation failed: " + std::to_string(closed.faceFailures.size()) +
                                 " of " + std::to_string(faces.size()) + " faces were not meshed";
                result.errors = closed.faceFailures;
                return result;
            }
            if (closed.fault.empty()) {
                // The surface's arrays go to the volume mesher as they are; its census
                // against the surface's area and volume is this road's last word.
                brelm_internal::ConformingVolumeInput input;
                input.points = std::move(closed.points);
                input.triangles = std::move(closed.triangles);
                input.features = std::move(closed.features);
                return brelm_internal::tetrahedraFillingSurface(std::move(input), working, closed.area, closed.volume);
            }
            openSurface = closed.fault;
            BrelmMeshGenerationResult s = generateSurfaceMesh(faces, working);
            surface.reset(s.mesh);
        }
        const double referenceArea = surface ? areaOfSurfaceMesh(*surface) : 0.0;
        // A surface that does not close up is filled with tetrahedra that keep its nodes;
        // the octree mesher's cells only follow the solid by steps, and take what the fill
        // cannot tell apart. Neither recovers the surface: the census decides.
        const auto start = std::chrono::steady_clock::now();
        if (surface) {
            if (std::unique_ptr<BrelmMesh> filled = brelm_internal::fillSurfaceMesh(*surface, working.elementSize, solid)) {
                result.mesh = filled.release();
                result.message = "Tetrahedral mesh generation completed successfully";
                result.elapsedSeconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                fillFigures(result, working);
                refuseUnlessConforming(result, referenceArea, 0.0, openSurface);
                return result;
            }
        }
        BrelmOctreeTetrahedralizor mesher;
        result = mesher.generateTetrahedralMesh(solid, working, surface.get());
        if (result.mesh) {
            // The octree's boundary cells reach past the solid; only the solid is kept.
            if (surface && brelm_internal::removeTetrahedraOutside(*result.mesh, *surface) > 0)
                fillFigures(result, working);
            brelm_internal::orientTetrahedraPositive(*result.mesh);
            // The octree's nodes carry no boundary flag, and the cut leaves new surface:
            // flagged as the fill road flags its surface nodes, so that smoothing passes,
            // which move only nodes off the boundary, keep the solid's shape and volume.
            for (int id : brelm_internal::nodesOnFreeFaces(*result.mesh))
                if (BrelmMeshNode* node = result.mesh->getNode(id))
                    node->setOnBoundary(true);
        }
        refuseUnlessConforming(result, referenceArea, 0.0, openSurface);
    } catch (const std::exception& e) {
        delete result.mesh;
        result = BrelmMeshGenerationResult();
        result.status = 1;
        result.message = std::string("Tetrahedral mesh generation exception: ") + e.what();
    }
    return result;
}

bool BrelmMeshGenerator::generateVolumeMesh(BrelmMeshGeomSolidInterface* solid, BrelmMesh* /*surfaceMesh*/,
                                            BrelmMesh* target, const BrelmMeshParameters& parameters)
{
    if (!solid || !target)
        return false;
    BrelmMeshGenerationResult r = generateTetrahedralMesh(solid, parameters);
    std::unique_ptr<BrelmMesh> generated(r.mesh);
    if (r.status != 0 || !generated)
        return false;
    target->clearElements();
    target->clearEdges();
    target->clearNodes();
    target->invalidateTopology();
    for (const BrelmMeshNode* n : generated->getNodes()) {
        if (!n)
            continue;
        auto copy = std::make_unique<BrelmMeshNode>(n->getPosition());
        copy->setId(n->getId());
        copy->setOnBoundary(n->isOnBoundary());
        copy->setCadTag(n->getCadTag());
        copy->setMarks(n->getMarks());
        copy->setAttributes(n->getAttributes());
        const int id = target->addNode(copy.release());
        if (n->isOnBoundary() && n->getCadTag() >= 0)
            target->addBoundaryNode(id, n->getCadTag());
    }
    for (const BrelmMeshElement* e : generated->getElements()) {
        if (!e)
            continue;
        auto copy = std::make_unique<BrelmMeshElement>(e->getType(), e->getNodeIds());
        copy->setId(e->getId());
        copy->setMaterialId(e->getMaterialId());
        copy->setAttributes(e->getAttributes());
        target->addElement(copy.release());
    }
    target->buildEdges();
    target->buildConnectivity();
    return target->getElementCount() > 0;
}
