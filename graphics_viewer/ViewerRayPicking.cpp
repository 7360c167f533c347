// The pick ray and the multi-candidate ray picker.

#include "ViewerPicking.h"

#include "DrawerOutput.h"
#include "OCCPickingSystem.h"
#include "OvraDebugLogFile.h"
#include "OvraShapeOctree.h"
#include "SarnBasicViewer.h"
#include "ShapeLabelMgr.h"
#include "ViewerScreenSpace.h"

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>

#include <vtkCamera.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>

#include <algorithm>
#include <string>

namespace {

// The text is passed as a "%s" argument, so percent signs inside it are not read as format
// directives.
void DumpRayPicking(int level, const std::string& text)
{
    DrawerOutput::GetInstance()->DumpMessage(level, "%s", text.c_str());
}

} // namespace

gp_Lin BuildPickRay(SarnBasicViewer* viewer, int x, int y, gp_Dir& direction)
{
    vtkRenderer* renderer = nullptr;
    // Only the first renderer of the window is used; without one, the ray starts at the origin.
    if (viewer && viewer->renderWindow() && viewer->renderWindow()->GetRenderers())
        renderer = viewer->renderWindow()->GetRenderers()->GetFirstRenderer();
    gp_Pnt origin(0, 0, 0);
    if (renderer) {
        // Display depth 0 maps to the near plane, so the ray starts at the front of the view
        // frustum under the cursor.
        renderer->SetDisplayPoint(x, y, 0.0);
        renderer->DisplayToWorld();
        double world[4];
        renderer->GetWorldPoint(world);
        // The world point is homogeneous; it is divided by w unless w is nearly zero, in which
        // case the raw coordinates are kept.
        if (std::abs(world[3]) > 1e-12)
            origin.SetCoord(world[0] / world[3], world[1] / world[3], world[2] / world[3]);
        else
            origin.SetCoord(world[0], world[1], world[2]);
    }
    // The (0, 0, 1) request is only replaced when a renderer and camera exist; otherwise (0, 0, 1)
    // itself is used as the direction.
    if (direction.Angle(gp_Dir(0, 0, 1)) <= 1e-6 && renderer && renderer->GetActiveCamera()) {
        double projection[3];
        renderer->GetActiveCamera()->GetDirectionOfProjection(projection);
        try {
            // gp_Dir throws on a zero-length vector, and the catch leaves the caller's direction
            // unchanged.
            direction = gp_Dir(projection[0], projection[1], projection[2]);
        } catch (const Standard_Failure&) {
            // A degenerate camera leaves the asked direction.
        }
    }
    DumpRayPicking(0, std::string(DrawerOutput::GetQStringFromChar("Viewer direction is: %f, %f, %f", direction.X(),
                            direction.Y(), direction.Z())
                            .toLocal8Bit()
                            .constData()));
    return gp_Lin(origin, direction);
}

bool IsShapeOnScreen(const TopoDS_Shape& shape, vtkRenderer* renderer)
{
    if (!renderer || shape.IsNull())
        return false;
    Bnd_Box box;
    try {
        BRepBndLib::Add(shape, box, Standard_True);
    } catch (const Standard_Failure&) {
        return false;
    }
    if (box.IsVoid())
        return false;
    double lo[3];
    double hi[3];
    box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    // The extreme sentinels let the first projected corner set all four bounds.
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the corner index pick hi or lo for x, y and z; for example, corner 5
        // (binary 101) is (hi x, lo y, hi z).
        const double p[3] = {(corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1], (corner & 4) ? hi[2] : lo[2]};
        const std::array<double, 2> d = WorldToDisplayXY(renderer, p);
        minX = std::min(minX, d[0]);
        maxX = std::max(maxX, d[0]);
        minY = std::min(minY, d[1]);
        maxY = std::max(maxY, d[1]);
    }
    const int* size = renderer->GetSize();
    // This is an overlap test against the renderer's size, so a box that lies only partly in the
    // window still counts as on screen.
    const bool onScreen = !(maxX < 0 || minX > size[0] || maxY < 0 || minY > size[1]);
    vtkCamera* camera = renderer->GetActiveCamera();
    if (!camera)
        return false;
    double position[3];
    double projection[3];
    camera->GetPosition(position);
    camera->GetDirectionOfProjection(projection);
    double dot = 0.0;
    // The dot product of (box centre - camera position) with the projection direction is positive
    // only when the centre lies in front of the camera. Only the centre is tested, so a shape
    // whose centre is behind the camera is rejected even if part of it is in front.
    for (int k = 0; k < 3; ++k)
        dot += ((lo[k] + hi[k]) * 0.5 - position[k]) * projection[k];
    return onScreen && dot > 0.0;
}

