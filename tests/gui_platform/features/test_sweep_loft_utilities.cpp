// The shape helpers of the sweep and loft commands on a table of shapes, and the store of a
// rebuilt shape at its label without a viewer.

#include "features/FeatureTestSupport.h"

#include "FeatureHistoryItem.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SweepCommand.h"
#include "SweepLoftUtilities.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <QCoreApplication>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace test_sweep_loft_utilities_cpp {

using namespace feature_test;

namespace {

// TopExp_Explorer visits a shared sub-shape once for each parent it is reached through, so the
// counts here are visits, not distinct shapes.
int CountOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    int n = 0;
    for (TopExp_Explorer it(shape, kind); it.More(); it.Next())
        ++n;
    return n;
}

// The final true closes the polygon, giving four edges.
TopoDS_Wire SquareWire(double size, double z = 0.0)
{
    return BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, z), gp_Pnt(size, 0, z), gp_Pnt(size, size, z), gp_Pnt(0, size, z),
                                      true)
        .Wire();
}

// The square [0, 10]^2 with a round hole of radius 2 about (5, 5).
TopoDS_Face SquareWithHole()
{
    BRepBuilderAPI_MakeFace face(gp_Pln(), SquareWire(10.0));
    // A radius-2 circle about (5, 5) lies well inside the 10 x 10 square.
    const TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(5, 5, 0), gp_Dir(0, 0, 1)), 2.0));
    // Reversed so that it becomes an inner boundary, a hole, rather than a second outer region.
    face.Add(TopoDS::Wire(BRepBuilderAPI_MakeWire(circle).Wire().Reversed()));
    return face.Face();
}

// A wire of two chained edges and, far from it, an edge chained to neither.
TopoDS_Compound UnchainedCompound(TopoDS_Wire& wire)
{
    // The wire is handed back through the parameter, so a test can check with IsSame that the
    // section is this very wire.
    BRepBuilderAPI_MakeWire make(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge(),
                                 BRepBuilderAPI_MakeEdge(gp_Pnt(1, 0, 0), gp_Pnt(1, 1, 0)).Edge());
    wire = make.Wire();
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    builder.Add(compound, wire);
    builder.Add(compound, BRepBuilderAPI_MakeEdge(gp_Pnt(10, 10, 0), gp_Pnt(11, 10, 0)).Edge());
    return compound;
}

// An L of legs 10 and 5 in the plane z = 0, open at both ends.
TopoDS_Wire LWire()
{
    // No closing flag, so the polygon stays open with two edges.
    return BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 5, 0)).Wire();
}

TopoDS_Shape ShellOfBox()
{
    // The first shell found in the box, used as a shell on its own without its solid.
    return TopExp_Explorer(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), TopAbs_SHELL).Current();
}

} // namespace

