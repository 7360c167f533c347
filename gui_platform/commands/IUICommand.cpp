#include "IUICommand.h"

#include "CommandMessages.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"

#include <Standard_Failure.hxx>
#include <TDF_DeltaList.hxx>

#include <exception>

using ovra_commands::FailureText;
using ovra_commands::Output;

IUICommand::IUICommand() = default;
IUICommand::~IUICommand() = default;

void IUICommand::PrepareTargets() {}

bool IUICommand::GetFlagA()
{
    return m_bFlagA;
}

void IUICommand::SetFlagA(bool flag)
{
    m_bFlagA = flag;
}

bool IUICommand::Undo()
{
    return false;
}

bool IUICommand::Redo()
{
    return false;
}

std::int32_t IUICommand::GetStatusCode()
{
    return m_nStatus;
}

void IUICommand::SetFlagB(bool flag)
{
    m_bFlagB = flag;
}

bool IUICommand::GetFlagB()
{
    return m_bFlagB;
}

void IUICommand::SetRefreshTreeAfterExecute(bool refresh)
{
    m_bRefreshTreeAfterExecute = refresh;
}

bool IUICommand::IsRefreshTreeAfterExecute()
{
    return m_bRefreshTreeAfterExecute;
}

// ---- document steps ---------------------------------------------------------------------------
//
// The document appends each committed transaction to the end of its undo list and drops the
// oldest beyond its limit; an undo moves the last one to the head of the redo list, a redo
// moves the head back. The command remembers one delta that marks where its transactions
// are; a delta kept here stays alive, so its address cannot be reused by another. Releasing
// it is safe only while its document is open (a delta's attributes reach back into the
// document's labels), so closing a document first drops the commands that ran on it.

void IUICommand::BeginDocumentSteps()
{
    if (m_docStepDepth++ > 0)
        return;
    m_docSteps = -1;
    m_docMark.Nullify();
    m_undosBefore = 0;
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    m_stepDoc = doc;
    if (doc.IsNull())
        return;
    const TDF_DeltaList& undos = doc->GetUndos();
    if (!undos.IsEmpty())
        m_docMark = undos.Last();
    m_undosBefore = undos.Extent();
}

int IUICommand::CountSinceMark(const Handle(TDocStd_Document)& doc) const
{
    const TDF_DeltaList& undos = doc->GetUndos();
    if (m_docMark.IsNull())
        return undos.Extent();
    int position = 0;
    int found = -1;
    for (TDF_DeltaList::Iterator it(undos); it.More(); it.Next(), ++position) {
        if (it.Value() == m_docMark)
            found = position;
    }
    // The mark scrolled out: more was committed than the document keeps.
    return found < 0 ? undos.Extent() + 1 : undos.Extent() - found - 1;
}

void IUICommand::EndDocumentSteps()
{
    if (m_docStepDepth > 0 && --m_docStepDepth > 0)
        return;
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    m_docSteps = 0;
    m_stepDoc = doc;
    if (doc.IsNull()) {
        m_docMark.Nullify();
        return;
    }
    m_docSteps = CountSinceMark(doc);
    m_docMark.Nullify();
    const TDF_DeltaList& undos = doc->GetUndos();
    if (m_docSteps > 0 && !undos.IsEmpty())
        m_docMark = undos.Last();
}

bool IUICommand::UndoDocumentSteps(const Handle(TDocStd_Document)& doc)
{
    if (doc.IsNull())
        return false;
    if (m_docSteps < 0) {
        doc->Undo();
        return true;
    }
    if (m_docSteps == 0)
        return true;
    const TDF_DeltaList& undos = doc->GetUndos();
    if (doc->GetAvailableUndos() < m_docSteps || undos.IsEmpty() || undos.Last() != m_docMark)
        return false;
    for (int i = 0; i < m_docSteps; ++i)
        doc->Undo();
    const TDF_DeltaList& redos = doc->GetRedos();
    m_docMark = redos.IsEmpty() ? Handle(TDF_Delta)() : redos.First();
    return true;
}

bool IUICommand::RedoDocumentSteps(const Handle(TDocStd_Document)& doc)
{
    if (doc.IsNull())
        return false;
    if (m_docSteps < 0) {
        doc->Redo();
        return true;
    }
    if (m_docSteps == 0)
        return true;
    const TDF_DeltaList& redos = doc->GetRedos();
    if (doc->GetAvailableRedos() < m_docSteps || redos.IsEmpty() || redos.First() != m_docMark)
        return false;
    for (int i = 0; i < m_docSteps; ++i)
        doc->Redo();
    const TDF_DeltaList& undos = doc->GetUndos();
    m_docMark = undos.IsEmpty() ? Handle(TDF_Delta)() : undos.Last();
    return true;
}

