// Edge and face references of dressing features: signatures, matching and the refresh of
// chamfer, fillet, shell and draft selections against their source shape.

#include "FeatureDressingReferences.h"
#include "FeatureTestSupport.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

namespace test_edge_refs_cpp {

using namespace feature_test;
using namespace FeatureDressingRefs;

namespace {

// TopExp::MapShapes collects each distinct subshape of the given type into a map indexed from 1.
// The helpers here use indices from 0 and add 1 when reading the map.
TopTools_IndexedMapOfShape Map(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    return map;
}

// Builds a reference holding the 0-based edgeIndex plus the captured signature. If capture fails,
// the calling test is marked failed, but the map is still returned.
QVariantMap EdgeRef(const TopoDS_Shape& shape, int index)
{
    const auto edges = Map(shape, TopAbs_EDGE);
    QVariantMap ref{{"edgeIndex", index}};
    EXPECT_TRUE(CaptureEdgeSignature(TopoDS::Edge(edges(index + 1)), ref));
    return ref;
}

// The face counterpart of EdgeRef: a 0-based faceIndex plus the captured face signature.
QVariantMap FaceRef(const TopoDS_Shape& shape, int index)
{
    const auto faces = Map(shape, TopAbs_FACE);
    QVariantMap ref{{"faceIndex", index}};
    EXPECT_TRUE(CaptureFaceSignature(TopoDS::Face(faces(index + 1)), ref));
    return ref;
}

// Converts each element to int, so the comparisons below are by integer value whatever element
// types the refresh stored.
QVariantList Ints(const QVariant& list)
{
    QVariantList out;
    for (const QVariant& v : list.toList())
        out.append(v.toInt());
    return out;
}

} // namespace

// Converting a shape to text and back keeps its geometry: a 1×2×3 box comes back with volume 6.
// Empty or unparsable text gives a null shape.
TEST(EdgeRef, ShapeTextRoundTripsAndEmptyGivesNull)
{
    const TopoDS_Shape box = MakeBox(1, 2, 3);
    const QString text = ShapeToTextString(box);
    const TopoDS_Shape back = ShapeFromText(QVariant(text));
    ASSERT_FALSE(back.IsNull());
    EXPECT_NEAR(VolumeOf(back), 6.0, 1e-9);
    EXPECT_TRUE(ShapeFromText(std::string()).IsNull());
    EXPECT_TRUE(ShapeFromText(QVariant(QString("not a shape"))).IsNull());
}

TEST(EdgeRef, EdgeSignatureHoldsCurveLengthAndPoints)
{
    const auto edges = Map(MakeBox(10, 20, 30), TopAbs_EDGE);
    // The key "keep" must survive, which shows that capture adds its keys to the given map without
    // clearing it.
    QVariantMap sig{{"keep", 1}};
    ASSERT_TRUE(CaptureEdgeSignature(TopoDS::Edge(edges(1)), sig));
    EXPECT_EQ(sig.value("curveType").toInt(), 0); // a line
    EXPECT_EQ(sig.value("keep").toInt(), 1);
    for (const char* key : {"length", "midX", "midY", "midZ", "startX", "startY", "startZ", "endX", "endY", "endZ"})
        EXPECT_TRUE(sig.contains(key)) << key;
    const double length = sig.value("length").toDouble();
    // The edges of a 10×20×30 box have lengths of 10, 20 or 30. Which edge the map lists first is
    // not fixed here, so any of the three is accepted.
    EXPECT_TRUE(std::fabs(length - 10) < 1e-9 || std::fabs(length - 20) < 1e-9 || std::fabs(length - 30) < 1e-9);
    // A null edge has no signature, and capture returns false.
    EXPECT_FALSE(CaptureEdgeSignature(TopoDS_Edge(), sig));
}

// When indices are given, they win over refs. Out of {5, 2, 5, -1, 99} on a box with edges 0..11,
// the -1 and 99 are dropped and the duplicate 5 is removed, leaving the sorted list {2, 5}. The
// ref to edge 7 is ignored, and one ref is rebuilt for each kept index.
TEST(EdgeRef, ChamferIndicesWinAreSortedUniqueAndBounded)
{
    const TopoDS_Shape box = MakeBox(1, 1, 1); // 12 edges
    const QVariantMap params{{"sourceBrep", ShapeToTextString(box)},
                             {"edgeIndices", QVariantList{5, 2, 5, -1, 99}},
                             {"edgeRefs", QVariantList{EdgeRef(box, 7)}},
                             {"distance", 0.2}};
    const QVariantMap out = RefreshDressingReferences("Chamfer", params);
    EXPECT_EQ(Ints(out.value("edgeIndices")), (QVariantList{2, 5}));
    const QVariantList refs = out.value("edgeRefs").toList();
    ASSERT_EQ(refs.size(), 2);
    EXPECT_EQ(refs[0].toMap().value("edgeIndex").toInt(), 2);
    EXPECT_EQ(refs[1].toMap().value("edgeIndex").toInt(), 5);
    // Parameters that are not references, such as distance, pass through unchanged.
    EXPECT_DOUBLE_EQ(out.value("distance").toDouble(), 0.2);
}

TEST(EdgeRef, ReferencesReFindEdgesOnARenumberedSource)
{
    const TopoDS_Shape box = MakeBox(10, 20, 30);
    // The same box, rebuilt so that its edges are numbered differently.
    gp_Trsf turn;
    // A half turn about the vertical axis through the box's centre (5, 10, 15) lands the box back
    // on the same space. So each reference edge has a geometric twin in the turned copy.
    turn.SetRotation(gp_Ax1(gp_Pnt(5, 10, 15), gp_Dir(0, 0, 1)), M_PI);
    const TopoDS_Shape turned = BRepBuilderAPI_Transform(MakeBox(10, 20, 30), turn, true).Shape();
    const QVariantMap refA = EdgeRef(box, 0);
    const QVariantMap refB = EdgeRef(box, 9);
    // With an empty index list, the refresh must resolve both edges from their signatures alone.
    const QVariantMap params{{"sourceBrep", ShapeToTextString(turned)},
                             {"edgeIndices", QVariantList{}},
                             {"edgeRefs", QVariantList{refA, refB}}};
    const QVariantMap out = RefreshDressingReferences("Chamfer", params);
    const auto edges = Map(turned, TopAbs_EDGE);
    const QVariantList indices = out.value("edgeIndices").toList();
    ASSERT_EQ(indices.size(), 2);
    for (const QVariant& index : indices) {
        // Each resolved index must name an edge that coincides with one of the two references,
        // meaning its signature distance to that reference is about zero.
        const double d = std::min(EdgeSignatureDistance(TopoDS::Edge(edges(index.toInt() + 1)), refA),
                                  EdgeSignatureDistance(TopoDS::Edge(edges(index.toInt() + 1)), refB));
        EXPECT_LT(d, 1e-9);
    }
}

TEST(EdgeRef, MatchingRules)
{
    const TopoDS_Shape box = MakeBox(10, 20, 30);
    const auto edges = Map(box, TopAbs_EDGE);
    // A reference without mid point resolves to its stored index, or -1.
    EXPECT_EQ(MatchEdgeReference(edges, QVariantMap{{"edgeIndex", 4}, {"startX", 0}, {"endX", 0}}), 4);
    EXPECT_EQ(MatchEdgeReference(edges, QVariantMap{{"startX", 0}}), -1);
    // A straight edge stored reversed matches its twin.
    QVariantMap reversed = EdgeRef(box, 3);
    for (const char* axis : {"X", "Y", "Z"}) {
        const QString s = QString("start") + axis;
        const QString e = QString("end") + axis;
        const QVariant tmp = reversed.value(s);
        reversed.insert(s, reversed.value(e));
        reversed.insert(e, tmp);
    }
    EXPECT_EQ(MatchEdgeReference(edges, reversed), 3);
    // Another curve type costs 1e9: a line reference picks a line even when a circle's
    // ends lie closer.
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(5, 10).Shape();
    const auto cylEdges = Map(cylinder, TopAbs_EDGE);
    int circle = -1;
    // Searches for an edge of curve type 1 on the cylinder. If there are several, the last one
    // found is kept.
    for (int i = 1; i <= cylEdges.Extent(); ++i) {
        QVariantMap sig;
        CaptureEdgeSignature(TopoDS::Edge(cylEdges(i)), sig);
        if (sig.value("curveType").toInt() == 1)
            circle = i - 1;
    }
    ASSERT_GE(circle, 0);
    QVariantMap lineNearCircle = EdgeRef(cylinder, circle);
    // The reference keeps the circle's points but is labelled as a line. The match must still land
    // on a straight edge rather than on the circle those points describe.
    lineNearCircle.insert("curveType", 0);
    const int match = MatchEdgeReference(cylEdges, lineNearCircle);
    QVariantMap matched;
    CaptureEdgeSignature(TopoDS::Edge(cylEdges(match + 1)), matched);
    EXPECT_EQ(matched.value("curveType").toInt(), 0);
}

// Four specs go in. Index 3 is kept, gains signature keys and keeps radius 1.0. The signature-only
// spec with index -1 resolves to 6 and keeps radius 1.5. The spec with neither index nor signature
// is dropped, and so is index 40, which is past the box's 12 edges.
TEST(EdgeRef, FilletSpecsKeepIndexMatchSignatureOrDrop)
{
    const TopoDS_Shape box = MakeBox(10, 20, 30);
    QVariantMap bySignature = EdgeRef(box, 6);
    bySignature.insert("edgeIndex", -1);
    bySignature.insert("radius", 1.5);
    const QVariantMap params{{"sourceBrep", ShapeToTextString(box)},
                             {"edgeRadiusSpecs", QVariantList{QVariantMap{{"edgeIndex", 3}, {"radius", 1.0}},
                                                              bySignature,
                                                              QVariantMap{{"radius", 2.0}},
                                                              QVariantMap{{"edgeIndex", 40}}}}};
    const QVariantList specs = RefreshDressingReferences("Fillet", params).value("edgeRadiusSpecs").toList();
    ASSERT_EQ(specs.size(), 2);
    EXPECT_EQ(specs[0].toMap().value("edgeIndex").toInt(), 3);
    EXPECT_TRUE(specs[0].toMap().contains("midX"));
    EXPECT_DOUBLE_EQ(specs[0].toMap().value("radius").toDouble(), 1.0);
    EXPECT_EQ(specs[1].toMap().value("edgeIndex").toInt(), 6);
    EXPECT_DOUBLE_EQ(specs[1].toMap().value("radius").toDouble(), 1.5);
}

TEST(EdgeRef, OtherTypesAndMissingSourcePassThrough)
{
    // A sourceBrep that does not parse leaves a dressing's parameters exactly as given.
    const QVariantMap params{{"edgeIndices", QVariantList{1}}, {"sourceBrep", "garbage"}};
    EXPECT_EQ(RefreshDressingReferences("Chamfer", params), params);
    // A type that is not a dressing gets no edgeIndices added, even with a valid source.
    EXPECT_EQ(RefreshDressingReferences("Box", QVariantMap{{"sourceBrep", ShapeToTextString(MakeBox(1, 1, 1))}})
                  .value("edgeIndices"),
              QVariant());
    const QVariantMap noSource{{"edgeIndices", QVariantList{1}}};
    EXPECT_EQ(RefreshDressingReferences("Chamfer", noSource), noSource);
}

// A planar face's reference holds its normal and matches back to its own index. Shell and Draft
// refresh face references in the same way.
TEST(FaceRef, PlanarFacesMatchByCentreAreaAndNormal)
{
    const TopoDS_Shape box = MakeBox(10, 20, 30);
    const auto faces = Map(box, TopAbs_FACE);
    const QVariantMap ref = FaceRef(box, 4);
    EXPECT_TRUE(ref.contains("normalX"));
    EXPECT_EQ(MatchFaceReference(faces, ref), 4);
    const QVariantMap params{{"sourceBrep", ShapeToTextString(box)},
                             {"faceIndices", QVariantList{}},
                             {"faceRefs", QVariantList{ref}}};
    for (const char* type : {"Shell", "Draft"}) {
        const QVariantMap out = RefreshDressingReferences(type, params);
        EXPECT_EQ(Ints(out.value("faceIndices")), (QVariantList{4})) << type;
        EXPECT_EQ(out.value("faceRefs").toList().size(), 1) << type;
    }
    // A curved face has no normal keys.
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(5, 10).Shape();
    const QVariantMap lateral = FaceRef(cylinder, 0);
    EXPECT_FALSE(lateral.contains("normalX"));
    // A curved face has no normal keys, yet it still matches its own index by its other keys.
    EXPECT_EQ(MatchFaceReference(Map(cylinder, TopAbs_FACE), lateral), 0);
    // A reference holding only faceIndex resolves to that index.
    EXPECT_EQ(MatchFaceReference(faces, QVariantMap{{"faceIndex", 2}}), 2);
}

// Gives the test below a fresh held document through DocFixture.
class EdgeRefBox : public DocFixture
{
};

TEST_F(EdgeRefBox, ChosenEdgeOfABoxIsFoundAgainAfterLengthChanges)
{
    // A chamfer recorded on a box keeps its chosen edge by index and signature, as the
    // chamfer command records it. The edge chosen is the one along the box's height at the
    // far corner (x = Length, y = 0).
    const TDF_Label box = AddShape(MakeBox(10, 20, 30));
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    // The box's rebuild replaces its label's shape with a box of the requested Length and a fixed
    // 20×30 section.
    history.AddFeature("Box", "Box_0", box, {}, QVariantMap{{"Length", 10}},
                       [](const TDF_Label& label, const QVariantMap& p) {
                           PutShape(label, MakeBox(p.value("Length").toDouble(), 20, 30));
                           return true;
                       });
    const auto edges = Map(ShapeOf(box), TopAbs_EDGE);
    int chosen = -1;
    // Looks for the edge whose midpoint is (10, 0, 15): the vertical edge at x = 10 and y = 0, at
    // half the height of 30.
    for (int i = 1; i <= edges.Extent(); ++i) {
        QVariantMap sig;
        CaptureEdgeSignature(TopoDS::Edge(edges(i)), sig);
        if (std::fabs(sig.value("midX").toDouble() - 10) < 1e-9 && std::fabs(sig.value("midY").toDouble()) < 1e-9 &&
            std::fabs(sig.value("midZ").toDouble() - 15) < 1e-9)
            chosen = i - 1;
    }
    ASSERT_GE(chosen, 0);

    // The chamfer's result sits on its own placeholder label with the box as its input. Its
    // rebuild only records the references it is handed.
    const TDF_Label result = AddShape(MakeBox(1, 1, 1));
    QVariantList seenIndices;
    QVariantMap seenRef;
    history.AddFeature("Chamfer", "Chamfer1", result, {box},
                       QVariantMap{{"sourceBrep", ShapeToTextString(ShapeOf(box))},
                                   {"edgeIndices", QVariantList{chosen}},
                                   {"edgeRefs", QVariantList{EdgeRef(ShapeOf(box), chosen)}},
                                   {"distance", 1.0}},
                       [&](const TDF_Label&, const QVariantMap& p) {
                           seenIndices = p.value("edgeIndices").toList();
                           seenRef = p.value("edgeRefs").toList().value(0).toMap();
                           return true;
                       });
    // Rebuilding the box with Length 25 cascades to the chamfer. The chamfer's references are
    // refreshed against the new box before its rebuild runs.
    ASSERT_TRUE(history.RebuildFeature(box, QVariantMap{{"Length", 25}}));
    ASSERT_EQ(seenIndices.size(), 1);
    // The edge handed to the chamfer is the same edge of the longer box: now at x = 25.
    EXPECT_NEAR(seenRef.value("midX").toDouble(), 25.0, 1e-9);
    EXPECT_NEAR(seenRef.value("midY").toDouble(), 0.0, 1e-9);
    EXPECT_NEAR(seenRef.value("midZ").toDouble(), 15.0, 1e-9);
    EXPECT_NEAR(seenRef.value("length").toDouble(), 30.0, 1e-9);
    // The refreshed reference and the index list agree on the edge.
    EXPECT_EQ(seenRef.value("edgeIndex").toInt(), seenIndices[0].toInt());
    // The refreshed parameters are kept in the chamfer's item.
    EXPECT_EQ(history.GetFeatureByLabel(result)->parameters.value("edgeIndices").toList(), seenIndices);
}

} // namespace test_edge_refs_cpp
