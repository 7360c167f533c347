// The show and hide entries of the main window: their change lists (order, one record per
// shape), one undo step restoring every shape, the empty cases, and the viewer highlight and
// actor merge without a viewer.

#include "features/FeatureTestSupport.h"

#include "AttributeCommands.h"
#include "OvraCommandManager.h"
#include "OvraSelectionMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"
#include "ShapeVisibilityChanges.h"

#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_visibility_slots_cpp {

using command_test::MessageCapture;
using edit_test::ShapeAt;

namespace {

// Every test reaches the GUI manager through this shared instance, so slot calls and the selection
// act on one global state.
SarnTopGUIManager* Gui()
{
    return SarnTopGUIManager::GetInstance();
}

OvraCommandManager* Commands()
{
    return OvraCommandManager::GetInstance();
}

// Clears the list before adding, so each call replaces the previous selection. Duplicates in
// labels are kept: Select({b, a, b}) puts three shapes in the list, which the second test relies
// on.
void Select(const std::vector<TDF_Label>& labels)
{
    OvraSelectionMgr::GetInstance()->ClearSelList();
    std::vector<TopoDS_Shape> shapes;
    for (const TDF_Label& label : labels)
        shapes.push_back(ShapeAt(label));
    OvraSelectionMgr::GetInstance()->AddShapesToSelectionList(shapes);
}

// Turns a label into its entry text, the form held in ShapeVisibilityChange::entry, so records and
// expectations compare as strings.
std::string Entry(const TDF_Label& label)
{
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return entry.ToCString();
}

// Reads the visibility the label manager currently holds for the label's shape, so it sees the
// state after any command, undo or redo.
bool Visible(const TDF_Label& label)
{
    return ShapeLabelMgr::GetInstance()->GetShapeVisibilty(ShapeAt(label));
}

// One expected change: the label it concerns and its visibility before and after the command.
struct Record
{
    TDF_Label label;
    bool before;
    bool after;
};

// Order counts: the i-th change is compared with the i-th record. The size assertion returns from
// this function on a mismatch, so indexing never runs past the shorter list.
void ExpectChanges(const std::vector<ShapeVisibilityChange>& actual, const std::vector<Record>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Tags every failure below with the record index, so a mismatch names its position in the
        // list.
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].entry, Entry(expected[i].label));
        EXPECT_EQ(actual[i].visibleBefore, expected[i].before);
        EXPECT_EQ(actual[i].visibleAfter, expected[i].after);
    }
}

// The changes of the command on top of the undo stack.
std::vector<ShapeVisibilityChange> StackedChanges()
{
    // An empty stack gives an empty list rather than a call to back(), so the caller's size check
    // fails cleanly.
    if (Commands()->GetUndoStack().empty())
        return {};
    // A top command of another type also yields an empty list, which again fails the size check.
    auto* batch = dynamic_cast<BatchShapeVisibilityCommand*>(Commands()->GetUndoStack().back());
    return batch ? batch->GetChanges() : std::vector<ShapeVisibilityChange>{};
}

class MainWindowVisibility : public ::testing::Test
{
protected:
    // Three boxes 20 units apart along x, each created shown. Every test therefore starts with a,
    // b and c visible, in that document order, and no command on the undo stack.
    void SetUp() override
    {
        doc = feature_test::StartFeatureDocument();
        a = feature_test::ShownBox(doc, 0, 0, 0);
        b = feature_test::ShownBox(doc, 20, 0, 0);
        c = feature_test::ShownBox(doc, 40, 0, 0);
    }
    Handle(TDocStd_Document) doc;
    TDF_Label a, b, c;
};

} // namespace

TEST_F(MainWindowVisibility, ShowOnlyKeepsDocumentOrderAndOneUndoRestoresAll)
{
    // Hidden directly through the label manager rather than by a command, so the undo stack stays
    // empty and the slot's command is the only entry.
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(ShapeAt(b), false);
    Select({b});
    Gui()->m_Slot_RequestShowOnlySelection();
    ASSERT_EQ(Commands()->GetUndoStack().size(), 1u);
    // The records follow document order a, b, c rather than selection order. b's record flips
    // false to true, and a and c flip true to false.
    ExpectChanges(StackedChanges(), {{a, true, false}, {b, false, true}, {c, true, false}});
    EXPECT_FALSE(Visible(a));
    EXPECT_TRUE(Visible(b));
    EXPECT_FALSE(Visible(c));

    // One undo restores all three shapes, b back to hidden as well, and empties the stack. Redo
    // then reapplies the whole batch as a single step.
    EXPECT_EQ(Commands()->Undo(), eStatusCode::Success);
    EXPECT_TRUE(Visible(a));
    EXPECT_FALSE(Visible(b));
    EXPECT_TRUE(Visible(c));
    EXPECT_TRUE(Commands()->GetUndoStack().empty());
    EXPECT_EQ(Commands()->Redo(), eStatusCode::Success);
    EXPECT_FALSE(Visible(a));
    EXPECT_TRUE(Visible(b));
}

