// The shared document undo and redo of a command: hooks, failures, and the document kept in
// step with the command stacks (every transaction of a command, none, or a refusal when the
// document no longer holds them).

#include "CommandTestSupport.h"

#include "OvraCommandManager.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"

#include <Standard_DomainError.hxx>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace test_document_undo_cpp {

using namespace command_test;

namespace {

// Shorthand for the command manager singleton.
OvraCommandManager* Manager()
{
    return OvraCommandManager::GetInstance();
}

} // namespace

TEST(DocumentUndo, NewCommandFailsUntilExecuteSetsSuccess)
{
    StartWithDocument();
    ScriptedCommand command;
    EXPECT_EQ(command.GetStatusCode(), 1);
    // A fresh command starts at 1 and stays there until Execute is told to leave 0. ResetStatus
    // then puts it back to 1.
    command.statusAfterExecute = 1;
    command.Execute();
    EXPECT_EQ(command.GetStatusCode(), 1);
    command.statusAfterExecute = 0;
    command.Execute();
    EXPECT_EQ(command.GetStatusCode(), 0);
    command.ResetStatus();
    EXPECT_EQ(command.GetStatusCode(), 1);
    // The other defaults, both flags, tree refresh after execute and undoability, all start true.
    EXPECT_TRUE(command.GetFlagA());
    EXPECT_TRUE(command.GetFlagB());
    EXPECT_TRUE(command.IsRefreshTreeAfterExecute());
    EXPECT_TRUE(command.IsUndoable());
}

TEST(DocumentUndo, HooksRunAroundTheDocumentStepInOrder)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    std::vector<std::string> order;
    auto* command = new ScriptedCommand();
    // Each hook records the shape count at its call. The pre-hook must see the document before the
    // step and the post-hook after it: undo goes from 1 to 0 and redo from 0 to 1.
    command->preHook = [&] { order.push_back("pre:" + std::to_string(ShapeCount())); };
    command->postHook = [&] { order.push_back("post:" + std::to_string(ShapeCount())); };
    ASSERT_EQ(RunUICommand(command), 0);
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
    EXPECT_EQ(order, (std::vector<std::string>{"pre:1", "post:0", "pre:0", "post:1"}));
    // A successful redo leaves status 0.
    EXPECT_EQ(command->GetStatusCode(), 0);
}

TEST(DocumentUndo, EveryTransactionOfTheCommandIsRevertedAndRepeated)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    CommitBox(doc, 5.0); // before the command: never touched by its undo
    auto* command = new ScriptedCommand();
    command->transactions = 3;
    ASSERT_EQ(RunUICommand(command), 0);
    // The three transactions became one step of the document's undo list.
    EXPECT_EQ(command->GetDocumentStepCount(), 1);
    // Two steps: the earlier committed box plus the command's merged step.
    EXPECT_EQ(doc->GetAvailableUndos(), 2);
    EXPECT_EQ(ShapeCount(), 4);
    // One undo removes all three of the command's shapes, 4 down to 1, and takes back only one
    // document step.
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 1);
    EXPECT_EQ(doc->GetAvailableUndos(), 1);
    ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 4);
}

TEST(DocumentUndo, CommandWithoutTransactionsTakesNoDocumentStepButRunsItsHooks)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    CommitBox(doc, 5.0);
    int hooks = 0;
    auto* command = new ScriptedCommand();
    // With zero transactions, undo and redo leave the document as it is but still call both hooks,
    // so the count reaches 2 and then 4.
    command->transactions = 0;
    command->preHook = [&] { ++hooks; };
    command->postHook = [&] { ++hooks; };
    ASSERT_EQ(RunUICommand(command), 0);
    EXPECT_EQ(command->GetDocumentStepCount(), 0);
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 1);
    EXPECT_EQ(hooks, 2);
    ASSERT_EQ(Manager()->Redo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 1);
    EXPECT_EQ(hooks, 4);
}

TEST(DocumentUndo, ADocumentThatNoLongerHoldsTheStepsRefuses)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    // Each command's two transactions become one step: a limit of one keeps only the second.
    doc->SetUndoLimit(1);
    auto* first = new ScriptedCommand();
    first->transactions = 2;
    auto* second = new ScriptedCommand();
    second->transactions = 2;
    ASSERT_EQ(RunUICommand(first), 0);
    ASSERT_EQ(RunUICommand(second), 0);
    // Undoing the second command works and leaves the first command's two shapes.
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 2);

    int hooks = 0;
    // The hook counts calls, showing that a refused undo never reaches the hooks.
    first->preHook = [&] { ++hooks; };
    MessageCapture capture;
    EXPECT_EQ(Manager()->Undo(), eStatusCode::Failed);
    EXPECT_EQ(first->GetStatusCode(), 1);
    EXPECT_EQ(hooks, 0);
    EXPECT_EQ(ShapeCount(), 2);
    EXPECT_EQ(Manager()->GetUndoStack().size(), 1u);
    EXPECT_EQ(Manager()->GetRedoStack().size(), 1u);
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].first, 2);
    EXPECT_EQ(capture.Messages()[0].second, QStringLiteral("Undo failed: the document has nothing to undo."));

    // Redo of the second still works: its steps are on the redo list.
    EXPECT_EQ(Manager()->Redo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 4);
}

