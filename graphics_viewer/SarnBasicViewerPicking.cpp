// Picking and selection: a left click picks along the ray under the cursor, a rubber-band
// drag picks inside its rectangle; both change the selection list only.

#include "SarnBasicViewer.h"

#include "DrawerOutput.h"
#include "OvraPTimer.h"
#include "OvraSelectionMgr.h"
#include "ShapeLabelMgr.h"
#include "ViewerPicking.h"
#include "ViewerScreenSpace.h"

#include <vtkRenderWindowInteractor.h>

#include <string>

namespace {

// The text goes in as the argument of a "%s" format, so percent signs in shape names or timings
// print as they are; the level passes to DrawerOutput unchanged.
void DumpPicking(int level, const std::string& text)
{
    DrawerOutput::GetInstance()->DumpMessage(level, "%s", text.c_str());
}

// Same TShape, equal location and same orientation.
bool SameEntry(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    // Orientation is compared too, so the same face or edge taken reversed does not match a
    // selected entry.
    return a.TShape() == b.TShape() && a.Location().IsEqual(b.Location()) && a.Orientation() == b.Orientation();
}

std::string PointText(const gp_Pnt& p)
{
    return std::string("Intersecion Point: ")
        + DrawerOutput::GetQStringFromChar("%f, %f, %f", p.X(), p.Y(), p.Z()).toStdString();
}

// Removes every entry of the copy that is the shape's entry from the selection list; whether
// one was there.
bool RemoveSelected(const std::vector<TopoDS_Shape>& copy, const TopoDS_Shape& shape)
{
    bool matched = false;
    // Walks the snapshot, not the live list, so removals cannot disturb the loop; every matching
    // duplicate is removed, not just the first.
    for (const TopoDS_Shape& entry : copy) {
        if (SameEntry(entry, shape)) {
            OvraSelectionMgr::GetInstance()->RemoveFromeSelectionList(entry);
            matched = true;
        }
    }
    return matched;
}

} // namespace

// A click toggles entries. Without Ctrl the list is emptied first, so a pick with hits always adds
// the nearest entry. With Ctrl, a picked entry that is already selected is removed instead.
void SarnBasicViewer::OnLButtonDownMultiPicker(QMouseEvent*)
{
    OvraSelectionMgr* selection = OvraSelectionMgr::GetInstance();
    const bool ctrl = IsCtrlPressed();
    if (!ctrl)
        selection->ClearSelList();
    vtkRenderWindowInteractor* iren = interactor();
    int x = 0;
    int y = 0;
    if (iren)
        iren->GetEventPosition(x, y);
    gp_Dir direction(0, 0, 1);
    const gp_Lin ray = BuildPickRay(this, x, y, direction);
    // Hits within 10 screen pixels of the ray count, converted to a world length at the current
    // zoom.
    const double tolerance = PixelsToWorldLength(m_Renderer, 10);

    OvraPTimer timer;
    timer.start();
    std::vector<PickResultsOutput> hits =
        MultiCandidatePicker().Pick(ray, tolerance, static_cast<PickingLevel>(m_SelectionLevel), m_Renderer);
    timer.stop();
    DumpPicking(0, "Picking time is (seconds): " + timer.elapsedTimeAsString());
    // The timer is restarted so that the second logged time covers only the selection update; the
    // sub-shape path returns before that time is logged.
    timer.reset();
    timer.start();

    if (hits.empty()) {
        DumpPicking(2, "No intersection found, please try again.");
        if (!ctrl)
            selection->ClearSelList();
        return;
    }
    // Levels 1 and 2 select edges and faces, as the rectangle picker's name suffixes show; any
    // other level treats hits as whole shapes.
    if (m_SelectionLevel == 1 || m_SelectionLevel == 2) {
        HandlePickedSubShape(hits);
        return;
    }
    // Body level: the nearest hit not yet selected is added; selected ones on the way are
    // removed.
    const std::vector<TopoDS_Shape> copy = selection->GetshapeListNoptr();
    // Example: with hits A (selected) then B (not), A is removed, B is added and the loop stops,
    // so hits beyond B are left alone. If every hit is already selected, all are removed and
    // nothing is added.
    for (const PickResultsOutput& hit : hits) {
        DumpPicking(0, PointText(hit.point));
        if (!RemoveSelected(copy, hit.shape)) {
            selection->AddToSelectionList(hit.shape);
            break;
        }
    }
    timer.stop();
    DumpPicking(0, "Rending time after pick is (seconds): " + timer.elapsedTimeAsString());
}

