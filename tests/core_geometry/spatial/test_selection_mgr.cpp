/*
 * Tests the OvraSelectionMgr singleton, which keeps a selection list of values, a list of shape
 * pointers and a backup list. GetInstance returns the same object to every test, so the fixture
 * clears the selection and backup lists first, and ClearSelList empties the pointer list as well.
 * Most checks turn on matching by TShape, under which a moved copy of a part counts as that part.
 */
#include "OvraSelectionMgr.h"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopLoc_Location.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

namespace test_selection_mgr_cpp {

namespace {

TopoDS_Shape MakeBox(double size = 1.0)
{
    return BRepPrimAPI_MakeBox(size, size, size).Shape();
}

// The copy shares the original's TShape and differs only in its location.
TopoDS_Shape Moved(const TopoDS_Shape& shape, double dx)
{
    gp_Trsf trsf;
    trsf.SetTranslation(gp_Vec(dx, 0, 0));
    return shape.Moved(TopLoc_Location(trsf));
}

class SelectionMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The instance is shared across tests, so both lists are emptied before each one. The
        // fixture does not own the pointer.
        m_sel = OvraSelectionMgr::GetInstance();
        m_sel->ClearSelList();
        m_sel->ClearBackupSelList();
    }
    OvraSelectionMgr* m_sel = nullptr;
};

} // namespace

TEST_F(SelectionMgrTest, InstanceIsOneAndStartsEmpty)
{
    EXPECT_EQ(OvraSelectionMgr::GetInstance(), m_sel);
    EXPECT_TRUE(m_sel->GetshapeListNoptr().empty());
    EXPECT_TRUE(m_sel->GetBackupshapeList().empty());
}

TEST_F(SelectionMgrTest, ValueAddKeepsDuplicatesAndRemoveTakesTheFirstByTShape)
{
    const TopoDS_Shape a = MakeBox();
    const TopoDS_Shape b = MakeBox(2.0);
    m_sel->AddToSelectionList(a);
    m_sel->AddToSelectionList(b);
    // Value adds keep a moved copy of a part beside the part itself.
    const TopoDS_Shape aMoved = Moved(a, 5.0);
    m_sel->AddToSelectionList(aMoved);
    ASSERT_EQ(m_sel->GetshapeListNoptr().size(), 3u);

    // A located instance of the same part matches the first selected instance.
    m_sel->RemoveFromeSelectionList(Moved(a, -3.0));
    // The removal took a at index 0, leaving b and then aMoved in that order.
    ASSERT_EQ(m_sel->GetshapeListNoptr().size(), 2u);
    EXPECT_TRUE(m_sel->GetshapeListNoptr()[0].IsSame(b));
    EXPECT_TRUE(m_sel->GetshapeListNoptr()[1].IsEqual(aMoved));

    // A shape that is not selected changes nothing.
    m_sel->RemoveFromeSelectionList(MakeBox(3.0));
    EXPECT_EQ(m_sel->GetshapeListNoptr().size(), 2u);
}

TEST_F(SelectionMgrTest, NullShapesMatchOnlyNullShapes)
{
    const TopoDS_Shape a = MakeBox();
    m_sel->AddToSelectionList(a);
    m_sel->AddToSelectionList(TopoDS_Shape());
    // Both null shapes are kept, and removing a null shape drops only the first of them.
    m_sel->AddToSelectionList(TopoDS_Shape());
    ASSERT_EQ(m_sel->GetshapeListNoptr().size(), 3u);
    m_sel->RemoveFromeSelectionList(TopoDS_Shape());
    ASSERT_EQ(m_sel->GetshapeListNoptr().size(), 2u);
    EXPECT_TRUE(m_sel->GetshapeListNoptr()[0].IsSame(a));
    EXPECT_TRUE(m_sel->GetshapeListNoptr()[1].IsNull());
}

