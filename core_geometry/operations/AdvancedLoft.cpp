// The advanced loft: normalised and sanitised options, a risk classification of the input,
// a short chain of ever looser attempts and interior sections steered toward the guides.

#include "AdvancedSurfaceOp.h"
#include "AdvancedSurfaceShared.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>
#include <gp_XYZ.hxx>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace {

// With low greater than high the result is low.
int Clamp(int value, int low, int high)
{
    return std::max(low, std::min(high, value));
}

// A NaN, zero, negative or infinite tolerance becomes 1e-6 (NaN fails the > test). The integer
// options are clamped, for example continuity 5 to 2 and maxDegree 1 to 2; the booleans are kept.
AdvancedLoftOptions NormalizeAdvancedLoftOptions(const AdvancedLoftOptions& options)
{
    AdvancedLoftOptions normal = options;
    if (!std::isfinite(normal.tolerance) || !(normal.tolerance > 0.0))
        normal.tolerance = 1e-6;
    normal.continuity = Clamp(normal.continuity, 0, 2);
    normal.maxDegree = Clamp(normal.maxDegree, 2, 14);
    normal.parametrization = Clamp(normal.parametrization, 0, 2);
    normal.guideMode = Clamp(normal.guideMode, 0, 2);
    return normal;
}

// Field-by-field equality, with tolerance compared to within 1e-18. It removes repeated attempts
// and tells whether sanitising changed the normalised options.
bool SameOptions(const AdvancedLoftOptions& a, const AdvancedLoftOptions& b)
{
    return a.makeSolid == b.makeSolid && a.ruled == b.ruled && a.checkCompatibility == b.checkCompatibility &&
           a.smoothing == b.smoothing && a.continuity == b.continuity && a.maxDegree == b.maxDegree &&
           a.parametrization == b.parametrization && a.guideMode == b.guideMode &&
           std::abs(a.tolerance - b.tolerance) <= 1e-18;
}

bool IsUsableGuide(const TopoDS_Shape& guide)
{
    if (guide.IsNull())
        return false;
    // A guide counts when it is an edge or when it yields a wire.
    return guide.ShapeType() == TopAbs_EDGE || !ovra_ops::MakeWireFromShape(guide).IsNull();
}

int CountUsableGuides(const std::vector<TopoDS_Shape>& guides)
{
    return static_cast<int>(std::count_if(guides.begin(), guides.end(), IsUsableGuide));
}

// Two entries are the same shape when they share topology and location; orientation is not
// looked at. Quadratic, but lofts take tens of profiles at most.
bool HasDuplicateShapes(const std::vector<TopoDS_Shape>& shapes)
{
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (shapes[i].IsNull())
            continue;
        for (std::size_t j = i + 1; j < shapes.size(); ++j) {
            if (!shapes[j].IsNull() && shapes[i].IsSame(shapes[j]))
                return true;
        }
    }
    return false;
}

// Below 8 profiles never high risk, 8–9 only with solid plus smoothing, 18 or more always.
// Example: 12 profiles, one guide, guideMode 2, no smoothing, continuity 1 matches the guide
// clause. It is judged on the normalised options, before sanitising lowers guideMode.
bool IsHighRiskLoftInput(int profiles, int guides, const AdvancedLoftOptions& n)
{
    if (profiles < 8)
        return false;
    if (profiles <= 9)
        return n.makeSolid && n.smoothing;
    if (profiles <= 17) {
        return (n.smoothing && n.continuity >= 1) || (!n.smoothing && n.continuity == 2) ||
               (n.makeSolid && n.smoothing) || (guides >= 1 && profiles >= 12 && n.guideMode == 2) ||
               (guides >= 2 && n.smoothing);
    }
    return true;
}

// normal holds the clamped user options, options the ones the loft tries first, and highRisk the
// verdict on normal.
struct Sanitised
{
    AdvancedLoftOptions normal;
    AdvancedLoftOptions options;
    bool highRisk = false;
};

