// The STEP replay acceptance run: can the replay road rebuild a STEP file's solid so that the
// rebuilt solid stands for the one the file holds? One file or a batch; every answer is a map
// whose "failureReason" says where a run stopped, with the diagnostics of how far it came.

#include "PythonCommandManager.h"

#include "CStepFileReader.h"
#include "PythonCommandManagerPrivate.h"
#include "ReplayCodec.h"
#include "ScriptingResultMaps.h"
#include "ShapeEquivalenceAnalyzer.h"
#include "ShapeLabelSnapshot.h"
#include "StepReplayIR.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>

#include <cstdio>
#include <string>

using namespace Ovra::ReplayCodec;

namespace {

// Key under which every stopped run, and a run whose shapes do not match, records where it ended.
const QString kFailureReason = QStringLiteral("failureReason");

// The trace switch and the STEP path, kept as local 8-bit bytes so each stage line can print them
// without converting again.
struct AcceptanceTrace
{
    bool on = false;
    QByteArray file;
};

// Tracing is on only when OVRA_STEP_ACCEPTANCE_TRACE parses as an integer above zero; a value that
// is unset, not a number, or 0 leaves it off.
AcceptanceTrace readTraceSwitch(const QString& path)
{
    AcceptanceTrace trace;
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("OVRA_STEP_ACCEPTANCE_TRACE", &ok);
    trace.on = ok && value > 0;
    trace.file = path.toLocal8Bit();
    return trace;
}

// Each line is flushed at once, so the last stage printed has already reached stderr before the
// next stage starts.
void logAcceptanceStage(const AcceptanceTrace& trace, const char* stage)
{
    if (!trace.on)
        return;
    std::fprintf(stderr, "[StepReplayAcceptance] stage=%s file=%s\n", stage, trace.file.constData());
    std::fflush(stderr);
}

// The one imported shape that the file stands for: the only entry of the shape list, else the
// only entry of the name map; false when neither holds exactly one shape.
bool pickImportedSourceShape(CStepFileReader& reader, QString& name, TopoDS_Shape& shape)
{
    name.clear();
    shape.Nullify();
    // The shape list is tried first: one non-null entry wins even if the name map holds something
    // else.
    const std::vector<StepShapeData>& list = reader.GetImportShapeDataList();
    if (list.size() == 1 && !list.front().shape.IsNull()) {
        name = QString::fromStdString(list.front().name);
        shape = list.front().shape;
        return true;
    }
    // Used only when the list does not give a single non-null shape; e.g. a list of two entries
    // and a map of one entry yields the map's entry, while two entries in each give false.
    const std::map<std::string, TopoDS_Shape> byName = reader.GetImportShapesMap();
    if (byName.size() == 1 && !byName.begin()->second.IsNull()) {
        name = QString::fromStdString(byName.begin()->first);
        shape = byName.begin()->second;
        return true;
    }
    return false;
}

// A parse error or a top level that is not an object gives an empty map. The caller then finds no
// "shells" and stops with "empty_solid_payload".
QVariantMap parsePayload(const std::string& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QVariantMap();
    return document.object().toVariantMap();
}

// A null wire counts as not closed, so the open and closed counts below never include a wire that
// was not built.
bool wireIsClosed(const TopoDS_Wire& wire) { return !wire.IsNull() && BRep_Tool::IsClosed(wire); }

// Where the first face that does not rebuild goes wrong: its payload's shape and what each of
// its loops gives on its own, off the surface and on it.
void addFailedFaceDiagnostics(const QVariantMap& face, QVariantMap& result)
{
    const QVariantMap surface = face.value(QStringLiteral("surface")).toMap();
    const QVariantList loops = face.value(QStringLiteral("trim")).toMap().value(QStringLiteral("loops")).toList();
    int coedgeCount = 0;
    int seamCount = 0;
    int secondaryCount = 0;
    QStringList coedgeKinds;
    QStringList pcurveKinds;
    for (const QVariant& loop : loops) {
        for (const QVariant& item : loop.toMap().value(QStringLiteral("coedges")).toList()) {
            const QVariantMap coedge = item.toMap();
            ++coedgeCount;
            // Kinds are appended even when empty, so the joined lists keep one slot per coedge in
            // loop order, e.g. "line,,circle".
            coedgeKinds.append(coedge.value(QStringLiteral("curve3d")).toMap().value(QStringLiteral("kind")).toString());
            pcurveKinds.append(coedge.value(QStringLiteral("pcurve")).toMap().value(QStringLiteral("kind")).toString());
            if (coedge.value(QStringLiteral("isSeam")).toBool())
                ++seamCount;
            if (coedge.value(QStringLiteral("hasSecondaryPcurve")).toBool())
                ++secondaryCount;
        }
    }

    Handle(Geom_Surface) decoded;
    bool surfaceBuilt = false;
    // A kernel exception counts as an unbuilt surface. The on-surface builds below are then
    // skipped, so built2d and closed2d stay 0.
    try {
        surfaceBuilt = buildSurfaceFromPayload(surface, decoded) && !decoded.IsNull();
    } catch (const Standard_Failure&) {
        surfaceBuilt = false;
    }

    int built3d = 0;
    int built2d = 0;
    int closed3d = 0;
    int closed2d = 0;
    // Stays -1 when no loop is singled out.
    int suspect = -1;
    for (int index = 0; index < loops.size(); ++index) {
        const QVariantMap loop = loops.at(index).toMap();
        TopoDS_Wire wire3d;
        TopoDS_Wire wire2d;
        try {
            // Each loop is built on its own, off the surface and on it; an exception only leaves
            // that wire null, and the loop still counts toward the totals.
            if (_buildWireFromTrimLoop(loop, wire3d) && !wire3d.IsNull()) {
                ++built3d;
                if (wireIsClosed(wire3d))
                    ++closed3d;
            }
        } catch (const Standard_Failure&) {
            // A loop the kernel refuses counts as not built.
        }
        if (surfaceBuilt) {
            try {
                if (_buildWireFromTrimLoopOnSurface(loop, decoded, wire2d) && !wire2d.IsNull()) {
                    ++built2d;
                    if (wireIsClosed(wire2d))
                        ++closed2d;
                }
            } catch (const Standard_Failure&) {
            }
        }
        // The counts run over every loop, but only the first suspect loop's index is kept.
        if (suspect >= 0)
            continue;
        const bool has3d = !wire3d.IsNull();
        const bool has2d = !wire2d.IsNull();
        const bool open3d = has3d && !wireIsClosed(wire3d);
        const bool open2d = has2d && !wireIsClosed(wire2d);
        // Taken together, a loop is suspect when either wire is open or neither wire was built. A
        // closed 3-D wire with no 2-D wire, as when the surface did not build, is not suspect.
        if (open3d || (has3d && open2d) || (!has3d && open2d) || (!has3d && !has2d))
            suspect = index;
    }

    result.insert(QStringLiteral("diagnosticFailedFaceSurfaceKind"), surface.value(QStringLiteral("kind")).toString());
    result.insert(QStringLiteral("diagnosticFailedFaceLoopCount"), int(loops.size()));
    result.insert(QStringLiteral("diagnosticFailedFaceCoedgeCount"), coedgeCount);
    result.insert(QStringLiteral("diagnosticFailedFaceCoedgeKinds"), coedgeKinds.join(QLatin1Char(',')));
    result.insert(QStringLiteral("diagnosticFailedFacePcurveKinds"), pcurveKinds.join(QLatin1Char(',')));
    result.insert(QStringLiteral("diagnosticFailedFaceSeamCount"), seamCount);
    result.insert(QStringLiteral("diagnosticFailedFaceSecondaryPcurveCount"), secondaryCount);
    result.insert(QStringLiteral("diagnosticFailedFaceSurfaceBuilt"), surfaceBuilt);
    result.insert(QStringLiteral("diagnosticFailedFaceLoopsBuilt3d"), built3d);
    result.insert(QStringLiteral("diagnosticFailedFaceLoopsBuilt2d"), built2d);
    result.insert(QStringLiteral("diagnosticFailedFaceClosed3dLoops"), closed3d);
    result.insert(QStringLiteral("diagnosticFailedFaceClosed2dLoops"), closed2d);
    result.insert(QStringLiteral("diagnosticFailedFaceLoopIndex"), suspect);
}

// How the rebuilt faces sew and whether the sewn shells close into a valid solid.
void addSewingDiagnostics(const std::vector<TopoDS_Face>& faces, QVariantMap& result)
{
    TopoDS_Shape sewn;
    try {
        // The sewing tolerance of 1e-4 is far looser than the 1e-7 the rebuild itself uses.
        BRepBuilderAPI_Sewing sewing(1e-4, Standard_True, Standard_True, Standard_True, Standard_True);
        for (const TopoDS_Face& face : faces)
            sewing.Add(face);
        sewing.Perform();
        sewn = sewing.SewedShape();
    } catch (const Standard_Failure&) {
        sewn.Nullify();
    }
    // A kernel exception while sewing is reported as a null sewn shape. In that case the shell
    // counts and solid keys are left out of the result.
    result.insert(QStringLiteral("diagnosticSewedShapeNull"), sewn.IsNull());
    result.insert(QStringLiteral("diagnosticSewedHasShell"), hasShell(sewn));
    if (sewn.IsNull())
        return;

    int shells = 0;
    int closed = 0;
    int ready = 0;
    // Every shell is offered to MakeSolid whether or not it is closed. The ready count therefore
    // counts shells that yield a non-null solid, not closed shells.
    for (TopExp_Explorer it(sewn, TopAbs_SHELL); it.More(); it.Next()) {
        ++shells;
        const TopoDS_Shell shell = TopoDS::Shell(it.Current());
        if (shell.Closed())
            ++closed;
        try {
            BRepBuilderAPI_MakeSolid maker(shell);
            if (maker.IsDone() && !maker.Solid().IsNull())
                ++ready;
        } catch (const Standard_Failure&) {
        }
    }
    result.insert(QStringLiteral("diagnosticShellCount"), shells);
    result.insert(QStringLiteral("diagnosticClosedShellCount"), closed);
    result.insert(QStringLiteral("diagnosticMakeSolidReadyCount"), ready);

    // Starts as the sewn shape, so an exception in promotion leaves the solid check running on
    // what sewing produced.
    TopoDS_Shape promoted = sewn;
    try {
        tryPromoteToSolid(sewn, promoted);
    } catch (const Standard_Failure&) {
        promoted = sewn;
    }
    const bool solid = hasSolid(promoted);
    result.insert(QStringLiteral("diagnosticPromotedHasSolid"), solid);
    // The validity key exists only when a solid was found; callers must treat its absence as "no
    // solid", not as false.
    if (solid)
        result.insert(QStringLiteral("diagnosticPromotedValid"), BRepCheck_Analyzer(promoted, Standard_True).IsValid());
}

// The diagnostic rebuild of every face payload with one shared edge cache; it only describes.
void addFaceRebuildDiagnostics(const QVariantList& faces, QVariantMap& result)
{
    // One cache is handed to every face build so that faces rebuilt later in the list see what
    // earlier ones stored.
    ReplayEdgeCache cache;
    std::vector<TopoDS_Face> rebuilt;
    int failedIndex = -1;
    for (int index = 0; index < faces.size(); ++index) {
        const QVariantMap face = faces.at(index).toMap();
        TopoDS_Face out;
        bool built = false;
        try {
            // Only a reported failure falls back to the untrimmed surface face. A trimmed build
            // that reports success with a null face is not retried and counts as the failing face
            // below.
            built = _buildTrimmedFaceFromPayload(face, out, &cache);
            if (!built) {
                out.Nullify();
                built = buildFaceFromSurfacePayload(face.value(QStringLiteral("surface")).toMap(), out);
            }
        } catch (const Standard_Failure&) {
            built = false;
        }
        // The first failure ends the loop and later faces are not tried. The rebuilt count thus
        // equals the failing index, e.g. 3 when face 3 fails.
        if (!built || out.IsNull()) {
            failedIndex = index;
            break;
        }
        rebuilt.push_back(out);
    }
    if (failedIndex >= 0)
        addFailedFaceDiagnostics(faces.at(failedIndex).toMap(), result);
    result.insert(QStringLiteral("diagnosticRebuiltFaceCount"), int(rebuilt.size()));
    result.insert(QStringLiteral("diagnosticFaceBuildFailedIndex"), failedIndex);
    // Sewing is only examined once every face has rebuilt.
    if (failedIndex < 0)
        addSewingDiagnostics(rebuilt, result);
}

} // namespace

