// Shape entities and the shape-to-entity map. These cases also run under valgrind, all
// in one process, so each starts from an empty map and a new document.

#include "DataDocumentTestSupport.h"
#include "OCCDocument.h"
#include "OvraShapeEntity.h"
#include "ShapeMapEntityMgr.h"

#include "ShapeDocMgr.h"
#include "ShapeLabelLayout.h"
#include "ShapeLabelMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TDataStd_BooleanList.hxx>
#include <TopLoc_Location.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

#include <memory>

namespace test_shape_entity_cpp {

namespace {

// Clears the shape-to-entity map, builds the box document, and keeps the box's label and shape for
// each case. The map is cleared again afterwards, so entries pointing at destroyed entities never
// reach the next case.
class ShapeEntity : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the document is built, since earlier cases in the same process may have
        // left entries.
        ShapeMapEntityMgr::ClearData();
        m_label = data_document_test::NewDocumentWithBox();
        // An ASSERT in SetUp stops the case when the box could not be made.
        ASSERT_FALSE(m_label.IsNull());
        m_shape = Labels()->GetShapeByLabel(m_label);
    }
    void TearDown() override { ShapeMapEntityMgr::ClearData(); }

    static ShapeLabelMgr* Labels() { return ShapeLabelMgr::GetInstance(); }

    // A second top-level shape, not parametric.
    TDF_Label AddShape(const TopoDS_Shape& shape)
    {
        // Adds the shape through the label manager to the holder's current document and returns
        // its new label.
        return Labels()->AddNewShapeToDocAndGetLabel(ShapeDocMgr::GetInstance()->GetDoc(), shape);
    }

    // The same TShape placed 5 units along X. Lookups keyed by TShape still match it, though its
    // location differs.
    static TopoDS_Shape Moved(const TopoDS_Shape& shape)
    {
        gp_Trsf move;
        move.SetTranslation(gp_Vec(5, 0, 0));
        return shape.Moved(TopLoc_Location(move));
    }

    TDF_Label m_label;
    TopoDS_Shape m_shape;
};

using ShapeMapEntityMgrTest = ShapeEntity;

} // namespace

// The counter is process-wide and never reset, so its absolute values are checked in a
// case of their own (each ctest case runs in a fresh process).
TEST(EntityCounter, FirstShapeEntityReadsTwoAndCopiesLeaveTheCounter)
{
    // Expects 2 for the first entity and 3 for the next in a fresh process. The copy reads 3, and
    // so does the first entity, so GetID reports the shared counter rather than a per-object
    // value. Without a fixture, the case clears the map itself.
    OCCDocument().NewDoc();
    OvraShapeEntity first;
    EXPECT_EQ(first.GetID(), 2);
    OvraShapeEntity second(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    EXPECT_EQ(second.GetID(), 3);
    OvraShapeEntity copy(second);
    EXPECT_EQ(copy.GetID(), 3);
    EXPECT_EQ(first.GetID(), 3);
    ShapeMapEntityMgr::ClearData();
}

// A default entity serves as a probe of the shared counter. Label and shape constructors each add
// one; copy construction and copy assignment add nothing.
TEST_F(ShapeEntity, EveryConstructorButTheCopyCountsOne)
{
    OvraShapeEntity probe;
    const int start = probe.GetID();
    OvraShapeEntity fromLabel(m_label);
    EXPECT_EQ(probe.GetID(), start + 1);
    OvraShapeEntity fromShape(m_shape);
    EXPECT_EQ(probe.GetID(), start + 2);
    OvraShapeEntity copy(fromShape);
    copy = fromLabel;
    EXPECT_EQ(probe.GetID(), start + 2);
}

// The name, including one set to its own value, and the unique id carry over through copy
// construction and copy assignment.
TEST_F(ShapeEntity, NamesAndUniqueIdsAreCopied)
{
    OvraShapeEntity entity(m_label);
    entity.SetName("Box");
    entity.SetName(entity.GetName());
    entity.SetUniqueID(42);
    entity.SetID(7); // has no effect
    OvraShapeEntity copy(entity);
    EXPECT_EQ(copy.GetName(), "Box");
    EXPECT_EQ(copy.GetUniqueID(), 42);
    OvraShapeEntity assigned;
    assigned = entity;
    EXPECT_EQ(assigned.GetName(), "Box");
    // Comparing TShapes ignores location and orientation.
    EXPECT_EQ(assigned.GetTopoDSShape().TShape(), m_shape.TShape());
    // Copies are not registered.
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(m_shape), &entity);
}