Sanitised Sanitise(const std::vector<TopoDS_Shape>& profiles, const std::vector<TopoDS_Shape>& guides,
                   const AdvancedLoftOptions& options)
{
    Sanitised s;
    s.normal = NormalizeAdvancedLoftOptions(options);
    const int n = static_cast<int>(profiles.size());
    const int g = CountUsableGuides(guides);
    s.highRisk = IsHighRiskLoftInput(n, g, s.normal);

    AdvancedLoftOptions& r = s.options;
    r = s.normal;
    // The rules apply in order. Example: 14 profiles, 2 guides, smoothing, continuity 2, guideMode
    // 2, solid gives guideMode 1, smoothing off, continuity 1, no solid.
    if (g == 0)
        r.guideMode = 0;
    if (n >= 12 && r.guideMode == 2)
        r.guideMode = 1;
    if (n >= 10 && g >= 2 && r.smoothing) {
        r.smoothing = false;
        r.continuity = std::min(r.continuity, 1);
    }
    if (n >= 12 && g >= 1)
        r.makeSolid = false;

    // Continuing the example: 14 profiles with smoothing and continuity ≥1 is high risk, so
    // continuity becomes 0, degree at most 6, chord-length parametrization and tolerance at least
    // 1e-5. With fewer than 18 profiles, guideMode 1 and the solid setting are kept.
    if (s.highRisk) {
        r.smoothing = false;
        r.continuity = 0;
        r.maxDegree = std::min(r.maxDegree, 6);
        r.parametrization = 1;
        r.checkCompatibility = true;
        r.tolerance = std::max(r.tolerance, 1e-5);
        r.guideMode = std::min(r.guideMode, 1);
        if (n >= 18) {
            r.guideMode = 0;
            r.makeSolid = false;
        }
    }
    return s;
}

// The point of the guide's first edge at the fraction t of its parameter range.
std::optional<gp_Pnt> SampleGuidePoint(const TopoDS_Shape& guide, double t)
{
    TopoDS_Edge edge;
    if (guide.ShapeType() == TopAbs_EDGE) {
        edge = TopoDS::Edge(guide);
    } else {
        TopExp_Explorer it(guide, TopAbs_EDGE);
        if (!it.More())
            return std::nullopt;
        edge = TopoDS::Edge(it.Current());
    }
    // Only the first edge of a wire is sampled. Example: range 0 to 10 with t 0.25 gives parameter
    // 2.5. An infinite or zero-length range gives no point.
    BRepAdaptor_Curve curve(edge);
    const double first = curve.FirstParameter();
    const double last = curve.LastParameter();
    if (!std::isfinite(first) || !std::isfinite(last) || std::abs(last - first) < 1e-12)
        return std::nullopt;
    t = std::max(0.0, std::min(1.0, t));
    return curve.Value(first + (last - first) * t);
}

