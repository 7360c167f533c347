// Writing a mesh as a Medit ".mesh" file in the grammar the reader accepts, turning the
// "meshedit" attributes back into their sections.
#include "BrelmMesheditIO.h"

#include "BrelmMesh.h"
#include "BrelmMeshFormatText.h"
#include "BrelmMesheditFaults.h"

#include <array>
#include <fstream>
#include <new>
#include <unordered_map>
#include <vector>

using brelm_format::fail;

namespace {

using IndexTable = std::unordered_map<int, int>;

// One of the six element kinds in the order the sections are written.
struct ElementKind {
    BrelmMeshElementType type;
    const char* section;      // Triangles ...
    const char* singular;     // Triangle ... (node count message)
    const char* extraSection; // ExtraVerticesAtTriangles ...
    // The exact number of node ids an element of this kind must carry; write fails on any other
    // count.
    std::size_t nodeCount;
};

// Index k here is also the slot in MeditWriter::m_lists and the argument to elementCount, so
// writeMesh reads 0 as triangles, 3 as hexahedra, 4 as pyramids and 5 as prisms. Element sections
// come out in this order, with hexahedra before pyramids.
const ElementKind kKinds[] = {
    {TRIANGLE, "Triangles", "Triangle", "ExtraVerticesAtTriangles", 3},
    {QUADRILATERAL, "Quadrilaterals", "Quadrilateral", "ExtraVerticesAtQuadrilaterals", 4},
    {TETRAHEDRON, "Tetrahedra", "Tetrahedron", "ExtraVerticesAtTetrahedra", 4},
    {HEXAHEDRON, "Hexahedra", "Hexahedron", "ExtraVerticesAtHexahedra", 8},
    {PYRAMID, "Pyramids", "Pyramid", "ExtraVerticesAtPyramids", 5},
    {PRISM, "Prisms", "Prism", "ExtraVerticesAtPrisms", 6},
};

// Attribute texts that must be integers; a text that is not one fails the write rather
// than giving a file the reader would misread.
int attributeInt(const std::string& key, const std::string& text)
{
    int value = 0;
    if (brelm_format::stoiLike(text, value) != brelm_format::StoiResult::Ok)
        fail("meshedit 属性不是有效整数: " + key);
    return value;
}

// Picks the vertex reference as the first non-negative value of CAD tag, boundary id and subdomain
// id, falling back to 0. For example, a node with CAD tag -1 and boundary id 5 is written with
// reference 5.
int nodeReference(const BrelmMeshNode& node)
{
    if (node.getCadTag() >= 0)
        return node.getCadTag();
    if (node.getBoundaryId() >= 0)
        return node.getBoundaryId();
    if (node.getSubdomainId() >= 0)
        return node.getSubdomainId();
    return 0;
}

// Surface elements prefer the CAD tag, then the subdomain id, then the material id; a negative
// value counts as unset and 0 is the fallback.
int surfaceReference(const BrelmMeshElement& element)
{
    if (element.getCadTag() >= 0)
        return element.getCadTag();
    if (element.getSubdomainId() >= 0)
        return element.getSubdomainId();
    if (element.getMaterialId() >= 0)
        return element.getMaterialId();
    return 0;
}

// Volume elements put the subdomain id ahead of the CAD tag, so an element with subdomain 2 and
// CAD tag 9 is written with reference 2, where surfaceReference would give 9.
int volumeReference(const BrelmMeshElement& element)
{
    if (element.getSubdomainId() >= 0)
        return element.getSubdomainId();
    if (element.getCadTag() >= 0)
        return element.getCadTag();
    if (element.getMaterialId() >= 0)
        return element.getMaterialId();
    return 0;
}

// Stages text in m_chunks through m_text and keeps the numbering that sections refer to.
// sortElements fills the per-kind lists, indexNodes maps node ids to file positions, and write
// emits every section from both. write resolves nodes through that map, so the three must run in
// that order.
class MeditWriter {
public:
    MeditWriter(std::ofstream& out, const BrelmMesh& mesh, const BrelmMesheditIOOptions& options)
        : m_chunks(out), m_text(m_chunks.text()), m_mesh(mesh), m_options(options)
    {
    }

