// The command manager's result codes, its stacks, the containment of what escapes a command,
// the parametric path and the shared document undo and redo with hooks.

#include "CommandTestSupport.h"

#include "BoxShapeParaCreator.h"
#include "OvraCommandManager.h"
#include "ParametricFeatureManager.h"
#include "ShapeDocMgr.h"

#include <Standard_Failure.hxx>
#include <Standard_DomainError.hxx>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// Reaches the manager's stacks to place an empty entry, which no public call can.
class OvraCommandManagerTestAccess
{
public:
    // These append nullptr directly to the manager's private stacks, the only way to reach the
    // NullUndoEntry and NullRedoEntry results.
    static void PushNullUndo() { OvraCommandManager::GetInstance()->m_undoStack.push_back(nullptr); }
    static void PushNullRedo() { OvraCommandManager::GetInstance()->m_redoStack.push_back(nullptr); }
};

namespace test_command_manager_cpp {

using namespace command_test;

namespace {

// All tests share this one manager instance, so stack contents carry from call to call within a
// test.
OvraCommandManager* Manager()
{
    return OvraCommandManager::GetInstance();
}

// run returns a result code. undoDepth and redoDepth are the stack sizes expected right after that
// run.
struct CodeCase
{
    const char* what;
    std::function<int()> run;
    int expected;
    std::size_t undoDepth;
    std::size_t redoDepth;
};

} // namespace

TEST(CommandManager, ResultCodesAndStacks)
{
    StartWithDocument();
    // The cases run in order on one manager, and each relies on the stacks the previous case left,
    // so they cannot be reordered. 2 is a null command, 3 is a command that refuses to run, 4 is
    // an empty stack, and a command's own nonzero status is passed through.
    const CodeCase cases[] = {
        {"null command", [] { return Manager()->ExecuteCommand(nullptr); }, 2, 0, 0},
        {"undo with empty stack", [] { return static_cast<int>(Manager()->Undo()); }, 4, 0, 0},
        {"redo with empty stack", [] { return static_cast<int>(Manager()->Redo()); }, 4, 0, 0},
        {"refused", [] {
             auto* c = new ScriptedCommand();
             c->canExecute = false;
             return RunUICommand(c);
         }, 3, 0, 0},
        {"succeeded", [] { return RunUICommand(new ScriptedCommand()); }, 0, 1, 0},
        {"redo right after a success", [] { return static_cast<int>(Manager()->Redo()); }, 4, 1, 0},
        {"own failure code", [] {
             auto* c = new ScriptedCommand();
             c->statusAfterExecute = 7;
             c->transactions = 0;
             return RunUICommand(c);
         }, 7, 1, 0},
        {"execute leaves status alone", [] {
             auto* c = new ScriptedCommand();
             // A status of 1 set by the command itself comes back unchanged, and the command is
             // not pushed.
             c->statusAfterExecute = 1;
             c->transactions = 0;
             return RunUICommand(c);
         }, 1, 1, 0},
        {"undo", [] { return static_cast<int>(Manager()->Undo()); }, 0, 0, 1},
        {"redo", [] { return static_cast<int>(Manager()->Redo()); }, 0, 1, 0},
        {"undo again", [] { return static_cast<int>(Manager()->Undo()); }, 0, 0, 1},
        {"a refused command keeps the redo stack", [] {
             auto* c = new ScriptedCommand();
             c->canExecute = false;
             return RunUICommand(c);
         }, 3, 0, 1},
        {"a failed command keeps the redo stack", [] {
             auto* c = new ScriptedCommand();
             c->statusAfterExecute = 5;
             c->transactions = 0;
             return RunUICommand(c);
         }, 5, 0, 1},
        {"a success discards the redo stack", [] { return RunUICommand(new ScriptedCommand()); }, 0, 1, 0},
        {"undo whose command refuses", [] {
             auto* c = new ScriptedCommand();
             // A refused undo returns 1 and leaves the command on the undo stack. The depth is 2:
             // the previous success plus this one.
             c->onUndo = [] { return false; };
             RunUICommand(c);
             return static_cast<int>(Manager()->Undo());
         }, 1, 2, 0},
    };
    for (const CodeCase& c : cases) {
        EXPECT_EQ(c.run(), c.expected) << c.what;
        EXPECT_EQ(Manager()->GetUndoStack().size(), c.undoDepth) << c.what;
        EXPECT_EQ(Manager()->GetRedoStack().size(), c.redoDepth) << c.what;
    }
}

TEST(CommandManager, EmptyStackEntriesGiveEightAndNine)
{
    StartWithDocument();
    OvraCommandManagerTestAccess::PushNullUndo();
    EXPECT_EQ(Manager()->Undo(), eStatusCode::NullUndoEntry);
    OvraCommandManagerTestAccess::PushNullRedo();
    EXPECT_EQ(Manager()->Redo(), eStatusCode::NullRedoEntry);
}

TEST(CommandManager, RefusedFailedAndDiscardedCommandsAreDeleted)
{
    StartWithDocument();
    bool refused = false;
    // ScriptedCommand sets the flag it is given when it is destroyed, which is how each step
    // checks whether the manager deleted the command.
    auto* r = new ScriptedCommand(&refused);
    r->canExecute = false;
    RunUICommand(r);
    EXPECT_TRUE(refused);

    bool failed = false;
    auto* f = new ScriptedCommand(&failed);
    f->statusAfterExecute = 1;
    RunUICommand(f);
    EXPECT_TRUE(failed);

    bool kept = false;
    RunUICommand(new ScriptedCommand(&kept));
    EXPECT_FALSE(kept);
    // The kept command lives first on the undo stack, then on the redo stack. It is destroyed only
    // when the next success discards the redo stack.
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_FALSE(kept); // on the redo stack now
    RunUICommand(new ScriptedCommand());
    EXPECT_TRUE(kept); // discarded with the redo stack

    bool notUndoable = false;
    auto* n = new ScriptedCommand(&notUndoable);
    // A command that is not undoable is deleted right after it succeeds and never pushed, so the
    // undo depth stays the same.
    n->SetUndoable(false);
    const std::size_t depth = Manager()->GetUndoStack().size();
    EXPECT_EQ(RunUICommand(n), 0);
    EXPECT_TRUE(notUndoable);
    EXPECT_EQ(Manager()->GetUndoStack().size(), depth);
}

TEST(CommandManager, NotUndoableSuccessKeepsTheRedoStack)
{
    StartWithDocument();
    RunUICommand(new ScriptedCommand());
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    auto* n = new ScriptedCommand();
    n->SetUndoable(false);
    n->transactions = 0;
    EXPECT_EQ(RunUICommand(n), 0);
    EXPECT_EQ(Manager()->GetRedoStack().size(), 1u);
    EXPECT_EQ(Manager()->Redo(), eStatusCode::Success);
}

TEST(CommandManager, EscapingExceptionsAreContained)
{
    struct ThrowCase
    {
        const char* what;
        std::function<void()> raise;
        const char* detail; // "" when no text precedes the line
        const char* line;
    };
    // The texts contain % signs, so the exact-match checks show they reach the message as written.
    // A thrown int carries no text, so only the fixed line is written.
    const ThrowCase cases[] = {
        {"kernel failure", [] { throw Standard_DomainError("kernel says 100% no"); }, "kernel says 100% no",
         "Command OCC exception."},
        {"standard exception", [] { throw std::runtime_error("bad %s %d input"); }, "bad %s %d input",
         "Command std exception."},
        {"anything else", [] { throw 42; }, "", "Command unknown exception."},
    };
    // Each exception is raised in each of the four places, giving 12 runs on the same document and
    // manager.
    const Handle(TDocStd_Document) doc = StartWithDocument();
    for (const ThrowCase& c : cases) {
        for (const char* where : {"CanExecute", "Execute", "Undo", "Redo"}) {
            const std::string label = std::string(c.what) + " in " + where;
            // A command kept for the undo and redo cases.
            RunUICommand(new ScriptedCommand());
            if (std::string(where) == "Redo")
                ASSERT_EQ(Manager()->Undo(), eStatusCode::Success) << label;
            // The depths and shape count are taken after that setup: after the throw, all three
            // must be unchanged.
            const std::size_t undoDepth = Manager()->GetUndoStack().size();
            const std::size_t redoDepth = Manager()->GetRedoStack().size();
            const int shapes = ShapeCount();

            MessageCapture capture;
            int result = -1;
            bool destroyed = false;
            if (std::string(where) == "CanExecute") {
                auto* cmd = new ScriptedCommand(&destroyed);
                cmd->onCanExecute = c.raise;
                result = RunUICommand(cmd);
                EXPECT_TRUE(destroyed) << label;
            } else if (std::string(where) == "Execute") {
                auto* cmd = new ScriptedCommand(&destroyed);
                // Execute opens a document transaction and adds a box before throwing. The checks
                // then show the open transaction is aborted and the box is gone.
                cmd->onExecute = [&] {
                    doc->NewCommand();
                    BoxShapeParaCreator().CreateBox(gp_Pnt(5, 5, 5), gp_Dir(0, 0, 1), 1, 1, 1);
                    c.raise();
                };
                result = RunUICommand(cmd);
                EXPECT_TRUE(destroyed) << label;
                EXPECT_FALSE(doc->HasOpenCommand()) << label;
                EXPECT_EQ(ShapeCount(), shapes) << label;
            } else {
                IUICommand* top = std::string(where) == "Undo" ? Manager()->GetUndoStack().back()
                                                               : Manager()->GetRedoStack().back();
                // The top entry is the ScriptedCommand pushed at the start of this run.
                auto* scripted = static_cast<ScriptedCommand*>(top);
                auto thrower = [&]() -> bool {
                    doc->NewCommand();
                    BoxShapeParaCreator().CreateBox(gp_Pnt(5, 5, 5), gp_Dir(0, 0, 1), 1, 1, 1);
                    c.raise();
                    return true;
                };
                if (std::string(where) == "Undo")
                    scripted->onUndo = thrower;
                else
                    scripted->onRedo = thrower;
                result = static_cast<int>(std::string(where) == "Undo" ? Manager()->Undo() : Manager()->Redo());
                // The hooks capture this run's locals by reference, so they are cleared before
                // those go out of scope and before a later run undoes or redoes this command.
                scripted->onUndo = nullptr;
                scripted->onRedo = nullptr;
                EXPECT_FALSE(doc->HasOpenCommand()) << label;
                EXPECT_EQ(ShapeCount(), shapes) << label;
            }
            EXPECT_EQ(result, 1) << label;
            EXPECT_EQ(Manager()->GetUndoStack().size(), undoDepth) << label;
            EXPECT_EQ(Manager()->GetRedoStack().size(), redoDepth) << label;
            const auto& messages = capture.Messages();
            // An exception with text produces two messages, its text and then the fixed line. One
            // without text produces only the line. Both are written at level 2.
            const std::size_t expectedCount = std::string(c.detail).empty() ? 1u : 2u;
            ASSERT_EQ(messages.size(), expectedCount) << label << ": " << capture.Text().toStdString();
            if (expectedCount == 2) {
                EXPECT_EQ(messages[0].second.toStdString(), c.detail) << label;
                EXPECT_EQ(messages[0].first, 2) << label;
            }
            EXPECT_EQ(messages.back().second.toStdString(), c.line) << label;
            EXPECT_EQ(messages.back().first, 2) << label;
        }
    }
}

TEST(CommandManager, ParametricPendingTransactionIsUndoneThroughTheDocument)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    ParametricFeatureManager& parametric = ParametricFeatureManager::GetInstance();
    parametric.SetEnabled(true);
    const TDF_Label box = CommitBox(doc, 2.0);
    ASSERT_TRUE(parametric.IsRegistered(ParametricFeatureManager::MakeLabelKey(box)));

