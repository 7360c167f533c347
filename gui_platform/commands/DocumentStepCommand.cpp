#include "DocumentStepCommand.h"

#include "CommandMessages.h"
#include "SarnTopGUIManager.h"

#include <Standard_Failure.hxx>

#include <exception>
#include <utility>

DocumentStepCommand::DocumentStepCommand(QString name, Change change)
    : m_name(std::move(name))
    , m_change(std::move(change))
{
}

void DocumentStepCommand::Execute()
{
    m_nStatus = 1;
    if (!m_change)
        return;
    // The bracket nests inside the manager's (or the scripting history's): the transactions
    // are counted once, by the outermost pair.
    BeginDocumentSteps();
    bool done = false;
    try {
        done = m_change();
    } catch (...) {
        TakeBack();
        throw;
    }
    if (!done) {
        TakeBack();
        return;
    }
    EndDocumentSteps();
    m_nStatus = 0;
}

void DocumentStepCommand::TakeBack()
{
    int taken = 0;
    RevertDocumentSteps(&taken);
    EndDocumentSteps();
    if (taken > 0)
        SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
}

bool DocumentStepCommand::Undo()
{
    return RunDocumentUndo(this, Hook(), Hook(), true);
}

bool DocumentStepCommand::Redo()
{
    return RunDocumentRedo(this, Hook(), Hook(), true);
}
