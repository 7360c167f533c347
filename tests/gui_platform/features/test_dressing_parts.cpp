// The pieces the dressing commands are made of, without a document: the source shape text,
// the recorded face lists, the fillet and chamfer edge choice and the draft's faces.

#include "CommandTestSupport.h"

#include "ChamferCommand.h"
#include "DraftCommand.h"
#include "FeatureDressingReferences.h"
#include "FeatureFaceLists.h"
#include "FilletCommand.h"
#include "ShellCommand.h"
#include "SourceShapeText.h"

#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>

#include <gtest/gtest.h>

#include <cmath>

namespace test_dressing_parts_cpp {

using namespace command_test;

namespace {

// A cube from the origin with the given edge, so the default gives volume 1000, 6 faces and 12
// edges, the figures the cases below work from.
TopoDS_Shape Box(double size = 10.0)
{
    return BRepPrimAPI_MakeBox(size, size, size).Shape();
}

// The mass of the volume properties is the volume here; the shell test takes its absolute value,
// since a result's orientation can make it read negative.
double VolumeOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

// Counts distinct subshapes through an indexed map, so an edge shared by two faces counts once:
// the default box gives 6 faces and 12 edges.
int Count(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, kind, map);
    return map.Extent();
}

// The same box with its faces explored in another order.
TopoDS_Shape ReorderedBox()
{
    // A compound of the faces in reverse order explores them reversed.
    TopTools_IndexedMapOfShape faces;
    // The map numbers the faces from 1 in the box's exploration order.
    TopExp::MapShapes(Box(), TopAbs_FACE, faces);
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    // Adding from the last index down puts 1-based face i at position 7 - i, which is 5 - i in the
    // 0-based numbering the face lists use.
    for (int i = faces.Extent(); i >= 1; --i)
        builder.Add(compound, faces(i));
    // Only the faces are kept, not a solid; the face lookups below need nothing more.
    return compound;
}

} // namespace

TEST(SourceShapeText, NullEmptyAbsentAndUnreadable)
{
    // A null shape writes no text, and each of the three unreadable inputs below reads back as a
    // null shape rather than raising.
    EXPECT_TRUE(ShapeToBrepText(TopoDS_Shape()).isEmpty());
    EXPECT_TRUE(ShapeFromBrepText(QVariant()).IsNull());
    EXPECT_TRUE(ShapeFromBrepText(QVariant(QString())).IsNull());
    EXPECT_TRUE(ShapeFromBrepText(QVariant(QStringLiteral("DBRep_DrawableShape\ngarbage 17"))).IsNull());
    // A text cut short is unreadable too.
    const QString text = ShapeToBrepText(Box());
    // Half of a valid box text must be refused as a whole instead of yielding part of a shape.
    EXPECT_TRUE(ShapeFromBrepText(QVariant(text.left(text.size() / 2))).IsNull());
}

TEST(SourceShapeText, RoundTripKeepsTopologyGeometryAndTriangulation)
{
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(2.0, 5.0).Shape();
    // Meshing with deflection 0.1 before writing puts a triangulation on the faces, so the
    // read-back can be checked for one.
    BRepMesh_IncrementalMesh mesh(cylinder, 0.1);
    const QString text = ShapeToBrepText(cylinder);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(QStringLiteral("CASCADE Topology V3")));
    const TopoDS_Shape back = ShapeFromBrepText(QVariant(text));
    ASSERT_FALSE(back.IsNull());
    // Equal face and edge counts, with the volume within 1e-9, show the read-back keeps both
    // topology and geometry.
    EXPECT_EQ(Count(back, TopAbs_FACE), Count(cylinder, TopAbs_FACE));
    EXPECT_EQ(Count(back, TopAbs_EDGE), Count(cylinder, TopAbs_EDGE));
    EXPECT_NEAR(VolumeOf(back), VolumeOf(cylinder), 1e-9);
    TopLoc_Location location;
    const TopoDS_Face face = TopoDS::Face(TopExp_Explorer(back, TopAbs_FACE).Current());
    const Handle(Poly_Triangulation) triangles = BRep_Tool::Triangulation(face, location);
    ASSERT_FALSE(triangles.IsNull());
    EXPECT_GT(triangles->NbTriangles(), 0);
    // The triangulation comes back without normals, and the test pins that down.
    EXPECT_FALSE(triangles->HasNormals());
}