    // A redoable command that the document path must not touch.
    RunUICommand(new ScriptedCommand());
    ASSERT_EQ(Manager()->Undo(), eStatusCode::Success);
    ASSERT_EQ(Manager()->GetRedoStack().size(), 1u);

    parametric.MarkDirty(ParametricFeatureManager::MakeLabelKey(box));
    // Recomputing the dirty box leaves a pending parametric transaction. The next Undo goes
    // through the document, removing one available document undo and clearing the pending flag.
    parametric.RecomputeAllDirty(true);
    ASSERT_TRUE(parametric.HasPendingParametricTransaction());
    const int undos = doc->GetAvailableUndos();

    EXPECT_EQ(Manager()->Undo(), eStatusCode::Success);
    EXPECT_TRUE(Manager()->IsLastUndoThroughDocument());
    EXPECT_FALSE(parametric.HasPendingParametricTransaction());
    EXPECT_EQ(doc->GetAvailableUndos(), undos - 1);
    EXPECT_EQ(Manager()->GetRedoStack().size(), 1u);

    EXPECT_EQ(Manager()->Redo(), eStatusCode::Success);
    EXPECT_FALSE(Manager()->IsLastUndoThroughDocument());
    EXPECT_EQ(doc->GetAvailableUndos(), undos);
    EXPECT_EQ(Manager()->GetRedoStack().size(), 1u); // the document path left it alone

