#pragma once
// The base of the commands that change the parameters of an existing parametric primitive in
// place: the shape leaves the viewer and the selection, the subclass rewrites the parameters
// on the shape's own label, Boolean results that used the shape are computed again, and the
// edited shape is shown and selected again. Undo and redo are the document's, reverting and
// repeating every transaction the edit committed (its own, the rewritten Boolean results', a
// parametric recompute's); their hooks only bring entities, viewer and property panel back in
// line with the document, and commit nothing, so that a redo stays possible.
//
// An edit that ran ends with status 0; a refusal or an exception gives 1, no document 3.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"

#include <TCollection_AsciiString.hxx>
#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

class OVRA_GUI_PLATFORM_EXPORT IGeometryEditCommand : public IUICommand
{
public:
    explicit IGeometryEditCommand(const TopoDS_Shape& target);
    ~IGeometryEditCommand() override;

    // Replaces the target and looks its label up again.
    void SetTargetShape(const TopoDS_Shape& target);
    const TopoDS_Shape& GetTargetShape() const { return m_targetShape; }
    const TopoDS_Shape& GetResultShape() const { return m_resultShape; }
    const TDF_Label& GetTargetLabel() const { return m_targetLabel; }

    // True when the target shape and its label are not null.
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

protected:
    // The subclass's edit; it ends with FinishEdit.
    virtual void ExecuteImpl() = 0;
    // Clears the selection and takes the target out of the viewer.
    virtual void OnBeforeExecute();
    virtual void OnAfterExecute() {}
    virtual void OnBeforeUndo() {}
    virtual void OnAfterUndo() {}
    virtual void OnBeforeRedo() {}
    virtual void OnAfterRedo() {}

    bool PerformUndo();
    bool PerformRedo();

    void RemoveFromViewer(TopoDS_Shape shape);
    // Points the target's entity at the new shape.
    void UpdateShapeEntity(const TopoDS_Shape& shape);
    // The common end of every edit: entity, trees, selection, render.
    void FinishEdit(const TopoDS_Shape& result);
    // Recomputes the recorded Unite, Subtract and Common results that use the target label
    // (parametric mode off; with it on the parametric rebuild has done so).
    void RebuildDependentBooleans();

    TopoDS_Shape m_targetShape;
    TopoDS_Shape m_resultShape;
    TDF_Label m_targetLabel;

private:
    bool PerformStep(bool undo);
    // After a failed edit, with the document back: entity, viewer and selection as before.
    void RestoreAfterFailure(const std::vector<TopoDS_Shape>& selected);
    // The target label and the result labels of the features that depend on it.
    std::vector<TDF_Label> RefreshLabels() const;
};

// The child of a shape label (tags 1 up to its number of children, in order) whose name
// attribute equals the name; a null label when none does.
OVRA_GUI_PLATFORM_EXPORT TDF_Label FindParameterLabelByName(const TDF_Label& label, const TCollection_AsciiString& name);
