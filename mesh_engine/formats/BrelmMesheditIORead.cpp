// Reading Medit ".mesh" files keyword by keyword. Counts taken from the file are checked
// against what is left of it before any table is sized by them.
#include "BrelmMesheditIO.h"

#include "BrelmMesh.h"
#include "BrelmMeshFormatText.h"
#include "BrelmMesheditFaults.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using brelm_format::TextCursor;
using brelm_format::fail;

namespace {

// A conversion failure, which ends the read without a message of its own.
struct MeditSilentFailure {};

// Formats an int with appendInt, used for counts, indices and attribute key suffixes.
std::string decimal(int value)
{
    std::string text;
    brelm_format::appendInt(text, value);
    return text;
}

// The text of a regular file in pages of its own, which the reader hands back to the
// system as it moves past them: the text of a large mesh (hundreds of megabytes) and the mesh
// made from it then never stay in memory together. Other files (pipes, devices) are loaded
// whole and kept.
class PassedText {
public:
    PassedText() = default;
    PassedText(const PassedText&) = delete;
    PassedText& operator=(const PassedText&) = delete;
    ~PassedText() { reset(); }

    // A regular, non-empty file is copied with read() into an anonymous private mapping of the
    // file's size, rather than mapped from the file itself. This lets passedTo free pages without
    // touching the file. Pipes, devices and files reporting no length go through loadFile into
    // m_whole instead. A failed mapping throws bad_alloc, which readMesh reports as lack of
    // memory.
    brelm_format::LoadResult load(const std::string& path)
    {
        reset();
        if (brelm_format::isDirectory(path))
            return brelm_format::LoadResult::CannotOpen;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return brelm_format::LoadResult::CannotOpen;
        struct stat status {};
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
            ::close(fd);
            return brelm_format::loadFile(path, m_whole);
        }
        m_capacity = static_cast<std::size_t>(status.st_size);
        void* pages = ::mmap(nullptr, m_capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) {
            ::close(fd);
            m_capacity = 0;
            throw std::bad_alloc();
        }
        m_pages = static_cast<char*>(pages);
        // Partial reads continue from where they stopped, and a read interrupted by a signal is
        // retried.
        while (m_size < m_capacity) {
            const ssize_t got = ::read(fd, m_pages + m_size, m_capacity - m_size);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                ::close(fd);
                return brelm_format::LoadResult::ReadError;
            }
            if (got == 0)
                break; // the file shrank since its size was taken
            m_size += static_cast<std::size_t>(got);
        }
        ::close(fd);
        return brelm_format::LoadResult::Ok;
    }

    std::string_view text() const
    {
        // Only the m_size bytes actually read are viewed, which may be fewer than the mapped
        // capacity.
        return m_pages ? std::string_view(m_pages, m_size) : std::string_view(m_whole);
    }

    // Hands back the whole pages before position, which the reader never reads again.
    void passedTo(std::size_t position)
    {
        if (!m_pages)
            return;
        // The page size is queried once per process.
        static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        // Rounds down to a page boundary, so the page holding position stays. With 4096-byte
        // pages, position 10000 gives 8192.
        const std::size_t end = position / page * page;
        // Pages are released only in steps of more than 8 MiB past the last release, which keeps
        // madvise calls few. After release, that range reads back as zeros, so nothing may view
        // text before position again.
        if (end <= m_passed + (std::size_t(8) << 20))
            return;
        ::madvise(m_pages + m_passed, end - m_passed, MADV_DONTNEED);
        m_passed = end;
    }

    void reset()
    {
        if (m_pages)
            ::munmap(m_pages, m_capacity);
        m_pages = nullptr;
        m_capacity = m_size = m_passed = 0;
        // Swapping with an empty string frees m_whole's storage, which clear() would keep.
        std::string().swap(m_whole);
    }

private:
    char* m_pages = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;
    std::size_t m_passed = 0;
    std::string m_whole;
};

