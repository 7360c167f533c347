#pragma once
// The five commands that change the parameters of an existing box, cylinder, cone, sphere or
// torus on its own label, so that the shape keeps its label, name, attributes and place in
// the trees. Without a setter call an edit writes the current parameters back unchanged.

#include "ovra_gui_platform_export.h"

#include "IGeometryEditCommand.h"

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

class OVRA_GUI_PLATFORM_EXPORT BoxEditCommand : public IGeometryEditCommand
{
public:
    explicit BoxEditCommand(const TopoDS_Shape& target) : IGeometryEditCommand(target) {}
    void SetParameters(const gp_Pnt& base, const gp_Dir& normal, double length, double width, double height);

protected:
    void ExecuteImpl() override;

private:
    gp_Pnt m_base;
    gp_Dir m_normal;
    double m_sizes[3] = {0.0, 0.0, 0.0};
    bool m_given = false;
};

class OVRA_GUI_PLATFORM_EXPORT CylinderEditCommand : public IGeometryEditCommand
{
public:
    explicit CylinderEditCommand(const TopoDS_Shape& target) : IGeometryEditCommand(target) {}
    void SetParameters(const gp_Pnt& base, const gp_Dir& normal, double radius, double height, double angle);

protected:
    void ExecuteImpl() override;

private:
    gp_Pnt m_base;
    gp_Dir m_normal;
    double m_values[3] = {0.0, 0.0, 0.0};
    bool m_given = false;
};

class OVRA_GUI_PLATFORM_EXPORT ConeEditCommand : public IGeometryEditCommand
{
public:
    explicit ConeEditCommand(const TopoDS_Shape& target) : IGeometryEditCommand(target) {}
    void SetParameters(const gp_Pnt& base, const gp_Dir& normal, double bottomRadius, double topRadius,
                       double height, double angle);

protected:
    void ExecuteImpl() override;

private:
    gp_Pnt m_base;
    gp_Dir m_normal;
    double m_values[4] = {0.0, 0.0, 0.0, 0.0};
    bool m_given = false;
};

class OVRA_GUI_PLATFORM_EXPORT SphereEditCommand : public IGeometryEditCommand
{
public:
    explicit SphereEditCommand(const TopoDS_Shape& target) : IGeometryEditCommand(target) {}
    void SetParameters(const gp_Pnt& centre, double radius, double angle1, double angle2, double angle3);

protected:
    void ExecuteImpl() override;

private:
    gp_Pnt m_centre;
    double m_values[4] = {0.0, 0.0, 0.0, 0.0};
    bool m_given = false;
};

class OVRA_GUI_PLATFORM_EXPORT TorusEditCommand : public IGeometryEditCommand
{
public:
    explicit TorusEditCommand(const TopoDS_Shape& target) : IGeometryEditCommand(target) {}
    // Major ("bottom") radius, minor radius, then the three angles.
    void SetParameters(const gp_Pnt& centre, double bottomRadius, double radius, double angle1, double angle2,
                       double angle3);

protected:
    void ExecuteImpl() override;

private:
    gp_Pnt m_centre;
    double m_values[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    bool m_given = false;
};
