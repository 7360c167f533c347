#pragma once
// The one owner of executed commands, with their undo and redo stacks. RunUICommand hands it
// a newly built command; the manager checks and runs it and keeps it for undo when it
// succeeded. Whatever escapes a command's CanExecute, Execute, Undo or Redo is caught here:
// an open OCAF command is aborted, the text is reported and the result is 1 with both stacks
// unchanged. GUI thread only.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"

#include <Standard_Handle.hxx>
#include <TDocStd_Document.hxx>

#include <functional>
#include <vector>

enum class eStatusCode : int
{
    Success = 0,
    Failed = 1,
    NullCommand = 2,
    Refused = 3,
    StackEmpty = 4,
    NullUndoEntry = 8,
    NullRedoEntry = 9
};

class OVRA_GUI_PLATFORM_EXPORT OvraCommandManager
{
public:
    // Created on first use; destroyed at process exit with every command it holds.
    static OvraCommandManager* GetInstance();
    ~OvraCommandManager();

    OvraCommandManager(const OvraCommandManager&) = delete;
    OvraCommandManager& operator=(const OvraCommandManager&) = delete;

    // Takes ownership. Null: 2; refused: 3 (deleted); otherwise the command's own status:
    // 0 keeps it on the undo stack (clearing the redo stack) unless it is not undoable, any
    // other status deletes it.
    int ExecuteCommand(IUICommand* command);
    eStatusCode Undo();
    eStatusCode Redo();
    // The document's own undo (redo), then the hook. 0, or 1 without a document or when the
    // kernel fails (its text at level 2, the hook not run).
    int UndoRedoDocument(const Handle(TDocStd_Document)& doc, bool undo, const std::function<void()>& hook);
    // Deletes every command of both stacks whose steps were counted on the document: its
    // history ends with it. Called before the document closes, while the transactions the
    // commands hold can still be released.
    void ForgetDocument(const Handle(TDocStd_Document)& doc);
    // Reconciles the feature history with the document's labels and refreshes the feature tree.
    void RefreshFeatureTree();
    // After a command's undo (redo), by whichever history owns it: the feature history
    // reconciled with the shape labels its document step touched, and the tree refreshed. A
    // command without counted steps takes the full reconciliation.
    void RefreshFeatureTreeAfterStep(IUICommand* command, bool undone);

    // Read-only views for callers that list the history.
    const std::vector<IUICommand*>& GetUndoStack() const { return m_undoStack; }
    const std::vector<IUICommand*>& GetRedoStack() const { return m_redoStack; }
    bool IsLastUndoThroughDocument() const { return m_bLastUndoThroughDocument; }
    // True while a command is being checked or run. A command that keeps the window alive with
    // a local event loop (the STEP import) lets timers and sockets in meanwhile: what they would
    // start must wait until it has ended, as the window's own clicks and keys do, or it would run
    // inside the command's step.
    bool IsRunningCommand() const { return m_running > 0; }

private:
    // Tests place empty stack entries, which no public call can.
    friend class OvraCommandManagerTestAccess;

    OvraCommandManager() = default;

    static void DeleteAll(std::vector<IUICommand*>& stack);
    // Takes back what a throwing command committed and brings the display in line.
    void RevertFailedCommand(IUICommand* command);

    std::vector<IUICommand*> m_undoStack;
    std::vector<IUICommand*> m_redoStack;
    bool m_bLastUndoThroughDocument = false;
    int m_running = 0;
};

// Hands a newly built command to the process-wide manager; its result.
OVRA_GUI_PLATFORM_EXPORT int RunUICommand(IUICommand* command);

// The Undo and Redo menu commands: they call the manager's Undo or Redo and keep their own
// status as it was. Run directly by whoever builds them, never through the manager.
class OVRA_GUI_PLATFORM_EXPORT UndoCommand : public IUICommand
{
public:
    void Execute() override;
    bool CanExecute() override { return true; }
};

class OVRA_GUI_PLATFORM_EXPORT RedoCommand : public IUICommand
{
public:
    void Execute() override;
    bool CanExecute() override { return true; }
};
