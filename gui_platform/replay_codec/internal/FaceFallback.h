#pragma once
// The face rebuild rule every list builder shares: the trimmed face of the whole payload, else
// the untrimmed face of its "surface" map.

#include "ReplayCodec.h"

#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

namespace Ovra {
namespace ReplayCodec {
namespace detail {

inline bool rebuildFaceWithFallback(const QVariantMap& face, TopoDS_Face& out, ReplayEdgeCache* cache)
{
    if (_buildTrimmedFaceFromPayload(face, out, cache) && !out.IsNull())
        return true;
    return buildFaceFromSurfacePayload(face.value(QStringLiteral("surface")).toMap(), out) && !out.IsNull();
}

// The shape of every list builder: the output reset, an empty list refused, then one compound
// filled payload by payload. `add` is given the payload and a function that puts one shape into
// the compound; it returns false to give up, which leaves the output null. The compound becomes
// the output once something was put into it.
template <typename Add>
bool buildCompoundOfPayloads(const QVariantList& faces, TopoDS_Shape& out, Add add)
{
    out.Nullify();
    if (faces.isEmpty())
        return false;
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    int added = 0;
    const auto put = [&](const TopoDS_Shape& shape) {
        builder.Add(compound, shape);
        ++added;
    };
    for (const QVariant& entry : faces) {
        if (!add(entry.toMap(), put))
            return false;
    }
    if (added > 0)
        out = compound;
    return !out.IsNull();
}

} // namespace detail
} // namespace ReplayCodec
} // namespace Ovra