    void sortElements();
    void indexNodes();
    void write();
    // Hands what is still staged to the stream (also after a failure: the lines written so
    // far stay in the file).
    void finish() { flush(); }

    // Records of each section, for the report.
    std::size_t writtenEdgeCount() const { return m_writtenEdges.size(); }
    std::size_t elementCount(std::size_t kind) const { return m_lists[kind].size(); }

private:
    void line() { m_chunks.line(); }
    void flush() { m_chunks.flush(); }
    void putInt(long long v) { brelm_format::appendInt(m_text, v); }
    // Writes the keyword and the count each on its own line, the header every counted section
    // shares.
    void keywordAndCount(const char* keyword, std::size_t count)
    {
        m_text += keyword;
        line();
        putInt(static_cast<long long>(count));
        line();
    }
    // A whole index-list section: the keyword, the count and one index per line.
    void indexSection(const char* keyword, const std::vector<int>& indices)
    {
        // An empty list writes nothing at all, rather than a section with count 0.
        if (indices.empty())
            return;
        keywordAndCount(keyword, indices.size());
        for (int index : indices) {
            putInt(index);
            line();
        }
        line();
    }
    // Turns a mesh node id into its 1-based file position; an id that indexNodes never saw fails
    // the write with the given message.
    int nodeIndex(int nodeId, const std::string& missingMessage) const
    {
        const auto found = m_nodeIndex.find(nodeId);
        if (found == m_nodeIndex.end())
            fail(missingMessage);
        return found->second;
    }

    template <typename Entity>
    void extraVertices(const char* keyword, const std::vector<const Entity*>& list);
    void textSection(const char* keyword, const std::string& prefix);

    brelm_format::ChunkedText m_chunks;
    std::string& m_text; // the staged text of m_chunks
    const BrelmMesh& m_mesh;
    const BrelmMesheditIOOptions& m_options;
    IndexTable m_nodeIndex;
    // Holds one list per kKinds slot, in mesh order; position i in a list is file index i+1 for
    // every section that refers to elements of that kind.
    std::array<std::vector<const BrelmMeshElement*>, 6> m_lists;
    // Holds only the edges that went into the Edges section; every later edge section numbers
    // edges by their position here.
    std::vector<const BrelmMeshEdge*> m_writtenEdges;
};

void MeditWriter::sortElements()
{
    const std::vector<BrelmMeshElement*>& elements = m_mesh.getElements();
    for (auto& list : m_lists)
        list.reserve(elements.size());
    for (const BrelmMeshElement* element : elements) {
        // Null element pointers are skipped, whereas indexNodes fails on a null node.
        if (element == nullptr)
            continue;
        const int type = static_cast<int>(element->getType());
        // 6 is the no-match marker. Any type outside kKinds fails the write, and because writeMesh
        // sorts before opening the file, that failure happens before any file is created.
        std::size_t slot = 6;
        for (std::size_t k = 0; k < 6; ++k) {
            if (static_cast<int>(kKinds[k].type) == type)
                slot = k;
        }
        if (slot == 6)
            fail("BrelmMesheditIO 当前仅支持 Triangle/Quadrilateral/Tetrahedron/Hexahedron/Prism/Pyramid 写出");
        m_lists[slot].push_back(element);
    }
}

void MeditWriter::indexNodes()
{
    const std::vector<BrelmMeshNode*>& nodes = m_mesh.getNodes();
    m_nodeIndex.reserve(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i] == nullptr)
            fail("网格存在空节点指针");
        // Positions start at 1, as the indices in the file do; if two nodes share an id, the later
        // position wins.
        m_nodeIndex[nodes[i]->getId()] = static_cast<int>(i + 1);
    }
}

