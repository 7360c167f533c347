// Shown shapes follow their document attributes: colour, transparency, visibility and display
// mode; edges take their colour from the faces; a shape without polygons is reported once.

#include "SarnBasicViewer.h"

#include "DrawerOutput.h"
#include "OvraDebugger.h"
#include "OvraSelectionMgr.h"
#include "ViewerDisplayRules.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <vtkProperty.h>

namespace {

// Topology and mesh counts for one shape; WarnNoPolygons uses them to pick the reason in its
// warning.
struct ShapeRenderStats
{
    bool valid = false;
    int solidCount = 0;
    int shellCount = 0;
    int faceCount = 0;
    int edgeCount = 0;
    int triangulatedFaceCount = 0;
};

// TopExp_Explorer visits each occurrence, so a sub-shape shared by several parents is counted once
// per parent.
int CountOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    int count = 0;
    for (TopExp_Explorer it(shape, type); it.More(); it.Next())
        ++count;
    return count;
}

// A null shape returns the zeroed defaults. Otherwise validity runs the full BRepCheck_Analyzer
// with geometry checks, which can be costly on large shapes.
ShapeRenderStats CollectShapeRenderStats(const TopoDS_Shape& shape)
{
    ShapeRenderStats stats;
    if (shape.IsNull())
        return stats;
    stats.valid = BRepCheck_Analyzer(shape, Standard_True).IsValid();
    stats.solidCount = CountOf(shape, TopAbs_SOLID);
    stats.shellCount = CountOf(shape, TopAbs_SHELL);
    stats.edgeCount = CountOf(shape, TopAbs_EDGE);
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        ++stats.faceCount;
        TopLoc_Location location;
        const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location);
        // A face counts as triangulated only if it has a mesh with at least one triangle.
        if (!triangulation.IsNull() && triangulation->NbTriangles() > 0)
            ++stats.triangulatedFaceCount;
    }
    return stats;
}

bool HasFace(const TopoDS_Shape& shape)
{
    return TopExp_Explorer(shape, TopAbs_FACE).More();
}

} // namespace

// Reports a shape with no polygons once per warned set. The key is the label key, or a hash-based
// key when the shape has no label. Each caller keeps its own static set, so one shape can be
// reported once from each caller.
void SarnBasicViewer::WarnNoPolygons(const TopoDS_Shape& shape, std::unordered_set<std::string>& warned)
{
    std::string key = BuildLabelKey(shape);
    if (key.empty())
        key = "shape_hash_" + std::to_string(shape.HashCode(2147483647));
    if (!warned.insert(key).second)
        return;
    const std::string name = ShapeLabelMgr::GetInstance()->GetShapeName(&shape);
    const ShapeRenderStats stats = CollectShapeRenderStats(shape);
    const TopAbs_ShapeEnum type = shape.ShapeType();
    // Wires, edges and vertices without faces are never expected to have polygons. They return
    // silently, although their key is already recorded.
    if ((type == TopAbs_WIRE || type == TopAbs_EDGE || type == TopAbs_VERTEX) && stats.faceCount == 0)
        return;
    // Example: 3 faces with 0 triangulated gives the meshing reason; 3 faces with 2 triangulated
    // gives "unknown".
    const char* reason = stats.faceCount == 0 ? "no_faces"
        : stats.triangulatedFaceCount == 0    ? "meshing_failed_or_missing_triangulation"
                                              : "unknown";
    const std::string text =
        std::string("Warning: polyCount=0 [") + reason + "], shape cannot be rendered as surface: " + name;
    DrawerOutput::GetInstance()->DumpMessage(2, "%s", text.c_str());
}

// Applies the document's visibility, transparency, colour and display mode to one face actor. It
// then restyles the matching edge actor with the derived edge colour.
void SarnBasicViewer::UpdateActorByShapeAttribute(TopoDS_Shape shape, actorCuller& entry)
{
    if (!entry.actor || shape.TShape().IsNull())
        return;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    vtkProperty* property = entry.actor->GetProperty();
    double color[3];
    // A shape the document has no colour for counts as unlabelled; it keeps its current look and
    // only loses a highlight.
    if (!labels->GetShapeColor(shape, color[0], color[1], color[2])) {
        // No label to follow: the actor stays drawn as it is, only never left highlighted.
        entry.actor->PickableOff();
        double current[3];
        property->GetColor(current);
        if (ovra_viewer::IsHighlightYellow(current))
            property->SetColor(0.8, 0.8, 0.8);
        return;
    }
    const bool visible = labels->GetShapeVisibilty(shape);
    const double opacity = ovra_viewer::OpacityOf(labels->GetShapeTransparent(shape));
    entry.visible = visible;
    entry.actor->SetVisibility(visible);
    property->SetOpacity(opacity);
    property->SetColor(color);
    double edgeColor[3];
    ovra_viewer::EdgeColorOf(color, edgeColor);

    const std::string mode = ovra_viewer::DisplayModeOrSurface(shape);
    ovra_viewer::ApplyRepresentation(property, mode);
    const long long polygons = ovra_viewer::PolygonCount(entry.actor);
    if (polygons == 0) {
        static std::unordered_set<std::string> warned;
        WarnNoPolygons(shape, warned);
    }

    auto edgeIt = TopoDSShapeEdgeToActorMap.find(shape.TShape());
    if (edgeIt != TopoDSShapeEdgeToActorMap.end()) {
        bool edgeVisible = ovra_viewer::IsEdgeActorVisible(shape);
        // A face shape in surface mode with no polygons also gets its edges hidden.
        if (mode == "surface" && polygons == 0 && HasFace(shape))
            edgeVisible = false;
        edgeIt->second.visible = edgeVisible;
        if (vtkActor* edge = edgeIt->second.actor) {
            edge->GetProperty()->SetColor(edgeColor);
            ovra_viewer::ApplyEdgeDisplayStyle(shape, edge);
            edge->SetVisibility(edgeVisible);
        }
    }
    OvraDebugger::DumpShapeProperty(shape);
}

