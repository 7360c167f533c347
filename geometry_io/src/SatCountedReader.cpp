// SAT text with counted-string headers: tokens, records, geometry and topology.
#include "SatCountedReader.h"

#include "SatFaceBoundary.h"
#include "SatFailureText.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Precision.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ovra::sat {

namespace {

// Marks the end of the model data. readRecords stops at it and notes that it was seen, and
// readCountedSat warns when neither this marker nor the history marker appears.
const char* const kEndMarker = "End-of-ACIS-data";
// Writers that keep history put it after the model, behind this marker.
const char* const kHistoryMarker = "Begin-of-ACIS-History-Data";

// One whitespace-separated field of a record.
struct Token
{
    // Ref holds a "$N" reference. Number holds any token that parses wholly as a finite double.
    // Text holds a counted "@N" string. Word holds everything else, including the "#" that closes
    // a record.
    enum Kind { Ref, Number, Word, Text };
    Kind kind = Word;
    // Set only for Ref. The value -1 is the null reference, and any negative value ends the chains
    // that BodyBuilder walks.
    int ref = -1;
    double number = 0.0;
    // Holds the word or the counted string. For a Number it keeps the spelling too, which
    // readRecords needs to check a "-N" record number.
    std::string text;
};

// One entity: its name and its fields up to, but not including, the closing "#".
struct Record
{
    std::string type;
    std::vector<Token> fields; // after the attribute pointer and the history index
};

// Refused: the message names the record that stops the build.
struct Refusal
{
    std::string message;
};

// Builds messages such as "Refused face record $12: it has no loop". The type names the record
// being blamed, which need not be the record being read.
[[noreturn]] void refuse(const std::string& type, int index, const std::string& reason)
{
    throw Refusal{"Refused " + type + " record $" + std::to_string(index) + ": " + reason};
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// std::from_chars rejects a leading plus, so one is skipped first. The whole token must be used
// and the value must be finite, so "1.5x", "inf" and "nan" fail and stay words.
bool parseNumber(const std::string& text, double& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last && std::isfinite(value);
}

// Takes no plus sign and needs at least one digit, so "$" or "@" alone fails and the token stays a
// word.
bool parseInt(const char* first, const char* last, int& value)
{
    const auto result = std::from_chars(first, last, value);
    return result.ec == std::errc() && result.ptr == last && first != last;
}

// Splits text into tokens; "@N" takes the next N characters after one blank as one text token.
class Tokenizer
{
public:
    // Only a reference to the text is kept, so the text must outlive the tokenizer.
    explicit Tokenizer(const std::string& text) : m_text(text) {}

    // False at the end of the text; throws Refusal on a counted string cut short.
    bool next(Token& token)
    {
        while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
            ++m_pos;
        if (m_pos >= m_text.size())
            return false;
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && !isSpace(m_text[m_pos]))
            ++m_pos;
        const std::string word = m_text.substr(start, m_pos - start);
        token = Token();
        int count = 0;
        // Example: "@5 hello world" gives the text "hello" and leaves the position on the blank
        // before "world". The counted characters may hold blanks or "#"; they are never split and
        // never end a record.
        if (word.size() > 1 && word[0] == '@' && parseInt(word.data() + 1, word.data() + word.size(), count)) {
            // The character at m_pos ended the word, so it is the one blank. The check keeps the
            // count characters after it inside the text and also refuses a negative count.
            if (count < 0 || m_pos >= m_text.size() || m_text.size() - m_pos - 1 < static_cast<std::size_t>(count))
                throw Refusal{"Invalid SAT data: a counted string runs past the end of the file"};
            token.kind = Token::Text;
            token.text = m_text.substr(m_pos + 1, static_cast<std::size_t>(count));
            m_pos += 1 + static_cast<std::size_t>(count);
            return true;
        }
        // "$-1" becomes the reference -1. A "$" followed by anything but an integer stays a word.
        if (word.size() > 1 && word[0] == '$' && parseInt(word.data() + 1, word.data() + word.size(), count)) {
            token.kind = Token::Ref;
            token.ref = count;
            return true;
        }
        // Words that only begin like numbers, such as "1e", fail here and fall through to Word.
        if (parseNumber(word, token.number)) {
            token.kind = Token::Number;
            token.text = word;
            return true;
        }
        token.kind = Token::Word;
        token.text = word;
        return true;
    }

private:
    const std::string& m_text;
    std::size_t m_pos = 0;
};

// The next line that is neither blank nor a comment, trimmed; false at the end of the stream.
bool significantLine(std::istream& in, std::string& line)
{
    // Each line is trimmed before the test, so indented comments and lines of only blanks are
    // skipped too.
    while (std::getline(in, line)) {
        SatLineReader::trim(line);
        if (!line.empty() && line[0] != '#')
            return true;
    }
    return false;
}

// Reads the three header lines in order: version, product info and units. Each failure throws a
// Refusal that names the line.
void readHeader(std::istream& in, SatHeader& header)
{
    std::string line;
    if (!significantLine(in, line) || !SatLineReader::parseVersionLine(line, header.version))
        throw Refusal{"Invalid SAT file header: Failed to parse version line"};
    if (!significantLine(in, line))
        throw Refusal{"Invalid SAT file header: Failed to parse product info line"};
    header.productLine = line;
    {
        // The product line must be exactly three counted strings. Any other token, or a counted
        // string that runs off the line, is caught below and becomes the same product-line
        // refusal.
        Tokenizer tokens(line);
        Token token;
        int strings = 0;
        try {
            while (tokens.next(token)) {
                if (token.kind != Token::Text)
                    throw Refusal{};
                // Only a string beginning "ACIS " sets acisVersion, from the first word after that
                // prefix. If no string matches, the field keeps whatever value it had.
                if (token.text.rfind("ACIS ", 0) == 0) {
                    std::istringstream words(token.text.substr(5));
                    words >> header.acisVersion;
                }
                ++strings;
            }
        } catch (const Refusal&) {
            strings = 0;
        }
        if (strings != 3)
            throw Refusal{"Invalid SAT file header: Failed to parse product info line"};
    }
    if (!significantLine(in, line) || !SatLineReader::parseUnitsLine(line, header))
        throw Refusal{"Invalid SAT file header: Failed to parse units line"};
}

// The records of the data section in file order; index i is record $i.
std::vector<Record> readRecords(std::istream& in, bool withHistory, bool& endMarkerSeen)
{
    // The rest of the stream is read at once into a local string. That string outlives the
    // tokenizer, and it lets counted strings cross line ends.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Tokenizer tokens(text);
    std::vector<Record> records;
    endMarkerSeen = false;
    Token token;
    while (tokens.next(token)) {
        // Only a bare word matches. The same characters inside a counted string are Text and do
        // not stop the read.
        if (token.kind == Token::Word && (token.text == kEndMarker || token.text == kHistoryMarker)) {
            endMarkerSeen = true;
            break;
        }
        // A record may carry its own number ("-12 face ..."); it must be the record's place.
        if (token.kind == Token::Number && token.text.size() > 1 && token.text[0] == '-') {
            int number = 0;
            if (!parseInt(token.text.data() + 1, token.text.data() + token.text.size(), number)
                || number != static_cast<int>(records.size()))
                throw Refusal{"Invalid SAT data: record number " + token.text + " out of sequence at record $"
                              + std::to_string(records.size())};
            if (!tokens.next(token))
                break;
        }
        if (token.kind != Token::Word)
            throw Refusal{"Invalid SAT data: record $" + std::to_string(records.size())
                          + " does not begin with an entity name"};
        Record record;
        record.type = token.text;
        bool ended = false;
        while (tokens.next(token)) {
            if (token.kind == Token::Word && token.text == "#") {
                ended = true;
                break;
            }
            record.fields.push_back(std::move(token));
        }
        if (!ended)
            throw Refusal{"Invalid SAT data: " + record.type + " record $" + std::to_string(records.size())
                          + " is cut short"};
        // The attribute pointer, then (from version 7 on) the history index.
        if (!record.fields.empty() && record.fields.front().kind == Token::Ref)
            record.fields.erase(record.fields.begin());
        // Only a Number right after the attribute pointer is dropped, and only when the header's
        // version is 700 or more. The attribute pointer itself is dropped whenever the first field
        // is a reference.
        if (withHistory && !record.fields.empty() && record.fields.front().kind == Token::Number)
            record.fields.erase(record.fields.begin());
        records.push_back(std::move(record));
    }
    return records;
}

// The references of a record, the numbers and the words in their own order.
struct Fields
{
    // Every reference of the record in field order, whatever lies between them.
    std::vector<int> refs;
    // These point into the Record's fields, so the Record must outlive the Fields.
    std::vector<const Token*> rest; // numbers, words and texts after the references
};

// Topology records start with their references; version-7 writers put one more (always $-1)
// in front of them, dropped here when the record has one more than its kind needs.
Fields splitFields(const Record& record, std::size_t refsNeeded)
{
    Fields fields;
    for (const Token& token : record.fields) {
        if (token.kind == Token::Ref)
            fields.refs.push_back(token.ref);
        else
            fields.rest.push_back(&token);
    }
    // Example: a face needs 5 references. With 6 the first is dropped; with 5 or fewer nothing is
    // dropped, and callers refuse a list that is still too short.
    if (fields.refs.size() == refsNeeded + 1)
        fields.refs.erase(fields.refs.begin());
    return fields;
}

// Reads the numbers and words of a geometry record in order.
class Cursor
{
public:
    // Only leading references are skipped, so reading starts at the first number or word. A
    // reference later in the record makes number() refuse.
    Cursor(const Record& record, int index) : m_record(record), m_index(index)
    {
        while (m_pos < record.fields.size() && record.fields[m_pos].kind == Token::Ref)
            ++m_pos;
    }

