// SAT text as version-7 writers produce it: counted-string header, records numbered by their
// place, a history index in every record, class-suffixed names and attribute records of
// their own. The files are written here: polyhedra from their corners and faces, a cylinder
// by hand.
#include "SatTestSupport.h"

#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace test_sat_counted_cpp {

using namespace sat_test;

namespace {

const char* const kCountedHeader = "700 0 1 0\n"
                                   "@33 Tirvel test writer of SAT files 7 @12 ACIS 32.0 NT @24 Tue Dec 15 03:00:00 2026\n"
                                   "1 9.9999999999999995e-007 1e-010\n";

// Uses the classic locale so the decimal mark is always a point. Seventeen significant digits let
// the converter read back the same double, for example 0.1 prints as 0.10000000000000001.
std::string number(double value)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text.precision(17);
    text << value;
    return text.str();
}

std::string xyz(const gp_XYZ& p)
{
    return number(p.X()) + " " + number(p.Y()) + " " + number(p.Z());
}

// ref(-1) gives $-1, the null reference, so the -1 that marks an unused transform, attribute or
// loop is written as null.
std::string ref(int index)
{
    return "$" + std::to_string(index);
}

// Corners by position, and faces as lists of corner indices.
struct Polyhedron
{
    std::vector<gp_XYZ> corners;
    std::vector<std::vector<int>> faces; // corners counter-clockwise seen from outside
};

struct WriteOptions
{
    // When set, a transform record is written after the vertices and the body names it.
    bool translate = false;
    gp_XYZ translation;
    // When set, attribute records are appended after the numbered records and the body names the
    // first one.
    bool unknownAttributes = false;
    // Makes the first coedge of the first face skip the coedge after it.
    bool damageLoop = false;
    // The first face without a loop.
    bool faceWithoutLoop = false;
};

