#pragma once
// The undoable command: every user action that changes the model is one. Whoever builds a
// command fills its inputs and hands it to the command manager (RunUICommand), which checks
// it, runs it and keeps it for undo when its status is 0. Status: 0 success, 1 at
// construction and after ResetStatus (so a command that never sets 0 has failed), 3 no active
// document, other values per command. GUI thread only.

#include "ovra_gui_platform_export.h"

#include <QObject>

#include <Standard_Handle.hxx>
#include <TDF_Delta.hxx>
#include <TDocStd_Document.hxx>

#include <cstdint>
#include <functional>

class OVRA_GUI_PLATFORM_EXPORT IUICommand : public QObject
{
    Q_OBJECT

public:
    using Hook = std::function<void()>;

    IUICommand();
    ~IUICommand() override;

    // Resolves the command's targets; empty here. The name under which the scripting layer
    // collects input labels reaches the same slot.
    virtual void PrepareTargets();
    virtual void Execute() = 0;
    virtual bool CanExecute() = 0;
    virtual bool GetFlagA();
    virtual void SetFlagA(bool flag);
    // Not undoable unless a subclass says otherwise.
    virtual bool Undo();
    virtual bool Redo();
    virtual std::int32_t GetStatusCode();
    virtual void SetFlagB(bool flag);
    virtual bool GetFlagB();
    // Whether a command that adds its result refreshes viewer and trees at once (true) or
    // through the coalesced refresh.
    virtual void SetRefreshTreeAfterExecute(bool refresh);
    virtual bool IsRefreshTreeAfterExecute();

    // Status back to 1.
    void ResetStatus() { m_nStatus = 1; }

    // A command that is not undoable is deleted after a successful run instead of being
    // kept on the undo stack; the redo stack stays.
    bool IsUndoable() const { return m_bUndoable; }
    void SetUndoable(bool undoable) { m_bUndoable = undoable; }

    // ---- document steps ----------------------------------------------------------------------
    // The command manager brackets Execute with these: every OCAF transaction committed to
    // the active document in between belongs to the command, and the command's document undo
    // and redo revert and repeat exactly those. A command run without the bracket undoes and
    // redoes one document step. Brackets nest (a command that brackets its own Execute can
    // still run under the manager's): only the outermost pair counts.
    void BeginDocumentSteps();
    void EndDocumentSteps();
    // The transactions the command committed; -1 when not counted.
    int GetDocumentStepCount() const { return m_docSteps; }
    // The document the command's steps were counted on (the active one when the bracket
    // closed); null when never bracketed or without a document.
    const Handle(TDocStd_Document)& GetStepDocument() const { return m_stepDoc; }
    // Undoes (redoes) the command's transactions on the document. False, with nothing done,
    // when the document no longer holds them.
    bool UndoDocumentSteps(const Handle(TDocStd_Document)& doc);
    bool RedoDocumentSteps(const Handle(TDocStd_Document)& doc);
    // After a failed or throwing run: aborts a command left open and takes back every
    // transaction committed since the bracket opened (or, after it closed, the command's
    // counted ones), so that the document and its undo list are as before the run. An open
    // bracket stays open and counts from here on. False when the transactions were no longer the newest (nothing
    // taken back then). `taken`, when given, receives the number of transactions taken back.
    bool RevertDocumentSteps(int* taken = nullptr);

    // The document undo (redo) of a command wrapped in hooks: no document gives status 3
    // and "Undo failed: no active document."; a document that no longer holds the command's
    // transactions gives status 1 and "Undo failed: the document has nothing to undo."; a
    // throwing hook or kernel failure gives status 1 and its text. Then the refresh when
    // asked, status 0 and true. Hooks may be empty and must commit nothing.
    static bool RunDocumentUndo(IUICommand* command, const Hook& preHook, const Hook& postHook, bool refresh);
    static bool RunDocumentRedo(IUICommand* command, const Hook& preHook, const Hook& postHook, bool refresh);

protected:
    void SetStatusCode(std::int32_t status) { m_nStatus = status; }

    bool m_bFlagA = true;
    bool m_bFlagB = true;
    bool m_bRefreshTreeAfterExecute = true;
    std::int32_t m_nStatus = 1;

private:
    static bool RunDocumentStep(IUICommand* command, const Hook& preHook, const Hook& postHook, bool refresh,
                                bool undo);

    // Transactions committed after the mark of the open bracket.
    int CountSinceMark(const Handle(TDocStd_Document)& doc) const;
    // Gives the document the undo limit the outermost bracket widened back (unless a command is
    // open on it).
    void RestoreUndoLimit();

    bool m_bUndoable = true;
    int m_docSteps = -1;
    // Declared before the mark, so that the mark goes first: a delta must not outlive the
    // labels it records.
    Handle(TDocStd_Document) m_stepDoc;
    Handle(TDocStd_Document) m_limitDoc;
    // The newest undo delta of the document when the bracket opened, then the delta that
    // marks the command's transactions where they now are (top of the undo list after a run
    // or redo, head of the redo list after an undo).
    Handle(TDF_Delta) m_docMark;
    int m_undosBefore = 0;
    int m_docStepDepth = 0;
    // The undo limit the outermost bracket widened (on m_limitDoc), given back when it closes;
    // -1 when it widened none.
    int m_savedUndoLimit = -1;
};
