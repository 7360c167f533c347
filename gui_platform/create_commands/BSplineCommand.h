#pragma once
// Creates one interpolating B-spline curve through control points in the active document,
// like the other curve creation commands. Without a document it reports "No active document.
// Please create or open a project first." and ends with status 3; fewer than two points are
// refused with status 2.

#include "ShapeCreateCommand.h"

#include <gp_Pnt.hxx>

#include <vector>

class OVRA_GUI_PLATFORM_EXPORT BSplineCommand : public ShapeCreateCommand
{
public:
    BSplineCommand();
    ~BSplineCommand() override;
    // At least two control points.
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;
    bool CreateInDocument();

    std::vector<gp_Pnt> m_controlPoints;
};