std::vector<TopoDS_Shape> OvraPickerFilter::Filter(const std::vector<TopoDS_Shape>& shapes)
{
    // Null shapes are dropped before any visibility lookup; the members are cleared so that one
    // filter can be reused across calls.
    m_input.clear();
    for (const TopoDS_Shape& shape : shapes) {
        if (!shape.IsNull())
            m_input.push_back(shape);
    }
    m_output.clear();
    Perform();
    return m_output;
}

void OvraPickerFilter::Perform()
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    // If a lookup throws, the failure is logged and the output keeps the shapes already accepted
    // before it.
    try {
        for (const TopoDS_Shape& shape : m_input) {
            if (labels->GetShapeVisibilty(shape))
                m_output.push_back(shape);
        }
    } catch (...) {
        OvraDebugLogFile::GetInstance()->dumpToFile("OvraPickerFilter::Perform() failed");
    }
}

std::vector<PickResultsOutput> MultiCandidatePicker::Pick(const gp_Lin& ray, double tolerance, PickingLevel level,
    vtkRenderer* renderer)
{
    m_ray = ray;
    m_tolerance = tolerance;
    m_level = level;
    m_renderer = renderer;
    m_results.clear();

    // Every pick starts from the full list of document shapes.
    const std::vector<TopoDS_Shape> shapes = ShapeLabelMgr::GetAllShapes();
    if (shapes.empty())
        return {};
    DumpRayPicking(1, "Number of shapes to be picked: " + std::to_string(shapes.size()));

    // Rebuilt on every pick, so moved or edited shapes are found where they are now.
    DumpRayPicking(3, "Start to create Octree");
    OvraShapeOctreeManager& octree = OvraShapeOctreeManager::GetInstance();
    octree.ClearShapes();
    octree.AddShapes(shapes);
    DumpRayPicking(3, " Finish to create Octree <br>");
    // The octree query uses its own fixed 1e-6 tolerance, independent of the picking tolerance
    // passed to the exact test.
    const std::vector<TopoDS_Shape> nearRay = octree.GetCandidateShapes(m_ray, 1e-6);
    DumpRayPicking(1, "After OCTree, Number of shapes to be picked: " + std::to_string(nearRay.size()));

    // The cheap filters run in order (near the ray in the octree, visible in the document, on
    // screen), so only the survivors reach the exact test.
    const std::vector<TopoDS_Shape> visible = OvraPickerFilter().Filter(nearRay);
    std::vector<TopoDS_Shape> candidates;
    for (const TopoDS_Shape& shape : visible) {
        if (IsShapeOnScreen(shape, m_renderer))
            candidates.push_back(shape);
    }
    DumpRayPicking(1, "Final Candidates to be picked: " + std::to_string(candidates.size()));
    if (candidates.empty())
        return {};

    OCCPickingSystem picking;
    picking.SetPickingLevel(m_level);
    picking.SetPickingTolerance(m_tolerance);
    picking.SetShapesToPick(candidates);
    std::vector<PickResult> hits;
    try {
        // Each hit's shapeIndex refers to a position in `candidates`.
        hits = picking.PickShapes(m_ray);
    } catch (const Standard_Failure& failure) {
        DumpRayPicking(1, std::string("Picking failed: ") + failure.GetMessageString());
        return {};
    }
    for (PickResult& hit : hits) {
        // An index outside the candidate list cannot be mapped to a shape, so that hit is skipped.
        if (hit.shapeIndex >= candidates.size())
            continue;
        PickResultsOutput record;
        // Assigning through the base reference copies only the PickResult part of the hit; `shape`
        // is set on the next line.
        static_cast<PickResult&>(record) = hit;
        record.shape = candidates[hit.shapeIndex];
        m_results.push_back(std::move(record));
    }
    const gp_Pnt origin = m_ray.Location();
    // Hits are ordered by squared distance from the ray origin on the near plane, which gives the
    // same order as true distance. The stable sort keeps hits at equal distance in the picking
    // system's order.
    std::stable_sort(m_results.begin(), m_results.end(), [&origin](const PickResultsOutput& a, const PickResultsOutput& b) {
        return origin.SquareDistance(a.point) < origin.SquareDistance(b.point);
    });
    return m_results;
}
