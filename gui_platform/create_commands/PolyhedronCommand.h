#pragma once
// One right triangular prism: the base is a right isosceles triangle with legs of the edge
// length, in the plane parallel to XY through the base point (its right-angle corner), and
// the prism rises by the edge length along +Z. A plain document shape named "Polyhedron".
// Status: 0 made; 1 the kernel or the document refused it; 2 an edge length below 1e-7;
// 3 no document.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"

#include <TDF_Label.hxx>

class OVRA_GUI_PLATFORM_EXPORT PolyhedronCommand : public IUICommand
{
public:
    void SetBasePoint(double x, double y, double z)
    {
        m_x = x;
        m_y = y;
        m_z = z;
    }
    void SetEdgeLength(double length) { m_edgeLength = length; }
    TDF_Label GetResultLabel() const { return m_resultLabel; }

    bool CanExecute() override;
    void Execute() override;
    // Undo takes the solid out of the viewer before the document step; redo shows it again.
    bool Undo() override;
    bool Redo() override;

private:
    double m_x = 0.0;
    double m_y = 0.0;
    double m_z = 0.0;
    double m_edgeLength = 10.0;
    TDF_Label m_resultLabel;
};
