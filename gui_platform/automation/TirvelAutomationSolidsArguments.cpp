// The key rows of the solid primitive creation actions and the reading of their arguments
// (the keys their handlers read; a handler refuses a blank name and the torus's ranges itself).
#include "TirvelCreationConventions.h"
#include "TirvelCreationParameters.h"
#include "TirvelCreationRows.h"

#include "TirvelParameterReaders.h"

using namespace TirvelArgumentCheck;
using TirvelCreationRows::named;
using TirvelCreationRows::withKeys;

// Maps each of the ten action names to its numeric keys. The placed rows add x, y and z, only
// cylinder_at adds angle, and both torus rows list the three angles. The name key is not in these
// rows.
Table TirvelCreationRows::solids()
{
    return {
        {QStringLiteral("geometry.create_box"), named({"length", "width", "height"})},
        {QStringLiteral("geometry.create_box_at"), named({"x", "y", "z", "length", "width", "height"})},
        {QStringLiteral("geometry.create_cylinder"), named({"radius", "height"})},
        {QStringLiteral("geometry.create_cylinder_at"), named({"x", "y", "z", "radius", "height", "angle"})},
        {QStringLiteral("geometry.create_sphere"), named({"radius"})},
        {QStringLiteral("geometry.create_sphere_at"), named({"x", "y", "z", "radius"})},
        {QStringLiteral("geometry.create_cone"), named({"radius1", "radius2", "height"})},
        {QStringLiteral("geometry.create_cone_at"), named({"x", "y", "z", "radius1", "radius2", "height"})},
        {QStringLiteral("geometry.create_torus"), named({"radius", "sweep_radius", "angle1", "angle2", "angle3"})},
        {QStringLiteral("geometry.create_torus_at"),
         named({"x", "y", "z", "radius", "sweep_radius", "angle1", "angle2", "angle3"})},
    };
}

namespace TirvelCreation {

namespace {

// Pairs a kind's plain and placed action names. The table is searched by kind in placedActionOf
// and by action name in TirvelParameterReaders::solids.
struct SolidActions
{
    const char* plain;
    const char* placed;
    SolidKind kind;
};

const SolidActions kSolidActions[] = {
    {"geometry.create_box", "geometry.create_box_at", SolidKind::Box},
    {"geometry.create_cylinder", "geometry.create_cylinder_at", SolidKind::Cylinder},
    {"geometry.create_sphere", "geometry.create_sphere_at", SolidKind::Sphere},
    {"geometry.create_cone", "geometry.create_cone_at", SolidKind::Cone},
    {"geometry.create_torus", "geometry.create_torus_at", SolidKind::Torus},
};

// Gives an empty string for a kind absent from the table, so no non-empty action can count as
// placed.
const char* placedActionOf(SolidKind kind)
{
    for (const SolidActions& actions : kSolidActions) {
        if (actions.kind == kind)
            return actions.placed;
    }
    return "";
}

} // namespace

// Resets out first, so nothing from an earlier read survives. A blank name is the only refusal
// here; numbers are taken as read, and refusal may be null.
bool readSolidParameters(SolidKind kind, const QString& action, const QVariantMap& args, SolidParameters& out,
                         QString* refusal)
{
    out = SolidParameters();
    out.name = requiredName(args);
    if (out.name.isEmpty()) {
        if (refusal)
            *refusal = missingNameMessage();
        return false;
    }
    // Any other name reaching the handler is its plain form.
    out.placed = action == QLatin1String(placedActionOf(kind));
    // The plain form leaves x, y and z at the defaults of a fresh SolidParameters.
    if (out.placed) {
        out.x = numberArgument(args, "x");
        out.y = numberArgument(args, "y");
        out.z = numberArgument(args, "z");
    }
    switch (kind) {
    case SolidKind::Box:
        out.length = numberArgument(args, "length");
        out.width = numberArgument(args, "width");
        out.height = numberArgument(args, "height");
        break;
    case SolidKind::Cylinder:
        out.radius = numberArgument(args, "radius");
        out.height = numberArgument(args, "height");
        // The plain form always builds the full turn.
        if (out.placed)
            out.angle = numberArgument(args, "angle", 360.0);
        break;
    case SolidKind::Sphere:
        out.radius = numberArgument(args, "radius");
        break;
    case SolidKind::Cone:
        out.radius1 = numberArgument(args, "radius1");
        out.radius2 = numberArgument(args, "radius2");
        out.height = numberArgument(args, "height");
        break;
    case SolidKind::Torus:
        // Both forms read and check the angles; only the placed one builds with them.
        out.radius = numberArgument(args, "radius");
        out.sweepRadius = numberArgument(args, "sweep_radius");
        // The defaults are -180, 180 and 360, so a torus given only radius and sweep_radius still
        // gets three angles for the range check.
        out.angle1 = numberArgument(args, "angle1", -180.0);
        out.angle2 = numberArgument(args, "angle2", 180.0);
        out.angle3 = numberArgument(args, "angle3", 360.0);
        break;
    }
    return true;
}

} // namespace TirvelCreation

// A check-only reader: it runs the same read for the row whose plain or placed name matches the
// action and returns its refusal, which is empty when accepted. An action of no row also gets an
// empty string, meaning nothing to refuse.
QString TirvelParameterReaders::solids(const QString& action, const QVariantMap& args)
{
    for (const TirvelCreation::SolidActions& actions : TirvelCreation::kSolidActions) {
        if (action != QLatin1String(actions.plain) && action != QLatin1String(actions.placed))
            continue;
        TirvelCreation::SolidParameters parameters;
        QString refusal;
        TirvelCreation::readSolidParameters(actions.kind, action, args, parameters, &refusal);
        return refusal;
    }
    return QString();
}
