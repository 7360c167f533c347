// Named shape groups held in memory. The instance lives for the whole process, so each
// case uses names of its own.

#include "OvraGroupDataMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopLoc_Location.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <gtest/gtest.h>

namespace test_shape_group_cpp {

namespace {
// Every case shares this one process-wide manager, so each case picks group names no other case
// uses.
OvraGroupDataMgr& Groups()
{
    return *OvraGroupDataMgr::GetInstance();
}
} // namespace

TEST(ShapeGroup, OneInstance)
{
    EXPECT_EQ(OvraGroupDataMgr::GetInstance(), OvraGroupDataMgr::GetInstance());
}

TEST(ShapeGroup, MembersKeepTheirOrderAndIdentity)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(1).Shape();
    gp_Trsf move;
    move.SetTranslation(gp_Vec(0, 0, 9));
    // Moved keeps the same underlying TShape and only changes the location. So movedBox is not
    // IsEqual to box, yet it shares box's TShape, as the last check of this case expects.
    const TopoDS_Shape movedBox = box.Moved(TopLoc_Location(move));

    Groups().SetGroupData("order", {sphere, box, movedBox});
    // The list comes back in the order it was set, with each shape keeping its location, not
    // sorted or deduplicated.
    const std::vector<TopoDS_Shape> members = Groups().GetGroupData("order");
    ASSERT_EQ(members.size(), 3u);
    EXPECT_TRUE(members[0].IsEqual(sphere));
    EXPECT_TRUE(members[1].IsEqual(box));
    EXPECT_TRUE(members[2].IsEqual(movedBox));
    EXPECT_EQ(members[2].TShape(), box.TShape());
}

TEST(ShapeGroup, UnknownNameGivesNothingAndCreatesNothing)
{
    EXPECT_TRUE(Groups().GetGroupData("never set").empty());
    EXPECT_FALSE(Groups().IsGroupExist("never set"));
    // A lookup of an unknown name must not add an empty entry, so neither the existence check nor
    // the full map sees it afterwards.
    EXPECT_TRUE(Groups().GetAllGroupData().count("never set") == 0);
}

TEST(ShapeGroup, SettingAgainReplacesTheWholeList)
{
    const TopoDS_Shape a = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    const TopoDS_Shape b = BRepPrimAPI_MakeBox(2, 2, 2).Shape();
    Groups().SetGroupData("replace", {a, b});
    Groups().SetGroupData("replace", {b});
    const auto members = Groups().GetGroupData("replace");
    ASSERT_EQ(members.size(), 1u);
    EXPECT_TRUE(members[0].IsEqual(b));

    // An empty list still keeps the name registered; only the member list becomes empty.
    Groups().SetGroupData("replace", {});
    EXPECT_TRUE(Groups().IsGroupExist("replace"));
    EXPECT_TRUE(Groups().GetGroupData("replace").empty());
}

TEST(ShapeGroup, NamesAreListedInByteOrder)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    // "grp a" is set twice but appears once in the expected names, so setting a name again
    // replaces its entry rather than adding a second one.
    for (const char* name : {"grp b", "grp B", "grp a", "grp", "grp 组", "grp a"})
        Groups().SetGroupData(name, {box});
    // The empty string is accepted as a group name like any other.
    Groups().SetGroupData("", {});

    std::vector<std::string> ours;
    // Filter down to this case's names, because the shared instance still holds groups left by the
    // other cases.
    for (const std::string& name : Groups().GetGroupNames())
        if (name.empty() || name.rfind("grp", 0) == 0)
            ours.push_back(name);
    // Plain byte order: the shorter prefix "grp" comes first, and uppercase 'B' (0x42) sorts
    // before lowercase 'a' (0x61). The non-ASCII name comes last because its first UTF-8 byte is
    // above 0x7F.
    const std::vector<std::string> expected = {"", "grp", "grp B", "grp a", "grp b", "grp 组"};
    EXPECT_EQ(ours, expected);
    EXPECT_TRUE(Groups().IsGroupExist(""));

    // The full map is keyed by group name, so each name maps to its current member list.
    const OvraGroupDataMgr::GroupMap all = Groups().GetAllGroupData();
    EXPECT_EQ(all.at("grp B").size(), 1u);
    EXPECT_EQ(all.count("grp b"), 1u);
}

} // namespace test_shape_group_cpp
