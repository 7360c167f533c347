// Catalogue rows 1 to 65: documents, primitives, reference geometry, curves, Booleans and
// shape operations.
#include "ChatToolSchema.h"

using namespace TirvelChatSchema;

namespace {

// The fillet's per-edge list as the action reads it: each entry the radius of the edge at its
// own position, or an object naming its edge and its radius (or start and end radii).
QJsonObject edgeRadiiSchema()
{
    // N is built once and reused for all six entry fields and for the bare-number alternative
    // below, so every numeric slot in edge_radii is the same number schema. QJsonObject is
    // implicitly shared in Qt, so these seven uses share one copy of the data until something
    // modifies it.
    const QJsonObject N = numberSchema();
    // One object schema covers both radius styles: edgeIndex with radius for a constant radius, or
    // radiusStart and radiusEnd for a varying one. r1 and r2 sit beside them as the names the
    // standard edge_radii text gives in parentheses. The standard edgeIndex text says the entry's
    // own list position is used when edgeIndex is omitted.
    const QJsonObject entry = objectSchema({{QStringLiteral("edgeIndex"), N},
                                            {QStringLiteral("radius"), N},
                                            {QStringLiteral("radiusStart"), N},
                                            {QStringLiteral("radiusEnd"), N},
                                            {QStringLiteral("r1"), N},
                                            {QStringLiteral("r2"), N}},
                                           {}, false);
    // Each array item may be either a bare number or an entry object, and the two can be mixed.
    // Traced with the standard texts, [2.0, {"edgeIndex": 3, "radius": 1.5}, {"radiusStart": 1,
    // "radiusEnd": 2}] gives edge 0 a radius of 2.0 and edge 3 a radius of 1.5. It gives edge 2,
    // the third entry's own zero-based position, a radius varying from 1 to 2.
    return arraySchema(oneOfSchema({N, entry}), 1);
}

} // namespace