// Parses one .mesh text into the mesh through a TextCursor over it. For each section it keeps a
// table from the file's 1-based record number to the id the mesh assigned. Later sections use
// these tables to turn file references into mesh ids. A reference to a section not yet read meets
// an empty table and fails its range check, so sections must come in an order where referenced
// ones are read first.
class MeditReader {
public:
    MeditReader(PassedText& text, BrelmMesh& mesh, BrelmMesheditIOReport& report)
        : m_text(text), m_cursor(text.text()), m_mesh(mesh), m_report(report)
    {
    }

    // Reads the whole text; the mesh then holds every node and element.
    void parse();
    // Builds what the file does not list (edges) and the connectivity. Reads no more text,
    // so the caller may free it first.
    void finish();

private:
    using Table = std::vector<int>;

    // A count line: missing, negative or beyond what the rest of the file can hold fails.
    int readCount(const std::string& missingMessage, const std::string& endMessage);
    // The next data line, valid until the next read: one buffer serves every record.
    const std::string& readRecord(const std::string& endMessage);
    int stoiOrSilent(const std::string& text) const;
    // Index 0 and anything past the last record are invalid, and every index is invalid in a table
    // never filled.
    static bool valid(const Table& table, int index) { return index >= 1 && static_cast<std::size_t>(index) < table.size(); }
    // Holds count+1 slots, so that file record i is stored at slot i and slot 0 stays unused.
    static Table newTable(int count) { return Table(static_cast<std::size_t>(count) + 1, 0); }

    bool handleSection(const std::string& line);
    void readVertices();
    void readEdges();
    void readElements(const std::string& keyword, std::size_t nodeCount, BrelmMeshElementType type, Table& table,
                      int& reportCount, bool needs3D);
    void readExtraVertices(const std::string& keyword, const Table& targets, bool targetIsEdge);
    void readIndexFlags(const Table& table, int kind, const std::string& attribute, const std::string& rangeMessage,
                        const std::string& missingMessage, const std::string& endMessage);
    void readTextLines(const std::string& keyword, const std::string& prefix, const std::string& endMessage);
    void readNormalAtVertices();
    void readIndexedPairs(const std::string& keyword, const Table& table, int kind, const std::string& prefix,
                          const std::string& rangeMessage);

    // Attribute on the node (kind 0), edge (1) or element (2) with the given mesh id, when
    // the mesh holds it.
    void setEntityAttribute(int kind, int id, const std::string& key, const std::string& value);

    PassedText& m_text;
    TextCursor m_cursor;
    std::string m_record;
    // Counts records since pages were last handed back; readRecord resets it at 65536.
    unsigned m_recordsSincePassed = 0;
    BrelmMesh& m_mesh;
    BrelmMesheditIOReport& m_report;
    // Stays 3 until a Dimension line sets it. Vertices and BoundingBox read this many coordinates.
    int m_dimension = 3;
    bool m_seenVersion = false;
    bool m_seenDimension = false;
    bool m_seenVertices = false;
    bool m_seenEdges = false;
    bool m_seenElements = false;
    Table m_vertices;
    Table m_edges;
    Table m_triangles;
    Table m_quadrilaterals;
    Table m_tetrahedra;
    Table m_hexahedra;
    Table m_pyramids;
    Table m_prisms;
};

// Throws MeditSilentFailure on any text stoiLike does not accept as Ok, and readMesh then leaves
// the report's message empty. Trailing text after the digits is accepted, as in stoiLike.
int MeditReader::stoiOrSilent(const std::string& text) const
{
    int value = 0;
    if (brelm_format::stoiLike(text, value) != brelm_format::StoiResult::Ok)
        throw MeditSilentFailure{};
    return value;
}

int MeditReader::readCount(const std::string& missingMessage, const std::string& endMessage)
{
    std::string line;
    if (!m_cursor.readDataLine(line))
        fail(missingMessage);
    const int count = stoiOrSilent(line);
    // The message reuses the keyword before the first space. For example, "Vertices 缺少数量行" becomes
    // "Vertices 数量无效".
    if (count < 0)
        fail(missingMessage.substr(0, missingMessage.find(' ')) + " 数量无效");
    // Each record takes a data line of its own.
    if (static_cast<std::size_t>(count) > m_cursor.maxLinesLeft())
        fail(endMessage);
    return count;
}