// Records in the order body, lump, shell, then per face its face, loop and plane, then the
// coedges, edges with their curves, vertices with their points, the transform and the
// attribute records. Every other face is written reversed on a plane that faces inwards.
std::string polyhedronSat(const Polyhedron& solid, const WriteOptions& options = {})
{
    // Numbering for a cube: body, lump and shell take 0–2. Six faces take three records each
    // (3–20), 24 coedges take 21–44, and 12 edges with their curves take 45–68. Eight vertices
    // with their points take 69–84, and the transform takes 85 when translate is set.
    const int faces = static_cast<int>(solid.faces.size());
    int next = 3;
    const int firstFace = next;
    next += 3 * faces;
    std::vector<int> firstCoedge(solid.faces.size());
    int sides = 0;
    for (int f = 0; f < faces; ++f) {
        // next still equals the first coedge number here, so for a cube firstCoedge is 21, 25, 29
        // and so on.
        firstCoedge[f] = next + sides;
        sides += static_cast<int>(solid.faces[f].size());
    }
    const int coedgeBase = next;
    next += sides;
    // Edges keyed on their corner pair, lower corner first.
    std::map<std::pair<int, int>, int> edgeOf;
    std::vector<std::pair<int, int>> edges;
    for (const auto& face : solid.faces)
        for (std::size_t k = 0; k < face.size(); ++k) {
            const int a = face[k];
            const int b = face[(k + 1) % face.size()];
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            // emplace succeeds only on the first sight of a corner pair, so an edge shared by two
            // faces gets one number, in order of first appearance.
            if (edgeOf.emplace(key, static_cast<int>(edges.size())).second)
                edges.push_back(key);
        }
    const int edgeBase = next;
    next += 2 * static_cast<int>(edges.size());
    const int vertexBase = next;
    next += 2 * static_cast<int>(solid.corners.size());
    // The transform takes a slot in records and advances next. The attribute only takes the index
    // just past the last record, because its text is appended after the vector.
    const int transform = options.translate ? next++ : -1;
    const int attribute = options.unknownAttributes ? next : -1;

    std::vector<std::string> records(static_cast<std::size_t>(next));
    records[0] = "body " + ref(attribute) + " -1 $-1 $1 $-1 " + ref(transform) + " #";
    // References $2 and $0, the shell and the body. A later test rewrites exactly this prefix.
    records[1] = "lump $-1 -1 $-1 $-1 $2 $0 #";
    records[2] = "shell $-1 -1 $-1 $-1 $-1 " + ref(firstFace) + " $-1 $1 #";

    std::map<std::pair<int, int>, std::vector<int>> coedgesOfEdge;
    int coedge = coedgeBase;
    for (int f = 0; f < faces; ++f) {
        const auto& face = solid.faces[static_cast<std::size_t>(f)];
        const int faceIndex = firstFace + 3 * f;
        const bool reversed = f % 2 == 1;
        gp_XYZ normal(0, 0, 0);
        // Summing the cross products of consecutive corners gives twice the area vector, pointing
        // outward for corners listed counter-clockwise from outside. For the bottom of
        // centredCube(2), the sum is (0, 0, -8): area 4, pointing down.
        for (std::size_t k = 0; k < face.size(); ++k)
            normal += solid.corners[face[k]].Crossed(solid.corners[face[(k + 1) % face.size()]]);
        normal.Normalize();
        // The plane's in-plane direction runs from the face's first corner to its second.
        const gp_XYZ u = (solid.corners[face[1]] - solid.corners[face[0]]).Normalized();
        // Each face names the next face (null for the last), its loop (null for the first face
        // under faceWithoutLoop), the shell $2 and its plane.
        records[faceIndex] = "face $-1 -1 $-1 " + ref(f + 1 < faces ? faceIndex + 3 : -1) + " "
                           + ref(options.faceWithoutLoop && f == 0 ? -1 : faceIndex + 1) + " $2 $-1 "
                           + ref(faceIndex + 2) + (reversed ? " reversed" : " forward") + " single #";
        // The loop names its face's first coedge and the face.
        records[faceIndex + 1] = "loop $-1 -1 $-1 $-1 " + ref(firstCoedge[f]) + " " + ref(faceIndex) + " #";
        records[faceIndex + 2] = "plane-surface $-1 -1 $-1 " + xyz(solid.corners[face[0]]) + " "
                               + xyz(reversed ? normal.Reversed() : normal) + " " + xyz(u) + " forward_v I I I I #";
        const int n = static_cast<int>(face.size());
        for (int k = 0; k < n; ++k, ++coedge) {
            const int a = face[k];
            const int b = face[(k + 1) % n];
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            coedgesOfEdge[key].push_back(coedge);
            // Coedges of a face form a ring. damageLoop sends the first coedge straight to the
            // third, leaving the second out of the ring.
            int nextCoedge = firstCoedge[f] + (k + 1) % n;
            if (options.damageLoop && f == 0 && k == 0)
                nextCoedge = firstCoedge[f] + 2;
            // Adding n before taking the remainder keeps the index non-negative: for k = 0 it
            // gives the last coedge.
            const int previous = firstCoedge[f] + (k + n - 1) % n;
            // The partner is filled in below, once both coedges of the edge are numbered.
            records[coedge] = "coedge $-1 -1 $-1 " + ref(nextCoedge) + " " + ref(previous) + " PARTNER "
                            + ref(edgeBase + 2 * edgeOf[key]) + (a == key.first ? " forward " : " reversed ")
                            + ref(faceIndex + 1) + " $-1 #";
        }
    }
    // Partners form a ring over the coedges of one edge. On a closed polyhedron each edge has two
    // coedges, so the two name each other.
    for (const auto& [key, users] : coedgesOfEdge)
        for (std::size_t i = 0; i < users.size(); ++i) {
            std::string& text = records[users[i]];
            // PARTNER is 7 characters long, and the whole placeholder is replaced.
            text.replace(text.find("PARTNER"), 7, ref(users[(i + 1) % users.size()]));
        }
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const auto [a, b] = edges[e];
        const int index = edgeBase + 2 * static_cast<int>(e);
        // An edge starts at its lower corner's vertex and ends at its higher one's. It names the
        // first coedge that uses it and the curve right after it.
        records[index] = "edge $-1 -1 $-1 " + ref(vertexBase + 2 * a) + " " + ref(vertexBase + 2 * b) + " "
                       + ref(coedgesOfEdge[edges[e]].front()) + " " + ref(index + 1) + " forward #";
        // The line runs through the lower corner toward the higher one, matching the edge's
        // direction.
        records[index + 1] = "straight-curve $-1 -1 $-1 " + xyz(solid.corners[a]) + " "
                           + xyz((solid.corners[b] - solid.corners[a]).Normalized()) + " I I #";
    }
    for (std::size_t v = 0; v < solid.corners.size(); ++v) {
        const int index = vertexBase + 2 * static_cast<int>(v);
        int anEdge = 0;
        // The vertex names the first edge, in edge order, that has this corner as an end.
        for (std::size_t e = 0; e < edges.size(); ++e)
            if (edges[e].first == static_cast<int>(v) || edges[e].second == static_cast<int>(v)) {
                anEdge = edgeBase + 2 * static_cast<int>(e);
                break;
            }
        records[index] = "vertex $-1 -1 $-1 " + ref(anEdge) + " " + ref(index + 1) + " #";
        records[index + 1] = "point $-1 -1 $-1 " + xyz(solid.corners[v]) + " #";
    }
    if (transform >= 0)
        records[transform] = "transform $-1 -1 1 0 0 0 1 0 0 0 1 " + xyz(options.translation)
                           + " 1 no_rotate no_reflect no_shear #";

    std::string text = kCountedHeader;
    for (const std::string& record : records)
        text += record + "\n";
    if (attribute >= 0) {
        // Attributes of a viewer and a mesher, with counted strings, one holding a "#"; the
        // body's attribute pointer leads to the first.
        text += "ref_vt-eye-attrib $-1 -1 $-1 $-1 $0 " + ref(attribute + 1) + " " + ref(attribute + 2) + " #\n";
        // This record runs over three lines, so records are not one per line, and a reader must go
        // on to the closing #.
        text += "eye_refinement $-1 -1 @5 grid  1 @3 tri 1 @4 surf 0 @3 adj 0 @4 grad 0 @9 postcheck 0\n"
                "@4 stol 0.02 @4 ntol 30 @4 dsil 0 @8 flatness 0 @7 pixarea 0 @4 hmax 0 @6 gridar 0\n"
                "@5 mgrid 3000 @5 ugrid 0 @5 vgrid 0 @10 end_fields #\n";
        text += "vertex_template $-1 -1 3 0 1 8 #\n";
        text += "string_attrib-name_attrib-gen-attrib $-1 -1 $-1 $-1 $0 @9 part # 12 #\n";
    }
    return text + "End-of-ACIS-data\n";
}

