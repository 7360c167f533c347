/*
 * Converts a finished mesh of the meshing library into one VTK actor. build copies the node
 * positions into vtkPoints, skipping null nodes, and maps each node id to its point index. It then
 * collects every non-null element with its kind and node ids, counts the kinds, and passes all of
 * it to Assemble. The assembly reports whether it built surface cells directly or a volume grid
 * reduced by a geometry filter, and it supplies the actor that build returns.
 */
#include "MeshDisplayBuilder.h"

#include "MeshActorAssembly.h"
#include "OvraMeshData.h"
#include "TXLogTool.h"

#include "BrelmMesh.h"

#include <vtkPoints.h>

#include <vector>

using namespace ovra_mesh_display;

namespace {

// A library type outside the six listed becomes Other, which the scan reports as unknown.
Kind KindOf(BrelmMeshElementType type)
{
    switch (type) {
    case TRIANGLE:
        return Triangle;
    case QUADRILATERAL:
        return Quadrilateral;
    case TETRAHEDRON:
        return Tetrahedron;
    case HEXAHEDRON:
        return Hexahedron;
    case PRISM:
        return Prism;
    case PYRAMID:
        return Pyramid;
    }
    return Other;
}

} // namespace

vtkSmartPointer<vtkActor> OvraMeshVtkBuilder::build(const OvraMeshData& entry)
{
    MessageLog(3, "[OvraMeshVtkBuilder] build: entry, calling rawMesh()");
    const BrelmMesh* mesh = entry.rawMesh();
    MessageLog(3, "[OvraMeshVtkBuilder] build: rawMesh()=%p", static_cast<const void*>(mesh));
    if (!mesh) {
        MessageLog(1, "[OvraMeshVtkBuilder] build: mesh is null, returning null actor");
        return nullptr;
    }
    MessageLog(3, "[OvraMeshVtkBuilder] build: calling getNodeCount()");
    const int nodeCount = mesh->getNodeCount();
    MessageLog(3, "[OvraMeshVtkBuilder] build: getNodeCount()=%d", nodeCount);
    // A mesh without nodes gives no actor, even if it has elements.
    if (nodeCount == 0) {
        MessageLog(1, "[OvraMeshVtkBuilder] build: empty mesh (0 nodes), returning null actor");
        return nullptr;
    }
    MessageLog(3, "[OvraMeshVtkBuilder] build: calling getElementCount()");
    const int elementCount = mesh->getElementCount();
    MessageLog(3, "[OvraMeshVtkBuilder] build START  nodes=%d  elements=%d", nodeCount, elementCount);

    MessageLog(3, "[OvraMeshVtkBuilder] build: allocating vtkPoints(%d)", nodeCount);
    auto points = vtkSmartPointer<vtkPoints>::New();
    // Sized for every node first, then shrunk to the count actually placed: 5 nodes with one null
    // give 4 points with indices 0 to 3.
    points->SetNumberOfPoints(nodeCount);
    NodeMap nodeMap;
    nodeMap.reserve(static_cast<std::size_t>(nodeCount));

    MessageLog(3, "[OvraMeshVtkBuilder] build: calling getNodes()");
    const std::vector<BrelmMeshNode*>& nodes = mesh->getNodes();
    MessageLog(3, "[OvraMeshVtkBuilder] build: nodes.size()=%d, iterating...", static_cast<int>(nodes.size()));
    vtkIdType placed = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const BrelmMeshNode* node = nodes[i];
        if (!node) {
            MessageLog(1, "[OvraMeshVtkBuilder] build: nodes[%d] is null, skipping", static_cast<int>(i));
            continue;
        }
        double x = 0.0, y = 0.0, z = 0.0;
        node->getPosition(x, y, z);
        points->SetPoint(placed, x, y, z);
        // Maps the library's node id to its point index; a repeated id keeps the index of its last
        // node.
        nodeMap[node->getId()] = placed;
        ++placed;
    }
    points->SetNumberOfPoints(placed);
    MessageLog(3, "[OvraMeshVtkBuilder] build: node loop done, vtkPoints=%lld  mapped=%d",
               static_cast<long long>(points->GetNumberOfPoints()), static_cast<int>(nodeMap.size()));

    MessageLog(3, "[OvraMeshVtkBuilder] build: calling getElements() for type scan");
    std::vector<ElementRef> elements;
    elements.reserve(mesh->getElements().size());
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element)
            continue;
        const std::vector<int>& ids = element->getNodeIds();
        // Each reference points into the element's own id vector, so the mesh must stay alive
        // until Assemble returns, which holds because entry outlives this call.
        elements.push_back({KindOf(element->getType()), ids.data(), ids.size()});
    }
    const KindScan scan = ScanKinds(elements);
    MessageLog(3,
               "[OvraMeshVtkBuilder] build: tri=%d  quad=%d  tet=%d  hex=%d  prism=%d  pyr=%d  unknown=%d  "
               "hasSurface=%d  hasVolume=%d",
               scan.counts[Triangle], scan.counts[Quadrilateral], scan.counts[Tetrahedron], scan.counts[Hexahedron],
               scan.counts[Prism], scan.counts[Pyramid], scan.counts[Other], scan.hasSurface ? 1 : 0,
               scan.hasVolume ? 1 : 0);
    MessageLog(3, "[OvraMeshVtkBuilder] build: element scan done  hasSurface=%d  hasVolume=%d",
               scan.hasSurface ? 1 : 0, scan.hasVolume ? 1 : 0);

    const Assembly assembly = Assemble(points, nodeMap, elements, scan);
    if (assembly.surfacePath) {
        MessageLog(3, "[OvraMeshVtkBuilder] build: surface path (vtkPolyData)");
        MessageLog(3, "[OvraMeshVtkBuilder] build: vtkPolyData cells  tris=%lld  quads=%lld", assembly.triangles,
                   assembly.quadrilaterals);
    } else {
        MessageLog(3, "[OvraMeshVtkBuilder] build: volume path (vtkUnstructuredGrid \xE2\x86\x92 vtkGeometryFilter)");
        MessageLog(3, "[OvraMeshVtkBuilder] build: vtkUnstructuredGrid cells=%lld  running GeometryFilter ...",
                   assembly.gridCells);
        MessageLog(3, "[OvraMeshVtkBuilder] build: GeometryFilter output cells=%lld", assembly.filterCells);
    }
    // A null actor from the assembly is passed on as null.
    if (!assembly.actor) {
        MessageLog(1, "[OvraMeshVtkBuilder] build: actor is null after construction");
        return nullptr;
    }
    MessageLog(3, "[OvraMeshVtkBuilder] build: actor ready (wireframe, green)");
    return assembly.actor;
}
