// Reading legacy VTK ASCII unstructured grids. The whole file is parsed into local tables
// first; the mesh is only replaced once the file's structure is known to be sound.
#include "BrelmVtkLegacyIO.h"

#include "BrelmMesh.h"
#include "BrelmMeshFormatText.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <vector>

using brelm_format::TextCursor;
using brelm_format::fail;
using brelm_format::splitTokens;

namespace {

// Where a cell type maps, with its node count; false for types the mesh cannot hold.
bool elementTypeForVtk(int vtkType, BrelmMeshElementType& type, std::size_t& nodeCount)
{
    switch (vtkType) {
    case 5: type = TRIANGLE; nodeCount = 3; return true;
    case 9: type = QUADRILATERAL; nodeCount = 4; return true;
    case 10: type = TETRAHEDRON; nodeCount = 4; return true;
    case 12: type = HEXAHEDRON; nodeCount = 8; return true;
    case 13: type = PRISM; nodeCount = 6; return true;
    case 14: type = PYRAMID; nodeCount = 5; return true;
    default: return false;
    }
}

// A count token as stream extraction reads it: missing or not a number gives 0; a value
// beyond the 32-bit range is refused.
bool readCountToken(const std::vector<std::string>& tokens, std::size_t index, long long& count)
{
    // Both a missing token and a non-numeric one give count 0 and success. For example, "POINTS"
    // alone or "POINTS abc float" reads as zero points, while "POINTS 99999999999" returns false.
    count = 0;
    if (index >= tokens.size())
        return true;
    int value = 0;
    switch (brelm_format::stoiLike(tokens[index], value)) {
    case brelm_format::StoiResult::Ok:
        count = value;
        return true;
    case brelm_format::StoiResult::Invalid:
        return true;
    case brelm_format::StoiResult::OutOfRange:
        return false;
    }
    return false;
}

// Converts a scalar value to an int by truncating toward zero. NaN becomes 0, and values at or
// beyond either int limit saturate to that limit.
int truncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

// These are the node-field array names kept from POINT_DATA. They must match the names the writer
// emits for the round trip to restore the fields.
const char* const kNodeArrays[] = {
    "brelm_node_id", "brelm_boundary_id", "brelm_on_boundary", "brelm_node_cad_tag",
    "brelm_node_subdomain_id", "brelm_node_seed_type", "brelm_node_seed_index"};
// These are the element-field array names kept from CELL_DATA.
const char* const kElementArrays[] = {
    "brelm_element_id", "brelm_element_cad_tag", "brelm_element_subdomain_id",
    "brelm_material_id", "brelm_element_seed_type", "brelm_element_seed_index"};

bool isOneOf(const std::string& name, const char* const* names, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (name == names[i])
            return true;
    }
    return false;
}

// Holds everything parseGrid collects, so that nothing touches the mesh until the whole file has
// been read. Stored arrays have exactly pointCount or cellCount entries.
struct ParsedGrid {
    std::vector<double> coordinates;       // 3 per point
    std::vector<std::size_t> cellOffsets;  // cellCount + 1 entries into cellPoints
    std::vector<int> cellPoints;
    std::vector<int> cellTypes;
    std::map<std::string, std::vector<int>> nodeArrays;
    std::map<std::string, std::vector<int>> elementArrays;

    std::size_t pointCount() const { return coordinates.size() / 3; }
    std::size_t cellCount() const { return cellTypes.size(); }
};