    // Takes the next field, which must be a Number, and moves past it. Anything else, or the end
    // of the record, refuses the record.
    double number()
    {
        if (m_pos >= m_record.fields.size() || m_record.fields[m_pos].kind != Token::Number)
            refuse(m_record.type, m_index, "a number is missing");
        return m_record.fields[m_pos++].number;
    }

    // The three reads are separate statements so x, y and z come in file order. Within one call's
    // argument list the order of evaluation would be unspecified.
    gp_XYZ triple()
    {
        const double x = number();
        const double y = number();
        return gp_XYZ(x, y, number());
    }

    // A parameter range: two bounds, each "I" (infinite) or "F" and a number.
    void skipRange()
    {
        // Example: "F 0 I" reads the number 0 and then moves past the second bound. The bounds are
        // only stepped over and never used.
        for (int bound = 0; bound < 2; ++bound) {
            if (m_pos < m_record.fields.size() && m_record.fields[m_pos].kind == Token::Word
                && m_record.fields[m_pos].text == "F") {
                ++m_pos;
                number();
            } else if (m_pos < m_record.fields.size() && m_record.fields[m_pos].kind == Token::Word
                       && m_record.fields[m_pos].text == "I") {
                ++m_pos;
            } else {
                refuse(m_record.type, m_index, "a parameter range is malformed");
            }
        }
    }