// An axis-aligned block of the given side centred on the origin.
Polyhedron centredCube(double side)
{
    // Bit 0 of the corner index chooses x, bit 1 chooses y and bit 2 chooses z, so corner 0 is
    // (-h, -h, -h) and corner 7 is (h, h, h).
    const double h = side / 2;
    Polyhedron cube;
    for (int i = 0; i < 8; ++i)
        cube.corners.emplace_back(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h);
    // Each face lists corners counter-clockwise seen from outside. The bottom {0, 2, 3, 1} lies at
    // z = -h.
    cube.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    return cube;
}

// A prism on a regular polygon of n corners, radius r, height h.
Polyhedron prism(int n, double r, double h)
{
    Polyhedron shape;
    for (int level = 0; level < 2; ++level)
        for (int i = 0; i < n; ++i) {
            // Corners 0 to n-1 lie on the bottom ring at z = 0, and n to 2n-1 on the top ring at z
            // = h.
            const double angle = 2 * M_PI * i / n;
            shape.corners.emplace_back(r * std::cos(angle), r * std::sin(angle), level * h);
        }
    std::vector<int> bottom, top;
    for (int i = 0; i < n; ++i) {
        // The bottom is listed backwards, so it runs counter-clockwise seen from below, which is
        // its outside.
        bottom.push_back(n - 1 - i);
        top.push_back(n + i);
        // Side face i runs along the bottom from i to i+1, then up and back along the top, which
        // is counter-clockwise seen from outside.
        shape.faces.push_back({i, (i + 1) % n, n + (i + 1) % n, n + i});
    }
    shape.faces.push_back(bottom);
    shape.faces.push_back(top);
    return shape;
}

