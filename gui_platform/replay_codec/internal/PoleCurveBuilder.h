#pragma once
// Bezier and B-spline curves of a curve payload, in 2-D (p-curves) or 3-D (edges and profiles).

#include "ReplayCodec.h"
#include "ReplayCodecSupport.h"

#include <NCollection_Array1.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>

namespace Ovra {
namespace ReplayCodec {
namespace detail {

inline bool readPole(const QVariant& value, gp_Pnt& pole)
{
    return variantToPoint(value, pole);
}

inline bool readPole(const QVariant& value, gp_Pnt2d& pole)
{
    return variantToUv(value, pole);
}

// Weights count only when there is one per pole.
inline bool readWeights(const QVariantMap& curve, int count, TColStd_Array1OfReal& weights)
{
    const QVariantList list = curve.value(QStringLiteral("weights")).toList();
    if (count <= 0 || list.size() != count)
        return false;
    weights.Resize(1, count, false);
    for (int i = 0; i < count; ++i)
        weights.SetValue(i + 1, list.at(i).toDouble());
    return true;
}

// Makes a Bezier ("bezier_curve") or B-spline ("b_spline_curve") curve of the payload; a
// kernel construction error is thrown to the caller's guard. Null when the payload lacks poles,
// knots or multiplicities.
template <typename Point, typename Bezier, typename BSpline, typename Result>
Result makePoleCurve(const QVariantMap& curve, const QString& kind)
{
    const QVariantList poleList = curve.value(QStringLiteral("controlPoints")).toList();
    const int poleCount = static_cast<int>(poleList.size());
    if (poleCount < 2)
        return Result();
    NCollection_Array1<Point> poles(1, poleCount);
    for (int i = 0; i < poleCount; ++i) {
        Point pole;
        if (!readPole(poleList.at(i), pole))
            return Result();
        poles.SetValue(i + 1, pole);
    }
    TColStd_Array1OfReal weights(1, 1);
    const bool rational = readWeights(curve, poleCount, weights);
    if (kind == QLatin1String("bezier_curve")) {
        if (rational)
            return new Bezier(poles, weights);
        return new Bezier(poles);
    }
    const QVariantList knotList = curve.value(QStringLiteral("knots")).toList();
    const QVariantList multList = curve.value(QStringLiteral("multiplicities")).toList();
    if (knotList.isEmpty() || multList.isEmpty())
        return Result();
    TColStd_Array1OfReal knots(1, static_cast<int>(knotList.size()));
    for (int i = 0; i < knotList.size(); ++i)
        knots.SetValue(i + 1, knotList.at(i).toDouble());
    TColStd_Array1OfInteger mults(1, static_cast<int>(multList.size()));
    std::vector<int> multValues;
    multValues.reserve(static_cast<std::size_t>(multList.size()));
    for (int i = 0; i < multList.size(); ++i) {
        mults.SetValue(i + 1, multList.at(i).toInt());
        multValues.push_back(multList.at(i).toInt());
    }
    const QVariant degreeValue = curve.value(QStringLiteral("degree"));
    const int degree = degreeValue.isValid() ? degreeValue.toInt() : 3;
    const bool periodic = knotsFitOnlyPeriodic(multValues, poleCount, degree);
    if (rational)
        return new BSpline(poles, weights, knots, mults, degree, periodic);
    return new BSpline(poles, knots, mults, degree, periodic);
}

} // namespace detail
} // namespace ReplayCodec
} // namespace Ovra
