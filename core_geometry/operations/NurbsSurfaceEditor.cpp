/*
 * Builds B-spline faces from point grids and edits existing B-spline faces. Every edit follows the
 * same path: EditableSurface takes a private copy of the face's surface, the poles or knots of
 * that copy are changed, and ReplaceFace builds a new face over the whole copy. ReplaceFace writes
 * to the caller's face only when that build succeeds.
 */
#include "NurbsSurfaceEditor.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <algorithm>
#include <cmath>

namespace {

// An editable copy of the face's B-spline surface (location applied); null for any other
// surface. The copy keeps the edit away from every shape that shares the surface.
Handle(Geom_BSplineSurface) EditableSurface(const TopoDS_Face& face)
{
    if (face.IsNull())
        return nullptr;
    Handle(Geom_BSplineSurface) surface = Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(face));
    if (surface.IsNull())
        return nullptr;
    return Handle(Geom_BSplineSurface)::DownCast(surface->Copy());
}

TopoDS_Face MakeFaceOnSurface(const Handle(Geom_BSplineSurface)& surface)
{
    // The face is bounded by the surface's own parameter range, with 1e-7 as its tolerance; a
    // failed build gives a null face.
    BRepBuilderAPI_MakeFace face(surface, 1e-7);
    return face.IsDone() ? face.Face() : TopoDS_Face();
}

bool ReplaceFace(TopoDS_Face& face, const Handle(Geom_BSplineSurface)& surface)
{
    const TopoDS_Face edited = MakeFaceOnSurface(surface);
    if (edited.IsNull())
        return false;
    // Assigning only after a successful build is what keeps the caller's face unchanged whenever
    // an edit returns false.
    face = edited;
    return true;
}

// Spreads poles - degree + 1 distinct knots evenly over 0..1 and repeats each end knot degree + 1
// times. For example, 4 poles of degree 2 give knots 0, 0.5, 1 with multiplicities 3, 1, 3; their
// sum is 7, which equals poles + degree + 1 as a B-spline requires.
void BuildUniformClampedKnots(int poles, int degree, TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& mults)
{
    const int count = poles - degree + 1;
    knots.Resize(1, count, Standard_False);
    mults.Resize(1, count, Standard_False);
    for (int i = 1; i <= count; ++i) {
        knots(i) = static_cast<double>(i - 1) / static_cast<double>(poles - degree);
        mults(i) = 1;
    }
    mults(1) = degree + 1;
    mults(count) = degree + 1;
}

} // namespace

TopoDS_Face NurbsSurfaceEditor::CreateSurfaceFromControlGrid(const std::vector<std::vector<gp_Pnt>>& grid,
                                                             std::int32_t uDegree, std::int32_t vDegree)
{
    const int nU = static_cast<int>(grid.size());
    if (nU < 2)
        return TopoDS_Face();
    const int nV = static_cast<int>(grid.front().size());
    if (nV < 2)
        return TopoDS_Face();
    for (const std::vector<gp_Pnt>& row : grid) {
        if (static_cast<int>(row.size()) != nV)
            return TopoDS_Face();
    }
    // Clamping keeps poles - degree at 1 or more, so the knot spacing never divides by zero. With
    // 3 rows, a degree of 3 becomes 2, and a degree of 0 or below becomes 1.
    const int uDeg = std::max(1, std::min(static_cast<int>(uDegree), nU - 1));
    const int vDeg = std::max(1, std::min(static_cast<int>(vDegree), nV - 1));

    // Row i of the grid becomes U index i, and point j of a row becomes V index j.
    TColgp_Array2OfPnt poles(1, nU, 1, nV);
    for (int i = 1; i <= nU; ++i) {
        for (int j = 1; j <= nV; ++j)
            poles(i, j) = grid[i - 1][j - 1];
    }
    TColStd_Array1OfReal uKnots(1, 1);
    TColStd_Array1OfInteger uMults(1, 1);
    TColStd_Array1OfReal vKnots(1, 1);
    TColStd_Array1OfInteger vMults(1, 1);
    BuildUniformClampedKnots(nU, uDeg, uKnots, uMults);
    BuildUniformClampedKnots(nV, vDeg, vKnots, vMults);
    Handle(Geom_BSplineSurface) surface =
        new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, uDeg, vDeg, Standard_False, Standard_False);
    return MakeFaceOnSurface(surface);
}