void parseGrid(TextCursor& cursor, ParsedGrid& grid)
{
    std::string_view raw;
    // The signature test only looks for "# vtk" anywhere in the first line, the same test
    // isLikelyLegacyVtkFile uses, so a header such as "# vtk DataFile Version 3.0" passes whatever
    // its version text says.
    if (!cursor.readLine(raw) || raw.find("# vtk") == std::string_view::npos)
        fail("VTK 文件头无效");
    cursor.readLine(raw); // title
    // Both the format line and the dataset line are trimmed and upper-cased before comparing, so "
    // ascii " or "dataset unstructured_grid" are accepted, while the POINTS, CELLS and CELL_TYPES
    // keywords below must match exactly.
    if (!cursor.readLine(raw)
        || brelm_format::toUpperCopy(std::string(brelm_format::trimView(raw))) != "ASCII")
        fail("当前仅支持 legacy VTK ASCII");
    if (!cursor.readLine(raw)
        || brelm_format::toUpperCopy(std::string(brelm_format::trimView(raw))) != "DATASET UNSTRUCTURED_GRID")
        fail("当前仅支持 DATASET UNSTRUCTURED_GRID");

    std::string line;
    if (!cursor.readNonBlankLine(line))
        fail("VTK 文件缺少 POINTS section");
    std::vector<std::string> tokens = splitTokens(line);
    long long pointCount = 0;
    if (tokens.empty() || tokens[0] != "POINTS" || !readCountToken(tokens, 1, pointCount) || pointCount < 0)
        fail("VTK POINTS 头格式错误");
    // Every number needs at least a character and a separator: the count must fit the file.
    if (static_cast<std::uint64_t>(pointCount) * 3 > cursor.maxTokensLeft())
        fail("VTK POINTS 数据不完整");
    grid.coordinates.resize(static_cast<std::size_t>(pointCount) * 3);
    // Coordinates are read as a flat stream of numbers, so line breaks inside the POINTS block do
    // not matter. Point i ends up at coordinates[3*i .. 3*i+2].
    for (double& value : grid.coordinates) {
        if (!cursor.scanDouble(value))
            fail("VTK POINTS 数据不完整");
    }

    if (!cursor.readNonBlankLine(line))
        fail("VTK 文件缺少 CELLS section");
    tokens = splitTokens(line);
    long long cellCount = 0;
    long long listSize = 0;
    if (tokens.empty() || tokens[0] != "CELLS" || !readCountToken(tokens, 1, cellCount)
        || !readCountToken(tokens, 2, listSize) || cellCount < 0 || listSize < 0)
        fail("VTK CELLS 头格式错误");
    // Each cell needs at least its own node-count token, so more cells than tokens left cannot be
    // complete. The per-cell check at the inner loop applies the same bound to the node indices.
    if (static_cast<std::uint64_t>(cellCount) > cursor.maxTokensLeft())
        fail("VTK CELLS 数据不完整");
    grid.cellOffsets.reserve(static_cast<std::size_t>(cellCount) + 1);
    grid.cellOffsets.push_back(0);
    // Each cell is read as its count followed by that many point indices. For example, "3 0 1 2"
    // appends 0, 1, 2 to cellPoints and pushes offset 3, so cell c spans cellOffsets[c] to
    // cellOffsets[c+1].
    for (long long cell = 0; cell < cellCount; ++cell) {
        int nodeCount = 0;
        if (!cursor.scanInt(nodeCount) || nodeCount < 0)
            fail("VTK CELLS 数据不完整");
        if (static_cast<std::size_t>(nodeCount) > cursor.maxTokensLeft())
            fail("VTK CELLS 节点引用不完整");
        for (int i = 0; i < nodeCount; ++i) {
            int index = 0;
            if (!cursor.scanInt(index))
                fail("VTK CELLS 节点引用不完整");
            grid.cellPoints.push_back(index);
        }
        grid.cellOffsets.push_back(grid.cellPoints.size());
    }

    if (!cursor.readNonBlankLine(line))
        fail("VTK 文件缺少 CELL_TYPES section");
    tokens = splitTokens(line);
    long long typeCount = 0;
    // The CELL_TYPES count must equal the CELLS count exactly. This is what keeps cellTypes and
    // cellOffsets aligned for buildMesh.
    if (tokens.empty() || tokens[0] != "CELL_TYPES" || !readCountToken(tokens, 1, typeCount)
        || typeCount != cellCount)
        fail("VTK CELL_TYPES 头格式错误");
    grid.cellTypes.resize(static_cast<std::size_t>(cellCount));
    for (int& type : grid.cellTypes) {
        if (!cursor.scanInt(type))
            fail("VTK CELL_TYPES 数据不完整");
    }

    enum class Context { None, Points, Cells };
    Context context = Context::None;
    std::size_t contextCount = 0;
    // Attribute keywords are upper-cased here, so they are case-insensitive. A later POINT_DATA or
    // CELL_DATA line switches the context for the SCALARS that follow it.
    while (cursor.readNonBlankLine(line)) {
        tokens = splitTokens(line);
        const std::string keyword = brelm_format::toUpperCopy(tokens[0]);
        if (keyword == "POINT_DATA" || keyword == "CELL_DATA") {
            const bool points = keyword == "POINT_DATA";
            long long count = 0;
            const bool readable = readCountToken(tokens, 1, count);
            const std::size_t expected = points ? grid.pointCount() : grid.cellCount();
            // A data header's count must equal the point or cell count. That equality is what lets
            // buildMesh index every kept array by point or cell without a size check.
            if (!readable || count < 0 || static_cast<std::size_t>(count) != expected)
                fail(points ? "POINT_DATA 数量与 POINTS 不一致" : "CELL_DATA 数量与 CELLS 不一致");
            context = points ? Context::Points : Context::Cells;
            contextCount = expected;
        } else if (keyword == "SCALARS") {
            const std::string name = tokens.size() > 1 ? tokens[1] : std::string();
            long long components = 1;
            // The fourth token is the component count. A token that is not a number falls back to
            // 1, and 0 or a negative count yields no values to read.
            if (tokens.size() > 3) {
                int value = 0;
                components = brelm_format::stoiLike(tokens[3], value) == brelm_format::StoiResult::Ok ? value : 1;
            }
            std::string tableLine;
            // The LOOKUP_TABLE line is checked before the context check below. A SCALARS block
            // without it therefore reports the missing table even when no POINT_DATA or CELL_DATA
            // came first.
            if (!cursor.readNonBlankLine(tableLine)
                || brelm_format::toUpperCopy(tableLine).compare(0, 12, "LOOKUP_TABLE") != 0)
                fail("VTK SCALARS 缺少 LOOKUP_TABLE");
            // A SCALARS block before any data header is refused. So is one under a header with a
            // zero count, because contextCount is then 0.
            if (context == Context::None || contextCount < 1)
                fail("VTK SCALARS 缺少 POINT_DATA/CELL_DATA 上下文");
            const std::uint64_t valueCount = components > 0
                ? static_cast<std::uint64_t>(contextCount) * static_cast<std::uint64_t>(components) : 0;
            if (valueCount > cursor.maxTokensLeft())
                fail("VTK SCALARS 数据不完整: " + name);
            const bool points = context == Context::Points;
            // Only single-component arrays whose names appear in the matching list are stored.
            // Every other array is still scanned value by value, so the cursor stays in step with
            // the file.
            const bool kept = components == 1
                && (points ? isOneOf(name, kNodeArrays, std::size(kNodeArrays))
                           : isOneOf(name, kElementArrays, std::size(kElementArrays)));
            std::vector<int> values;
            if (kept)
                values.reserve(static_cast<std::size_t>(valueCount));
            for (std::uint64_t i = 0; i < valueCount; ++i) {
                double value = 0.0;
                if (!cursor.scanDouble(value))
                    fail("VTK SCALARS 数据不完整: " + name);
                // Values are read as doubles and truncated toward zero and clamped. For example,
                // 3.9 gives 3, -2.7 gives -2, 1e12 gives the int maximum, and NaN gives 0.
                if (kept)
                    values.push_back(truncateToInt(value));
            }
            if (kept)
                (points ? grid.nodeArrays : grid.elementArrays)[name] = std::move(values);
        } else if (keyword == "VECTORS" || keyword == "TENSORS" || keyword == "FIELD") {
            // These blocks carry data whose length this parser does not work out, so the read
            // stops here rather than misreading what follows.
            fail("当前 BrelmVtkLegacyIO 不支持复杂数据数组: " + tokens[0]);
        }
        // Any other line (NORMALS, TEXTURE_COORDINATES, lookup tables ...) is passed over.
    }
}