// The translation that steers an interior section toward the guides; no value fails the
// attempt, a zero vector leaves the section where it is.
std::optional<gp_Vec> GuideTranslation(const TopoDS_Wire& section, const std::vector<TopoDS_Shape>& guides, double t,
                                       const AdvancedLoftOptions& attempt)
{
    // The target is the average of the points that could be sampled. In mode 1 unsampled guides
    // are simply dropped; in mode 2 any missing one fails.
    gp_XYZ sum(0.0, 0.0, 0.0);
    int count = 0;
    for (const TopoDS_Shape& guide : guides) {
        if (const std::optional<gp_Pnt> point = SampleGuidePoint(guide, t)) {
            sum += point->XYZ();
            ++count;
        }
    }
    if (count == 0)
        return gp_Vec(0.0, 0.0, 0.0);
    const gp_Pnt target(sum / count);
    if (attempt.guideMode >= 2) {
        if (count < static_cast<int>(guides.size()))
            return std::nullopt;
        BRepExtrema_DistShapeShape distance(BRepBuilderAPI_MakeVertex(target).Vertex(), section);
        if (!distance.IsDone() || distance.NbSolution() < 1 || !std::isfinite(distance.Value()))
            return std::nullopt;
        // Mode 2 snaps only when the section already passes near the target. With tolerance 1e-6
        // the limit is 1.5e-4, and the move carries the nearest section point onto the target.
        if (distance.Value() > 50.0 * attempt.tolerance + 1e-4)
            return std::nullopt;
        return gp_Vec(distance.PointOnShape2(1), target);
    }
    Bnd_Box box;
    BRepBndLib::Add(section, box, Standard_True);
    if (box.IsVoid())
        return gp_Vec(0.0, 0.0, 0.0);
    double xmin, ymin, zmin, xmax, ymax, zmax;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    const gp_Pnt centre((xmin + xmax) / 2.0, (ymin + ymax) / 2.0, (zmin + zmax) / 2.0);
    // Mode 1 moves the bounding-box centre half-way to the target. Example: centre (0,0,0) and
    // target (2,0,0) give a move of (1,0,0).
    return gp_Vec(centre, target) * 0.5;
}

// One loft try. A failed build or any exception gives a null shape, which makes the caller move on
// to the next attempt.
TopoDS_Shape SolveAdvancedLoftAttempt(const std::vector<TopoDS_Shape>& profiles,
                                      const std::vector<TopoDS_Shape>& guides, const AdvancedLoftOptions& a)
{
    try {
        BRepOffsetAPI_ThruSections loft(a.makeSolid, a.ruled, a.tolerance);
        loft.CheckCompatibility(a.checkCompatibility);
        loft.SetSmoothing(a.smoothing);
        loft.SetContinuity(a.continuity <= 0 ? GeomAbs_C0 : (a.continuity == 1 ? GeomAbs_C1 : GeomAbs_C2));
        loft.SetMaxDegree(Clamp(a.maxDegree, 2, 14));
        loft.SetParType(a.parametrization <= 0 ? Approx_IsoParametric
                                               : (a.parametrization == 1 ? Approx_ChordLength : Approx_Centripetal));
        // With guideMode 0 the guides are ignored entirely. Otherwise one unusable guide fails the
        // attempt, since sanitising sets mode 0 only when no guide is usable.
        std::vector<TopoDS_Shape> steering = a.guideMode > 0 ? guides : std::vector<TopoDS_Shape>();
        for (const TopoDS_Shape& guide : steering) {
            if (!IsUsableGuide(guide))
                return TopoDS_Shape();
        }

        const std::size_t n = profiles.size();
        for (std::size_t i = 0; i < n; ++i) {
            TopoDS_Wire section = ovra_ops::MakeWireFromShape(profiles[i]);
            if (section.IsNull())
                return TopoDS_Shape();
            // Only interior sections are steered; the first and last stay fixed. t = i/(n−1), so
            // with 5 profiles section 2 gets t 0.5.
            if (a.guideMode > 0 && !steering.empty() && n >= 2 && i > 0 && i + 1 < n) {
                const double t = static_cast<double>(i) / static_cast<double>(n - 1);
                const std::optional<gp_Vec> move = GuideTranslation(section, steering, t, a);
                if (!move)
                    return TopoDS_Shape();
                gp_Trsf trsf;
                trsf.SetTranslation(*move);
                const TopoDS_Shape moved = BRepBuilderAPI_Transform(section, trsf, Standard_True).Shape();
                // If the transform does not give a wire, the unmoved section is used.
                if (!moved.IsNull() && moved.ShapeType() == TopAbs_WIRE)
                    section = TopoDS::Wire(moved);
            }
            loft.AddWire(section);
        }
        loft.Build();
        if (!loft.IsDone())
            return TopoDS_Shape();
        return loft.Shape();
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    } catch (...) {
    }
    return TopoDS_Shape();
}

} // namespace

