#pragma once
// The operations that draw curves with the mouse: lines, three-point arcs and circles,
// ellipses, rectangles, regular polygons, and Bézier and B-spline curves through clicked
// control points. Every click and move becomes a document point through the point picker; a
// preview follows the mouse, and each finished curve is made by its creation command through
// the command manager, so it is one undo step with an entity and a feature record. Messages
// are dumped (shown only while the message dump is on). The menu slots create the operations
// and start them with DrawOpMgr, which owns them.
//
// The line, arc, circle, ellipse, rectangle and polygon operations repeat until Escape; the
// free curves make one curve each and then ignore input until Escape or a restart.

#include "ovra_gui_platform_export.h"

#include "DrawOpCommon.h"

#include <TopoDS_Edge.hxx>
#include <gp_Pnt.hxx>

#include <cstddef>

#include <vector>

class IUICommand;

// What the curve operations share: the three ways of finishing, a cancel that reports, and
// the second preview actor.
class OVRA_GUI_PLATFORM_EXPORT CurveDrawOpBase : public DrawOpCommon
{
public:
    CurveDrawOpBase() = default;
    CurveDrawOpBase(const CurveDrawOpBase&) = default;
    CurveDrawOpBase& operator=(const CurveDrawOpBase&) = default;
    ~CurveDrawOpBase() override;

protected:
    // Previews removed, the common finish, a repaint; the line manner also sets the finished
    // flag.
    void FinishLineManner(SarnBasicViewer* viewer);
    void FinishArcManner(SarnBasicViewer* viewer);
    // The text dumped, the previews removed, the common finish, a repaint.
    void CancelWith(SarnBasicViewer* viewer, const char* text);
    // The actor shown as the second preview in place of the previous one (none: just removed).
    void ShowSecondPreview(SarnBasicViewer* viewer, vtkSmartPointer<vtkActor> actor);
    // The command run through the manager; on failure the text is dumped as an error (when
    // given). The viewer renders afterwards. Whether it succeeded.
    static bool RunCurveCommand(IUICommand* command, SarnBasicViewer* viewer, const char* failureText);
};

class OVRA_GUI_PLATFORM_EXPORT DrawLineOp : public CurveDrawOpBase
{
public:
    DrawLineOp();
    DrawLineOp(const DrawLineOp&) = default;
    DrawLineOp& operator=(const DrawLineOp&) = default;
    ~DrawLineOp() override;

    void InitAction(SarnBasicViewer* viewer) override;
    void ActionCancelled(SarnBasicViewer* viewer) override;
    bool LButtonUp(SarnBasicViewer* viewer, const double* point) override;
    bool MovePoint(SarnBasicViewer* viewer, const double* point) override;
    void FinishCurrentOp(SarnBasicViewer* viewer) override;

    // One line for two points; for three or more a line between each pair of neighbours and
    // one closing the loop. Lines shorter than 1e-6 are skipped. The viewer renders after.
    void PerformDrawLineList(const std::vector<gp_Pnt>& points, SarnBasicViewer* viewer);

private:
    void PerformDraw(SarnBasicViewer* viewer);
    static void CreateBy2Points(const gp_Pnt& start, const gp_Pnt& end);

    bool m_bStartSet = false;
    bool m_bEndSet = false;
    gp_Pnt m_startPoint;
    gp_Pnt m_endPoint;
};

// The arc and the circle: three clicked points, then the curve; the next click starts anew.
class OVRA_GUI_PLATFORM_EXPORT ThreePointCurveDrawOp : public CurveDrawOpBase
{
public:
    ThreePointCurveDrawOp(const ThreePointCurveDrawOp&) = default;
    ThreePointCurveDrawOp& operator=(const ThreePointCurveDrawOp&) = default;
    ~ThreePointCurveDrawOp() override;

    void InitAction(SarnBasicViewer* viewer) override;
    bool LButtonUp(SarnBasicViewer* viewer, const double* point) override;

protected:
    // The prompts for the three points and the text after the curve.
    struct Texts
    {
        const char* first;
        const char* second;
        const char* third;
        const char* done;
    };
    explicit ThreePointCurveDrawOp(const Texts& texts);

