/*
 * Reads geometry values out of QVariant payloads: points and uv pairs given either as keyed maps
 * or as lists, lists of doubles, a coedge's two end points, and a uv box. knotsFitOnlyPeriodic
 * tests whether B-spline knot multiplicities fit only the periodic form.
 */
#include "ReplayCodec.h"
#include "ReplayCodecSupport.h"

namespace Ovra {
namespace ReplayCodec {

namespace {

// A map is read as a map only: a map lacking a key must not be taken as a list of its values.
bool isMap(const QVariant& value)
{
    const int type = value.metaType().id();
    return type == QMetaType::QVariantMap || type == QMetaType::QVariantHash;
}

} // namespace

bool variantToPoint(const QVariant& value, gp_Pnt& point)
{
    // A map that lacks any of x, y or z returns false here rather than falling through to the list
    // branch.
    if (isMap(value)) {
        const QVariantMap map = value.toMap();
        if (map.contains(QStringLiteral("x")) && map.contains(QStringLiteral("y")) &&
            map.contains(QStringLiteral("z"))) {
            point.SetCoord(map.value(QStringLiteral("x")).toDouble(), map.value(QStringLiteral("y")).toDouble(),
                           map.value(QStringLiteral("z")).toDouble());
            return true;
        }
        return false;
    }
    if (value.canConvert<QVariantList>()) {
        const QVariantList list = value.toList();
        if (list.size() >= 3) {
            point.SetCoord(list.at(0).toDouble(), list.at(1).toDouble(), list.at(2).toDouble());
            return true;
        }
    }
    return false;
}

bool variantToUv(const QVariant& value, gp_Pnt2d& uv)
{
    if (isMap(value)) {
        const QVariantMap map = value.toMap();
        if (map.contains(QStringLiteral("u")) && map.contains(QStringLiteral("v"))) {
            uv.SetCoord(map.value(QStringLiteral("u")).toDouble(), map.value(QStringLiteral("v")).toDouble());
            return true;
        }
        return false;
    }
    if (value.canConvert<QVariantList>()) {
        const QVariantList list = value.toList();
        if (list.size() >= 2) {
            uv.SetCoord(list.at(0).toDouble(), list.at(1).toDouble());
            return true;
        }
    }
    return false;
}

std::vector<double> variantListToDoubles(const QVariantList& values)
{
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(values.size()));
    for (const QVariant& value : values)
        out.push_back(value.toDouble());
    return out;
}

bool readEdgeEndPoints(const QVariantMap& coedge, gp_Pnt& start, gp_Pnt& end)
{
    // Both "has" flags must be set. If the end point fails to read after the start point has been
    // written, start holds its new value while the function returns false.
    if (!coedge.value(QStringLiteral("hasStartVertexPoint")).toBool() ||
        !coedge.value(QStringLiteral("hasEndVertexPoint")).toBool())
        return false;
    if (!variantToPoint(coedge.value(QStringLiteral("startVertexPoint")), start))
        return false;
    return variantToPoint(coedge.value(QStringLiteral("endVertexPoint")), end);
}

bool readUvBox(const QVariantMap& map, double& uMin, double& uMax, double& vMin, double& vMax)
{
    // All four bounds are written even when the box is rejected.
    uMin = map.value(QStringLiteral("uMin")).toDouble();
    uMax = map.value(QStringLiteral("uMax")).toDouble();
    vMin = map.value(QStringLiteral("vMin")).toDouble();
    vMax = map.value(QStringLiteral("vMax")).toDouble();
    // The comparison is strict, so equal bounds fail. For example, u from 0 to 1 with v from 2 to
    // 2 returns false.
    return uMax > uMin && vMax > vMin;
}

namespace detail {

// True when the ends have equal multiplicity and the total fits a periodic curve (total minus the
// last multiplicity equals the pole count) but not a clamped one (total equals poles + degree +
// 1). Example: degree 3, four poles, multiplicities {1,1,1,1,1}. The total is 5, which is not 8,
// and 5 − 1 = 4 equals the pole count, so the result is true.
bool knotsFitOnlyPeriodic(const std::vector<int>& multiplicities, int poleCount, int degree)
{
    if (multiplicities.size() < 2 || multiplicities.front() != multiplicities.back())
        return false;
    // The sum is kept in long long so that large multiplicities cannot overflow int.
    long long all = 0;
    for (int m : multiplicities)
        all += m;
    if (all == static_cast<long long>(poleCount) + degree + 1)
        return false;
    return all - multiplicities.back() == poleCount;
}

} // namespace detail

} // namespace ReplayCodec
} // namespace Ovra