    // Lets an optional trailing number, such as a transform's scale, be read only when it is
    // present.
    bool atNumber() const
    {
        return m_pos < m_record.fields.size() && m_record.fields[m_pos].kind == Token::Number;
    }

private:
    const Record& m_record;
    int m_index;
    std::size_t m_pos = 0;
};

// A zero vector is refused here so gp_Dir never sees one. Any other length is normalised by
// gp_Dir.
gp_Dir direction(const gp_XYZ& xyz, const Record& record, int index)
{
    if (xyz.Modulus() <= gp::Resolution())
        refuse(record.type, index, "a direction is zero");
    return gp_Dir(xyz);
}

// Axes on the main direction whose X direction follows reference where it can.
gp_Ax3 axes(const gp_XYZ& origin, const gp_Dir& main, const gp_XYZ& reference)
{
    // With no usable reference, gp_Ax3 chooses the X direction itself, so the surface's parameter
    // origin is then not taken from the file.
    if (reference.Modulus() <= gp::Resolution() || main.IsParallel(gp_Dir(reference), Precision::Angular()))
        return gp_Ax3(gp_Pnt(origin), main);
    return gp_Ax3(gp_Pnt(origin), main, gp_Dir(reference));
}

bool isType(const Record& record, const char* name)
{
    return record.type == name;
}

// Builds one body by following references from the body down through lumps, shells, faces, loops,
// coedges and edges to vertices. Vertices and edges are cached by record index, so faces that name
// the same records share one shape. Every error throws a Refusal naming a record.
class BodyBuilder
{
public:
    // The records are held by reference and must outlive the builder. The tolerance goes to every
    // vertex and face the builder makes.
    BodyBuilder(const std::vector<Record>& records, double tolerance) : m_records(records), m_tolerance(tolerance) {}

    // The body's first reference starts the lump chain, and its third names an optional transform.
    // One lump is returned as itself, several as a compound, and the result is checked before it
    // is returned.
    TopoDS_Shape body(int index)
    {
        const Record& record = at(index, "body", "body", index);
        const Fields fields = splitFields(record, 3);
        if (fields.refs.size() < 3)
            refuse("body", index, "its references are missing");
        TopoDS_Compound solids;
        m_builder.MakeCompound(solids);
        int count = 0;
        std::unordered_set<int> seen;
        // Each lump's first reference is the next lump, and a negative one ends the chain. The
        // seen set refuses a chain that loops back, so the walk always ends.
        for (int lump = fields.refs[0]; lump >= 0; lump = next(lump, "lump", 3)) {
            if (!seen.insert(lump).second)
                refuse("body", index, "its lumps run in a circle");
            at(lump, "lump", "body", index);
            m_builder.Add(solids, this->lump(lump));
            ++count;
        }
        if (count == 0)
            refuse("body", index, "it has no lump");
        TopoDS_Shape shape = solids;
        // A single lump is taken out of the compound, so a one-solid body comes back as that
        // solid.
        if (count == 1) {
            TopoDS_Iterator only(solids);
            shape = only.Value();
        }
        // The transform is applied to the whole body after all its lumps are built.
        if (fields.refs[2] >= 0) {
            at(fields.refs[2], "transform", "body", index);
            shape = transformed(shape, fields.refs[2]);
        }
        check(shape, index);
        return shape;
    }

private:
    // Checks that the index lies inside the records and, unless wanted is null, that the record
    // has that type. The refusal blames the owner, the record that made the reference.
    const Record& at(int index, const char* wanted, const char* ownerType, int owner) const
    {
        if (index < 0 || static_cast<std::size_t>(index) >= m_records.size())
            refuse(ownerType, owner, "record $" + std::to_string(index) + " does not exist");
        const Record& record = m_records[static_cast<std::size_t>(index)];
        if (wanted != nullptr && record.type != wanted)
            refuse(ownerType, owner,
                   "record $" + std::to_string(index) + " is a " + record.type + ", not a " + wanted);
        return record;
    }

    // The next record in a chain of records of one kind (lumps, shells, faces, loops).
    int next(int index, const char* type, std::size_t refsNeeded)
    {
        // Uses at(0), so a record with no references throws std::out_of_range. readCountedSat
        // reports that as a missing reference.
        return splitFields(at(index, type, type, index), refsNeeded).refs.at(0);
    }

