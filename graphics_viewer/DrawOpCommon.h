#pragma once
// The base of every concrete draw operation: do-nothing slots, a finished flag, two preview
// actors (a rubber-band line or triangle, a rubber-band circle) drawn in red-pink into the
// viewer's main renderer, a point list, a status text, and showing a document shape.

#include "DrawOpMgr.h"

#include <QString>

#include <TDF_Label.hxx>
#include <gp_Pnt.hxx>

#include <vtkActor.h>
#include <vtkSmartPointer.h>

#include <vector>

class OVRA_GRAPHICS_VIEWER_EXPORT DrawOpCommon : public IDrawOp
{
public:
    // isPartial: the operation draws a partial solid (its dialogs also ask for angles).
    explicit DrawOpCommon(bool isPartial = false);
    DrawOpCommon(const DrawOpCommon&) = default; // copies share the preview actors
    DrawOpCommon& operator=(const DrawOpCommon&) = default;
    // Releases the members; the previews are not taken out of the renderer.
    ~DrawOpCommon() override;

    void InitAction(SarnBasicViewer* viewer) override;
    // Removes both previews, clears the manager's first point, repaints.
    void ActionCancelled(SarnBasicViewer* viewer) override;
    bool LButtonDown(SarnBasicViewer* viewer, const double* point) override;
    bool LButtonUp(SarnBasicViewer* viewer, const double* point) override;
    bool LButtonDoubleClick(SarnBasicViewer* viewer, const double* point) override;
    bool RButtonDown(SarnBasicViewer* viewer, const double* point) override;
    bool RButtonUp(SarnBasicViewer* viewer, const double* point) override;
    bool MovePoint(SarnBasicViewer* viewer, const double* point) override;
    bool KeyDown(SarnBasicViewer* viewer, int key) override;
    void ChildActionFinished(SarnBasicViewer* viewer) override;
    bool IsActionFinished() override;
    // Removes both previews, repaints, clears the manager's first point. The finished flag and
    // the stack are left alone.
    void FinishCurrentOp(SarnBasicViewer* viewer) override;

    // Shows the shape at the document label in the viewer (AddShapeToViewer_Raw).
    void AddShapeToViewer(SarnBasicViewer* viewer, TDF_Label& label);

    std::vector<gp_Pnt>& GetPointList() { return m_pointList; }
    void SetPointList(std::vector<gp_Pnt> points) { m_pointList = std::move(points); }
    QString GetStatusString() const { return m_statusString; }
    void SetStatusString(const QString& text) { m_statusString = text; }
    bool IsPartial() const { return m_bIsPartial; }
    vtkActor* GetTempLineActor() const { return m_tempLineActor; }
    vtkActor* GetTempCircleActor() const { return m_tempCircleActor; }

protected:
    // Line from p1 to p2 replacing the previous line or triangle; none when the points are
    // equal. Repaints.
    void DrawTempLine(SarnBasicViewer* viewer, const double* p1, const double* p2);
    // A 64-segment circle about the Z axis through the centre, passing through the point,
    // replacing the previous circle. No repaint: the caller's next render shows it.
    void DrawTempCircle(SarnBasicViewer* viewer, const double* center, const double* point);
    // Triangle outline in place of the line preview; none when p1 equals p2. Repaints.
    void DrawTempTriangle(SarnBasicViewer* viewer, const double* p1, const double* p2, const double* p3);

    bool m_bActionFinished = false;
    vtkSmartPointer<vtkActor> m_tempLineActor;
    vtkSmartPointer<vtkActor> m_tempCircleActor;
    std::vector<gp_Pnt> m_pointList;
    bool m_bIsPartial = false;
    QString m_statusString;

private:
    void RemovePreviews(SarnBasicViewer* viewer);
    void ShowLinePreview(SarnBasicViewer* viewer, const double* const* points, int count);
};
