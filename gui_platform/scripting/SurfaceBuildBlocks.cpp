// Argument blocks of the surface constructions: a curve projected onto a surface, a face
// extended across one boundary, a face trimmed by a curve, and a surface filled inside a
// network of boundaries. Names are trimmed and have aliases; the pairs fall back to the
// selection, the network never does.

#include "ScriptingDispatch.h"

#include "SurfaceConstraintReaders.h"
#include "SurfaceEditCommands.h"
#include "SurfaceNetworkCommand.h"

#include <gp_Dir.hxx>

#include <QVariantList>

#include <cmath>

namespace ScriptingDispatch {

namespace {

// The trimmed text under the key, else under its alias when that is empty.
QString trimmedName(const Call& call, const QString& key, const QString& alias)
{
    // The text is trimmed before the emptiness test, so a key that holds only spaces falls through
    // to the alias.
    const QString first = text(call.args, key).trimmed();
    return first.isEmpty() ? text(call.args, alias).trimmed() : first;
}

// Both shapes of a pair; either missing takes both from a selection of two or more.
bool resolvePair(const Call& call, const char* keys[4], const char* refusal, TopoDS_Shape& first, TopoDS_Shape& second)
{
    // keys holds a name and its alias for the first shape, then for the second: {"curve",
    // "curveName", "surface", "surfaceName"} reads curve or curveName, then surface or
    // surfaceName.
    first = shapeByName(trimmedName(call, QString::fromLatin1(keys[0]), QString::fromLatin1(keys[1])));
    second = shapeByName(trimmedName(call, QString::fromLatin1(keys[2]), QString::fromLatin1(keys[3])));
    // When one name resolves and the other does not, both shapes come from the selection, so a
    // successful pair is never mixed from a name and the selection.
    if (first.IsNull() || second.IsNull()) {
        const std::vector<TopoDS_Shape> selected = selection();
        // With fewer than two shapes selected, the results of the name lookups stand, and the null
        // one ends in the refusal below.
        if (selected.size() >= 2) {
            first = selected[0];
            second = selected[1];
        }
    }
    if (first.IsNull() || second.IsNull()) {
        qDebug() << refusal;
        return false;
    }
    return true;
}

bool projectCurveBlock(Call& call)
{
    const char* keys[4] = {"curve", "curveName", "surface", "surfaceName"};
    TopoDS_Shape curve;
    TopoDS_Shape surface;
    if (!resolvePair(call, keys, "ProjectCurveToSurface: need curve and surface shapes", curve, surface))
        return false;
    double x = number(call.args, QStringLiteral("dirX"), 0.0);
    double y = number(call.args, QStringLiteral("dirY"), 0.0);
    double z = number(call.args, QStringLiteral("dirZ"), 0.0);
    // A "direction" list overrides dirX, dirY and dirZ, so [0, 0, -1] sets x 0, y 0, z -1; shorter
    // lists and any text leave the separate numbers in place.
    const auto direction = call.args.constFind(QStringLiteral("direction"));
    if (direction != call.args.constEnd()) {
        const QVariant& value = direction.value();
        // A QString is ruled out first, because Qt can convert it to a list as well.
        if (value.metaType().id() != QMetaType::QString && value.canConvert<QVariantList>()) {
            const QVariantList items = value.toList();
            if (items.size() >= 3) {
                x = items.at(0).toDouble();
                y = items.at(1).toDouble();
                z = items.at(2).toDouble();
            }
        }
    }
    // When the call holds no ProjectCurveToSurfaceCommand, the inputs are still checked and the
    // block returns true without setting anything.
    if (auto* command = commandAs<ProjectCurveToSurfaceCommand>(call)) {
        command->SetCurve(curve);
        command->SetSurface(surface);
        constexpr double kNegligible = 1e-12;
        // Only a direction with some component larger than 1e-12 in size becomes a gp_Dir; (0, 0,
        // 0), the default when nothing is given, passes nullptr instead.
        if (std::abs(x) > kNegligible || std::abs(y) > kNegligible || std::abs(z) > kNegligible) {
            const gp_Dir dir(x, y, z);
            command->SetDirection(&dir);
        } else {
            command->SetDirection(nullptr);
        }
    }
    return true;
}

bool extendSurfaceBlock(Call& call)
{
    // One face is enough here, so a single selected shape is used when neither "face" nor "shape"
    // names one.
    TopoDS_Shape face = shapeByName(trimmedName(call, QStringLiteral("face"), QStringLiteral("shape")));
    if (face.IsNull()) {
        const std::vector<TopoDS_Shape> selected = selection();
        if (!selected.empty())
            face = selected.front();
    }
    if (face.IsNull()) {
        qDebug() << "ExtendSurface: need face shape";
        return false;
    }
    if (auto* command = commandAs<ExtendSurfaceCommand>(call)) {
        command->SetFace(face);
        // The defaults are distance 1.0, edgeIndex 0 and continuity 1.
        command->SetDistance(number(call.args, QStringLiteral("distance"), 1.0));
        command->SetEdgeIndex(integer(call.args, QStringLiteral("edgeIndex"), 0));
        command->SetContinuity(integer(call.args, QStringLiteral("continuity"), 1));
    }
    return true;
}

bool trimSurfaceBlock(Call& call)
{
    // The face comes from "face" or "shape", and the curve from "trimmingCurve" or "curve".
    const char* keys[4] = {"face", "shape", "trimmingCurve", "curve"};
    TopoDS_Shape face;
    TopoDS_Shape curve;
    if (!resolvePair(call, keys, "TrimSurface: need face and trimming curve", face, curve))
        return false;
    if (auto* command = commandAs<TrimSurfaceCommand>(call)) {
        command->SetFace(face);
        command->SetTrimmingCurve(curve);
        // projectCurve stays false unless the script sets it.
        command->SetProjectCurve(flag(call.args, QStringLiteral("projectCurve"), false));
    }
    return true;
}


bool surfaceNetworkBlock(Call& call)
{
    // Qt's own string-list conversion: the selection never stands in for the boundaries.
    const QStringList boundaryNames = call.args.value(QStringLiteral("boundaries")).toStringList();
    // Fewer than two names refuses the block, and so does a missing key.
    if (boundaryNames.size() < 2) {
        qDebug() << "SurfaceNetwork: need at least two boundaries";
        return false;
    }
    std::vector<TopoDS_Shape> boundaries;
    for (const QString& name : boundaryNames) {
        // Each name is trimmed; the first name that finds no shape refuses the whole network and
        // is named in the log.
        const TopoDS_Shape shape = shapeByName(name.trimmed());
        if (shape.IsNull()) {
            qDebug() << "SurfaceNetwork: boundary shape is null for" << name;
            return false;
        }
        boundaries.push_back(shape);
    }
    const QVariantList constraintList = call.args.value(QStringLiteral("constraints")).toList();
    std::vector<SurfaceNetworkBoundaryConstraint> constraints;
    // An empty list skips parsing and leaves no constraints; a non-empty list must parse
    // completely.
    if (!constraintList.isEmpty() && !parseSurfaceNetworkBoundaryConstraints(constraintList, constraints)) {
        qDebug() << "SurfaceNetwork: failed to parse constraints" << constraintList;
        return false;
    }
    if (auto* command = commandAs<SurfaceNetworkCommand>(call)) {
        // The result name is taken as given, without trimming; continityHint defaults to 1.
        command->SetResultName(text(call.args, QStringLiteral("name")));
        command->SetBoundaries(boundaries);
        command->SetContinuityHint(integer(call.args, QStringLiteral("continuityHint"), 1));
        command->SetConstraints(constraints);
    }
    return true;
}

} // namespace

void addSurfaceBuildBlocks(Tables& tables)
{
    // The four handlers are filed under the command names a script passes.
    tables.blocks.insert({
        {QStringLiteral("ProjectCurveToSurface"), projectCurveBlock},
        {QStringLiteral("ExtendSurface"), extendSurfaceBlock},
        {QStringLiteral("TrimSurface"), trimSurfaceBlock},
        {QStringLiteral("SurfaceNetwork"), surfaceNetworkBlock},
    });
}

} // namespace ScriptingDispatch
