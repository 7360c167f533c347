#pragma once
// The defects a coedge of a trim loop can carry, shared by the risk scoring and the mode
// histogram of the payload diagnostics.

#include <QString>
#include <QVariantMap>

namespace Ovra {
namespace ReplayCodec {
namespace detail {

struct CoedgeFlags
{
    bool hasPcurve = false;
    bool hasCurve3d = false;
    bool bothUv = false;
    bool bothPoints = false;
    bool isSeam = false;
    bool isDegenerated = false;

    explicit CoedgeFlags(const QVariantMap& coedge)
        : hasPcurve(coedge.value(QStringLiteral("hasPcurve")).toBool()),
          hasCurve3d(coedge.value(QStringLiteral("hasCurve3d")).toBool()),
          bothUv(coedge.value(QStringLiteral("hasStartVertexUv")).toBool() &&
                 coedge.value(QStringLiteral("hasEndVertexUv")).toBool()),
          bothPoints(coedge.value(QStringLiteral("hasStartVertexPoint")).toBool() &&
                     coedge.value(QStringLiteral("hasEndVertexPoint")).toBool()),
          isSeam(coedge.value(QStringLiteral("isSeam")).toBool()),
          isDegenerated(coedge.value(QStringLiteral("isDegenerated")).toBool())
    {
    }
};

} // namespace detail
} // namespace ReplayCodec
} // namespace Ovra
