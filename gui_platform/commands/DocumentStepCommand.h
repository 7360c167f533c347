#pragma once
// The owning step of a change that has no command of its own (a scripting slot that writes the
// document itself, a feature rebuild from the property grid): the change runs inside the
// command's bracket, so every transaction it commits belongs to this one step, and the step is
// kept where undo and redo reach it (the command manager's stack or a scripting object's
// history). Undo and redo are the document's own, followed by the viewer and tree refresh.
//
// Status: 0 the change reported success; 1 it reported failure or threw, and whatever it had
// committed was taken back (document and undo list as before).

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class OVRA_GUI_PLATFORM_EXPORT DocumentStepCommand : public IUICommand
{
public:
    using Change = std::function<bool()>;

    // `name` is the name of the route's command, shown wherever the history is listed.
    DocumentStepCommand(QString name, Change change);

    const QString& GetName() const { return m_name; }

    bool CanExecute() override { return static_cast<bool>(m_change); }
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

private:
    // What the change committed goes; the bracket closes.
    void TakeBack();

    QString m_name;
    Change m_change;
};

// The property grid's feature edit as the main window runs it: the feature history's rebuild
// inside one step of the command manager, named "RebuildFeature". The rebuild also changes the
// history's records (the feature's parameters and those of the features rebuilt after it): they
// go back with the step's undo and come again with its redo. True when the rebuild succeeded; a
// failed one leaves document, records and stacks as they were.
OVRA_GUI_PLATFORM_EXPORT bool RunFeatureRebuildStep(int featureId, const QVariantMap& parameters);

// A change of the document that a route without a command of its own makes (a row of the
// property grid, say): one step of the command manager named `name`, the change run inside one
// document command (opened here unless one is open already), kept when the change reports
// success and wrote something. True then; a change that fails, throws or writes nothing leaves
// document and stacks as they were and is no step.
OVRA_GUI_PLATFORM_EXPORT bool RunDocumentChangeStep(const QString& name, std::function<bool()> change);

// The feature tree's "Suppress" (suppress true) or "Unsuppress" of one feature, as one step of
// the command manager under that name: the visibility written to the document and the rebuild of
// an unsuppress go back with the step's undo, together with the feature's flag, and come again
// with its redo. False, with nothing changed, when there is no such feature, it already is in
// that state, or the rebuild of the unsuppress failed.
OVRA_GUI_PLATFORM_EXPORT bool RunFeatureSuppressionStep(int featureId, bool suppress);

// A change of the feature history that a route without a command of its own makes (the
// scripting object's suppress, unsuppress, reorder, removal, parameters and rebuild of a
// feature): a step named `name`, not yet run, whose change runs inside one document command.
// The history as it stood before the change (its items in order, with their suppressed flags,
// inputs and parameters) comes back with the step's undo, as it stood after with its redo,
// together with what the change wrote to the document (visibility, records, shapes). A change
// that fails or throws leaves document and history as they were and is no step.
OVRA_GUI_PLATFORM_EXPORT std::unique_ptr<IUICommand> MakeFeatureHistoryStep(const QString& name,
                                                                            std::function<bool()> change);