TEST(SweepLoftUtilities, SectionsProfilesAndClassesOnATableOfShapes)
{
    TopoDS_Wire compoundWire;
    const TopoDS_Compound unchained = UnchainedCompound(compoundWire);
    const TopoDS_Face holed = SquareWithHole();
    const TopoDS_Wire open = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(3, 0, 0))).Wire();
    const TopoDS_Wire openL = LWire();
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 5)).Edge();
    const TopoDS_Shape vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Shape();
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    const TopoDS_Shape square = SquareWire(4.0);

    // The cases: Null means no wire. Same means the input comes back as it is (IsEqual). OwnWire
    // means a wire already inside the input (IsSame). Edges means any wire at all.
    enum class Section { Null, Same, OwnWire, Edges };
    // Any: whatever the kernel chains out of a closed shell's edges.
    enum class Profile { Null, Same, Face, Wire, Any };
    struct Case
    {
        const char* name;
        TopoDS_Shape shape;
        Section section;
        // -1 skips the edge count for the shell and the solid, whose chained wire depends on the
        // kernel.
        int sectionEdges;           // edges of the section wire, when there is one
        TopoDS_Shape expectedWire;  // the wire the section must be (IsSame), when not null
        Profile profile;
        bool solidOrShell;
        bool wireOrEdge;
    };
    const Case cases[] = {
        {"null", TopoDS_Shape(), Section::Null, 0, {}, Profile::Null, false, false},
        {"closed wire", square, Section::Same, 4, {}, Profile::Face, false, true},
        {"open wire", open, Section::Same, 1, {}, Profile::Wire, false, true},
        {"edge", edge, Section::Edges, 1, {}, Profile::Wire, false, true},
        // The hole is lost: the section is the outer boundary alone.
        {"face with a hole", holed, Section::OwnWire, 4, BRepTools::OuterWire(holed), Profile::Same, false, true},
        // The wire builder cannot chain the far edge: the compound's own wire is taken. It is
        // an open L, so it stays a wire.
        {"compound of unchained edges", unchained, Section::OwnWire, 2, compoundWire, Profile::Wire, false, true},
        // A planar open wire bounds no face, though the face builder would make one of it.
        {"open L wire", openL, Section::Same, 2, {}, Profile::Wire, false, true},
        {"lone vertex", vertex, Section::Null, 0, {}, Profile::Null, false, false},
        {"shell", ShellOfBox(), Section::Edges, -1, {}, Profile::Any, true, true},
        {"solid", box, Section::Edges, -1, {}, Profile::Any, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TopoDS_Shape wire = ExtractSectionWire(c.shape);
        switch (c.section) {
        case Section::Null:
            EXPECT_TRUE(wire.IsNull());
            break;
        case Section::Same:
            // IsEqual also requires the same orientation, so Same means the input is passed
            // through untouched.
            EXPECT_TRUE(wire.IsEqual(c.shape));
            break;
        case Section::OwnWire:
            ASSERT_FALSE(wire.IsNull());
            EXPECT_TRUE(wire.IsSame(c.expectedWire));
            break;
        case Section::Edges:
            ASSERT_FALSE(wire.IsNull());
            EXPECT_EQ(wire.ShapeType(), TopAbs_WIRE);
            break;
        }
        if (!wire.IsNull() && c.sectionEdges >= 0)
            EXPECT_EQ(CountOf(wire, TopAbs_EDGE), c.sectionEdges);

        // Any skips MakeSweepProfile altogether, so shells and solids are tested only for their
        // section and classes.
        if (c.profile != Profile::Any) {
            const TopoDS_Shape profile = MakeSweepProfile(c.shape);
            switch (c.profile) {
            case Profile::Null:
                EXPECT_TRUE(profile.IsNull());
                break;
            case Profile::Same:
                EXPECT_TRUE(profile.IsEqual(c.shape));
                break;
            case Profile::Face:
                ASSERT_FALSE(profile.IsNull());
                EXPECT_EQ(profile.ShapeType(), TopAbs_FACE);
                // A closed wire becomes a face with a single wire, i.e. one with no hole.
                EXPECT_EQ(CountOf(profile, TopAbs_WIRE), 1);
                break;
            case Profile::Any:
                break;
            case Profile::Wire:
                ASSERT_FALSE(profile.IsNull());
                EXPECT_EQ(profile.ShapeType(), TopAbs_WIRE);
                // A wire profile keeps the section's edges, e.g. 2 for the open L and 1 for the
                // single edge.
                EXPECT_EQ(CountOf(profile, TopAbs_EDGE), c.sectionEdges);
                break;
            }
        }
        // A solid or shell counts for both classes, as its edges also make it true for
        // HasWireOrEdge.
        EXPECT_EQ(HasSolidOrShell(c.shape), c.solidOrShell);
        EXPECT_EQ(HasWireOrEdge(c.shape), c.wireOrEdge);
    }

    // The face of the holed square's outer wire alone: no hole any more.
    const TopoDS_Shape refilled = MakeSweepProfile(ExtractSectionWire(holed));
    ASSERT_FALSE(refilled.IsNull());
    EXPECT_EQ(CountOf(refilled, TopAbs_WIRE), 1);
    // A compound that holds a shell holds a shell.
    TopoDS_Compound holder;
    BRep_Builder builder;
    builder.MakeCompound(holder);
    // The check reaches inside compounds: a shell nested in a compound still counts.
    builder.Add(holder, ShellOfBox());
    EXPECT_TRUE(HasSolidOrShell(holder));
    EXPECT_TRUE(HasSolidOrShell(BRepPrimAPI_MakeCylinder(1, 2).Shape()));
}

TEST(SweepLoftUtilities, DuplicatesIgnoreOrientationAndNulls)
{
    const TopoDS_Shape edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge();
    const TopoDS_Shape other = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge();
    // Moving by an identity transformation gives a location with no effect on the shape's place.
    TopoDS_Shape moved = edge;
    moved.Move(TopLoc_Location(gp_Trsf()));
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(0, 0, 1));
    // The same edge with a shifted location, so it is not IsSame with edge.
    const TopoDS_Shape elsewhere = edge.Moved(TopLoc_Location(shift));
    struct Case
    {
        const char* name;
        std::vector<TopoDS_Shape> shapes;
        bool duplicate;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"one", {edge}, false},
        {"reversed twin", {edge, edge.Reversed()}, true},
        {"same twice among others", {other, edge, TopoDS_Shape(), edge}, true},
        {"equal geometry, other shape", {edge, other}, false},
        {"same shape, other place", {edge, elsewhere}, false},
        {"two nulls", {TopoDS_Shape(), TopoDS_Shape()}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HasDuplicateShapes(c.shapes), c.duplicate);
    }
}

TEST(SweepLoftUtilities, StatsOfATableOfShapes)
{
    struct Case
    {
        const char* name;
        TopoDS_Shape shape;
        bool valid;
        int solids, shells, faces, edges;
    };
    const Case cases[] = {
        {"null", TopoDS_Shape(), false, 0, 0, 0, 0},
        // Each of the 12 edges is met once through each of its two faces.
        {"box", BRepPrimAPI_MakeBox(1, 2, 3).Shape(), true, 1, 1, 6, 24},
        {"shell of a box", ShellOfBox(), true, 0, 1, 6, 24},
        {"face with a hole", SquareWithHole(), true, 0, 0, 1, 5},
        {"open wire", BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(3, 0, 0))).Wire(), true,
         0, 0, 0, 1},
        {"lone vertex", BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Shape(), true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShapeStats stats = CollectShapeStats(c.shape);
        EXPECT_EQ(stats.valid, c.valid);
        EXPECT_EQ(stats.solidCount, c.solids);
        EXPECT_EQ(stats.shellCount, c.shells);
        EXPECT_EQ(stats.faceCount, c.faces);
        EXPECT_EQ(stats.edgeCount, c.edges);
    }
}

