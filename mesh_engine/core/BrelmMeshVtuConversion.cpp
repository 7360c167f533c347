// VTU (XML unstructured grid) to legacy VTK conversion. Only ASCII-encoded data arrays are
// understood; binary and appended encodings are refused with a message.
#include "BrelmMeshUtils.h"

#include <array>
#include <charconv>
#include <fstream>
#include <iostream>
#include <iterator>
#include <locale>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

// --- A small XML reader: elements, attributes and text; enough for VTU files ----------

struct XmlElement
{
    std::string name;
    std::map<std::string, std::string> attributes;
    // Holds all character data directly inside this element, appended as found with no trimming or
    // entity decoding.
    std::string text;
    std::vector<std::unique_ptr<XmlElement>> children;

    // Returns the fallback only when the key is absent. An attribute that is present with an empty
    // value returns the empty string.
    std::string attribute(const std::string& key, const std::string& fallback = std::string()) const
    {
        const auto it = attributes.find(key);
        return it == attributes.end() ? fallback : it->second;
    }
    // Searches direct children only, in document order. Grandchildren are never searched.
    std::vector<const XmlElement*> childrenNamed(const std::string& wanted) const
    {
        std::vector<const XmlElement*> result;
        for (const auto& child : children) {
            if (child->name == wanted)
                result.push_back(child.get());
        }
        return result;
    }
    // Returns the first matching direct child, and nullptr when there is none. Later siblings with
    // the same name are ignored.
    const XmlElement* child(const std::string& wanted) const
    {
        for (const auto& c : children) {
            if (c->name == wanted)
                return c.get();
        }
        return nullptr;
    }
};

// Only these four ASCII characters count. Other whitespace becomes part of names and tokens.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Parses the whole document; false on malformed markup.
bool parseXml(const std::string& text, XmlElement& root)
{
    // Keeps a stack of open elements. The root is synthetic and no markup closes it, so the
    // document's top element, such as VTKFile, becomes its child.
    std::vector<XmlElement*> open{&root};
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t lt = text.find('<', pos);
        const size_t textEnd = lt == std::string::npos ? text.size() : lt;
        // Text before the next '<' goes to the innermost open element. In `<A>1 2<B/>3</A>`, A's
        // text becomes "1 23".
        open.back()->text.append(text, pos, textEnd - pos);
        if (lt == std::string::npos)
            break;
        // A comment is skipped through its "-->". A comment with no end fails the whole parse.
        if (text.compare(lt, 4, "<!--") == 0) {
            const size_t end = text.find("-->", lt + 4);
            if (end == std::string::npos)
                return false;
            pos = end + 3;
            continue;
        }
        // Processing instructions and declarations are skipped up to their first '>'.
        if (text.compare(lt, 2, "<?") == 0 || text.compare(lt, 2, "<!") == 0) {
            const size_t end = text.find('>', lt);
            if (end == std::string::npos)
                return false;
            pos = end + 1;
            continue;
        }
        const size_t gt = text.find('>', lt);
        if (gt == std::string::npos)
            return false;
        std::string tag = text.substr(lt + 1, gt - lt - 1);
        pos = gt + 1;
        if (!tag.empty() && tag[0] == '/') {
            std::string name = tag.substr(1);
            while (!name.empty() && isSpace(name.back()))
                name.pop_back();
            // A closing tag must match the innermost open element. A closing tag with only the
            // root open fails, so an unmatched "</A>" is rejected.
            if (open.size() < 2 || open.back()->name != name)
                return false;
            open.pop_back();
            continue;
        }
        // Handles both "<Piece/>" and "<Piece />". After the slash is dropped, trailing spaces are
        // skipped by the attribute loop.
        const bool selfClosing = !tag.empty() && tag.back() == '/';
        if (selfClosing)
            tag.pop_back();

        auto element = std::make_unique<XmlElement>();
        size_t i = 0;
        while (i < tag.size() && !isSpace(tag[i]))
            ++i;
        element->name = tag.substr(0, i);
        if (element->name.empty())
            return false;
        // Each attribute is a key up to '=', with trailing spaces trimmed, then a quoted value.
        // When a key appears twice, the later value replaces the earlier one.
        while (i < tag.size()) {
            while (i < tag.size() && isSpace(tag[i]))
                ++i;
            if (i >= tag.size())
                break;
            const size_t eq = tag.find('=', i);
            if (eq == std::string::npos)
                return false;
            std::string key = tag.substr(i, eq - i);
            while (!key.empty() && isSpace(key.back()))
                key.pop_back();
            size_t q = eq + 1;
            while (q < tag.size() && isSpace(tag[q]))
                ++q;
            if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\''))
                return false;
            // The search looks for the same quote character, so `Name='a "b"'` keeps the double
            // quotes in its value.
            const size_t close = tag.find(tag[q], q + 1);
            if (close == std::string::npos)
                return false;
            element->attributes[key] = tag.substr(q + 1, close - q - 1);
            i = close + 1;
        }
        XmlElement* raw = element.get();
        open.back()->children.push_back(std::move(element));
        // A self-closing element is never pushed, so text after it goes to its parent.
        if (!selfClosing)
            open.push_back(raw);
    }
    // Succeeds only if every opened element was closed. A lone "<A>" returns false.
    return open.size() == 1;
}