    virtual void PerformDraw(SarnBasicViewer* viewer) = 0;
    // The rubber-band line from the first point to the cursor.
    void DrawLineFromFirst(SarnBasicViewer* viewer, const gp_Pnt& cursor);

    bool m_bFirstSet = false;
    bool m_bSecondSet = false;
    gp_Pnt m_first;
    gp_Pnt m_second;
    gp_Pnt m_third;

private:
    Texts m_texts;
};

class OVRA_GUI_PLATFORM_EXPORT DrawArcOp : public ThreePointCurveDrawOp
{
public:
    DrawArcOp();
    DrawArcOp(const DrawArcOp&) = default;
    DrawArcOp& operator=(const DrawArcOp&) = default;
    ~DrawArcOp() override;

    void ActionCancelled(SarnBasicViewer* viewer) override;
    bool MovePoint(SarnBasicViewer* viewer, const double* point) override;
    void FinishCurrentOp(SarnBasicViewer* viewer) override;

private:
    void PerformDraw(SarnBasicViewer* viewer) override;
};

class OVRA_GUI_PLATFORM_EXPORT DrawCircleOp : public ThreePointCurveDrawOp
{
public:
    DrawCircleOp();
    DrawCircleOp(const DrawCircleOp&) = default;
    DrawCircleOp& operator=(const DrawCircleOp&) = default;
    ~DrawCircleOp() override;

    void ActionCancelled(SarnBasicViewer* viewer) override;
    bool MovePoint(SarnBasicViewer* viewer, const double* point) override;
    void FinishCurrentOp(SarnBasicViewer* viewer) override;

private:
    void PerformDraw(SarnBasicViewer* viewer) override;
    // The arc of the circle through the two points and the cursor that passes the cursor.
    void DrawTempCircle(SarnBasicViewer* viewer, const gp_Pnt& cursor);
};

// The first click is the centre, the second the end of the major axis; the ellipse lies
// with its major axis along X and its minor radius 0.6 of the major.
class OVRA_GUI_PLATFORM_EXPORT DrawEllipseOp : public CurveDrawOpBase
{
public:
    DrawEllipseOp();
    DrawEllipseOp(const DrawEllipseOp&) = default;
    DrawEllipseOp& operator=(const DrawEllipseOp&) = default;
    ~DrawEllipseOp() override;

    void InitAction(SarnBasicViewer* viewer) override;
    void ActionCancelled(SarnBasicViewer* viewer) override;
    bool LButtonUp(SarnBasicViewer* viewer, const double* point) override;
    bool MovePoint(SarnBasicViewer* viewer, const double* point) override;
    void FinishCurrentOp(SarnBasicViewer* viewer) override;

private:
    void PerformDraw(SarnBasicViewer* viewer);
    void DrawTempEllipse(SarnBasicViewer* viewer, const gp_Pnt& cursor);

    bool m_bFirstSet = false;
    gp_Pnt m_first;
    gp_Pnt m_second;
};

// Two opposite corners; the rectangle follows the document's X and Y.
class OVRA_GUI_PLATFORM_EXPORT DrawRectangleOp : public CurveDrawOpBase
{
public:
    DrawRectangleOp();
    DrawRectangleOp(const DrawRectangleOp&) = default;
    DrawRectangleOp& operator=(const DrawRectangleOp&) = default;
    ~DrawRectangleOp() override;

    void InitAction(SarnBasicViewer* viewer) override;
    void ActionCancelled(SarnBasicViewer* viewer) override;
    bool LButtonUp(SarnBasicViewer* viewer, const double* point) override;
    bool MovePoint(SarnBasicViewer* viewer, const double* point) override;
    void FinishCurrentOp(SarnBasicViewer* viewer) override;

private:
    void PerformDraw(SarnBasicViewer* viewer);
    void DrawTempRectangle(SarnBasicViewer* viewer, const gp_Pnt& first, const gp_Pnt& cursor);

    bool m_bFirstSet = false;
    gp_Pnt m_first;
    gp_Pnt m_opposite;
};

// The centre, the number of edges in a dialog, then one vertex.
class OVRA_GUI_PLATFORM_EXPORT DrawOrthPolygonOp : public CurveDrawOpBase
{
public:
    DrawOrthPolygonOp();
    DrawOrthPolygonOp(const DrawOrthPolygonOp&) = default;
    DrawOrthPolygonOp& operator=(const DrawOrthPolygonOp&) = default;
    ~DrawOrthPolygonOp() override;

