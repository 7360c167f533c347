#pragma once
// The one algorithm behind both mesh display builders: placed points, elements given as a
// kind and node ids, and the green wireframe actor made from them. Surface meshes become
// polygons; a mesh with any volume cell (or with no surface element at all) becomes an
// unstructured grid of its volume cells whose outer faces a geometry filter extracts.

#include <vtkActor.h>
#include <vtkSmartPointer.h>
#include <vtkType.h>

#include <array>
#include <cstddef>
#include <unordered_map>
#include <vector>

class vtkPoints;

namespace ovra_mesh_display {

enum Kind { Triangle = 0, Quadrilateral, Tetrahedron, Hexahedron, Prism, Pyramid, Other, KindCount };

struct ElementRef
{
    Kind kind;
    const int* ids;
    std::size_t idCount;
};

struct KindScan
{
    std::array<int, KindCount> counts{};
    bool hasSurface = false;
    bool hasVolume = false;
};

struct Assembly
{
    vtkSmartPointer<vtkActor> actor;
    bool surfacePath = false;
    // Surface path: polygons made of triangles and quadrilaterals.
    long long triangles = 0;
    long long quadrilaterals = 0;
    // Volume path: cells of the grid and polygons the geometry filter gave.
    long long gridCells = 0;
    long long filterCells = 0;
};

using NodeMap = std::unordered_map<int, vtkIdType>;

KindScan ScanKinds(const std::vector<ElementRef>& elements);

// The actor with its mapper and data, styled; `points` is shared with the data set.
Assembly Assemble(vtkPoints* points, const NodeMap& nodeMap, const std::vector<ElementRef>& elements,
                  const KindScan& scan);

// Wireframe, colour (0.2, 0.8, 0.3), line width 0.8, opacity 0.85.
void ApplyMeshStyle(vtkActor* actor);

} // namespace ovra_mesh_display
