// The replay commands that rebuild a modelling feature from the faces it left: a loft through
// section wires, a cut of one reconstructed solid by another, a prism of a section along the
// vector between face centroids, a revolution about an axis read from a face's surface, and a
// free-form patch sewn from its faces.

#include "ReplayBuildRules.h"

#include "AdvancedSurfaceOp.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>
#include <gp_Vec.hxx>

#include <exception>
#include <optional>
#include <vector>

namespace ScriptingDispatch {

namespace {

using namespace ReplayRules;
namespace Codec = Ovra::ReplayCodec;

// Key under which the revolve command finds an axis face's surface map, and the last argument
// every command here passes to registerResult along with its result.
const QString kFeatureSurface = QStringLiteral("surface");
// Argument key read by the loft, cut and free-form commands for their modelling tolerance;
// kFeatureTolerance is the default handed to number when the key is absent.
const QString kTolerance = QStringLiteral("tolerance");
constexpr double kFeatureTolerance = 1e-6;

// Every payload of the list that rebuilds, in order; the others are skipped.
std::vector<TopoDS_Face> rebuildAll(const QVariantList& payloads)
{
    std::vector<TopoDS_Face> faces;
    for (const QVariant& entry : payloads) {
        TopoDS_Face face;
        // No edge cache is passed, so each face is rebuilt on its own. A failing payload leaves no
        // gap, so the result can be shorter than the list and its positions need not match the
        // payloads' positions; an empty list, or one where nothing rebuilds, gives an empty
        // vector.
        if (rebuildFace(entry.toMap(), face))
            faces.push_back(face);
    }
    return faces;
}

// Rebuilds each section payload into a face, takes that face's wire and lofts through the wires in
// payload order, with optional guide curves, registering the result as ReplayLoft. Two count
// checks are needed: payloads that fail to rebuild and faces without a wire drop out, so three
// payloads can still leave one wire and fail at the second check.
bool rebuildLoft(Call& call)
{
    const QVariantList sections = listArgument(call.args, QStringLiteral("sections"));
    if (sections.size() < 2) {
        qDebug() << "rebuildLoftFromFaces: need at least two section faces";
        return false;
    }
    std::vector<TopoDS_Shape> wires;
    for (const TopoDS_Face& face : rebuildAll(sections)) {
        const TopoDS_Wire wire = Codec::shapeToWire(face);
        if (!wire.IsNull())
            wires.push_back(wire);
    }
    if (wires.size() < 2) {
        qDebug() << "rebuildLoftFromFaces: insufficient valid section wires";
        return false;
    }
    std::vector<TopoDS_Shape> guides;
    // Each guide payload adds only the first edge the explorer finds on its face; a face with no
    // edge adds nothing, so guides may stay empty and the loft then runs on the wires alone.
    for (const TopoDS_Face& face : rebuildAll(listArgument(call.args, QStringLiteral("guides")))) {
        TopExp_Explorer edge(face, TopAbs_EDGE);
        if (edge.More())
            guides.push_back(edge.Current());
    }
    AdvancedLoftOptions options;
    // Defaults when the arguments are absent: a solid, smooth (not ruled) loft with compatibility
    // checking on and a tolerance of 1e-6.
    options.makeSolid = flag(call.args, QStringLiteral("solid"), true);
    options.ruled = flag(call.args, QStringLiteral("ruled"), false);
    options.checkCompatibility = flag(call.args, QStringLiteral("checkCompatibility"), true);
    options.tolerance = number(call.args, kTolerance, kFeatureTolerance);
    const TopoDS_Shape loft = AdvancedSurfaceOp::BuildAdvancedLoft(wires, guides, options);
    if (loft.IsNull()) {
        qDebug() << "rebuildLoftFromFaces: loft failed";
        return false;
    }
    return registerResult(call, loft, QStringLiteral("ReplayLoft"), kFeatureSurface);
}

// The guarded modelling step of the cut, prism and revolve: a failure raised inside gives no
// shape at all, which the command reports by its result alone.
template <typename Make>
std::optional<TopoDS_Shape> guarded(Make make)
{
    // Standard_Failure is the Open CASCADE exception class; with it, std::exception and the
    // catch-all handled here, no exception from a builder leaves the command, and each one becomes
    // nullopt.
    try {
        return make();
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    } catch (...) {
    }
    return std::nullopt;
}

// Both face groups are rebuilt into shapes at the same tolerance, and each must contain a solid
// before the tool is cut from the operand. The result must still contain a solid and pass
// isValidShape before it is registered as ReplayBoolean. An empty group, a failed rebuild or a
// missing solid returns false with a log line.
bool rebuildBoolean(Call& call)
{
    const QVariantList operands = listArgument(call.args, QStringLiteral("operands"));
    const QVariantList cuts = listArgument(call.args, QStringLiteral("cuts"));
    if (operands.isEmpty() || cuts.isEmpty()) {
        qDebug() << "rebuildBooleanFromFaces: missing operand or cut faces";
        return false;
    }
    const double tolerance = number(call.args, kTolerance, kFeatureTolerance);
    TopoDS_Shape operand;
    if (!Codec::_buildReplayShapeFromFacePayloads(operands, tolerance, operand) || operand.IsNull()) {
        qDebug() << "rebuildBooleanFromFaces: failed operand reconstruction";
        return false;
    }
    if (!Codec::hasSolid(operand)) {
        qDebug() << "rebuildBooleanFromFaces: operand did not reconstruct to a valid solid";
        return false;
    }
    TopoDS_Shape tool;
    if (!Codec::_buildReplayShapeFromFacePayloads(cuts, tolerance, tool) || tool.IsNull()) {
        qDebug() << "rebuildBooleanFromFaces: failed cut reconstruction";
        return false;
    }
    if (!Codec::hasSolid(tool)) {
        qDebug() << "rebuildBooleanFromFaces: cut tool did not reconstruct to a valid solid";
        return false;
    }
    // notDone separates a builder that finished without success, which is logged, from an
    // exception inside guarded, which yields nullopt and fails at the next check without a log
    // line.
    bool notDone = false;
    const std::optional<TopoDS_Shape> cutShape = guarded([&] {
        BRepAlgoAPI_Cut cut(operand, tool);
        if (!cut.IsDone()) {
            notDone = true;
            return TopoDS_Shape();
        }
        return cut.Shape();
    });
    if (notDone) {
        qDebug() << "rebuildBooleanFromFaces: cut operation failed";
        return false;
    }
    if (!cutShape || cutShape->IsNull())
        return false;
    const TopoDS_Shape& result = *cutShape;
    if (!Codec::hasSolid(result)) {
        qDebug() << "rebuildBooleanFromFaces: result does not contain a solid";
        return false;
    }
    if (!isValidShape(result)) {
        qDebug() << "rebuildBooleanFromFaces: result solid is invalid";
        return false;
    }
    return registerResult(call, result, QStringLiteral("ReplayBoolean"), kFeatureSurface);
}

// The vector from one centroid to another, when both are known and it has a length.
bool centroidVector(const TopoDS_Shape& from, const TopoDS_Shape& to, gp_Vec& out)
{
    gp_Pnt a;
    gp_Pnt b;
    // When either centroid is unavailable or the length test fails, out is left untouched, so the
    // caller's earlier direction stands.
    if (!Codec::shapeSurfaceCentroid(from, a) || !Codec::shapeSurfaceCentroid(to, b))
        return false;
    // The vector's magnitude sets the prism's length as well as its direction: centroids at
    // (0,0,0) and (0,0,5) give a prism 5 long along +Z.
    const gp_Vec v(a, b);
    if (!(v.Magnitude() > kMinSquaredLength))
        return false;
    out = v;
    return true;
}

// A face's outer wire where it has one: a face swept or turned gives its lateral surface.
TopoDS_Shape profileOf(const TopoDS_Face& face)
{
    const TopoDS_Wire wire = Codec::shapeToWire(face);
    return wire.IsNull() ? TopoDS_Shape(face) : TopoDS_Shape(wire);
}

// Approximates the sweep as a straight prism of the first section's profile; no path is followed.
// The direction is settled in three steps, each replacing the last only when its vector is found:
// unit +Z, then first-to-last section centroid when there are two or more sections, then first
// section to first guide centroid.
bool rebuildSweep(Call& call)
{
    const QVariantList sections = listArgument(call.args, QStringLiteral("sections"));
    if (sections.isEmpty()) {
        qDebug() << "rebuildSweepFromFaces: missing section faces";
        return false;
    }
    const std::vector<TopoDS_Face> faces = rebuildAll(sections);
    if (faces.empty()) {
        qDebug() << "rebuildSweepFromFaces: no valid section faces";
        return false;
    }
    // With a single section and no usable guide, the prism is one unit long along +Z.
    gp_Vec direction(0.0, 0.0, 1.0);
    if (faces.size() >= 2)
        centroidVector(faces.front(), faces.back(), direction);
    const QVariantList guides = listArgument(call.args, QStringLiteral("guides"));
    if (!guides.isEmpty()) {
        TopoDS_Face guide;
        if (rebuildFace(guides.front().toMap(), guide))
            centroidVector(faces.front(), guide, direction);
    }
    const TopoDS_Shape profile = profileOf(faces.front());
    const std::optional<TopoDS_Shape> prism = guarded([&] {
        // The two flags ask the builder to copy the profile and to canonize the result.
        BRepPrimAPI_MakePrism make(profile, direction, Standard_True, Standard_True);
        return make.Shape();
    });
    // An exception in the builder returns false here without a log line, unlike the null shape
    // below.
    if (!prism)
        return false;
    if (prism->IsNull()) {
        qDebug() << "rebuildSweepFromFaces: prism failed";
        return false;
    }
    return registerResult(call, *prism, QStringLiteral("ReplaySweep"), kFeatureSurface);
}

// Turns the first profile face's outline about an axis and registers it as ReplayRevolve.
// profileFaces is tried before faces, and axisFaces before guides; the second key is read only
// when the first gives an empty list.
bool rebuildRevolve(Call& call)
{
    QVariantList profiles = listArgument(call.args, QStringLiteral("profileFaces"));
    if (profiles.isEmpty())
        profiles = listArgument(call.args, QStringLiteral("faces"));
    if (profiles.isEmpty()) {
        qDebug() << "rebuildRevolveFromFaces: missing profile faces";
        return false;
    }
    const std::vector<TopoDS_Face> faces = rebuildAll(profiles);
    if (faces.empty()) {
        qDebug() << "rebuildRevolveFromFaces: no valid profiles";
        return false;
    }
    // Default axis: +Z, moved to the first profile's surface centroid when that centroid can be
    // computed; a usable axis face below replaces both point and direction.
    gp_Ax1 axis(gp_Pnt(0.0, 0.0, 0.0), gp_Dir(0.0, 0.0, 1.0));
    gp_Pnt centre;
    if (Codec::shapeSurfaceCentroid(faces.front(), centre))
        axis.SetLocation(centre);
    QVariantList axisFaces = listArgument(call.args, QStringLiteral("axisFaces"));
    if (axisFaces.isEmpty())
        axisFaces = listArgument(call.args, QStringLiteral("guides"));
    if (!axisFaces.isEmpty()) {
        // Only the first axis payload is read, and only the analyticParameters of its surface map.
        // Entries 0-2 are the axis point and 3-5 its direction, so (1,2,0,0,0,3) gives an axis
        // through (1,2,0) along +Z. Fewer than six entries, or too short a direction, keep the
        // earlier axis.
        const QVariantList parameters = axisFaces.front()
                                            .toMap()
                                            .value(kFeatureSurface)
                                            .toMap()
                                            .value(QStringLiteral("analyticParameters"))
                                            .toList();
        if (parameters.size() >= 6) {
            const std::vector<double> p = Codec::variantListToDoubles(parameters);
            const gp_Vec d(p[3], p[4], p[5]);
            if (d.SquareMagnitude() > kMinSquaredLength)
                axis = gp_Ax1(gp_Pnt(p[0], p[1], p[2]), gp_Dir(d));
        }
    }
    const TopoDS_Shape profile = profileOf(faces.front());
    // angleDeg defaults to 360, a full turn; radians converts it before it reaches the builder.
    const double angle = radians(number(call.args, QStringLiteral("angleDeg"), 360.0));
    const std::optional<TopoDS_Shape> revolved = guarded([&] {
        // The last flag asks the builder to copy the profile.
        BRepPrimAPI_MakeRevol make(profile, axis, angle, Standard_True);
        return make.Shape();
    });
    if (!revolved)
        return false;
    if (revolved->IsNull()) {
        qDebug() << "rebuildRevolveFromFaces: revolve failed";
        return false;
    }
    return registerResult(call, *revolved, QStringLiteral("ReplayRevolve"), kFeatureSurface);
}

// Builds one shape from the chosen payloads through the codec at the given tolerance and registers
// it as ReplayTrimmedFreeform with no solid or validity check.
bool rebuildTrimmedFreeform(Call& call)
{
    const QVariantList trimmed = firstListArgument(call.args, {"trimmedFaces", "trimBoundaries"});
    // The trimmed lists, when present, are used instead of the surface sets rather than alongside
    // them; surfaceSets or faces are read only when neither trimmedFaces nor trimBoundaries gives
    // a list.
    const QVariantList primary = trimmed.isEmpty() ? firstListArgument(call.args, {"surfaceSets", "faces"}) : trimmed;
    if (primary.isEmpty()) {
        qDebug() << "rebuildTrimmedFreeformFromFaces: missing freeform faces";
        return false;
    }
    const double tolerance = number(call.args, kTolerance, kFeatureTolerance);
    TopoDS_Shape shape;
    if (!Codec::_buildReplayShapeFromFacePayloads(primary, tolerance, shape) || shape.IsNull()) {
        qDebug() << "rebuildTrimmedFreeformFromFaces: failed primary reconstruction";
        return false;
    }
    return registerResult(call, shape, QStringLiteral("ReplayTrimmedFreeform"), kFeatureSurface);
}

} // namespace

// Keys are upper-case command names; the trimmed free-form command is reachable under two names,
// and each of the others under one.
void addReplayFeatureBlocks(Tables& tables)
{
    tables.aliases.insert({QStringLiteral("REBUILDLOFTFROMFACES"), rebuildLoft});
    tables.aliases.insert({QStringLiteral("REBUILDBOOLEANFROMFACES"), rebuildBoolean});
    tables.aliases.insert({QStringLiteral("REBUILDSWEEPFROMFACES"), rebuildSweep});
    tables.aliases.insert({QStringLiteral("REBUILDREVOLVEFROMFACES"), rebuildRevolve});
    for (const char* name : {"REBUILDTRIMMEDFREEFORMFROMFACES", "REPLAYTRIMMEDFREEFORM"})
        tables.aliases.insert({QString::fromLatin1(name), rebuildTrimmedFreeform});
}

} // namespace ScriptingDispatch
