// Catalogue rows 66 to 131: shape queries, display state, the assembly tree, surface healing
// and editing, sweeps and lofts, measurement and view.
#include "ChatToolSchema.h"

using namespace TirvelChatSchema;

namespace {

// A sweep's scale: one factor, a start and end factor, or an object naming them (and maybe more).
QJsonObject scaleLawSchema()
{
    // Offers three alternatives that match the three forms the standard scale_law text names. They
    // are a single factor such as 1.5, a number array such as [1.0, 0.5] for the start and end
    // factors, or {"startScale": 1.0, "endScale": 0.5}. Each call builds a fresh schema, and rows
    // 106 and 107 each call it once, so sweep and edit-sweep describe scale_law identically.
    return oneOfSchema({numberSchema(), numberArraySchema(1, 2),
                        objectSchema({{QStringLiteral("startScale"), numberSchema()},
                                      {QStringLiteral("endScale"), numberSchema()}},
                                     {}, true)});
}

} // namespace

// Appends catalogue rows 66 to 131 to run. Row 73 takes shape and shape_ref both in toolSchema's
// second list with an empty first list, as row 65 delete does. The edit rows 107 and 109 repeat
// the sweep and loft arguments but take target_shape instead of name; its text says the result is
// edited in place. Per row 78's description, it restores the snapshot that row 77's isolate
// selection captured. max_retries and smoothing have no standard text.
void TirvelChatToolRows::appendQueryAndSurfaceTools(std::vector<TirvelChatToolDefinition>& run)
{
    // Same const writer over run as in appendModellingTools. The // n markers here continue from
    // 65 and follow the call order within this method.
    const ToolRowWriter row{run};
    // S is used for single names and identifiers: shape, group_name, display_name,
    // target_assembly_id, mode, material, edge1, edge2 and the support faces. mode, in rows 96 and
    // 97, is a free string with no list of allowed values in the schema.
    const QJsonObject S = stringSchema();
    // N is used for transparency's value, the r, g and b colour components, the one-based u_index
    // and v_index, max_retries and the continuity integers. Their ranges appear only in standard
    // texts where one exists; value's text, for example, defers to the target command, and r, g
    // and b have no standard text at all.
    const QJsonObject N = numberSchema();
    // B is used for replace (74), visible (80), enabled (88), strict_validation, retry_on_fail,
    // auto_reparameterize_on_fail, at_end (104), solid, ruled, check_compatibility, smoothing
    // (111) and project_curve (119). Per the at_end text, true extends the curve's end and false
    // its start.
    const QJsonObject B = booleanSchema();

    // 66
    row("tirvel.transform_rename_shape", "geometry.transform.rename_shape",
        "Rename one top-level shape.",
        toolSchema({{"shape", S}, {"new_name", S}}));
    // 67
    row("tirvel.transform_make_group", "geometry.transform.make_group",
        "Group multiple top-level shapes.",
        toolSchema({{"shapes", stringArraySchema(1)}}));
    // 68
    row("tirvel.transform_list_groups", "geometry.transform.list_groups",
        "List current geometry groups.",
        emptyToolSchema());
    // 69
    row("tirvel.transform_get_group", "geometry.transform.get_group",
        "Get one geometry group with its member shapes.",
        toolSchema({{"group_name", S}}));
    // 70
    row("tirvel.transform_list_shapes", "geometry.transform.list_shapes",
        "List current top-level shapes with stable shape_refs.",
        emptyToolSchema());
    // 71
    row("tirvel.transform_list_visible_shapes", "geometry.transform.list_visible_shapes",
        "List current visible top-level shape names.",
        emptyToolSchema());
    // 72
    row("tirvel.transform_list_hidden_shapes", "geometry.transform.list_hidden_shapes",
        "List current hidden top-level shape names.",
        emptyToolSchema());
    // 73
    row("tirvel.transform_get_shape", "geometry.transform.get_shape",
        "Get one top-level shape with geometry, display metadata, and a stable shape_ref.",
        toolSchema({},
             {{"shape", S}, {"shape_ref", S}}));
    // 74
    row("tirvel.transform_select_shapes", "geometry.transform.select_shapes",
        "Select one or more shapes in the active document.",
        toolSchema({{"shapes", stringArraySchema(1)}},
             {{"replace", B}}));
    // 75
    row("tirvel.transform_get_selection", "geometry.transform.get_selection",
        "Get the current active selection.",
        emptyToolSchema());
    // 76
    row("tirvel.transform_clear_selection", "geometry.transform.clear_selection",
        "Clear the current active selection.",
        emptyToolSchema());
    // 77
    row("tirvel.transform_isolate_selection", "geometry.transform.isolate_selection",
        "Hide non-selected shapes and keep the current selection visible.",
        emptyToolSchema());
    // 78
    row("tirvel.transform_restore_visibility_snapshot", "geometry.transform.restore_visibility_snapshot",
        "Restore the last visibility snapshot captured by isolate selection.",
        emptyToolSchema());
    // 79
    row("tirvel.transform_get_face_info", "geometry.transform.get_face_info",
        "Get indexed face metadata for one shape.",
        toolSchema({{"shape", S}}));
    // 80
    row("tirvel.transform_set_visibility", "geometry.transform.set_visibility",
        "Set visibility for one shape.",
        toolSchema({{"shape", S}, {"visible", B}}));
    // 81
    row("tirvel.transform_get_visibility", "geometry.transform.get_visibility",
        "Get visibility for one shape.",
        toolSchema({{"shape", S}}));
    // 82
    row("tirvel.transform_set_transparency", "geometry.transform.set_transparency",
        "Set transparency for one shape.",
        toolSchema({{"shape", S}, {"value", N}}));
    // 83
    row("tirvel.transform_get_transparency", "geometry.transform.get_transparency",
        "Get transparency for one shape.",
        toolSchema({{"shape", S}}));
    // 84
    row("tirvel.transform_set_color", "geometry.transform.set_color",
        "Set display color for one shape.",
        toolSchema({{"shape", S}, {"r", N}, {"g", N}, {"b", N}}));
    // 85
    row("tirvel.transform_get_color", "geometry.transform.get_color",
        "Get display color for one shape.",
        toolSchema({{"shape", S}}));
    // 86
    row("tirvel.transform_set_material", "geometry.transform.set_material",
        "Set display material for one shape.",
        toolSchema({{"shape", S}, {"material", S}}));
    // 87
    row("tirvel.transform_get_material", "geometry.transform.get_material",
        "Get display material for one shape.",
        toolSchema({{"shape", S}}));
    // 88
    row("tirvel.transform_enable_shape", "geometry.transform.enable_shape",
        "Enable or disable one shape.",
        toolSchema({{"shape", S}, {"enabled", B}}));
    // 89
    row("tirvel.transform_get_enabled", "geometry.transform.get_enabled",
        "Get enabled state for one shape.",
        toolSchema({{"shape", S}}));
    // 90
    row("tirvel.assembly_tree_get_snapshot", "assembly_tree.get_snapshot",
        "Get the current assembly tree snapshot.",
        emptyToolSchema());
    // 91
    row("tirvel.assembly_tree_reset_from_document", "assembly_tree.reset_from_document",
        "Rebuild the assembly tree from the current document shapes.",
        emptyToolSchema());
    // 92
    row("tirvel.assembly_tree_clear_selection", "assembly_tree.clear_selection",
        "Clear the current assembly tree selection.",
        emptyToolSchema());
    // 93
    row("tirvel.assembly_tree_create_from_selection", "assembly_tree.create_from_selection",
        "Create one assembly node from the selected document shapes.",
        toolSchema({{"display_name", S}},
             {{"shapes", stringArraySchema(1)}}));
    // 94
    row("tirvel.assembly_tree_create_empty", "assembly_tree.create_empty",
        "Create one empty assembly node. When exactly one root assembly exists, new nodes are created under it.",
        toolSchema({{"display_name", S}}));
    // 95
    row("tirvel.assembly_tree_move_selection", "assembly_tree.move_selection",
        "Move the selected document shapes into one target assembly node.",
        toolSchema({{"target_assembly_id", S}},
             {{"shapes", stringArraySchema(1)}}));
    // 96
    row("tirvel.transform_set_display_mode", "geometry.transform.set_display_mode",
        "Set display mode for one shape.",
        toolSchema({{"shape", S}, {"mode", S}}));
    // 97
    row("tirvel.transform_get_display_mode", "geometry.transform.get_display_mode",
        "Get display mode for one shape.",
        toolSchema({{"shape", S}}));
    // 98
    row("tirvel.transform_get_bounding_box", "geometry.transform.get_bounding_box",
        "Get bounding box extents for one shape.",
        toolSchema({{"shape", S}}));
    // 99
    row("tirvel.transform_get_topology_info", "geometry.transform.get_topology_info",
        "Get topology counts and validity for one shape.",
        toolSchema({{"shape", S}}));
    // 100
    row("tirvel.transform_heal_surface_seams", "geometry.transform.heal_surface_seams",
        "Heal seams across multiple surface-like shapes.",
        toolSchema({{"name", S}, {"shapes", stringArraySchema(2)}},
             {{"tolerance", N}, {"strict_validation", B}, {"continuity_tolerance", N}}));
    // 101
    row("tirvel.transform_heal_surface_seams_ex", "geometry.transform.heal_surface_seams_ex",
        "Heal seams across multiple surface-like shapes with retry and continuity gates.",
        toolSchema({{"name", S}, {"shapes", stringArraySchema(2)}},
             {{"tolerance", N}, {"strict_validation", B}, {"continuity_tolerance", N}, {"min_g1_ratio", N}, {"min_g2_ratio", N}, {"retry_on_fail", B}, {"retry_tolerance_scale", N}, {"max_retries", N}, {"auto_reparameterize_on_fail", B}, {"reparameterize_scale", N}}));
    // 102
    row("tirvel.transform_auto_heal_surface_workflow", "geometry.transform.auto_heal_surface_workflow",
        "Run the full auto-heal workflow for multiple surface-like shapes.",
        toolSchema({{"name", S}, {"shapes", stringArraySchema(2)}},
             {{"tolerance", N}, {"strict_validation", B}, {"continuity_tolerance", N}, {"target_g1_ratio", N}, {"target_g2_ratio", N}, {"retry_on_fail", B}, {"retry_tolerance_scale", N}, {"max_retries", N}, {"auto_reparameterize_on_fail", B}, {"reparameterize_scale", N}}));
    // 103
    row("tirvel.transform_offset_curve", "geometry.transform.offset_curve",
        "Create an offset result from one curve.",
        toolSchema({{"name", S}, {"curve", S}, {"distance", N}}));
    // 104
    row("tirvel.transform_extend_curve", "geometry.transform.extend_curve",
        "Extend one curve at the start or end.",
        toolSchema({{"name", S}, {"curve", S}, {"distance", N}},
             {{"at_end", B}}));
    // 105
    row("tirvel.transform_trim_curve", "geometry.transform.trim_curve",
        "Trim one curve between two parameter values.",
        toolSchema({{"name", S}, {"curve", S}, {"u1", N}, {"u2", N}}));
    // 106
    row("tirvel_transform_sweep", "geometry.transform.sweep",
        "Sweep one section along one path.",
        toolSchema({{"name", S}, {"section", S}, {"path", S}},
             {{"twist_angle", N}, {"scale_law", scaleLawSchema()}}));
    // 107
    row("tirvel_edit_sweep", "geometry.transform.edit_sweep",
        "Edit an existing sweep result in place.",
        toolSchema({{"target_shape", S}, {"section", S}, {"path", S}},
             {{"twist_angle", N}, {"scale_law", scaleLawSchema()}}));
    // 108
    row("tirvel_transform_loft", "geometry.transform.loft",
        "Loft across multiple sections.",
        toolSchema({{"name", S}, {"sections", stringArraySchema(2)}},
             {{"solid", B}, {"ruled", B}, {"check_compatibility", B}}));
    // 109
    row("tirvel_edit_loft", "geometry.transform.edit_loft",
        "Edit an existing loft result in place.",
        toolSchema({{"target_shape", S}, {"sections", stringArraySchema(2)}},
             {{"solid", B}, {"ruled", B}, {"check_compatibility", B}}));
    // 110
    row("tirvel_transform_sweep2", "geometry.transform.sweep2",
        "Sweep across two rails with multiple sections.",
        toolSchema({{"name", S}, {"rail1", S}, {"rail2", S}, {"sections", stringArraySchema(2)}},
             {{"continuity", N}}));
    // 111
    row("tirvel_transform_advanced_loft", "geometry.transform.advanced_loft",
        "Build an advanced loft from profiles and optional guides.",
        toolSchema({{"name", S}, {"profiles", stringArraySchema(2)}},
             {{"guides", stringArraySchema()}, {"solid", B}, {"ruled", B}, {"tolerance", N}, {"check_compatibility", B}, {"smoothing", B}, {"continuity", N}, {"max_degree", N}, {"parametrization", N}, {"guide_mode", N}}));
    // 112
    row("tirvel_transform_project_curve_to_surface", "geometry.transform.project_curve_to_surface",
        "Project a curve onto a surface using an optional direction.",
        toolSchema({{"name", S}, {"curve", S}, {"surface", S}},
             {{"dir_x", N}, {"dir_y", N}, {"dir_z", N}}));
    // 113
    row("tirvel_transform_extend_surface", "geometry.transform.extend_surface",
        "Extend a surface or face with distance and continuity controls.",
        toolSchema({{"name", S}, {"face", S}, {"distance", N}},
             {{"edge_index", N}, {"continuity", N}}));
    // 114
    row("tirvel_transform_sew", "geometry.transform.sew",
        "Sew multiple shapes into a stitched result.",
        toolSchema({{"name", S}, {"shapes", stringArraySchema(2)}},
             {{"tolerance", N}, {"strict_validation", B}}));
    // 115
    row("tirvel_transform_fill_hole", "geometry.transform.fill_hole",
        "Fill a closed boundary wire with a surface patch.",
        toolSchema({{"name", S}, {"boundary", S}},
             {{"continuity_hint", N}, {"constraints", arraySchema(openObjectSchema())}}));
    // 116
    row("tirvel_transform_patch_surface", "geometry.transform.patch_surface",
        "Build a patch surface from a closed boundary wire.",
        toolSchema({{"name", S}, {"boundary", S}},
             {{"interior_points", arraySchema(pointObjectSchema())}, {"stiffness", N}, {"continuity", N}}));
    // 117
    row("tirvel_transform_intersect_surfaces", "geometry.transform.intersect_surfaces",
        "Intersect two surfaces and return the resulting curve.",
        toolSchema({{"name", S}, {"shape1", S}, {"shape2", S}}));
    // 118
    row("tirvel_transform_blend_surface", "geometry.transform.blend_surface",
        "Create a blend surface between two edges.",
        toolSchema({{"name", S}, {"edge1", S}, {"edge2", S}},
             {{"continuity", N}, {"influence", N}, {"support_face1", S}, {"support_face2", S}}));
    // 119
    row("tirvel_transform_trim_surface", "geometry.transform.trim_surface",
        "Trim a surface with a curve.",
        toolSchema({{"name", S}, {"face", S}, {"curve", S}},
             {{"project_curve", B}}));
    // 120
    row("tirvel_transform_surface_network", "geometry.transform.surface_network",
        "Build a surface network from boundary curves.",
        toolSchema({{"name", S}, {"boundaries", stringArraySchema(2)}},
             {{"continuity_hint", N}, {"constraints", arraySchema(openObjectSchema())}}));
    // 121
    row("tirvel_transform_move_nurbs_control_point", "geometry.transform.move_nurbs_control_point",
        "Move one NURBS surface control point.",
        toolSchema({{"face", S}, {"u_index", N}, {"v_index", N}, {"dx", N}, {"dy", N}, {"dz", N}}));
    // 122
    row("tirvel_transform_push_pull_face_normal", "geometry.transform.push_pull_face_normal",
        "Push or pull one NURBS face along its normal.",
        toolSchema({{"face", S}, {"distance", N}}));
    // 123
    row("tirvel_transform_reparameterize_nurbs_surface", "geometry.transform.reparameterize_nurbs_surface",
        "Reparameterize one NURBS surface face.",
        toolSchema({{"face", S}, {"u_min", N}, {"u_max", N}, {"v_min", N}, {"v_max", N}}));
    // 124
    row("tirvel.measure_volume", "geometry.measure.volume",
        "Measure the volume of the given shapes.",
        toolSchema({{"shapes", stringArraySchema(1)}}));
    // 125
    row("tirvel.measure_area", "geometry.measure.area",
        "Measure the area of the given shapes.",
        toolSchema({{"shapes", stringArraySchema(1)}}));
    // 126
    row("tirvel.measure_length", "geometry.measure.length",
        "Measure the curve length of the given shape.",
        toolSchema({{"shapes", stringArraySchema(1, 1)}}));
    // 127
    row("tirvel.measure_distance", "geometry.measure.distance",
        "Measure the distance between two shapes.",
        toolSchema({{"shape_a", S}, {"shape_b", S}}));
    // 128
    row("tirvel.measure_angle", "geometry.measure.angle",
        "Measure the angle between two shapes.",
        toolSchema({{"shape_a", S}, {"shape_b", S}}));
    // 129
    row("tirvel.measure_mass_properties", "geometry.measure.mass_properties",
        "Measure the mass properties of a shape.",
        toolSchema({{"shape", S}}));
    // 130
    row("tirvel.view_iso", "view.iso",
        "Switch the viewer to the ISO preset.",
        emptyToolSchema());
    // 131
    row("tirvel.view_reset_camera", "view.reset_camera",
        "Reset the active viewer camera.",
        emptyToolSchema());
}