const std::string& MeditReader::readRecord(const std::string& endMessage)
{
    // The reference points into m_record and is overwritten by the next call, so callers must
    // finish with a record before reading the next one.
    if (!m_cursor.readDataLine(m_record))
        fail(endMessage);
    // Records are copied out of the text, and the cursor never goes back.
    if (++m_recordsSincePassed == (1u << 16)) {
        m_recordsSincePassed = 0;
        m_text.passedTo(m_cursor.position());
    }
    return m_record;
}

// An id the mesh does not hold is skipped without an error.
void MeditReader::setEntityAttribute(int kind, int id, const std::string& key, const std::string& value)
{
    if (kind == 0) {
        if (BrelmMeshNode* node = m_mesh.getNode(id))
            node->setAttribute(key, value);
    } else if (kind == 1) {
        if (BrelmMeshEdge* edge = m_mesh.getEdge(id))
            edge->setAttribute(key, value);
    } else {
        if (BrelmMeshElement* element = m_mesh.getElement(id))
            element->setAttribute(key, value);
    }
}

// Each record is x, y, z only in 3D, then a reference integer. In 2D, z stays 0. Text after the
// reference is ignored. The reference becomes both the CAD tag and the subdomain id. A positive
// reference also marks the node as boundary with that id.
void MeditReader::readVertices()
{
    const std::string endMessage = "Vertices 数据提前结束";
    const int count = readCount("Vertices 缺少数量行", endMessage);
    m_vertices = newTable(count);
    const char* const formatError = m_dimension == 2 ? "Vertices 2D 行格式错误" : "Vertices 3D 行格式错误";
    for (int i = 1; i <= count; ++i) {
        const std::string& line = readRecord(endMessage);
        std::string_view rest(line);
        double x = 0.0, y = 0.0, z = 0.0;
        int ref = 0;
        bool ok = brelm_format::scanDouble(rest, x) && brelm_format::scanDouble(rest, y);
        if (ok && m_dimension == 3)
            ok = brelm_format::scanDouble(rest, z);
        ok = ok && brelm_format::scanInt(rest, ref);
        if (!ok)
            fail(formatError);
        BrelmMeshNode* node = new BrelmMeshNode(x, y, z);
        node->setCadTag(ref);
        node->setSubdomainId(ref);
        if (ref > 0) {
            node->setOnBoundary(true);
            node->setBoundaryId(ref);
        }
        // Stores the id addNode returned. Edges and elements refer to vertices by file number
        // through this table.
        m_vertices[static_cast<std::size_t>(i)] = m_mesh.addNode(node);
    }
    m_report.vertexCount = count;
    m_seenVertices = true;
}

void MeditReader::readEdges()
{
    const std::string endMessage = "Edges 数据提前结束";
    const int count = readCount("Edges 缺少数量行", endMessage);
    m_edges = newTable(count);
    for (int i = 1; i <= count; ++i) {
        const std::string& line = readRecord(endMessage);
        std::string_view rest(line);
        int a = 0, b = 0, ref = 0;
        if (!(brelm_format::scanInt(rest, a) && brelm_format::scanInt(rest, b) && brelm_format::scanInt(rest, ref)))
            fail("Edges 行格式错误");
        // Checked against m_vertices, so an Edges section before Vertices fails here.
        if (!valid(m_vertices, a) || !valid(m_vertices, b))
            fail("Edges 节点引用越界");
        BrelmMeshEdge* edge = new BrelmMeshEdge(m_vertices[static_cast<std::size_t>(a)],
                                                m_vertices[static_cast<std::size_t>(b)]);
        // A reference of zero or less marks the edge as interior, but it is still stored as the
        // boundary id.
        edge->setOnBoundary(ref > 0);
        edge->setBoundaryId(ref);
        m_edges[static_cast<std::size_t>(i)] = m_mesh.addEdge(edge);
    }
    m_report.edgeCount = count;
    m_seenEdges = true;
}

