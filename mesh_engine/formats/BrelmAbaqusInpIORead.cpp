// Reading the mesh part of Abaqus input files: nodes, elements and named sets. The file is
// parsed into local tables first; the mesh is replaced only at the end.
#include "BrelmAbaqusInpIO.h"

#include "BrelmAbaqusInpText.h"
#include "BrelmMesh.h"
#include "BrelmMeshFormatText.h"

#include <algorithm>
#include <fstream>
#include <new>
#include <set>
#include <unordered_set>

using brelm_format::TextCursor;
using brelm_format::fail;

namespace {

// The upper-cased name must match a table entry exactly. An unknown name returns false and leaves
// type and nodeCount untouched.
bool elementTypeForName(const std::string& upperName, BrelmMeshElementType& type, std::size_t& nodeCount)
{
    struct Entry { const char* name; BrelmMeshElementType type; std::size_t nodes; };
    static const Entry table[] = {
        {"S3", TRIANGLE, 3},      {"S3R", TRIANGLE, 3},      {"STRI3", TRIANGLE, 3},
        {"CPS3", TRIANGLE, 3},    {"CPE3", TRIANGLE, 3},
        {"S4", QUADRILATERAL, 4}, {"S4R", QUADRILATERAL, 4}, {"S4R5", QUADRILATERAL, 4},
        {"CPS4", QUADRILATERAL, 4}, {"CPE4", QUADRILATERAL, 4},
        {"C3D4", TETRAHEDRON, 4}, {"DC3D4", TETRAHEDRON, 4}, {"AC3D4", TETRAHEDRON, 4},
        {"C3D8", HEXAHEDRON, 8},  {"C3D8R", HEXAHEDRON, 8},  {"DC3D8", HEXAHEDRON, 8},
        {"AC3D8", HEXAHEDRON, 8},
        {"C3D6", PRISM, 6},
        {"C3D5", PYRAMID, 5},
    };
    for (const Entry& entry : table) {
        if (upperName == entry.name) {
            type = entry.type;
            nodeCount = entry.nodes;
            return true;
        }
    }
    return false;
}

enum class LineKind { Empty, Comment, Keyword, Data };

// Expects a trimmed line: a leading "**" marks a comment, a single leading '*' a keyword, and
// anything else data.
LineKind classify(const std::string& line)
{
    if (line.empty())
        return LineKind::Empty;
    if (line.compare(0, 2, "**") == 0)
        return LineKind::Comment;
    if (line[0] == '*')
        return LineKind::Keyword;
    return LineKind::Data;
}

struct NodeLine {
    int id;
    BrelmPoint3D position;
};

struct ElementDefinition {
    int id;
    BrelmMeshElementType type;
    std::vector<int> nodeIds;
    int setName; // index into InpParser::m_setNames, -1 for none
};

// parse fills the tables in one pass over the text, then build writes them into a mesh. Elements
// named by an ELSET parameter on *ELEMENT are merged into m_elementSets only in build.
class InpParser {
public:
    InpParser(std::string_view text) : m_cursor(text)
    {
        // Generated set ranges are the one place where a short line can stand for many ids;
        // their total is held to a size the file could reasonably describe.
        m_generateBudget = std::max<std::size_t>(4 * text.size(), std::size_t(1) << 20);
    }

    void parse();
    void build(BrelmMesh& mesh, BrelmAbaqusInpIOReport* report);

private:
    // The next data line of a block; false at a keyword line (set back) or the end.
    bool nextBlockLine(std::string& line);
    void readNodeBlock();
    void readElementBlock(const std::map<std::string, std::string>& parameters);
    void readSetBlock(bool nodeSet, const std::map<std::string, std::string>& parameters);