// --- Conversion ------------------------------------------------------------------------

std::string numberText(double value)
{
    std::array<char, 64> buffer{};
    // Writes the shortest text that reads back to the same double, independent of locale: 0.1
    // gives "0.1" and 1e300 gives "1e+300".
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

bool readNumbers(const std::string& text, std::vector<double>& values)
{
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        double value = 0.0;
        const char* begin = token.c_str();
        const char* end = begin + token.size();
        // from_chars does not accept a leading '+', so it is stepped over: "+2.5" reads as 2.5.
        // The >> operator never yields an empty token.
        if (*begin == '+')
            ++begin;
        const auto result = std::from_chars(begin, end, value);
        // The whole token must parse, so "1.5x" and "abc" fail. Values from earlier tokens stay in
        // the vector.
        if (result.ec != std::errc() || result.ptr != end)
            return false;
        values.push_back(value);
    }
    return true;
}

bool readIntegers(const std::string& text, std::vector<long long>& values)
{
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        long long value = 0;
        const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
        // Each token must be a whole decimal integer within the range of long long. "3.0" stops at
        // the '.', and an out-of-range value reports an error.
        if (result.ec != std::errc() || result.ptr != token.data() + token.size())
            return false;
        values.push_back(value);
    }
    return true;
}

std::string legacyTypeName(const std::string& vtuType)
{
    static const std::map<std::string, std::string> names = {
        {"Int8", "char"},           {"UInt8", "unsigned_char"}, {"Int16", "short"},
        {"UInt16", "unsigned_short"}, {"Int32", "int"},         {"UInt32", "unsigned_int"},
        {"Int64", "long"},          {"UInt64", "unsigned_long"}, {"Float32", "float"},
        {"Float64", "double"}};
    const auto it = names.find(vtuType);
    // Any type name not in the table is written as double.
    return it == names.end() ? "double" : it->second;
}

// values holds the tuples flattened one after another. The tuple count is values.size() /
// components, and type keeps the VTU type name for the output header.
struct DataArray
{
    std::string name;
    std::string type;
    int components = 1;
    std::vector<double> values;
};

struct Grid
{
    // Holds x, y, z triples of every piece, in piece order.
    std::vector<double> points;
    // Each cell lists indices into the merged points, already shifted by its piece's offset.
    std::vector<std::vector<long long>> cells;
    // Holds one VTU cell type code per entry of cells, in the same order.
    std::vector<long long> types;
    std::vector<DataArray> pointData;
    std::vector<DataArray> cellData;
};

class VtuReader
{
public:
    // Failures are reported by writing into the caller's string, so that string must outlive the
    // reader.
    explicit VtuReader(std::string& problem) : m_problem(problem) {}

    bool read(const XmlElement& document, Grid& grid)
    {
        const XmlElement* file = document.child("VTKFile");
        if (!file || file->attribute("type") != "UnstructuredGrid")
            return fail("not an XML unstructured grid");
        // The whole tree is scanned before any array is read, so one non-ASCII array anywhere
        // refuses the file.
        if (hasNonAsciiArray(*file))
            return fail("binary and appended encodings are not supported; only ASCII-encoded files convert");
        const XmlElement* ug = file->child("UnstructuredGrid");
        if (!ug)
            return fail("no UnstructuredGrid element");
        const std::vector<const XmlElement*> pieces = ug->childrenNamed("Piece");
        if (pieces.empty())
            return fail("no Piece element");
        for (const XmlElement* piece : pieces) {
            // Point and cell data are read only when the file has exactly one piece.
            if (!readPiece(*piece, grid, pieces.size() == 1))
                return false;
        }
        return true;
    }

private:
    // Returns false so callers can write `return fail(...)`.
    bool fail(const std::string& text)
    {
        m_problem = text;
        return false;
    }

