/*
 * Builds VTK actors that show collision results. shapeToActor meshes an Open CASCADE shape with
 * BRepMesh and merges every face triangulation into one polydata with point normals, in one colour
 * and opacity. The highlight, overlap and distance-line builders take their colours and opacities
 * from m_options. createActors walks the results once for overlap solids and distance lines, again
 * for per-state part tints, then adds parts in no colliding pair. Only actors with points are
 * kept. addToRenderer swaps the previous set in m_actors for the new one.
 */
#include "OvraCollisionResultVisualizer.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <vtkCellArray.h>
#include <vtkLine.h>
#include <vtkMapper.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataNormals.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>

#include <set>

namespace {

// False for a null actor, an actor without mapper or input, or an input with no points. This drops
// the empty actors shapeToActor returns for null shapes, empty meshes or mesher failures.
bool HasGeometry(vtkActor* actor)
{
    vtkMapper* mapper = actor ? actor->GetMapper() : nullptr;
    vtkDataSet* input = mapper ? mapper->GetInput() : nullptr;
    return input && input->GetNumberOfPoints() > 0;
}

} // namespace

// States 0 to 3 pick the clear, contact, intersect and containment colours from m_options. State
// 2, for example, copies intersectColor, which is (1, 0, 0) by default.
void OvraCollisionResultVisualizer::getColorForState(int state, double color[3]) const
{
    const double* source = nullptr;
    switch (state) {
    case 0:
        source = m_options.clearColor;
        break;
    case 1:
        source = m_options.contactColor;
        break;
    case 2:
        source = m_options.intersectColor;
        break;
    case 3:
        source = m_options.containmentColor;
        break;
    default:
        color[0] = color[1] = color[2] = 0.5;
        return;
    }
    for (int k = 0; k < 3; ++k)
        color[k] = source[k];
}

vtkSmartPointer<vtkActor> OvraCollisionResultVisualizer::shapeToActor(const TopoDS_Shape& shape, const double color[3],
    double opacity)
{
    auto actor = vtkSmartPointer<vtkActor>::New();
    // A null shape gives an actor with no mapper, which HasGeometry rejects.
    if (shape.IsNull())
        return actor;
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> polys;
    try {
        IMeshTools_Parameters parameters;
        // Relative is true, so this deflection is scaled by the size of each edge rather than used
        // as an absolute distance. Angle is in radians.
        parameters.Deflection = m_options.deflection;
        parameters.Angle = 0.5;
        parameters.Relative = Standard_True;
        parameters.InParallel = Standard_True;
        parameters.InternalVerticesMode = Standard_True;
        parameters.ControlSurfaceDeflection = Standard_True;
        parameters.CleanModel = Standard_True;
        parameters.AdjustMinSize = Standard_False;
        parameters.ForceFaceDeflection = Standard_False;
        parameters.AllowQualityDecrease = Standard_False;
        parameters.AngleInterior = -1.0;
        parameters.DeflectionInterior = -1.0;
        parameters.MinSize = -1.0;
        // The mesher stores triangulations on the shape's faces (the temporary object itself is
        // discarded). BRep_Tool::Triangulation reads them back below.
        BRepMesh_IncrementalMesh(shape, parameters);
        for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
            TopLoc_Location location;
            const Handle(Poly_Triangulation) triangulation =
                BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location);
            // Faces left without a triangulation add nothing.
            if (triangulation.IsNull())
                continue;
            // Nodes are in the face's local frame and are moved into place only when its location
            // is not the identity.
            const bool moved = !location.IsIdentity();
            const gp_Trsf transform = location.Transformation();
            // Points shared within a face, in the order the triangles first use them.
            std::vector<vtkIdType> ids(triangulation->NbNodes() + 1, -1);
            for (int t = 1; t <= triangulation->NbTriangles(); ++t) {
                int nodes[3];
                triangulation->Triangle(t).Get(nodes[0], nodes[1], nodes[2]);
                vtkIdType cell[3];
                for (int k = 0; k < 3; ++k) {
                    vtkIdType& id = ids[nodes[k]];
                    if (id < 0) {
                        gp_Pnt p = triangulation->Node(nodes[k]);
                        if (moved)
                            p.Transform(transform);
                        id = points->InsertNextPoint(p.X(), p.Y(), p.Z());
                    }
                    cell[k] = id;
                }
                polys->InsertNextCell(3, cell);
            }
        }
    } catch (const Standard_Failure&) {
        // Any Open CASCADE failure discards the points gathered so far and returns an empty actor,
        // which createActors drops.
        return vtkSmartPointer<vtkActor>::New();
    }
    // Shapes with no triangulated face end here with a mapper-less actor.
    if (points->GetNumberOfPoints() == 0 || polys->GetNumberOfCells() == 0)
        return actor;
    vtkNew<vtkPolyData> poly;
    poly->SetPoints(points);
    poly->SetPolys(polys);
    // Splitting is off, so no points are duplicated at sharp edges. ConsistencyOn makes
    // neighbouring triangles agree in winding before point normals are averaged.
    vtkNew<vtkPolyDataNormals> normals;
    normals->SetInputData(poly);
    normals->SplittingOff();
    normals->ConsistencyOn();
    normals->ComputePointNormalsOn();
    normals->ComputeCellNormalsOff();
    normals->SetFeatureAngle(90.0);
    normals->Update();
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(normals->GetOutputPort());
    // With scalars off, the property colour set below is what is drawn.
    mapper->ScalarVisibilityOff();
    mapper->Update();
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(color[0], color[1], color[2]);
    actor->GetProperty()->SetOpacity(opacity);
    actor->GetProperty()->SetLineWidth(1.0f);
    // Not pickable, so picking in the viewer passes through these overlay actors.
    actor->PickableOff();
    return actor;
}

