// Argument blocks of the primitive edit commands. A call that names none of a command's keys
// edits nothing (the command keeps what it read from its shape); naming any of them needs the
// command's required sizes.

#include "ScriptingDispatch.h"

#include "PrimitiveEditCommands.h"
#include "TorousShapeParaCreator.h"

#include <gp_Dir.hxx>
#include <gp_Vec.hxx>

#include <initializer_list>
#include <string>

namespace ScriptingDispatch {

namespace {

// True at the first key present. The blocks use it to decide whether the call edits at all.
bool anyPresent(const Call& call, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (call.args.contains(QString::fromLatin1(key)))
            return true;
    }
    return false;
}

// False at the first missing key. This is the required-sizes check that applies once any edit key
// is named.
bool allPresent(const Call& call, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (!call.args.contains(QString::fromLatin1(key)))
            return false;
    }
    return true;
}

double numberArg(const Call& call, const char* key, double fallback)
{
    return number(call.args, QString::fromLatin1(key), fallback);
}

// The unit direction of a box, cylinder or cone edit; false (after the message) for zero.
bool editDirection(const Call& call, const char* invalidMessage, gp_Dir& out)
{
    // Missing components default to (0,0,1). Giving only dirX = 1 yields (1,0,1), normalized to
    // about (0.707, 0, 0.707). Giving only dirZ = 0 yields a zero vector and fails.
    const gp_Vec dir(numberArg(call, "dirX", 0.0), numberArg(call, "dirY", 0.0), numberArg(call, "dirZ", 1.0));
    if (dir.SquareMagnitude() < kMinSquaredLength) {
        qDebug() << invalidMessage;
        return false;
    }
    out = gp_Dir(dir);
    return true;
}

bool boxEditBlock(Call& call)
{
    // With none of these keys the block succeeds without touching the command. A base-only edit
    // counts as an edit and then needs all three sizes.
    if (!anyPresent(call, {"length", "width", "height", "dirX", "dirY", "dirZ", "baseX", "baseY", "baseZ"}))
        return true;
    if (!allPresent(call, {"length", "width", "height"})) {
        qDebug() << "[BoxEdit] length/width/height must all be provided when editing";
        return false;
    }
    gp_Dir dir;
    if (!editDirection(call, "[BoxEdit] invalid normal", dir))
        return false;
    // If commandAs yields null, nothing is set but the block still reports success.
    if (auto* command = commandAs<BoxEditCommand>(call)) {
        command->SetParameters(point(call.args, "baseX", "baseY", "baseZ"), dir, numberArg(call, "length", 0.0),
                               numberArg(call, "width", 0.0), numberArg(call, "height", 0.0));
    }
    return true;
}

bool cylinderEditBlock(Call& call)
{
    // "angle" is not in this list, so an angle alone edits nothing. When the edit does happen, a
    // missing angle defaults to 360.
    if (!anyPresent(call, {"radius", "height", "dirX", "dirY", "dirZ", "baseX", "baseY", "baseZ"}))
        return true;
    if (!allPresent(call, {"radius", "height"})) {
        qDebug() << "[CylinderEdit] radius/height must be provided when editing";
        return false;
    }
    gp_Dir dir;
    if (!editDirection(call, "[CylinderEdit] invalid normal", dir))
        return false;
    if (auto* command = commandAs<CylinderEditCommand>(call)) {
        command->SetParameters(point(call.args, "baseX", "baseY", "baseZ"), dir, numberArg(call, "radius", 0.0),
                               numberArg(call, "height", 0.0), numberArg(call, "angle", 360.0));
    }
    return true;
}

// The whole sphere by default: -90 to 90 degrees (a -180 to 180 band is no sphere one can
// move afterwards).
bool sphereEditBlock(Call& call)
{
    if (!anyPresent(call, {"radius", "centerX", "centerY", "centerZ", "angle1", "angle2", "angle3"}))
        return true;
    // Only the radius is required. A missing center coordinate takes point()'s fallback, and the
    // latitude band defaults to -90..90.
    if (!call.args.contains(QStringLiteral("radius"))) {
        qDebug() << "[SphereEdit] radius must be provided when editing";
        return false;
    }
    if (auto* command = commandAs<SphereEditCommand>(call)) {
        command->SetParameters(point(call.args, "centerX", "centerY", "centerZ"), numberArg(call, "radius", 0.0),
                               numberArg(call, "angle1", -90.0), numberArg(call, "angle2", 90.0), numberArg(call, "angle3", 360.0));
    }
    return true;
}

bool coneEditBlock(Call& call)
{
    // Unlike the cylinder, the cone counts "angle" among its edit keys, so an angle alone triggers
    // the edit and then fails for missing sizes.
    if (!anyPresent(call, {"radius1", "radius2", "height", "dirX", "dirY", "dirZ", "baseX", "baseY", "baseZ", "angle"}))
        return true;
    if (!allPresent(call, {"radius1", "radius2", "height"})) {
        qDebug() << "[ConeEdit] radius1/radius2/height must be provided when editing";
        return false;
    }
    gp_Dir dir;
    if (!editDirection(call, "[ConeEdit] invalid normal", dir))
        return false;
    if (auto* command = commandAs<ConeEditCommand>(call)) {
        command->SetParameters(point(call.args, "baseX", "baseY", "baseZ"), dir, numberArg(call, "radius1", 0.0),
                               numberArg(call, "radius2", 0.0), numberArg(call, "height", 0.0), numberArg(call, "angle", 360.0));
    }
    return true;
}

bool torusEditBlock(Call& call)
{
    if (!anyPresent(call, {"radius", "sweepRadius", "baseX", "baseY", "baseZ", "angle1", "angle2", "angle3"}))
        return true;
    if (!allPresent(call, {"radius", "sweepRadius"})) {
        qDebug() << "[TorusEdit] radius/sweepRadius must be provided when editing";
        return false;
    }
    const double radius = numberArg(call, "radius", 0.0);
    const double sweepRadius = numberArg(call, "sweepRadius", 0.0);
    // The torus angles default to a -180..180 band, not the sphere's -90..90.
    const double angle1 = numberArg(call, "angle1", -180.0);
    const double angle2 = numberArg(call, "angle2", 180.0);
    const double angle3 = numberArg(call, "angle3", 360.0);
    std::string error;
    // Validation runs before the command is looked up, so bad parameters fail the block with the
    // creator's error text and leave the command untouched.
    if (!TorousShapeParaCreator::ValidateParameters(radius, sweepRadius, angle1, angle2, angle3, &error)) {
        qDebug() << "[TorusEdit]" << QString::fromStdString(error);
        return false;
    }
    if (auto* command = commandAs<TorusEditCommand>(call))
        command->SetParameters(point(call.args, "baseX", "baseY", "baseZ"), radius, sweepRadius, angle1, angle2, angle3);
    return true;
}

} // namespace

void addEditBlocks(Tables& tables)
{
    // Each edit block is keyed by its command's name in the editBlocks table.
    tables.editBlocks.insert({
        {QStringLiteral("BoxEdit"), boxEditBlock},
        {QStringLiteral("CylinderEdit"), cylinderEditBlock},
        {QStringLiteral("SphereEdit"), sphereEditBlock},
        {QStringLiteral("ConeEdit"), coneEditBlock},
        {QStringLiteral("TorusEdit"), torusEditBlock},
    });
}

} // namespace ScriptingDispatch