template <typename Entity>
void MeditWriter::extraVertices(const char* keyword, const std::vector<const Entity*>& list)
{
    // Positions in the written list are the indices the reader resolves.
    std::vector<std::pair<int, std::vector<int>>> records;
    // The entity's position i in the list becomes the index i+1 in the written record.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Entity* entity = list[i];
        if (entity == nullptr || !entity->hasAttribute("meshedit_extra_vertices"))
            continue;
        std::string_view rest;
        const std::string text = entity->getAttribute("meshedit_extra_vertices");
        rest = text;
        std::vector<int> indices;
        int nodeId = 0;
        // Reads node ids from the attribute one at a time until scanInt stops, mapping each one to
        // its file vertex.
        while (brelm_format::scanInt(rest, nodeId))
            indices.push_back(nodeIndex(nodeId, std::string(keyword) + " 写出时 extra vertex 引用丢失"));
        // An entity whose attribute yields no ids still gets a record with count 0. Example: a
        // triangle at position 2 holding ids 7 and 9, which map to vertices 3 and 5, is written as
        // 2 2 3 5.
        records.emplace_back(static_cast<int>(i + 1), std::move(indices));
    }
    if (records.empty())
        return;
    keywordAndCount(keyword, records.size());
    for (const auto& record : records) {
        putInt(record.first);
        m_text += ' ';
        putInt(static_cast<long long>(record.second.size()));
        for (int index : record.second) {
            m_text += ' ';
            putInt(index);
        }
        line();
    }
    line();
}

void MeditWriter::textSection(const char* keyword, const std::string& prefix)
{
    // The count attribute gates the section. Without prefix+count nothing is written; with it,
    // attributes prefix+1 through prefix+count are copied verbatim, one per line, so a count of 0
    // gives a section with no lines.
    const std::string countKey = prefix + "count";
    if (!m_mesh.hasAttribute(countKey))
        return;
    const int count = attributeInt(countKey, m_mesh.getAttribute(countKey));
    m_text += keyword;
    line();
    putInt(count);
    line();
    for (int i = 1; i <= count; ++i) {
        m_text += m_mesh.getAttribute(prefix + std::to_string(i));
        line();
    }
    line();
}