vtkSmartPointer<vtkActor> OvraCollisionResultVisualizer::createHighlightActor(const TopoDS_Shape& shape, int state)
{
    double color[3];
    getColorForState(state, color);
    return shapeToActor(shape, color, m_options.partOpacity);
}

vtkSmartPointer<vtkActor> OvraCollisionResultVisualizer::createOverlapActor(const TopoDS_Shape& shape)
{
    return shapeToActor(shape, m_options.overlapColor, m_options.overlapOpacity);
}

vtkSmartPointer<vtkActor> OvraCollisionResultVisualizer::createDistanceLineActor(const gp_Pnt& a, const gp_Pnt& b)
{
    vtkNew<vtkPoints> points;
    points->InsertNextPoint(a.X(), a.Y(), a.Z());
    points->InsertNextPoint(b.X(), b.Y(), b.Z());
    vtkNew<vtkLine> line;
    // Point ids 0 and 1 are the two points just inserted; one line cell joins them.
    line->GetPointIds()->SetId(0, 0);
    line->GetPointIds()->SetId(1, 1);
    vtkNew<vtkCellArray> lines;
    lines->InsertNextCell(line);
    vtkNew<vtkPolyData> poly;
    poly->SetPoints(points);
    poly->SetLines(lines);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputData(poly);
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    const double* c = m_options.distanceLineColor;
    actor->GetProperty()->SetColor(c[0], c[1], c[2]);
    actor->GetProperty()->SetLineWidth(3.0f);
    actor->PickableOff();
    return actor;
}

std::vector<vtkSmartPointer<vtkActor>> OvraCollisionResultVisualizer::createActors(
    const std::vector<OvraCollisionResult>& results, const std::vector<TopoDS_Shape>& shapes)
{
    std::vector<vtkSmartPointer<vtkActor>> actors;
    auto keep = [&actors](const vtkSmartPointer<vtkActor>& actor) {
        if (HasGeometry(actor))
            actors.push_back(actor);
    };
    // Every index named in a non-clear pair counts as colliding, even one outside the shape list.
    // This set only decides which parts are skipped later.
    std::set<int> colliding;
    for (const OvraCollisionResult& result : results) {
        if (result.state == OvraCollisionResult::Clear)
            continue;
        colliding.insert(result.firstIndex);
        colliding.insert(result.secondIndex);
        if (m_options.showOverlapShapes && !result.overlapShape.IsNull())
            keep(createOverlapActor(result.overlapShape));
        // Pairs that touch get no line. Contact with minDistance 0, or closest points less than
        // 1e-6 apart, is left out.
        if (m_options.showDistanceLines && result.minDistance > 0.0
            && result.closestPointA.Distance(result.closestPointB) > 1e-6)
            keep(createDistanceLineActor(result.closestPointA, result.closestPointB));
    }
    const int count = static_cast<int>(shapes.size());
    if (m_options.highlightCollidingParts) {
        for (const OvraCollisionResult& result : results) {
            if (result.state == OvraCollisionResult::Clear)
                continue;
            // A part in several colliding pairs gets one tint actor per pair, each in that pair's
            // state colour, drawn on top of each other.
            for (const int index : {result.firstIndex, result.secondIndex}) {
                // Indices outside the shape list are skipped without error.
                if (index >= 0 && index < count)
                    keep(createHighlightActor(shapes[index], result.state));
            }
        }
    }
    if (m_options.showClearParts) {
        for (int index = 0; index < count; ++index) {
            if (colliding.count(index) == 0)
                keep(shapeToActor(shapes[index], m_options.clearColor, m_options.partOpacity));
        }
    }
    return actors;
}

void OvraCollisionResultVisualizer::addToRenderer(vtkRenderer* renderer, const std::vector<OvraCollisionResult>& results,
    const std::vector<TopoDS_Shape>& shapes)
{
    if (!renderer)
        return;
    // Removing the previous set first means repeated calls never stack duplicate actors.
    clearFromRenderer(renderer);
    m_actors = createActors(results, shapes);
    for (const auto& actor : m_actors)
        renderer->AddActor(actor);
}

void OvraCollisionResultVisualizer::clearFromRenderer(vtkRenderer* renderer)
{
    if (!renderer)
        return;
    // Only the actors kept in m_actors are removed, and only from this renderer; the list is
    // emptied regardless.
    for (const auto& actor : m_actors)
        renderer->RemoveActor(actor);
    m_actors.clear();
}