    void InitAction(SarnBasicViewer* viewer) override;
    void ActionCancelled(SarnBasicViewer* viewer) override;
    bool LButtonUp(SarnBasicViewer* viewer, const double* point) override;
    bool MovePoint(SarnBasicViewer* viewer, const double* point) override;
    void FinishCurrentOp(SarnBasicViewer* viewer) override;

    int GetEdgeCount() const { return m_edgeCount; }

private:
    void PerformDraw(SarnBasicViewer* viewer);
    void DrawTempLine(SarnBasicViewer* viewer, const gp_Pnt& cursor);

    bool m_bCenterSet = false;
    int m_edgeCount = 6;
    gp_Pnt m_center;
    gp_Pnt m_second;
};

// What the two free curves share: control points added by clicks, closing on the first point,
// finishing on a double click, and the preview through the cursor.
class OVRA_GUI_PLATFORM_EXPORT FreeCurveDrawOp : public CurveDrawOpBase
{
public:
    FreeCurveDrawOp(const FreeCurveDrawOp&) = default;
    FreeCurveDrawOp& operator=(const FreeCurveDrawOp&) = default;
    ~FreeCurveDrawOp() override;

    void InitAction(SarnBasicViewer* viewer) override;
    void ActionCancelled(SarnBasicViewer* viewer) override;
    bool LButtonUp(SarnBasicViewer* viewer, const double* point) override;
    bool LButtonDoubleClick(SarnBasicViewer* viewer, const double* point) override;
    bool MovePoint(SarnBasicViewer* viewer, const double* point) override;
    void FinishCurrentOp(SarnBasicViewer* viewer) override;

    const std::vector<gp_Pnt>& GetControlPoints() const { return m_controlPoints; }

protected:
    struct Texts
    {
        const char* start;
        const char* cancel;
    };
    explicit FreeCurveDrawOp(const Texts& texts);

    // Picks and appends a control point; false when the point was not taken.
    virtual bool AddMousePoint(SarnBasicViewer* viewer, const double* point);
    virtual void PerformDraw(SarnBasicViewer* viewer) = 0;
    // The curve through the control points and the cursor; null when there is none yet.
    virtual TopoDS_Edge CreateTempGeo(const std::vector<gp_Pnt>& points) const = 0;
    void DrawTempLine(SarnBasicViewer* viewer, const gp_Pnt& cursor);
    // The double click's finish: at least three control points.
    void FinishByUser(SarnBasicViewer* viewer);

    std::vector<gp_Pnt> m_controlPoints;

private:
    Texts m_texts;
};

// Right click or double click finishes; at most 26 control points (the kernel's degree
// limit), further clicks are refused with a warning.
class OVRA_GUI_PLATFORM_EXPORT DrawBezierOp : public FreeCurveDrawOp
{
public:
    DrawBezierOp();
    DrawBezierOp(const DrawBezierOp&) = default;
    DrawBezierOp& operator=(const DrawBezierOp&) = default;
    ~DrawBezierOp() override;

    bool RButtonUp(SarnBasicViewer* viewer, const double* point) override;

    static constexpr std::size_t kMaxControlPoints = 26;

private:
    bool AddMousePoint(SarnBasicViewer* viewer, const double* point) override;
    void PerformDraw(SarnBasicViewer* viewer) override;
    TopoDS_Edge CreateTempGeo(const std::vector<gp_Pnt>& points) const override;
};

// An interpolating B-spline; a click on the first point or a double click finishes.
class OVRA_GUI_PLATFORM_EXPORT DrawBSplineOp : public FreeCurveDrawOp
{
public:
    DrawBSplineOp();
    DrawBSplineOp(const DrawBSplineOp&) = default;
    DrawBSplineOp& operator=(const DrawBSplineOp&) = default;
    ~DrawBSplineOp() override;

private:
    void PerformDraw(SarnBasicViewer* viewer) override;
    TopoDS_Edge CreateTempGeo(const std::vector<gp_Pnt>& points) const override;
};