// The first entity built on the box registers itself, and a second one on the same shape does not
// take over. SetTopoDSShape with true keeps the existing entry; with false it replaces it, even
// for a moved copy with the same TShape.
TEST_F(ShapeEntity, LabelAndShapeConstructorsRegisterTheFirstEntityOnly)
{
    OvraShapeEntity first(m_label);
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(m_shape), &first);
    EXPECT_EQ(first.GetTopoDSShape().TShape(), m_shape.TShape());

    OvraShapeEntity second(m_shape);
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(m_shape), &first);
    EXPECT_EQ(second.GetTopoDSShape().TShape(), m_shape.TShape());

    second.SetTopoDSShape(m_shape, true);
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(m_shape), &first);
    second.SetTopoDSShape(Moved(m_shape), false);
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(m_shape), &second);
}

// Lookups go by TShape. Moved and reversed versions of the box find the entity; a new box of the
// same size and a null shape do not.
TEST_F(ShapeEntity, AnyShapeSharingTheTShapeFindsTheEntity)
{
    OvraShapeEntity entity(m_label);
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(Moved(m_shape)), &entity);
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(m_shape.Reversed()), &entity);
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(BRepPrimAPI_MakeBox(10, 20, 30).Shape()), nullptr);
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(TopoDS_Shape()), nullptr);
}

// The shape was never added to the document. The entity registers it but reports a null shape and
// stays hidden even after SetVisible(true), since visibility lives on a label.
TEST_F(ShapeEntity, ShapeOutsideTheDocumentHasNoLabel)
{
    TopoDS_Shape loose = BRepPrimAPI_MakeSphere(1).Shape();
    OvraShapeEntity entity(loose);
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(loose), &entity);
    EXPECT_TRUE(entity.GetTopoDSShape().IsNull());
    EXPECT_FALSE(entity.IsVisible());
    entity.SetVisible(true);
    EXPECT_FALSE(entity.IsVisible());
}

// A default entity has no shape and reads hidden. It accepts SetVisible and reports transparency
// 0.
TEST_F(ShapeEntity, DefaultEntityHasNothing)
{
    OvraShapeEntity entity;
    EXPECT_TRUE(entity.GetTopoDSShape().IsNull());
    EXPECT_FALSE(entity.IsVisible());
    entity.SetVisible(false);
    EXPECT_DOUBLE_EQ(entity.GetTransparent(), 0.0);
}

// SetVisible writes the label's visibility child, a one-flag boolean list, which the label manager
// then reads.
TEST_F(ShapeEntity, VisibilityGoesThroughTheLabel)
{
    OvraShapeEntity entity(m_label);
    // The recorded box was hidden when it was made.
    EXPECT_FALSE(entity.IsVisible());
    entity.SetVisible(true);
    EXPECT_TRUE(entity.IsVisible());
    EXPECT_TRUE(Labels()->GetShapeVisibilty(m_shape));
    Handle(TDataStd_BooleanList) flags;
    ASSERT_TRUE(m_label.FindChild(ShapeLabelTag::Visibility).FindAttribute(TDataStd_BooleanList::GetID(), flags));
    EXPECT_EQ(flags->Extent(), 1);

    // The document replaces the shape at the label: the entity follows its label.
    TopoDS_Shape replacement = BRepPrimAPI_MakeBox(4, 4, 4).Shape();
    // The entity reads its shape through the label, so once the label holds the replacement, the
    // entity returns it.
    Labels()->ConnectShapeAndLable(replacement, m_label);
    EXPECT_EQ(entity.GetTopoDSShape().TShape(), replacement.TShape());
    entity.SetVisible(false);
    EXPECT_FALSE(entity.IsVisible());
    EXPECT_FALSE(Labels()->GetShapeVisibilty(replacement));
}

