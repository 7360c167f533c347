// A mesh as an ASCII legacy VTK unstructured grid.
#include "BrelmOCCMeshGenerator.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <fstream>
#include <locale>
#include <unordered_map>

namespace {

// Legacy VTK cell type codes; any element type not listed here maps to 0.
int vtkCellType(BrelmMeshElementType type)
{
    switch (type) {
    case TRIANGLE: return 5;
    case QUADRILATERAL: return 9;
    case TETRAHEDRON: return 10;
    case HEXAHEDRON: return 12;
    case PRISM: return 13;
    case PYRAMID: return 14;
    }
    return 0;
}

bool writeVtk(const BrelmMesh& mesh, std::ofstream& out)
{
    // The classic locale keeps the decimal point a dot whatever the process locale is.
    out.imbue(std::locale::classic());
    out << "# vtk DataFile Version 3.0\nBrelm Mesh from OCC\nASCII\nDATASET UNSTRUCTURED_GRID\n";
    const std::vector<BrelmMeshNode*>& nodes = mesh.getNodes();
    const std::vector<BrelmMeshElement*>& elements = mesh.getElements();
    // Maps each node id to its position in the POINTS list, because CELLS refers to points by
    // index; a repeated id keeps the later position.
    std::unordered_map<int, std::size_t> index;
    index.reserve(nodes.size());
    out << "POINTS " << nodes.size() << " float\n";
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // A null node or element, or an element naming an unknown node id, stops the export with
        // false after the header and earlier lines are already written.
        if (nodes[i] == nullptr)
            return false;
        double x, y, z;
        nodes[i]->getPosition(x, y, z);
        out << x << ' ' << y << ' ' << z << '\n';
        index[nodes[i]->getId()] = i;
    }
    // CELLS needs the total count of integers that follow, one count plus the node ids per cell,
    // so a triangle adds 4 and a hexahedron 9.
    std::size_t total = 0;
    for (const BrelmMeshElement* element : elements)
        total += 1 + (element != nullptr ? element->getNodeIds().size() : 0);
    out << "\nCELLS " << elements.size() << ' ' << total << '\n';
    for (const BrelmMeshElement* element : elements) {
        if (element == nullptr)
            return false;
        out << element->getNodeIds().size();
        for (int id : element->getNodeIds()) {
            const auto found = index.find(id);
            if (found == index.end())
                return false;
            out << ' ' << found->second;
        }
        out << '\n';
    }
    out << "\nCELL_TYPES " << elements.size() << '\n';
    // Elements are non-null here, since the CELLS loop returned on any null one.
    for (const BrelmMeshElement* element : elements)
        out << vtkCellType(element->getType()) << '\n';
    return true;
}

} // namespace

bool BrelmOCCMeshGenerator::exportToVTK(const BrelmMesh* mesh, const std::string& path)
{
    if (mesh == nullptr)
        return false;
    try {
        std::ofstream out(path);
        if (!out.is_open())
            return false;
        return writeVtk(*mesh, out);
    } catch (...) {
        return false;
    }
}