    // The flag is down again: the next redo takes the redo stack, whose command's steps the
    // rebuild's transaction has cleared from the document: refused, nothing moves.
    MessageCapture capture;
    EXPECT_EQ(Manager()->Redo(), eStatusCode::Failed);
    EXPECT_EQ(Manager()->GetRedoStack().size(), 1u);
    EXPECT_TRUE(capture.Contains(QStringLiteral("Redo failed: the document has nothing to redo.")));
}

TEST(CommandManager, ParametricModeOffUsesOnlyTheStacks)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    ParametricFeatureManager& parametric = ParametricFeatureManager::GetInstance();
    parametric.SetEnabled(true);
    const TDF_Label box = CommitBox(doc, 2.0);
    parametric.MarkDirty(ParametricFeatureManager::MakeLabelKey(box));
    parametric.RecomputeAllDirty(true);
    ASSERT_TRUE(parametric.HasPendingParametricTransaction());
    // With parametric mode off, the pending transaction is ignored. CommitBox left the manager's
    // stacks empty, so Undo returns StackEmpty and the document keeps its undos.
    parametric.SetEnabled(false);
    const int undos = doc->GetAvailableUndos();
    EXPECT_EQ(Manager()->Undo(), eStatusCode::StackEmpty);
    EXPECT_EQ(doc->GetAvailableUndos(), undos);
}

TEST(CommandManager, UndoAndRedoCommandsCallTheManagerAndKeepTheirStatus)
{
    StartWithDocument();
    RunUICommand(new ScriptedCommand());
    UndoCommand undo;
    // Running UndoCommand does move the last command to the redo stack, yet UndoCommand's own
    // status code reads 1. So its code is not set from the manager's result.
    undo.Execute();
    EXPECT_EQ(Manager()->GetRedoStack().size(), 1u);
    EXPECT_EQ(undo.GetStatusCode(), 1);
    RedoCommand redo;
    redo.Execute();
    EXPECT_EQ(Manager()->GetUndoStack().size(), 1u);
    EXPECT_EQ(redo.GetStatusCode(), 1);
    // RedoCommand can be neither undone nor redone itself.
    EXPECT_FALSE(redo.Undo());
    EXPECT_FALSE(redo.Redo());
}

} // namespace test_command_manager_cpp
