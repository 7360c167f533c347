/*
 * Builds, stores and rebuilds an interpolated B-spline edge through a list of points, with
 * optional "Degree" and "Periodic" children. BuildBSpline tries the option path first: four or
 * more points and a degree of at least 2 are interpolated with the periodic flag, then knots are
 * thinned. Otherwise, or when that fails, consecutive repeats are dropped and a non-periodic curve
 * is interpolated. CreateCurve builds the edge before writing anything, then writes the label, the
 * control points and the option children, and registers the curve in parametric mode. Rebuilds,
 * clones and transforms read the points and options back; whether a "Degree" child exists decides
 * whether the option path is tried.
 */
#include "BSplineShapeParaCreator.h"

#include "CurveCreatorSupport.h"
#include "ParametricFeatureManager.h"
#include "ShapeParaCreatorTool.h"

#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TDataStd_BooleanList.hxx>
#include <TDataStd_Integer.hxx>

namespace {

// The first tolerance drops repeated points, the second is the interpolation's own tolerance, and
// the third is the largest shape change a knot removal may cause.
constexpr double kRepeatTolerance = 1e-7;
constexpr double kInterpolationTolerance = 1e-7;
constexpr double kKnotRemovalTolerance = 1e-3;
const char* const kDegree = "Degree";
const char* const kPeriodic = "Periodic";

// Only consecutive repeats are dropped: A, A, B, A gives A, B, A.
std::vector<gp_Pnt> DropRepeatedPoints(const std::vector<gp_Pnt>& points)
{
    std::vector<gp_Pnt> kept;
    kept.reserve(points.size());
    for (const gp_Pnt& p : points) {
        if (kept.empty() || p.Distance(kept.back()) > kRepeatTolerance)
            kept.push_back(p);
    }
    return kept;
}

Handle(Geom_BSplineCurve) Interpolate(const std::vector<gp_Pnt>& points, bool periodic)
{
    // The kernel array is 1-based, so point i goes into slot i + 1.
    Handle(TColgp_HArray1OfPnt) array = new TColgp_HArray1OfPnt(1, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        array->SetValue(static_cast<int>(i) + 1, points[i]);
    GeomAPI_Interpolate interpolate(array, periodic ? Standard_True : Standard_False, kInterpolationTolerance);
    interpolate.Perform();
    if (!interpolate.IsDone())
        return Handle(Geom_BSplineCurve)();
    return interpolate.Curve();
}

// Removes inner knots while the curve moves by no more than the tolerance; the first and
// last knots stay.
void ThinKnots(const Handle(Geom_BSplineCurve)& curve)
{
    // Curves with four knots or fewer are left as they are.
    if (curve->NbKnots() <= 4)
        return;
    bool removed = true;
    while (removed) {
        removed = false;
        // The scan runs from the second-to-last knot down to the second knot and starts over after
        // each removal, because the knot numbering shifts. It ends after a full pass removes
        // nothing.
        for (int i = curve->NbKnots() - 1; i >= 2; --i) {
            // Bringing the multiplicity to 0 removes the knot, and this succeeds only if the curve
            // moves by at most 1e-3.
            if (curve->RemoveKnot(i, 0, kKnotRemovalTolerance)) {
                removed = true;
                break;
            }
        }
    }
}

Handle(Geom_BSplineCurve) PlainCurve(const std::vector<gp_Pnt>& points)
{
    if (points.size() < 2)
        return Handle(Geom_BSplineCurve)();
    const std::vector<gp_Pnt> kept = DropRepeatedPoints(points);
    // For example, two identical points leave one kept point and give no curve.
    if (kept.size() < 2)
        return Handle(Geom_BSplineCurve)();
    return Interpolate(kept, false);
}

} // namespace

BSplineShapeParaCreator::BSplineShapeParaCreator() = default;
BSplineShapeParaCreator::BSplineShapeParaCreator(const BSplineShapeParaCreator& other) = default;
BSplineShapeParaCreator& BSplineShapeParaCreator::operator=(const BSplineShapeParaCreator& other) = default;
BSplineShapeParaCreator::~BSplineShapeParaCreator() = default;

TopoDS_Shape BSplineShapeParaCreator::BuildBSpline(const std::vector<gp_Pnt>& points, bool withOptions, int degree,
                                                   bool periodic)
{
    if (points.size() < 2)
        return TopoDS_Shape();
    Handle(Geom_BSplineCurve) curve;
    // The degree only decides whether this path is tried. For example, three points with degree 3
    // go straight to the plain curve.
    if (withOptions && points.size() >= 4 && degree >= 2) {
        // Every point goes in as given: repeated points are the caller's to avoid, and the
        // kernel's refusal of them reaches the caller before anything is written.
        curve = Interpolate(points, periodic);
        if (!curve.IsNull())
            ThinKnots(curve);
    }
    // This is also the fallback when the option interpolation is not done.
    if (curve.IsNull())
        curve = PlainCurve(points);
    if (curve.IsNull())
        return TopoDS_Shape();
    return ovra_curve::MakeCurveEdge(curve);
}

TDF_Label BSplineShapeParaCreator::CreateBSpline(const std::vector<gp_Pnt>& points)
{
    // Without options, no "Degree" or "Periodic" children are written, so later rebuilds also take
    // the plain path.
    return CreateCurve(points, false, 0, false);
}

TDF_Label BSplineShapeParaCreator::CreateBSplineEx(const std::vector<gp_Pnt>& points, int degree, bool periodic)
{
    return CreateCurve(points, true, degree, periodic);
}

TDF_Label BSplineShapeParaCreator::CreateCurve(const std::vector<gp_Pnt>& points, bool withOptions, int degree,
                                               bool periodic)
{
    const TopoDS_Shape edge = BuildBSpline(points, withOptions, degree, periodic);
    if (edge.IsNull())
        return TDF_Label();
    TDF_Label label = ovra_curve::AddShapeLabel(edge);
    if (label.IsNull())
        return label;
    ovra_curve::NameFromCounter(label, "BSpline");
    AddCommonAttribute(label);
    CreateShapeParameter(label);
    SetShapeParameter(label, points);
    // The option children are appended only on this path, and their presence is what
    // GetCurveOptions later reports.
    if (withOptions) {
        const TDF_Label degreeChild = ovra_curve::AppendNamedChild(label, kDegree);
        TDataStd_Integer::Set(degreeChild, degree);
        const TDF_Label periodicChild = ovra_curve::AppendNamedChild(label, kPeriodic);
        // The periodic flag is stored as a one-entry boolean list.
        TDataStd_BooleanList::Set(periodicChild)->Append(periodic ? Standard_True : Standard_False);
    }
    if (ParametricFeatureManager::GetInstance().IsEnabled())
        Register(label);
    return label;
}

void BSplineShapeParaCreator::Register(const TDF_Label& label)
{
    // The feature depends on each control point child plus the option children that exist.
    std::vector<TDF_Label> params = ovra_curve::NamedChildren(ovra_curve::FindControlPoints(label), {});
    for (const TDF_Label& option : ovra_curve::NamedChildren(label, {kDegree, kPeriodic}))
        params.push_back(option);
    ovra_curve::RegisterFeature(label, "BSpline", params,
                                [](TDF_Label& l) { return BSplineShapeParaCreator().RebuildShape(l); });
}

void BSplineShapeParaCreator::CreateShapeParameter(TDF_Label& label)
{
    ovra_curve::WriteTypeChild(label, SHAPE_TYPE_BSPLINE);
    ovra_curve::FindOrCreateControlPoints(label);
}

void BSplineShapeParaCreator::GetParameter(TDF_Label label, std::vector<gp_Pnt>& points)
{
    ovra_curve::ReadPointList(label, points);
}

void BSplineShapeParaCreator::SetShapeParameter(TDF_Label& label, const std::vector<gp_Pnt>& points)
{
    // When the list length changes, the point children change too.
    ovra_curve::WritePointList(label, points);
    // A list of another length has other point children: a registered curve follows them,
    // so that marking a new point dirty reaches the curve.
    if (ParametricFeatureManager::GetInstance().IsRegistered(ParametricFeatureManager::MakeLabelKey(label)))
        Register(label);
}

bool BSplineShapeParaCreator::GetCurveOptions(const TDF_Label& label, int& degree, bool& periodic)
{
    int storedDegree = 0;
    // Without a "Degree" child, the outputs are left untouched; a missing "Periodic" child reads
    // as false.
    if (!ovra_curve::ReadIntParam(label, kDegree, storedDegree))
        return false;
    bool storedPeriodic = false;
    ovra_curve::ReadBoolParam(label, kPeriodic, storedPeriodic);
    degree = storedDegree;
    periodic = storedPeriodic;
    return true;
}

void BSplineShapeParaCreator::UpdateShape(TDF_Label& label)
{
    RebuildShape(label);
}

bool BSplineShapeParaCreator::RebuildShape(TDF_Label& label)
{
    if (!ovra_curve::MayRebuildAs(label, SHAPE_TYPE_BSPLINE))
        return false;
    std::vector<gp_Pnt> points;
    GetParameter(label, points);
    int degree = 0;
    bool periodic = false;
    // The stored options are reapplied, so a rebuild takes the same path as creation.
    const bool withOptions = GetCurveOptions(label, degree, periodic);
    const TopoDS_Shape edge = BuildBSpline(points, withOptions, degree, periodic);
    if (edge.IsNull())
        return false;
    return ovra_curve::ReplaceShapeInOwnCommand(label, edge);
}

TDF_Label BSplineShapeParaCreator::PerformClone(TDF_Label& label, gp_Trsf trsf)
{
    std::vector<gp_Pnt> points;
    GetParameter(label, points);
    for (gp_Pnt& p : points)
        p.Transform(trsf);
    int degree = 0;
    bool periodic = false;
    const bool withOptions = GetCurveOptions(label, degree, periodic);
    // The clone keeps the source's options but gets its own label.
    return CreateCurve(points, withOptions, degree, periodic);
}

void BSplineShapeParaCreator::PerformTransform(TDF_Label& label, gp_Trsf trsf)
{
    std::vector<gp_Pnt> points;
    GetParameter(label, points);
    for (gp_Pnt& p : points)
        p.Transform(trsf);
    int degree = 0;
    bool periodic = false;
    const bool withOptions = GetCurveOptions(label, degree, periodic);
    const TopoDS_Shape edge = BuildBSpline(points, withOptions, degree, periodic);
    if (edge.IsNull()) {
        // Stored points that no longer make a curve: move the edge as it stands.
        ovra_curve::TurnIntoPlainShape(label, trsf);
        return;
    }
    // The callback's SetShapeParameter also re-registers a registered curve, so its dependencies
    // follow the new point children.
    ovra_curve::ReplaceShapeInOwnCommand(label, edge, [&]() { SetShapeParameter(label, points); });
}

void BSplineShapeParaCreator::PerformObjectTransform(TDF_Label& label, gp_Trsf trsf)
{
    PerformTransform(label, trsf);
}
