// Writing a mesh as an Abaqus input file: nodes, elements grouped by kind, and the named
// sets that an earlier read left in the mesh's attributes.
#include "BrelmAbaqusInpIO.h"

#include "BrelmAbaqusInpText.h"
#include "BrelmMesh.h"
#include "BrelmMeshFormatText.h"

#include <array>
#include <fstream>
#include <new>
#include <unordered_set>
#include <vector>

namespace {

struct InpWriteFailure {
    std::string message;
};

[[noreturn]] void fail(const std::string& message)
{
    throw InpWriteFailure{message};
}

const char* abaqusName(BrelmMeshElementType type)
{
    switch (type) {
    case TRIANGLE: return "S3";
    case QUADRILATERAL: return "S4";
    case TETRAHEDRON: return "C3D4";
    case HEXAHEDRON: return "C3D8";
    case PRISM: return "C3D6";
    case PYRAMID: return "C3D5";
    }
    return nullptr;
}

class InpText {
public:
    explicit InpText(std::ofstream& out) : m_out(out) {}
    ~InpText() { flush(); }
    std::string& text() { return m_text; }
    void line()
    {
        m_text += '\n';
        if (m_text.size() >= (1u << 16))
            flush();
    }
    void flush()
    {
        m_out.write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
        m_text.clear();
    }

private:
    std::ofstream& m_out;
    std::string m_text;
};

void writeSets(InpText& out, const BrelmMesh& mesh, const std::string& prefix, const char* header)
{
    std::map<std::string, std::vector<int>> sets;
    std::string badKey;
    if (!brelm_inp::loadSetAttributes(mesh, prefix, sets, badKey))
        fail("INP 集合属性无效: " + badKey);
    std::string& text = out.text();
    for (const auto& set : sets) {
        text += header;
        text += set.first;
        out.line();
        const std::vector<int>& ids = set.second;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (i > 0)
                text += ", ";
            brelm_format::appendInt(text, ids[i]);
            if ((i + 1) % 16 == 0 && i + 1 < ids.size())
                out.line();
        }
        out.line();
    }
}

void writeInp(std::ofstream& stream, const BrelmMesh& mesh, const BrelmAbaqusInpIOOptions& options)
{
    InpText out(stream);
    std::string& text = out.text();
    text += "*HEADING\n** Brelm Mesh export\n*NODE\n";

    std::unordered_set<int> nodeIds;
    nodeIds.reserve(mesh.getNodes().size());
    for (const BrelmMeshNode* node : mesh.getNodes()) {
        if (node == nullptr)
            fail("INP 写出遇到空节点");
        const BrelmPoint3D p = node->getPosition();
        brelm_format::appendInt(text, node->getId());
        text += ", ";
        brelm_format::appendDouble(text, p.getX());
        text += ", ";
        brelm_format::appendDouble(text, p.getY());
        text += ", ";
        brelm_format::appendDouble(text, p.getZ());
        out.line();
        nodeIds.insert(node->getId());
    }

    std::array<std::vector<const BrelmMeshElement*>, 6> groups;
    for (const BrelmMeshElement* element : mesh.getElements()) {
        if (element == nullptr)
            fail("INP 写出遇到空单元");
        if (abaqusName(element->getType()) == nullptr)
            fail("INP 当前不支持该单元类型写出");
        groups[static_cast<std::size_t>(element->getType())].push_back(element);
    }
    for (std::size_t type = 0; type < groups.size(); ++type) {
        if (groups[type].empty())
            continue;
        text += "*ELEMENT, TYPE=";
        text += abaqusName(static_cast<BrelmMeshElementType>(type));
        out.line();
        for (const BrelmMeshElement* element : groups[type]) {
            brelm_format::appendInt(text, element->getId());
            for (int id : element->getNodeIds()) {
                // A dangling reference would give a file that cannot be read back.
                if (nodeIds.count(id) == 0)
                    fail("INP 单元引用了不存在的节点");
                text += ", ";
                brelm_format::appendInt(text, id);
            }
            out.line();
        }
    }

    if (options.writeNodeSets)
        writeSets(out, mesh, "inp.nset", "*NSET, NSET=");
    if (options.writeElementSets)
        writeSets(out, mesh, "inp.elset", "*ELSET, ELSET=");
}

} // namespace

bool BrelmAbaqusInpIO::writeMesh(const std::string& path, const BrelmMesh& mesh,
                                 const BrelmAbaqusInpIOOptions& options, BrelmAbaqusInpIOReport* report)
{
    if (report != nullptr)
        *report = BrelmAbaqusInpIOReport();
    try {
        std::ofstream stream;
        if (!brelm_format::isDirectory(path))
            stream.open(path, std::ios::out | std::ios::trunc);
        if (!stream.is_open())
            fail("无法写入 INP 文件: " + path);
        writeInp(stream, mesh, options);
        stream.flush();
        stream.close();
        if (stream.fail())
            fail("INP 文件写出失败: " + path);
        if (report != nullptr) {
            report->nodeCount = static_cast<int>(mesh.getNodes().size());
            report->elementCount = static_cast<int>(mesh.getElements().size());
            for (const BrelmMeshElement* element : mesh.getElements()) {
                switch (element->getType()) {
                case TRIANGLE: ++report->triangleCount; break;
                case QUADRILATERAL: ++report->quadrilateralCount; break;
                case TETRAHEDRON: ++report->tetrahedronCount; break;
                case HEXAHEDRON: ++report->hexahedronCount; break;
                case PRISM: ++report->prismCount; break;
                case PYRAMID: ++report->pyramidCount; break;
                }
            }
        }
        return true;
    } catch (const InpWriteFailure& failure) {
        if (report != nullptr)
            report->message = failure.message;
    } catch (const std::bad_alloc&) {
        if (report != nullptr)
            report->message = "内存不足，无法写出 INP 文件";
    }
    return false;
}
