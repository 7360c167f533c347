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

using brelm_format::fail;

namespace {

// Gives the Abaqus element keyword written after TYPE= for each of the six element kinds. Any
// other kind gives nullptr, which writeInp turns into a failure before that element is staged.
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

// What was staged also reaches the file when the write stops early.
class InpText : public brelm_format::ChunkedText {
public:
    using ChunkedText::ChunkedText;
    ~InpText() { flush(); }
};

// Writes each named set stored under prefix as a header line, then its ids separated by commas,
// with a line break after every 16 ids. Sets come out in the map's name order. For example, 20 ids
// give a line of 16 and a line of 4. Exactly 16 ids give a single line, because the break is
// skipped when the 16th id is the last one.
void writeSets(InpText& out, const BrelmMesh& mesh, const std::string& prefix, const char* header)
{
    std::map<std::string, std::vector<int>> sets;
    std::string badKey;
    // A malformed count attribute stops the whole write, and the message names the offending key.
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
    // The heading and the *NODE keyword are staged first, so the node lines follow them directly.
    text += "*HEADING\n** Brelm Mesh export\n*NODE\n";

    // Collects every id written as a node, so that each element's node references can be checked
    // against it below.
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

    // Buckets are indexed by the element type's enum value. All elements of one kind then go under
    // a single *ELEMENT header. Kinds are written in enum order, and elements within a kind keep
    // mesh order.
    std::array<std::vector<const BrelmMeshElement*>, 6> groups;
    for (const BrelmMeshElement* element : mesh.getElements()) {
        if (element == nullptr)
            fail("INP 写出遇到空单元");
        // Checked before the type is used as a bucket index.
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

    // Sets are written after every node and element, and only when the caller's options ask for
    // them.
    if (options.writeNodeSets)
        writeSets(out, mesh, "inp.nset", "*NSET, NSET=");
    if (options.writeElementSets)
        writeSets(out, mesh, "inp.elset", "*ELSET, ELSET=");
}

} // namespace

bool BrelmAbaqusInpIO::writeMesh(const std::string& path, const BrelmMesh& mesh,
                                 const BrelmAbaqusInpIOOptions& options, BrelmAbaqusInpIOReport* report)
{
    // Clears counts and the message left by an earlier call. The counts below are filled only
    // after the file has been written and closed without error.
    if (report != nullptr)
        *report = BrelmAbaqusInpIOReport();
    return brelm_format::runReported(report, "内存不足，无法写出 INP 文件", [&] {
        std::ofstream stream;
        if (!brelm_format::openOutput(path, stream))
            fail("无法写入 INP 文件: " + path);
        writeInp(stream, mesh, options);
        // finishOutput flushes and closes the stream, so a write error in the staged text shows up
        // only at this point.
        if (!brelm_format::finishOutput(stream))
            fail("INP 文件写出失败: " + path);
        if (report != nullptr) {
            report->nodeCount = static_cast<int>(mesh.getNodes().size());
            report->elementCount = static_cast<int>(mesh.getElements().size());
            // The per-kind counts use the same element list as elementCount. Every element here
            // was already checked non-null inside writeInp.
            for (const BrelmMeshElement* element : mesh.getElements())
                brelm_format::countElementKind(*report, element->getType());
        }
        return true;
    });
}
