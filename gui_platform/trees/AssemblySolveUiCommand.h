#pragma once
// A solve of the assembly constraints as one undoable command: its undo and redo take the
// document's moves back and forth and select the shapes the solve moved. A solve that moved
// nothing leaves no document step behind, so its undo and redo do nothing.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"

#include <QString>
#include <QStringList>

class OVRA_GUI_PLATFORM_EXPORT AssemblySolveUiCommand : public IUICommand
{
public:
    // The message belongs to the caller and is written only during Execute; may be null.
    explicit AssemblySolveUiCommand(QString* message = nullptr) : m_message(message) {}
    ~AssemblySolveUiCommand() override = default;

    void Execute() override;
    bool CanExecute() override { return true; }
    bool Undo() override;
    bool Redo() override;

    const QStringList& MovedShapeNames() const { return m_movedNames; }

private:
    // The document's undo (redo) of the solve, selecting the moved shapes; nothing to do when
    // the solve moved nothing.
    bool StepDocument(bool undo);

    QString* m_message = nullptr;
    QStringList m_movedNames;
    bool m_movedAnything = false;
};
