/*
 * Computes a target element size at a point in space or at a (u, v) point of a face. Each
 * evaluation starts a context with every size at baseSize and, when a face is given, adds
 * curvature and derivative sizes, then the electromagnetic limit. combineSizes keeps the smallest
 * of these and of the registered callables, applyControlPoints blends that toward nearby targets,
 * and clampSize bounds the result. The electromagnetic settings are a copy derived from the
 * parameter record, so each constructor and setParameters re-runs syncElectromagneticSettings
 * after storing the record.
 */
#include "BrelmMeshSizeField.h"
#include "BrelmMeshGeomFaceInterface.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// If lo exceeds hi the result is hi, because max is applied first and min last.
double clampTo(double v, double lo, double hi) { return std::min(hi, std::max(lo, v)); }

// A positive floor raises the size, then a positive cap lowers it (the cap wins).
double floorThenCap(double size, double floor, double cap)
{
    if (floor > 0.0)
        size = std::max(size, floor);
    if (cap > 0.0)
        size = std::min(size, cap);
    return size;
}

} // namespace

BrelmMeshSizeField::BrelmMeshSizeField() { syncElectromagneticSettings(); }

BrelmMeshSizeField::BrelmMeshSizeField(const BrelmMeshParameters& parameters) : m_parameters(parameters)
{
    syncElectromagneticSettings();
}

// Any settings given earlier through setElectromagneticSizing are overwritten here by values
// rebuilt from the record.
void BrelmMeshSizeField::setParameters(const BrelmMeshParameters& parameters)
{
    m_parameters = parameters;
    syncElectromagneticSettings();
}

void BrelmMeshSizeField::addControlPoint(const BrelmSizeControlPoint& point)
{
    // The positive test drops a zero, negative or NaN radius; applyControlPoints still floors the
    // radius at 1e-9.
    if (point.radius > 0.0)
        m_controlPoints.push_back(point);
}

void BrelmMeshSizeField::addCustomEvaluator(const CustomEvaluator& evaluator)
{
    if (evaluator)
        m_customEvaluators.push_back(evaluator);
}

void BrelmMeshSizeField::syncElectromagneticSettings()
{
    BrelmElectromagneticSizingSettings& s = m_electromagneticSizing;
    const BrelmMeshParameters& p = m_parameters;
    s.enabled = p.emSizingEnabled;
    s.firstLimitEnabled = p.emFirstLimitEnabled;
    s.firstReference = p.emFirstReference;
    s.firstSizeLimit = p.emFirstSizeLimit;
    s.secondLimitEnabled = p.emSecondLimitEnabled;
    s.secondReference = p.emSecondReference;
    s.secondSizeLimit = p.emSecondSizeLimit;
    s.directionalScaling = p.emDirectionalScaling;
    // A direction shorter than 1e-9 is replaced by +z before normalizing, so the vector that gets
    // normalized always has a usable length.
    s.direction = p.emDirection.magnitude() < 1e-9 ? BrelmVector3D(0.0, 0.0, 1.0) : p.emDirection;
    s.direction.normalizeInPlace();
    s.directionalRatio = p.emDirectionalRatio > 0.0 ? p.emDirectionalRatio : 1.0;
    // applyDirectionalScaling reads only directionalScaling, so clearing it here keeps a disabled
    // record from scaling sizes.
    if (!s.enabled) {
        s.firstLimitEnabled = false;
        s.secondLimitEnabled = false;
        s.directionalScaling = false;
        s.firstSizeLimit = 0.0;
        s.secondSizeLimit = 0.0;
    }
}

double BrelmMeshSizeField::baseSize() const
{
    // The fallback order is elementSize, then minElementSize raised to at least 0.001, then 1.0;
    // for example, elementSize 0 with minElementSize 0.0004 gives 0.001.
    if (m_parameters.elementSize > 0.0)
        return m_parameters.elementSize;
    if (m_parameters.minElementSize > 0.0)
        return std::max(m_parameters.minElementSize, 0.001);
    return 1.0;
}