void MeditReader::readElements(const std::string& keyword, std::size_t nodeCount, BrelmMeshElementType type,
                               Table& table, int& reportCount, bool needs3D)
{
    // Set even for a count of zero, so an empty element section still satisfies the
    // required-section check in parse.
    m_seenElements = true;
    // In a 2D file, only triangles and quadrilaterals are accepted.
    if (needs3D && m_dimension != 3)
        fail("Dimension 2 不支持 " + keyword);
    const std::string endMessage = keyword + " 数据提前结束";
    const int count = readCount(keyword + " 缺少数量行", endMessage);
    table = newTable(count);
    // Allocated once and reused for every record of the section.
    std::vector<int> indices(nodeCount);
    std::vector<int> nodeIds(nodeCount);
    for (int i = 1; i <= count; ++i) {
        const std::string& line = readRecord(endMessage);
        std::string_view rest(line);
        int ref = 0;
        bool ok = true;
        for (std::size_t k = 0; k < nodeCount && ok; ++k)
            ok = brelm_format::scanInt(rest, indices[k]);
        if (!ok || !brelm_format::scanInt(rest, ref))
            fail(keyword + " 行格式错误");
        for (std::size_t k = 0; k < nodeCount; ++k) {
            if (!valid(m_vertices, indices[k]))
                fail(keyword + " 节点引用越界");
            nodeIds[k] = m_vertices[static_cast<std::size_t>(indices[k])];
        }
        // The reference becomes the CAD tag, the subdomain id and the material id alike.
        BrelmMeshElement* element = new BrelmMeshElement(type, nodeIds);
        element->setCadTag(ref);
        element->setSubdomainId(ref);
        element->setMaterialId(ref);
        table[static_cast<std::size_t>(i)] = m_mesh.addElement(element);
    }
    reportCount = count;
}

// Each record is "target k v1 … vk". The vertices become a space-separated list of mesh node ids,
// stored on the target edge or element. A k of zero or less stores an empty list.
void MeditReader::readExtraVertices(const std::string& keyword, const Table& targets, bool targetIsEdge)
{
    const std::string endMessage = keyword + " 数据提前结束";
    const int count = readCount(keyword + " 缺少数量行", endMessage);
    for (int i = 1; i <= count; ++i) {
        const std::string& line = readRecord(endMessage);
        std::string_view rest(line);
        int target = 0, k = 0;
        if (!(brelm_format::scanInt(rest, target) && brelm_format::scanInt(rest, k)))
            fail(keyword + " 行格式错误");
        if (!valid(targets, target))
            fail(keyword + " 引用越界");
        std::string ids;
        for (int j = 0; j < k; ++j) {
            int vertex = 0;
            if (!brelm_format::scanInt(rest, vertex))
                fail(keyword + " 缺少 extra vertex");
            if (!valid(m_vertices, vertex))
                fail(keyword + " extra vertex 引用越界");
            if (!ids.empty())
                ids += ' ';
            brelm_format::appendInt(ids, m_vertices[static_cast<std::size_t>(vertex)]);
        }
        setEntityAttribute(targetIsEdge ? 1 : 2, targets[static_cast<std::size_t>(target)],
                           "meshedit_extra_vertices", ids);
    }
}

void MeditReader::readIndexFlags(const Table& table, int kind, const std::string& attribute,
                                 const std::string& rangeMessage, const std::string& missingMessage,
                                 const std::string& endMessage)
{
    const int count = readCount(missingMessage, endMessage);
    for (int i = 1; i <= count; ++i) {
        // Each record is a line holding one index. Each index given sets the attribute to "1" on
        // its entity.
        const int index = stoiOrSilent(readRecord(endMessage));
        if (!valid(table, index))
            fail(rangeMessage);
        setEntityAttribute(kind, table[static_cast<std::size_t>(index)], attribute, "1");
    }
}

