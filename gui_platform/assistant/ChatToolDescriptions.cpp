// The standard description of each tool argument name, added to every schema the model sees.
#include "ChatToolSchema.h"

namespace TirvelChatSchema {

namespace {

// Builds the argument-name-to-text table from fixed entries, two small tables and a per-axis loop.
// Keys are the raw argument names as the tool rows spell them, all snake_case except edgeIndex.
// The map is returned by value. It sits in an unnamed namespace, so standardPropertyDescriptions
// is its only caller.
std::map<QString, QString> buildDescriptions()
{
    std::map<QString, QString> map;
    // Every entry goes in through emplace, either directly or through this lambda.
    // std::map::emplace leaves an existing key untouched, so if a name were added twice, the first
    // text would be kept and the later one silently dropped.
    auto add = [&map](const char* name, const QString& text) {
        map.emplace(QString::fromLatin1(name), text);
    };

    // Here name means the new result's name, not an existing shape; existing shapes are passed as
    // shape, shapes, shape_ref(s) or target_shape instead.
    add("name", QStringLiteral("Name for the new result shape that Tirvel should create."));
    add("shape", QStringLiteral("Existing shape name. Query it first with "
                                "tirvel_transform_list_shapes or tirvel_transform_get_shape when "
                                "unsure."));
    // Rows 65 (delete) and 73 (get_shape) take shape_ref as an alternative to a plain shape name,
    // both listed in toolSchema's second list.
    add("shape_ref", QStringLiteral("Stable top-level shape reference returned by "
                                    "tirvel_transform_list_shapes or tirvel_transform_get_shape."));
    add("shapes", QStringLiteral("List of existing shape names. Use exact names returned by "
                                 "Tirvel queries."));
    add("shape_refs", QStringLiteral("List of stable top-level shape references returned by Tirvel "
                                     "queries. Prefer these for delete operations."));
    // Used by the open, save-as and export rows (3, 5 and 8).
    add("file_path", QStringLiteral("Absolute or project-relative file path string."));

    // Each pair becomes one key whose text is the word plus the units suffix. For example,
    // {"distance", "Distance offset"} gives distance → "Distance offset in current document
    // units."
    const std::pair<const char*, const char*> lengths[] = {
        {"length", "Length"},           {"width", "Width"},
        {"height", "Height"},           {"radius", "Radius"},
        {"edge_length", "Edge length"}, {"distance", "Distance offset"},
        {"thickness", "Wall thickness"}, {"tolerance", "Tolerance value"},
        {"size", "Reference display size"}};
    for (const auto& [name, word] : lengths)
        add(name, QString::fromLatin1(word) + QStringLiteral(" in current document units."));

    add("radius1", QStringLiteral("First radius in current document units. For cones this is "
                                  "usually the base radius."));
    add("radius2", QStringLiteral("Second radius in current document units. For cones this is "
                                  "usually the top radius."));
    add("sweep_radius", QStringLiteral("Minor tube radius in current document units for a torus."));

    // The two arrays are read in parallel: ordinals[point] names the point whose key ends in point
    // + 1, so index 0 pairs "First" with suffix 1.
    const char* const axes[] = {"x", "y", "z"};
    const char* const ordinals[] = {"First", "Second", "Third"};
    for (const char* axis : axes) {
        // The uppercase letter used in every text for this axis, for example "x" → "X".
        const QString letter = QString::fromLatin1(axis).toUpper();
        add(axis, letter + QStringLiteral(" coordinate in current document units."));
        // Adds x1..x3, y1..y3 and z1..z3 for the line and arc rows. For axis "y" and point 1 this
        // gives key "y2" with text "Second point Y coordinate in current document units." These
        // entries use map.emplace directly because the key is built as a QString, while add takes
        // a const char*.
        for (int point = 0; point < 3; ++point)
            map.emplace(QString::fromLatin1(axis) + QString::number(point + 1),
                        QString::fromLatin1(ordinals[point]) + QStringLiteral(" point ") + letter
                            + QStringLiteral(" coordinate in current document units."));
        // The suffix "_x", "_y" or "_z" builds base_x, center_x, dir_x and normal_x and their y
        // and z forms. The dir and normal texts ask for a non-zero vector because each component
        // is a separate plain number in the schemas.
        const QString suffix = QStringLiteral("_") + QString::fromLatin1(axis);
        map.emplace(QStringLiteral("base") + suffix,
                    QStringLiteral("Base point ") + letter
                        + QStringLiteral(" coordinate in current document units."));
        map.emplace(QStringLiteral("center") + suffix,
                    QStringLiteral("Center point ") + letter
                        + QStringLiteral(" coordinate in current document units."));
        map.emplace(QStringLiteral("dir") + suffix,
                    QStringLiteral("Direction vector ") + letter
                        + QStringLiteral(" component. Use a non-zero direction vector."));
        map.emplace(QStringLiteral("normal") + suffix,
                    QStringLiteral("Plane normal vector ") + letter
                        + QStringLiteral(" component. Use a non-zero normal vector."));
        // The key is "d" plus the bare axis, giving dx, dy and dz with no underscore. One text
        // covers both the translation in the move, copy and linear-array rows and the
        // control-point move in row 121; dz gives "Translation delta in Z or local point move
        // delta Z, in current document units."
        map.emplace(QStringLiteral("d") + QString::fromLatin1(axis),
                    QStringLiteral("Translation delta in ") + letter
                        + QStringLiteral(" or local point move delta ") + letter
                        + QStringLiteral(", in current document units."));
    }

    add("angle", QStringLiteral("Angle in degrees."));
    // angle1, angle2 and angle3 share one text, used by the torus and sphere rows. The loop
    // iterates an std::initializer_list<const char*>.
    for (const char* name : {"angle1", "angle2", "angle3"})
        add(name, QStringLiteral("Angle in degrees. Use the exact primitive-specific meaning "
                                 "expected by Tirvel."));
    add("twist_angle", QStringLiteral("Twist angle in degrees along the sweep path."));
    add("sections", QStringLiteral("List of existing section/profile shape names in order."));
    add("profiles", QStringLiteral("List of existing profile shape names in loft order."));
    add("guides", QStringLiteral("Optional list of guide curve shape names."));
    // Per this text, {"x":0,"y":0,"z":1} and [0,0,1] are both valid points. The Bezier and BSpline
    // rows pass points through pointArraySchema, and control_grid uses the same point forms.
    add("points", QStringLiteral("Point list. Each point is either {x,y,z} or [x,y,z]."));
    add("control_grid", QStringLiteral("2D grid of control points. Each point is either {x,y,z} "
                                       "or [x,y,z]."));
    // Unlike points, this text names only the object form, matching row 116's
    // arraySchema(pointObjectSchema()).
    add("interior_points", QStringLiteral("Optional interior guide points as objects with x, y, z."));
    add("scale_law", QStringLiteral("Sweep scale control. Use a single number, [startScale, "
                                    "endScale], or an object with startScale/endScale."));
    add("solid", QStringLiteral("Boolean flag. True requests a solid result when the operation "
                                "supports solids."));
    add("ruled", QStringLiteral("Boolean flag. True prefers ruled/linear surface interpolation."));
    add("check_compatibility", QStringLiteral("Boolean flag. True asks Tirvel to enforce section "
                                              "compatibility checks."));
    add("strict_validation", QStringLiteral("Boolean flag. True enables stricter geometry "
                                            "validation."));
    add("retry_on_fail", QStringLiteral("Boolean flag. True allows Tirvel to retry with relaxed "
                                        "tolerances."));
    add("auto_reparameterize_on_fail",
        QStringLiteral("Boolean flag. True allows automatic surface reparameterization when the "
                       "first attempt fails."));
    add("periodic", QStringLiteral("Boolean flag. True creates a periodic/closed BSpline when "
                                   "supported."));
    add("project_curve", QStringLiteral("Boolean flag. True first projects the trimming curve onto "
                                        "the face."));
    add("at_end", QStringLiteral("Boolean flag. True extends the curve at its end, false extends "
                                 "at its start."));
    add("visible", QStringLiteral("Boolean flag for visibility state."));
    add("enabled", QStringLiteral("Boolean flag for enabled state."));
    // Integer rules like this minimum of 3 exist only in the text; the polygon rows pass
    // edge_count as the generic number schema.
    add("edge_count", QStringLiteral("Polygon edge count. Use an integer value of 3 or greater."));
    add("degree", QStringLiteral("Curve degree. Use an integer value, commonly 2 or 3."));
    add("degree_u", QStringLiteral("Surface degree in U direction. Use an integer value."));
    add("degree_v", QStringLiteral("Surface degree in V direction. Use an integer value."));
    add("parametrization", QStringLiteral("Parametrization mode integer expected by Tirvel for this "
                                          "operation."));
    add("guide_mode", QStringLiteral("Guide interpretation mode integer expected by Tirvel for "
                                     "advanced loft."));
    add("continuity", QStringLiteral("Continuity mode integer. Use the exact mode expected by "
                                     "Tirvel, commonly 0, 1, or 2."));
    add("continuity_hint", QStringLiteral("Continuity hint integer. Use the exact mode expected by "
                                          "Tirvel, commonly 0, 1, or 2."));
    // edge_index, u_index and v_index are one-based, while face_indices, edge_indices and
    // edgeIndex are zero-based, and only these texts tell them apart. Per this text, edge_index 3
    // extends V min, and both 0 and 7 fall through to U max.
    add("edge_index", QStringLiteral("One-based boundary of the face to extend: 1 = U min, 2 = U max, "
                                     "3 = V min, 4 = V max; any other value extends U max."));
    add("face_indices", QStringLiteral("List of zero-based face indices. Query them first with "
                                       "tirvel_transform_get_face_info."));
    add("edge_indices", QStringLiteral("List of zero-based edge indices of each target shape; "
                                       "omit it for every edge."));
    // This text describes the entries of edgeRadiiSchema in the modelling rows. It names r1 and r2
    // in parentheses beside radiusStart and radiusEnd, which are the six keys that schema's entry
    // object lists.
    add("edge_radii", QStringLiteral("Per-edge radii: a number is the radius of the edge at that "
                                     "zero-based position, an object names its zero-based "
                                     "edgeIndex with radius, or radiusStart and radiusEnd (r1 and "
                                     "r2) for a varying radius."));
    // edgeIndex is camelCase because it names a field inside an edge_radii entry object, not a
    // top-level tool argument.
    add("edgeIndex", QStringLiteral("Zero-based edge index on the target shape; the entry's own "
                                    "position in the list when omitted."));
    add("u_index", QStringLiteral("One-based control-point index in the U direction."));
    add("v_index", QStringLiteral("One-based control-point index in the V direction."));
    add("value", QStringLiteral("Numeric value. Use the exact range expected by the target "
                                "command."));
    add("material", QStringLiteral("Material name string accepted by Tirvel."));
    add("constraints", QStringLiteral("Constraint objects expected by this command. Preserve Tirvel "
                                      "field names exactly."));
    add("support_face1", QStringLiteral("Optional first support face name for blend continuity "
                                        "control."));
    add("support_face2", QStringLiteral("Optional second support face name for blend continuity "
                                        "control."));

    // Our own texts, in the same style, for the remaining argument names of the catalogue.
    add("target_shape", QStringLiteral("Existing result shape name to edit in place."));
    // first and second are shared so that each pair of spellings reads the same: shape_a and
    // shape_b are used by the measure rows 127 and 128, while shape1 and shape2 are used by row
    // 117.
    const QString first = QStringLiteral("First existing shape name.");
    const QString second = QStringLiteral("Second existing shape name.");
    add("shape_a", first);
    add("shape1", first);
    add("shape_b", second);
    add("shape2", second);
    add("continuity_tolerance", QStringLiteral("Tolerance value for the seam continuity check."));
    // The min_g1_ratio and min_g2_ratio gates appear in row 101, while the target_g1_ratio and
    // target_g2_ratio texts below belong to row 102.
    add("min_g1_ratio", QStringLiteral("Minimum ratio of G1-continuous seams. Use a value from 0 "
                                       "to 1."));
    add("min_g2_ratio", QStringLiteral("Minimum ratio of G2-continuous seams. Use a value from 0 "
                                       "to 1."));
    add("target_g1_ratio", QStringLiteral("Target ratio of G1-continuous seams. Use a value from 0 "
                                          "to 1."));
    add("target_g2_ratio", QStringLiteral("Target ratio of G2-continuous seams. Use a value from 0 "
                                          "to 1."));
    add("retry_tolerance_scale", QStringLiteral("Factor by which each retry scales the "
                                                "tolerance."));
    add("reparameterize_scale", QStringLiteral("Scale factor for the automatic surface "
                                               "reparameterization."));
    add("curve", QStringLiteral("Existing curve shape name."));
    add("surface", QStringLiteral("Existing surface shape name."));
    add("face", QStringLiteral("Existing face or surface shape name."));
    add("section", QStringLiteral("Existing section/profile shape name."));
    add("path", QStringLiteral("Existing path curve shape name."));
    add("rail1", QStringLiteral("Existing first rail curve shape name."));
    add("rail2", QStringLiteral("Existing second rail curve shape name."));
    add("boundary", QStringLiteral("Existing closed boundary wire shape name."));
    add("boundaries", QStringLiteral("List of existing boundary curve shape names."));
    add("max_degree", QStringLiteral("Maximum surface degree. Use an integer value."));
    add("u1", QStringLiteral("Start parameter value on the curve."));
    add("u2", QStringLiteral("End parameter value on the curve."));
    add("u_min", QStringLiteral("Lower bound of the U parameter range."));
    add("u_max", QStringLiteral("Upper bound of the U parameter range."));
    add("v_min", QStringLiteral("Lower bound of the V parameter range."));
    add("v_max", QStringLiteral("Upper bound of the V parameter range."));
    add("influence", QStringLiteral("Blend influence factor for the edge continuity."));
    add("stiffness", QStringLiteral("Stiffness factor of the patch surface."));
    return map;
}

} // namespace

// Returns a reference to one shared table held in a function-local static. It is built on the
// first call, and C++11 makes that initialisation thread-safe, so concurrent first callers all see
// one fully built map. The reference stays valid until program exit. Because the map is const,
// lookups must use find or count; operator[] is not available.
const std::map<QString, QString>& standardPropertyDescriptions()
{
    static const std::map<QString, QString> descriptions = buildDescriptions();
    return descriptions;
}

} // namespace TirvelChatSchema