    TopoDS_Shape lump(int index)
    {
        // A lump's first reference is the next lump, and its second is its first shell.
        const Fields fields = splitFields(at(index, "lump", "lump", index), 3);
        if (fields.refs.size() < 3)
            refuse("lump", index, "its references are missing");
        std::vector<TopoDS_Shell> shells;
        std::unordered_set<int> seen;
        for (int shell = fields.refs[1]; shell >= 0; shell = next(shell, "shell", 5)) {
            if (!seen.insert(shell).second)
                refuse("lump", index, "its shells run in a circle");
            at(shell, "shell", "lump", index);
            // Edges that the curves on a curved face replaced are replaced in the faces
            // around them too.
            shells.push_back(TopoDS::Shell(m_context->Apply(this->shell(shell))));
        }
        if (shells.empty())
            refuse("lump", index, "it has no shell");
        // Any open shell means no solid is made: one open shell is returned alone, several as a
        // compound of shells.
        const bool closed = std::all_of(shells.begin(), shells.end(), [](const TopoDS_Shell& shell) {
            return BRep_Tool::IsClosed(shell);
        });
        if (!closed) {
            if (shells.size() == 1)
                return shells.front();
            TopoDS_Compound open;
            m_builder.MakeCompound(open);
            for (const TopoDS_Shell& shell : shells)
                m_builder.Add(open, shell);
            return open;
        }
        TopoDS_Solid solid;
        m_builder.MakeSolid(solid);
        for (TopoDS_Shell& shell : shells) {
            // BRep_Tool::IsClosed judged closure from the shell's edges; this sets the shape's own
            // closed flag to match before the shell goes into the solid.
            shell.Closed(Standard_True);
            m_builder.Add(solid, shell);
        }
        // The outer shell's faces point outwards, the voids' inwards.
        BRepLib::OrientClosedSolid(solid);
        return solid;
    }

    TopoDS_Shell shell(int index)
    {
        // A shell's second reference is a subshell, which is refused, and its third is its first
        // face.
        const Fields fields = splitFields(at(index, "shell", "shell", index), 5);
        if (fields.refs.size() < 5)
            refuse("shell", index, "its references are missing");
        if (fields.refs[1] >= 0)
            refuse("shell", index, "subshells are not read");
        TopoDS_Shell shell;
        m_builder.MakeShell(shell);
        int faces = 0;
        std::unordered_set<int> seen;
        for (int face = fields.refs[2]; face >= 0; face = next(face, "face", 5)) {
            if (!seen.insert(face).second)
                refuse("shell", index, "its faces run in a circle");
            at(face, "face", "shell", index);
            m_builder.Add(shell, this->face(face));
            ++faces;
        }
        if (faces == 0)
            refuse("shell", index, "it has no face");
        return shell;
    }

    TopoDS_Face face(int index)
    {
        const Record& record = at(index, "face", "face", index);
        // Of a face's references, the first is the next face, the second its first loop and the
        // fifth its surface.
        const Fields fields = splitFields(record, 5);
        if (fields.refs.size() < 5)
            refuse("face", index, "its references are missing");
        bool reversed = false;
        // The sense is read only from the first non-reference field. When that field is not a
        // word, the face is taken as forward.
        if (!fields.rest.empty() && fields.rest.front()->kind == Token::Word) {
            const std::string& sense = fields.rest.front()->text;
            if (sense == "reversed")
                reversed = true;
            else if (sense != "forward")
                refuse("face", index, "its sense \"" + sense + "\" is neither forward nor reversed");
        }
        bool isPlane = false;
        bool closedSurface = false;
        // The surface is read before any loop, so an unreadable surface is refused before its
        // edges are built.
        const Handle(Geom_Surface) surface = this->surface(fields.refs[4], index, isPlane, closedSurface);

        std::vector<TopoDS_Wire> wires;
        std::unordered_set<int> seen;
        // Each loop's first reference is the next loop of the face.
        for (int loop = fields.refs[1]; loop >= 0; loop = next(loop, "loop", 3)) {
            if (!seen.insert(loop).second)
                refuse("face", index, "its loops run in a circle");
            at(loop, "loop", "face", index);
            wires.push_back(this->loop(loop, index));
        }

        TopoDS_Face face;
        if (wires.empty()) {
            // A sphere or a torus is bounded by itself; any other surface needs a loop.
            if (!closedSurface)
                refuse("face", index, "it has no loop");
            // With no loop the face covers the surface's own parameter bounds.
            BRepBuilderAPI_MakeFace whole(surface, Precision::Confusion());
            if (!whole.IsDone())
                refuse("face", index, "its surface gives no face");
            face = whole.Face();
        } else {
            // A loop runs with the face's material on its left seen from the face's normal;
            // the face is built forward on the surface, so on a reversed face the loops turn.
            m_builder.MakeFace(face, surface, m_tolerance);
            for (const TopoDS_Wire& wire : wires)
                m_builder.Add(face, reversed ? TopoDS::Wire(wire.Reversed()) : wire);
            // Only curved faces go through curvesOnSurface. The edges it replaces are recorded in
            // m_context, which lump then applies to the whole shell.
            if (!isPlane)
                face = curvesOnSurface(face, index);
        }
        // The wires were turned above; flipping the face itself brings its normal back to the
        // file's sense.
        if (reversed)
            face.Reverse();
        // Kept with the record index so that check can name the face record when the body is
        // invalid.
        m_faces.emplace_back(face, index);
        return face;
    }

