#include "OvraCommandManager.h"

#include "CommandMessages.h"
#include "FeatureHistoryManager.h"
#include "OvraFeatureTreeMgr.h"
#include "ParametricFeatureManager.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <Standard_Failure.hxx>

#include <exception>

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
        delete command;
        return static_cast<int>(eStatusCode::Failed);
    }
    command->EndDocumentSteps();

    const int status = command->GetStatusCode();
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
    RefreshFeatureTree();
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
    RefreshFeatureTree();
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
