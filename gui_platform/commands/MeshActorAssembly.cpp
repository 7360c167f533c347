/*
 * Turns mesh elements into one styled VTK actor. ScanKinds records which kinds occur, and Assemble
 * uses that scan to choose a path: pure surface meshes go straight into polygon data, and all
 * others go into an unstructured grid whose outer surface a geometry filter extracts for the
 * mapper. Both paths map element ids to point indices through the node map. They skip any element
 * with too few ids or an unplaced node, so the counts in Assembly cover only drawn elements.
 */
#include "MeshActorAssembly.h"

#include <vtkCellArray.h>
#include <vtkCellType.h>
#include <vtkGeometryFilter.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkUnstructuredGrid.h>

namespace ovra_mesh_display {

namespace {

bool IsSurface(Kind kind)
{
    return kind == Triangle || kind == Quadrilateral;
}

bool IsVolume(Kind kind)
{
    return kind == Tetrahedron || kind == Hexahedron || kind == Prism || kind == Pyramid;
}

// The points of the first `count` ids; false when one of them names no placed node.
bool MapIds(const ElementRef& element, std::size_t count, const NodeMap& nodeMap, vtkIdType* out)
{
    for (std::size_t i = 0; i < count; ++i) {
        const auto it = nodeMap.find(element.ids[i]);
        if (it == nodeMap.end())
            return false;
        out[i] = it->second;
    }
    return true;
}

// Corner counts of VTK's linear volume cells; surface and unknown kinds get 0, which callers treat
// as a skip.
int VtkCellType(Kind kind, std::size_t& pointCount)
{
    switch (kind) {
    case Tetrahedron:
        pointCount = 4;
        return VTK_TETRA;
    case Hexahedron:
        pointCount = 8;
        return VTK_HEXAHEDRON;
    case Prism:
        pointCount = 6;
        return VTK_WEDGE;
    case Pyramid:
        pointCount = 5;
        return VTK_PYRAMID;
    default:
        pointCount = 0;
        return VTK_EMPTY_CELL;
    }
}

Assembly SurfacePath(vtkPoints* points, const NodeMap& nodeMap, const std::vector<ElementRef>& elements)
{
    Assembly assembly;
    assembly.surfacePath = true;
    auto polygons = vtkSmartPointer<vtkCellArray>::New();
    // Four slots fit a quadrilateral, the largest polygon kept here.
    vtkIdType ids[4];
    for (const ElementRef& element : elements) {
        const std::size_t count = element.kind == Triangle ? 3 : element.kind == Quadrilateral ? 4 : 0;
        // Ids beyond the corner count are ignored, so an element with extra ids still draws its
        // corners.
        if (count == 0 || element.idCount < count || !MapIds(element, count, nodeMap, ids))
            continue;
        polygons->InsertNextCell(static_cast<vtkIdType>(count), ids);
        (count == 3 ? assembly.triangles : assembly.quadrilaterals) += 1;
    }
    auto polyData = vtkSmartPointer<vtkPolyData>::New();
    polyData->SetPoints(points);
    polyData->SetPolys(polygons);
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputData(polyData);
    assembly.actor = vtkSmartPointer<vtkActor>::New();
    assembly.actor->SetMapper(mapper);
    return assembly;
}

Assembly VolumePath(vtkPoints* points, const NodeMap& nodeMap, const std::vector<ElementRef>& elements)
{
    Assembly assembly;
    auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
    grid->SetPoints(points);
    grid->Allocate(static_cast<vtkIdType>(elements.size()));
    // Eight slots fit a hexahedron, the largest cell VtkCellType knows.
    vtkIdType ids[8];
    for (const ElementRef& element : elements) {
        std::size_t count = 0;
        const int cellType = VtkCellType(element.kind, count);
        if (count == 0 || element.idCount < count || !MapIds(element, count, nodeMap, ids))
            continue;
        grid->InsertNextCell(cellType, static_cast<vtkIdType>(count), ids);
    }
    // Grid cells are the volume cells kept, and filter cells are the outer faces drawn, so one
    // lone hexahedron gives 1 and 6.
    assembly.gridCells = grid->GetNumberOfCells();

    auto filter = vtkSmartPointer<vtkGeometryFilter>::New();
    filter->SetInputData(grid);
    filter->Update();
    assembly.filterCells = filter->GetOutput()->GetNumberOfCells();
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputConnection(filter->GetOutputPort(0));
    assembly.actor = vtkSmartPointer<vtkActor>::New();
    assembly.actor->SetMapper(mapper);
    return assembly;
}

} // namespace

KindScan ScanKinds(const std::vector<ElementRef>& elements)
{
    KindScan scan;
    for (const ElementRef& element : elements) {
        // Every element is counted, even one that Assemble later skips for a missing node.
        ++scan.counts[element.kind];
        scan.hasSurface = scan.hasSurface || IsSurface(element.kind);
        scan.hasVolume = scan.hasVolume || IsVolume(element.kind);
    }
    return scan;
}

Assembly Assemble(vtkPoints* points, const NodeMap& nodeMap, const std::vector<ElementRef>& elements,
                  const KindScan& scan)
{
    // Only a mesh with surface kinds and no volume kind takes the polygon path. In a mixed mesh
    // the volume path drops triangles and quadrilaterals, and an empty mesh yields an actor with
    // no cells.
    Assembly assembly = (scan.hasSurface && !scan.hasVolume) ? SurfacePath(points, nodeMap, elements)
                                                             : VolumePath(points, nodeMap, elements);
    ApplyMeshStyle(assembly.actor);
    return assembly;
}

void ApplyMeshStyle(vtkActor* actor)
{
    if (!actor)
        return;
    vtkProperty* property = actor->GetProperty();
    property->SetRepresentationToWireframe();
    property->SetColor(0.2, 0.8, 0.3);
    property->SetLineWidth(0.8f);
    property->SetOpacity(0.85);
}

} // namespace ovra_mesh_display