    TextCursor m_cursor;
    std::size_t m_generateBudget = 0;
    std::vector<NodeLine> m_nodes;
    std::vector<ElementDefinition> m_elements;
    std::vector<std::string> m_setNames;
    // Set names from ELSET parameters are interned once, so each element stores a small index
    // instead of a string.
    std::map<std::string, int> m_setNameIndex;
    // std::set keeps members sorted and drops duplicate ids.
    std::map<std::string, std::set<int>> m_nodeSets;
    std::map<std::string, std::set<int>> m_elementSets;
};

bool InpParser::nextBlockLine(std::string& line)
{
    std::string_view raw;
    while (true) {
        const std::size_t before = m_cursor.position();
        if (!m_cursor.readLine(raw))
            return false;
        line.assign(brelm_format::trimView(raw));
        switch (classify(line)) {
        case LineKind::Empty:
        case LineKind::Comment:
            continue;
        case LineKind::Keyword:
            // Seeking back to the start of the keyword line leaves it for the loop in parse, which
            // dispatches the next block.
            m_cursor.seek(before);
            return false;
        case LineKind::Data:
            return true;
        }
    }
}

void InpParser::readNodeBlock()
{
    std::string line;
    while (nextBlockLine(line)) {
        const std::vector<std::string> fields = brelm_inp::splitCommaFields(line);
        // Plane models (CPS3, CPE4 ...) give their nodes two coordinates; z is then 0.
        if (fields.size() < 3)
            fail("INP *NODE 行格式错误");
        // Fields after the fourth are ignored.
        NodeLine node {0, BrelmPoint3D()};
        double x = 0.0, y = 0.0, z = 0.0;
        if (!brelm_inp::parseIntegerField(fields[0], node.id) || !brelm_inp::parseRealField(fields[1], x)
            || !brelm_inp::parseRealField(fields[2], y)
            || (fields.size() > 3 && !brelm_inp::parseRealField(fields[3], z)))
            fail("INP *NODE 数值解析失败");
        node.position = BrelmPoint3D(x, y, z);
        m_nodes.push_back(node);
    }
}

void InpParser::readElementBlock(const std::map<std::string, std::string>& parameters)
{
    const auto typeParameter = parameters.find("TYPE");
    if (typeParameter == parameters.end())
        fail("INP *ELEMENT 缺少 TYPE");
    BrelmMeshElementType type = TRIANGLE;
    std::size_t nodeCount = 0;
    // The type value is trimmed and upper-cased before lookup, so "c3d8r" matches.
    if (!elementTypeForName(brelm_format::toUpperCopy(brelm_format::trimCopy(typeParameter->second)), type, nodeCount))
        fail("不支持的 Abaqus 单元类型: " + typeParameter->second);
    int setName = -1;
    const auto elset = parameters.find("ELSET");
    // An empty ELSET value is treated as no set.
    if (elset != parameters.end() && !elset->second.empty()) {
        const auto known = m_setNameIndex.find(elset->second);
        if (known != m_setNameIndex.end()) {
            setName = known->second;
        } else {
            setName = static_cast<int>(m_setNames.size());
            m_setNames.push_back(elset->second);
            m_setNameIndex.emplace(elset->second, setName);
        }
    }

    std::string data;
    while (nextBlockLine(data)) {
        std::vector<std::string> fields = brelm_inp::splitCommaFields(data);
        // A definition may continue on the following data lines until it has all its nodes.
        std::string more;
        // Example: a C3D8 needs 9 fields, so a line holding the id and 5 nodes pulls the next data
        // line for the other 3. Continuation stops at a keyword line, and surplus fields are
        // ignored.
        while (fields.size() < 1 + nodeCount && nextBlockLine(more)) {
            const std::vector<std::string> extra = brelm_inp::splitCommaFields(more);
            fields.insert(fields.end(), extra.begin(), extra.end());
        }
        if (fields.size() < 1 + nodeCount)
            fail("INP *ELEMENT 节点数不足");
        ElementDefinition element {0, type, std::vector<int>(nodeCount), setName};
        if (!brelm_inp::parseIntegerField(fields[0], element.id))
            fail("INP *ELEMENT 单元 ID 解析失败");
        for (std::size_t k = 0; k < nodeCount; ++k) {
            if (!brelm_inp::parseIntegerField(fields[1 + k], element.nodeIds[k]))
                fail("INP *ELEMENT 节点引用解析失败");
        }
        m_elements.push_back(std::move(element));
    }
}

void InpParser::readSetBlock(bool nodeSet, const std::map<std::string, std::string>& parameters)
{
    const std::string keyword = nodeSet ? "*NSET" : "*ELSET";
    const auto nameParameter = parameters.find(nodeSet ? "NSET" : "ELSET");
    if (nameParameter == parameters.end() || nameParameter->second.empty())
        fail(keyword + " 缺少集合名");
    // The presence of GENERATE alone switches the mode; its value is not read.
    const bool generate = parameters.count("GENERATE") > 0;
    std::vector<int> members;
    std::string line;
    while (nextBlockLine(line)) {
        const std::vector<std::string> fields = brelm_inp::splitCommaFields(line);
        if (!generate) {
            // Empty fields, as after a trailing comma, are skipped.
            for (const std::string& field : fields) {
                if (field.empty())
                    continue;
                int id = 0;
                if (!brelm_inp::parseIntegerField(field, id))
                    fail(keyword + " 成员解析失败");
                members.push_back(id);
            }
            continue;
        }
        if (fields.size() < 3)
            fail(keyword + " GENERATE 行格式错误");
        int start = 0, end = 0, increment = 0;
        if (!brelm_inp::parseIntegerField(fields[0], start) || !brelm_inp::parseIntegerField(fields[1], end)
            || !brelm_inp::parseIntegerField(fields[2], increment) || increment < 1)
            fail(keyword + " GENERATE 数值错误");
        // A backward range adds nothing and uses no budget.
        if (start > end)
            continue;
        // Computed in long long so that end - start cannot overflow int. Example: 1, 10, 3 gives 9
        // / 3 + 1 = 4 members: 1, 4, 7, 10.
        const long long count = (static_cast<long long>(end) - start) / increment + 1;
        // The budget spans every GENERATE line of the file, so many small ranges cannot add up
        // past it either.
        if (static_cast<unsigned long long>(count) > m_generateBudget)
            fail(keyword + " GENERATE 范围过大");
        m_generateBudget -= static_cast<std::size_t>(count);
        for (long long k = 0; k < count; ++k)
            members.push_back(static_cast<int>(start + k * increment));
    }
    // Blocks that repeat a set name add to the same set.
    std::set<int>& target = (nodeSet ? m_nodeSets : m_elementSets)[nameParameter->second];
    target.insert(members.begin(), members.end());
}

void InpParser::parse()
{
    std::string_view raw;
    while (m_cursor.readLine(raw)) {
        const std::string line(brelm_format::trimView(raw));
        // Data lines outside a recognised block, such as those of other keywords, are skipped
        // here.
        if (classify(line) != LineKind::Keyword)
            continue;
        const std::map<std::string, std::string> parameters = brelm_inp::parseKeywordParameters(line);
        // The keyword is the whole first field, so "*Node Output" or "*Element Output" of a
        // step definition are not taken for mesh blocks.
        const std::vector<std::string> fields = brelm_inp::splitCommaFields(line);
        const std::string keyword = brelm_format::toUpperCopy(fields.empty() ? std::string() : fields[0]);
        // The keyword is upper-cased first, so the match ignores case.
        if (keyword == "*NODE")
            readNodeBlock();
        else if (keyword == "*ELEMENT")
            readElementBlock(parameters);
        else if (keyword == "*NSET")
            readSetBlock(true, parameters);
        else if (keyword == "*ELSET")
            readSetBlock(false, parameters);
    }
}

void InpParser::build(BrelmMesh& mesh, BrelmAbaqusInpIOReport* report)
{
    // Edges, elements, nodes and attributes are all cleared, so the file's content replaces the
    // mesh rather than adding to it.
    mesh.clearEdges();
    mesh.clearElements();
    mesh.clearNodes();
    mesh.clearAttributes();

    std::unordered_set<int> nodeIds;
    nodeIds.reserve(m_nodes.size());
    for (const NodeLine& line : m_nodes) {
        BrelmMeshNode* node = new BrelmMeshNode(line.position);
        node->setId(line.id);
        mesh.addNode(node);
        // nodeIds records every node id so that the element references below can be checked.
        nodeIds.insert(line.id);
    }
    for (const ElementDefinition& definition : m_elements) {
        for (int id : definition.nodeIds) {
            if (nodeIds.count(id) == 0)
                fail("INP 单元引用了不存在的节点");
        }
        BrelmMeshElement* element = new BrelmMeshElement(definition.type, definition.nodeIds);
        element->setId(definition.id);
        mesh.addElement(element);
        // The element id joins the named set, merged with any *ELSET block of the same name.
        if (definition.setName >= 0)
            m_elementSets[m_setNames[static_cast<std::size_t>(definition.setName)]].insert(definition.id);
        if (report != nullptr)
            brelm_format::countElementKind(*report, definition.type);
    }
    // Edges are built once, after every element is in.
    mesh.buildEdges();
    // Stored after clearAttributes, so the mesh holds only this file's sets.
    brelm_inp::storeSetAttributes(mesh, "inp.nset", m_nodeSets);
    brelm_inp::storeSetAttributes(mesh, "inp.elset", m_elementSets);
    if (report != nullptr) {
        // The counts are those of the parsed node and element lines.
        report->nodeCount = static_cast<int>(m_nodes.size());
        report->elementCount = static_cast<int>(m_elements.size());
    }
}

} // namespace

bool BrelmAbaqusInpIO::isLikelyInpFile(const std::string& path)
{
    std::ifstream in;
    if (!brelm_format::openInput(path, in))
        return false;
    std::string raw;
    // Only lines up to the first significant one are read, so a large file is not loaded.
    while (std::getline(in, raw)) {
        const std::string line = brelm_format::trimCopy(raw);
        const LineKind kind = classify(line);
        if (kind == LineKind::Empty || kind == LineKind::Comment)
            continue;
        return kind == LineKind::Keyword;
    }
    return false;
}

bool BrelmAbaqusInpIO::readMesh(const std::string& path, BrelmMesh& mesh, BrelmAbaqusInpIOReport* report)
{
    if (report != nullptr)
        *report = BrelmAbaqusInpIOReport();
    return brelm_format::runReported(report, "内存不足，无法读取 INP 文件", [&] {
        std::string contents;
        if (brelm_format::loadFile(path, contents) != brelm_format::LoadResult::Ok)
            fail("无法打开 INP 文件: " + path);
        // contents outlives parser, which is constructed over a view of it.
        InpParser parser(contents);
        parser.parse();
        parser.build(mesh, report);
        return true;
    });
}
