#pragma once
// The operations that draw a solid with the mouse: each click becomes a document point
// through the point picker, a dialog asks the remaining values, a preview follows the mouse,
// and the finished solid is made by its creation command through the command manager, so it
// is undoable like any other. The menu slots create them and start them with DrawOpMgr,
// which owns them.

#include "ovra_gui_platform_export.h"

#include "DrawOpCommon.h"

#include <gp_Pnt.hxx>

class OVRA_GUI_PLATFORM_EXPORT DrawBoxOp : public DrawOpCommon
{
public:
    DrawBoxOp();
    DrawBoxOp(const DrawBoxOp&) = default;
    DrawBoxOp& operator=(const DrawBoxOp&) = default;
    ~DrawBoxOp() override;

    void InitAction(SarnBasicViewer* viewer) override;
    void ActionCancelled(SarnBasicViewer* viewer) override;
    // First click: base point; second: the opposite corner, then the height dialog.
    bool LButtonUp(SarnBasicViewer* viewer, const double* point) override;
    // While the opposite corner is awaited: the rectangle preview on the working plane.
    bool MovePoint(SarnBasicViewer* viewer, const double* point) override;
    void FinishCurrentOp(SarnBasicViewer* viewer) override;

private:
    void PerformDraw(SarnBasicViewer* viewer);
    void DrawTempRectangle(SarnBasicViewer* viewer, const gp_Pnt& first, const gp_Pnt& opposite);
    void DrawTempBox() {}

    bool m_bBasePointSet = false;
    bool m_bSecondCornerSet = false;
    gp_Pnt m_basePoint;
    gp_Pnt m_secondCorner;
    double m_height = 0.0;
};

// The cone and the cylinder share their clicks: the centre of the bottom, a point on the
// bottom circle, then the height (and for a partial solid the angle) in a dialog. A cancelled
// dialog or a height of 0 or less waits for a new circle point.
class OVRA_GUI_PLATFORM_EXPORT DrawCircleSolidOp : public DrawOpCommon
{
public:
    DrawCircleSolidOp(const DrawCircleSolidOp&) = default;
    DrawCircleSolidOp& operator=(const DrawCircleSolidOp&) = default;
    ~DrawCircleSolidOp() override;

    void InitAction(SarnBasicViewer* viewer) override;
    void ActionCancelled(SarnBasicViewer* viewer) override;
    bool LButtonUp(SarnBasicViewer* viewer, const double* point) override;
    bool MovePoint(SarnBasicViewer* viewer, const double* point) override;

protected:
    // The texts of one solid, in the order the operation reports them.
    struct Texts
    {
        const char* start;
        const char* circlePoint;
        const char* height;
        const char* done;
        const char* cancel;
        bool reportBeforePick; // the circle-point prompt comes before the centre is picked
    };

    DrawCircleSolidOp(bool isPartial, const Texts& texts);
    // Builds and runs the solid's command from the centre, the radius, the height and the angle.
    virtual void PerformDraw(SarnBasicViewer* viewer, double radius, double height) = 0;

    bool m_bCenterSet = false;
    bool m_bCirclePointSet = false;
    gp_Pnt m_center;
    gp_Pnt m_circlePoint;
    double m_angle = 360.0;

private:
    Texts m_texts;
};

class OVRA_GUI_PLATFORM_EXPORT DrawConeOp : public DrawCircleSolidOp
{
public:
    explicit DrawConeOp(bool isPartial);
    DrawConeOp(const DrawConeOp&) = default;
    DrawConeOp& operator=(const DrawConeOp&) = default;
    ~DrawConeOp() override;

private:
    // A pointed cone: top radius 0.
    void PerformDraw(SarnBasicViewer* viewer, double radius, double height) override;
    void DrawTempCylinder() {}
};

class OVRA_GUI_PLATFORM_EXPORT DrawCylinderOp : public DrawCircleSolidOp
{
public:
    explicit DrawCylinderOp(bool isPartial);
    DrawCylinderOp(const DrawCylinderOp&) = default;
    DrawCylinderOp& operator=(const DrawCylinderOp&) = default;
    ~DrawCylinderOp() override;

private:
    void PerformDraw(SarnBasicViewer* viewer, double radius, double height) override;
    void DrawTempCylinder() {}
};

// The centre, then a point on the sphere; a partial sphere asks its angles.
class OVRA_GUI_PLATFORM_EXPORT DrawSphereOp : public DrawOpCommon
{
public:
    explicit DrawSphereOp(bool isPartial);
    DrawSphereOp(const DrawSphereOp&) = default;
    DrawSphereOp& operator=(const DrawSphereOp&) = default;
    ~DrawSphereOp() override;

    void InitAction(SarnBasicViewer* viewer) override;
    void ActionCancelled(SarnBasicViewer* viewer) override;
    bool LButtonUp(SarnBasicViewer* viewer, const double* point) override;
    bool MovePoint(SarnBasicViewer* viewer, const double* point) override;
    void FinishCurrentOp(SarnBasicViewer* viewer) override;

private:
    void PerformDraw(SarnBasicViewer* viewer);

    bool m_bCenterSet = false;
    bool m_bRadiusPointSet = false;
    gp_Pnt m_center;
    gp_Pnt m_radiusPoint;
    double m_angle1 = -90.0;
    double m_angle2 = 90.0;
    double m_angle3 = 360.0;
};

// The centre, then a point at the major radius (measured in x and y), then the minor radius
// (and for a partial torus the angles) in a dialog. The torus lies in z = 0. After its
// dialog the operation ignores the mouse until Escape ends it.
class OVRA_GUI_PLATFORM_EXPORT DrawTorusOp : public DrawOpCommon
{
public:
    explicit DrawTorusOp(bool isPartial);
    DrawTorusOp(const DrawTorusOp&) = default;
    DrawTorusOp& operator=(const DrawTorusOp&) = default;
    ~DrawTorusOp() override;

    void InitAction(SarnBasicViewer* viewer) override;
    void ActionCancelled(SarnBasicViewer* viewer) override;
    bool LButtonUp(SarnBasicViewer* viewer, const double* point) override;
    bool MovePoint(SarnBasicViewer* viewer, const double* point) override;

private:
    void PerformDraw(SarnBasicViewer* viewer);

    bool m_bCenterSet = false;
    bool m_bRadiusPointSet = false;
    gp_Pnt m_center;
    gp_Pnt m_radiusPoint;
    double m_minorRadius = 0.0;
    double m_angle1 = -180.0;
    double m_angle2 = 180.0;
    double m_angle3 = 360.0;
};
