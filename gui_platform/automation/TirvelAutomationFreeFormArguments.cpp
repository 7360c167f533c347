// The key rows of the reference and free-form creation actions (the keys their handlers read; a handler
// refuses a blank name and its own ranges itself).
#include "TirvelCreationRows.h"

#include "TirvelParameterReaders.h"

using namespace TirvelArgumentCheck;
using TirvelCreationRows::named;
using TirvelCreationRows::withKeys;

Table TirvelCreationRows::freeForm()
{
    return {
        {QStringLiteral("geometry.create_plane"),
         named({"base_x", "base_y", "base_z", "normal_x", "normal_y", "normal_z", "size"})},
        {QStringLiteral("geometry.create_axis"),
         named({"base_x", "base_y", "base_z", "dir_x", "dir_y", "dir_z", "length"})},
        {QStringLiteral("geometry.create_point"), named({"x", "y", "z"})},
        {QStringLiteral("geometry.create_polyhedron"), named({"edge_length", "x", "y", "z"})},
        {QStringLiteral("geometry.create_bspline"),
         withKeys(named({}), {pointArray(QStringLiteral("points")), integer(QStringLiteral("degree")),
                              boolean(QStringLiteral("periodic"))})},
        {QStringLiteral("geometry.create_bezier"), withKeys(named({}), {pointArray(QStringLiteral("points"))})},
        {QStringLiteral("geometry.create_nurbs_surface_from_control_grid"),
         withKeys(named({}), {pointGrid(QStringLiteral("control_grid")), integer(QStringLiteral("degree_u")),
                              integer(QStringLiteral("degree_v"))})},
    };
}

QString TirvelParameterReaders::freeForm(const QString&, const QVariantMap&)
{
    return QString();
}