bool NurbsSurfaceEditor::MoveControlPoint(TopoDS_Face& face, std::int32_t uIndex, std::int32_t vIndex,
                                          const gp_Vec& delta)
{
    Handle(Geom_BSplineSurface) surface = EditableSurface(face);
    // Indices are checked against the copy's pole counts and are 1-based.
    if (surface.IsNull() || uIndex < 1 || uIndex > surface->NbUPoles() || vIndex < 1 || vIndex > surface->NbVPoles())
        return false;
    surface->SetPole(uIndex, vIndex, surface->Pole(uIndex, vIndex).Translated(delta));
    return ReplaceFace(face, surface);
}

bool NurbsSurfaceEditor::PushPullFaceAlongNormal(TopoDS_Face& face, double distance)
{
    // A distance within 1e-7 is treated as no edit.
    if (face.IsNull() || std::abs(distance) <= 1e-7)
        return false;
    Handle(Geom_BSplineSurface) surface = EditableSurface(face);
    if (surface.IsNull())
        return false;
    double uMin, uMax, vMin, vMax;
    // The bounds come from the face's trimmed extent, so the normal is taken at the middle of the
    // trimmed face rather than at the middle of the full surface.
    BRepTools::UVBounds(face, uMin, uMax, vMin, vMax);
    if (uMin >= uMax || vMin >= vMax)
        return false;
    GeomLProp_SLProps props(surface, (uMin + uMax) / 2.0, (vMin + vMax) / 2.0, 1, 1e-6);
    // The normal is undefined at a singular point, such as a collapsed pole row.
    if (!props.IsNormalDefined())
        return false;
    // Every pole gets the same vector, so the surface is translated as a whole rather than offset
    // point by point.
    const gp_Vec shift = gp_Vec(props.Normal()) * distance;
    for (int i = 1; i <= surface->NbUPoles(); ++i) {
        for (int j = 1; j <= surface->NbVPoles(); ++j)
            surface->SetPole(i, j, surface->Pole(i, j).Translated(shift));
    }
    return ReplaceFace(face, surface);
}

bool NurbsSurfaceEditor::ReparameterizeSurface(TopoDS_Face& face, double uMin, double uMax, double vMin, double vMax)
{
    if (face.IsNull() || uMin >= uMax || vMin >= vMax)
        return false;
    Handle(Geom_BSplineSurface) surface = EditableSurface(face);
    if (surface.IsNull())
        return false;
    // Only the distinct knot values are rescaled; multiplicities and poles stay the same.
    TColStd_Array1OfReal uKnots(1, surface->NbUKnots());
    TColStd_Array1OfReal vKnots(1, surface->NbVKnots());
    surface->UKnots(uKnots);
    surface->VKnots(vKnots);
    const double a = uKnots.First();
    const double b = uKnots.Last();
    const double c = vKnots.First();
    const double d = vKnots.Last();
    // This guard prevents a division by zero in the mapping below.
    if (a >= b || c >= d)
        return false;
    // The mapping is linear, taking a to uMin and b to uMax. For example, knots 0, 0.5, 1 mapped
    // onto 10..20 become 10, 15, 20. Because uMin < uMax, the knot order is kept.
    for (int i = uKnots.Lower(); i <= uKnots.Upper(); ++i)
        uKnots(i) = uMin + (uMax - uMin) * (uKnots(i) - a) / (b - a);
    for (int i = vKnots.Lower(); i <= vKnots.Upper(); ++i)
        vKnots(i) = vMin + (vMax - vMin) * (vKnots(i) - c) / (d - c);
    surface->SetUKnots(uKnots);
    surface->SetVKnots(vKnots);
    return ReplaceFace(face, surface);
}
