// The replay commands that take a whole list of face payloads: sew them into a shell, build the
// solid (from the exact B-rep text, as a recognised primitive, or by sewing along a ladder of
// tolerances), or only say whether the sewn shell or the promoted solid is valid.

#include "ReplayBuildRules.h"

#include <BRepBuilderAPI_Sewing.hxx>

#include <algorithm>
#include <vector>

namespace ScriptingDispatch {

namespace {

using namespace ReplayRules;
namespace Codec = Ovra::ReplayCodec;

const QString kFaces = QStringLiteral("faces");
const QString kSolidTolerance = QStringLiteral("tolerance");
const QString kStrict = QStringLiteral("strictValidation");
const QString kSolidSurface = QStringLiteral("surface");
constexpr double kDefaultTolerance = 0.0001;

QString line(const QString& name, const char* tail) { return name + QString::fromLatin1(tail); }

// Every payload rebuilt in order, faces sharing an edge id sharing the edge; the first that
// cannot be rebuilt ends the list with its line and its payload's diagnostics.
bool rebuildFaceList(const QVariantList& payloads, const QString& failureLine, const QString& faceLabel,
                     Codec::ReplaySewingContext& out)
{
    Codec::ReplayEdgeCache cache;
    for (const QVariant& entry : payloads) {
        const QVariantMap payload = entry.toMap();
        TopoDS_Face face;
        if (!rebuildFace(payload, face, &cache)) {
            qDebug() << qUtf8Printable(failureLine);
            Codec::logFacePayloadDiagnostics(faceLabel, payload);
            return false;
        }
        out.faces.push_back(face);
        out.records.push_back(Codec::makeFaceReplayRecord(payload, face));
    }
    return true;
}

// One sewing of the rebuilt faces with every option on; the sewing object stays for its report.
TopoDS_Shape sew(BRepBuilderAPI_Sewing& sewing, const std::vector<TopoDS_Shape>& faces)
{
    for (const TopoDS_Shape& face : faces)
        sewing.Add(face);
    sewing.Perform();
    return sewing.SewedShape();
}

bool sewFaces(Call& call)
{
    const QVariantList payloads = listArgument(call.args, kFaces);
    if (payloads.isEmpty()) {
        qDebug() << "sewFacesFromPayload: need at least one face payload";
        return false;
    }
    Codec::ReplaySewingContext rebuilt;
    if (!rebuildFaceList(payloads, QStringLiteral("sewFacesFromPayload: failed face payload"),
                         QStringLiteral("sewFacesFromPayload: face"), rebuilt))
        return false;
    const double tolerance = number(call.args, kSolidTolerance, kDefaultTolerance);
    const bool strict = flag(call.args, kStrict, false);
    BRepBuilderAPI_Sewing sewing(tolerance, Standard_True, Standard_True, Standard_True, Standard_True);
    const TopoDS_Shape sewn = sew(sewing, rebuilt.faces);
    if (sewn.IsNull()) {
        qDebug() << "sewFacesFromPayload: sewing returned null";
        return false;
    }
    Codec::logSewingDiagnostics(QStringLiteral("sewFacesFromPayload: sewing"), sewing, rebuilt.records);
    Codec::logShapeValiditySummary(QStringLiteral("sewFacesFromPayload:"), sewn);
    if (!Codec::hasShell(sewn)) {
        qDebug() << "sewFacesFromPayload: no shell reconstructed";
        return false;
    }
    if (strict && !isValidShape(sewn)) {
        qDebug() << "sewFacesFromPayload: strict validation failed";
        return false;
    }
    return registerResult(call, sewn, QStringLiteral("ReplayShell"), kSolidSurface);
}

bool registerSolid(Call& call, const TopoDS_Shape& solid)
{
    return registerResult(call, solid, QStringLiteral("ReplaySolid"), kSolidSurface);
}

// The solid stored whole in the payload; a failure here never falls back to the faces.
bool buildSolidFromExactBrep(Call& call, const QString& exact)
{
    TopoDS_Shape shape;
    if (!Codec::readExactBrepPayload(exact, shape) || shape.IsNull()) {
        qDebug() << "buildSolidFromReplay: exact B-Rep payload could not be restored";
        return false;
    }
    if (!Codec::hasSolid(shape))
        Codec::tryPromoteToSolid(shape, shape);
    if (!Codec::hasSolid(shape)) {
        qDebug() << "buildSolidFromReplay: exact B-Rep payload does not contain a solid";
        return false;
    }
    if (flag(call.args, kStrict, false) && !isValidShape(shape)) {
        qDebug() << "buildSolidFromReplay: exact B-Rep strict validation failed";
        return false;
    }
    return registerSolid(call, shape);
}

bool buildSolid(Call& call)
{
    const QString exact = text(call.args, QStringLiteral("exactBrep"));
    if (!exact.trimmed().isEmpty())
        return buildSolidFromExactBrep(call, exact);

    const QVariantList payloads = listArgument(call.args, kFaces);
    if (payloads.isEmpty()) {
        qDebug() << "buildSolidFromReplay: need at least one face payload";
        return false;
    }
    const bool strict = flag(call.args, kStrict, false);

    TopoDS_Shape primitive;
    if (Codec::buildPrimitiveSolidFromFacePayloads(payloads, primitive) && !primitive.IsNull()) {
        if (strict && !isValidShape(primitive)) {
            qDebug() << "buildSolidFromReplay: primitive strict validation failed";
            return false;
        }
        return registerSolid(call, primitive);
    }

    Codec::ReplaySewingContext rebuilt;
    if (!rebuildFaceList(payloads, QStringLiteral("buildSolidFromReplay: failed face payload"),
                         QStringLiteral("buildSolidFromReplay: face"), rebuilt))
        return false;
    const double tolerance = number(call.args, kSolidTolerance, kDefaultTolerance);

    if (rebuilt.faces.size() == 1) {
        // One face bounds a volume only when it closes on itself (a whole sphere); never sewn.
        TopoDS_Shape promoted = rebuilt.faces.front();
        Codec::tryPromoteToSolid(promoted, promoted);
        Codec::logShapeValiditySummary(QStringLiteral("buildSolidFromReplay: single-face promoted"), promoted);
        if (!Codec::hasSolid(promoted)) {
            qDebug() << "buildSolidFromReplay: single-face promotion failed";
            return false;
        }
        if (strict && !isValidShape(promoted)) {
            qDebug() << "buildSolidFromReplay: strict validation failed";
            return false;
        }
        return registerSolid(call, promoted);
    }

    rebuilt.strictValidation = strict;
    const double ladder[] = {tolerance, std::max(tolerance, 0.001), std::max(tolerance, 0.01)};
    TopoDS_Shape solid;
    bool built = false;
    for (int attempt = 0; attempt < 3 && !built; ++attempt) {
        // The tolerance of each attempt, so that a log shows how far up the ladder a model went.
        qDebug() << "buildSolidFromReplay: sewing attempt" << attempt + 1 << "tolerance" << ladder[attempt];
        built = Codec::sewReplayFacesIntoSolid(rebuilt, ladder[attempt], solid);
    }
    if (!built) {
        qDebug() << "buildSolidFromReplay: no closed valid solid could be reconstructed";
        return false;
    }
    return registerSolid(call, solid);
}

// Shell and solid validation share one body; the labels carry the name exactly as passed.
bool validateReplay(Call& call)
{
    const bool solidVariant =
        call.upperName == QLatin1String("VALIDATESOLIDREPLAY") || call.upperName == QLatin1String("VALIDATESOLID");
    const QVariantList payloads = listArgument(call.args, kFaces);
    if (payloads.isEmpty()) {
        qDebug() << qUtf8Printable(line(call.name, ": missing faces payload"));
        return false;
    }
    Codec::ReplaySewingContext rebuilt;
    if (!rebuildFaceList(payloads, line(call.name, ": failed face payload"), line(call.name, ": face"), rebuilt))
        return false;
    const double tolerance = number(call.args, kSolidTolerance, kDefaultTolerance);
    BRepBuilderAPI_Sewing sewing(tolerance, Standard_True, Standard_True, Standard_True, Standard_True);
    TopoDS_Shape shape = sew(sewing, rebuilt.faces);
    if (shape.IsNull()) {
        qDebug() << qUtf8Printable(line(call.name, ": sewing returned null"));
        return false;
    }
    Codec::logSewingDiagnostics(line(call.name, ": sewing"), sewing, rebuilt.records);
    Codec::logShapeValiditySummary(line(call.name, ":"), shape);
    if (solidVariant) {
        Codec::tryPromoteToSolid(shape, shape);
        Codec::logShapeValiditySummary(line(call.name, ": promoted"), shape);
        if (!Codec::hasSolid(shape)) {
            qDebug() << qUtf8Printable(line(call.name, ": no closed valid solid reconstructed"));
            return false;
        }
    }
    return isValidShape(shape);
}

} // namespace

void addReplaySolidBlocks(Tables& tables)
{
    tables.aliases.insert({QStringLiteral("SEWFACESFROMPAYLOAD"), sewFaces});
    for (const char* name : {"BUILDSOLIDFROMREPLAY", "BUILDSOLID"})
        tables.aliases.insert({QString::fromLatin1(name), buildSolid});
    for (const char* name : {"VALIDATESHELLREPLAY", "VALIDATESHELL", "VALIDATESOLIDREPLAY", "VALIDATESOLID"})
        tables.aliases.insert({QString::fromLatin1(name), validateReplay});
}

} // namespace ScriptingDispatch