    // Returns the face from layEdgeCurvesOnSurface, which shares m_context with this builder. A
    // null result refuses the face.
    TopoDS_Face curvesOnSurface(const TopoDS_Face& face, int index)
    {
        const TopoDS_Face fixed = layEdgeCurvesOnSurface(face, m_tolerance, m_context);
        if (fixed.IsNull())
            refuse("face", index, "the curves of its edges cannot be laid on its surface");
        return fixed;
    }

    // Reads the surface record for a face. isPlane tells face to skip laying curves, and
    // closedSurface tells it that a face with no loop is allowed. Unhandled types reach the final
    // refusal, which names the face.
    Handle(Geom_Surface) surface(int index, int face, bool& isPlane, bool& closedSurface)
    {
        // Any record type is accepted here. The type is tested below, and an unknown one falls
        // through to the refusal at the end.
        const Record& record = at(index, nullptr, "face", face);
        Cursor read(record, index);
        isPlane = false;
        closedSurface = false;
        // A Standard_Failure thrown while building the geometry becomes a refusal of the surface
        // record.
        try {
            if (isType(record, "plane-surface")) {
                // Read in order: origin, normal, then the u direction used as the plane's X axis.
                const gp_XYZ origin = read.triple();
                const gp_Dir normal = direction(read.triple(), record, index);
                const gp_XYZ u = read.triple();
                isPlane = true;
                return new Geom_Plane(axes(origin, normal, u));
            }
            if (isType(record, "cone-surface")) {
                const gp_XYZ centre = read.triple();
                const gp_Dir normal = direction(read.triple(), record, index);
                const gp_XYZ major = read.triple();
                // The ratio of the two section axes. Only 1 or -1, a round section, is accepted
                // below.
                const double ratio = read.number();
                read.skipRange();
                const double sine = read.number();
                const double cosine = read.number();
                const double radius = major.Modulus();
                if (radius <= Precision::Confusion() || std::abs(std::abs(ratio) - 1.0) > 1e-9)
                    refuse(record.type, index, "only cylinders and cones of round section are read");
                const gp_Ax3 position = axes(centre, normal, major);
                Handle(Geom_Surface) surface;
                // Example: sine 0.5 and cosine 0.866 give atan(0.577) ≈ 0.5236 rad, a 30 degree
                // half angle. A sine of 0 gives a cylinder whatever the cosine. The cosine's sign
                // is set aside here and handled by the reversal below.
                if (std::abs(sine) <= 1e-12) {
                    surface = new Geom_CylindricalSurface(position, radius);
                } else {
                    const double angle = std::atan(sine / std::abs(cosine));
                    // As the cosine nears zero the half angle nears a right angle, so such a cone
                    // is refused here, before the conical surface is built.
                    if (std::abs(angle) >= M_PI / 2 - Precision::Angular())
                        refuse(record.type, index, "the cone is flat");
                    surface = new Geom_ConicalSurface(position, angle, radius);
                }
                // A negative cosine turns the normal towards the axis: the surface runs the
                // other way round.
                return cosine < 0.0 ? surface->UReversed() : surface;
            }
            if (isType(record, "sphere-surface")) {
                // Read in the file's order: centre, radius, u direction, then the pole.
                const gp_XYZ centre = read.triple();
                const double radius = read.number();
                const gp_XYZ u = read.triple();
                const gp_Dir pole = direction(read.triple(), record, index);
                // A negative radius keeps its size; its sign reverses the surface below.
                if (std::abs(radius) <= Precision::Confusion())
                    refuse(record.type, index, "the radius is zero");
                closedSurface = true;
                Handle(Geom_Surface) surface = new Geom_SphericalSurface(axes(centre, pole, u), std::abs(radius));
                return radius < 0.0 ? surface->UReversed() : surface;
            }
            if (isType(record, "torus-surface")) {
                const gp_XYZ centre = read.triple();
                const gp_Dir normal = direction(read.triple(), record, index);
                const double major = read.number();
                const double minor = read.number();
                const gp_XYZ u = read.triple();
                // Example: major 5 with minor 2 passes. A minor of 5 or 6 leaves no hole and is
                // refused. A minor of -2 gives radius 2 with the surface reversed.
                if (major <= Precision::Confusion() || std::abs(minor) <= Precision::Confusion()
                    || std::abs(minor) >= major)
                    refuse(record.type, index, "only tori with a hole are read");
                closedSurface = true;
                Handle(Geom_Surface) surface = new Geom_ToroidalSurface(axes(centre, normal, u), major, std::abs(minor));
                return minor < 0.0 ? surface->UReversed() : surface;
            }
        } catch (const Standard_Failure& failure) {
            refuse(record.type, index, failureText(failure));
        }
        refuse("face", face, "its surface, " + record.type + " record $" + std::to_string(index) + ", is not read");
    }

