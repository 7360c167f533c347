#include "OvraCommandManager.h"

#include "CommandMessages.h"
#include "FeatureHistoryManager.h"
#include "OvraFeatureTreeMgr.h"
#include "ParametricFeatureManager.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <Standard_Failure.hxx>
#include <TDF_AttributeDelta.hxx>
#include <TDF_Delta.hxx>
#include <TDF_DeltaList.hxx>
#include <TDF_ListIteratorOfAttributeDeltaList.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <algorithm>
#include <exception>
#include <unordered_set>

using ovra_commands::FailureText;
using ovra_commands::Output;
using ovra_commands::Tr;

namespace {

const char* const kManagerContext = "OvraCommandManager";

// Runs one call into a command. Whatever escapes it aborts the OCAF command left open on
// the document (the one held when the call started, else the active one), is reported at
// level 2 and turns into false.
template <class Call>
bool Contained(const Handle(TDocStd_Document)& heldDoc, Call&& call)
{
    QString detail;
    const char* line = nullptr;
    try {
        call();
        return true;
    } catch (const Standard_Failure& failure) {
        detail = FailureText(failure);
        line = QT_TRANSLATE_NOOP("OvraCommandManager", "Command OCC exception.");
    } catch (const std::exception& error) {
        detail = QString::fromUtf8(error.what());
        line = QT_TRANSLATE_NOOP("OvraCommandManager", "Command std exception.");
    } catch (...) {
        line = QT_TRANSLATE_NOOP("OvraCommandManager", "Command unknown exception.");
    }
    for (const Handle(TDocStd_Document)& doc : {heldDoc, ShapeDocMgr::GetInstance()->GetDoc()}) {
        try {
            if (!doc.IsNull() && doc->HasOpenCommand())
                doc->AbortCommand();
        } catch (const Standard_Failure&) {
            // The abort itself failed; the report below still goes out.
        }
    }
    if (!detail.isEmpty())
        Output(2, detail);
    Output(2, Tr(kManagerContext, line));
    return false;
}

} // namespace

OvraCommandManager* OvraCommandManager::GetInstance()
{
    static OvraCommandManager manager;
    return &manager;
}

OvraCommandManager::~OvraCommandManager()
{
    DeleteAll(m_redoStack);
    DeleteAll(m_undoStack);
}

void OvraCommandManager::DeleteAll(std::vector<IUICommand*>& stack)
{
    // Bottom to top; a command's destructor may not touch the stack it is leaving.
    std::vector<IUICommand*> commands;
    commands.swap(stack);
    for (IUICommand* command : commands)
        delete command;
}

void OvraCommandManager::ForgetDocument(const Handle(TDocStd_Document)& doc)
{
    if (doc.IsNull())
        return;
    if (doc == ShapeDocMgr::GetInstance()->GetDoc())
        m_bLastUndoThroughDocument = false;
    for (std::vector<IUICommand*>* stack : {&m_redoStack, &m_undoStack}) {
        std::vector<IUICommand*> forgotten;
        std::vector<IUICommand*> kept;
        for (IUICommand* command : *stack)
            (command && command->GetStepDocument() == doc ? forgotten : kept).push_back(command);
        stack->swap(kept);
        DeleteAll(forgotten);
    }
}

int OvraCommandManager::ExecuteCommand(IUICommand* command)
{
    if (!command)
        return static_cast<int>(eStatusCode::NullCommand);

    // The document stays alive even when the command replaces it.
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    struct Running
    {
        explicit Running(int& count) : m_count(count) { ++m_count; }
        ~Running() { --m_count; }
        int& m_count;
    } running(m_running);

    command->ResetStatus();
    bool accepted = false;
    if (!Contained(doc, [&] { accepted = command->CanExecute(); })) {
        delete command;
        return static_cast<int>(eStatusCode::Failed);
    }
    if (!accepted) {
        delete command;
        return static_cast<int>(eStatusCode::Refused);
    }

    command->BeginDocumentSteps();
    if (!Contained(doc, [&] { command->Execute(); })) {
        // A command that committed some transactions before it threw owns them all the
        // same: they go with it, so that the document and both stacks are as before.
        RevertFailedCommand(command);
        delete command;
        return static_cast<int>(eStatusCode::Failed);
    }
    command->EndDocumentSteps();
    // A parametric recompute the command set off is one of its own transactions, never a
    // document step of its own for Undo to take on its own.
    ParametricFeatureManager::GetInstance().ClearPendingParametricTransaction();

    const int status = command->GetStatusCode();
    // A command that failed leaves nothing behind: no step of the document that no one owns.
    if (status != 0 && command->GetDocumentStepCount() > 0)
        RevertFailedCommand(command);
    if (status != 0 || !command->IsUndoable()) {
        delete command;
        return status;
    }
    DeleteAll(m_redoStack);
    m_undoStack.push_back(command);
    return status;
}

eStatusCode OvraCommandManager::Undo()
{
    ParametricFeatureManager& parametric = ParametricFeatureManager::GetInstance();
    const bool parametricOn = parametric.IsEnabled();
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();

    if (parametricOn && !doc.IsNull() && parametric.HasPendingParametricTransaction() && m_undoStack.empty()) {
        const int result = UndoRedoDocument(doc, true, [this, &parametric] {
            SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
            RefreshFeatureTree();
            m_bLastUndoThroughDocument = true;
            parametric.ClearPendingParametricTransaction();
        });
        return static_cast<eStatusCode>(result);
    }

    if (m_undoStack.empty())
        return eStatusCode::StackEmpty;
    IUICommand* command = m_undoStack.back();
    if (!command)
        return eStatusCode::NullUndoEntry;
    bool undone = false;
    if (!Contained(doc, [&] { undone = command->Undo(); }) || !undone)
        return eStatusCode::Failed;
    m_bLastUndoThroughDocument = false;
    parametric.ClearPendingParametricTransaction();
    RefreshFeatureTreeAfterStep(command, true);
    m_undoStack.pop_back();
    m_redoStack.push_back(command);
    return eStatusCode::Success;
}