// A label with no visibility child reads as visible; only SetVisible creates that child.
TEST_F(ShapeEntity, LabelWithoutVisibilityChildReadsVisibleAndGetsOne)
{
    TopoDS_Shape plain = BRepPrimAPI_MakeBox(2, 2, 2).Shape();
    TDF_Label label = AddShape(plain);
    OvraShapeEntity entity(label);
    EXPECT_TRUE(entity.IsVisible());
    EXPECT_TRUE(label.FindChild(ShapeLabelTag::Visibility, Standard_False).IsNull()); // reading wrote nothing
    entity.SetVisible(false);
    EXPECT_FALSE(entity.IsVisible());
    EXPECT_FALSE(Labels()->GetShapeVisibilty(plain));
}

// Once the label's shape is removed, the entity has a null shape, and SetVisible(true) no longer
// makes it visible.
TEST_F(ShapeEntity, ShapeRemovedFromTheDocumentIsNotVisible)
{
    OvraShapeEntity entity(m_label);
    ASSERT_TRUE(Labels()->RemoveShapeByLabel(m_label));
    EXPECT_TRUE(entity.GetTopoDSShape().IsNull());
    EXPECT_FALSE(entity.IsVisible());
    entity.SetVisible(true);
    EXPECT_FALSE(entity.IsVisible());
}

// The entity reads 0 and its setter changes nothing, while the label manager keeps its own 0.3.
TEST_F(ShapeEntity, TransparencyIsAlwaysZero)
{
    Labels()->SetShapeTransparent(m_shape, 0.3);
    OvraShapeEntity entity(m_label);
    entity.SetTransparent(0.7);
    EXPECT_DOUBLE_EQ(entity.GetTransparent(), 0.0);
    EXPECT_DOUBLE_EQ(Labels()->GetShapeTransparent(m_shape), 0.3);
}

// RemoveShapeEmpty clears the entity's shape and drops the map entry of the shape passed in, even
// when another entity made that entry.
TEST_F(ShapeEntity, RemoveShapeEmptyDropsTheGivenShapesEntry)
{
    TopoDS_Shape other = BRepPrimAPI_MakeBox(3, 3, 3).Shape();
    AddShape(other);
    OvraShapeEntity entity(m_label);
    OvraShapeEntity otherEntity(other);

    entity.RemoveShapeEmpty(other);
    EXPECT_TRUE(entity.GetTopoDSShape().IsNull());
    EXPECT_FALSE(entity.IsVisible());
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(other), nullptr);
    // Its own old entry stays: only the argument's entry goes.
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(m_shape), &entity);
}

// Destroying an entity erases every entry that points to it, here under two TShapes, while other
// entities' entries stay. The inner copy is destroyed first and must leave the original's entries
// in place.
TEST_F(ShapeEntity, DestroyedEntityLeavesNoEntryBehind)
{
    TopoDS_Shape other = BRepPrimAPI_MakeBox(3, 3, 3).Shape();
    TopoDS_Shape third = BRepPrimAPI_MakeSphere(2).Shape();
    AddShape(other);
    auto survivor = std::make_unique<OvraShapeEntity>(third);
    {
        auto doomed = std::make_unique<OvraShapeEntity>(m_label);
        doomed->SetTopoDSShape(other, false); // registered under two TShapes now
        EXPECT_EQ(ShapeMapEntityMgr::GetEntity(m_shape), doomed.get());
        EXPECT_EQ(ShapeMapEntityMgr::GetEntity(other), doomed.get());
        OvraShapeEntity copy(*doomed); // a copy's end must not touch the original's entries
    }
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(m_shape), nullptr);
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(other), nullptr);
    // With no entry left, GetShapeByTshape gives a null shape for the box's TShape.
    EXPECT_TRUE(ShapeMapEntityMgr::GetShapeByTshape(m_shape.TShape()).IsNull());
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(third), survivor.get());

    // A copy that outlives the original is not registered either.
    auto original = std::make_unique<OvraShapeEntity>(m_label);
    OvraShapeEntity copy(*original);
    original.reset();
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(m_shape), nullptr);
}

