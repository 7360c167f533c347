#pragma once
// The face rebuild rule every list builder shares: the trimmed face of the whole payload, else
// the untrimmed face of its "surface" map.

#include "ReplayCodec.h"

namespace Ovra {
namespace ReplayCodec {
namespace detail {

inline bool rebuildFaceWithFallback(const QVariantMap& face, TopoDS_Face& out, ReplayEdgeCache* cache)
{
    if (_buildTrimmedFaceFromPayload(face, out, cache) && !out.IsNull())
        return true;
    return buildFaceFromSurfacePayload(face.value(QStringLiteral("surface")).toMap(), out) && !out.IsNull();
}

} // namespace detail
} // namespace ReplayCodec
} // namespace Ovra