// Runs read, summary, source pick, payload parse, diagnostics, strict build, candidate lookup and
// equivalence in that order. The map starts with "accepted" false and the inputs echoed, so every
// early exit already says it failed.
QVariantMap PythonCommandManager::runStepReplayAcceptance(QString stepFilePath, QString scope, qulonglong entityId,
                                                          double relativeTolerance, double absoluteTolerance)
{
    const AcceptanceTrace trace = readTraceSwitch(stepFilePath);
    QVariantMap result;
    result.insert(QStringLiteral("accepted"), false);
    result.insert(QStringLiteral("stepFilePath"), stepFilePath);
    result.insert(QStringLiteral("scope"), scope);
    result.insert(QStringLiteral("entityId"), entityId);

    // Every exit stores its map as the last acceptance result.
    const auto finish = [this](const QVariantMap& map) {
        m_d->m_lastStepReplayAcceptance = map;
        return map;
    };
    // Captures result by reference, so keys inserted before a stop, such as readerError or the
    // counts, stay in the stored map.
    const auto fail = [&](const char* reason) {
        result.insert(kFailureReason, QString::fromLatin1(reason));
        return finish(result);
    };

    const QFileInfo file(stepFilePath);
    if (stepFilePath.trimmed().isEmpty() || !file.exists())
        return fail("step_file_not_found");
    // The scope is trimmed and lower-cased, and an empty scope means "auto". E.g. " Solid " passes
    // and "shell" fails; the two accepted scopes then take the same path.
    QString normalizedScope = scope.trimmed().toLower();
    if (normalizedScope.isEmpty())
        normalizedScope = QStringLiteral("auto");
    if (normalizedScope != QLatin1String("auto") && normalizedScope != QLatin1String("solid"))
        return fail("unsupported_scope");

    logAcceptanceStage(trace, "reader.start");
    CStepFileReader reader;
    reader.SetInputFileName(file.absoluteFilePath());
    // Both the synchronous read and its success flag must hold; the reader's last error is kept
    // for the caller.
    if (!reader.ReadSynchronously() || !reader.ReadSucceeded()) {
        result.insert(QStringLiteral("readerError"), reader.GetLastError());
        return fail("step_reader_failed");
    }

    logAcceptanceStage(trace, "reader.summary");
    const Ovra::ReplayIRSummary summary = reader.BuildReplayIRSummary();
    result.insert(QStringLiteral("solidCount"), int(summary.solids.size()));
    result.insert(QStringLiteral("shellCount"), int(summary.shells.size()));
    result.insert(QStringLiteral("faceCount"), int(summary.faces.size()));
    if (summary.solids.empty())
        return fail("no_solid_summary");
    // An id of 0 asks for the only solid. With two or more solids the run stops; with one, its id
    // replaces the echoed 0.
    if (entityId == 0) {
        if (summary.solids.size() > 1)
            return fail("ambiguous_solid_entity");
        entityId = summary.solids.front().id;
        result.insert(QStringLiteral("entityId"), entityId);
    }

    logAcceptanceStage(trace, "reader.source_shape");
    QString sourceName;
    TopoDS_Shape source;
    // The source shape comes from the reader's import lists, not from entityId. A file importing
    // more than one shape stops here even when the id is given.
    if (!pickImportedSourceShape(reader, sourceName, source) || source.IsNull())
        return fail("ambiguous_source_shape");

    logAcceptanceStage(trace, "reader.solid_payload");
    // A failed parse yields an empty map and so stops at the shell check below.
    const QVariantMap payload = parsePayload(reader.ExpandReplaySolidPayloadJson(entityId));
    const QVariantList shells = payload.value(QStringLiteral("shells")).toList();
    const QString exactBrep = payload.value(QStringLiteral("exactBrep")).toString();
    result.insert(QStringLiteral("payloadExactBrepLength"), int(exactBrep.size()));
    result.insert(QStringLiteral("payloadShellCount"), int(shells.size()));
    if (shells.isEmpty())
        return fail("empty_solid_payload");

    // The faces of all shells are flattened into one list in shell order; the strict build
    // receives them without their shell grouping.
    QVariantList faces;
    for (const QVariant& shell : shells)
        faces.append(shell.toMap().value(QStringLiteral("faces")).toList());
    result.insert(QStringLiteral("payloadFaceCount"), int(faces.size()));
    if (faces.isEmpty()) {
        // Replaces the face count taken from the summary, so this failure always reports zero
        // faces.
        result.insert(QStringLiteral("faceCount"), 0);
        return fail("insufficient_face_payloads");
    }

    // The diagnostics only add keys to the result and never stop the run or change acceptance.
    addFaceRebuildDiagnostics(faces, result);

    // Unique among the document's names, so a second run within one millisecond still finds
    // its own candidate.
    const QString candidateName = ShapeLabelSnapshots::uniqueGeneratedName(
        QStringLiteral("ReplayAcceptance_%1_%2")
            .arg(file.completeBaseName(), QString::number(QDateTime::currentMSecsSinceEpoch())));

    logAcceptanceStage(trace, "build.strict");
    QVariantMap arguments;
    arguments.insert(QStringLiteral("faces"), faces);
    // A blank "exactBrep" is left out of the arguments rather than passed empty.
    if (!exactBrep.trimmed().isEmpty())
        arguments.insert(QStringLiteral("exactBrep"), exactBrep);
    arguments.insert(QStringLiteral("name"), candidateName);
    arguments.insert(QStringLiteral("strictValidation"), true);
    arguments.insert(QStringLiteral("entityId"), entityId);
    // The command is looked up by name and its result is found afterwards only through
    // candidateName, so the name must reach the command unchanged.
    const bool built = executeCommand(QStringLiteral("BuildSolidFromReplay"), arguments);
    result.insert(QStringLiteral("buildStrictValidationAccepted"), built);
    if (!built)
        return fail("build_solid_from_replay_failed");

    logAcceptanceStage(trace, "candidate.lookup");
    const TopoDS_Shape candidate = getShapeByName(candidateName);
    if (candidate.IsNull()) {
        result.insert(QStringLiteral("candidateShapeName"), candidateName);
        return fail("candidate_shape_not_found");
    }
    bool candidateValid = false;
    try {
        // A kernel exception in the check counts as invalid. "candidateShapeHealed" is always
        // false here, so the "AfterHealing" key holds the plain check of the candidate.
        candidateValid = BRepCheck_Analyzer(candidate, Standard_True).IsValid();
    } catch (const Standard_Failure&) {
        candidateValid = false;
    }
    result.insert(QStringLiteral("candidateShapeValidAfterHealing"), candidateValid);
    result.insert(QStringLiteral("candidateShapeHealed"), false);
    const QVariantMap validity = shapeValiditySummary(candidate);
    result.insert(QStringLiteral("candidateStatusSummary"), validity.value(QStringLiteral("statusSummary")));
    result.insert(QStringLiteral("candidateOpenShellCount"), validity.value(QStringLiteral("openShellCount")));
    result.insert(QStringLiteral("candidateInvalidShellCount"), validity.value(QStringLiteral("invalidShellCount")));
    result.insert(QStringLiteral("candidateInvalidFaceCount"), validity.value(QStringLiteral("invalidFaceCount")));
    result.insert(QStringLiteral("candidateInvalidEdgeCount"), validity.value(QStringLiteral("invalidEdgeCount")));

    logAcceptanceStage(trace, "equivalence.compare");
    ShapeEquivalenceOptions options;
    options.relativeTolerance = relativeTolerance;
    options.absoluteTolerance = absoluteTolerance;
    const QVariantMap equivalence =
        shapeEquivalenceResultToVariantMap(ShapeEquivalenceAnalyzer::Compare(source, candidate, options));
    result.insert(QStringLiteral("sourceShapeName"), sourceName);
    result.insert(QStringLiteral("candidateShapeName"), candidateName);
    result.insert(QStringLiteral("equivalence"), equivalence);

    // Acceptance rests only on "equivalent"; an invalid candidate is reported above but does not
    // by itself block acceptance.
    const bool accepted = equivalence.value(QStringLiteral("equivalent")).toBool();
    result.insert(QStringLiteral("accepted"), accepted);
    if (!accepted)
        result.insert(kFailureReason, QStringLiteral("shape_equivalence_failed"));
    return finish(result);
}

