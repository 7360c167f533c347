#pragma once
// Deletes whole shapes (document labels) together with the shapes whose features depend on
// them: out of the viewer, the entities, the feature history and the document, in one
// document transaction. Nothing is half-deleted: when a label cannot be removed the
// transaction is aborted and every target is shown again. Undo brings back every deleted
// shape with its entity.
// Status: 0 every target gone; 1 some could not be removed (nothing changed); 3 no document.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"

#include <TDF_Label.hxx>

#include <vector>

class OVRA_GUI_PLATFORM_EXPORT DeleteCommand : public IUICommand
{
public:
    DeleteCommand();

    // Replaced by the delete closure when the command runs.
    void SetTargetLabels(std::vector<TDF_Label> labels);
    const std::vector<TDF_Label>& GetTargetLabels() const { return m_targetLabels; }

    void Execute() override;
    bool CanExecute() override { return true; }
    bool Undo() override;
    bool Redo() override;

private:
    // Entities and actors of the targets back from the document; a target without a shape is
    // skipped, with a message when asked.
    void RestoreEntities(bool reportSkipped);
    void TakeTargetsOffDisplay();

    std::vector<TDF_Label> m_targetLabels;
};