void MeditWriter::write()
{
    const std::vector<BrelmMeshNode*>& nodes = m_mesh.getNodes();

    // The header always declares dimension 3, whatever the mesh holds.
    m_text += "MeshVersionFormatted ";
    putInt(m_options.meshVersion);
    line();
    line();
    m_text += "Dimension";
    line();
    m_text += "3";
    line();
    line();

    // Nodes are dereferenced without a null check because indexNodes has already failed on any
    // null node.
    keywordAndCount("Vertices", nodes.size());
    for (const BrelmMeshNode* node : nodes) {
        const BrelmPoint3D p = node->getPosition();
        brelm_format::appendDouble(m_text, p.getX());
        m_text += ' ';
        brelm_format::appendDouble(m_text, p.getY());
        m_text += ' ';
        brelm_format::appendDouble(m_text, p.getZ());
        m_text += ' ';
        putInt(nodeReference(*node));
        line();
    }
    line();

    // An edge is written when it lies on the boundary or has boundary id 1 or more. With
    // writeBoundaryEdges off, no edge is written and every later edge section is skipped as well.
    if (m_options.writeBoundaryEdges) {
        for (const BrelmMeshEdge* edge : m_mesh.getEdges()) {
            if (edge != nullptr && (edge->isOnBoundary() || edge->getBoundaryId() >= 1))
                m_writtenEdges.push_back(edge);
        }
    }
    if (!m_writtenEdges.empty()) {
        keywordAndCount("Edges", m_writtenEdges.size());
        for (const BrelmMeshEdge* edge : m_writtenEdges) {
            putInt(nodeIndex(edge->getNode1Id(), "Edges 写出时节点引用丢失"));
            m_text += ' ';
            putInt(nodeIndex(edge->getNode2Id(), "Edges 写出时节点引用丢失"));
            m_text += ' ';
            // A negative boundary id is written as reference 0.
            putInt(edge->getBoundaryId() < 0 ? 0 : edge->getBoundaryId());
            line();
        }
        line();
    }

    for (std::size_t k = 0; k < 6; ++k) {
        const ElementKind& kind = kKinds[k];
        const std::vector<const BrelmMeshElement*>& list = m_lists[k];
        if (list.empty())
            continue;
        const bool surface = kind.type == TRIANGLE || kind.type == QUADRILATERAL;
        keywordAndCount(kind.section, list.size());
        const std::string missingNode = std::string(kind.section) + " 写出时节点引用丢失";
        for (const BrelmMeshElement* element : list) {
            const std::vector<int>& ids = element->getNodeIds();
            // Example: a tetrahedron must list exactly 4 node ids; any other count fails the
            // write.
            if (ids.size() != kind.nodeCount)
                fail(std::string(kind.singular) + " 单元节点数错误");
            // Each index is followed by a space, so the reference number ends the line.
            for (int id : ids) {
                putInt(nodeIndex(id, missingNode));
                m_text += ' ';
            }
            putInt(surface ? surfaceReference(*element) : volumeReference(*element));
            line();
        }
        line();
    }

    // Edge extra vertices are numbered by position in m_writtenEdges, so an edge left out of Edges
    // cannot carry any.
    extraVertices("ExtraVerticesAtEdges", m_writtenEdges);
    // Triangles, quadrilaterals, tetrahedra, pyramids, prisms, hexahedra.
    for (std::size_t k : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(4), std::size_t(5), std::size_t(3)})
        extraVertices(kKinds[k].extraSection, m_lists[k]);

    std::vector<int> indices;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Only the exact text 1 marks a corner; the entries are node positions starting at 1.
        if (nodes[i]->getAttribute("meshedit_corner") == "1")
            indices.push_back(static_cast<int>(i + 1));
    }
    indexSection("Corners", indices);

    indices.clear();
    for (std::size_t i = 0; i < m_writtenEdges.size(); ++i) {
        if (m_writtenEdges[i]->getAttribute("meshedit_ridge") == "1")
            indices.push_back(static_cast<int>(i + 1));
    }
    indexSection("Ridges", indices);

    textSection("Normals", "meshedit.normals.");

    // The third column stays 0 here and is never written. The vector is then reused by pairsAt,
    // which fills all three columns.
    std::vector<std::array<int, 3>> triples;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i]->hasAttribute("meshedit_normal_index")) {
            const int normal = attributeInt("meshedit_normal_index", nodes[i]->getAttribute("meshedit_normal_index"));
            triples.push_back({static_cast<int>(i + 1), normal, 0});
        }
    }
    if (!triples.empty()) {
        keywordAndCount("NormalAtVertices", triples.size());
        for (const auto& t : triples) {
            putInt(t[0]);
            m_text += ' ';
            putInt(t[1]);
            line();
        }
        line();
    }

    // Writes one line per entity position, vertex slot j and attribute value. Example: a triangle
    // at position 4 whose meshedit_normal_at_vertex.2 is 11 gives 4 2 11. Triangles and
    // quadrilaterals share the same key prefix, so each reads its own elements' attributes.
    auto pairsAt = [this, &triples](const char* keyword, const auto& list, int positions, const std::string& prefix) {
        triples.clear();
        for (std::size_t i = 0; i < list.size(); ++i) {
            for (int j = 1; j <= positions; ++j) {
                const std::string key = prefix + std::to_string(j);
                if (list[i]->hasAttribute(key))
                    triples.push_back({static_cast<int>(i + 1), j, attributeInt(key, list[i]->getAttribute(key))});
            }
        }
        if (triples.empty())
            return;
        keywordAndCount(keyword, triples.size());
        for (const auto& t : triples) {
            putInt(t[0]);
            m_text += ' ';
            putInt(t[1]);
            m_text += ' ';
            putInt(t[2]);
            line();
        }
        line();
    };
    pairsAt("NormalAtTriangleVertices", m_lists[0], 3, "meshedit_normal_at_vertex.");
    pairsAt("NormalAtQuadrilateralVertices", m_lists[1], 4, "meshedit_normal_at_vertex.");
    textSection("Tangents", "meshedit.tangents.");
    // Tangents use edge positions among the written edges and slots 1 and 2.
    pairsAt("TangentsAtEdges", m_writtenEdges, 2, "meshedit_tangent_at_vertex.");

    if (m_options.writeRequired) {
        // Collects the positions whose meshedit_required is exactly 1 into the shared indices
        // vector, replacing what it held before. Only vertices, written edges, triangles,
        // quadrilaterals and tetrahedra get Required sections.
        auto required = [&indices](const auto& list) {
            indices.clear();
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (list[i]->getAttribute("meshedit_required") == "1")
                    indices.push_back(static_cast<int>(i + 1));
            }
        };
        required(nodes);
        indexSection("RequiredVertices", indices);
        required(m_writtenEdges);
        indexSection("RequiredEdges", indices);
        required(m_lists[0]);
        indexSection("RequiredTriangles", indices);
        required(m_lists[1]);
        indexSection("RequiredQuadrilaterals", indices);
        required(m_lists[2]);
        indexSection("RequiredTetrahedra", indices);
    }

    textSection("SubDomainFromGeom", "meshedit.subdomain_from_geom.");
    textSection("CompositeTags", "meshedit.composite_tags.");

    if (m_mesh.hasAttribute("meshedit.angle_of_corner_bound")) {
        m_text += "AngleOfCornerBound";
        line();
        m_text += m_mesh.getAttribute("meshedit.angle_of_corner_bound");
        line();
        line();
    }

    if (m_mesh.hasAttribute("meshedit.bounding_box.dimension")) {
        // The file always declares three dimensions and the reader takes as many box lines
        // as that, so a box stored from a two-dimensional file gets a flat third range.
        const int stored = attributeInt("meshedit.bounding_box.dimension",
                                        m_mesh.getAttribute("meshedit.bounding_box.dimension"));
        m_text += "BoundingBox";
        line();
        // A stored dimension above 3 still gives exactly three box lines.
        for (int i = 1; i <= 3; ++i) {
            m_text += i <= stored ? m_mesh.getAttribute("meshedit.bounding_box." + std::to_string(i)) : "0 0";
            line();
        }
        line();
    }

    // Each entry pairs a section keyword with a triangle attribute name; triangles whose attribute
    // is exactly 1 are listed by triangle position.
    for (const auto& fault : brelm_medit::kFaultSections) {
        indices.clear();
        for (std::size_t i = 0; i < m_lists[0].size(); ++i) {
            if (m_lists[0][i]->getAttribute(fault[1]) == "1")
                indices.push_back(static_cast<int>(i + 1));
        }
        indexSection(fault[0], indices);
    }

    m_text += "End";
    line();
    // Hands the last staged lines, including End, to the stream.
    flush();
}

} // namespace

