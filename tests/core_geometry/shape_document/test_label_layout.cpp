/*
 * Checks the label-level helpers that shape documents are built on. It covers the name-to-type
 * table of ShapeParaCreatorTool, entry text formed from label tags, parameters written onto a
 * label or onto a tagged child, UTF-8 names and the SarnNameIndexMgr counter. Each test except the
 * counter test makes its own document through NewDocument and works only on labels under its Main
 * label, so those tests share no label state. The counter test reads a process-wide value and
 * expects its first three calls to return 0, 1 and 2.
 */
#include "ShapeDocTestSupport.h"

#include "SarnNameIndexMgr.h"
#include "ShapeParaCreatorTool.h"
#include "internal/LabelLayoutAccess.h"

#include <TDataStd_AsciiString.hxx>
#include <TDataStd_BooleanList.hxx>
#include <TDataStd_Integer.hxx>
#include <TDataStd_Real.hxx>
#include <TDataXtd_Position.hxx>
#include <TDF_Tool.hxx>

#include <gtest/gtest.h>

namespace test_label_layout_cpp {

using namespace shape_doc_test;

TEST(LabelLayout, ParaTypeByName)
{
    // Matching is exact: "Length" gives PARA_TYPE_REAL but the lowercase "length" gives
    // PARA_TYPE_NONE, as does the empty name. Names such as "Type", "Enabled" and "Display Mode"
    // are not in the table either.
    const std::pair<const char*, ePARAMETER_TYPE> cases[] = {
        {"Visibility", PARA_TYPE_BOOLEAN}, {"Closed", PARA_TYPE_BOOLEAN},     {"Length", PARA_TYPE_REAL},
        {"Bottom Radius", PARA_TYPE_REAL}, {"Mesh Size", PARA_TYPE_REAL},     {"Angle3", PARA_TYPE_REAL},
        {"Color", PARA_TYPE_POINT},        {"Normal", PARA_TYPE_POINT},       {"Number Polygon", PARA_TYPE_INTEGER},
        {"Element", PARA_TYPE_INTEGER},    {"Material", PARA_TYPE_TEXT},      {"Name", PARA_TYPE_TEXT},
        {"length", PARA_TYPE_NONE},        {"", PARA_TYPE_NONE},              {"Type", PARA_TYPE_NONE},
        {"Enabled", PARA_TYPE_NONE},       {"Display Mode", PARA_TYPE_NONE},
    };
    // The name is streamed into each failure message so that a failing row can be told apart from
    // the others.
    for (const auto& c : cases)
        EXPECT_EQ(ShapeParaCreatorTool::GetParaType(c.first), c.second) << c.first;
}

// The entry text is written from the tags directly; it must read as the kernel's own, which
// other code parses back into labels.
TEST(LabelLayout, EntryTextIsTheKernelsOwn)
{
    Handle(TDocStd_Document) doc = NewDocument();
    const TDF_Label root = doc->Main().Root();
    TDF_Label deep = doc->Main();
    // Passing Standard_True creates each missing child, building a chain 38 labels deep below
    // Main. The chain includes tag 0, the largest 32-bit int, repeated tags and tags of many digit
    // counts, all of which the entry text must render.
    for (int tag : {7, 0, 2147483647, 12, 1, 1, 3, 99999, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                    21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33})
        deep = deep.FindChild(tag, Standard_True);
    // The cases are the root, Main, a child that FindChild(1).FindChild(195) creates on the fly,
    // and labels at several depths of the chain. For each one the expected text comes from
    // TDF_Tool::Entry, so both texts must agree character for character.
    const TDF_Label cases[] = {root, doc->Main(), doc->Main().FindChild(1).FindChild(195), deep.Father().Father(),
                               deep, deep.Father().Father().Father().Father().Father().Father().Father().Father()};
    for (const TDF_Label& label : cases) {
        TCollection_AsciiString expected;
        TDF_Tool::Entry(label, expected);
        EXPECT_EQ(ovra_shape_doc::EntryOf(label), std::string(expected.ToCString())) << label.Depth();
    }
    EXPECT_EQ(ovra_shape_doc::EntryOf(root), "0:");
    // A null label gives an empty string rather than an entry or a failure.
    EXPECT_EQ(ovra_shape_doc::EntryOf(TDF_Label()), "");
}

TEST(LabelLayout, AddParameterByNameWritesOnTheLabelItself)
{
    Handle(TDocStd_Document) doc = NewDocument();
    TDF_Label label = doc->Main().FindChild(50);
    // Each call writes its value attribute and renames the label itself instead of making a child.
    // After three calls the name is the last one, "Where", and the integer, real and position
    // attributes sit side by side on one label.
    ShapeParaCreatorTool::AddParameterByName(label, "Count", 3);
    ShapeParaCreatorTool::AddParameterByName(label, "Size", 2.5);
    ShapeParaCreatorTool::AddParameterByName(label, "Where", gp_Pnt(1, 2, 3));
    EXPECT_EQ(ShapeParaCreatorTool::GetAsciiName(label), "Where");
    Handle(TDataStd_Integer) integer;
    Handle(TDataStd_Real) real;
    Handle(TDataXtd_Position) pos;
    ASSERT_TRUE(label.FindAttribute(TDataStd_Integer::GetID(), integer));
    ASSERT_TRUE(label.FindAttribute(TDataStd_Real::GetID(), real));
    ASSERT_TRUE(label.FindAttribute(TDataXtd_Position::GetID(), pos));
    EXPECT_EQ(integer->Get(), 3);
    EXPECT_EQ(real->Get(), 2.5);
    EXPECT_TRUE(pos->GetPosition().IsEqual(gp_Pnt(1, 2, 3), 0.0));
    EXPECT_EQ(label.NbChildren(), 0);

    // A boolean on a label holding several booleans leaves exactly one.
    Handle(TDataStd_BooleanList) list = TDataStd_BooleanList::Set(label);
    list->Append(true);
    list->Append(true);
    list->Append(true);
    // The three true entries already in the list are replaced by a single false entry, not
    // appended to.
    ShapeParaCreatorTool::AddParameterByName(label, "Flag", false);
    ASSERT_TRUE(label.FindAttribute(TDataStd_BooleanList::GetID(), list));
    EXPECT_EQ(list->Extent(), 1);
    EXPECT_FALSE(list->First());
}

TEST(LabelLayout, AddParameterChildKindsAndExistingValues)
{
    Handle(TDocStd_Document) doc = NewDocument();
    TDF_Label parent = doc->Main().FindChild(50);
    // AddParameterChild creates the child at the given tag under parent with a default value of
    // the chosen kind: 0.0 for Real, 0 for Integer and a Position attribute for Position.
    TDF_Label real = AddParameterChild(parent, 9, "Length", ParameterValueKind::Real);
    TDF_Label integer = ShapeParaCreatorTool::AddParameterChild(parent, 10, "Count", ParameterValueKind::Integer);
    TDF_Label point = AddParameterChild(parent, 11, "Base Point", ParameterValueKind::Position);
    // Text, and the raw kind value 4, each leave the child with a single attribute, which reads
    // back as its name.
    TDF_Label text = AddParameterChild(parent, 12, "w", ParameterValueKind::Text);
    TDF_Label other = AddParameterChild(parent, 13, "x", 4);
    EXPECT_EQ(real.Tag(), 9);
    EXPECT_TRUE(real.Father().IsEqual(parent));

    Handle(TDataStd_Real) r;
    ASSERT_TRUE(real.FindAttribute(TDataStd_Real::GetID(), r));
    EXPECT_EQ(r->Get(), 0.0);
    Handle(TDataStd_Integer) i;
    ASSERT_TRUE(integer.FindAttribute(TDataStd_Integer::GetID(), i));
    EXPECT_EQ(i->Get(), 0);
    Handle(TDataXtd_Position) p;
    ASSERT_TRUE(point.FindAttribute(TDataXtd_Position::GetID(), p));
    EXPECT_EQ(text.NbAttributes(), 1);
    EXPECT_EQ(ShapeParaCreatorTool::GetAsciiName(text), "w");
    EXPECT_EQ(other.NbAttributes(), 1);

    // An existing child keeps its value and takes the new name.
    r->Set(12.5);
    // Asking again for tag 9 returns the same label rather than a new one, so the value of 12.5
    // survives.
    TDF_Label again = AddParameterChild(parent, 9, "Width", ParameterValueKind::Real);
    EXPECT_TRUE(again.IsEqual(real));
    EXPECT_EQ(ShapeParaCreatorTool::GetAsciiName(real), "Width");
    ASSERT_TRUE(real.FindAttribute(TDataStd_Real::GetID(), r));
    EXPECT_EQ(r->Get(), 12.5);

    // FindParameterChild looks children up by name and returns a null label when no child matches.
    EXPECT_TRUE(ShapeParaCreatorTool::FindParameterChild(parent, "Base Point").IsEqual(point));
    EXPECT_TRUE(ShapeParaCreatorTool::FindParameterChild(parent, "Nothing").IsNull());
}

TEST(LabelLayout, Utf8NameTexts)
{
    Handle(TDocStd_Document) doc = NewDocument();
    TDF_Label label = doc->Main().FindChild(50);
    std::string text = "unchanged";
    // With no name on the label, GetUtf8Name returns false and leaves the output string as it was.
    EXPECT_FALSE(ShapeParaCreatorTool::GetUtf8Name(label, text));
    EXPECT_EQ(text, "unchanged");
    const std::string chinese = "\xE4\xB8\x8D\xE9\x94\x88\xE9\x92\xA2 304"; // stainless steel 304
    ShapeParaCreatorTool::SetUtf8Name(label, chinese);
    ASSERT_TRUE(ShapeParaCreatorTool::GetUtf8Name(label, text));
    EXPECT_EQ(text, chinese);
}

TEST(LabelNameIndex, CounterStartsAtZeroAndCountsUp)
{
    // Each call returns the current count and then advances it, so three consecutive calls give 0,
    // 1 and 2.
    EXPECT_EQ(SarnNameIndexMgr::GetGlobeIndex(), 0);
    EXPECT_EQ(SarnNameIndexMgr::GetGlobeIndex(), 1);
    EXPECT_EQ(SarnNameIndexMgr::GetGlobeIndex(), 2);
}

} // namespace test_label_layout_cpp