namespace ovra_ops {

// The sanitised options come first, followed by fallbacks, with repeats dropped by SameOptions, so
// there are at most four. High risk adds tolerance ×5 (at least 5e-5), then ruled, then solid when
// asked for but dropped. Otherwise it adds one continuity step down, tolerance ×10 (at least
// 1e-5), and a C0 unsmoothed try at degree ≤6 with tolerance ×5 again. Example: 1e-6 gives 1e-5,
// then 5e-5.
std::vector<AdvancedLoftOptions> AdvancedLoftAttempts(const std::vector<TopoDS_Shape>& profiles,
                                                      const std::vector<TopoDS_Shape>& guides,
                                                      const AdvancedLoftOptions& options)
{
    const Sanitised s = Sanitise(profiles, guides, options);
    const AdvancedLoftOptions& first = s.options;
    std::vector<AdvancedLoftOptions> attempts;
    auto append = [&attempts](const AdvancedLoftOptions& attempt) {
        for (const AdvancedLoftOptions& listed : attempts) {
            if (SameOptions(listed, attempt))
                return;
        }
        attempts.push_back(attempt);
    };
    append(first);
    if (s.highRisk) {
        AdvancedLoftOptions looser = first;
        looser.tolerance = std::max(5.0 * first.tolerance, 5e-5);
        append(looser);
        AdvancedLoftOptions ruled = looser;
        ruled.ruled = true;
        append(ruled);
        if (s.normal.makeSolid && !first.makeSolid) {
            AdvancedLoftOptions solid = looser;
            solid.makeSolid = true;
            append(solid);
        }
    } else {
        if (first.continuity > 0) {
            AdvancedLoftOptions lower = first;
            lower.continuity -= 1;
            append(lower);
        }
        AdvancedLoftOptions looser = first;
        looser.tolerance = std::max(10.0 * first.tolerance, 1e-5);
        append(looser);
        AdvancedLoftOptions plain = looser;
        plain.continuity = 0;
        plain.smoothing = false;
        plain.maxDegree = std::min(plain.maxDegree, 6);
        plain.tolerance = std::max(5.0 * plain.tolerance, 5e-5);
        append(plain);
    }
    return attempts;
}

} // namespace ovra_ops

// adjusted compares against the normalised options, not the raw ones, so clamping alone does not
// count as an adjustment.
AdvancedLoftOptions AdvancedSurfaceOp::SanitizeAdvancedLoftOptions(const std::vector<TopoDS_Shape>& profiles,
                                                                   const std::vector<TopoDS_Shape>& guides,
                                                                   const AdvancedLoftOptions& options,
                                                                   bool* highRiskInput, bool* adjusted)
{
    const Sanitised s = Sanitise(profiles, guides, options);
    if (highRiskInput)
        *highRiskInput = s.highRisk;
    if (adjusted)
        *adjusted = !SameOptions(s.options, s.normal);
    return s.options;
}

TopoDS_Shape AdvancedSurfaceOp::BuildAdvancedLoft(const std::vector<TopoDS_Shape>& profiles,
                                                  const std::vector<TopoDS_Shape>& guides,
                                                  const AdvancedLoftOptions& options)
{
    // Fewer than two profiles, or a profile or guide listed twice, fails before any attempt.
    // Otherwise the first non-null result in attempt order is returned.
    if (profiles.size() < 2 || HasDuplicateShapes(profiles) || HasDuplicateShapes(guides))
        return TopoDS_Shape();
    for (const AdvancedLoftOptions& attempt : ovra_ops::AdvancedLoftAttempts(profiles, guides, options)) {
        const TopoDS_Shape loft = SolveAdvancedLoftAttempt(profiles, guides, attempt);
        if (!loft.IsNull())
            return loft;
    }
    return TopoDS_Shape();
}
