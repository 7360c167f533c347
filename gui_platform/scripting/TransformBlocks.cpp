// Argument blocks of the commands that move, turn, scale, cut, copy, pattern or mirror whole
// shapes. Angles arrive in degrees and reach the commands in radians.

#include "ScriptingDispatch.h"

#include "PatternCommands.h"
#include "ReplayCodec.h"
#include "SliceSplitCommands.h"
#include "TransformCommands.h"

#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

namespace ScriptingDispatch {

namespace {

// Shorthand for reading a number under a Latin-1 key, with its fallback.
double arg(const Call& call, const char* key, double fallback)
{
    return number(call.args, QString::fromLatin1(key), fallback);
}

bool rotateBlock(Call& call)
{
    std::vector<TopoDS_Shape> targets;
    // listIdiomShapes decides the targets, and a false result ends the block.
    if (!listIdiomShapes(call, targets))
        return false;
    // A zero axis is the kernel's construction error, reported through the exception path.
    const gp_Dir axis(arg(call, "axisX", 0.0), arg(call, "axisY", 0.0), arg(call, "axisZ", 1.0));
    const gp_Pnt base = point(call.args, "baseX", "baseY", "baseZ");
    // The angle arrives in degrees with a default of 0, which means no turn, and is converted
    // before it reaches the command.
    const double angle = radians(arg(call, "angleDeg", 0.0));
    if (auto* command = commandAs<RotateObjectCommand>(call)) {
        command->SetShapes(targets);
        command->SetRotation(base, axis, angle);
    }
    return true;
}

bool scaleBlock(Call& call)
{
    std::vector<TopoDS_Shape> targets;
    if (!listIdiomShapes(call, targets))
        return false;
    const gp_Pnt base = point(call.args, "baseX", "baseY", "baseZ");
    if (auto* command = commandAs<ScaleObjectCommand>(call)) {
        command->SetShapes(targets);
        // The factor defaults to 1.0 and is passed on as read.
        command->SetScale(base, arg(call, "factor", 1.0));
    }
    return true;
}

bool sliceBlock(Call& call)
{
    std::vector<TopoDS_Shape> targets;
    if (!listIdiomShapes(call, targets))
        return false;
    const gp_Pnt base = point(call.args, "baseX", "baseY", "baseZ");
    // With no direction keys the slice plane's normal is +Z.
    const gp_Vec normal(arg(call, "dirX", 0.0), arg(call, "dirY", 0.0), arg(call, "dirZ", 1.0));
    // Written as a negated comparison so that a vector with a NaN component, which makes the
    // comparison false, is refused together with near-zero ones before gp_Dir is built from it.
    if (!(normal.Magnitude() > 2.2250738585072014e-308)) {
        qDebug() << "Slice: invalid normal";
        return false;
    }
    if (auto* command = commandAs<SliceObjectCommand>(call)) {
        command->SetShapes(targets);
        command->SetSlicePlane(base, gp_Dir(normal));
    }
    return true;
}

// The direction of a circular array or a mirror plane; false for a zero vector.
bool unitDirection(const Call& call, const gp_Vec& fallback, gp_Dir& out)
{
    // Each component falls back separately to the caller's vector, so giving only dirX keeps the
    // fallback's Y and Z.
    const gp_Vec dir(arg(call, "dirX", fallback.X()), arg(call, "dirY", fallback.Y()), arg(call, "dirZ", fallback.Z()));
    if (dir.SquareMagnitude() < kMinSquaredLength)
        return false;
    out = gp_Dir(dir);
    return true;
}

bool moveBlock(Call& call)
{
    const QStringList list = names(call.args);
    std::vector<TopoDS_Shape> targets;
    // Named targets are strict: the first missing name aborts the move, while an empty list takes
    // the selection instead.
    if (!list.isEmpty()) {
        for (const QString& name : list) {
            const TopoDS_Shape shape = shapeByName(name);
            if (shape.IsNull()) {
                // Each outcome writes its own execute diagnostic for the call: a failed lookup, no
                // shapes, or the resolved count.
                Ovra::ReplayCodec::writeExecuteDiagnostic(call.name, QStringLiteral("resolve-shape-failed"), name);
                qDebug() << "Move: shape not found" << name;
                return false;
            }
            targets.push_back(shape);
        }
    } else {
        targets = selection();
    }
    if (targets.empty()) {
        Ovra::ReplayCodec::writeExecuteDiagnostic(call.name, QStringLiteral("no-shapes"), QString());
        qDebug() << "Move: no shapes";
        return false;
    }
    Ovra::ReplayCodec::writeExecuteDiagnostic(call.name, QStringLiteral("resolved-shapes"),
                                              QStringLiteral("count=%1").arg(targets.size()));
    if (auto* command = commandAs<MoveObjectCommand>(call)) {
        command->SetShapes(targets);
        command->SetOffset(arg(call, "dx", 0.0), arg(call, "dy", 0.0), arg(call, "dz", 0.0));
    }
    return true;
}

bool copyBlock(Call& call)
{
    std::vector<TopoDS_Shape> targets;
    if (!strictShapes(names(call.args), "Copy: shape not found", "Copy: no shapes", targets))
        return false;
    if (auto* command = commandAs<CopyObjectCommand>(call)) {
        command->SetShapes(targets);
        command->SetOffset(arg(call, "dx", 0.0), arg(call, "dy", 0.0), arg(call, "dz", 0.0));
    }
    return true;
}

bool arrayBlock(Call& call)
{
    std::vector<TopoDS_Shape> targets;
    if (!strictShapes(names(call.args), "Array: shape not found", "Array: no shapes", targets))
        return false;
    if (auto* command = commandAs<ArrayObjectCommand>(call)) {
        command->SetShapes(targets);
        // The defaults are one copy with zero offset.
        command->SetArrayParameters(integer(call.args, QStringLiteral("count"), 1), arg(call, "dx", 0.0),
                                    arg(call, "dy", 0.0), arg(call, "dz", 0.0));
    }
    return true;
}

bool circularArrayBlock(Call& call)
{
    std::vector<TopoDS_Shape> targets;
    if (!strictShapes(names(call.args), "CircularArray: shape not found", "CircularArray: no shapes", targets))
        return false;
    gp_Dir dir;
    // Without direction keys the array turns about +Z.
    if (!unitDirection(call, gp_Vec(0.0, 0.0, 1.0), dir)) {
        qDebug() << "CircularArray: invalid axis direction";
        return false;
    }
    // The axis passes through the base point along the checked direction.
    const gp_Ax1 axis(point(call.args, "baseX", "baseY", "baseZ"), dir);
    if (auto* command = commandAs<CircularArrayObjectCommand>(call)) {
        command->SetShapes(targets);
        command->SetArrayParameters(integer(call.args, QStringLiteral("count"), 1), axis,
                                    radians(arg(call, "angleDeg", 15.0)));
    }
    return true;
}

bool curveDrivenArrayBlock(Call& call)
{
    const std::vector<TopoDS_Shape> targets = lenientShapes(names(call.args));
    if (targets.empty()) {
        qDebug() << "CurveDrivenArray: no shapes";
        return false;
    }
    // The path curve is required by name, with no selection fallback.
    const TopoDS_Shape curve = shapeByName(text(call.args, QStringLiteral("curve")));
    if (curve.IsNull()) {
        qDebug() << "CurveDrivenArray: curve not found";
        return false;
    }
    if (auto* command = commandAs<CurveDrivenArrayCommand>(call)) {
        command->SetShapes(targets);
        command->SetPath(curve);
        // The defaults are three copies, aligned to the curve's tangent.
        command->SetCount(integer(call.args, QStringLiteral("count"), 3));
        command->SetAlignToTangent(flag(call.args, QStringLiteral("alignToTangent"), true));
    }
    return true;
}

bool fillPatternBlock(Call& call)
{
    const std::vector<TopoDS_Shape> targets = lenientShapes(names(call.args));
    if (targets.empty()) {
        qDebug() << "FillPattern: no shapes";
        return false;
    }
    // The face to fill is required by name; the defaults are 20 by 20 spacing and pattern type 0.
    const TopoDS_Shape face = shapeByName(text(call.args, QStringLiteral("face")));
    if (face.IsNull()) {
        qDebug() << "FillPattern: face not found";
        return false;
    }
    if (auto* command = commandAs<FillPatternCommand>(call)) {
        command->SetShapes(targets);
        command->SetFace(face);
        command->SetSpacing(arg(call, "spacingX", 20.0), arg(call, "spacingY", 20.0));
        command->SetPatternType(integer(call.args, QStringLiteral("patternType"), 0));
    }
    return true;
}

bool mirrorBlock(Call& call)
{
    std::vector<TopoDS_Shape> targets;
    if (!strictShapes(names(call.args), "Mirror: shape not found", "Mirror: no shapes", targets))
        return false;
    gp_Dir normal;
    // Without direction keys the mirror plane's normal is +X.
    if (!unitDirection(call, gp_Vec(1.0, 0.0, 0.0), normal)) {
        qDebug() << "Mirror: invalid normal";
        return false;
    }
    gp_Trsf mirror;
    // gp_Ax2 makes this a reflection across the plane through the base point, with the checked
    // direction as its normal.
    mirror.SetMirror(gp_Ax2(point(call.args, "baseX", "baseY", "baseZ"), normal));
    if (auto* command = commandAs<MirrorCommand>(call)) {
        command->SetShapes(targets);
        command->SetMirrorTransform(mirror);
    }
    return true;
}

} // namespace

void addTransformBlocks(Tables& tables)
{
    // Registers the ten transform blocks under the command names the scripts use.
    tables.blocks.insert({
        {QStringLiteral("Rotate"), rotateBlock},
        {QStringLiteral("Scale"), scaleBlock},
        {QStringLiteral("Slice"), sliceBlock},
        {QStringLiteral("Move"), moveBlock},
        {QStringLiteral("Copy"), copyBlock},
        {QStringLiteral("Array"), arrayBlock},
        {QStringLiteral("CircularArray"), circularArrayBlock},
        {QStringLiteral("CurveDrivenArray"), curveDrivenArrayBlock},
        {QStringLiteral("FillPattern"), fillPatternBlock},
        {QStringLiteral("Mirror"), mirrorBlock},
    });
}

} // namespace ScriptingDispatch
