// Replay payload reading: JSON text, as the scripting layer receives it, through QJsonDocument
// into the variant maps the codec reads, then every decoder and the face and shape rebuilds.
// Whatever the input, every call returns, a false result comes with a null output, and a
// decoder run twice on the same map gives the same answer.
#include "ReplayCodec.h"

#include <Standard_Failure.hxx>

#include <QJsonDocument>
#include <QtGlobal>

#include <cstdlib>

// The kernel keeps some of what its algorithms allocate past their use (its own caches).
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

using namespace Ovra::ReplayCodec;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

QVariantMap mapOf(const QVariantMap& map, const char* key)
{
    const QVariantMap inner = map.value(QLatin1String(key)).toMap();
    return inner.isEmpty() ? map : inner;
}

void decoders(const QVariantMap& map)
{
    Handle(Geom2d_Curve) pcurve;
    const bool p = buildPcurveFromPayload(mapOf(map, "pcurve"), pcurve);
    require(p == !pcurve.IsNull());
    Handle(Geom_Curve) basis;
    const bool b = buildBasisCurveFromPayload(mapOf(map, "basisCurve"), basis);
    require(b == !basis.IsNull());
    TopoDS_Edge edge;
    const bool e = buildCurve3dFromPayload(mapOf(map, "curve3d"), edge);
    require(e == !edge.IsNull());
    Handle(Geom_Surface) surface;
    const bool s = buildSurfaceFromPayload(mapOf(map, "surface"), surface);
    require(s == !surface.IsNull());
    Handle(Geom_Surface) again;
    require(buildSurfaceFromPayload(mapOf(map, "surface"), again) == s);

    TopoDS_Edge rebuilt;
    if (!rebuildEdgeFromCurve3d(map, rebuilt))
        require(rebuilt.IsNull());
    else if (s)
        rebuildEdgeOnSurface(map, surface, rebuilt);
}

void builders(const QVariantMap& map)
{
    ReplayEdgeCache cache;
    TopoDS_Face face;
    if (!_buildTrimmedFaceFromPayload(map, face, &cache))
        require(face.IsNull());
    QVariantList faces = map.value(QStringLiteral("faces")).toList();
    if (faces.isEmpty())
        faces.append(map);
    TopoDS_Shape shape;
    if (!_buildReplayShapeFromFacePayloads(faces, 1e-7, shape))
        require(shape.IsNull());
    TopoDS_Shape compound;
    if (!buildFaceCompoundFromPayloads(faces, compound))
        require(compound.IsNull());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool silenced = (qInstallMessageHandler(quiet), true);
    (void)silenced;
    const QVariant parsed =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)))
            .toVariant();
    const QVariantMap map = parsed.toMap();
    decoders(map);
    // The face builders let some kernel failures reach their caller, which the replay commands
    // catch; so does this caller.
    try {
        builders(map);
    } catch (const Standard_Failure&) {
    }
    int loop = 0;
    QString reason;
    findSuspectLoop(map, loop, reason);
    require(loop >= -1);
    logFacePayloadDiagnostics(QStringLiteral("fuzz"), map);
    return 0;
}