    static bool hasNonAsciiArray(const XmlElement& element)
    {
        if (element.name == "AppendedData")
            return true;
        // A DataArray with no format attribute counts as ASCII. An AppendedData element anywhere
        // refuses the file.
        if (element.name == "DataArray" && element.attribute("format", "ascii") != "ascii")
            return true;
        for (const auto& child : element.children) {
            if (hasNonAsciiArray(*child))
                return true;
        }
        return false;
    }

    bool readArray(const XmlElement& array, DataArray& out)
    {
        const std::string format = array.attribute("format", "ascii");
        if (format != "ascii")
            return fail("data array encoding \"" + format + "\" is not supported; only ASCII-encoded files convert");
        out.name = array.attribute("Name");
        out.type = array.attribute("type", "Float64");
        int components = 1;
        const std::string nc = array.attribute("NumberOfComponents", "1");
        // "3" gives 3. Text that does not start with digits, or a count below 1 such as "0" or
        // "-2", fails.
        const auto result = std::from_chars(nc.data(), nc.data() + nc.size(), components);
        if (result.ec != std::errc() || components < 1)
            return fail("bad NumberOfComponents");
        out.components = components;
        if (!readNumbers(array.text, out.values))
            return fail("non-numeric value in data array " + out.name);
        // For example, 7 values with 3 components fail.
        if (out.values.size() % static_cast<size_t>(components) != 0)
            return fail("value count of data array " + out.name + " is not a multiple of its components");
        return true;
    }

    const XmlElement* namedArray(const XmlElement& parent, const std::string& name)
    {
        // Returns the first direct DataArray child whose Name matches exactly.
        for (const XmlElement* array : parent.childrenNamed("DataArray")) {
            if (array->attribute("Name") == name)
                return array;
        }
        return nullptr;
    }

    bool readPiece(const XmlElement& piece, Grid& grid, bool withData)
    {
        // Counts the points merged from earlier pieces. If the first piece had 4 points, the
        // second piece's local index 0 is stored as 4.
        const long long pointOffset = static_cast<long long>(grid.points.size() / 3);
        const XmlElement* points = piece.child("Points");
        // Takes the first DataArray under Points, whatever its Name.
        const XmlElement* pointArray = points ? points->child("DataArray") : nullptr;
        DataArray coordinates;
        if (pointArray) {
            if (!readArray(*pointArray, coordinates))
                return false;
            if (coordinates.components != 3)
                return fail("points must have three components");
        }
        // With no Points element the piece has zero points, so any cell in it fails the index
        // check below.
        const long long pointCount = static_cast<long long>(coordinates.values.size() / 3);

        const XmlElement* cells = piece.child("Cells");
        std::vector<long long> connectivity, offsets, types;
        if (cells) {
            const XmlElement* c = namedArray(*cells, "connectivity");
            const XmlElement* o = namedArray(*cells, "offsets");
            const XmlElement* t = namedArray(*cells, "types");
            if (!c || !o || !t)
                return fail("cells need connectivity, offsets and types");
            // The cell arrays are looked up by Name, so their format is checked here as well.
            for (const XmlElement* a : {c, o, t}) {
                if (a->attribute("format", "ascii") != "ascii")
                    return fail("data array encoding \"" + a->attribute("format")
                                + "\" is not supported; only ASCII-encoded files convert");
            }
            if (!readIntegers(c->text, connectivity) || !readIntegers(o->text, offsets)
                || !readIntegers(t->text, types))
                return fail("non-integer value in the cell arrays");
            // There is one offset and one type per cell. Connectivity bounds are checked per
            // offset below.
            if (offsets.size() != types.size())
                return fail("offsets and types differ in length");
        }

        // Offsets are cumulative end positions. Offsets "3 7" over 7 connectivity entries give
        // cells [0,3) and [3,7). A decreasing offset fails.
        long long previous = 0;
        for (size_t i = 0; i < offsets.size(); ++i) {
            const long long end = offsets[i];
            if (end < previous || end > static_cast<long long>(connectivity.size()))
                return fail("offsets out of order or beyond the connectivity");
            if (types[i] == 42)
                return fail("polyhedron cells cannot be written as legacy VTK");
            std::vector<long long> cell;
            for (long long k = previous; k < end; ++k) {
                const long long index = connectivity[static_cast<size_t>(k)];
                // The index is checked against this piece's own point count, before the shift to a
                // merged index.
                if (index < 0 || index >= pointCount)
                    return fail("cell names a point that does not exist");
                cell.push_back(index + pointOffset);
            }
            grid.cells.push_back(std::move(cell));
            grid.types.push_back(types[i]);
            previous = end;
        }
        grid.points.insert(grid.points.end(), coordinates.values.begin(), coordinates.values.end());

        // Point and cell data are carried for a single piece only.
        if (!withData)
            return true;
        // Sets the number of tuples each data array must have: one per point of the piece for
        // point data, and one per cell of the piece for cell data.
        const struct
        {
            const char* element;
            std::vector<DataArray>* target;
            size_t tuples;
        } sections[] = {{"PointData", &grid.pointData, static_cast<size_t>(pointCount)},
                        {"CellData", &grid.cellData, offsets.size()}};
        for (const auto& section : sections) {
            const XmlElement* data = piece.child(section.element);
            if (!data)
                continue;
            int unnamed = 0;
            for (const XmlElement* array : data->childrenNamed("DataArray")) {
                DataArray values;
                if (!readArray(*array, values))
                    return false;
                // readArray has already made the size a multiple of the components, so this
                // division is exact.
                if (values.values.size() / static_cast<size_t>(values.components) != section.tuples)
                    return fail("data array " + values.name + " does not match the number of tuples");
                // The counter starts again for each section, so the first unnamed point array and
                // the first unnamed cell array are both "array0".
                if (values.name.empty())
                    values.name = "array" + std::to_string(unnamed++);
                // The legacy header separates the name with spaces, so "wall temp" becomes
                // "wall_temp".
                for (char& ch : values.name) {
                    if (isSpace(ch))
                        ch = '_';
                }
                section.target->push_back(std::move(values));
            }
        }
        return true;
    }

