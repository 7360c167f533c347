/*
 * Turns face payloads into OCCT shapes: one face bounded by a surface payload's uv box, or
 * compounds of faces, of wires, or of every trim loop's wire. Each compound builder hands
 * buildCompoundOfPayloads a per-face lambda that passes shapes to its put callback and returns
 * false when that face yields nothing. Wires come from loopWire, which tries the face's decoded
 * surface first and then the loop alone. Faces come from rebuildFaceWithFallback.
 */
#include "FaceFallback.h"
#include "ReplayCodec.h"
#include "ReplayCodecSupport.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <memory>

namespace Ovra {
namespace ReplayCodec {

using namespace detail;

namespace {

// The wire of one loop: on the surface when it decoded, else from the loop alone.
bool loopWire(const QVariantMap& loop, const Handle(Geom_Surface)& surface, TopoDS_Wire& wire)
{
    // A failed or null wire on the surface is not final: the surface-free builder below gets a
    // second try.
    if (!surface.IsNull() && _buildWireFromTrimLoopOnSurface(loop, surface, wire, nullptr) && !wire.IsNull())
        return true;
    return _buildWireFromTrimLoop(loop, wire, nullptr) && !wire.IsNull();
}

Handle(Geom_Surface) surfaceOf(const QVariantMap& face)
{
    Handle(Geom_Surface) surface;
    // Nullified on failure so that a handle partly set by a failed decode is never returned;
    // loopWire then skips its surface attempt.
    if (!buildSurfaceFromPayload(face.value(QStringLiteral("surface")).toMap(), surface))
        surface.Nullify();
    return surface;
}

} // namespace

bool buildFaceFromSurfacePayload(const QVariantMap& surfaceMap, TopoDS_Face& out)
{
    out.Nullify();
    Handle(Geom_Surface) surface;
    if (!buildSurfaceFromPayload(surfaceMap, surface) || surface.IsNull())
        return false;
    double uMin = 0.0;
    double uMax = 0.0;
    double vMin = 0.0;
    double vMax = 0.0;
    // A box counts only when uMax > uMin and vMax > vMin. For example, uMin = uMax = 0 gives
    // hasBox false, and the face takes the surface's own bounds.
    const bool hasBox = readUvBox(surfaceMap, uMin, uMax, vMin, vMax);
    try {
        // The unique_ptr lets the conditional choose between the two constructor overloads while
        // both branches share one maker type.
        std::unique_ptr<BRepBuilderAPI_MakeFace> maker =
            hasBox ? std::make_unique<BRepBuilderAPI_MakeFace>(surface, uMin, uMax, vMin, vMax, kReplayTolerance)
                   : std::make_unique<BRepBuilderAPI_MakeFace>(surface, kReplayTolerance);
        if (!maker->IsDone() || maker->Face().IsNull())
            return false;
        out = maker->Face();
        // out keeps the face even when the analyzer rejects it; only the return value reports the
        // invalid face.
        return BRepCheck_Analyzer(out, Standard_True).IsValid();
    } catch (const Standard_Failure&) {
        return false;
    } catch (...) {
        return false;
    }
}

bool buildFaceCompoundFromPayloads(const QVariantList& faces, TopoDS_Shape& out)
{
    return buildCompoundOfPayloads(faces, out, [](const QVariantMap& face, const auto& put) {
        TopoDS_Face rebuilt;
        // A face that cannot be rebuilt makes this lambda return false and puts nothing.
        if (!rebuildFaceWithFallback(face, rebuilt, nullptr))
            return false;
        put(rebuilt);
        return true;
    });
}

bool buildWireCompoundFromPayloads(const QVariantList& faces, TopoDS_Shape& out)
{
    return buildCompoundOfPayloads(faces, out, [](const QVariantMap& face, const auto& put) {
        const QVariantList loops = loopsOf(face);
        // Only the first listed loop gives this face's wire; any later loops are ignored here.
        if (!loops.isEmpty()) {
            TopoDS_Wire wire;
            if (!loopWire(loops.first().toMap(), surfaceOf(face), wire))
                return false;
            put(wire);
            return true;
        }
        // Without loops, the wire comes from the rebuilt face. If no wire can be taken, the first
        // edge found by the explorer stands in.
        TopoDS_Face rebuilt;
        if (!rebuildFaceWithFallback(face, rebuilt, nullptr))
            return false;
        const TopoDS_Wire wire = shapeToWire(rebuilt);
        if (!wire.IsNull()) {
            put(wire);
            return true;
        }
        TopExp_Explorer edges(rebuilt, TopAbs_EDGE);
        if (!edges.More())
            return false;
        put(edges.Current());
        return true;
    });
}

bool buildTrimBoundaryCompoundFromPayloads(const QVariantList& faces, TopoDS_Shape& out)
{
    return buildCompoundOfPayloads(faces, out, [](const QVariantMap& face, const auto& put) {
        // The surface is decoded once per face and shared by all of its loops.
        const Handle(Geom_Surface) surface = surfaceOf(face);
        // Loops are taken in payload order. The first loop that fails makes the lambda return
        // false, but the lambda does not take back wires already put for earlier loops.
        for (const QVariant& loop : loopsOf(face)) {
            TopoDS_Wire wire;
            if (!loopWire(loop.toMap(), surface, wire))
                return false;
            put(wire);
        }
        return true;
    });
}

} // namespace ReplayCodec
} // namespace Ovra
