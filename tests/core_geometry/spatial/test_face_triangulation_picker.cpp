/*
 * Tests ray picking of shapes through triangulated faces, in three layers. First the pick result
 * records. Then the k-d tree over triangles: its split rules, its leaf size and its ray queries.
 * Then the process-wide picker, which builds triangle data for a shape on Initialize or on the
 * first Pick, looks it up with Find, and gives back the nearest face hit. It must mesh shapes
 * deterministically, evict the least recently picked shapes beyond a triangle budget, and forget
 * everything when the document changes. Because the picker is a singleton, the fixture clears it
 * and restores its budget before each test.
 */
#include "PickingTestSupport.h"

#include "../support/CoreGeometryTestSupport.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <gtest/gtest.h>

#include <limits>

namespace test_face_triangulation_picker_cpp {

using namespace picking_test;

namespace {

// The triangle's box is grown to enclose all three corners; the k-d tree splits and bounds its
// nodes by these boxes.
OvraTriangleData Triangle(gp_Pnt a, gp_Pnt b, gp_Pnt c)
{
    OvraTriangleData t;
    t.p1 = a;
    t.p2 = b;
    t.p3 = c;
    t.box.Add(a);
    t.box.Add(b);
    t.box.Add(c);
    return t;
}

// A small triangle at x.
OvraTriangleData SmallAt(double x, double y = 0.0, double z = 0.0)
{
    // The legs are 0.1 long along x and y, so the box centre is at (x+0.05, y+0.05).
    return Triangle(gp_Pnt(x, y, z), gp_Pnt(x + 0.1, y, z), gp_Pnt(x, y + 0.1, z));
}

// Counts the nodes that have neither child; a null node counts 0, so an empty tree has no leaves.
int LeafCount(const OvraKDTree::KDNode* node)
{
    if (!node)
        return 0;
    if (!node->left && !node->right)
        return 1;
    return LeafCount(node->left.get()) + LeafCount(node->right.get());
}

class PickerTest : public ::testing::Test
{
protected:
    // The singleton outlives each test, so clearing its cache and putting back the default budget
    // stops one test's shapes or SetBudget call from affecting the next.
    void SetUp() override
    {
        OvraFaceTriangulationPickerInspector::Clear();
        OvraFaceTriangulationPickerInspector::SetBudget(OvraFaceTriangulationPicker::kMaxCachedTriangles);
    }
    // Every test gets the same instance, so state is reset only by SetUp.
    OvraFaceTriangulationPicker* m_picker = OvraFaceTriangulationPicker::GetInstance();
};

} // namespace

// A bare PickResult starts with parameter 0, but PickResultsOutput starts it at the largest
// double, meaning no hit distance yet. Copying the output into its base part keeps that value.
// swap exchanges every field, including shapeIndex and u.
TEST(PickResultTest, FreshRecords)
{
    const PickResult empty;
    EXPECT_FALSE(empty.isPicked);
    EXPECT_EQ(empty.shapeIndex, 0u);
    EXPECT_EQ(empty.parameter, 0.0);
    EXPECT_TRUE(empty.subShape.IsNull());
    const PickResultsOutput output;
    EXPECT_FALSE(output.isPicked);
    EXPECT_EQ(output.parameter, std::numeric_limits<double>::max());
    EXPECT_EQ(output.point.Distance(gp_Pnt(0, 0, 0)), 0.0);
    EXPECT_TRUE(output.hitFace.IsNull());
    const PickResult base = output;
    EXPECT_EQ(base.parameter, std::numeric_limits<double>::max());

    PickResult a;
    a.shapeIndex = 3;
    a.u = 2.0;
    PickResult b;
    b.isPicked = true;
    swap(a, b);
    EXPECT_TRUE(a.isPicked);
    EXPECT_EQ(b.shapeIndex, 3u);
    EXPECT_EQ(b.u, 2.0);
}

// An empty input gives no root. For the 33 triangles, box centres run from 0.05 to 32.05 and x,
// the longest extent, spans 0 to 32.1. The split is at 16.05, and centres at or below it go left:
// k = 0..16 gives 17 on the left and 16 on the right. The split node itself keeps no indices.
TEST(KDTreeTest, SplitsByTheLongestExtentAndStopsWhenOneSideWouldBeEmpty)
{
    EXPECT_EQ(OvraKDTree({}).Root(), nullptr);

    // 33 triangles spread along x: the root splits on x at the middle.
    std::vector<OvraTriangleData> row;
    for (int k = 0; k < 33; ++k)
        row.push_back(SmallAt(k));
    const OvraKDTree tree(row);
    ASSERT_NE(tree.Root(), nullptr);
    ASSERT_TRUE(tree.Root()->left);
    EXPECT_EQ(tree.Root()->left->triangleIndices.size(), 17u); // centres at or below 16.05
    EXPECT_EQ(tree.Root()->right->triangleIndices.size(), 16u);
    EXPECT_TRUE(tree.Root()->triangleIndices.empty());

    // 32 triangles make a leaf.
    row.pop_back();
    // With 32 triangles the root stays a single leaf, so a node splits only when it has more than
    // 32.
    EXPECT_EQ(LeafCount(OvraKDTree(row).Root()), 1);

    // 33 triangles whose centres all fall on one side of the split value: a single leaf.
    std::vector<OvraTriangleData> lopsided;
    for (int k = 0; k < 32; ++k)
        lopsided.push_back(SmallAt(0.001 * k));
    lopsided.push_back(Triangle(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(0, 0.1, 0))); // centre 5, split 5
    const OvraKDTree one(lopsided);
    // The long triangle stretches the bounds to 0..10, so the split value is 5. Every centre,
    // including the long triangle's centre of exactly 5, lands at or below it, so the right side
    // would be empty and the root stays a leaf holding all 33.
    EXPECT_EQ(LeafCount(one.Root()), 1);
    EXPECT_EQ(one.Root()->triangleIndices.size(), 33u);
}

// Because 7 and 40 share no factor, (7k)%40 visits each of 0..39 once, giving 40 distinct x
// positions from 0.0 to 3.9 that are shuffled against y and z. Forty triangles is more than 32, so
// the root splits.
TEST(KDTreeTest, TiesGoToX)
{
    // Extents: x 4.0, y and z both 8.0: y and z tie above x, and the split is on x.
    std::vector<OvraTriangleData> triangles;
    for (int k = 0; k < 40; ++k) {
        const double x = 0.1 * ((7 * k) % 40); // unrelated to y and z
        const double s = 0.2 * k;
        triangles.push_back(Triangle(gp_Pnt(x, s, s), gp_Pnt(x + 0.1, s, s), gp_Pnt(x, s + 0.2, s + 0.2)));
    }
    const OvraKDTree tree(triangles);
    ASSERT_TRUE(tree.Root()->left);
    double x0, y0, z0, x1, y1, z1;
    tree.Root()->left->bounds.Get(x0, y0, z0, x1, y1, z1);
    // The left child is less than half as wide in x as the whole and keeps most of its y extent,
    // which shows the cut ran across x.
    EXPECT_LT(x1 - x0, 2.5);
    EXPECT_GT(y1 - y0, 6.0);
}

// Queries return the triangles in leaves whose boxes the forward half-line crosses. A ray from
// above triangle 50 pointing down finds candidates. The same ray pointing up finds none, and a ray
// at y = 5 misses every box.
TEST(KDTreeTest, RayQueriesKeepOnlyTheHalfLineInFront)
{
    std::vector<OvraTriangleData> row;
    for (int k = 0; k < 100; ++k)
        row.push_back(SmallAt(k));
    const OvraKDTree tree(row);
    EXPECT_FALSE(tree.QueryRay(gp_Pnt(50.05, 0.02, 5), gp_Dir(0, 0, -1)).empty());
    EXPECT_TRUE(tree.QueryRay(gp_Pnt(50.05, 0.02, 5), gp_Dir(0, 0, 1)).empty());
    EXPECT_TRUE(tree.QueryRay(gp_Pnt(50.05, 5, 5), gp_Dir(0, 0, -1)).empty());
    // Starting inside the box and pointing away from every triangle: candidates, no hit.
    const std::vector<OvraTriangleData> inside = tree.QueryRay(gp_Pnt(50.02, 0.02, 0), gp_Dir(0, 1, 0));
    EXPECT_FALSE(inside.empty());
}

// The shape is unknown until Pick builds its data. The ray starts at z = 5 and meets the top face
// at z = 1, so with a unit direction the parameter is the distance, 4. Each Pick writes exactly
// one start line and one timing line to the log, matched here by their exact text.
TEST_F(PickerTest, PickBuildsUnknownShapesAndFindsTheNearestFace)
{
    const TopoDS_Shape box = Box(0, 0, 0, 1, 1, 1);
    EXPECT_EQ(m_picker->Find(box), nullptr);
    const PickResultsOutput hit = m_picker->Pick(box, gp_Pnt(0.3, 0.4, 5), gp_Dir(0, 0, -1));
    ASSERT_NE(m_picker->Find(box), nullptr);
    ASSERT_TRUE(hit.isPicked);
    EXPECT_NEAR(hit.point.Z(), 1.0, 1e-9);
    EXPECT_NEAR(hit.parameter, 4.0, 1e-9);
    EXPECT_EQ(hit.pickedLevel, PickingLevel::Face);
    EXPECT_TRUE(hit.ownerShape.IsEqual(box));
    EXPECT_TRUE(hit.subShape.IsEqual(hit.hitFace));
    EXPECT_EQ(hit.subShape.ShapeType(), TopAbs_FACE);
    // The hit face is the top one.
    EXPECT_NEAR(core_geometry_test::BoxOf(hit.hitFace).zmin, 1.0, 1e-6);

    const std::vector<std::string> log = LogLines();
    EXPECT_EQ(CountContaining(log, "Start Pick(candidate trianglues number): "), 1);
    EXPECT_EQ(CountContaining(log, "Picking time is (seconds): "), 1);
}

// Rays against a unit square lying in z = 0. A ray starting on the plane and one parallel to it
// both miss, while corner and edge crossings count as hits. The 1e-4 square splits into triangles
// of area 5e-9, which are not hit. Every miss leaves the parameter at the largest double and the
// owner null.
TEST_F(PickerTest, RayCases)
{
    const TopoDS_Shape square = Square(0, 0, 1);
    const TopoDS_Shape tiny = Square(5, 5, 1e-4); // triangles of area 5e-9
    struct Row
    {
        const char* name;
        TopoDS_Shape shape;
        gp_Pnt origin;
        gp_Dir direction;
        bool hit;
    };
    const Row rows[] = {
        {"straight through", square, gp_Pnt(0.3, 0.3, 1), gp_Dir(0, 0, -1), true},
        {"from the plane itself", square, gp_Pnt(0.3, 0.3, 0), gp_Dir(0, 0, 1), false},
        {"parallel to the face", square, gp_Pnt(-1, 0.3, 0), gp_Dir(1, 0, 0), false},
        {"through a corner", square, gp_Pnt(1, 1, 1), gp_Dir(0, 0, -1), true},
        {"through an edge", square, gp_Pnt(0.5, 0, 1), gp_Dir(0, 0, -1), true},
        {"pointing away", square, gp_Pnt(0.3, 0.3, 1), gp_Dir(0, 0, 1), false},
        {"a triangle too small", tiny, gp_Pnt(5.00002, 5.00002, 1), gp_Dir(0, 0, -1), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PickResultsOutput out = m_picker->Pick(row.shape, row.origin, row.direction);
        EXPECT_EQ(out.isPicked, row.hit);
        if (!row.hit) {
            EXPECT_EQ(out.parameter, std::numeric_limits<double>::max());
            EXPECT_TRUE(out.ownerShape.IsNull());
        }
    }
}

// Six faces of two triangles each give 12. A reversed shape finds the very same data, so
// orientation is not part of the key, and the hit reports the stored orientation. A moved copy
// differs in location, so it is a new key: Pick builds 12 more triangles, for 24 cached.
TEST_F(PickerTest, KnownShapesKeepTheirDataWhateverTheirOrientation)
{
    const TopoDS_Shape box = Box(0, 0, 0, 1, 1, 1);
    m_picker->Initialize(std::vector<TopoDS_Shape>{box});
    const OvraPickShapeData* data = m_picker->Find(box);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetTriangles().size(), 12u);
    ASSERT_NE(data->GetKDTree(), nullptr);
    m_picker->Initialize(box.Reversed());
    EXPECT_EQ(m_picker->Find(box.Reversed()), data);
    const PickResultsOutput out = m_picker->Pick(box.Reversed(), gp_Pnt(0.5, 0.5, 3), gp_Dir(0, 0, -1));
    ASSERT_TRUE(out.isPicked);
    EXPECT_EQ(out.ownerShape.Orientation(), box.Orientation()); // the shape the data is kept under

    // A located copy is another shape.
    gp_Trsf move;
    move.SetTranslation(gp_Vec(10, 0, 0));
    const TopoDS_Shape moved = box.Moved(TopLoc_Location(move));
    EXPECT_EQ(m_picker->Find(moved), nullptr);
    const PickResultsOutput far = m_picker->Pick(moved, gp_Pnt(10.5, 0.5, 3), gp_Dir(0, 0, -1));
    ASSERT_TRUE(far.isPicked);
    EXPECT_NEAR(far.point.X(), 10.5, 1e-9);
    EXPECT_EQ(m_picker->CachedTriangleCount(), 24u);
}

TEST_F(PickerTest, FacesWithoutTriangulationAreMeshed)
{
    const TopoDS_Shape box = Box(0, 0, 0, 2, 2, 2);
    TopLoc_Location location;
    const TopoDS_Face face = TopoDS::Face(TopExp_Explorer(box, TopAbs_FACE).Current());
    // A freshly made box has no triangulation on its faces.
    EXPECT_TRUE(BRep_Tool::Triangulation(face, location).IsNull());
    m_picker->Initialize(box);
    // Initialize meshes the faces in place, so the triangulation is now on the face shared with
    // the test's copy.
    EXPECT_FALSE(BRep_Tool::Triangulation(face, location).IsNull());
}

// The triangles of every face in explorer order, each corner in the global frame, after
// meshing the faces that have none one by one, each alone.
std::vector<gp_Pnt> CornersMeshedFaceByFace(const TopoDS_Shape& shape)
{
    std::vector<gp_Pnt> corners;
    for (TopExp_Explorer explorer(shape, TopAbs_FACE); explorer.More(); explorer.Next()) {
        const TopoDS_Face face = TopoDS::Face(explorer.Current());
        TopLoc_Location location;
        // Only faces without a mesh are meshed here, each on its own, with deflection 0.1 and
        // angle 0.5, not relative and not in parallel. This is the reference the picker's meshing
        // must match exactly.
        if (BRep_Tool::Triangulation(face, location).IsNull())
            BRepMesh_IncrementalMesh(face, 0.1, Standard_False, 0.5, Standard_False);
        const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(face, location);
        // A face the mesher could not triangulate adds no corners.
        if (mesh.IsNull())
            continue;
        for (Standard_Integer t = 1; t <= mesh->NbTriangles(); ++t) {
            Standard_Integer n[3];
            mesh->Triangle(t).Get(n[0], n[1], n[2]);
            for (Standard_Integer k : n)
                corners.push_back(mesh->Node(k).Transformed(location.Transformation()));
        }
    }
    return corners;
}

// Flattens the picker's stored triangles, three corners each, in the order it keeps them.
std::vector<gp_Pnt> CornersOf(const OvraPickShapeData& data)
{
    std::vector<gp_Pnt> corners;
    for (const OvraTriangleData& t : data.GetTriangles())
        for (const gp_Pnt& p : {t.p1, t.p2, t.p3})
            corners.push_back(p);
    return corners;
}

// Compares exactly, without tolerance and in order, so any change in meshing order or edge points
// shows up.
bool SameCorners(const std::vector<gp_Pnt>& a, const std::vector<gp_Pnt>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].X() != b[i].X() || a[i].Y() != b[i].Y() || a[i].Z() != b[i].Z())
            return false;
    return true;
}