// Returns a pointer into the map, which stays valid only while the ParsedGrid lives. A null result
// means the file did not carry that field.
const std::vector<int>* findArray(const std::map<std::string, std::vector<int>>& arrays, const char* name)
{
    const auto it = arrays.find(name);
    return it == arrays.end() ? nullptr : &it->second;
}

void buildMesh(const ParsedGrid& grid, BrelmMesh& mesh, BrelmVtkLegacyIOReport* report)
{
    // The mesh is cleared only here, after parseGrid has finished. That is why an earlier failure
    // leaves the mesh untouched, while a bad cell type or index found below leaves it partly
    // rebuilt.
    mesh.clearEdges();
    mesh.clearElements();
    mesh.clearNodes();
    mesh.clearAttributes();

    const std::size_t pointCount = grid.pointCount();
    const std::vector<int>* nodeIds = findArray(grid.nodeArrays, "brelm_node_id");
    const std::vector<int>* boundaryIds = findArray(grid.nodeArrays, "brelm_boundary_id");
    const std::vector<int>* onBoundary = findArray(grid.nodeArrays, "brelm_on_boundary");
    const std::vector<int>* nodeCadTags = findArray(grid.nodeArrays, "brelm_node_cad_tag");
    const std::vector<int>* nodeSubdomains = findArray(grid.nodeArrays, "brelm_node_subdomain_id");
    const std::vector<int>* nodeSeedTypes = findArray(grid.nodeArrays, "brelm_node_seed_type");
    const std::vector<int>* nodeSeedIndices = findArray(grid.nodeArrays, "brelm_node_seed_index");

    // Cells refer to nodes by id, not by point index, so this records each point's id. For
    // example, if point 0 carries brelm_node_id 17, a cell listing index 0 gets node 17. Without
    // the array, point i gets id i+1.
    std::vector<int> pointNodeIds(pointCount);
    for (std::size_t i = 0; i < pointCount; ++i) {
        const BrelmPoint3D position(grid.coordinates[3 * i], grid.coordinates[3 * i + 1],
                                    grid.coordinates[3 * i + 2]);
        // The unique_ptr owns the node until addNode takes it. If anything throws before release,
        // the node is freed.
        std::unique_ptr<BrelmMeshNode> node(new BrelmMeshNode(position));
        const int id = nodeIds ? (*nodeIds)[i] : static_cast<int>(i + 1);
        node->setId(id);
        if (boundaryIds)
            node->setBoundaryId((*boundaryIds)[i]);
        if (onBoundary)
            node->setOnBoundary((*onBoundary)[i] != 0);
        if (nodeCadTags)
            node->setCadTag((*nodeCadTags)[i]);
        if (nodeSubdomains)
            node->setSubdomainId((*nodeSubdomains)[i]);
        if (nodeSeedTypes)
            node->setSeedType((*nodeSeedTypes)[i]);
        if (nodeSeedIndices)
            node->setSeedIndex((*nodeSeedIndices)[i]);
        pointNodeIds[i] = id;
        mesh.addNode(node.release());
    }

    const std::vector<int>* elementIds = findArray(grid.elementArrays, "brelm_element_id");
    const std::vector<int>* elementCadTags = findArray(grid.elementArrays, "brelm_element_cad_tag");
    const std::vector<int>* elementSubdomains = findArray(grid.elementArrays, "brelm_element_subdomain_id");
    const std::vector<int>* materials = findArray(grid.elementArrays, "brelm_material_id");
    const std::vector<int>* elementSeedTypes = findArray(grid.elementArrays, "brelm_element_seed_type");
    const std::vector<int>* elementSeedIndices = findArray(grid.elementArrays, "brelm_element_seed_index");

    std::vector<int> nodeIdsOfCell;
    for (std::size_t cell = 0; cell < grid.cellCount(); ++cell) {
        BrelmMeshElementType type = TRIANGLE;
        std::size_t expectedNodes = 0;
        if (!elementTypeForVtk(grid.cellTypes[cell], type, expectedNodes))
            fail("不支持的 VTK cell type: " + std::to_string(grid.cellTypes[cell]));
        const std::size_t begin = grid.cellOffsets[cell];
        const std::size_t end = grid.cellOffsets[cell + 1];
        // The node count in the CELLS list must match the node count for the cell type. For
        // example, type 12 requires exactly 8 indices.
        if (end - begin != expectedNodes)
            fail("VTK cell 节点数与 cell type 不一致");
        nodeIdsOfCell.clear();
        for (std::size_t k = begin; k < end; ++k) {
            const int index = grid.cellPoints[k];
            // Point indices are zero-based into POINTS and are range-checked here, because the
            // parser stores them unchecked.
            if (index < 0 || static_cast<std::size_t>(index) >= pointCount)
                fail("VTK cell 引用的 point 索引越界");
            nodeIdsOfCell.push_back(pointNodeIds[static_cast<std::size_t>(index)]);
        }
        std::unique_ptr<BrelmMeshElement> element(new BrelmMeshElement(type, nodeIdsOfCell));
        element->setId(elementIds ? (*elementIds)[cell] : static_cast<int>(cell + 1));
        if (elementCadTags)
            element->setCadTag((*elementCadTags)[cell]);
        if (elementSubdomains)
            element->setSubdomainId((*elementSubdomains)[cell]);
        if (materials)
            element->setMaterialId((*materials)[cell]);
        if (elementSeedTypes)
            element->setSeedType((*elementSeedTypes)[cell]);
        if (elementSeedIndices)
            element->setSeedIndex((*elementSeedIndices)[cell]);
        mesh.addElement(element.release());
        if (report != nullptr)
            brelm_format::countElementKind(*report, type);
    }
    // Edges are rebuilt only after every element has been added.
    mesh.buildEdges();
}

} // namespace

