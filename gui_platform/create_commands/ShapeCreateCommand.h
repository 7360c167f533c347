#pragma once
// The common part of the commands that create one parametric shape: one OCAF command around
// the creator, the result shown and recorded, and the three ways of undoing and redoing.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"

#include <TDF_Label.hxx>

#include <functional>

class OVRA_GUI_PLATFORM_EXPORT ShapeCreateCommand : public IUICommand
{
public:
    // The label of the created shape; null until Execute succeeded.
    TDF_Label GetResultLabel() const { return m_resultLabel; }

    // The document undo of a command that created the shape at the label, the shape taken out
    // of the viewer first; the redo shows and records it again and refreshes the tree.
    static bool UndoLabelCreation(IUICommand* command, const TDF_Label& label);
    static bool RedoLabelCreation(IUICommand* command, const TDF_Label& label);

protected:
    // The texts that name the command when something escapes its creator.
    struct FailureTexts
    {
        const char* occ;
        const char* std;
        const char* other;
    };

    // How Undo and Redo treat the viewer and the trees:
    //  - plain: the document step, then the trees and viewer refreshed;
    //  - hooked: the shape taken out of the viewer before the undo, shown and recorded again
    //    after the redo;
    //  - hookedNeedsResult: as hooked, refusing at once while there is no result.
    enum class Manner
    {
        Plain,
        Hooked,
        HookedNeedsResult
    };

    ShapeCreateCommand(const FailureTexts& texts, Manner manner, const char* undoTrace, const char* redoTrace);

    // The active document's OCAF command around the creator: no document gives status 3
    // (with "No active document. Please create or open a project first." when asked); a null
    // label aborts with status 1; a success commits, shows the result and sets status 0.
    // Whatever the creator raises aborts the command and is reported with the texts.
    bool RunCreator(bool reportNoDocument, const std::function<TDF_Label()>& create);

    // The answer of CanExecute: a refusal sets status 2.
    bool AcceptOrRefuse(bool accepted)
    {
        if (!accepted)
            m_nStatus = 2;
        return accepted;
    }

    bool UndoCreation();
    bool RedoCreation();

    TDF_Label m_resultLabel;

private:
    FailureTexts m_texts;
    Manner m_manner;
    const char* m_undoTrace;
    const char* m_redoTrace;
};

// Sizes below this are refused.
constexpr double kCreateTolerance = 1e-7;