TopoDS_Shape FreshCopy(const TopoDS_Shape& shape)
{
    // Copies the geometry but not any mesh, so each copy starts without triangulation and cannot
    // reuse an earlier run's meshes.
    return BRepBuilderAPI_Copy(shape, Standard_True, Standard_False).Shape();
}

TEST_F(PickerTest, ShapesMeshedAtOnceGetTheTrianglesOfMeshingFaceByFace)
{
    // Curved faces share their edges (sphere, torus, fillets, a cut), so a face meshed after
    // its neighbour reuses the neighbour's edge points: the picker's one parallel meshing of a
    // fresh shape must end with the very same triangles, in the same order, on every run.
    const TopoDS_Shape block = Box(0, 0, 0, 10, 10, 10);
    BRepFilletAPI_MakeFillet fillet(block);
    for (TopExp_Explorer edges(block, TopAbs_EDGE); edges.More(); edges.Next())
        fillet.Add(1.0, TopoDS::Edge(edges.Current()));
    BRepPrimAPI_MakeCylinder drill(gp_Ax2(gp_Pnt(5, 5, -1), gp::DZ()), 3, 12);
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(20, 0, 0));
    // Enough faces for the mesher's threads: 30 cylinders of three faces each.
    TopoDS_Compound rack;
    BRep_Builder builder;
    builder.MakeCompound(rack);
    // Thirty cylinders with radii from 2.0 to 3.45 give 90 faces, none of them copies of another.
    for (int k = 0; k < 30; ++k)
        builder.Add(rack, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(6.0 * k, 0, 0), gp::DZ()), 2.0 + 0.05 * k, 6).Shape());
    const struct
    {
        const char* name;
        TopoDS_Shape shape;
    } cases[] = {
        {"cylinder", BRepPrimAPI_MakeCylinder(2.3, 6).Shape()},
        {"sphere", BRepPrimAPI_MakeSphere(4).Shape()},
        {"torus", BRepPrimAPI_MakeTorus(5, 1.5).Shape()},
        {"filleted block", fillet.Shape()},
        {"drilled block", BRepAlgoAPI_Cut(block, drill.Shape()).Shape()},
        {"placed torus", BRepPrimAPI_MakeTorus(5, 1.5).Shape().Moved(TopLoc_Location(shift))},
        {"rack of cylinders", rack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference is meshed on its own copy, so its triangulation never reaches the copies
        // the picker is given.
        const std::vector<gp_Pnt> expected = CornersMeshedFaceByFace(FreshCopy(c.shape));
        ASSERT_FALSE(expected.empty());
        // Two runs, each on a fresh copy, so that parallel meshing has to produce the same
        // triangles every time.
        for (int run = 0; run < 2; ++run) {
            const TopoDS_Shape fresh = FreshCopy(c.shape);
            m_picker->Initialize(fresh);
            const OvraPickShapeData* data = m_picker->Find(fresh);
            ASSERT_NE(data, nullptr);
            EXPECT_TRUE(SameCorners(CornersOf(*data), expected)) << "run " << run;
        }
    }
}