// Keeps each record verbatim as a trimmed data line, under prefix+"count" and then prefix+"1" to
// prefix+"N".
void MeditReader::readTextLines(const std::string& keyword, const std::string& prefix,
                                const std::string& endMessage)
{
    const int count = readCount(keyword + " 缺少数量行", endMessage);
    m_mesh.setAttribute(prefix + "count", decimal(count));
    for (int i = 1; i <= count; ++i)
        m_mesh.setAttribute(prefix + decimal(i), readRecord(endMessage));
}

void MeditReader::readNormalAtVertices()
{
    const std::string keyword = "NormalAtVertices";
    const std::string endMessage = keyword + " 数据提前结束";
    const int count = readCount(keyword + " 缺少数量行", endMessage);
    for (int i = 1; i <= count; ++i) {
        const std::string& line = readRecord(endMessage);
        std::string_view rest(line);
        int vertex = 0, normal = 0;
        if (!(brelm_format::scanInt(rest, vertex) && brelm_format::scanInt(rest, normal)))
            fail(keyword + " 行格式错误");
        if (!valid(m_vertices, vertex))
            fail("NormalAtVertices 顶点引用越界");
        // The normal index is stored as written and is not checked against any Normals section.
        setEntityAttribute(0, m_vertices[static_cast<std::size_t>(vertex)], "meshedit_normal_index", decimal(normal));
    }
}

// Each record is "index j k" and sets prefix+j to k on the entity. For example, "3 2 7" in
// NormalAtTriangleVertices sets meshedit_normal_at_vertex.2 = 7 on triangle 3.
void MeditReader::readIndexedPairs(const std::string& keyword, const Table& table, int kind,
                                   const std::string& prefix, const std::string& rangeMessage)
{
    const std::string endMessage = keyword + " 数据提前结束";
    const int count = readCount(keyword + " 缺少数量行", endMessage);
    for (int i = 1; i <= count; ++i) {
        const std::string& line = readRecord(endMessage);
        std::string_view rest(line);
        int index = 0, j = 0, k = 0;
        if (!(brelm_format::scanInt(rest, index) && brelm_format::scanInt(rest, j) && brelm_format::scanInt(rest, k)))
            fail(keyword + " 行格式错误");
        if (!valid(table, index))
            fail(rangeMessage);
        setEntityAttribute(kind, table[static_cast<std::size_t>(index)], prefix + decimal(j), decimal(k));
    }
}

