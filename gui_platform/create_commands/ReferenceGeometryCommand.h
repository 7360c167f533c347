#pragma once
// One construction element as an ordinary document shape: a reference plane (a square face),
// a reference axis (an edge between two points) or a reference point (a vertex). The element
// is named after its kind and the next global name number ("RefPlane7"), gets a feature of
// that kind and becomes the selection; a plane is drawn as a translucent surface. Undo and
// redo go through the document like any created shape.
// Status: 0 made; 1 degenerate input or a document that did not register the element.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>

class OVRA_GUI_PLATFORM_EXPORT ReferenceGeometryCommand : public IUICommand
{
public:
    enum Mode : std::int32_t
    {
        Plane = 0,
        Axis = 1,
        Point = 2
    };

    void SetAxisByTwoPoints(const gp_Pnt& start, const gp_Pnt& end);
    void SetPlaneByThreePoints(const gp_Pnt& first, const gp_Pnt& second, const gp_Pnt& third);
    void SetPlaneByPointNormal(const gp_Pnt& origin, const gp_Dir& normal, double size);
    // The plane of a planar face moved along its normal; the plane size stays as it is.
    void SetPlaneOffsetFromFace(const TopoDS_Shape& face, double offset);
    void SetPoint(const gp_Pnt& point);
    void SetMode(std::int32_t mode) { m_mode = mode; }
    std::int32_t GetMode() const { return m_mode; }
    double GetAxisLength() const { return m_axisLength; }

    TDF_Label GetResultLabel() const { return m_resultLabel; }

    bool CanExecute() override { return true; }
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

private:
    TopoDS_Shape BuildPlaneFace() const;
    TopoDS_Shape BuildElement(const char*& prefix) const;

    std::int32_t m_mode = Plane;
    gp_Pnt m_firstPoint;
    gp_Pnt m_secondPoint;
    gp_Pnt m_thirdPoint;
    gp_Dir m_planeNormal{0.0, 0.0, 1.0};
    gp_Pnt m_planeOrigin;
    double m_planeSize = 200.0;
    double m_offset = 0.0;
    double m_axisLength = 200.0;
    TopoDS_Shape m_referenceFace;
    bool m_fromFace = false;
    bool m_threePoints = false;
    TDF_Label m_resultLabel;
};