TEST_F(SelectionMgrTest, PointerListBlocksValueAddsAndRejectsItsOwnDuplicates)
{
    const TopoDS_Shape a = MakeBox();
    const TopoDS_Shape aMoved = Moved(a, 4.0);
    const TopoDS_Shape b = MakeBox(2.0);

    m_sel->AddToSelectionList(&a);
    m_sel->AddToSelectionList(&aMoved); // same TShape: not added
    m_sel->AddToSelectionList(&b);

    m_sel->AddToSelectionList(Moved(a, 9.0)); // TShape held by the pointer list
    EXPECT_TRUE(m_sel->GetshapeListNoptr().empty());
    // An unrelated part goes into the value list as usual.
    m_sel->AddToSelectionList(MakeBox(3.0));
    EXPECT_EQ(m_sel->GetshapeListNoptr().size(), 1u);

    // Clearing empties the pointer list too: the part can be selected again.
    m_sel->ClearSelList();
    m_sel->AddToSelectionList(a);
    EXPECT_EQ(m_sel->GetshapeListNoptr().size(), 1u);
}

TEST_F(SelectionMgrTest, AddShapesAppendsInOrderAndAnEmptyVectorChangesNothing)
{
    const std::vector<TopoDS_Shape> shapes{MakeBox(1.0), MakeBox(2.0), MakeBox(3.0)};
    m_sel->AddShapesToSelectionList({});
    EXPECT_TRUE(m_sel->GetshapeListNoptr().empty());
    m_sel->AddShapesToSelectionList(shapes);
    const std::vector<TopoDS_Shape>& list = m_sel->GetshapeListNoptr();
    // The shapes keep the order in which they were passed.
    ASSERT_EQ(list.size(), 3u);
    for (size_t i = 0; i < shapes.size(); ++i)
        EXPECT_TRUE(list[i].IsEqual(shapes[i]));
    // The reference shows later changes.
    m_sel->ClearSelList();
    EXPECT_TRUE(list.empty());
}

TEST_F(SelectionMgrTest, BackupListIsIndependentOfTheSelection)
{
    const TopoDS_Shape a = MakeBox();
    const TopoDS_Shape b = MakeBox(2.0);
    // Backup adds reject a part whose TShape is already there, unlike value adds to the selection.
    m_sel->AddToBackupSelectionList(a);
    m_sel->AddToBackupSelectionList(Moved(a, 1.0)); // same TShape: not added
    m_sel->AddToBackupSelectionList(b);
    m_sel->AddToSelectionList(a);
    ASSERT_EQ(m_sel->GetBackupshapeList().size(), 2u);

    // Clearing the selection leaves the backup list as it was, and clearing the backup later
    // leaves the selection as it was.
    m_sel->ClearSelList();
    EXPECT_EQ(m_sel->GetBackupshapeList().size(), 2u);

    m_sel->AddToSelectionList(b);
    m_sel->ClearBackupSelList();
    EXPECT_TRUE(m_sel->GetBackupshapeList().empty());
    EXPECT_EQ(m_sel->GetshapeListNoptr().size(), 1u);
}

TEST_F(SelectionMgrTest, SetBackupListCopiesAsGivenAndIgnoresItself)
{
    const TopoDS_Shape a = MakeBox();
    // SetBackupList keeps both copies of a with no TShape check, and passing the list itself
    // leaves it unchanged.
    m_sel->SetBackupList({a, a});
    EXPECT_EQ(m_sel->GetBackupshapeList().size(), 2u);
    m_sel->SetBackupList(m_sel->GetBackupshapeList());
    EXPECT_EQ(m_sel->GetBackupshapeList().size(), 2u);
}

TEST_F(SelectionMgrTest, CopiesCarryAllThreeLists)
{
    const TopoDS_Shape a = MakeBox();
    const TopoDS_Shape b = MakeBox(2.0);
    m_sel->AddToSelectionList(&a);
    m_sel->AddToSelectionList(b);
    m_sel->AddToBackupSelectionList(b);

    // The copy gets one value entry (b), one backup entry and the pointer list that holds a.
    OvraSelectionMgr copy(*m_sel);
    EXPECT_EQ(copy.GetshapeListNoptr().size(), 1u);
    EXPECT_EQ(copy.GetBackupshapeList().size(), 1u);
    copy.AddToSelectionList(Moved(a, 2.0)); // the copied pointer list still blocks it
    EXPECT_EQ(copy.GetshapeListNoptr().size(), 1u);

    // Self-assignment through a reference must leave the copy intact.
    OvraSelectionMgr& alias = copy;
    copy = alias;
    EXPECT_EQ(copy.GetshapeListNoptr().size(), 1u);
}

} // namespace test_selection_mgr_cpp