// Returns false for an unknown keyword, and parse turns that into a failure. Every known keyword
// reads its whole section before returning.
bool MeditReader::handleSection(const std::string& line)
{
    if (line == "Vertices") {
        readVertices();
    } else if (line == "Edges") {
        readEdges();
    } else if (line == "Triangles") {
        readElements(line, 3, TRIANGLE, m_triangles, m_report.triangleCount, false);
    } else if (line == "Quadrilaterals") {
        readElements(line, 4, QUADRILATERAL, m_quadrilaterals, m_report.quadrilateralCount, false);
    } else if (line == "Tetrahedra") {
        readElements(line, 4, TETRAHEDRON, m_tetrahedra, m_report.tetrahedronCount, true);
    } else if (line == "Hexahedra") {
        readElements(line, 8, HEXAHEDRON, m_hexahedra, m_report.hexahedronCount, true);
    } else if (line == "Pyramids") {
        readElements(line, 5, PYRAMID, m_pyramids, m_report.pyramidCount, true);
    } else if (line == "Prisms") {
        readElements(line, 6, PRISM, m_prisms, m_report.prismCount, true);
    } else if (line == "ExtraVerticesAtEdges") {
        readExtraVertices(line, m_edges, true);
    } else if (line == "ExtraVerticesAtTriangles") {
        readExtraVertices(line, m_triangles, false);
    } else if (line == "ExtraVerticesAtQuadrilaterals") {
        readExtraVertices(line, m_quadrilaterals, false);
    } else if (line == "ExtraVerticesAtTetrahedra") {
        readExtraVertices(line, m_tetrahedra, false);
    } else if (line == "ExtraVerticesAtPyramids") {
        readExtraVertices(line, m_pyramids, false);
    } else if (line == "ExtraVerticesAtPrisms") {
        readExtraVertices(line, m_prisms, false);
    } else if (line == "ExtraVerticesAtHexahedra") {
        readExtraVertices(line, m_hexahedra, false);
    } else if (line == "Corners") {
        readIndexFlags(m_vertices, 0, "meshedit_corner", "Corners 引用越界", "Corners 缺少数量行",
                       "Corners 数据提前结束");
    } else if (line == "Ridges") {
        readIndexFlags(m_edges, 1, "meshedit_ridge", "Ridges 引用越界", "Ridges 缺少数量行",
                       "Ridges 数据提前结束");
    } else if (line == "RequiredVertices" || line == "RequiredEdges" || line == "RequiredTriangles"
               || line == "RequiredQuadrilaterals" || line == "RequiredTetrahedra") {
        // Element kinds share kind 2. Only the table differs by keyword.
        const Table* table = &m_vertices;
        int kind = 2;
        if (line == "RequiredVertices") {
            kind = 0;
        } else if (line == "RequiredEdges") {
            table = &m_edges;
            kind = 1;
        } else if (line == "RequiredTriangles") {
            table = &m_triangles;
        } else if (line == "RequiredQuadrilaterals") {
            table = &m_quadrilaterals;
        } else {
            table = &m_tetrahedra;
        }
        readIndexFlags(*table, kind, "meshedit_required", line + " 引用越界", line + " 缺少数量行",
                       line + " 数据提前结束");
    } else if (line == "Normals") {
        readTextLines(line, "meshedit.normals.", "Normals 数据提前结束");
    } else if (line == "NormalAtVertices") {
        readNormalAtVertices();
    } else if (line == "NormalAtTriangleVertices") {
        readIndexedPairs(line, m_triangles, 2, "meshedit_normal_at_vertex.", line + " 单元引用越界");
    } else if (line == "NormalAtQuadrilateralVertices") {
        readIndexedPairs(line, m_quadrilaterals, 2, "meshedit_normal_at_vertex.", line + " 单元引用越界");
    } else if (line == "Tangents") {
        readTextLines(line, "meshedit.tangents.", "Tangents 数据提前结束");
    } else if (line == "TangentsAtEdges") {
        readIndexedPairs(line, m_edges, 1, "meshedit_tangent_at_vertex.", "TangentsAtEdges 引用越界");
    } else if (line == "SubDomainFromGeom" || line == "SubDomainFromMesh") {
        // Both SubDomain keywords are stored under the same prefix, so which one the file used is
        // not kept.
        readTextLines(line, "meshedit.subdomain_from_geom.", "SubDomainFromGeom 数据提前结束");
    } else if (line == "CompositeTags") {
        readTextLines(line, "meshedit.composite_tags.", "CompositeTags 数据提前结束");
    } else if (line == "AngleOfCornerBound") {
        std::string value;
        // A single value line is read through the cursor directly, not through readRecord, so it
        // does not count toward page release.
        if (!m_cursor.readDataLine(value))
            fail("AngleOfCornerBound 缺少数值行");
        m_mesh.setAttribute("meshedit.angle_of_corner_bound", value);
    } else if (line == "BoundingBox") {
        // Reads one line per coordinate axis, using the dimension known at this point. That is 3
        // when no Dimension line came before.
        m_mesh.setAttribute("meshedit.bounding_box.dimension", decimal(m_dimension));
        for (int i = 1; i <= m_dimension; ++i)
            m_mesh.setAttribute("meshedit.bounding_box." + decimal(i), readRecord("BoundingBox 数据提前结束"));
    } else {
        // Each entry pairs a section keyword, fault[0], with the attribute it sets on triangles,
        // fault[1].
        for (const auto& fault : brelm_medit::kFaultSections) {
            if (line == fault[0]) {
                readIndexFlags(m_triangles, 2, fault[1], "Fault triangle 引用越界", line + " 缺少数量行",
                               "Fault 数据提前结束");
                return true;
            }
        }
        return false;
    }
    return true;
}

