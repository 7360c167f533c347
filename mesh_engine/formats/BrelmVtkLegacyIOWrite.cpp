// Writing a mesh as a legacy VTK ASCII unstructured grid. Coordinates are written in the
// shortest text that reads back to the same double, so a written mesh reads back exactly.
#include "BrelmVtkLegacyIO.h"

#include "BrelmMesh.h"
#include "BrelmMeshFormatText.h"

#include <fstream>
#include <new>
#include <unordered_map>
#include <vector>

using brelm_format::ChunkedText;

namespace {

// Maps each supported element kind to its legacy VTK cell type code and returns -1 for any other
// kind; writeGrid rejects a mesh containing such a kind before it writes any cell.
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
    return -1;
}

// Writes one named SCALARS block with one integer per entity, in vector order, so the i-th value
// belongs to VTK point or cell i. Entities must be non-null; writeGrid has already checked this.
template <typename Entity, typename Getter>
void writeIntArray(ChunkedText& out, const char* name, const std::vector<Entity*>& entities, Getter get)
{
    out.text() += "SCALARS ";
    out.text() += name;
    out.text() += " int 1";
    out.line();
    out.text() += "LOOKUP_TABLE default";
    out.line();
    for (const Entity* entity : entities) {
        brelm_format::appendInt(out.text(), get(entity));
        out.line();
    }
}