bool IUICommand::RevertDocumentSteps(int* taken)
{
    if (taken)
        *taken = 0;
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (!doc.IsNull() && doc->HasOpenCommand())
        doc->AbortCommand();
    const bool open = m_docStepDepth > 0;
    const Handle(TDocStd_Document) stepDoc = open ? doc : m_stepDoc;
    if (stepDoc.IsNull() || (open && stepDoc != m_stepDoc)) {
        m_docSteps = 0;
        return stepDoc.IsNull();
    }
    // Inside the bracket: every transaction newer than the mark of its opening.
    const int count = open ? CountSinceMark(stepDoc) : m_docSteps;
    bool reverted = true;
    if (count > 0) {
        if (open && count > stepDoc->GetAvailableUndos()) {
            reverted = false;
        } else if (open) {
            for (int i = 0; i < count; ++i)
                stepDoc->Undo();
        } else {
            reverted = UndoDocumentSteps(stepDoc);
        }
        // A commit empties the redo list, so after the undo it holds only the failed
        // command's transactions, which no one may redo.
        if (reverted) {
            stepDoc->ClearRedos();
            if (taken)
                *taken = count;
        }
    }
    m_docSteps = 0;
    m_docMark.Nullify();
    // An enclosing bracket still open counts from here: nothing of the failed run is left.
    const TDF_DeltaList& undos = stepDoc->GetUndos();
    if (open && !undos.IsEmpty())
        m_docMark = undos.Last();
    m_undosBefore = undos.Extent();
    return reverted;
}

// ---- shared document undo and redo ------------------------------------------------------------

namespace {

struct StepTexts
{
    const char* noDocument;
    const char* nothingLeft;
    const char* preHook;
    const char* postHook;
};

const StepTexts kUndoTexts = {QT_TRANSLATE_NOOP("IUICommand", "Undo failed: no active document."),
                              QT_TRANSLATE_NOOP("IUICommand", "Undo failed: the document has nothing to undo."),
                              QT_TRANSLATE_NOOP("IUICommand", "Undo failed in pre-hook."),
                              QT_TRANSLATE_NOOP("IUICommand", "Undo failed in post-hook.")};
const StepTexts kRedoTexts = {QT_TRANSLATE_NOOP("IUICommand", "Redo failed: no active document."),
                              QT_TRANSLATE_NOOP("IUICommand", "Redo failed: the document has nothing to redo."),
                              QT_TRANSLATE_NOOP("IUICommand", "Redo failed in pre-hook."),
                              QT_TRANSLATE_NOOP("IUICommand", "Redo failed in post-hook.")};

// Runs a hook; a throw is reported and answered false.
bool RunHook(const IUICommand::Hook& hook, const char* otherText)
{
    if (!hook)
        return true;
    try {
        hook();
        return true;
    } catch (const Standard_Failure& failure) {
        Output(2, FailureText(failure));
    } catch (const std::exception& error) {
        Output(2, QString::fromUtf8(error.what()));
    } catch (...) {
        Output(2, IUICommand::tr(otherText));
    }
    return false;
}

} // namespace

bool IUICommand::RunDocumentStep(IUICommand* command, const Hook& preHook, const Hook& postHook, bool refresh,
                                 bool undo)
{
    const StepTexts& texts = undo ? kUndoTexts : kRedoTexts;
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull()) {
        command->m_nStatus = 3;
        Output(2, tr(texts.noDocument));
        return false;
    }
    // Refused before any hook runs, so viewer and entities stay as they are.
    const bool held = undo ? (command->m_docSteps <= 0 || doc->GetAvailableUndos() >= command->m_docSteps)
                           : (command->m_docSteps <= 0 || doc->GetAvailableRedos() >= command->m_docSteps);
    const TDF_DeltaList& list = undo ? doc->GetUndos() : doc->GetRedos();
    const bool marked = command->m_docSteps <= 0 ||
                        (!list.IsEmpty() && (undo ? list.Last() : list.First()) == command->m_docMark);
    if (!held || !marked) {
        command->m_nStatus = 1;
        Output(2, tr(texts.nothingLeft));
        return false;
    }
    if (!RunHook(preHook, texts.preHook)) {
        command->m_nStatus = 1;
        return false;
    }
    try {
        if (undo)
            command->UndoDocumentSteps(doc);
        else
            command->RedoDocumentSteps(doc);
    } catch (const Standard_Failure& failure) {
        command->m_nStatus = 1;
        Output(2, FailureText(failure));
        return false;
    }
    if (!RunHook(postHook, texts.postHook)) {
        command->m_nStatus = 1;
        return false;
    }
    if (refresh)
        SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
    command->m_nStatus = 0;
    return true;
}

bool IUICommand::RunDocumentUndo(IUICommand* command, const Hook& preHook, const Hook& postHook, bool refresh)
{
    return RunDocumentStep(command, preHook, postHook, refresh, true);
}

bool IUICommand::RunDocumentRedo(IUICommand* command, const Hook& preHook, const Hook& postHook, bool refresh)
{
    return RunDocumentStep(command, preHook, postHook, refresh, false);
}
