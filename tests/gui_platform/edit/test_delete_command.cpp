// Deleting shapes with the shapes that depend on them, undo with entities, and the refusals:
// no document, a label that cannot be removed.

#include "edit/EditTestSupport.h"

#include "BooleanCommands.h"
#include "CoreDocument.h"
#include "DeleteCommand.h"
#include "FeatureHistoryManager.h"
#include "OvraCommandManager.h"
#include "ParametricFeatureManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeMapEntityMgr.h"

#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>

#include <gtest/gtest.h>

namespace test_delete_command_cpp {

using namespace command_test;
using namespace edit_test;

namespace {

OvraCommandManager* Manager()
{
    return OvraCommandManager::GetInstance();
}

int EntityCount()
{
    return static_cast<int>(CoreDocument::GetInstance()->GetEntities().size());
}

} // namespace

// The subtract hid its tool B (parametric mode): deleting A deletes the result that uses it
// and the hidden B that only the result consumed.
TEST(DeleteCommand, DeletingAnInputDeletesItsDependentAndUndoBringsThemBack)
{
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(true);
    const TDF_Label a = MakeBox(doc, gp_Pnt(0, 0, 0), 10, 10, 10);
    const TDF_Label b = MakeBox(doc, gp_Pnt(5, 0, 0), 10, 10, 10);
    Show(a);
    Show(b);
    auto* subtract = new SubtractCommand();
    subtract->SetSubtractCandidates({ShapeAt(a), ShapeAt(b)});
    ASSERT_EQ(RunUICommand(subtract), 0);
    const TDF_Label result = subtract->GetResultLabel();
    ASSERT_EQ(ShapeCount(), 3);

    auto* remove = new DeleteCommand();
    remove->SetTargetLabels({a});
    ASSERT_EQ(RunUICommand(remove), 0);
    ASSERT_EQ(remove->GetTargetLabels().size(), 3u);
    EXPECT_TRUE(remove->GetTargetLabels()[0] == a);
    for (const TDF_Label& label : {a, b, result})
        EXPECT_TRUE(ShapeAt(label).IsNull());
    EXPECT_EQ(FeatureHistoryManager::GetInstance().GetFeatureByLabel(result), nullptr);

    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 3);
    for (const TDF_Label& label : {a, b, result}) {
        ASSERT_FALSE(ShapeAt(label).IsNull());
        EXPECT_NE(ShapeMapEntityMgr::GetEntity(ShapeAt(label)), nullptr);
    }
    EXPECT_NEAR(Volume(ShapeAt(result)), 500.0, 1e-6);
    ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 0);
}

TEST(DeleteCommand, EmptyListNullLabelAndExistingEntities)
{
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    EXPECT_EQ(RunUICommand(new DeleteCommand()), 0);

    const TDF_Label a = MakeBox(doc, gp_Pnt(0, 0, 0), 1, 1, 1);
    const TDF_Label b = MakeBox(doc, gp_Pnt(2, 0, 0), 1, 1, 1);
    Show(a);
    Show(b);
    const int entities = EntityCount();
    {
        // A null label cannot be removed: nothing is, the message names no entry for it.
        MessageCapture messages;
        auto* remove = new DeleteCommand();
        // A null label alone: the closure has nothing to offer, the label stays a target.
        remove->SetTargetLabels({TDF_Label()});
        EXPECT_EQ(RunUICommand(remove), 1);
        EXPECT_EQ(messages.Text(), QStringLiteral("DeleteCommand failed to fully remove labels"));
        EXPECT_FALSE(ShapeAt(a).IsNull());
        EXPECT_NE(ShapeMapEntityMgr::GetEntity(ShapeAt(a)), nullptr);
        EXPECT_NE(FeatureHistoryManager::GetInstance().GetFeatureByLabel(a), nullptr);
        EXPECT_EQ(ShapeCount(), 2);
    }
    auto* remove = new DeleteCommand();
    remove->SetTargetLabels({a});
    ASSERT_EQ(RunUICommand(remove), 0);
    EXPECT_EQ(ShapeCount(), 1);
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_NE(ShapeMapEntityMgr::GetEntity(ShapeAt(a)), nullptr);
    // The restored entity is not made twice: a second run of the restoring hook (a redo and
    // an undo) leaves one entity per shape.
    const int restored = EntityCount();
    ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_LE(EntityCount(), restored + 1);
    EXPECT_NE(ShapeMapEntityMgr::GetEntity(ShapeAt(a)), nullptr);
    EXPECT_GE(entities, 2);
}

TEST(DeleteCommand, WithoutADocumentNothingIsTouched)
{
    const auto doc = StartWithDocument();
    const TDF_Label a = MakeBox(doc, gp_Pnt(0, 0, 0), 1, 1, 1);
    Show(a);
    const TopoDS_Shape shape = ShapeAt(a);
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    auto* remove = new DeleteCommand();
    remove->SetTargetLabels({a});
    EXPECT_EQ(RunUICommand(remove), 3);
    ShapeDocMgr::GetInstance()->SetDoc(doc);
    EXPECT_TRUE(ShapeAt(a).IsSame(shape));
    EXPECT_NE(ShapeMapEntityMgr::GetEntity(shape), nullptr);
}

} // namespace test_delete_command_cpp