// The converted shape, together with the message read right after its conversion.
struct Converted
{
    TopoDS_Shape shape;
    std::string error;
};

Converted convert(const std::string& text)
{
    // A fresh converter for each text, so no message carries over.
    ovra::OvraSatToOccConverter converter;
    Converted result;
    result.shape = converter.convertFile(writeText(text));
    result.error = converter.getLastError();
    return result;
}

TopoDS_Shape onlySolid(const TopoDS_Shape& shape)
{
    // Expects exactly one distinct solid. firstOf then returns it, or a null shape if there is
    // none.
    EXPECT_EQ(countDistinct(shape, TopAbs_SOLID), 1);
    return firstOf(shape, TopAbs_SOLID);
}

void expectClosedValidSolid(const TopoDS_Shape& solid)
{
    ASSERT_FALSE(solid.IsNull());
    // Checks BRepCheck validity, that each shell is closed, and that each face has at least one
    // edge.
    EXPECT_TRUE(BRepCheck_Analyzer(solid).IsValid());
    for (TopExp_Explorer it(solid, TopAbs_SHELL); it.More(); it.Next())
        EXPECT_TRUE(BRep_Tool::IsClosed(it.Current()));
    // Every face bounded: no face lies on its whole surface.
    for (TopExp_Explorer it(solid, TopAbs_FACE); it.More(); it.Next())
        EXPECT_GT(countDistinct(it.Current(), TopAbs_EDGE), 0);
}

} // namespace