eStatusCode OvraCommandManager::Redo()
{
    ParametricFeatureManager& parametric = ParametricFeatureManager::GetInstance();
    const bool parametricOn = parametric.IsEnabled();
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();

    if (parametricOn && !doc.IsNull() && m_bLastUndoThroughDocument) {
        const int result = UndoRedoDocument(doc, false, [this, &parametric] {
            SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
            RefreshFeatureTree();
            m_bLastUndoThroughDocument = false;
            parametric.ClearPendingParametricTransaction();
        });
        return static_cast<eStatusCode>(result);
    }

    if (m_redoStack.empty())
        return eStatusCode::StackEmpty;
    IUICommand* command = m_redoStack.back();
    if (!command)
        return eStatusCode::NullRedoEntry;
    bool redone = false;
    if (!Contained(doc, [&] { redone = command->Redo(); }) || !redone)
        return eStatusCode::Failed;
    RefreshFeatureTreeAfterStep(command, false);
    m_redoStack.pop_back();
    m_undoStack.push_back(command);
    return eStatusCode::Success;
}

int OvraCommandManager::UndoRedoDocument(const Handle(TDocStd_Document)& doc, bool undo,
                                         const std::function<void()>& hook)
{
    if (doc.IsNull())
        return 1;
    try {
        if (undo)
            doc->Undo();
        else
            doc->Redo();
        if (hook)
            hook();
    } catch (const Standard_Failure& failure) {
        Output(2, FailureText(failure));
        return 1;
    }
    return 0;
}

void OvraCommandManager::RefreshFeatureTree()
{
    FeatureHistoryManager::GetInstance().ReconcileWithLabels(ShapeLabelMgr::GetInstance()->GetAllShapeLabes());
    if (OvraFeatureTreeMgr* tree = SarnTopGUIManager::GetInstance()->GetFeatureTreeMgr())
        tree->Refresh();
}

void OvraCommandManager::RevertFailedCommand(IUICommand* command)
{
    bool reverted = false;
    int taken = 0;
    try {
        reverted = command->RevertDocumentSteps(&taken);
    } catch (const Standard_Failure& failure) {
        Output(2, FailureText(failure));
        reverted = false;
    }
    if (!reverted)
        Output(2, Tr(kManagerContext, QT_TRANSLATE_NOOP("OvraCommandManager",
                                                        "The failed command's changes could not be taken back.")));
    if (taken == 0)
        return;
    try {
        SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
        RefreshFeatureTree();
    } catch (const Standard_Failure&) {
        // The display follows at the next refresh.
    }
}

namespace {

// The top-level shape label (a child of the shape tool's label) a label belongs to; null for
// a label outside the shapes.
TDF_Label TopLevelShapeLabel(TDF_Label label, const TDF_Label& shapes)
{
    while (!label.IsNull() && !label.IsRoot()) {
        const TDF_Label father = label.Father();
        if (father == shapes)
            return label;
        label = father;
    }
    return TDF_Label();
}

} // namespace

void OvraCommandManager::RefreshFeatureTreeAfterStep(IUICommand* command, bool undone)
{
    const Handle(TDocStd_Document) doc = command->GetStepDocument();
    const int steps = command->GetDocumentStepCount();
    if (doc.IsNull() || steps < 0 || doc != ShapeDocMgr::GetInstance()->GetDoc()) {
        RefreshFeatureTree();
        return;
    }
    const Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    if (tool.IsNull()) {
        RefreshFeatureTree();
        return;
    }
    // The step's transactions: after an undo the first of the redo list, after a redo the
    // last of the undo list. Only the shape labels they touched can have changed.
    const TDF_DeltaList& list = undone ? doc->GetRedos() : doc->GetUndos();
    const int skip = undone ? 0 : std::max(0, list.Extent() - steps);
    const TDF_Label shapes = tool->Label();
    std::vector<TDF_Label> changed;
    std::unordered_set<int> tags;
    int position = 0;
    for (TDF_DeltaList::Iterator it(list); it.More() && position < skip + steps; it.Next(), ++position) {
        if (position < skip || it.Value().IsNull())
            continue;
        for (TDF_ListIteratorOfAttributeDeltaList delta(it.Value()->AttributeDeltas()); delta.More(); delta.Next()) {
            const TDF_Label label = TopLevelShapeLabel(delta.Value()->Label(), shapes);
            if (!label.IsNull() && tags.insert(label.Tag()).second)
                changed.push_back(label);
        }
    }
    // New labels join the history in the order of their tags, as a full reconciliation adds them.
    std::sort(changed.begin(), changed.end(),
              [](const TDF_Label& a, const TDF_Label& b) { return a.Tag() < b.Tag(); });
    FeatureHistoryManager::GetInstance().ReconcileChangedLabels(changed);
    if (OvraFeatureTreeMgr* tree = SarnTopGUIManager::GetInstance()->GetFeatureTreeMgr())
        tree->Refresh();
}

int RunUICommand(IUICommand* command)
{
    return OvraCommandManager::GetInstance()->ExecuteCommand(command);
}

void UndoCommand::Execute()
{
    ovra_commands::Dump(0, QStringLiteral("UndoCommand::Execute()"));
    OvraCommandManager::GetInstance()->Undo();
}

void RedoCommand::Execute()
{
    ovra_commands::Dump(0, QStringLiteral("RedoCommand::Execute()"));
    OvraCommandManager::GetInstance()->Redo();
}