TEST_F(MainWindowVisibility, ShapeSelectedTwiceGivesOneRecord)
{
    // b is picked twice, and the list really holds three entries, as checked next.
    Select({b, a, b});
    ASSERT_EQ(OvraSelectionMgr::GetInstance()->GetshapeListNoptr().size(), 3u);
    // With false as the argument, every record ends hidden. The list keeps first-selection order,
    // b before a, and drops the second b.
    ExpectChanges(BuildSelectionVisibilityChanges(false), {{b, true, false}, {a, true, false}});

    // The hide command stores exactly the records the builder produced, and c, which was never
    // selected, stays visible.
    Gui()->m_Slot_RequestHideSelection();
    ASSERT_EQ(Commands()->GetUndoStack().size(), 1u);
    ExpectChanges(StackedChanges(), {{b, true, false}, {a, true, false}});
    EXPECT_FALSE(Visible(a));
    EXPECT_FALSE(Visible(b));
    EXPECT_TRUE(Visible(c));

    // Showing the lone hidden shape pushes a second command whose only record flips a from false
    // back to true.
    Select({a});
    Gui()->m_Slot_RequestShowSelection();
    ASSERT_EQ(Commands()->GetUndoStack().size(), 2u);
    ExpectChanges(StackedChanges(), {{a, false, true}});
    EXPECT_TRUE(Visible(a));
}

TEST_F(MainWindowVisibility, ShowAllListsEveryShapeAndEmptyListsRunNothing)
{
    // Everything visible already: every record says so.
    ExpectChanges(BuildShowAllVisibilityChanges(), {{a, true, true}, {b, true, true}, {c, true, true}});

    // Nothing selected: hide, show and show-only run nothing, and nothing is hidden.
    Select({});
    // With nothing selected, none of the three slots pushes a command.
    Gui()->m_Slot_RequestHideSelection();
    Gui()->m_Slot_RequestShowSelection();
    Gui()->m_Slot_RequestShowOnlySelection();
    EXPECT_TRUE(Commands()->GetUndoStack().empty());
    EXPECT_TRUE(Visible(a) && Visible(b) && Visible(c));

    // a and c are hidden outside the command stack, so show-all has both changed and unchanged
    // shapes to list.
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(ShapeAt(a), false);
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(ShapeAt(c), false);
    Gui()->m_Slot_RequestShowAll();
    ASSERT_EQ(Commands()->GetUndoStack().size(), 1u);
    // Show-all lists every shape. b, already visible, still gets a record, true to true.
    ExpectChanges(StackedChanges(), {{a, false, true}, {b, true, true}, {c, false, true}});
    EXPECT_TRUE(Visible(a) && Visible(b) && Visible(c));
    // Undo returns a and c to hidden and leaves b visible, as each record's before value says.
    EXPECT_EQ(Commands()->Undo(), eStatusCode::Success);
    EXPECT_FALSE(Visible(a));
    EXPECT_TRUE(Visible(b));
    EXPECT_FALSE(Visible(c));

    // An empty list is no command at all.
    ApplyVisibilityChanges({});
    EXPECT_TRUE(Commands()->GetUndoStack().empty());
}

TEST_F(MainWindowVisibility, HighlightAndMergeWithoutAViewer)
{
    // Sets the environment flag before any message is raised in this test.
    qputenv("OVRA_DUMP_MESSAGE", "1");
    // This precondition means both calls below run with no viewer, so each one ends in a message.
    ASSERT_EQ(Gui()->GetGeometryViewer(), nullptr);
    Select({a});
    MessageCapture messages;
    Gui()->HighlightSelectionInViewer();
    ASSERT_EQ(messages.Messages().size(), 1u);
    // Highlighting with no viewer yields exactly this one message, and the selection survives
    // untouched.
    EXPECT_EQ(messages.Messages()[0], std::make_pair(0, QStringLiteral("No Geometry Viewer!")));
    EXPECT_EQ(OvraSelectionMgr::GetInstance()->GetshapeListNoptr().size(), 1u);

    // The merge slot adds a second message carrying its own function name, after the highlight
    // message.
    Gui()->m_Slot_OnMergeActors();
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[1], std::make_pair(0, QStringLiteral("SarnTopGUIManager::m_Slot_OnMergeActors()")));
}

} // namespace test_visibility_slots_cpp
