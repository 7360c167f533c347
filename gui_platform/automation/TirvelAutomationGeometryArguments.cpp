// The key table of the geometry actions: import, export and the creation actions (the keys
// their handlers read; a creation handler refuses a blank name and its own ranges itself).
#include "TirvelAutomationService.h"

#include <initializer_list>
#include <vector>

using namespace TirvelArgumentCheck;

namespace {

std::vector<KeyRule> named(std::initializer_list<const char*> numbers)
{
    std::vector<KeyRule> keys{string(QStringLiteral("name"))};
    for (const char* key : numbers)
        keys.push_back(number(QLatin1String(key)));
    return keys;
}

std::vector<KeyRule> withKeys(std::vector<KeyRule> keys, std::initializer_list<KeyRule> more)
{
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

} // namespace

const Table& TirvelAutomationService::geometryArgumentTable()
{
    static const Table table = {
        {QStringLiteral("geometry.import"), {string(QStringLiteral("file_path"))}},
        {QStringLiteral("geometry.export"), {string(QStringLiteral("file_path"))}},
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
        {QStringLiteral("geometry.create_plane"),
         named({"base_x", "base_y", "base_z", "normal_x", "normal_y", "normal_z", "size"})},
        {QStringLiteral("geometry.create_axis"),
         named({"base_x", "base_y", "base_z", "dir_x", "dir_y", "dir_z", "length"})},
        {QStringLiteral("geometry.create_point"), named({"x", "y", "z"})},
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
        {QStringLiteral("geometry.create_polyhedron"), named({"edge_length", "x", "y", "z"})},
        {QStringLiteral("geometry.create_bspline"),
         withKeys(named({}), {pointArray(QStringLiteral("points")), integer(QStringLiteral("degree")),
                              boolean(QStringLiteral("periodic"))})},
        {QStringLiteral("geometry.create_bezier"), withKeys(named({}), {pointArray(QStringLiteral("points"))})},
        {QStringLiteral("geometry.create_nurbs_surface_from_control_grid"),
         withKeys(named({}), {pointGrid(QStringLiteral("control_grid")), integer(QStringLiteral("degree_u")),
                              integer(QStringLiteral("degree_v"))})},
    };
    return table;
}