TEST(SweepLoftUtilities, StoreRebuiltShapeWithoutViewer)
{
    const auto doc = StartFeatureDocument();
    const TDF_Label label = ShownBox(doc, 0, 0, 0, 10);
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const TopoDS_Shape before = ShapeAt(label);
    const std::string name = labels->GetShapeName(&before);
    const FeatureHistoryItem* feature = FeatureAt(label);
    // A box shown without a feature gets -1, so the comparison after the store works either way.
    const int featureId = feature ? feature->id : -1;
    const TopoDS_Shape rebuilt = BRepPrimAPI_MakeBox(gp_Pnt(20, 0, 0), 2, 3, 4).Shape();
    const TopoDS_Shape other = BRepPrimAPI_MakeBox(1, 1, 1).Shape();

    // Refused before anything happens.
    const int undos = doc->GetAvailableUndos();
    // Neither a null label nor a null shape may add an undo step or change the label.
    EXPECT_FALSE(StoreRebuiltShape(TDF_Label(), rebuilt));
    EXPECT_FALSE(StoreRebuiltShape(label, TopoDS_Shape()));
    EXPECT_EQ(doc->GetAvailableUndos(), undos);
    EXPECT_TRUE(ShapeAt(label).IsSame(before));

    // Pending events are processed first, so any refresh flag seen later can only come from the
    // store.
    QCoreApplication::processEvents();
    ASSERT_FALSE(SarnTopGUIManager::GetInstance()->IsViewerRefreshPending());
    ASSERT_TRUE(StoreRebuiltShape(label, rebuilt));
    EXPECT_FALSE(doc->HasOpenCommand());
    EXPECT_EQ(doc->GetAvailableUndos(), undos + 1);
    // The rebuilt box is 2 * 3 * 4 = 24, replacing the 10^3 box at the same label.
    EXPECT_NEAR(Facts(ShapeAt(label)).volume, 24.0, 1e-9);
    const TopoDS_Shape stored = ShapeAt(label);
    EXPECT_EQ(labels->GetShapeName(&stored), name);
    // Without a viewer nothing is refreshed.
    EXPECT_FALSE(SarnTopGUIManager::GetInstance()->IsViewerRefreshPending());
    EXPECT_FALSE(SarnTopGUIManager::GetInstance()->IsGeometryTreeRefreshPending());
    // The feature history is not touched.
    const FeatureHistoryItem* after = FeatureAt(label);
    EXPECT_EQ(after ? after->id : -1, featureId);

    // One undoable step of the document.
    ASSERT_TRUE(doc->Undo());
    EXPECT_NEAR(Facts(ShapeAt(label)).volume, 1000.0, 1e-6);

    // No document: false, and the label is left alone.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    // With no document the store is refused, and the label still holds the original box.
    EXPECT_FALSE(StoreRebuiltShape(label, other));
    ShapeDocMgr::GetInstance()->SetDoc(doc);
    EXPECT_NEAR(Facts(ShapeAt(label)).volume, 1000.0, 1e-6);
}

TEST(SweepLoftUtilities, SweptOpenWireIsAnOpenSurface)
{
    // A two-point polygon: a single straight path of length 10 along z.
    const TopoDS_Shape path = BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(0, 0, 10)).Wire();
    const TopoDS_Shape profile = MakeSweepProfile(LWire());
    ASSERT_FALSE(profile.IsNull());
    ASSERT_EQ(profile.ShapeType(), TopAbs_WIRE);
    const TopoDS_Shape swept = BuildSweepShape(path, profile, 0.0, false, 1.0, 1.0);
    ASSERT_FALSE(swept.IsNull());
    const ShapeStats stats = CollectShapeStats(swept);
    EXPECT_TRUE(stats.valid);
    EXPECT_EQ(stats.solidCount, 0);
    // The open L's two edges each sweep into one wall: 10*10 + 5*10 = 150 of area, with no faces
    // to close it.
    EXPECT_EQ(stats.faceCount, 2);
    // Two walls of 10 x 10 and 5 x 10, open along their free edges.
    GProp_GProps area;
    BRepGProp::SurfaceProperties(swept, area);
    EXPECT_NEAR(area.Mass(), 150.0, 1e-6);
    // No shell of the result is closed, so it bounds no volume.
    for (TopExp_Explorer it(swept, TopAbs_SHELL); it.More(); it.Next())
        EXPECT_FALSE(BRep_Tool::IsClosed(it.Current()));
}

} // namespace test_sweep_loft_utilities_cpp