void SarnBasicViewer::HandlePickedSubShape(std::vector<PickResultsOutput>& hits)
{
    // Only the nearest hit counts here. It is toggled like a body, but the list holds its
    // sub-shape, not its parent shape.
    const std::vector<TopoDS_Shape> copy = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    if (hits.empty())
        return;
    const PickResultsOutput& nearest = hits.front();
    DumpPicking(0, PointText(nearest.point));
    if (!RemoveSelected(copy, nearest.subShape))
        OvraSelectionMgr::GetInstance()->AddToSelectionList(nearest.subShape);
}

void SarnBasicViewer::OnLButtonDownRectPicker(QMouseEvent*)
{
    OvraSelectionMgr* selection = OvraSelectionMgr::GetInstance();
    if (!IsCtrlPressed())
        selection->ClearSelList();
    DumpPicking(1, "Mouse rectangle selection");
    if (vtkRenderWindowInteractor* iren = interactor())
        iren->GetEventPosition(m_SecondPoint);
    const int x1 = m_FirstPoint[0], y1 = m_FirstPoint[1];
    const int x2 = m_SecondPoint[0], y2 = m_SecondPoint[1];
    // Mode 1 when the drag went rightwards, 2 otherwise, including a drag with no horizontal
    // extent; PickShapesInRectangle interprets it.
    const int mode = x2 > x1 ? 1 : 2;
    std::vector<PickResultsOutput> hits;
    // A nonzero return leaves without logging, though the list may already have been cleared
    // above.
    if (PickShapesInRectangle(m_Renderer, ShapeLabelMgr::GetAllShapes(), x1, y1, x2, y2, hits, mode, m_SelectionLevel)
        != 0)
        return;
    DumpPicking(0, "Rectangle selection number is:" + std::to_string(hits.size()) + ", Shape Name are: ");
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    std::string names;
    int counter = 0;
    for (const PickResultsOutput& hit : hits) {
        // Unlike a click, rectangle hits are only added, never toggled off; levels other than 1 to
        // 3 add nothing.
        switch (m_SelectionLevel) {
        case 3:
            names += labels->GetShapeName(&hit.shape) + "<br> ";
            selection->AddToSelectionList(hit.shape);
            break;
        case 1:
        case 2:
            // counter runs across the whole result, not per parent shape, e.g. A_Edge_0, A_Edge_1,
            // B_Edge_2.
            names += labels->GetShapeName(&hit.shape) + (m_SelectionLevel == 1 ? "_Edge_" : "_Face_")
                + std::to_string(counter++) + "<br> ";
            selection->AddToSelectionList(hit.subShape);
            break;
        default:
            break;
        }
    }
    DumpPicking(0, names);
}

// Refreshes the second corner from the latest event before reporting both corners; it returns true
// on every path.
bool SarnBasicViewer::GetRectangelCoord(int& x1, int& y1, int& x2, int& y2)
{
    if (vtkRenderWindowInteractor* iren = interactor())
        iren->GetEventPosition(m_SecondPoint);
    x1 = m_FirstPoint[0];
    y1 = m_FirstPoint[1];
    x2 = m_SecondPoint[0];
    y2 = m_SecondPoint[1];
    return true;
}

bool SarnBasicViewer::isRectangleSelection()
{
    if (vtkRenderWindowInteractor* iren = interactor())
        iren->GetEventPosition(m_SecondPoint);
    // Both axes must differ: a drag from (10, 10) to (50, 10) returns false, as does any purely
    // horizontal or vertical drag.
    return m_SecondPoint[0] != m_FirstPoint[0] && m_SecondPoint[1] != m_FirstPoint[1];
}
