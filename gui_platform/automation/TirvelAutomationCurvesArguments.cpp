// The key rows of the planar curve creation actions (the keys their handlers read; a handler
// refuses a blank name and its own ranges itself).
#include "TirvelCreationRows.h"

#include "TirvelParameterReaders.h"

using namespace TirvelArgumentCheck;
using TirvelCreationRows::named;
using TirvelCreationRows::withKeys;

Table TirvelCreationRows::curves()
{
    return {
        {QStringLiteral("geometry.create_line"), named({"x1", "y1", "z1", "x2", "y2", "z2"})},
        {QStringLiteral("geometry.create_line_at"), named({"x1", "y1", "z1", "x2", "y2", "z2"})},
        {QStringLiteral("geometry.create_circle"), named({"x", "y", "z", "radius"})},
        {QStringLiteral("geometry.create_circle_at"), named({"x", "y", "z", "radius"})},
        {QStringLiteral("geometry.create_rectangle"), named({"x", "y", "z", "length", "width"})},
        {QStringLiteral("geometry.create_rectangle_at"), named({"x", "y", "z", "length", "width"})},
        {QStringLiteral("geometry.create_arc"), named({"x1", "y1", "z1", "x2", "y2", "z2", "x3", "y3", "z3"})},
        {QStringLiteral("geometry.create_arc_at"), named({"x1", "y1", "z1", "x2", "y2", "z2", "x3", "y3", "z3"})},
        {QStringLiteral("geometry.create_ellipse"), named({"x", "y", "z", "major_radius", "minor_radius"})},
        {QStringLiteral("geometry.create_ellipse_at"), named({"x", "y", "z", "major_radius", "minor_radius"})},
        {QStringLiteral("geometry.create_polygon"),
         withKeys(named({"base_x", "base_y", "base_z", "second_x", "second_y", "second_z"}),
                  {integer(QStringLiteral("edge_count"))})},
        {QStringLiteral("geometry.create_polygon_at"),
         withKeys(named({"base_x", "base_y", "base_z", "second_x", "second_y", "second_z"}),
                  {integer(QStringLiteral("edge_count"))})},
    };
}

QString TirvelParameterReaders::curves(const QString&, const QVariantMap&)
{
    return QString();
}
