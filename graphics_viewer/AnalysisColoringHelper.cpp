/*
 * Colours a shape's display mesh by a surface analysis. Apply walks the shape's faces in explorer
 * order and keeps a running offset into the mesh points. It finds each face's grid by its 1-based
 * index, and ColourFace projects every triangulation node back onto the surface and reads the grid
 * there through InterpolateGrid. The values go into one float point array named after the kind.
 * ApplyColorMap then points the actor's mapper at that array through a blue-to-red table spanning
 * the range of the values actually interpolated. Draft and thickness differ only in array name,
 * projection and fallback range.
 */
#include "AnalysisColoringHelper.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Surface.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <vtkActor.h>
#include <vtkFloatArray.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>

#include <algorithm>
#include <cmath>

namespace {

enum class Kind
{
    Draft,
    Thickness
};

const char* ArrayName(Kind kind)
{
    return kind == Kind::Draft ? "DraftAngle" : "Thickness";
}

// Linear search: with two grids of the same face index the first one wins, and a face without grid
// gets null.
const AnalysisColoringGrid* GridOfFace(const std::vector<AnalysisColoringGrid>& grids, int faceIndex)
{
    for (const AnalysisColoringGrid& grid : grids) {
        if (grid.faceIndex == faceIndex)
            return &grid;
    }
    return nullptr;
}

// Running range of the interpolated values.
struct Range
{
    // Starts inverted so that min > max after the walk means no value was added; Apply then
    // substitutes a default range.
    double min = 1e30;
    double max = -1e30;
    void Add(double value)
    {
        min = std::min(min, value);
        max = std::max(max, value);
    }
};

// The projection of a point onto the surface: the parameters of the nearest solution.
bool Project(GeomAPI_ProjectPointOnSurf& projector, const gp_Pnt& point, double& u, double& v)
{
    // Reuses a projector already initialised on the face's bounded surface; a Standard_Failure
    // from the geometry core counts as no projection.
    try {
        projector.Perform(point);
        if (!projector.IsDone() || projector.NbPoints() == 0)
            return false;
        projector.LowerDistanceParameters(u, v);
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

// Builds a new projector per point over the surface's whole domain, so a node may land on
// parameters outside the face's trimmed bounds; InterpolateGrid clamps those to the grid edge.
bool ProjectOntoWholeSurface(const Handle(Geom_Surface)& surface, const gp_Pnt& point, double& u, double& v)
{
    try {
        GeomAPI_ProjectPointOnSurf projector(point, surface, Extrema_ExtAlgo_Grad);
        if (!projector.IsDone() || projector.NbPoints() == 0)
            return false;
        projector.LowerDistanceParameters(u, v);
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

// Values of one face's nodes, written from index offset on.
void ColourFace(Kind kind, const TopoDS_Face& face, const Poly_Triangulation& triangulation,
    const TopLoc_Location& location, const AnalysisColoringGrid& grid, vtkFloatArray* values, vtkIdType offset,
    Range& range)
{
    // Triangulation nodes are numbered from 1, so node n goes to mesh point offset + n - 1.
    const int nodes = triangulation.NbNodes();
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    if (surface.IsNull()) {
        // Counted, but nothing to project onto: a defined value, like a face without grid.
        for (int n = 1; n <= nodes; ++n)
            values->SetValue(offset + n - 1, 0.0f);
        return;
    }
    GeomAPI_ProjectPointOnSurf bounded;
    // Only draft sets up the bounded projector, once per face; if reading the face's parameter
    // bounds throws, every node of the face gets the grid minimum.
    if (kind == Kind::Draft) {
        try {
            const BRepAdaptor_Surface bounds(face);
            bounded.Init(surface, bounds.FirstUParameter(), bounds.LastUParameter(), bounds.FirstVParameter(),
                bounds.LastVParameter(), Extrema_ExtAlgo_Grad);
        } catch (const Standard_Failure&) {
            for (int n = 1; n <= nodes; ++n)
                values->SetValue(offset + n - 1, static_cast<float>(grid.minValue));
            return;
        }
    }
    const gp_Trsf& placement = location.Transformation();
    for (int n = 1; n <= nodes; ++n) {
        // Triangulation nodes are in the face's local frame; applying the location puts them in
        // the same space as the surface they are projected onto.
        const gp_Pnt point = triangulation.Node(n).Transformed(placement);
        double u = 0.0;
        double v = 0.0;
        const bool projected =
            kind == Kind::Draft ? Project(bounded, point, u, v) : ProjectOntoWholeSurface(surface, point, u, v);
        // A node that cannot be projected shows the grid minimum but does not widen the colour
        // range.
        if (!projected) {
            values->SetValue(offset + n - 1, static_cast<float>(grid.minValue));
            continue;
        }
        const double value = AnalysisColoringHelper::InterpolateGrid(grid, u, v);
        values->SetValue(offset + n - 1, static_cast<float>(value));
        range.Add(value);
    }
}

// Hue 0.667 down to 0 gives blue at min and red at max; UseLookupTableScalarRange makes the mapper
// use the table's range instead of its own scalar range.
void ApplyColorMap(vtkActor* actor, double min, double max)
{
    auto* mapper = vtkPolyDataMapper::SafeDownCast(actor->GetMapper());
    if (!mapper)
        return;
    mapper->SetScalarModeToUsePointData();
    mapper->ScalarVisibilityOn();
    mapper->SetColorModeToMapScalars();
    vtkNew<vtkLookupTable> table;
    table->SetNumberOfTableValues(256);
    table->SetRange(min, max);
    table->SetHueRange(0.667, 0.0);
    table->Build();
    mapper->SetLookupTable(table);
    mapper->UseLookupTableScalarRangeOn();
    mapper->Update();
}

bool Apply(Kind kind, const TopoDS_Shape& shape, vtkPolyData* polyData, vtkActor* actor,
    const std::vector<AnalysisColoringGrid>& grids)
{
    if (!polyData || !actor || shape.IsNull() || grids.empty() || polyData->GetNumberOfPoints() == 0)
        return false;
    const vtkIdType pointCount = polyData->GetNumberOfPoints();
    vtkNew<vtkFloatArray> values;
    values->SetName(ArrayName(kind));
    values->SetNumberOfComponents(1);
    values->SetNumberOfTuples(pointCount);
    // Points of faces without a grid keep 0 and stay outside the range, so they take the colour 0
    // maps to in the table.
    values->FillValue(0.0f);

    Range range;
    vtkIdType offset = 0;
    int faceIndex = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        // Counts every face, also those skipped for lack of triangulation, so the index follows
        // the grids' face explorer order; the offset only advances for faces that contribute
        // nodes.
        ++faceIndex;
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        TopLoc_Location location;
        const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(face, location);
        if (triangulation.IsNull())
            continue;
        const int nodes = triangulation->NbNodes();
        // The mesh must hold this face's nodes; a shorter one ends the walk.
        if (offset + nodes > pointCount)
            break;
        if (const AnalysisColoringGrid* grid = GridOfFace(grids, faceIndex))
            ColourFace(kind, face, *triangulation, location, *grid, values, offset, range);
        offset += nodes;
    }
    if (range.min > range.max) {
        range.min = 0.0;
        // Example: if no node was projected, min stays 1e30 and max -1e30, and draft colours then
        // span 0 to 90.
        range.max = kind == Kind::Draft ? 90.0 : 1.0;
    }
    polyData->GetPointData()->SetScalars(values);
    ApplyColorMap(actor, range.min, range.max);
    return true;
}

} // namespace

double AnalysisColoringHelper::InterpolateGrid(const AnalysisColoringGrid& grid, double u, double v)
{
    if (grid.uCount < 2 || grid.vCount < 2 || grid.values.empty())
        return grid.minValue;
    // The 1e-20 keeps a zero-width parameter range from dividing by zero. Example: uCount 3 over u
    // 0 to 1 with u 0.75 gives s 0.75, s*nu 1.5, i0 1, i1 2, fs 0.5, the mean of rows 1 and 2.
    const double s = std::clamp((u - grid.uMin) / ((grid.uMax - grid.uMin) + 1e-20), 0.0, 1.0);
    const double t = std::clamp((v - grid.vMin) / ((grid.vMax - grid.vMin) + 1e-20), 0.0, 1.0);
    const int nu = grid.uCount - 1;
    const int nv = grid.vCount - 1;
    const int i0 = std::min(static_cast<int>(std::floor(s * nu)), nu);
    const int j0 = std::min(static_cast<int>(std::floor(t * nv)), nv);
    // At s = 1 both i0 and i1 are the last index and fs is 0, so the edge sample is read alone.
    const int i1 = std::min(i0 + 1, nu);
    const int j1 = std::min(j0 + 1, nv);
    const double fs = s * nu - i0;
    const double ft = t * nv - j0;
    const auto at = [&](int i, int j) {
        const std::size_t index = static_cast<std::size_t>(i) * static_cast<std::size_t>(grid.vCount) + j;
        // A grid shorter than its counts say reads its minimum where values are missing.
        return index < grid.values.size() ? grid.values[index] : grid.minValue;
    };
    return ((1.0 - fs) * at(i0, j0) + fs * at(i1, j0)) * (1.0 - ft) + ((1.0 - fs) * at(i0, j1) + fs * at(i1, j1)) * ft;
}

bool AnalysisColoringHelper::ApplyDraftColoring(const TopoDS_Shape& shape, vtkPolyData* polyData, vtkActor* actor,
    const std::vector<AnalysisColoringGrid>& grids)
{
    return Apply(Kind::Draft, shape, polyData, actor, grids);
}

bool AnalysisColoringHelper::ApplyThicknessColoring(const TopoDS_Shape& shape, vtkPolyData* polyData, vtkActor* actor,
    const std::vector<AnalysisColoringGrid>& grids)
{
    return Apply(Kind::Thickness, shape, polyData, actor, grids);
}

// Works whether or not a colouring was applied; the mapper keeps its lookup table, which goes
// unused while scalar visibility is off.
void AnalysisColoringHelper::ClearAnalysisColoring(vtkPolyData* polyData, vtkActor* actor)
{
    if (polyData && polyData->GetPointData()) {
        polyData->GetPointData()->RemoveArray("DraftAngle");
        polyData->GetPointData()->RemoveArray("Thickness");
    }
    if (actor) {
        if (auto* mapper = vtkPolyDataMapper::SafeDownCast(actor->GetMapper())) {
            mapper->ScalarVisibilityOff();
            mapper->Update();
        }
    }
}