    // Reads the curve record for an edge. Only straight lines and ellipses, circles included, are
    // built; any other type is refused, naming the edge.
    Handle(Geom_Curve) curve(int index, int edge)
    {
        const Record& record = at(index, nullptr, "edge", edge);
        Cursor read(record, index);
        try {
            if (isType(record, "straight-curve")) {
                // A root point followed by the line's direction.
                const gp_XYZ root = read.triple();
                return new Geom_Line(gp_Pnt(root), direction(read.triple(), record, index));
            }
            if (isType(record, "ellipse-curve")) {
                const gp_XYZ centre = read.triple();
                const gp_Dir normal = direction(read.triple(), record, index);
                const gp_XYZ major = read.triple();
                const double ratio = read.number();
                // The radius is the length of the major-axis vector, and the ratio gives the other
                // semi-axis.
                const double radius = major.Modulus();
                if (radius <= Precision::Confusion() || ratio <= 0.0)
                    refuse(record.type, index, "the ellipse is degenerate");
                const gp_Ax3 position = axes(centre, normal, major);
                // Example: a major-axis length of 2 with ratio 0.5 gives radii 2 and 1 on the
                // file's axes. Ratio 1.5 gives radii 3 and 2 on axes turned a quarter, because
                // Geom_Ellipse takes the larger radius first.
                if (std::abs(ratio - 1.0) <= 1e-12)
                    return new Geom_Circle(position.Ax2(), radius);
                if (ratio < 1.0)
                    return new Geom_Ellipse(position.Ax2(), radius, ratio * radius);
                // The minor axis of the file is the longer one: the ellipse turns a quarter.
                gp_Ax2 turned(position.Location(), position.Direction(), position.YDirection());
                return new Geom_Ellipse(turned, ratio * radius, radius);
            }
        } catch (const Standard_Failure& failure) {
            refuse(record.type, index, failureText(failure));
        }
        refuse("edge", edge, "its curve, " + record.type + " record $" + std::to_string(index) + ", is not read");
    }

    // Cached so every edge that names a vertex record gets the same TopoDS_Vertex. The IsSame
    // tests in edge and loop rely on that sharing.
    TopoDS_Vertex vertex(int index, int edge)
    {
        const auto found = m_vertices.find(index);
        if (found != m_vertices.end())
            return found->second;
        const Fields fields = splitFields(at(index, "vertex", "edge", edge), 2);
        if (fields.refs.size() < 2)
            refuse("vertex", index, "its references are missing");
        // A vertex's second reference is its point, whose three numbers give the position.
        const Record& point = at(fields.refs[1], "point", "vertex", index);
        Cursor read(point, fields.refs[1]);
        TopoDS_Vertex vertex;
        m_builder.MakeVertex(vertex, gp_Pnt(read.triple()), m_tolerance);
        m_vertices.emplace(index, vertex);
        return vertex;
    }

    // The parameter of the point on the curve; refused when the point is off the curve.
    double parameterOn(const Handle(Geom_Curve)& curve, const TopoDS_Vertex& vertex, int edge, int vertexIndex)
    {
        // Example: with a tolerance of 1e-6, a vertex up to 1e-5 from the curve is accepted, and
        // the parameter of the nearest projection is used.
        const gp_Pnt point = BRep_Tool::Pnt(vertex);
        GeomAPI_ProjectPointOnCurve projection(point, curve);
        if (projection.NbPoints() == 0 || projection.LowerDistance() > m_tolerance * 10.0)
            refuse("edge", edge, "vertex $" + std::to_string(vertexIndex) + " is not on its curve");
        return projection.LowerDistanceParameter();
    }

    // Each edge once, running from its start vertex to its end vertex: along the curve when
    // its sense is forward, against it when reversed.
    TopoDS_Edge edge(int index)
    {
        // Cached so two coedges on one edge share one edge shape. loop reverses its own copy when
        // its coedge is reversed, and the cached edge stays as built.
        const auto found = m_edges.find(index);
        if (found != m_edges.end())
            return found->second;
        const Record& record = at(index, "edge", "edge", index);
        const Fields fields = splitFields(record, 4);
        if (fields.refs.size() < 4)
            refuse("edge", index, "its references are missing");
        bool reversed = false;
        // The first "forward" or "reversed" word among the non-reference fields sets the sense.
        // With neither word, the edge is forward.
        for (const Token* token : fields.rest) {
            if (token->kind == Token::Word && (token->text == "forward" || token->text == "reversed")) {
                reversed = token->text == "reversed";
                break;
            }
        }
        const int startIndex = fields.refs[0];
        const int endIndex = fields.refs[1];
        const TopoDS_Vertex start = vertex(startIndex, index);
        const TopoDS_Vertex end = vertex(endIndex, index);
        const Handle(Geom_Curve) curve = this->curve(fields.refs[3], index);

        // Along the curve, first to last.
        const TopoDS_Vertex& first = reversed ? end : start;
        const TopoDS_Vertex& last = reversed ? start : end;
        double p1 = parameterOn(curve, first, index, reversed ? endIndex : startIndex);
        double p2 = parameterOn(curve, last, index, reversed ? startIndex : endIndex);
        // Example on a circle of period 2π: p1 5.0 and p2 1.0 move p2 to about 7.283, which lies
        // just after p1 and no more than one period beyond it.
        if (curve->IsPeriodic()) {
            const double period = curve->Period();
            // A closed edge with one vertex runs once round the whole period.
            if (first.IsSame(last)) {
                p2 = p1 + period;
            } else {
                while (p2 <= p1 + Precision::PConfusion())
                    p2 += period;
                while (p2 > p1 + period)
                    p2 -= period;
            }
        } else if (first.IsSame(last) || p2 <= p1 + Precision::PConfusion()) {
            // On a line the parameters must rise from the first vertex to the last, and a line
            // cannot close on a single vertex.
            refuse("edge", index, "its vertices do not follow its curve's direction and sense");
        }
        // Built along the curve from first at p1 to last at p2. A reversed edge is then turned so
        // it runs from its start vertex to its end vertex.
        BRepBuilderAPI_MakeEdge maker(curve, first, last, p1, p2);
        if (!maker.IsDone())
            refuse("edge", index, "no edge runs between its vertices on its curve");
        TopoDS_Edge edge = maker.Edge();
        if (reversed)
            edge.Reverse();
        m_edges.emplace(index, edge);
        return edge;
    }