// Checks every node and element before staging any text, then writes the POINTS, CELLS and
// CELL_TYPES sections, then the optional data sections. It fills the report counts only after the
// stream has been finished without error.
bool writeGrid(const std::string& path, const BrelmMesh& mesh, const BrelmVtkLegacyIOOptions& options,
               BrelmVtkLegacyIOReport* report)
{
    // Stores the message when a report exists and returns false, so each failure path is a single
    // return.
    auto failWith = [report](const std::string& message) {
        if (report != nullptr)
            report->message = message;
        return false;
    };

    std::ofstream stream;
    if (!brelm_format::openOutput(path, stream))
        return failWith("无法写入 VTK 文件: " + path);

    const std::vector<BrelmMeshNode*>& nodes = mesh.getNodes();
    const std::vector<BrelmMeshElement*>& elements = mesh.getElements();

    // Maps a node id to its position in the node vector, which is its VTK point index. With a
    // duplicate id, the later node wins. Example: nodes with ids 7 and 3 give 7→0 and 3→1, so a
    // cell with ids {3, 7} is written as "2 1 0".
    std::unordered_map<int, int> pointIndex;
    pointIndex.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i] == nullptr)
            return failWith("VTK 写出遇到空节点");
        pointIndex[nodes[i]->getId()] = static_cast<int>(i);
    }
    // Second number of the CELLS header: each cell adds one for its leading count plus one per
    // node id. A triangle and a tetrahedron give (1+3)+(1+4) = 9. It is summed in long long so
    // large meshes do not overflow int.
    long long cellListSize = 0;
    for (const BrelmMeshElement* element : elements) {
        if (element == nullptr)
            return failWith("VTK 写出遇到空单元");
        // Rejecting unsupported kinds here means such a mesh fails before any section is staged.
        if (vtkCellType(element->getType()) < 0)
            return failWith("VTK 当前不支持该单元类型写出");
        cellListSize += 1 + static_cast<long long>(element->getNodeIds().size());
    }

    ChunkedText out(stream);
    std::string& text = out.text();
    text += "# vtk DataFile Version 3.0\nBrelm Mesh\nASCII\nDATASET UNSTRUCTURED_GRID\nPOINTS ";
    brelm_format::appendInt(text, static_cast<long long>(nodes.size()));
    text += " float";
    out.line();
    // Coordinates are written in the node vector's order, which matches the indices stored in
    // pointIndex.
    for (const BrelmMeshNode* node : nodes) {
        const BrelmPoint3D p = node->getPosition();
        brelm_format::appendDouble(text, p.getX());
        text += ' ';
        brelm_format::appendDouble(text, p.getY());
        text += ' ';
        brelm_format::appendDouble(text, p.getZ());
        out.line();
    }
    // Blank line between sections.
    out.line();
    text += "CELLS ";
    brelm_format::appendInt(text, static_cast<long long>(elements.size()));
    text += ' ';
    brelm_format::appendInt(text, cellListSize);
    out.line();
    for (const BrelmMeshElement* element : elements) {
        const std::vector<int>& ids = element->getNodeIds();
        brelm_format::appendInt(text, static_cast<long long>(ids.size()));
        for (int id : ids) {
            // An element may reference a node id that is absent from the node list. That is found
            // only here, while writing the cells, so the staged text is handed to the stream
            // before the failure is reported.
            const auto found = pointIndex.find(id);
            if (found == pointIndex.end()) {
                out.flush();
                return failWith("VTK 写出遇到不存在的节点引用");
            }
            text += ' ';
            brelm_format::appendInt(text, found->second);
        }
        out.line();
    }
    out.line();
    text += "CELL_TYPES ";
    brelm_format::appendInt(text, static_cast<long long>(elements.size()));
    out.line();
    for (const BrelmMeshElement* element : elements) {
        // Always non-negative here, because every element type passed the check in the validation
        // loop.
        brelm_format::appendInt(text, vtkCellType(element->getType()));
        out.line();
    }

    // The section is skipped for an empty node list as well as when disabled, so no POINT_DATA 0
    // header is produced. Seven per-node arrays follow, in a fixed order.
    if (options.writePointData && !nodes.empty()) {
        out.line();
        text += "POINT_DATA ";
        brelm_format::appendInt(text, static_cast<long long>(nodes.size()));
        out.line();
        writeIntArray(out, "brelm_node_id", nodes, [](const BrelmMeshNode* n) { return n->getId(); });
        writeIntArray(out, "brelm_boundary_id", nodes, [](const BrelmMeshNode* n) { return n->getBoundaryId(); });
        writeIntArray(out, "brelm_on_boundary", nodes, [](const BrelmMeshNode* n) { return n->isOnBoundary() ? 1 : 0; });
        writeIntArray(out, "brelm_node_cad_tag", nodes, [](const BrelmMeshNode* n) { return n->getCadTag(); });
        writeIntArray(out, "brelm_node_subdomain_id", nodes, [](const BrelmMeshNode* n) { return n->getSubdomainId(); });
        writeIntArray(out, "brelm_node_seed_type", nodes, [](const BrelmMeshNode* n) { return n->getSeedType(); });
        writeIntArray(out, "brelm_node_seed_index", nodes, [](const BrelmMeshNode* n) { return n->getSeedIndex(); });
    }
    // Same rule for cells: six per-element arrays, written after the point data.
    if (options.writeCellData && !elements.empty()) {
        out.line();
        text += "CELL_DATA ";
        brelm_format::appendInt(text, static_cast<long long>(elements.size()));
        out.line();
        writeIntArray(out, "brelm_element_id", elements, [](const BrelmMeshElement* e) { return e->getId(); });
        writeIntArray(out, "brelm_element_cad_tag", elements, [](const BrelmMeshElement* e) { return e->getCadTag(); });
        writeIntArray(out, "brelm_element_subdomain_id", elements, [](const BrelmMeshElement* e) { return e->getSubdomainId(); });
        writeIntArray(out, "brelm_material_id", elements, [](const BrelmMeshElement* e) { return e->getMaterialId(); });
        writeIntArray(out, "brelm_element_seed_type", elements, [](const BrelmMeshElement* e) { return e->getSeedType(); });
        writeIntArray(out, "brelm_element_seed_index", elements, [](const BrelmMeshElement* e) { return e->getSeedIndex(); });
    }
    // Hands the last staged text to the stream. finishOutput then flushes and closes, and it
    // reports write errors that only appear at that point.
    out.flush();
    if (!brelm_format::finishOutput(stream))
        return failWith("VTK 文件写出失败: " + path);

    // The report was reset in writeMesh, so the per-kind counts start at zero and each element
    // adds one to its kind.
    if (report != nullptr) {
        report->nodeCount = static_cast<int>(nodes.size());
        report->elementCount = static_cast<int>(elements.size());
        for (const BrelmMeshElement* element : elements)
            brelm_format::countElementKind(*report, element->getType());
    }
    return true;
}

} // namespace

// Resets the report so no field from an earlier call survives. It turns an allocation failure
// during staging into false with a message; any other exception passes on to the caller.
bool BrelmVtkLegacyIO::writeMesh(const std::string& path, const BrelmMesh& mesh,
                                 const BrelmVtkLegacyIOOptions& options, BrelmVtkLegacyIOReport* report)
{
    if (report != nullptr)
        *report = BrelmVtkLegacyIOReport();
    try {
        return writeGrid(path, mesh, options, report);
    } catch (const std::bad_alloc&) {
        if (report != nullptr)
            report->message = "内存不足，无法写出 VTK 文件";
        return false;
    }
}