double BrelmMeshSizeField::clampSize(double size) const
{
    const double base = baseSize();
    // Without explicit bounds the band runs from a quarter to four times the base: base 2 gives
    // [0.5, 8].
    double lower = m_parameters.minElementSize > 0.0 ? m_parameters.minElementSize : 0.25 * base;
    double upper = m_parameters.maxElementSize > 0.0 ? m_parameters.maxElementSize : 4.0 * base;
    if (m_parameters.enableCurvatureAdaptation) {
        if (m_parameters.curvatureMinSize > 0.0)
            lower = std::min(lower, m_parameters.curvatureMinSize);
        if (m_parameters.curvatureMaxSize > 0.0)
            upper = std::min(upper, m_parameters.curvatureMaxSize);
    }
    lower = std::max(lower, 1e-6);
    // Keeps the band non-empty when settings conflict: minElementSize 2 with maxElementSize 1
    // gives upper 2.02, so every size lands in [2, 2.02].
    upper = std::max(upper, 1.01 * lower);
    if (size > upper)
        return upper;
    if (size < lower)
        return lower;
    return size;
}

// Takes the smaller of the enabled positive limits; 0.0 means no limit applies. The reference
// values are not read.
double BrelmMeshSizeField::computeElectromagneticSize() const
{
    const BrelmElectromagneticSizingSettings& s = m_electromagneticSizing;
    if (!s.enabled)
        return 0.0;
    double m = std::numeric_limits<double>::infinity();
    if (s.firstLimitEnabled && s.firstSizeLimit > 0.0)
        m = s.firstSizeLimit;
    if (s.secondLimitEnabled && s.secondSizeLimit > 0.0)
        m = std::min(m, s.secondSizeLimit);
    return std::isfinite(m) ? m : 0.0;
}

double BrelmMeshSizeField::applyDirectionalScaling(const BrelmPoint3D&, double size) const
{
    // A zero, negative or NaN size maps to 0.0, which fillElectromagneticSize treats as no limit.
    if (!(size > 0.0))
        return 0.0;
    if (!m_electromagneticSizing.directionalScaling)
        return size;
    // The position is ignored and the scaling is uniform: ratio 4 turns 0.8 into 0.2, and a ratio
    // of 50 is held at 10.
    return size / clampTo(m_electromagneticSizing.directionalRatio, 0.1, 10.0);
}

BrelmSizeEvaluationContext BrelmMeshSizeField::startContext(const BrelmPoint3D& position) const
{
    BrelmSizeEvaluationContext context;
    const double base = baseSize();
    context.position = position;
    context.baseSize = base;
    context.curvatureSize = base;
    context.gradientSize = base;
    return context;
}

void BrelmMeshSizeField::fillElectromagneticSize(BrelmSizeEvaluationContext& context) const
{
    const double e = applyDirectionalScaling(context.position, computeElectromagneticSize());
    if (e > 0.0) {
        context.electromagneticSize = e;
        context.hasElectromagneticSize = true;
    }
}

// Builds the first and second fundamental forms. H is the mean curvature and K the Gaussian
// curvature, H ± sqrt(H² − K) are the principal curvatures, and the larger magnitude becomes k. On
// a sphere of radius 2, k is 0.5.
double BrelmMeshSizeField::computeCurvatureSize(BrelmMeshGeomFaceInterface* face, double u, double v,
                                                BrelmSizeEvaluationContext& context) const
{
    const double base = baseSize();
    if (!m_parameters.enableCurvatureAdaptation)
        return base;
    context.curvature = 0.0;
    context.curvatureSize = base;
    if (!face)
        return base;
    BrelmVector3D su, sv, suu, suv, svv;
    // The face hands out its second derivatives in the order uu, vv, uv.
    face->evaluate(u, v, nullptr, &su, &sv, &suu, &svv, &suv);
    BrelmVector3D n = su.cross(sv);
    if (n.magnitude() < 1e-12)
        return base;
    n.normalizeInPlace();
    const double E = su.dot(su), F = su.dot(sv), G = sv.dot(sv);
    const double D = E * G - F * F;
    if (std::fabs(D) < 1e-18)
        return base;
    const double L = suu.dot(n), M = suv.dot(n), N = svv.dot(n);
    const double H = std::fabs(2.0 * D) > 1e-16 ? (E * N - 2.0 * F * M + G * L) / (2.0 * D) : 0.0;
    const double K = std::fabs(D) > 1e-16 ? (L * N - M * M) / D : 0.0;
    const double q = std::sqrt(std::max(H * H - K, 0.0));
    const double k = std::max(std::fabs(H - q), std::fabs(H + q));
    context.curvature = k;
    if (k < 1e-12) {
        context.curvatureSize = base;
        return base;
    }
    // Blends base toward the radius of curvature 1/k: base 1, influence 0.5 and k 2 give 0.5·1 +
    // 0.5·0.5 = 0.75, before the curvature floor and cap apply.
    const double w = clampTo(m_parameters.curvatureInfluence, 0.0, 1.0);
    const double s = floorThenCap((1.0 - w) * base + w * (1.0 / k), m_parameters.curvatureMinSize,
                                  m_parameters.curvatureMaxSize);
    context.curvatureSize = s;
    return s;
}