    // The coedges of a loop in their order, each its edge in the coedge's sense; every coedge
    // must begin where the one before it ends and the last must end where the first begins.
    TopoDS_Wire loop(int index, int face)
    {
        // A loop's second reference is its first coedge. Each coedge's first reference is the next
        // coedge in the loop.
        const Fields fields = splitFields(at(index, "loop", "face", face), 3);
        if (fields.refs.size() < 3)
            refuse("loop", index, "its references are missing");
        const int firstCoedge = fields.refs[1];
        if (firstCoedge < 0)
            refuse("loop", index, "it has no coedge");
        TopoDS_Wire wire;
        m_builder.MakeWire(wire);
        std::unordered_set<int> seen;
        TopoDS_Vertex wireStart;
        TopoDS_Vertex previousEnd;
        int coedge = firstCoedge;
        do {
            if (!seen.insert(coedge).second)
                refuse("loop", index, "coedge $" + std::to_string(coedge) + " comes round twice");
            const Record& record = at(coedge, "coedge", "loop", index);
            // Of a coedge's references, the first is the next coedge, the fourth its edge and the
            // fifth, when present, the loop that owns it.
            const Fields coedgeFields = splitFields(record, 6);
            if (coedgeFields.refs.size() < 4)
                refuse("coedge", coedge, "its references are missing");
            bool reversed = false;
            if (!coedgeFields.rest.empty() && coedgeFields.rest.front()->kind == Token::Word)
                reversed = coedgeFields.rest.front()->text == "reversed";
            // The owner is compared only when a fifth reference is present.
            if (coedgeFields.refs.size() >= 5 && coedgeFields.refs[4] != index)
                refuse("coedge", coedge, "it belongs to loop $" + std::to_string(coedgeFields.refs[4]) + ", not to loop $"
                                             + std::to_string(index));
            at(coedgeFields.refs[3], "edge", "coedge", coedge);
            TopoDS_Edge edge = this->edge(coedgeFields.refs[3]);
            if (reversed)
                edge.Reverse();
            // These take the edge's orientation into account, so after a reversal begin is the
            // last vertex along its curve.
            const TopoDS_Vertex begin = TopExp::FirstVertex(edge, Standard_True);
            const TopoDS_Vertex finish = TopExp::LastVertex(edge, Standard_True);
            // The first coedge fixes where the wire must close. Each later coedge must start at
            // the vertex where the one before it ended.
            if (wireStart.IsNull())
                wireStart = begin;
            else if (!begin.IsSame(previousEnd))
                refuse("loop", index, "coedge $" + std::to_string(coedge) + " does not begin where the coedge before it ends");
            previousEnd = finish;
            m_builder.Add(wire, edge);
            // The do-while ends only when the chain returns to the first coedge. A cycle that
            // skips the first is caught by the seen set.
            coedge = coedgeFields.refs[0];
            if (coedge < 0)
                refuse("loop", index, "its coedges do not come round to the first");
        } while (coedge != firstCoedge);
        if (!previousEnd.IsSame(wireStart))
            refuse("loop", index, "its last coedge does not end where its first begins");
        wire.Closed(Standard_True);
        return wire;
    }

