#pragma once
// Deleting faces: the selected faces are cut out of the top-level solid or shell that owns
// them, and the remaining faces of each owner, put together into one shell, take the owner's
// place at its label, in one document transaction that undo and redo revert and repeat; no
// feature is recorded. The command keeps each owner's old and new shape for the display.
// CreateDeleteCommandForShapes picks between this command (any face among the shapes) and the
// whole-shape DeleteCommand.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"

#include <QString>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

struct OVRA_GUI_PLATFORM_EXPORT FaceDeletionGroup
{
    TDF_Label ownerLabel;
    TopoDS_Shape ownerShape;
    // Each face once, in selection order.
    std::vector<TopoDS_Shape> faces;
};

class OVRA_GUI_PLATFORM_EXPORT DeleteFacesToShellCommand : public IUICommand
{
public:
    DeleteFacesToShellCommand();
    ~DeleteFacesToShellCommand() override;

    void SetShapes(std::vector<TopoDS_Shape> faces) { m_faces = std::move(faces); }

    // Falls back on the selection; a failed validation is reported and gives status 2.
    bool CanExecute() override;
    // 0 done; 2 validation failed; 1 a shell could not be built or written.
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

    const std::vector<TDF_Label>& GetOwnerLabels() const { return m_ownerLabels; }
    const std::vector<TopoDS_Shape>& GetOldShapes() const { return m_oldShapes; }
    const std::vector<TopoDS_Shape>& GetNewShapes() const { return m_newShapes; }

private:
    // The document's undo or redo of the command's transaction; entities and selection follow.
    bool Step(bool undo);

    friend OVRA_GUI_PLATFORM_EXPORT bool ApplyShapesToLabels(DeleteFacesToShellCommand* command,
                                                             const std::vector<TopoDS_Shape>& shapes);

    std::vector<TopoDS_Shape> m_faces;
    std::vector<TDF_Label> m_ownerLabels;
    std::vector<TopoDS_Shape> m_oldShapes;
    std::vector<TopoDS_Shape> m_newShapes;
};

// The command for deleting the shapes, or null with the reason in *error (when given).
OVRA_GUI_PLATFORM_EXPORT IUICommand* CreateDeleteCommandForShapes(const std::vector<TopoDS_Shape>& shapes,
                                                                  QString* error);
// The faces grouped by their top-level owner; false with the reason when a face cannot be
// deleted or an owner would lose every face.
OVRA_GUI_PLATFORM_EXPORT bool GroupFacesByOwner(const std::vector<TopoDS_Shape>& faces,
                                                std::vector<FaceDeletionGroup>& groups, QString* error);
OVRA_GUI_PLATFORM_EXPORT bool ValidateFaceDeletion(const std::vector<TopoDS_Shape>& faces, QString* error);
// A shell of the owner's faces except the given ones, each as the owner holds it; false with
// the reason when none is left or the shell is invalid.
OVRA_GUI_PLATFORM_EXPORT bool BuildShellWithoutFaces(const TopoDS_Shape& owner, const std::vector<TopoDS_Shape>& faces,
                                                     TopoDS_Shape& shell, QString* error);
// The shapes onto the command's owner labels, position by position; every label and shape is
// checked before any is written. Clears the selection and refreshes trees and viewer.
OVRA_GUI_PLATFORM_EXPORT bool ApplyShapesToLabels(DeleteFacesToShellCommand* command,
                                                  const std::vector<TopoDS_Shape>& shapes);
// The top-level label whose shape holds the shape, else the shape's own label; null for a
// null shape.
OVRA_GUI_PLATFORM_EXPORT TDF_Label FindDeleteTargetLabel(const TopoDS_Shape& shape);