TEST(DocumentUndo, ForeignTransactionOnTopRefusesRedo)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    ASSERT_EQ(RunUICommand(new ScriptedCommand()), 0);
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    CommitBox(doc, 3.0); // clears the document's redo list behind the manager's back
    MessageCapture capture;
    EXPECT_EQ(Manager()->Redo(), eStatusCode::Failed);
    EXPECT_TRUE(capture.Contains(QStringLiteral("Redo failed: the document has nothing to redo.")));
    // The refused redo keeps the command on the redo stack and leaves only the foreign box in the
    // document.
    EXPECT_EQ(Manager()->GetRedoStack().size(), 1u);
    EXPECT_EQ(ShapeCount(), 1);
}

TEST(DocumentUndo, EmptyHooksWithNothingToUndoStillSucceed)
{
    StartWithDocument();
    ScriptedCommand command; // never bracketed by the manager: one plain document step
    // With no step to undo, empty hooks and false, undo still succeeds and leaves no viewer
    // refresh pending. The redo with true must leave both viewer and geometry-tree refreshes
    // pending.
    EXPECT_TRUE(IUICommand::RunDocumentUndo(&command, {}, {}, false));
    EXPECT_EQ(command.GetStatusCode(), 0);
    EXPECT_FALSE(SarnTopGUIManager::GetInstance()->IsViewerRefreshPending());
    EXPECT_TRUE(IUICommand::RunDocumentRedo(&command, {}, {}, true));
    EXPECT_TRUE(SarnTopGUIManager::GetInstance()->IsViewerRefreshPending());
    EXPECT_TRUE(SarnTopGUIManager::GetInstance()->IsGeometryTreeRefreshPending());
}

TEST(DocumentUndo, FailuresOfHooksAndMissingDocument)
{
    struct HookCase
    {
        const char* what;
        bool undo;
        bool pre;
        std::function<void()> raise;
        const char* text;
        bool documentStepDone;
    };
    // Kernel and std exceptions report their own text, and other throws report a fixed text naming
    // the phase. A pre-hook failure stops before the document step; a post-hook failure comes
    // after it.
    const HookCase cases[] = {
        {"kernel failure in the pre-hook", true, true, [] { throw Standard_DomainError("pre went 50% wrong"); },
         "pre went 50% wrong", false},
        {"std exception in the pre-hook", true, true, [] { throw std::runtime_error("no %d here"); }, "no %d here",
         false},
        {"other throw in the pre-hook", true, true, [] { throw 1; }, "Undo failed in pre-hook.", false},
        {"other throw in the post-hook", true, false, [] { throw 1; }, "Undo failed in post-hook.", true},
        {"other throw in the redo pre-hook", false, true, [] { throw 1; }, "Redo failed in pre-hook.", false},
        {"other throw in the redo post-hook", false, false, [] { throw 1; }, "Redo failed in post-hook.", true},
    };
    const Handle(TDocStd_Document) doc = StartWithDocument();
    for (const HookCase& c : cases) {
        // Each row commits a fresh box. Redo rows undo it first, so the document holds one step to
        // redo.
        CommitBox(doc, 1.0);
        if (!c.undo)
            doc->Undo();
        const int before = ShapeCount();
        ScriptedCommand command;
        MessageCapture capture;
        const IUICommand::Hook pre = c.pre ? c.raise : IUICommand::Hook();
        const IUICommand::Hook post = c.pre ? IUICommand::Hook() : c.raise;
        const bool result = c.undo ? IUICommand::RunDocumentUndo(&command, pre, post, false)
                                   : IUICommand::RunDocumentRedo(&command, pre, post, false);
        EXPECT_FALSE(result) << c.what;
        EXPECT_EQ(command.GetStatusCode(), 1) << c.what;
        ASSERT_EQ(capture.Messages().size(), 1u) << c.what << ": " << capture.Text().toStdString();
        EXPECT_EQ(capture.Messages()[0].second.toStdString(), c.text) << c.what;
        EXPECT_EQ(capture.Messages()[0].first, 2) << c.what;
        // For example, a post-hook failure on undo leaves one shape fewer than before, while any
        // pre-hook failure leaves the count unchanged.
        const int expected = c.documentStepDone ? (c.undo ? before - 1 : before + 1) : before;
        EXPECT_EQ(ShapeCount(), expected) << c.what;
    }

    // With no active document, both calls must fail with status 3 before any hook runs.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    for (bool undo : {true, false}) {
        ScriptedCommand command;
        MessageCapture capture;
        bool hookRan = false;
        const bool result = undo ? IUICommand::RunDocumentUndo(&command, [&] { hookRan = true; }, {}, true)
                                 : IUICommand::RunDocumentRedo(&command, [&] { hookRan = true; }, {}, true);
        EXPECT_FALSE(result);
        EXPECT_FALSE(hookRan);
        EXPECT_EQ(command.GetStatusCode(), 3);
        ASSERT_EQ(capture.Messages().size(), 1u);
        EXPECT_EQ(capture.Messages()[0].second,
                  undo ? QStringLiteral("Undo failed: no active document.") : QStringLiteral("Redo failed: no active document."));
    }
    // Restores the document in the shared document manager for whatever runs next.
    ShapeDocMgr::GetInstance()->SetDoc(doc);
}

} // namespace test_document_undo_cpp