    // A rotation (or reflection), a uniform scale and a translation; a shear is refused.
    TopoDS_Shape transformed(const TopoDS_Shape& shape, int index)
    {
        // Reads twelve numbers, three rows of the rotation and then the translation, followed by
        // an optional scale.
        const Record& record = at(index, "transform", "transform", index);
        Cursor read(record, index);
        double m[12];
        for (double& value : m)
            value = read.number();
        // When the scale is absent, it is taken as 1.
        const double scale = read.atNumber() ? read.number() : 1.0;
        // The whole record is scanned, so a "shear" word anywhere after the numbers refuses it.
        for (const Token& token : record.fields)
            if (token.kind == Token::Word && token.text == "shear")
                refuse("transform", index, "a shear is not read");
        // Example: a first file row of (0 1 0) maps X to Y; it becomes the first column, so
        // SetValues gets 0 as its first entry and 1 as the first entry of its second row.
        gp_Trsf trsf;
        try {
            // The file's rows are the images of the axes: the matrix of the column form is
            // their transpose. The scale applies to the whole map.
            trsf.SetValues(m[0] * scale, m[3] * scale, m[6] * scale, m[9] * scale,
                           m[1] * scale, m[4] * scale, m[7] * scale, m[10] * scale,
                           m[2] * scale, m[5] * scale, m[8] * scale, m[11] * scale);
        } catch (const Standard_Failure& failure) {
            // A failure thrown by SetValues becomes a refusal of the transform record.
            refuse("transform", index, std::string("not a rotation and a scale: ") + failureText(failure));
        }
        // An identity transform returns the body as it is.
        if (trsf.Form() == gp_Identity)
            return shape;
        // Standard_True asks BRepBuilderAPI_Transform for a copy of the shape.
        BRepBuilderAPI_Transform apply(shape, trsf, Standard_True);
        if (!apply.IsDone())
            refuse("transform", index, "the body cannot be moved by it");
        return apply.Shape();
    }

    // Looks at single faces only when the whole shape fails. Each face has m_context's
    // replacements applied, so the refusal names the first invalid face record in build order. If
    // every face passes, the body is blamed.
    void check(const TopoDS_Shape& shape, int body)
    {
        BRepCheck_Analyzer analyzer(shape);
        if (analyzer.IsValid())
            return;
        for (const auto& [face, index] : m_faces) {
            if (!BRepCheck_Analyzer(m_context->Apply(face)).IsValid())
                refuse("face", index, "the face built from it is not valid");
        }
        refuse("body", body, "the shape built from it is not valid");
    }

    const std::vector<Record>& m_records;
    double m_tolerance;
    BRep_Builder m_builder;
    // Vertices by record index, shared by every edge that names them.
    std::unordered_map<int, TopoDS_Vertex> m_vertices;
    // Edges by record index, in the orientation they were built with.
    std::unordered_map<int, TopoDS_Edge> m_edges;
    // Every face built, with its record index, in build order; only check reads them.
    std::vector<std::pair<TopoDS_Face, int>> m_faces;
    // Shared by curvesOnSurface, lump and check, so edge replacements made on one face reach the
    // faces around it.
    Handle(ShapeBuild_ReShape) m_context = new ShapeBuild_ReShape;
};

} // namespace

// Reads the first two significant lines and reports whether the second, the product line, starts
// with "@". It then clears the stream state and seeks to the start, so the caller reads from the
// beginning whatever the answer.
bool hasCountedHeader(std::istream& in)
{
    std::string line;
    bool counted = significantLine(in, line) && significantLine(in, line) && line.size() > 1 && line[0] == '@';
    in.clear();
    in.seekg(0);
    return counted;
}

// Reads the header and records, then builds every body record into one compound. On a Refusal or a
// missing reference it sets error and returns a null shape. A missing end marker only sets
// warning.
TopoDS_Shape readCountedSat(std::istream& in, SatHeader& header, std::string& error, std::string& warning)
{
    try {
        readHeader(in, header);
        bool endMarkerSeen = false;
        // A version of 700 or more means each record carries a history index after its attribute
        // pointer.
        const std::vector<Record> records = readRecords(in, header.version >= 700, endMarkerSeen);
        // Vertices closer than the file's resolution are one point: the units line gives it.
        const double tolerance = std::max(header.unitsField2 > 0.0 && header.unitsField2 < 1.0 ? header.unitsField2 : 1e-6,
                                          Precision::Confusion());
        // For the tolerance above: a units field of 0.001 is used as it is, 2.0 or 0 falls back to
        // 1e-6, and any value below Precision::Confusion() is raised to it.
        TopoDS_Compound result;
        BRep_Builder builder;
        builder.MakeCompound(result);
        int bodies = 0;
        // Bodies are found by type anywhere in the records. Each gets a fresh BodyBuilder, so
        // vertex and edge caches are not shared between bodies.
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (records[i].type != "body")
                continue;
            try {
                // Placed first inside the try so that OCCT's signal handling, where it is enabled,
                // reports signals raised while building as a Standard_Failure caught below.
                OCC_CATCH_SIGNALS
                BodyBuilder body(records, tolerance);
                builder.Add(result, body.body(static_cast<int>(i)));
            } catch (const Standard_Failure& failure) {
                throw Refusal{"Refused body record $" + std::to_string(i) + ": " + failureText(failure)};
            }
            ++bodies;
        }
        // A file with records but no body is refused. A file with no records at all gives an empty
        // compound.
        if (bodies == 0 && !records.empty())
            throw Refusal{"Invalid SAT data: no body record"};
        if (!endMarkerSeen)
            warning = "Truncated SAT data: End-of-ACIS-data missing";
        return result;
    } catch (const Refusal& refusal) {
        error = refusal.message;
    } catch (const std::out_of_range&) {
        // Raised by the at(0) in next when a chained record has no references at all.
        error = "Invalid SAT data: a record lacks a reference it needs";
    }
    return TopoDS_Shape();
}

} // namespace ovra::sat