TEST(SourceShapeText, RebuildSourceRefusesAMissingOrUnreadableText)
{
    StartWithDocument();
    const QString refusal =
        QStringLiteral("This feature cannot be rebuilt: its source shape was not saved with the project.");
    // Each case gives the params, whether a source is expected and whether the refusal text is
    // expected: an absent or empty text gets the refusal, while an unreadable one fails without
    // it.
    const struct
    {
        QMap<QString, QVariant> params;
        bool ok;
        bool message;
    } cases[] = {
        {{}, false, true},
        {{{"sourceBrep", QString()}}, false, true},
        {{{"sourceBrep", QStringLiteral("not a shape")}}, false, false},
        {{{"sourceBrep", ShapeToBrepText(Box())}}, true, false},
    };
    for (const auto& c : cases) {
        MessageCapture messages;
        // The source starts as a non-null box of size 3, so a failure visibly nulls it and a
        // success visibly leaves a shape.
        TopoDS_Shape source = Box(3.0);
        EXPECT_EQ(SourceShapeForRebuild(c.params, source), c.ok);
        EXPECT_EQ(source.IsNull(), !c.ok);
        EXPECT_EQ(messages.Contains(refusal), c.message) << messages.Text().toStdString();
        if (c.message) {
            ASSERT_EQ(messages.Messages().size(), 1u);
            // The refusal is then the only message and carries the level value 2.
            EXPECT_EQ(messages.Messages()[0].first, 2);
        }
    }
}

TEST(FaceLists, RecordsEveryMemberAndReferencesOnlyFacesInRange)
{
    QMap<QString, QVariant> params;
    // On a box with faces 0 to 5, the indices -1, 6 and 40 are out of range: they stay in
    // faceIndices exactly as given but get no entry in faceRefs.
    RecordFaceLists(Box(), {-1, 2, 5, 6, 40}, params);
    EXPECT_EQ(params.value("faceIndices").toList(), (QVariantList{-1, 2, 5, 6, 40}));
    const QVariantList refs = params.value("faceRefs").toList();
    ASSERT_EQ(refs.size(), 2);
    // References keep the order of the given indices.
    EXPECT_EQ(refs[0].toMap().value("faceIndex").toInt(), 2);
    EXPECT_EQ(refs[1].toMap().value("faceIndex").toInt(), 5);
    // Besides its index, each reference carries area and normalZ values taken from the face.
    EXPECT_TRUE(refs[1].toMap().contains("area"));
    EXPECT_TRUE(refs[1].toMap().contains("normalZ"));
}

TEST(FaceLists, ReferencesWinOverIndicesWhichServeWhenNoneResolves)
{
    QMap<QString, QVariant> params;
    RecordFaceLists(Box(), {1}, params);
    // The recorded reference points at face 1 while the indices now say 0, 1, 3 and 4; the result
    // {1} shows that a resolving reference outranks the index list.
    params.insert("faceIndices", QVariantList{0, 1, 3, 4});
    EXPECT_EQ(ResolveRecordedFaceIndices(Box(), params), (std::set<int>{1}));

    // References that resolve nowhere (no signature, no index): the indices, negatives dropped.
    params.insert("faceRefs", QVariantList{QVariantMap{}, QVariantMap{{"faceIndex", -1}}});
    params.insert("faceIndices", QVariantList{-3, 4, 99});
    // Neither reference resolves, so the index list decides: -3 is dropped, but 99 is kept
    // although the box has only six faces.
    EXPECT_EQ(ResolveRecordedFaceIndices(Box(), params), (std::set<int>{4, 99}));

    // Two references to one face give one member.
    QMap<QString, QVariant> twice;
    RecordFaceLists(Box(), {2}, twice);
    // Joining the list to itself gives two identical references to face 2, and the set result
    // holds it once.
    twice.insert("faceRefs", twice.value("faceRefs").toList() + twice.value("faceRefs").toList());
    EXPECT_EQ(ResolveRecordedFaceIndices(Box(), twice), (std::set<int>{2}));
    // Empty params resolve to an empty set.
    EXPECT_TRUE(ResolveRecordedFaceIndices(Box(), {}).empty());
}

TEST(FaceLists, FacesAreFoundAgainOnAShapeExploredInAnotherOrder)
{
    QMap<QString, QVariant> params;
    RecordFaceLists(Box(), {0, 5}, params);
    const TopoDS_Shape reordered = ReorderedBox();
    TopTools_IndexedMapOfShape before, after;
    TopExp::MapShapes(Box(), TopAbs_FACE, before);
    TopExp::MapShapes(reordered, TopAbs_FACE, after);
    // The reversed compound still has all six faces.
    ASSERT_EQ(after.Extent(), 6);
    // Face i of the box is face 5 - i of the reordered one.
    EXPECT_EQ(ResolveRecordedFaceIndices(reordered, params), (std::set<int>{0, 5}));
    // Only the first reference, which records box face 0, is kept, and the indices become {1}: the
    // answer {5} is where face 0 now sits, and index 1 is ignored because a reference resolved.
    params.insert("faceIndices", QVariantList{1});
    params.insert("faceRefs", QVariantList{params.value("faceRefs").toList().first()});
    EXPECT_EQ(ResolveRecordedFaceIndices(reordered, params), (std::set<int>{5}));
}

