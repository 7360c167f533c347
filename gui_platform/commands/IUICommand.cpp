#include "IUICommand.h"

#include "CommandMessages.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"

#include <Standard_Failure.hxx>
#include <TDF_AttributeDelta.hxx>
#include <TDF_DefaultDeltaOnModification.hxx>
#include <TDF_DeltaList.hxx>
#include <TDF_DeltaOnAddition.hxx>
#include <TDF_IDMap.hxx>
#include <TDF_ListIteratorOfAttributeDeltaList.hxx>
#include <TDocStd_LabelIDMapDataMap.hxx>
#include <TNaming_DeltaOnModification.hxx>

#include <exception>
#include <vector>

using ovra_commands::FailureText;
using ovra_commands::Output;

IUICommand::IUICommand() = default;

IUICommand::~IUICommand()
{
    // A run that threw ends without closing its bracket.
    try {
        RestoreUndoLimit();
    } catch (const Standard_Failure&) {
        // The document keeps the wider limit; nothing of its content changes.
    }
}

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

namespace {

// Room the undo limit gets while a bracket is open: a step may commit many transactions before
// they become one, and the document would otherwise drop as many earlier steps on the way.
constexpr int kStepHeadroom = 100000;

// The document's own list of undo deltas. Only the document's own methods reach it, yet a
// step's transactions can become one only there: a pointer to the member, named through a
// class derived from the document, reaches it on any document (the class is never built).
struct UndoListAccess : TDocStd_Document
{
    static TDF_DeltaList& Undos(TDocStd_Document& doc) { return doc.*(&UndoListAccess::myUndos); }
};

// The delta of one step: its attribute deltas and its times are set from outside.
class StepDelta : public TDF_Delta
{
public:
    void Take(const Handle(TDF_AttributeDelta)& delta) { AddAttributeDelta(delta); }
    void SetTimes(int begin, int end) { Validity(begin, end); }
};

// A delta that restores the whole attribute as the first change found it, whatever changes
// came after it, as long as the attribute itself stays (it is neither forgotten nor replaced).
bool RestoresWholeAttribute(const Handle(TDF_AttributeDelta)& delta)
{
    return delta->IsInstance(STANDARD_TYPE(TDF_DefaultDeltaOnModification))
           || delta->IsInstance(STANDARD_TYPE(TNaming_DeltaOnModification));
}

// The newest `count` transactions of the document as one, where that is exact: an attribute
// changed by several of them is undone by its first delta alone, which holds only when that
// delta is its addition or a whole-attribute restore and every later one a whole-attribute
// restore too (the kernel's own compaction keeps the first delta of each attribute as well, but
// without asking). False, with nothing changed, for any other history of an attribute (forgotten
// after a change, replaced after a removal, kept by difference), when fewer transactions are
// there, or when a redo is waiting.
bool MergeNewestTransactions(const Handle(TDocStd_Document)& doc, int count)
{
    if (doc.IsNull() || count < 2 || doc->HasOpenCommand() || doc->GetAvailableRedos() > 0)
        return false;
    TDF_DeltaList& undos = UndoListAccess::Undos(*doc);
    const int total = undos.Extent();
    if (total < count)
        return false;
    std::vector<Handle(TDF_Delta)> deltas;
    deltas.reserve(std::size_t(count));
    int position = 0;
    for (TDF_DeltaList::Iterator it(undos); it.More(); it.Next(), ++position) {
        if (position >= total - count)
            deltas.push_back(it.Value());
    }
    // Each attribute's first delta, oldest transaction first. An attribute met again must
    // have been added or restored whole by its first delta, and be restored whole again.
    TDocStd_LabelIDMapDataMap seen;
    TDocStd_LabelIDMapDataMap fixed;
    std::vector<Handle(TDF_AttributeDelta)> kept;
    for (const Handle(TDF_Delta)& delta : deltas) {
        if (delta.IsNull())
            return false;
        for (TDF_ListIteratorOfAttributeDeltaList it(delta->AttributeDeltas()); it.More(); it.Next()) {
            const Handle(TDF_AttributeDelta)& change = it.Value();
            const TDF_Label& label = change->Label();
            TDF_IDMap* ids = seen.ChangeSeek(label);
            if (ids == nullptr)
                ids = seen.Bound(label, TDF_IDMap());
            if (ids->Add(change->ID())) {
                kept.push_back(change);
                if (!change->IsInstance(STANDARD_TYPE(TDF_DeltaOnAddition)) && !RestoresWholeAttribute(change)) {
                    TDF_IDMap* own = fixed.ChangeSeek(label);
                    if (own == nullptr)
                        own = fixed.Bound(label, TDF_IDMap());
                    own->Add(change->ID());
                }
                continue;
            }
            const TDF_IDMap* own = fixed.Seek(label);
            if (!RestoresWholeAttribute(change) || (own != nullptr && own->Contains(change->ID())))
                return false;
        }
    }
    Handle(StepDelta) merged = new StepDelta();
    merged->SetTimes(deltas.front()->BeginTime(), deltas.back()->EndTime());
    for (const Handle(TDF_AttributeDelta)& change : kept)
        merged->Take(change);
    TDF_DeltaList rebuilt;
    position = 0;
    for (TDF_DeltaList::Iterator it(undos); it.More() && position < total - count; it.Next(), ++position)
        rebuilt.Append(it.Value());
    rebuilt.Append(merged);
    undos.Assign(rebuilt);
    return true;
}

} // namespace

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
    // Widening the limit would commit an open command of someone else's.
    if (!doc->HasOpenCommand() && doc->GetUndoLimit() > 0) {
        m_limitDoc = doc;
        m_savedUndoLimit = doc->GetUndoLimit();
        doc->SetUndoLimit(m_savedUndoLimit + kStepHeadroom);
    }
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
        RestoreUndoLimit();
        return;
    }
    m_docSteps = CountSinceMark(doc);
    m_docMark.Nullify();
    // One user step, one transaction of the document: its undo limit then counts steps.
    if (m_docSteps > 1 && doc == m_limitDoc && m_docSteps <= doc->GetAvailableUndos()
        && MergeNewestTransactions(doc, m_docSteps))
        m_docSteps = 1;
    RestoreUndoLimit();
    const TDF_DeltaList& undos = doc->GetUndos();
    if (m_docSteps > 0 && !undos.IsEmpty())
        m_docMark = undos.Last();
}

void IUICommand::RestoreUndoLimit()
{
    if (m_savedUndoLimit < 0)
        return;
    const Handle(TDocStd_Document) doc = m_limitDoc;
    const int limit = m_savedUndoLimit;
    // Setting the limit commits an open command: one left open is not this bracket's to close.
    if (doc.IsNull() || doc->HasOpenCommand())
        return;
    m_limitDoc.Nullify();
    m_savedUndoLimit = -1;
    // The oldest steps beyond the limit go now, as the document would have dropped them.
    doc->SetUndoLimit(limit);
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