double BrelmMeshSizeField::computeGradientSize(BrelmMeshGeomFaceInterface* face, double u, double v,
                                               BrelmSizeEvaluationContext& context) const
{
    const double base = baseSize();
    if (!m_parameters.enableGradientAdaptation || !face) {
        context.gradientMagnitude = 0.0;
        context.gradientSize = base;
        return base;
    }
    BrelmVector3D su, sv;
    face->evaluate(u, v, nullptr, &su, &sv, nullptr, nullptr, nullptr);
    const double g = std::sqrt(su.magnitudeSquared() + sv.magnitudeSquared());
    context.gradientMagnitude = g;
    const double scaled = g / (m_parameters.gradientScale > 0.0 ? m_parameters.gradientScale : 1.0);
    const double w = clampTo(m_parameters.gradientInfluence, 0.0, 1.0);
    double s = base;
    if (scaled > 0.0)
        s = base / std::max(1.0 + w * scaled, 1.0);
    s = floorThenCap(s, m_parameters.gradientMinSize, m_parameters.gradientMaxSize);
    context.gradientSize = s;
    return s;
}

double BrelmMeshSizeField::combineSizes(const BrelmSizeEvaluationContext& context) const
{
    double s = context.baseSize;
    if (m_parameters.enableCurvatureAdaptation)
        s = std::min(s, context.curvatureSize);
    if (m_parameters.enableGradientAdaptation)
        s = std::min(s, context.gradientSize);
    if (context.hasElectromagneticSize && context.electromagneticSize > 0.0)
        s = std::min(s, context.electromagneticSize);
    for (const CustomEvaluator& evaluator : m_customEvaluators) {
        if (!evaluator)
            continue;
        // Callables see the context after curvature, gradient and electromagnetic values are
        // filled in; NaN, infinite or non-positive returns are skipped.
        const double r = evaluator(context);
        if (std::isfinite(r) && r > 0.0)
            s = std::min(s, r);
    }
    return s;
}

double BrelmMeshSizeField::applyControlPoints(const BrelmPoint3D& point, double size) const
{
    double s = size;
    for (const BrelmSizeControlPoint& c : m_controlPoints) {
        const double r = std::max(c.radius, 1e-9);
        const double d = point.distanceTo(c.position);
        if (d > r)
            continue;
        // The weight is 1 at the centre and 0 at the rim: radius 2, distance 1 and exponent 2 give
        // w 0.25, so target 0.2 over size 1 gives 0.8. The min means a larger target never raises
        // the size, and each later point blends from whatever size the earlier points left.
        const double w = std::pow(1.0 - d / r, c.falloffExponent);
        s = std::min(s, w * c.targetSize + (1.0 - w) * s);
    }
    return s;
}

double BrelmMeshSizeField::evaluate(const BrelmPoint3D& point) const
{
    BrelmSizeEvaluationContext context = startContext(point);
    fillElectromagneticSize(context);
    // Clamping comes last, so it can raise a size that a control point or callable pushed below
    // the floor. Without a face, the curvature and gradient sizes stay at base and never lower the
    // result.
    return clampSize(applyControlPoints(point, combineSizes(context)));
}

double BrelmMeshSizeField::evaluateSurface(BrelmMeshGeomFaceInterface* face, double u, double v) const
{
    if (!face)
        return evaluate(BrelmPoint3D(0.0, 0.0, 0.0));
    BrelmPoint3D p;
    face->evaluate(u, v, &p, nullptr, nullptr, nullptr, nullptr, nullptr);
    BrelmSizeEvaluationContext context = startContext(p);
    computeCurvatureSize(face, u, v, context);
    computeGradientSize(face, u, v, context);
    fillElectromagneticSize(context);
    return clampSize(applyControlPoints(p, combineSizes(context)));
}