// Updates only visibility and edge style, plus edge colour when the document has one. Polygons
// stay -1 without a face actor, so the no-polygon rule below cannot fire for an edge-only shape.
void SarnBasicViewer::UpdateActorVisibilityByShapeAttribute(TopoDS_Shape shape)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const bool visible = labels->GetShapeVisibilty(shape);
    bool edgeVisible = ovra_viewer::IsEdgeActorVisible(shape);
    long long polygons = -1;
    auto faceIt = TopoDSShapeToActorMap.find(shape.TShape());
    if (faceIt != TopoDSShapeToActorMap.end()) {
        faceIt->second.visible = visible;
        if (faceIt->second.actor) {
            faceIt->second.actor->SetVisibility(visible);
            polygons = ovra_viewer::PolygonCount(faceIt->second.actor);
        }
    }
    if (ovra_viewer::DisplayModeOrSurface(shape) == "surface" && polygons == 0 && HasFace(shape)) {
        edgeVisible = false;
        static std::unordered_set<std::string> warned;
        WarnNoPolygons(shape, warned);
    }
    auto edgeIt = TopoDSShapeEdgeToActorMap.find(shape.TShape());
    if (edgeIt != TopoDSShapeEdgeToActorMap.end()) {
        edgeIt->second.visible = edgeVisible;
        if (vtkActor* edge = edgeIt->second.actor) {
            double color[3];
            if (labels->GetShapeColor(shape, color[0], color[1], color[2])) {
                double edgeColor[3];
                ovra_viewer::EdgeColorOf(color, edgeColor);
                edge->GetProperty()->SetColor(edgeColor);
            }
            ovra_viewer::ApplyEdgeDisplayStyle(shape, edge);
            edge->SetVisibility(edgeVisible);
        }
    }
    OvraDebugger::DumpShapeProperty(shape);
}

// For each shape, the face actor is updated through UpdateActorByShapeAttribute, then the edge
// actor's visibility and style are set. Shapes without actor entries are skipped.
void SarnBasicViewer::UpdateShapeStatus(std::vector<TopoDS_Shape>& shapes)
{
    for (const TopoDS_Shape& shape : shapes) {
        auto faceIt = TopoDSShapeToActorMap.find(shape.TShape());
        if (faceIt != TopoDSShapeToActorMap.end())
            UpdateActorByShapeAttribute(shape, faceIt->second);
        const bool edgeVisible = ovra_viewer::IsEdgeActorVisible(shape);
        auto edgeIt = TopoDSShapeEdgeToActorMap.find(shape.TShape());
        if (edgeIt != TopoDSShapeEdgeToActorMap.end()) {
            edgeIt->second.visible = edgeVisible;
            if (vtkActor* edge = edgeIt->second.actor) {
                ovra_viewer::ApplyEdgeDisplayStyle(shape, edge);
                edge->SetVisibility(edgeVisible);
            }
        }
    }
}

void SarnBasicViewer::RefreshShapeAttributes(const TopoDS_Shape& shape)
{
    // A null TShape is ignored, so no render is requested.
    if (shape.TShape().IsNull())
        return;
    std::vector<TopoDS_Shape> one{shape};
    UpdateShapeStatus(one);
    ForceRender();
}

void SarnBasicViewer::RefreshShapeAttributes(const TopoDS_Shape* shape)
{
    if (shape)
        RefreshShapeAttributes(*shape);
}

void SarnBasicViewer::m_Slot_Sel_ShapeVisibility()
{
    const std::vector<TopoDS_Shape> selected = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    for (const TopoDS_Shape& shape : selected)
        UpdateActorVisibilityByShapeAttribute(shape);
    ForceRender();
}

// Hides every actor, then reapplies visibility for the selected shapes and refreshes their
// attributes. Only selected shapes the document marks visible end up shown.
void SarnBasicViewer::m_Slot_ShowOnlyForShapes()
{
    DrawerOutput::GetInstance()->DumpMessage(2, "%s", "-------Show Only For Shapes------");
    for (ShapeActorMap* map : {&TopoDSShapeToActorMap, &TopoDSShapeEdgeToActorMap}) {
        for (auto& item : *map) {
            if (item.second.actor)
                item.second.actor->VisibilityOff();
            item.second.visible = false;
        }
    }
    m_Slot_Sel_ShapeVisibility();
    m_Slot_RefreshSelectedActor();
}

// Reads each actor's own visibility, not the stored visible flag, and stops at the first visible
// one.
bool SarnBasicViewer::HasVisibleModelActor()
{
    for (ShapeActorMap* map : {&TopoDSShapeToActorMap, &TopoDSShapeEdgeToActorMap}) {
        for (const auto& item : *map) {
            if (item.second.actor && item.second.actor->GetVisibility())
                return true;
        }
    }
    return false;
}
