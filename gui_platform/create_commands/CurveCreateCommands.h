#pragma once
// Commands that create one parametric curve (an edge) or wire in the active document. Without
// a document they report "No active document. Please create or open a project first." and
// end with status 3; bad inputs are refused with status 2.

#include "ShapeCreateCommand.h"

#include <gp_Pnt.hxx>

#include <vector>

class OVRA_GUI_PLATFORM_EXPORT ArcCommand : public ShapeCreateCommand
{
public:
    ArcCommand();
    ~ArcCommand() override;
    // Three distinct points not on one line.
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;
    bool CreateInDocument();

    gp_Pnt m_firstPoint{0.0, 0.0, 0.0};
    gp_Pnt m_secondPoint{10.0, 0.0, 0.0};
    gp_Pnt m_thirdPoint{5.0, 5.0, 0.0};
};

class OVRA_GUI_PLATFORM_EXPORT BezierCommand : public ShapeCreateCommand
{
public:
    BezierCommand();
    ~BezierCommand() override;
    // At least two control points.
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;
    bool CreateInDocument();

    std::vector<gp_Pnt> m_controlPoints;
};

class OVRA_GUI_PLATFORM_EXPORT CircleCommand : public ShapeCreateCommand
{
public:
    CircleCommand();
    ~CircleCommand() override;
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;
    bool CreateInDocument();

    gp_Pnt m_center{0.0, 0.0, 0.0};
    double m_radius = 10.0;
};

class OVRA_GUI_PLATFORM_EXPORT EllipseCommand : public ShapeCreateCommand
{
public:
    EllipseCommand();
    ~EllipseCommand() override;
    // Both radii at least 1e-7, the minor not above the major.
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;
    bool CreateInDocument();

    gp_Pnt m_center{0.0, 0.0, 0.0};
    double m_majorRadius = 10.0;
    double m_minorRadius = 5.0;
};

class OVRA_GUI_PLATFORM_EXPORT LineCommand : public ShapeCreateCommand
{
public:
    LineCommand();
    ~LineCommand() override;
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;
    bool CreateInDocument();

    gp_Pnt m_startPoint{0.0, 0.0, 0.0};
    gp_Pnt m_endPoint{0.0, 0.0, 0.0};
};

// A regular polygon: its centre, one vertex and the number of edges.
class OVRA_GUI_PLATFORM_EXPORT PolygonCommand : public ShapeCreateCommand
{
public:
    PolygonCommand();
    ~PolygonCommand() override;
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;
    bool CreateInDocument();

    gp_Pnt m_center{0.0, 0.0, 0.0};
    gp_Pnt m_secondPoint{10.0, 0.0, 0.0};
    int m_edgeCount = 6;
};

class OVRA_GUI_PLATFORM_EXPORT RectangleCommand : public ShapeCreateCommand
{
public:
    RectangleCommand();
    ~RectangleCommand() override;
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;
    bool CreateInDocument();

    gp_Pnt m_basePoint{0.0, 0.0, 0.0};
    double m_length = 10.0;
    double m_width = 10.0;
};