// Appends catalogue rows 1 to 65 to run through the row writer. Each call passes the public tool
// name, the internal action id, the description the model reads and the argument schema. Keys such
// as x, base_x, dir_x, x1 and dx match names the description map generates per axis. Keys with no
// entry there include major_radius, minor_radius, second_x, angle_deg, axis_x, factor, count,
// spacing_x and pattern_type. Rows 27 and 28 share one schema; rows 33 and 34 share both schema
// and description, differing only in tool and action names.
void TirvelChatToolRows::appendModellingTools(std::vector<TirvelChatToolDefinition>& run)
{
    // The writer is declared const, so the call operator used by every row(...) below must be a
    // const member. It is constructed from run, the vector this method receives by reference. The
    // // n markers are plain comments that number the rows in call order, and
    // appendQueryAndSurfaceTools continues the count at 66.
    const ToolRowWriter row{run};
    // S is the plain string schema for every single shape name, file path and new result name;
    // lists of names use stringArraySchema instead. For example, row 56 offset takes one shape as
    // S, while row 47 move describes shapes as an array through stringArraySchema(1), even when
    // one element is enough.
    const QJsonObject S = stringSchema();
    // N serves every numeric argument, integers included: edge_count, degree, degree_u, count and
    // pattern_type all use it. Integer rules and minimums exist only in the standard texts, such
    // as edge_count's "3 or greater", so coordinates, sizes and angles also carry no range in the
    // schema.
    const QJsonObject N = numberSchema();
    // In this method B appears in exactly two rows: periodic in the BSpline row 41 and
    // align_to_tangent in the curve-driven array row 63. The query rows declare their own B for
    // their flags.
    const QJsonObject B = booleanSchema();

    // 1
    row("tirvel.get_context", "context.get",
        "Get the current Tirvel context and product metadata.",
        emptyToolSchema());
    // 2
    row("tirvel.new_document", "document.new",
        "Create a new Tirvel document.",
        toolSchema({{"name", S}}));
    // 3
    row("tirvel.open_document", "document.open",
        "Open an existing Tirvel document.",
        toolSchema({{"file_path", S}}));
    // 4
    row("tirvel.save_document", "document.save",
        "Save the current Tirvel document.",
        emptyToolSchema());
    // 5
    row("tirvel.save_document_as", "document.save_as",
        "Save the current Tirvel document to a requested file path.",
        toolSchema({{"file_path", S}}));
    // 6
    row("tirvel.get_current_document_path", "document.get_current_path",
        "Get the current Tirvel document path.",
        emptyToolSchema());
    // 7
    row("tirvel.get_supported_document_formats", "document.get_supported_formats",
        "Get the supported Tirvel document, import, and export formats.",
        emptyToolSchema());
    // 8
    row("tirvel.export_geometry", "geometry.export",
        "Export the current Tirvel geometry or selection.",
        toolSchema({{"file_path", S}}));
    // 9
    row("tirvel.create_box", "geometry.create_box",
        "Create a box primitive.",
        toolSchema({{"name", S}, {"length", N}, {"width", N}, {"height", N}}));
    // 10
    row("tirvel.create_box_at", "geometry.create_box_at",
        "Create a box primitive at a base point. x/y/z is the minimum corner, not the center point. length grows along +X, width along +Y, and height along +Z.",
        toolSchema({{"name", S}, {"x", N}, {"y", N}, {"z", N}, {"length", N}, {"width", N}, {"height", N}}));
    // 11
    row("tirvel.create_cylinder", "geometry.create_cylinder",
        "Create a cylinder primitive.",
        toolSchema({{"name", S}, {"radius", N}, {"height", N}}));
    // 12
    row("tirvel.create_cylinder_at", "geometry.create_cylinder_at",
        "Create a cylinder primitive at a base point. Use the returned bounding_box to confirm the exact placement before building dependent geometry.",
        toolSchema({{"name", S}, {"x", N}, {"y", N}, {"z", N}, {"radius", N}, {"height", N}}));
    // 13
    row("tirvel.create_sphere", "geometry.create_sphere",
        "Create a sphere primitive.",
        toolSchema({{"name", S}, {"radius", N}}));
    // 14
    row("tirvel.create_sphere_at", "geometry.create_sphere_at",
        "Create a sphere primitive at a center point.",
        toolSchema({{"name", S}, {"x", N}, {"y", N}, {"z", N}, {"radius", N}}));
    // 15
    row("tirvel.create_cone", "geometry.create_cone",
        "Create a cone primitive.",
        toolSchema({{"name", S}, {"radius1", N}, {"radius2", N}, {"height", N}}));
    // 16
    row("tirvel.create_cone_at", "geometry.create_cone_at",
        "Create a cone primitive at a base point. Use the returned bounding_box to confirm the exact placement before building dependent geometry.",
        toolSchema({{"name", S}, {"x", N}, {"y", N}, {"z", N}, {"radius1", N}, {"radius2", N}, {"height", N}}));
    // 17
    row("tirvel.create_torus", "geometry.create_torus",
        "Create a torus primitive.",
        toolSchema({{"name", S}, {"radius", N}, {"sweep_radius", N}},
             {{"angle1", N}, {"angle2", N}, {"angle3", N}}));
    // 18
    row("tirvel.create_torus_at", "geometry.create_torus_at",
        "Create a torus primitive at a center point. Use the returned bounding_box to confirm the exact placement before building dependent geometry.",
        toolSchema({{"name", S}, {"x", N}, {"y", N}, {"z", N}, {"radius", N}, {"sweep_radius", N}},
             {{"angle1", N}, {"angle2", N}, {"angle3", N}}));
    // 19
    row("tirvel.edit_box", "geometry.transform.edit_box",
        "Edit an existing box primitive by name.",
        toolSchema({{"shape", S}, {"length", N}, {"width", N}, {"height", N}},
             {{"base_x", N}, {"base_y", N}, {"base_z", N}, {"dir_x", N}, {"dir_y", N}, {"dir_z", N}}));
    // 20
    row("tirvel.edit_cylinder", "geometry.transform.edit_cylinder",
        "Edit an existing cylinder primitive by name.",
        toolSchema({{"shape", S}, {"radius", N}, {"height", N}},
             {{"base_x", N}, {"base_y", N}, {"base_z", N}, {"dir_x", N}, {"dir_y", N}, {"dir_z", N}, {"angle", N}}));
    // 21
    row("tirvel.edit_sphere", "geometry.transform.edit_sphere",
        "Edit an existing sphere primitive by name.",
        toolSchema({{"shape", S}, {"radius", N}},
             {{"center_x", N}, {"center_y", N}, {"center_z", N}, {"angle1", N}, {"angle2", N}, {"angle3", N}}));
    // 22
    row("tirvel.edit_cone", "geometry.transform.edit_cone",
        "Edit an existing cone primitive by name.",
        toolSchema({{"shape", S}, {"radius1", N}, {"radius2", N}, {"height", N}},
             {{"base_x", N}, {"base_y", N}, {"base_z", N}, {"dir_x", N}, {"dir_y", N}, {"dir_z", N}, {"angle", N}}));
    // 23
    row("tirvel.edit_torus", "geometry.transform.edit_torus",
        "Edit an existing torus primitive by name.",
        toolSchema({{"shape", S}, {"radius", N}, {"sweep_radius", N}},
             {{"base_x", N}, {"base_y", N}, {"base_z", N}, {"angle1", N}, {"angle2", N}, {"angle3", N}}));
    // 24
    row("tirvel.create_point", "geometry.create_point",
        "Create a reference point.",
        toolSchema({{"name", S}, {"x", N}, {"y", N}, {"z", N}}));
    // 25
    row("tirvel.create_axis", "geometry.create_axis",
        "Create a reference axis.",
        toolSchema({{"name", S}, {"dir_x", N}, {"dir_y", N}, {"dir_z", N}},
             {{"base_x", N}, {"base_y", N}, {"base_z", N}, {"length", N}}));
    // 26
    row("tirvel.create_plane", "geometry.create_plane",
        "Create a reference plane.",
        toolSchema({{"name", S}},
             {{"base_x", N}, {"base_y", N}, {"base_z", N}, {"normal_x", N}, {"normal_y", N}, {"normal_z", N}, {"size", N}}));
    // 27
    row("tirvel.create_line", "geometry.create_line",
        "Create a line primitive.",
        toolSchema({{"name", S}, {"x1", N}, {"y1", N}, {"z1", N}, {"x2", N}, {"y2", N}, {"z2", N}}));
    // 28
    row("tirvel.create_line_at", "geometry.create_line_at",
        "Create a line primitive from explicit endpoint coordinates.",
        toolSchema({{"name", S}, {"x1", N}, {"y1", N}, {"z1", N}, {"x2", N}, {"y2", N}, {"z2", N}}));
    // 29
    row("tirvel.create_circle", "geometry.create_circle",
        "Create a circle primitive.",
        toolSchema({{"name", S}, {"radius", N}}));
    // 30
    row("tirvel.create_circle_at", "geometry.create_circle_at",
        "Create a circle primitive at an explicit center point.",
        toolSchema({{"name", S}, {"x", N}, {"y", N}, {"z", N}, {"radius", N}}));
    // 31
    row("tirvel.create_rectangle", "geometry.create_rectangle",
        "Create a rectangle primitive.",
        toolSchema({{"name", S}, {"length", N}, {"width", N}}));
    // 32
    row("tirvel.create_rectangle_at", "geometry.create_rectangle_at",
        "Create a rectangle primitive at an explicit base point. x/y/z is the minimum corner, not the center point. length grows along +X and width along +Y.",
        toolSchema({{"name", S}, {"x", N}, {"y", N}, {"z", N}, {"length", N}, {"width", N}}));
    // 33
    row("tirvel.create_arc", "geometry.create_arc",
        "Create an arc primitive from three explicit points.",
        toolSchema({{"name", S}, {"x1", N}, {"y1", N}, {"z1", N}, {"x2", N}, {"y2", N}, {"z2", N}, {"x3", N}, {"y3", N}, {"z3", N}}));
    // 34
    row("tirvel.create_arc_at", "geometry.create_arc_at",
        "Create an arc primitive from three explicit points.",
        toolSchema({{"name", S}, {"x1", N}, {"y1", N}, {"z1", N}, {"x2", N}, {"y2", N}, {"z2", N}, {"x3", N}, {"y3", N}, {"z3", N}}));
    // 35
    row("tirvel.create_ellipse", "geometry.create_ellipse",
        "Create an ellipse primitive.",
        toolSchema({{"name", S}, {"major_radius", N}, {"minor_radius", N}}));
    // 36
    row("tirvel.create_ellipse_at", "geometry.create_ellipse_at",
        "Create an ellipse primitive at an explicit center point.",
        toolSchema({{"name", S}, {"x", N}, {"y", N}, {"z", N}, {"major_radius", N}, {"minor_radius", N}}));
    // 37
    row("tirvel.create_bezier", "geometry.create_bezier",
        "Create a Bezier curve primitive from control points.",
        toolSchema({{"name", S}, {"points", pointArraySchema(2)}}));
    // 38
    row("tirvel.create_polygon", "geometry.create_polygon",
        "Create a regular polygon primitive from base and second points.",
        toolSchema({{"name", S}, {"base_x", N}, {"base_y", N}, {"base_z", N}, {"second_x", N}, {"second_y", N}, {"second_z", N}, {"edge_count", N}}));
    // 39
    row("tirvel.create_polygon_at", "geometry.create_polygon_at",
        "Create a regular polygon primitive from explicit base and second points.",
        toolSchema({{"name", S}, {"base_x", N}, {"base_y", N}, {"base_z", N}, {"second_x", N}, {"second_y", N}, {"second_z", N}, {"edge_count", N}}));
    // 40
    row("tirvel.create_polyhedron", "geometry.create_polyhedron",
        "Create a simple polyhedron primitive.",
        toolSchema({{"name", S}},
             {{"x", N}, {"y", N}, {"z", N}, {"edge_length", N}}));
    // 41
    row("tirvel.create_bspline", "geometry.create_bspline",
        "Create a BSpline curve primitive from control points.",
        toolSchema({{"name", S}, {"points", pointArraySchema(2)}},
             {{"degree", N}, {"periodic", B}}));
    // 42
    row("tirvel.create_nurbs_surface_from_control_grid", "geometry.create_nurbs_surface_from_control_grid",
        "Create a NURBS surface from a control-point grid.",
        toolSchema({{"name", S}, {"control_grid", pointGridSchema(2, 2)}},
             {{"degree_u", N}, {"degree_v", N}}));
    // 43
    row("tirvel.boolean_unite", "geometry.boolean.unite",
        "Boolean-unite the given shapes.",
        toolSchema({{"name", S}, {"shapes", stringArraySchema(2)}}));
    // 44
    row("tirvel.boolean_subtract", "geometry.boolean.subtract",
        "Boolean-subtract the given shapes.",
        toolSchema({{"name", S}, {"shapes", stringArraySchema(2)}}));
    // 45
    row("tirvel.boolean_common", "geometry.boolean.common",
        "Boolean-intersect the given shapes.",
        toolSchema({{"name", S}, {"shapes", stringArraySchema(2)}}));
    // 46
    row("tirvel.boolean_chop", "geometry.boolean.chop",
        "Boolean-chop the given shapes.",
        toolSchema({{"name", S}, {"shapes", stringArraySchema(2)}}));
    // 47
    row("tirvel.transform_move", "geometry.transform.move",
        "Move one or more shapes by translation.",
        toolSchema({{"shapes", stringArraySchema(1)}, {"dx", N}, {"dy", N}, {"dz", N}}));
    // 48
    row("tirvel.transform_copy", "geometry.transform.copy",
        "Copy one or more shapes by translation.",
        toolSchema({{"shapes", stringArraySchema(1)}, {"dx", N}, {"dy", N}, {"dz", N}}));
    // 49
    row("tirvel.transform_extrude", "geometry.transform.extrude",
        "Extrude one or more profile shapes along a direction.",
        toolSchema({{"shapes", stringArraySchema(1)}, {"length", N}, {"dir_x", N}, {"dir_y", N}, {"dir_z", N}}));
    // 50
    row("tirvel.transform_revolve", "geometry.transform.revolve",
        "Revolve one or more profile shapes around an axis.",
        toolSchema({{"shapes", stringArraySchema(1)}, {"dir_x", N}, {"dir_y", N}, {"dir_z", N}, {"angle_deg", N}},
             {{"base_x", N}, {"base_y", N}, {"base_z", N}}));
    // 51
    row("tirvel.transform_rotate", "geometry.transform.rotate",
        "Rotate one or more shapes around an axis.",
        toolSchema({{"shapes", stringArraySchema(1)}, {"angle_deg", N}, {"axis_x", N}, {"axis_y", N}, {"axis_z", N}},
             {{"name", S}, {"base_x", N}, {"base_y", N}, {"base_z", N}}));
    // 52
    row("tirvel.transform_mirror", "geometry.transform.mirror",
        "Mirror one or more shapes across a plane.",
        toolSchema({{"shapes", stringArraySchema(1)}, {"dir_x", N}, {"dir_y", N}, {"dir_z", N}},
             {{"base_x", N}, {"base_y", N}, {"base_z", N}}));
    // 53
    row("tirvel.transform_scale", "geometry.transform.scale",
        "Scale one or more shapes around a base point.",
        toolSchema({{"shapes", stringArraySchema(1)}, {"factor", N}},
             {{"name", S}, {"base_x", N}, {"base_y", N}, {"base_z", N}}));
    // 54
    row("tirvel.transform_slice", "geometry.transform.slice",
        "Slice one or more shapes by a plane.",
        toolSchema({{"name", S}, {"shapes", stringArraySchema(1)}, {"dir_x", N}, {"dir_y", N}, {"dir_z", N}},
             {{"base_x", N}, {"base_y", N}, {"base_z", N}}));
    // 55
    row("tirvel.transform_shell", "geometry.transform.shell",
        "Create a shell result from one or more shapes.",
        toolSchema({{"name", S}, {"shapes", stringArraySchema(1)}, {"thickness", N}},
             {{"face_indices", numberArraySchema(1)}}));
    // 56
    row("tirvel.transform_offset", "geometry.transform.offset",
        "Create an offset result from one shape.",
        toolSchema({{"name", S}, {"shape", S}, {"distance", N}}));
    // 57
    row("tirvel.transform_split", "geometry.transform.split",
        "Split one or more shapes by a plane.",
        toolSchema({{"name", S}, {"shapes", stringArraySchema(1)}, {"dir_x", N}, {"dir_y", N}, {"dir_z", N}},
             {{"base_x", N}, {"base_y", N}, {"base_z", N}}));
    // 58
    row("tirvel.transform_draft", "geometry.transform.draft",
        "Apply draft to one or more shapes.",
        toolSchema({{"name", S}, {"shapes", stringArraySchema(1)}, {"angle_deg", N}, {"dir_x", N}, {"dir_y", N}, {"dir_z", N}},
             {{"base_x", N}, {"base_y", N}, {"base_z", N}}));
    // 59
    row("tirvel.transform_fillet", "geometry.transform.fillet",
        "Apply fillet to one or more shapes.",
        toolSchema({{"shapes", stringArraySchema(1)}, {"radius", N}},
             {{"edge_radii", edgeRadiiSchema()}}));
    // 60
    row("tirvel.transform_chamfer", "geometry.transform.chamfer",
        "Apply chamfer to one or more shapes.",
        toolSchema({{"shapes", stringArraySchema(1)}, {"distance", N}},
             {{"edge_indices", numberArraySchema(1)}}));
    // 61
    row("tirvel.transform_array", "geometry.transform.array",
        "Create a linear array from one or more shapes.",
        toolSchema({{"shapes", stringArraySchema(1)}, {"count", N}, {"dx", N}, {"dy", N}, {"dz", N}}));
    // 62
    row("tirvel.transform_circular_array", "geometry.transform.circular_array",
        "Create a circular array from one or more shapes. count creates that many rotated copies, while the original source shape remains in the scene.",
        toolSchema({{"shapes", stringArraySchema(1)}, {"count", N}, {"dir_x", N}, {"dir_y", N}, {"dir_z", N}, {"angle_deg", N}},
             {{"base_x", N}, {"base_y", N}, {"base_z", N}}));
    // 63
    row("tirvel.transform_curve_driven_array", "geometry.transform.curve_driven_array",
        "Create a curve-driven array from one or more shapes.",
        toolSchema({{"shapes", stringArraySchema(1)}, {"curve", S}, {"count", N}},
             {{"align_to_tangent", B}}));
    // 64
    row("tirvel.transform_fill_pattern", "geometry.transform.fill_pattern",
        "Fill a face with a patterned copy set.",
        toolSchema({{"shapes", stringArraySchema(1)}, {"face", S}},
             {{"spacing_x", N}, {"spacing_y", N}, {"pattern_type", N}}));
    // 65
    row("tirvel.transform_delete", "geometry.transform.delete",
        "Delete one or more top-level shapes. Prefer shape_refs returned by list/get queries.",
        toolSchema({},
             {{"shapes", stringArraySchema(1)}, {"shape_refs", stringArraySchema(1)}}));
}