void MeditReader::parse()
{
    std::string line;
    while (m_cursor.readDataLine(line)) {
        std::string rest;
        if (brelm_format::matchKeywordLine(line, "MeshVersionFormatted", rest)
            && (!rest.empty() || m_cursor.readDataLine(rest))) {
            m_report.meshVersion = stoiOrSilent(rest);
            m_seenVersion = true;
            continue;
        }
        if (brelm_format::matchKeywordLine(line, "Dimension", rest)
            && (!rest.empty() || m_cursor.readDataLine(rest))) {
            const int dimension = stoiOrSilent(rest);
            m_seenDimension = true;
            if (dimension != 2 && dimension != 3)
                fail("当前仅支持 Dimension 2 或 3");
            m_dimension = dimension;
            m_report.dimension = dimension;
            continue;
        }
        // Text after End is never read. Without End, parsing runs to the end of the text.
        if (line == "End")
            break;
        if (!handleSection(line))
            fail("无法识别的 .mesh section: " + line);
    }
    // A file lacking any of the four required sections fails even when everything present was well
    // formed.
    if (!(m_seenVersion && m_seenDimension && m_seenVertices && m_seenElements))
        fail(".mesh 文件缺少必要 section");
}

void MeditReader::finish()
{
    // The tables are freed before edges and connectivity are built, so both never hold memory at
    // once.
    for (Table* table : {&m_vertices, &m_edges, &m_triangles, &m_quadrilaterals, &m_tetrahedra, &m_hexahedra,
                         &m_pyramids, &m_prisms})
        Table().swap(*table);
    // Edges are built from the elements only when the file listed none.
    if (!m_seenEdges)
        m_mesh.buildEdges();
    m_mesh.buildConnectivity();
    m_mesh.invalidateTopology();
}

} // namespace

bool BrelmMesheditIO::readMesh(const std::string& path, BrelmMesh& mesh, BrelmMesheditIOReport* report)
{
    BrelmMesheditIOReport scratch;
    // A null report uses a local one, so the code below never checks for null. The report is reset
    // either way.
    BrelmMesheditIOReport& out = report != nullptr ? *report : scratch;
    out = BrelmMesheditIOReport();
    try {
        PassedText text;
        // The file is loaded before the mesh is cleared, so a file that cannot be opened leaves
        // the mesh unchanged.
        if (text.load(path) != brelm_format::LoadResult::Ok) {
            out.message = "无法打开 .mesh 文件: " + path;
            return false;
        }
        mesh.clearEdges();
        mesh.clearElements();
        mesh.clearNodes();
        mesh.clearAttributes();
        MeditReader reader(text, mesh, out);
        reader.parse();
        // The connectivity built next gets the memory of what is left of the text, which
        // nothing reads any more.
        text.reset();
        reader.finish();
        return true;
    } catch (const brelm_format::FormatFailure& failure) {
        // On any failure after clearing, the mesh keeps what was read so far and nothing is built
        // from it. Exceptions other than these three leave the message empty.
        out.message = failure.message;
    } catch (const MeditSilentFailure&) {
        // The message keeps its value: a conversion error has no text of its own.
    } catch (const std::bad_alloc&) {
        out.message = "内存不足，无法读取 .mesh 文件";
    } catch (const std::exception&) {
    }
    return false;
}

bool BrelmMesheditIO::isLikelyMesheditFile(const std::string& path)
{
    std::ifstream in;
    if (!brelm_format::openInput(path, in))
        return false;
    std::string line;
    if (!brelm_format::readDataLine(in, line))
        return false;
    // The first data line must start with the keyword. A shorter line compares unequal.
    return line.compare(0, 20, "MeshVersionFormatted") == 0;
}
