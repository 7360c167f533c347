// Structured hexahedra for box-like solids: six planar faces and a finite box qualify, and
// the grid is built over the solid's bounding box (not its faces), then copied into the
// caller's mesh with the ids, flags and tags the grid builder chose.

#include "BrelmMeshGenerator.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshGeomSolidInterface.h"
#include "BrelmMeshNode.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

// Accepts a box only when every coordinate of both corners is finite and hi exceeds lo strictly on
// each axis; a NaN fails the !(b > a) test too, and lo=(0,0,0), hi=(1,0,2) is rejected for its
// zero y extent.
bool usableBox(const BrelmPoint3D& lo, const BrelmPoint3D& hi)
{
    const double a[3] = {lo.getX(), lo.getY(), lo.getZ()};
    const double b[3] = {hi.getX(), hi.getY(), hi.getZ()};
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(a[k]) || !std::isfinite(b[k]) || !(b[k] > a[k]))
            return false;
    return true;
}

} // namespace

bool BrelmMeshGenerator::analyzeForStructuredMesh(BrelmMeshGeomSolidInterface* solid, const BrelmMeshParameters&)
{
    // The face count and the plane surface type are the only shape checks made here.
    if (!solid || solid->getFaceCount() != 6)
        return false;
    for (int i = 0; i < 6; ++i) {
        const BrelmMeshGeomFaceInterface* face = solid->getFace(i);
        if (!face || face->getSurfaceType() != BrelmMeshGeomFaceInterface::Plane)
            return false;
    }
    BrelmPoint3D lo, hi;
    solid->getBoundingBox(lo, hi);
    return usableBox(lo, hi);
}

// Rebuilds the grid over the solid's bounding box and copies it into the caller's mesh; the
// analysis returns only a verdict, so the box is read again here to get the corners
// buildStructuredHexMesh needs.
bool BrelmMeshGenerator::generateStructuredHexMesh(BrelmMeshGeomSolidInterface* solid, BrelmMesh* mesh,
                                                   const BrelmMeshParameters& parameters)
{
    if (!solid || !mesh || !analyzeForStructuredMesh(solid, parameters))
        return false;
    BrelmPoint3D lo, hi;
    solid->getBoundingBox(lo, hi);
    if (!usableBox(lo, hi))
        return false;
    BrelmMesh* built = nullptr;
    std::string error;
    const bool ok = buildStructuredHexMesh(lo, hi, parameters, nullptr, built, error);
    // Taking ownership right after the call frees the grid on every return path below.
    std::unique_ptr<BrelmMesh> grid(built);
    if (!ok || !grid)
        return false;

    // The caller's mesh is emptied first so the grid replaces its content instead of being
    // appended to it.
    mesh->clearElements();
    mesh->clearEdges();
    mesh->clearNodes();
    for (const BrelmMeshNode* source : grid->getNodes()) {
        if (!source)
            continue;
        auto* node = new BrelmMeshNode(source->getPosition());
        // Node ids are kept from the grid because the copied elements below reuse the grid's node
        // id lists unchanged.
        node->setId(source->getId());
        node->setOnBoundary(source->isOnBoundary());
        node->setBoundaryId(source->getBoundaryId());
        node->setMarks(source->getMarks());
        node->setAttributes(source->getAttributes());
        mesh->addNode(node);
    }
    for (const BrelmMeshElement* source : grid->getElements()) {
        if (!source)
            continue;
        auto* element = new BrelmMeshElement(source->getType(), source->getNodeIds());
        element->setId(source->getId());
        element->setCadTag(source->getCadTag());
        element->setSubdomainId(source->getSubdomainId());
        element->setMaterialId(source->getMaterialId());
        element->setAttributes(source->getAttributes());
        mesh->addElement(element);
    }
    // Edges and connectivity are rebuilt only after all nodes and elements exist; success means at
    // least one element was copied.
    mesh->buildEdges();
    mesh->buildConnectivity();
    return mesh->getElementCount() > 0;
}

bool BrelmMeshGenerator::verifyHexBlockTopology(BrelmMesh* mesh, int nx, int ny, int nz)
{
    if (!mesh || nx < 2 || ny < 2 || nz < 2)
        return false;
    // nx, ny, nz count nodes per axis: nx=3, ny=2, nz=2 needs 12 nodes and 2*1*1 = 2 hexahedra.
    if (mesh->getNodeCount() != static_cast<int32_t>(nx * ny * nz))
        return false;
    return mesh->getElementCount() == static_cast<int32_t>((nx - 1) * (ny - 1) * (nz - 1));
}
