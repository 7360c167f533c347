#pragma once
// Commands that create one parametric solid in the active document. Points are document
// coordinates, angles degrees. A command refuses sizes below 1e-7 with status 2; without a
// document it ends with status 3.

#include "ShapeCreateCommand.h"

#include <gp_Pnt.hxx>

class OVRA_GUI_PLATFORM_EXPORT BoxCommand : public ShapeCreateCommand
{
public:
    BoxCommand();
    ~BoxCommand() override;

    // Base x, y, z, length, width, height.
    void SetParameters(const double* values);
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;
    bool CreateInDocument();

    gp_Pnt m_basePoint;
    double m_length = 0.0;
    double m_width = 0.0;
    double m_height = 0.0;
};

class OVRA_GUI_PLATFORM_EXPORT CylinderCommand : public ShapeCreateCommand
{
public:
    CylinderCommand();
    ~CylinderCommand() override;

    // Base x, y, z, radius, height, angle.
    void SetParameters(const double* values);
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;
    bool CreateInDocument();

    gp_Pnt m_basePoint;
    double m_radius = 0.0;
    double m_height = 0.0;
    double m_angle = 360.0;
};

class OVRA_GUI_PLATFORM_EXPORT ConeCommand : public ShapeCreateCommand
{
public:
    ConeCommand();
    ~ConeCommand() override;

    // Base x, y, z, bottom radius, top radius, height.
    void SetParameters(const double* values);
    // The sweep angle of a partial cone (360 makes the whole cone).
    void SetAngle(double angle) { m_angle = angle; }
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;
    bool CreateInDocument();

    gp_Pnt m_basePoint;
    double m_bottomRadius = 0.0;
    double m_topRadius = 0.0;
    double m_height = 0.0;
    double m_angle = 360.0;
};

class OVRA_GUI_PLATFORM_EXPORT SphereCommand : public ShapeCreateCommand
{
public:
    SphereCommand();
    ~SphereCommand() override;

    // Centre x, y, z, radius.
    void SetParameters(const double* values);
    // The partial sphere's angles (-90, 90, 360 make the whole sphere).
    void SetAngles(double angle1, double angle2, double angle3);
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;
    bool CreateInDocument();

    gp_Pnt m_center;
    double m_radius = 0.0;
    double m_angle1 = -90.0;
    double m_angle2 = 90.0;
    double m_angle3 = 360.0;
};

class OVRA_GUI_PLATFORM_EXPORT TorusCommand : public ShapeCreateCommand
{
public:
    TorusCommand();
    ~TorusCommand() override;

    // Major radius, minor radius, centre x, y, z, angle1, angle2, angle3.
    void SetParameters(const double* values);
    bool CanExecute() override;
    // Validates again (the reason dumped at level 2, status 2), then creates.
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

    double m_majorRadius = 0.0;
    double m_minorRadius = 0.0;
    gp_Pnt m_center;
    double m_angle1 = -180.0;
    double m_angle2 = 180.0;
    double m_angle3 = 360.0;
};
