// Argument blocks of the reference plane, axis and point.

#include "ScriptingDispatch.h"

#include "ReferenceGeometryCommand.h"

#include <gp_Dir.hxx>
#include <gp_Vec.hxx>

namespace ScriptingDispatch {

namespace {

// Three argument forms are tried in order: face with offset, then three points when p1x is
// present, else base point and normal. Each form returns true whether or not a
// ReferenceGeometryCommand was obtained.
bool planeBlock(Call& call)
{
    auto* command = commandAs<ReferenceGeometryCommand>(call);
    if (call.args.contains(QStringLiteral("face")) && call.args.contains(QStringLiteral("offset"))) {
        const TopoDS_Shape face = shapeByName(text(call.args, QStringLiteral("face")));
        if (command)
            command->SetPlaneOffsetFromFace(face, number(call.args, QStringLiteral("offset"), 0.0));
        return true;
    }
    // Only p1x is tested; the other eight coordinates are read through point() whether they were
    // given or not.
    if (call.args.contains(QStringLiteral("p1x"))) {
        if (command) {
            command->SetPlaneByThreePoints(point(call.args, "p1x", "p1y", "p1z"), point(call.args, "p2x", "p2y", "p2z"),
                                           point(call.args, "p3x", "p3y", "p3z"));
        }
        return true;
    }
    // A zero normal is the kernel's construction error, reported through the exception path.
    const gp_Dir normal(number(call.args, QStringLiteral("normalX"), 0.0),
                        number(call.args, QStringLiteral("normalY"), 0.0),
                        number(call.args, QStringLiteral("normalZ"), 1.0));
    // With no normal given the plane faces +Z, and its size defaults to 200.
    if (command) {
        command->SetPlaneByPointNormal(point(call.args, "baseX", "baseY", "baseZ"), normal,
                                       number(call.args, QStringLiteral("size"), 200.0));
    }
    return true;
}

// Two points, or (without "p1x") "length" from the base along the unit direction.
bool axisBlock(Call& call)
{
    gp_Pnt first;
    gp_Pnt second;
    if (call.args.contains(QStringLiteral("p1x"))) {
        first = point(call.args, "p1x", "p1y", "p1z");
        // A missing second point falls back to (0, 0, 100).
        second = point(call.args, "p2x", "p2y", "p2z", gp_Pnt(0.0, 0.0, 100.0));
    } else {
        first = point(call.args, "baseX", "baseY", "baseZ");
        const gp_Dir dir(number(call.args, QStringLiteral("dirX"), 0.0), number(call.args, QStringLiteral("dirY"), 0.0),
                         number(call.args, QStringLiteral("dirZ"), 1.0));
        // gp_Dir normalizes, so dir (0, 0, 2) with length 50 from base (1, 1, 1) gives a second
        // point of (1, 1, 51). A zero direction throws from the gp_Dir constructor.
        second = first.Translated(gp_Vec(dir) * number(call.args, QStringLiteral("length"), 100.0));
    }
    if (auto* command = commandAs<ReferenceGeometryCommand>(call))
        command->SetAxisByTwoPoints(first, second);
    return true;
}

bool pointBlock(Call& call)
{
    if (auto* command = commandAs<ReferenceGeometryCommand>(call))
        command->SetPoint(point(call.args, "x", "y", "z"));
    return true;
}

} // namespace

void addReferenceBlocks(Tables& tables)
{
    // Keyed by the call's type name. Each of these three blocks only reads args and configures the
    // command; none registers a result itself.
    tables.blocks.insert({
        {QStringLiteral("RefPlane"), planeBlock},
        {QStringLiteral("RefAxis"), axisBlock},
        {QStringLiteral("RefPoint"), pointBlock},
    });
}

} // namespace ScriptingDispatch
