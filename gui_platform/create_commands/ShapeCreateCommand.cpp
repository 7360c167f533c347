/*
 * Shared steps for commands that create one shape. RunCreator wraps a given creator in one OCAF
 * command of the active document and sets the status. UndoCreation and RedoCreation use the Manner
 * given at construction to choose between a bare document step and the static label hooks, which
 * take the shape out of the viewer or show and record it again.
 */
#include "ShapeCreateCommand.h"

#include "CommandMessages.h"
#include "CoreDocument.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <QCoreApplication>

#include <Standard_Failure.hxx>

#include <exception>

using ovra_commands::FailureText;
using ovra_commands::Output;

namespace {

const char* const kShapeCreateContext = "ShapeCreateCommand";

} // namespace

ShapeCreateCommand::ShapeCreateCommand(const FailureTexts& texts, Manner manner, const char* undoTrace,
                                       const char* redoTrace)
    : m_texts(texts)
    , m_manner(manner)
    , m_undoTrace(undoTrace)
    , m_redoTrace(redoTrace)
{
}

bool ShapeCreateCommand::RunCreator(bool reportNoDocument, const std::function<TDF_Label()>& create)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull()) {
        if (reportNoDocument)
            Output(2, QCoreApplication::translate(kShapeCreateContext, "No active document. Please create or open a project first."));
        m_nStatus = 3;
        return false;
    }
    doc->NewCommand();
    QString detail;
    const char* line = nullptr;
    try {
        m_resultLabel = create();
        if (m_resultLabel.IsNull()) {
            doc->AbortCommand();
            m_nStatus = 1;
            return false;
        }
        doc->CommitCommand();
        // This runs after the commit. A throw from here reaches the handlers with no open command,
        // so the committed step stays and only the report and status 1 follow.
        AddLabelShapeToViewerAndHistory(m_resultLabel, IsRefreshTreeAfterExecute());
        m_nStatus = 0;
        return true;
    } catch (const Standard_Failure& failure) {
        detail = FailureText(failure);
        line = m_texts.occ;
    } catch (const std::exception& error) {
        detail = QString::fromUtf8(error.what());
        line = m_texts.std;
    } catch (...) {
        line = m_texts.other;
    }
    // The abort is guarded because the exception may come either before or after CommitCommand.
    if (doc->HasOpenCommand())
        doc->AbortCommand();
    if (!detail.isEmpty())
        Output(2, detail);
    Output(2, QCoreApplication::translate(kShapeCreateContext, line));
    m_nStatus = 1;
    return false;
}

bool ShapeCreateCommand::UndoCreation()
{
    // Only HookedNeedsResult refuses a null label here; Hooked passes it on to the label hooks.
    if (m_manner == Manner::HookedNeedsResult && m_resultLabel.IsNull())
        return false;
    if (m_undoTrace)
        ovra_commands::Dump(1, QCoreApplication::translate(kShapeCreateContext, m_undoTrace));
    // Plain uses the bare document step with no hooks, whatever m_resultLabel holds.
    if (m_manner == Manner::Plain)
        return RunDocumentUndo(this, {}, {}, true);
    return UndoLabelCreation(this, m_resultLabel);
}

bool ShapeCreateCommand::RedoCreation()
{
    if (m_manner == Manner::HookedNeedsResult && m_resultLabel.IsNull())
        return false;
    if (m_redoTrace)
        ovra_commands::Dump(1, QCoreApplication::translate(kShapeCreateContext, m_redoTrace));
    if (m_manner == Manner::Plain)
        return RunDocumentRedo(this, {}, {}, true);
    return RedoLabelCreation(this, m_resultLabel);
}

bool ShapeCreateCommand::UndoLabelCreation(IUICommand* command, const TDF_Label& label)
{
    return RunDocumentUndo(
        command,
        [label] { RemoveShapeFromViewerAndUpdateTree(ShapeLabelMgr::GetInstance()->GetShapeByLabel(label)); }, {},
        false);
}

bool ShapeCreateCommand::RedoLabelCreation(IUICommand* command, const TDF_Label& label)
{
    return RunDocumentRedo(
        command, {},
        [label] {
            AddLabelShapeToViewerAndHistory(label, true);
            // The tree refresh comes after the shape is shown and recorded, so the tree lists it
            // again.
            RefreshGeometryTree();
        },
        false);
}