TEST(FilletEdges, RadiiByEdge)
{
    const TopoDS_Shape box = Box();
    // Per unit length, a radius-1 round removes the 1 by 1 corner square less the quarter disc, 1
    // - π/4 ≈ 0.2146; along the edge length of 10 that is about 2.146.
    const double quarter = (1.0 - M_PI / 4.0) * 10.0; // one edge rounded with radius 1 removes this
    // A spec gives the edge index, a constant radius and start and end radii, with -1 meaning not
    // given. A default radius of 0 rounds no other edge. The 26 faces of the all-edges case are
    // the 6 trimmed faces, 12 edge rounds and 8 corner patches.
    const struct
    {
        const char* name;
        double radius;
        std::vector<FilletEdgeSpec> specs;
        bool added;
        int faces;
        double volume; // < 0: not checked
    } cases[] = {
        {"default radius only", 2.0, {}, true, 26, -1.0},
        {"one edge of its own", 0.0, {{3, 1.0, -1.0, -1.0}}, true, 7, 1000.0 - quarter},
        {"variable wins over constant", 0.0, {{3, 5.0, 1.0, 3.0}}, true, 7, -1.0},
        {"half a variable falls back on the constant", 0.0, {{3, 1.0, 1.0, -1.0}}, true, 7, 1000.0 - quarter},
        {"out of range changes nothing", 0.0, {{99, 1.0, -1.0, -1.0}}, false, 0, -1.0},
        {"nothing given", 0.0, {{3, -1.0, -1.0, -1.0}}, false, 0, -1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unordered_map<int, FilletEdgeSpec> specs;
        // Specs are keyed by edge index as AddFilletEdges takes them, so a later spec with the
        // same index would replace an earlier one.
        for (const FilletEdgeSpec& given : c.specs)
            specs[given.edgeIndex] = given;
        BRepFilletAPI_MakeFillet builder(box);
        // Returns false when no edge got a radius: either the index is past the box's 12 edges or
        // the spec has every radius at -1.
        ASSERT_EQ(AddFilletEdges(builder, box, c.radius, specs), c.added);
        if (!c.added)
            continue;
        builder.Build();
        ASSERT_TRUE(builder.IsDone());
        EXPECT_EQ(Count(builder.Shape(), TopAbs_FACE), c.faces);
        // A volume of -1 marks one the case does not check, such as the variable round.
        if (c.volume > 0)
            EXPECT_NEAR(VolumeOf(builder.Shape()), c.volume, 1e-3);
    }
}

TEST(FilletEdges, RecordedSpecsFollowTheirEdgeOnAReorderedSource)
{
    // The signature of edge 3 of the box, recorded under index 7.
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(Box(), TopAbs_EDGE, edges);
    QVariantMap entry{{"edgeIndex", 7}, {"radius", 1.5}};
    // The map is 1-based, so edges(4) is edge 3 in 0-based numbering; the capture adds that edge's
    // signature to the entry.
    ASSERT_TRUE(FeatureDressingRefs::CaptureEdgeSignature(TopoDS::Edge(edges(4)), entry));
    // The index is written back as 7 after the capture, so the entry names 7 while its signature
    // matches edge 3.
    entry.insert("edgeIndex", 7);
    const auto specs = ParseFilletEdgeSpecs(QVariantList{entry, QVariantMap{{"edgeIndex", 2}, {"radiusStart", 1.0}}},
                                            Box());
    ASSERT_EQ(specs.size(), 2u);
    // The first entry lands under key 3 with its radius 1.5: the signature, not the stale index 7,
    // picks the edge.
    EXPECT_DOUBLE_EQ(specs.at(3).radius, 1.5);
    EXPECT_DOUBLE_EQ(specs.at(2).radiusStart, 1.0);
    // The second entry has no signature and stays at index 2, and the radii it lacks read as -1.
    EXPECT_DOUBLE_EQ(specs.at(2).radius, -1.0);
    EXPECT_DOUBLE_EQ(specs.at(2).radiusEnd, -1.0);
}

TEST(ChamferEdges, ChosenEdgesOnFacesOnly)
{
    const TopoDS_Shape box = Box();
    const struct
    {
        std::set<int> indices;
        bool added;
        int faces;
        double volume;
    } cases[] = {
        {{}, true, 26, -1.0},
        {{0}, true, 7, 995.0},
        {{99}, false, 0, -1.0},
        {{-1, -2}, false, 0, -1.0},
    };
    for (const auto& c : cases) {
        BRepFilletAPI_MakeChamfer builder(box);
        // With distance 1, an empty set bevels all 12 edges (26 faces, as with the full fillet).
        // The set {0} bevels one edge, removing a right triangle with legs of 1 (area 0.5) along a
        // length of 10, so 1000 - 5 = 995. Sets that name no edge add nothing.
        ASSERT_EQ(AddChamferEdges(builder, box, 1.0, c.indices), c.added);
        if (!c.added)
            continue;
        builder.Build();
        ASSERT_TRUE(builder.IsDone());
        EXPECT_EQ(Count(builder.Shape(), TopAbs_FACE), c.faces);
        if (c.volume > 0)
            EXPECT_NEAR(VolumeOf(builder.Shape()), c.volume, 1e-6);
    }
    // A wire has no face to bevel against.
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0));
    const TopoDS_Edge edge2 = BRepBuilderAPI_MakeEdge(gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0));
    const TopoDS_Shape wire = BRepBuilderAPI_MakeWire(edge, edge2).Wire();
    BRepFilletAPI_MakeChamfer onWire(wire);
    // Even the empty set, which on a solid means all edges, adds nothing on a wire, since its
    // edges border no face.
    EXPECT_FALSE(AddChamferEdges(onWire, wire, 1.0, {}));
}