// Each file runs with entityId 0, so each must hold exactly one solid. Every case also overwrites
// the single-run result, which after a batch holds the last file's map.
QVariantMap PythonCommandManager::runStepReplayAcceptanceBatch(QStringList stepFilePaths, QString scope,
                                                               double relativeTolerance, double absoluteTolerance)
{
    QVariantList cases;
    int passed = 0;
    int failed = 0;
    for (const QString& path : stepFilePaths) {
        QVariantMap single = runStepReplayAcceptance(path, scope, 0, relativeTolerance, absoluteTolerance);
        single.insert(QStringLiteral("stepFilePath"), path);
        if (single.value(QStringLiteral("accepted")).toBool())
            ++passed;
        else
            ++failed;
        cases.append(single);
    }
    QVariantMap batch;
    batch.insert(QStringLiteral("scope"), scope);
    batch.insert(QStringLiteral("totalCount"), int(stepFilePaths.size()));
    batch.insert(QStringLiteral("passedCount"), passed);
    batch.insert(QStringLiteral("failedCount"), failed);
    // An empty list is never accepted; e.g. three files with one failure give passed 2, failed 1
    // and accepted false.
    batch.insert(QStringLiteral("accepted"), !stepFilePaths.isEmpty() && failed == 0);
    batch.insert(QStringLiteral("cases"), cases);
    m_d->m_lastStepReplayAcceptanceBatch = batch;
    return batch;
}

// Returns the map stored by the most recent single run, including runs made inside a batch.
QVariantMap PythonCommandManager::getLastStepReplayAcceptance() const { return record().m_lastStepReplayAcceptance; }

QVariantMap PythonCommandManager::getLastStepReplayAcceptanceBatch() const
{
    return record().m_lastStepReplayAcceptanceBatch;
}
