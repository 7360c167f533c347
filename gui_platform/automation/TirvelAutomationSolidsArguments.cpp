// The key rows of the solid primitive creation actions (the keys their handlers read; a handler
// refuses a blank name and its own ranges itself).
#include "TirvelCreationRows.h"

#include "TirvelParameterReaders.h"

using namespace TirvelArgumentCheck;
using TirvelCreationRows::named;
using TirvelCreationRows::withKeys;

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

QString TirvelParameterReaders::solids(const QString&, const QVariantMap&)
{
    return QString();
}