// Reads just the first line. A file that cannot be opened, or an empty file, gives false.
bool BrelmVtkLegacyIO::isLikelyLegacyVtkFile(const std::string& path)
{
    std::ifstream in;
    std::string line;
    if (!brelm_format::openInput(path, in) || !std::getline(in, line))
        return false;
    return line.find("# vtk") != std::string::npos;
}

bool BrelmVtkLegacyIO::readMesh(const std::string& path, BrelmMesh& mesh, BrelmVtkLegacyIOReport* report)
{
    // The report is reset first, so counts or messages from an earlier call never leak into this
    // one.
    if (report != nullptr)
        *report = BrelmVtkLegacyIOReport();
    // runReported receives the out-of-memory message, the work to run, and the prefix for failure
    // text that goes into the report.
    return brelm_format::runReported(
        report, "内存不足，无法读取 VTK 文件",
        [&] {
            std::string contents;
            if (brelm_format::loadFile(path, contents) != brelm_format::LoadResult::Ok)
                fail("无法打开 VTK 文件: " + path);
            TextCursor cursor(contents);
            ParsedGrid grid;
            parseGrid(cursor, grid);
            buildMesh(grid, mesh, report);
            if (report != nullptr) {
                // The counts are filled in only after buildMesh succeeds, and each is narrowed to
                // int.
                report->nodeCount = static_cast<int>(grid.pointCount());
                report->elementCount = static_cast<int>(grid.cellCount());
            }
            return true;
        },
        "VTK 文件读取失败: ");
}