    std::string& m_problem;
};

void writeFieldData(std::ostream& out, const char* section, size_t tuples, const std::vector<DataArray>& arrays)
{
    // With no arrays, the section header is left out as well.
    if (arrays.empty())
        return;
    out << section << " " << tuples << "\n";
    out << "FIELD FieldData " << arrays.size() << "\n";
    for (const DataArray& array : arrays) {
        // Writes a header line "name components tuples type". Three Float32 components over 2
        // tuples give "name 3 2 float".
        out << array.name << " " << array.components << " " << array.values.size() / array.components << " "
            << legacyTypeName(array.type) << "\n";
        for (size_t i = 0; i < array.values.size(); ++i)
            out << numberText(array.values[i]) << ((i + 1) % static_cast<size_t>(array.components) == 0 ? "\n" : " ");
    }
}

} // namespace

bool BrelmMeshUtils::convertVTUToVTK(const std::string& inputFile, const std::string& outputFile)
{
    std::ifstream in(inputFile, std::ios::binary);
    if (!in.is_open())
        return false;
    // The whole file is read into memory. Binary mode keeps the bytes unchanged.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    XmlElement document;
    std::string problem;
    Grid grid;
    if (!parseXml(text, document)) {
        problem = "malformed XML";
    } else {
        VtuReader reader(problem);
        // Supplies a message if the reader fails without setting one.
        if (!reader.read(document, grid) && problem.empty())
            problem = "unreadable file";
    }
    if (!problem.empty()) {
        // A parse or conversion failure is reported on standard output. Failures to open either
        // file return false with no message.
        std::cout << "VTU to VTK conversion failed for " << inputFile << ": " << problem << std::endl;
        return false;
    }

    std::ofstream out(outputFile, std::ios::trunc);
    if (!out.is_open())
        return false;
    // The classic locale keeps counts such as 12000 free of digit grouping.
    out.imbue(std::locale::classic());
    out << "# vtk DataFile Version 3.0\n";
    out << "Converted from VTU file\n";
    out << "ASCII\n";
    out << "DATASET UNSTRUCTURED_GRID\n";
    const size_t pointCount = grid.points.size() / 3;
    out << "POINTS " << pointCount << " double\n";
    for (size_t i = 0; i < pointCount; ++i) {
        out << numberText(grid.points[3 * i]) << " " << numberText(grid.points[3 * i + 1]) << " "
            << numberText(grid.points[3 * i + 2]) << "\n";
    }
    // Each cell line holds its count plus its indices, so two triangles give "CELLS 2 8".
    size_t total = 0;
    for (const auto& cell : grid.cells)
        total += cell.size() + 1;
    out << "CELLS " << grid.cells.size() << " " << total << "\n";
    for (const auto& cell : grid.cells) {
        out << cell.size();
        for (long long index : cell)
            out << " " << index;
        out << "\n";
    }
    out << "CELL_TYPES " << grid.types.size() << "\n";
    for (long long type : grid.types)
        out << type << "\n";
    // Uses the merged point count. Data arrays are kept only for a single piece, so their tuple
    // counts match it.
    writeFieldData(out, "POINT_DATA", pointCount, grid.pointData);
    writeFieldData(out, "CELL_DATA", grid.cells.size(), grid.cellData);
    // Closing flushes the stream, and errors in writing show up in fail().
    out.close();
    return !out.fail();
}