TEST_F(PickerTest, FacesThatHaveTrianglesKeepThem)
{
    // The side of a fresh cylinder meshed coarsely first: the picker keeps those triangles and
    // meshes the caps as it would alone, never the whole shape again.
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(2.3, 6).Shape();
    const auto coarseFirstFace = [](const TopoDS_Shape& shape) {
        BRepMesh_IncrementalMesh(TopExp_Explorer(shape, TopAbs_FACE).Current(), 2.0, Standard_False, 1.0,
                                 Standard_False);
    };
    // The reference and the picked copy both get the same coarse mesh on their first face
    // (deflection 2.0, angle 1.0), so the caps meshed afterwards see the same edge points.
    const TopoDS_Shape reference = FreshCopy(cylinder);
    coarseFirstFace(reference);
    const TopoDS_Shape picked = FreshCopy(cylinder);
    coarseFirstFace(picked);
    m_picker->Initialize(picked);
    ASSERT_NE(m_picker->Find(picked), nullptr);
    EXPECT_TRUE(SameCorners(CornersOf(*m_picker->Find(picked)), CornersMeshedFaceByFace(reference)));
}

// With a budget of 30, boxes a and b use 24. Picking a makes b the least recent. Building c brings
// the total to 36, which is over 30, so b is evicted and 24 remain.
TEST_F(PickerTest, LeastRecentlyPickedShapesGoBeyondTheBudget)
{
    OvraFaceTriangulationPickerInspector::SetBudget(30); // two boxes of 12 triangles fit
    const TopoDS_Shape a = Box(0, 0, 0, 1, 1, 1);
    const TopoDS_Shape b = Box(2, 0, 0, 1, 1, 1);
    const TopoDS_Shape c = Box(4, 0, 0, 1, 1, 1);
    m_picker->Initialize(std::vector<TopoDS_Shape>{a, b});
    m_picker->Pick(a, gp_Pnt(0.5, 0.5, 3), gp_Dir(0, 0, -1)); // a is now the most recent
    m_picker->Pick(c, gp_Pnt(4.5, 0.5, 3), gp_Dir(0, 0, -1));
    EXPECT_NE(m_picker->Find(a), nullptr);
    EXPECT_EQ(m_picker->Find(b), nullptr);
    EXPECT_NE(m_picker->Find(c), nullptr);
    EXPECT_EQ(m_picker->CachedTriangleCount(), 24u);

    // A shape larger than the whole budget is still kept while it is the one in use.
    OvraFaceTriangulationPickerInspector::SetBudget(5);
    // With a budget of 5, b is rebuilt at 12 triangles and a and c are evicted. b is kept alone
    // even though it exceeds the budget.
    const PickResultsOutput out = m_picker->Pick(b, gp_Pnt(2.5, 0.5, 3), gp_Dir(0, 0, -1));
    EXPECT_TRUE(out.isPicked);
    EXPECT_NE(m_picker->Find(b), nullptr);
    EXPECT_EQ(m_picker->CachedTriangleCount(), 12u);
}

class PickerDocumentTest : public core_geometry_test::DocumentFixture
{
};

// Setting the current document again keeps the pick data, while switching to another document
// clears every shape and triangle. The fixture's document is restored before the other one is
// closed.
TEST_F(PickerDocumentTest, ANewDocumentForgetsAllPickData)
{
    OvraFaceTriangulationPicker* picker = OvraFaceTriangulationPicker::GetInstance();
    const TopoDS_Shape box = Box(0, 0, 0, 1, 1, 1);
    picker->Initialize(box);
    ASSERT_NE(picker->Find(box), nullptr);
    ShapeDocMgr::GetInstance()->SetDoc(m_doc); // the same document: nothing changes
    EXPECT_NE(picker->Find(box), nullptr);
    const Handle(TDocStd_Document) other = core_geometry_test::NewDocument();
    ShapeDocMgr::GetInstance()->SetDoc(other);
    EXPECT_EQ(picker->Find(box), nullptr);
    EXPECT_EQ(picker->CachedTriangleCount(), 0u);
    ShapeDocMgr::GetInstance()->SetDoc(m_doc);
    core_geometry_test::App()->Close(other);
}

} // namespace test_face_triangulation_picker_cpp