TEST(ShellKernel, OpenFacesInRangeOnly)
{
    const struct
    {
        double thickness;
        std::set<int> open;
        double volume;
    } cases[] = {
        {-1.0, {5}, 1000.0 - 8.0 * 8.0 * 9.0},
        // With no face to open the kernel answers the body offset inwards.
        {-1.0, {}, 512.0},
        {-1.0, {-1, 40}, 512.0},
    };
    for (const auto& c : cases) {
        TopoDS_Shape result;
        // A thickness of -1 works inwards. Opening face 5 leaves a wall 1 thick around an 8 by 8
        // by 9 cavity: 1000 - 576 = 424. With nothing to open the result is the 8-cube, 512, and
        // indices -1 and 40, outside 0 to 5, are ignored just like an empty set.
        ASSERT_TRUE(MakeShellOf(Box(), c.thickness, c.open, result));
        ASSERT_FALSE(result.IsNull());
        EXPECT_NEAR(std::fabs(VolumeOf(result)), c.volume, 1e-6);
    }
}

TEST(DraftFaces, AutomaticChoiceAndDraft)
{
    // Along z: the four side faces; along x: the faces of y and z; a cylinder along z: its
    // lateral face only.
    EXPECT_EQ(PickDraftFaces(Box(), gp_Vec(0, 0, 1)), (std::set<int>{0, 1, 2, 3}));
    // Together with the z case this shows that faces 0 and 1 of the box face along x and faces 4
    // and 5 along z; only faces that run parallel to the direction are picked.
    EXPECT_EQ(PickDraftFaces(Box(), gp_Vec(1, 0, 0)), (std::set<int>{2, 3, 4, 5}));
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(2.0, 5.0).Shape();
    EXPECT_EQ(PickDraftFaces(cylinder, gp_Vec(0, 0, 1)).size(), 1u);

    TopoDS_Shape result;
    const double angle = 5.0 * M_PI / 180.0;
    // A 5 degree draft of the four side faces, about the origin along +z, keeps six faces and
    // moves the volume more than 1 away from 1000.
    ASSERT_TRUE(DraftShapeFaces(Box(), angle, gp_Pnt(0, 0, 0), gp_Vec(0, 0, 1), {0, 1, 2, 3}, result));
    EXPECT_EQ(Count(result, TopAbs_FACE), 6);
    EXPECT_GT(std::fabs(VolumeOf(result) - 1000.0), 1.0);
    // A face set that names no face of the shape, a zero angle or direction: nothing.
    EXPECT_FALSE(DraftShapeFaces(Box(), angle, gp_Pnt(), gp_Vec(0, 0, 1), {40}, result));
    EXPECT_FALSE(DraftShapeFaces(Box(), 0.0, gp_Pnt(), gp_Vec(0, 0, 1), {0}, result));
    EXPECT_FALSE(DraftShapeFaces(Box(), angle, gp_Pnt(), gp_Vec(0, 0, 0), {0}, result));
    // A null shape is refused as well.
    EXPECT_FALSE(DraftShapeFaces(TopoDS_Shape(), angle, gp_Pnt(), gp_Vec(0, 0, 1), {0}, result));

    // The faces of a rebuild: recorded ones, else the automatic choice.
    QMap<QString, QVariant> params;
    RecordFaceLists(Box(), {1}, params);
    // The recorded face 1 wins over the automatic choice; with no record, the four side faces come
    // back.
    EXPECT_EQ(ResolveDraftFaceIndices(Box(), params, gp_Vec(0, 0, 1)), (std::set<int>{1}));
    EXPECT_EQ(ResolveDraftFaceIndices(Box(), {}, gp_Vec(0, 0, 1)), (std::set<int>{0, 1, 2, 3}));
}

} // namespace test_dressing_parts_cpp
