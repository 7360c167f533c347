// The replay commands that work on one face payload (define a surface, define the trim loops of
// a face, build one trimmed face), and the rules every replay build command shares: payload
// arguments, the face rebuild rule, the result name and the registration in the document.

#include "ReplayBuildRules.h"

#include "FaceFallback.h"
#include "PythonCommandManager.h"
#include "PythonCommandManagerPrivate.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRep_Builder.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Wire.hxx>

namespace ScriptingDispatch {
namespace ReplayRules {

// Empty map when the key is absent or its value does not convert to a map.
QVariantMap mapArgument(const QVariantMap& args, const QString& key) { return args.value(key).toMap(); }

QVariantList listArgument(const QVariantMap& args, const QString& key)
{
    // Qt would make a one-element list of a text; a payload list is never a text.
    const QVariant value = args.value(key);
    const int type = value.metaType().id();
    if (type == QMetaType::QString || type == QMetaType::QByteArray || !value.canConvert<QVariantList>())
        return QVariantList();
    return value.toList();
}

// Returns the first non-empty list in key order, so a list that is present but empty does not stop
// the search.
QVariantList firstListArgument(const QVariantMap& args, const std::vector<const char*>& keys)
{
    for (const char* key : keys) {
        const QVariantList list = listArgument(args, QString::fromLatin1(key));
        if (!list.isEmpty())
            return list;
    }
    return QVariantList();
}

// Zero when entityId is missing or is not an unsigned integer. resultName reads 0 as no id, so an
// explicit entityId of 0 is treated the same as none.
std::uint64_t entityId(const QVariantMap& args)
{
    bool ok = false;
    const qulonglong id = args.value(QStringLiteral("entityId")).toULongLong(&ok);
    return ok ? std::uint64_t(id) : 0;
}

bool rebuildFace(const QVariantMap& face, TopoDS_Face& out, Ovra::ReplayCodec::ReplayEdgeCache* cache)
{
    return Ovra::ReplayCodec::detail::rebuildFaceWithFallback(face, out, cache);
}

// Precedence: a non-blank name (trimmed), then prefix_entityId, then the bare prefix. Example:
// prefix ReplayFace, entityId 12 and no name give ReplayFace_12.
QString resultName(const QVariantMap& args, const QString& prefix)
{
    const QString requested = args.value(QStringLiteral("name")).toString().trimmed();
    if (!requested.isEmpty())
        return requested;
    const std::uint64_t id = entityId(args);
    if (id != 0)
        return QStringLiteral("%1_%2").arg(prefix).arg(qulonglong(id));
    return prefix;
}

bool registerResult(Call& call, const TopoDS_Shape& shape, const QString& prefix, const QString& displayMode)
{
    // An empty name from addReplayShapeToDocument means the shape was not added; the call then
    // fails and the last created name is left as it was. That name is stored only when the call
    // has a manager.
    const QString added =
        addReplayShapeToDocument(call.manager, resultName(call.args, prefix), shape, prefix, displayMode);
    if (added.isEmpty())
        return false;
    if (call.manager)
        call.manager->record().m_lastCreatedShapeName = added;
    return true;
}

bool isValidShape(const TopoDS_Shape& shape)
{
    // A null shape is rejected before the analyzer runs; Standard_True makes the analyzer check
    // geometry as well as topology.
    return !shape.IsNull() && BRepCheck_Analyzer(shape, Standard_True).IsValid();
}

} // namespace ReplayRules

namespace {

using namespace ReplayRules;
namespace Codec = Ovra::ReplayCodec;

// The same text serves as the payload key of a surface and as the display mode of face results.
const QString kFaceSurface = QStringLiteral("surface");
const QString kWireframe = QStringLiteral("wireframe");

// The first element of "faces" as a map; empty when there is none or it is no map.
QVariantMap firstFacePayload(const QVariantMap& args)
{
    const QVariantList faces = listArgument(args, QStringLiteral("faces"));
    return faces.isEmpty() ? QVariantMap() : faces.front().toMap();
}

bool defineSurface(Call& call)
{
    // A top-level surface map wins; otherwise the surface of the first faces entry is used.
    QVariantMap surface = mapArgument(call.args, kFaceSurface);
    if (surface.isEmpty())
        surface = firstFacePayload(call.args).value(kFaceSurface).toMap();
    if (surface.isEmpty()) {
        qDebug() << "defineSurfaceFromPayload: missing surface payload";
        return false;
    }
    TopoDS_Face face;
    if (!Codec::buildFaceFromSurfacePayload(surface, face) || face.IsNull()) {
        qDebug() << "defineSurfaceFromPayload: failed to create face for kind" << surface.value(QStringLiteral("kind")).toString();
        return false;
    }
    return registerResult(call, face, QStringLiteral("ReplaySurface"), kFaceSurface);
}

bool defineTrimLoops(Call& call)
{
    QVariantMap trim = mapArgument(call.args, QStringLiteral("trim"));
    QVariantMap face = mapArgument(call.args, QStringLiteral("face"));
    // Only when there is no top-level trim are both face and trim taken from the first faces
    // entry, replacing any face argument. With a top-level trim, the face argument alone supplies
    // the surface.
    if (trim.isEmpty()) {
        const QVariantList faces = listArgument(call.args, QStringLiteral("faces"));
        if (!faces.isEmpty() && faces.front().canConvert<QVariantMap>()) {
            face = faces.front().toMap();
            trim = face.value(QStringLiteral("trim")).toMap();
        }
    }
    const QVariantMap surfacePayload = face.value(kFaceSurface).toMap();
    const QVariantList loops = trim.value(QStringLiteral("loops")).toList();
    if (loops.isEmpty()) {
        qDebug() << "defineTrimLoopsFromPayload: missing loops payload";
        return false;
    }
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    Handle(Geom_Surface) surface;
    // When the surface payload is missing or does not build, every loop is built without a
    // surface.
    const bool onSurface = Codec::buildSurfaceFromPayload(surfacePayload, surface) && !surface.IsNull();
    int wires = 0;
    for (const QVariant& entry : loops) {
        const QVariantMap loop = entry.toMap();
        TopoDS_Wire wire;
        bool built = false;
        // Each loop first tries the surface-bound builder and then the free one; a loop that
        // neither can build is skipped. Example: three loops, one failing both ways, give a
        // compound of two wires.
        if (onSurface)
            built = Codec::_buildWireFromTrimLoopOnSurface(loop, surface, wire) && !wire.IsNull();
        if (!built)
            built = Codec::_buildWireFromTrimLoop(loop, wire) && !wire.IsNull();
        if (!built)
            continue;
        builder.Add(compound, wire);
        ++wires;
    }
    // So a non-empty loops list whose loops all fail still gives false.
    if (wires == 0) {
        qDebug() << "defineTrimLoopsFromPayload: no valid trim wires";
        return false;
    }
    return registerResult(call, compound, QStringLiteral("ReplayTrim"), kWireframe);
}

bool buildTrimmedFace(Call& call)
{
    QVariantMap payload = mapArgument(call.args, QStringLiteral("face"));
    if (payload.isEmpty())
        payload = firstFacePayload(call.args);
    // The surface key is checked here only to fail early with a clear message; the rebuild itself
    // is given the whole face payload.
    const QVariantMap surface = payload.value(kFaceSurface).toMap();
    if (surface.isEmpty()) {
        qDebug() << "buildTrimmedFaceFromPayload: missing face/surface payload";
        return false;
    }
    TopoDS_Face face;
    if (!rebuildFace(payload, face)) {
        qDebug() << "buildTrimmedFaceFromPayload: failed to create face for kind" << surface.value(QStringLiteral("kind")).toString();
        return false;
    }
    return registerResult(call, face, QStringLiteral("ReplayFace"), kFaceSurface);
}

} // namespace

void addReplayFaceBlocks(Tables& tables)
{
    // Each command takes a long name ending in FROMPAYLOAD and a short one, both bound to the same
    // function.
    for (const char* name : {"DEFINESURFACEFROMPAYLOAD", "DEFINESURFACE"})
        tables.aliases.insert({QString::fromLatin1(name), defineSurface});
    for (const char* name : {"DEFINETRIMLOOPSFROMPAYLOAD", "DEFINETRIMLOOPS"})
        tables.aliases.insert({QString::fromLatin1(name), defineTrimLoops});
    for (const char* name : {"BUILDTRIMMEDFACEFROMPAYLOAD", "BUILDTRIMMEDFACE"})
        tables.aliases.insert({QString::fromLatin1(name), buildTrimmedFace});
}

} // namespace ScriptingDispatch