TEST(SatCountedForm, BlockPlacedByATransformIsAClosedSolidOfItsVolume)
{
    WriteOptions options;
    options.translate = true;
    // The translation is half the side of 777, so the centred block is moved to span 0 to 777 on
    // each axis.
    options.translation = gp_XYZ(388.5, 388.5, 388.5);
    const Converted result = convert(polyhedronSat(centredCube(777), options));
    ASSERT_FALSE(result.shape.IsNull()) << result.error;
    EXPECT_EQ(result.error, "");
    const TopoDS_Shape solid = onlySolid(result.shape);
    expectClosedValidSolid(solid);
    // Faces that share an edge or a corner must end up sharing one edge or vertex: 6 faces, 12
    // edges, 8 vertices.
    EXPECT_EQ(countDistinct(solid, TopAbs_FACE), 6);
    EXPECT_EQ(countDistinct(solid, TopAbs_EDGE), 12);
    EXPECT_EQ(countDistinct(solid, TopAbs_VERTEX), 8);
    // 777³ = 469,097,433, checked to one part in a million.
    EXPECT_NEAR(volume(solid), 469097433.0, 469097433.0 * 1e-6);
    Bnd_Box box;
    BRepBndLib::Add(solid, box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    for (const double low : {x0, y0, z0})
        EXPECT_NEAR(low, 0.0, 1e-3);
    for (const double high : {x1, y1, z1})
        EXPECT_NEAR(high, 777.0, 1e-3);
}

TEST(SatCountedForm, HeaderOfCountedStringsIsRead)
{
    ovra::OvraSatToOccConverter converter;
    ASSERT_FALSE(converter.convertFile(writeText(polyhedronSat(centredCube(2)))).IsNull());
    EXPECT_EQ(converter.getHeader().version, 700);
    EXPECT_EQ(converter.getHeader().acisVersion, "32.0");
    // The units value is written as 9.9999999999999995e-007, so it is compared with a tolerance
    // rather than exactly.
    EXPECT_NEAR(converter.getHeader().unitsField2, 1e-6, 1e-12);
}

TEST(SatCountedForm, PrismOfPlanarFaces)
{
    const Converted result = convert(polyhedronSat(prism(6, 10.0, 7.0)));
    ASSERT_FALSE(result.shape.IsNull()) << result.error;
    const TopoDS_Shape solid = onlySolid(result.shape);
    expectClosedValidSolid(solid);
    // 6 side faces plus 2 caps make 8 faces. 6 bottom, 6 top and 6 upright edges make 18 edges.
    EXPECT_EQ(countDistinct(solid, TopAbs_FACE), 8);
    EXPECT_EQ(countDistinct(solid, TopAbs_EDGE), 18);
    // Six triangles of area ½·r²·sin 60° give about 259.81, so the expected volume is about
    // 1818.65.
    const double hexagon = 6 * 0.5 * 10.0 * 10.0 * std::sin(2 * M_PI / 6);
    EXPECT_NEAR(volume(solid), hexagon * 7.0, hexagon * 7.0 * 1e-9);
}

TEST(SatCountedForm, CylinderOfTwoCirclesAndItsSide)
{
    // Radius 5 about the z axis from z = 0 to 10: the side with one loop at each circle, the
    // bottom on a plane facing up written reversed, the top forward.
    const std::string text = std::string(kCountedHeader) +
        "body $-1 -1 $-1 $1 $-1 $-1 #\n"                                        // 0
        "lump $-1 -1 $-1 $-1 $2 $0 #\n"                                         // 1
        "shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #\n"                                // 2
        "face $-1 -1 $-1 $4 $6 $2 $-1 $9 forward single #\n"                    // 3 side
        "face $-1 -1 $-1 $5 $10 $2 $-1 $11 reversed single #\n"                 // 4 bottom
        "face $-1 -1 $-1 $-1 $12 $2 $-1 $13 forward single #\n"                 // 5 top
        "loop $-1 -1 $-1 $7 $14 $3 #\n"                                         // 6 side, bottom circle
        "loop $-1 -1 $-1 $-1 $15 $3 #\n"                                        // 7 side, top circle
        "ref_vt-eye-attrib $-1 -1 $-1 $-1 $3 $-1 $-1 #\n"                       // 8
        "cone-surface $-1 -1 $-1 0 0 0 0 0 1 5 0 0 1 I I 0 1 5 forward I I I I #\n" // 9
        "loop $-1 -1 $-1 $-1 $16 $4 #\n"                                        // 10
        "plane-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #\n"      // 11
        "loop $-1 -1 $-1 $-1 $17 $5 #\n"                                        // 12
        "plane-surface $-1 -1 $-1 0 0 10 0 0 1 1 0 0 forward_v I I I I #\n"     // 13
        "coedge $-1 -1 $-1 $14 $14 $16 $18 forward $6 $-1 #\n"                  // 14
        "coedge $-1 -1 $-1 $15 $15 $17 $19 reversed $7 $-1 #\n"                 // 15
        "coedge $-1 -1 $-1 $16 $16 $14 $18 reversed $10 $-1 #\n"                // 16
        "coedge $-1 -1 $-1 $17 $17 $15 $19 forward $12 $-1 #\n"                 // 17
        "edge $-1 -1 $-1 $20 $20 $14 $22 forward #\n"                           // 18
        "edge $-1 -1 $-1 $21 $21 $15 $23 forward #\n"                           // 19
        "vertex $-1 -1 $-1 $18 $24 #\n"                                         // 20
        "vertex $-1 -1 $-1 $19 $25 #\n"                                         // 21
        "ellipse-curve $-1 -1 $-1 0 0 0 0 0 1 5 0 0 1 I I #\n"                  // 22
        "ellipse-curve $-1 -1 $-1 0 0 10 0 0 1 5 0 0 1 I I #\n"                 // 23
        "point $-1 -1 $-1 5 0 0 #\n"                                            // 24
        "point $-1 -1 $-1 5 0 10 #\n"                                           // 25
        "End-of-ACIS-data\n";
    // References point to records by their place counted from 0, as the trailing numbers show.
    // Face 3 names loop 6, which leads to loop 7 and coedge 14. Each circle is a single coedge
    // whose next and previous are itself, on an edge that starts and ends at one vertex. Record 8
    // is an attribute placed among the geometry.
    const Converted result = convert(text);
    ASSERT_FALSE(result.shape.IsNull()) << result.error;
    // Neither the attribute at record 8 nor the cone form of the side may cause a message.
    EXPECT_EQ(result.error, "");
    const TopoDS_Shape solid = onlySolid(result.shape);
    expectClosedValidSolid(solid);
    EXPECT_EQ(countDistinct(solid, TopAbs_FACE), 3);
    // π·5²·10 = 250π, about 785.40. The area is two caps of 25π plus a side of 100π, 150π in all,
    // about 471.24.
    EXPECT_NEAR(volume(solid), M_PI * 25.0 * 10.0, M_PI * 250.0 * 1e-6);
    EXPECT_NEAR(area(solid), 2 * M_PI * 25.0 + 2 * M_PI * 5.0 * 10.0, 1e-6 * 400);
}

TEST(SatCountedForm, UnknownAttributeRecordsAreSkipped)
{
    WriteOptions options;
    options.unknownAttributes = true;
    const Converted result = convert(polyhedronSat(prism(5, 3.0, 2.0), options));
    ASSERT_FALSE(result.shape.IsNull()) << result.error;
    EXPECT_EQ(result.error, "");
    const TopoDS_Shape solid = onlySolid(result.shape);
    expectClosedValidSolid(solid);
    // Nothing but the prism: no face, edge or vertex from the attributes.
    EXPECT_EQ(countDistinct(result.shape, TopAbs_FACE), 7);
    EXPECT_EQ(countDistinct(result.shape, TopAbs_VERTEX), 10);
}

TEST(SatCountedForm, DamagedFilesAreRefusedNamingTheRecord)
{
    // The first face's records are $3 (face) and $4 (loop).
    WriteOptions damagedLoop;
    damagedLoop.damageLoop = true;
    WriteOptions noLoop;
    noLoop.faceWithoutLoop = true;
    const std::string good = polyhedronSat(centredCube(4));
    // Drops the end marker, then cuts from the last # onward, so the last record loses its closing
    // #.
    std::string cutShort = good.substr(0, good.find("End-of-ACIS-data"));
    cutShort.erase(cutShort.rfind('#'));
    std::string badReference = good;
    // The 22 characters up to and including the lump's $2 are replaced, so $1 refers to $999, past
    // the 85 records of an untranslated cube.
    badReference.replace(badReference.find("lump $-1 -1 $-1 $-1 $2"), 22, "lump $-1 -1 $-1 $-1 $999");
    const struct
    {
        const char* name;
        std::string text;
        std::string error;
    } cases[] = {
        {"coedge skipped", polyhedronSat(centredCube(4), damagedLoop), "Refused loop record $4: "},
        {"face without a loop", polyhedronSat(centredCube(4), noLoop), "Refused face record $3: it has no loop"},
        {"record cut short", cutShort, "Invalid SAT data: "},
        {"reference past the records", badReference, "Refused lump record $1: record $999 does not exist"},
        {"product line not counted", std::string(good).replace(good.find("@12 ACIS"), 3, "12 "),
         "Invalid SAT file header: Failed to parse product info line"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const Converted result = convert(test.text);
        EXPECT_TRUE(result.shape.IsNull());
        // Only the start of the message is fixed, so cases may leave the detail after ": " open.
        EXPECT_EQ(result.error.rfind(test.error, 0), 0u) << result.error;
    }
}

} // namespace test_sat_counted_cpp