// Once another entity has taken the entry over, destroying the first entity must not erase it.
TEST_F(ShapeEntity, EntryTakenOverByAnotherEntitySurvivesTheFirst)
{
    auto first = std::make_unique<OvraShapeEntity>(m_label);
    OvraShapeEntity second;
    second.SetTopoDSShape(m_shape, false);
    first.reset();
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(m_shape), &second);
}

// UpdateMap refuses a null entity or a null TShape. With a third argument of true, an existing
// entry stays and the call returns false; with false, the entry is replaced.
TEST_F(ShapeMapEntityMgrTest, UpdateMapRefusesNullsAndKeepsOnRequest)
{
    OvraShapeEntity a;
    OvraShapeEntity b;
    EXPECT_FALSE(ShapeMapEntityMgr::UpdateMap(m_shape.TShape(), nullptr, false));
    EXPECT_FALSE(ShapeMapEntityMgr::UpdateMap(Handle(TopoDS_TShape)(), &a, false));
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(m_shape), nullptr);

    EXPECT_TRUE(ShapeMapEntityMgr::UpdateMap(m_shape.TShape(), &a, true));
    EXPECT_FALSE(ShapeMapEntityMgr::UpdateMap(m_shape.TShape(), &b, true));
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(m_shape), &a);
    EXPECT_TRUE(ShapeMapEntityMgr::UpdateMap(m_shape.TShape(), &b, false));
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(m_shape), &b);
}

// Looking up the registered TShape gives the shape currently stored at the entity's label, so
// after a replacement the old TShape leads to the new shape.
TEST_F(ShapeMapEntityMgrTest, ShapeByTShapeIsTheDocumentsCurrentShape)
{
    OvraShapeEntity entity(m_label);
    EXPECT_EQ(ShapeMapEntityMgr::GetShapeByTshape(m_shape.TShape()).TShape(), m_shape.TShape());

    TopoDS_Shape replacement = BRepPrimAPI_MakeBox(4, 4, 4).Shape();
    Labels()->ConnectShapeAndLable(replacement, m_label);
    EXPECT_EQ(ShapeMapEntityMgr::GetShapeByTshape(m_shape.TShape()).TShape(), replacement.TShape());

    const TopoDS_Shape none = ShapeMapEntityMgr::GetShapeByTshape(BRepPrimAPI_MakeBox(1, 1, 1).Shape().TShape());
    EXPECT_TRUE(none.IsNull());
    // An unknown TShape gives a default-constructed shape: null, with orientation EXTERNAL.
    EXPECT_EQ(none.Orientation(), TopAbs_EXTERNAL);
}

// RemoveEntity drops the entry found through any shape sharing the TShape, and accepts repeats and
// null shapes. ClearData empties the map but leaves the entities and their shapes as they were.
TEST_F(ShapeMapEntityMgrTest, RemoveAndClearLeaveEntitiesAlive)
{
    OvraShapeEntity entity(m_label);
    ShapeMapEntityMgr::RemoveEntity(Moved(m_shape));
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(m_shape), nullptr);
    ShapeMapEntityMgr::RemoveEntity(m_shape); // nothing left to erase
    ShapeMapEntityMgr::RemoveEntity(TopoDS_Shape());

    entity.SetTopoDSShape(m_shape, true);
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(m_shape), &entity);
    ShapeMapEntityMgr::ClearData();
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(m_shape), nullptr);
    EXPECT_EQ(entity.GetTopoDSShape().TShape(), m_shape.TShape());
}

} // namespace test_shape_entity_cpp