bool BrelmMesheditIO::writeMesh(const std::string& path, const BrelmMesh& mesh, const BrelmMesheditIOOptions& options,
                                BrelmMesheditIOReport* report)
{
    BrelmMesheditIOReport scratch;
    // When no report is passed, a local one absorbs the results, so the rest of the function never
    // checks for null.
    BrelmMesheditIOReport& out = report != nullptr ? *report : scratch;
    // Resets the report first, so a failed write leaves only meshVersion, dimension and message
    // set.
    out = BrelmMesheditIOReport();
    out.meshVersion = options.meshVersion;
    out.dimension = 3;
    std::ofstream stream;
    try {
        // An empty mesh fails before the file is opened, so no file is created.
        if (mesh.getNodes().empty() || mesh.getElements().empty())
            fail("空网格无法写出为 .mesh");
        MeditWriter writer(stream, mesh, options);
        writer.sortElements();
        if (!brelm_format::openOutput(path, stream))
            fail("无法创建 .mesh 文件: " + path);
        // Exceptions of any type trigger the flush before they propagate, not only format
        // failures.
        try {
            writer.indexNodes();
            writer.write();
        } catch (...) {
            // What was written so far stays in the file.
            writer.finish();
            throw;
        }
        // A failure while finishing the stream turns an otherwise complete write into a false
        // return.
        if (!brelm_format::finishOutput(stream))
            fail(".mesh 文件写出失败");

        // Counts are filled only on success, from the writer's lists, so edges that were filtered
        // out are not counted.
        out.vertexCount = static_cast<int>(mesh.getNodes().size());
        out.edgeCount = static_cast<int>(writer.writtenEdgeCount());
        out.triangleCount = static_cast<int>(writer.elementCount(0));
        out.quadrilateralCount = static_cast<int>(writer.elementCount(1));
        out.tetrahedronCount = static_cast<int>(writer.elementCount(2));
        out.hexahedronCount = static_cast<int>(writer.elementCount(3));
        out.pyramidCount = static_cast<int>(writer.elementCount(4));
        out.prismCount = static_cast<int>(writer.elementCount(5));
        return true;
    } catch (const brelm_format::FormatFailure& failure) {
        out.message = failure.message;
    } catch (const std::bad_alloc&) {
        out.message = "内存不足，无法写出 .mesh 文件";
    }
    return false;
}
