#pragma once
// Helpers shared by the replay codec's sources.

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <gp_XY.hxx>
#include <gp_XYZ.hxx>

#include <cstdint>
#include <vector>

namespace Ovra {
namespace ReplayCodec {
namespace detail {

// Smallest normal double: a direction whose squared length is below it cannot be normalised.
constexpr double kSmallestNormal = 2.2250738585072014e-308;
// Tolerance given to the kernel for rebuilt edges, p-curves and faces.
constexpr double kReplayTolerance = 1e-7;

inline QString kindOf(const QVariantMap& map)
{
    return map.value(QStringLiteral("kind")).toString().trimmed();
}

inline bool usable(const gp_XYZ& d)
{
    return d.SquareModulus() >= kSmallestNormal;
}

inline bool usable(const gp_XY& d)
{
    return d.SquareModulus() >= kSmallestNormal;
}

inline gp_XYZ xyzAt(const std::vector<double>& p, std::size_t i)
{
    return gp_XYZ(p[i], p[i + 1], p[i + 2]);
}

inline std::uint64_t readId(const QVariantMap& map, const char* key)
{
    return map.value(QLatin1String(key)).toULongLong();
}

// "orientation" and "sameSense" read true when absent.
inline bool readFlag(const QVariantMap& map, const char* key, bool absent)
{
    const auto it = map.constFind(QLatin1String(key));
    return it == map.constEnd() ? absent : it->toBool();
}

// The face payload's id: the pipeline writes "faceId"; an older "entityId" is still read.
inline std::uint64_t facePayloadId(const QVariantMap& face)
{
    if (face.contains(QStringLiteral("faceId")))
        return readId(face, "faceId");
    return readId(face, "entityId");
}

// The loops of a face payload ("trim" / "loops").
inline QVariantList loopsOf(const QVariantMap& face)
{
    return face.value(QStringLiteral("trim")).toMap().value(QStringLiteral("loops")).toList();
}

// Whether the knots and multiplicities describe a periodic B-spline and only that: equal end
// multiplicities and all but the last summing to the pole count, while the open form's sum
// (poles + degree + 1) does not fit.
bool knotsFitOnlyPeriodic(const std::vector<int>& multiplicities, int poleCount, int degree);

// The diagnostic log's path.
QString executeDiagnosticLogPath();

} // namespace detail
} // namespace ReplayCodec
} // namespace Ovra
