// The rows of the capability catalogue, in the contract's fixed order. The texts are static
// literals that the row strings reference without copying, so a table costs only its list.
#include "TirvelCapabilityInventory.h"

#include <QStringView>

// Builds a new list of 221 catalogue entries on every call. Each entry holds four strings: the
// action name, its status, a one-line summary and a category. One lambda wraps a static UTF-16
// literal in a QString that points at it. The other packs four such strings into a
// CapabilityDefinition and appends it, so list position follows call order. Each row states its
// category outright instead of deriving it from the action name. Only the three curve-editing
// transform rows are marked experimental.
QList<TirvelCapabilityInventory::CapabilityDefinition> TirvelCapabilityInventory::definitions() const
{
    // A local list returned by value with nothing cached between calls, so every caller gets its
    // own list whose strings still share the literal storage.
    QList<CapabilityDefinition> rows;
    // Matches the 221 row calls below exactly, so filling never reallocates. A row added without
    // raising this number still works, but the list must grow past the reserved size.
    rows.reserve(221);
    // QString::fromRawData keeps a pointer to the view's characters instead of copying them. That
    // is only sound because every view passed in comes from a literal with static storage. A view
    // over a temporary string would leave the returned QString pointing at freed memory.
    const auto literal = [](QStringView text) { return QString::fromRawData(text.data(), text.size()); };
    // Captures rows by reference and takes the four texts in the order the brace initializer
    // assigns CapabilityDefinition's members, which is their declaration order. All four are
    // QString, so swapping two arguments in a call still compiles and silently stores the wrong
    // field.
    const auto row = [&](QStringView action, QStringView status, QStringView summary, QStringView category) {
        // append keeps call order, so the catalogue's order is exactly the order of the row calls
        // in this function; moving a call moves that entry for every consumer.
        rows.append(CapabilityDefinition{literal(action), literal(status), literal(summary), literal(category)});
    };

    // meta
    row(u"contract.get_version", u"stable", u"Return capability contract version.", u"meta"); // 1
    // The action text is the only field that tells rows apart, since status and category repeat
    // across many rows; list and describe here form the catalogue's own query pair.
    row(u"capability.list", u"stable", u"List supported actions.", u"meta"); // 2
    row(u"capability.describe", u"stable", u"Describe a specific action.", u"meta"); // 3
    row(u"context.get", u"stable", u"Return current Tirvel automation context.", u"meta"); // 4
    // diagnostics
    row(u"diagnostics.get_last_error_detail", u"stable", u"Return the most recent legacy command error detail for this session.", u"diagnostics"); // 5
    // legacy_command
    row(u"legacy_command.list", u"stable", u"List available PythonCommandManager legacy command names.", u"legacy_command"); // 6
    // The two legacy_command rows are a list and describe pair like the meta pair above; their
    // summaries are the only ones in the table that name PythonCommandManager.
    row(u"legacy_command.describe", u"stable", u"Describe one PythonCommandManager legacy command name.", u"legacy_command"); // 7
    // view
    row(u"view.iso", u"stable", u"Switch the view to the isometric preset.", u"view"); // 8
    // Each plane preset is a separate action rather than one action taking a plane argument, so
    // offering another preset means adding another row here.
    row(u"view.xy", u"stable", u"Switch the view to the XY plane preset.", u"view"); // 9
    row(u"view.xz", u"stable", u"Switch the view to the XZ plane preset.", u"view"); // 10
    row(u"view.yx", u"stable", u"Switch the view to the YX plane preset.", u"view"); // 11
    row(u"view.zx", u"stable", u"Switch the view to the ZX plane preset.", u"view"); // 12
    row(u"view.zy", u"stable", u"Switch the view to the ZY plane preset.", u"view"); // 13
    // reset_camera and zoom_to_selection close the view group, whose category is the same word as
    // the action's first segment, unlike the geometry sub-groups further down.
    row(u"view.reset_camera", u"stable", u"Reset the camera to fit the whole model.", u"view"); // 14
    row(u"view.zoom_to_selection", u"stable", u"Zoom the view to the currently selected shapes.", u"view"); // 15
    // document
    row(u"document.new", u"stable", u"Create a new document with a project name.", u"document"); // 16
    // By their summaries, open and save_as take a path from the request, while save writes to the
    // session's current project path, the same value get_current_path reports.
    row(u"document.open", u"stable", u"Open a project document from a file path.", u"document"); // 17
    row(u"document.save", u"stable", u"Save the current document to its project path.", u"document"); // 18
    row(u"document.save_as", u"stable", u"Save the current document to a requested file path.", u"document"); // 19
    row(u"document.get_current_path", u"stable", u"Return the current project file path of this session.", u"document"); // 20
    // The summary names three kinds of format label, document, import and export, the same three
    // lists TirvelContextProvider reads from the file manager into the context map.
    row(u"document.get_supported_formats", u"stable", u"Return the supported document, import, and export format labels.", u"document"); // 21
    // geometry
    row(u"geometry.import", u"stable", u"Import STEP or STL geometry into the current document.", u"geometry"); // 22
    // Import and export share category geometry with the creation rows, although transform,
    // measure and analyze rows further down take their category from the second segment of the
    // name.
    row(u"geometry.export", u"stable", u"Export current geometry or selection to a requested path.", u"geometry"); // 23
    row(u"geometry.create_box", u"stable", u"Create a box primitive.", u"geometry"); // 24
    // Where a positioned variant exists, its _at row directly follows the plain row. Plane, axis,
    // point, bezier, polyhedron, bspline and the NURBS surface have no _at twin.
    row(u"geometry.create_box_at", u"stable", u"Create a box primitive at a given position.", u"geometry"); // 25
    row(u"geometry.create_cylinder", u"stable", u"Create a cylinder primitive.", u"geometry"); // 26
    row(u"geometry.create_cylinder_at", u"stable", u"Create a cylinder primitive at a given position.", u"geometry"); // 27
    row(u"geometry.create_sphere", u"stable", u"Create a sphere primitive.", u"geometry"); // 28
    row(u"geometry.create_sphere_at", u"stable", u"Create a sphere primitive at a given position.", u"geometry"); // 29
    row(u"geometry.create_cone", u"stable", u"Create a cone primitive.", u"geometry"); // 30
    row(u"geometry.create_cone_at", u"stable", u"Create a cone primitive at a given position.", u"geometry"); // 31
    row(u"geometry.create_torus", u"stable", u"Create a torus primitive.", u"geometry"); // 32
    row(u"geometry.create_torus_at", u"stable", u"Create a torus primitive at a given position.", u"geometry"); // 33
    row(u"geometry.create_plane", u"stable", u"Create a reference plane.", u"geometry"); // 34
    row(u"geometry.create_axis", u"stable", u"Create a reference axis.", u"geometry"); // 35
    row(u"geometry.create_point", u"stable", u"Create a reference point.", u"geometry"); // 36
    row(u"geometry.create_line", u"stable", u"Create a line curve.", u"geometry"); // 37
    row(u"geometry.create_line_at", u"stable", u"Create a line curve at a given position.", u"geometry"); // 38
    row(u"geometry.create_circle", u"stable", u"Create a circle curve.", u"geometry"); // 39
    row(u"geometry.create_circle_at", u"stable", u"Create a circle curve at a given position.", u"geometry"); // 40
    row(u"geometry.create_rectangle", u"stable", u"Create a rectangle wire.", u"geometry"); // 41
    row(u"geometry.create_rectangle_at", u"stable", u"Create a rectangle wire at a given position.", u"geometry"); // 42
    row(u"geometry.create_arc", u"stable", u"Create an arc curve.", u"geometry"); // 43
    row(u"geometry.create_arc_at", u"stable", u"Create an arc curve at a given position.", u"geometry"); // 44
    row(u"geometry.create_ellipse", u"stable", u"Create an ellipse curve.", u"geometry"); // 45
    row(u"geometry.create_ellipse_at", u"stable", u"Create an ellipse curve at a given position.", u"geometry"); // 46
    row(u"geometry.create_bezier", u"stable", u"Create a Bezier curve from control points.", u"geometry"); // 47
    row(u"geometry.create_polygon", u"stable", u"Create a polygon wire.", u"geometry"); // 48
    row(u"geometry.create_polygon_at", u"stable", u"Create a polygon wire at a given position.", u"geometry"); // 49
    row(u"geometry.create_polyhedron", u"stable", u"Create a polyhedron from vertices and faces.", u"geometry"); // 50
    row(u"geometry.create_bspline", u"stable", u"Create a B-spline curve through points.", u"geometry"); // 51
    row(u"geometry.create_nurbs_surface_from_control_grid", u"stable", u"Create a NURBS surface from a grid of control points.", u"geometry"); // 52
    // The four boolean rows have the three-part prefix geometry.boolean but category geometry, so
    // a category cannot be derived by splitting the action on dots; that is why every row passes
    // its category explicitly.
    row(u"geometry.boolean.unite", u"stable", u"Unite two or more shapes into one.", u"geometry"); // 53
    row(u"geometry.boolean.subtract", u"stable", u"Subtract tool shapes from a base shape.", u"geometry"); // 54
    row(u"geometry.boolean.common", u"stable", u"Keep the common volume of two or more shapes.", u"geometry"); // 55
    row(u"geometry.boolean.chop", u"stable", u"Chop a base shape with a tool shape.", u"geometry"); // 56
    // transform
    row(u"geometry.transform.move", u"stable", u"Move one or more shapes by translation.", u"transform"); // 57
    // Every geometry.transform row takes category transform. That includes rows that change no
    // geometry, such as list_shapes, get_selection, get_color and the bounding-box and topology
    // queries. A consumer grouping by category gets all of them together.
    row(u"geometry.transform.copy", u"stable", u"Copy one or more shapes with an offset.", u"transform"); // 58
    row(u"geometry.transform.extrude", u"stable", u"Extrude a profile shape along a direction.", u"transform"); // 59
    row(u"geometry.transform.revolve", u"stable", u"Revolve a profile shape around an axis.", u"transform"); // 60
    row(u"geometry.transform.rotate", u"stable", u"Rotate one or more shapes around an axis.", u"transform"); // 61
    row(u"geometry.transform.mirror", u"stable", u"Mirror one or more shapes across a plane.", u"transform"); // 62
    row(u"geometry.transform.scale", u"stable", u"Scale one or more shapes about a base point.", u"transform"); // 63
    row(u"geometry.transform.slice", u"stable", u"Slice one or more shapes with a plane.", u"transform"); // 64
    row(u"geometry.transform.shell", u"stable", u"Hollow a solid into a shell of a given thickness.", u"transform"); // 65
    row(u"geometry.transform.offset", u"stable", u"Offset a shape by a distance.", u"transform"); // 66
    row(u"geometry.transform.split", u"stable", u"Split one or more shapes with a plane.", u"transform"); // 67
    row(u"geometry.transform.draft", u"stable", u"Apply a draft angle to faces of a solid.", u"transform"); // 68
    row(u"geometry.transform.fillet", u"stable", u"Round edges of a shape with a fillet radius.", u"transform"); // 69
    row(u"geometry.transform.chamfer", u"stable", u"Bevel edges of a shape with a chamfer distance.", u"transform"); // 70
    row(u"geometry.transform.array", u"stable", u"Create a linear array of a shape.", u"transform"); // 71
    row(u"geometry.transform.circular_array", u"stable", u"Create a circular array of a shape around an axis.", u"transform"); // 72
    row(u"geometry.transform.curve_driven_array", u"stable", u"Create an array of a shape along a curve.", u"transform"); // 73
    row(u"geometry.transform.fill_pattern", u"stable", u"Fill a face with a pattern of a shape.", u"transform"); // 74
    // Only delete, list_shapes and get_shape mention shape_ref in their summaries: the latter two
    // describe handing out the handle, and delete describes preferring it.
    row(u"geometry.transform.delete", u"stable", u"Delete one or more top-level shapes, preferably by stable shape_ref.", u"transform"); // 75
    row(u"geometry.transform.rename_shape", u"stable", u"Rename one shape.", u"transform"); // 76
    row(u"geometry.transform.compare_shape_equivalence", u"stable", u"Compare two shapes for geometric equivalence.", u"transform"); // 77
    row(u"geometry.transform.make_group", u"stable", u"Group several shapes under one name.", u"transform"); // 78
    row(u"geometry.transform.list_groups", u"stable", u"List the shape groups of the document.", u"transform"); // 79
    row(u"geometry.transform.get_group", u"stable", u"Get the members of one shape group.", u"transform"); // 80
    row(u"geometry.transform.list_shapes", u"stable", u"List current top-level shapes with stable shape_ref handles.", u"transform"); // 81
    // Shape listing has three separate actions, all, visible only and hidden only, rather than one
    // action with a visibility filter.
    row(u"geometry.transform.list_visible_shapes", u"stable", u"List the visible top-level shapes.", u"transform"); // 82
    row(u"geometry.transform.list_hidden_shapes", u"stable", u"List the hidden top-level shapes.", u"transform"); // 83
    row(u"geometry.transform.get_shape", u"stable", u"Get one top-level shape with query metadata and a stable shape_ref.", u"transform"); // 84
    row(u"geometry.transform.select_shapes", u"stable", u"Select shapes by name.", u"transform"); // 85
    row(u"geometry.transform.get_selection", u"stable", u"Get the names of the selected shapes.", u"transform"); // 86
    row(u"geometry.transform.clear_selection", u"stable", u"Clear the current selection.", u"transform"); // 87
    // By their summaries, isolate_selection and restore_visibility_snapshot work as a pair: the
    // first records the previous visibility and the second restores the most recent record.
    row(u"geometry.transform.isolate_selection", u"stable", u"Show only the selected shapes and remember the previous visibility.", u"transform"); // 88
    row(u"geometry.transform.restore_visibility_snapshot", u"stable", u"Restore the most recent visibility snapshot captured by isolate selection.", u"transform"); // 89
    // This row returns a cached result kept per session rather than computing one. The same holds
    // for get_last_error_detail, get_last_measurement, collision.get_last_check and the two
    // step_replay acceptance getters.
    row(u"geometry.transform.get_last_shape_equivalence", u"stable", u"Get the last shape equivalence result for this session.", u"transform"); // 90
    // Display properties come as set and get pairs: by their summaries each setter accepts one or
    // more shapes while each getter reads one shape. The same holds for visibility, transparency,
    // colour, material, enabled state and display mode.
    row(u"geometry.transform.set_visibility", u"stable", u"Show or hide one or more shapes.", u"transform"); // 91
    row(u"geometry.transform.get_visibility", u"stable", u"Get the visibility of one shape.", u"transform"); // 92
    row(u"geometry.transform.set_transparency", u"stable", u"Set the transparency of one or more shapes.", u"transform"); // 93
    row(u"geometry.transform.get_transparency", u"stable", u"Get the transparency of one shape.", u"transform"); // 94
    row(u"geometry.transform.set_color", u"stable", u"Set the colour of one or more shapes.", u"transform"); // 95
    row(u"geometry.transform.get_color", u"stable", u"Get the colour of one shape.", u"transform"); // 96
    row(u"geometry.transform.set_material", u"stable", u"Set the material of one or more shapes.", u"transform"); // 97
    row(u"geometry.transform.get_material", u"stable", u"Get the material of one shape.", u"transform"); // 98
    row(u"geometry.transform.enable_shape", u"stable", u"Enable or disable one or more shapes.", u"transform"); // 99
    row(u"geometry.transform.get_enabled", u"stable", u"Get whether one shape is enabled.", u"transform"); // 100
    row(u"geometry.transform.set_display_mode", u"stable", u"Set the display mode of one or more shapes.", u"transform"); // 101
    row(u"geometry.transform.get_display_mode", u"stable", u"Get the display mode of one shape.", u"transform"); // 102
    row(u"geometry.transform.get_bounding_box", u"stable", u"Get the bounding box of one shape.", u"transform"); // 103
    row(u"geometry.transform.get_topology_info", u"stable", u"Get the topology counts of one shape.", u"transform"); // 104
    row(u"geometry.transform.get_face_info", u"stable", u"Get the face information of one shape.", u"transform"); // 105
    // The edit rows cover the five primitives that have positioned creation, plus sweep and loft.
    // They sit in category transform, not with the create rows in geometry.
    row(u"geometry.transform.edit_box", u"stable", u"Edit the parameters of an existing box.", u"transform"); // 106
    row(u"geometry.transform.edit_cylinder", u"stable", u"Edit the parameters of an existing cylinder.", u"transform"); // 107
    row(u"geometry.transform.edit_sphere", u"stable", u"Edit the parameters of an existing sphere.", u"transform"); // 108
    row(u"geometry.transform.edit_cone", u"stable", u"Edit the parameters of an existing cone.", u"transform"); // 109
    row(u"geometry.transform.edit_torus", u"stable", u"Edit the parameters of an existing torus.", u"transform"); // 110
    row(u"geometry.transform.edit_sweep", u"stable", u"Edit the parameters of an existing sweep.", u"transform"); // 111
    row(u"geometry.transform.edit_loft", u"stable", u"Edit the parameters of an existing loft.", u"transform"); // 112
    row(u"geometry.transform.heal_surface_seams", u"stable", u"Heal the seams between surfaces of a shape.", u"transform"); // 113
    // The plain and _ex healing rows are distinct actions, so a caller picks between them by
    // action name rather than by an option in one action.
    row(u"geometry.transform.heal_surface_seams_ex", u"stable", u"Heal the seams between surfaces of a shape with extended options.", u"transform"); // 114
    row(u"geometry.transform.auto_heal_surface_workflow", u"stable", u"Run the automatic surface healing workflow on a shape.", u"transform"); // 115
    // offset_curve, extend_curve and trim_curve are the only rows whose status is experimental;
    // every other row passes stable, so filtering on status yields exactly these three.
    row(u"geometry.transform.offset_curve", u"experimental", u"Create an offset result from one curve.", u"transform"); // 116
    row(u"geometry.transform.extend_curve", u"experimental", u"Extend one curve at the start or end.", u"transform"); // 117
    row(u"geometry.transform.trim_curve", u"experimental", u"Trim one curve between two parameter values.", u"transform"); // 118
    row(u"geometry.transform.sweep", u"stable", u"Sweep a profile along a path.", u"transform"); // 119
    // sweep and sweep2 differ by one path against two rails, per their summaries; the trailing
    // digit is part of the action name.
    row(u"geometry.transform.sweep2", u"stable", u"Sweep a profile along two rails.", u"transform"); // 120
    row(u"geometry.transform.loft", u"stable", u"Loft a surface or solid through section profiles.", u"transform"); // 121
    row(u"geometry.transform.advanced_loft", u"stable", u"Loft through section profiles and guides with advanced options.", u"transform"); // 122
    row(u"geometry.transform.project_curve_to_surface", u"stable", u"Project a curve onto a surface.", u"transform"); // 123
    row(u"geometry.transform.extend_surface", u"stable", u"Extend a surface at one edge.", u"transform"); // 124
    row(u"geometry.transform.sew", u"stable", u"Sew faces and shells into one shape.", u"transform"); // 125
    row(u"geometry.transform.fill_hole", u"stable", u"Fill a hole bounded by edges with a surface.", u"transform"); // 126
    row(u"geometry.transform.patch_surface", u"stable", u"Patch a surface through boundary curves.", u"transform"); // 127
    row(u"geometry.transform.intersect_surfaces", u"stable", u"Intersect two surfaces into curves.", u"transform"); // 128
    row(u"geometry.transform.blend_surface", u"stable", u"Blend two surfaces with a connecting surface.", u"transform"); // 129
    row(u"geometry.transform.trim_surface", u"stable", u"Trim a surface with a cutting shape.", u"transform"); // 130
    row(u"geometry.transform.surface_network", u"stable", u"Build a surface from a network of curves.", u"transform"); // 131
    // The last three transform rows each act on a single NURBS surface or face, per their
    // summaries, and close the transform group before the measure rows start.
    row(u"geometry.transform.move_nurbs_control_point", u"stable", u"Move one control point of a NURBS surface.", u"transform"); // 132
    row(u"geometry.transform.push_pull_face_normal", u"stable", u"Push or pull one NURBS face along its normal.", u"transform"); // 133
    row(u"geometry.transform.reparameterize_nurbs_surface", u"stable", u"Reparameterize one NURBS surface face.", u"transform"); // 134
    // measure
    row(u"geometry.measure.volume", u"stable", u"Measure the volume of shapes.", u"measure"); // 135
    // Measure rows take category measure, again the second segment of the name. By their
    // summaries, volume and area take shapes in the plural, while length and mass_properties take
    // one shape.
    row(u"geometry.measure.area", u"stable", u"Measure the surface area of shapes.", u"measure"); // 136
    row(u"geometry.measure.length", u"stable", u"Measure the length of a curve shape.", u"measure"); // 137
    row(u"geometry.measure.distance", u"stable", u"Measure the distance between two shapes.", u"measure"); // 138
    row(u"geometry.measure.angle", u"stable", u"Measure the angle between two shapes.", u"measure"); // 139
    row(u"geometry.measure.mass_properties", u"stable", u"Measure the mass properties of one shape.", u"measure"); // 140
    row(u"geometry.measure.get_last_measurement", u"stable", u"Get the last cached measurement result for this session.", u"measure"); // 141
    // analyze
    row(u"geometry.analyze.face_continuity", u"stable", u"Analyze the continuity between faces of a shape.", u"analyze"); // 142
    // apply_coloring takes one shape and clear_coloring takes shapes in the plural, per their
    // summaries. The map rows compute results, while these two change how shapes are shown.
    row(u"geometry.analyze.curvature_map", u"stable", u"Compute a curvature map of a shape.", u"analyze"); // 143
    row(u"geometry.analyze.zebra_map", u"stable", u"Compute a zebra stripe map of a shape.", u"analyze"); // 144
    row(u"geometry.analyze.draft", u"stable", u"Analyze the draft angles of a shape.", u"analyze"); // 145
    row(u"geometry.analyze.min_radius", u"stable", u"Find the minimum curvature radius of a shape.", u"analyze"); // 146
    row(u"geometry.analyze.thickness", u"stable", u"Analyze the wall thickness of a shape.", u"analyze"); // 147
    row(u"geometry.analyze.environment_reflection", u"stable", u"Compute an environment reflection map of a shape.", u"analyze"); // 148
    row(u"geometry.analyze.shape_adjacency_continuity", u"stable", u"Analyze the continuity between adjacent shapes.", u"analyze"); // 149
    row(u"geometry.analyze.apply_coloring", u"stable", u"Apply analysis colouring to a shape.", u"analyze"); // 150
    row(u"geometry.analyze.clear_coloring", u"stable", u"Clear analysis colouring from shapes.", u"analyze"); // 151
    // feature
    row(u"geometry.feature.list", u"stable", u"List the features of the history.", u"feature"); // 152
    // A feature is addressed either through the shape it is bound to or by identifier with the
    // _by_id suffix. suppress, unsuppress, reorder and remove exist only in the identifier form,
    // and set_parameters only in the shape form.
    row(u"geometry.feature.get_parameters", u"stable", u"Get the parameters of the feature bound to one shape.", u"feature"); // 153
    row(u"geometry.feature.get_parameters_by_id", u"stable", u"Get the parameters of one feature by identifier.", u"feature"); // 154
    row(u"geometry.feature.suppress_by_id", u"stable", u"Suppress one feature by identifier.", u"feature"); // 155
    row(u"geometry.feature.unsuppress_by_id", u"stable", u"Unsuppress one feature by identifier.", u"feature"); // 156
    row(u"geometry.feature.reorder_by_id", u"stable", u"Move one feature to another place in the history by identifier.", u"feature"); // 157
    row(u"geometry.feature.remove_by_id", u"stable", u"Remove one feature by identifier.", u"feature"); // 158
    row(u"geometry.feature.set_parameters", u"stable", u"Set the parameters of the feature bound to one shape.", u"feature"); // 159
    // rebuild and rebuild_by_id are the only rows whose summaries mention replaying downstream
    // dependencies after the rebuild.
    row(u"geometry.feature.rebuild", u"stable", u"Rebuild the current history item bound to one shape and replay downstream dependencies.", u"feature"); // 160
    row(u"geometry.feature.rebuild_by_id", u"stable", u"Rebuild one feature by identifier and replay downstream dependencies.", u"feature"); // 161
    // collision
    row(u"collision.get_configuration", u"stable", u"Get the stored collision settings.", u"collision"); // 162
    // The collision rows here read and change stored settings and read a cached result; the row
    // that starts a check is check.collision.global.start, in category check, further down.
    row(u"collision.set_configuration", u"stable", u"Change the stored collision settings.", u"collision"); // 163
    row(u"collision.get_last_check", u"stable", u"Get the last collision check result for this session.", u"collision"); // 164
    // step_replay
    row(u"step_replay.get_last_acceptance", u"stable", u"Get the last STEP replay acceptance report for this session.", u"step_replay"); // 165
    // The step_replay rows come in two runs with the edit rows between them, so rows sharing a
    // category are not always adjacent and grouping by category must scan the whole list.
    row(u"step_replay.get_last_acceptance_batch", u"stable", u"Get the last STEP replay batch acceptance report for this session.", u"step_replay"); // 166
    // edit
    row(u"edit.undo", u"stable", u"Undo the last command run by this session.", u"edit"); // 167
    // Both edit rows are scoped to commands of this session by their summaries, separate from the
    // undo and redo of constraint changes in the assembly_mvp group.
    row(u"edit.redo", u"stable", u"Redo the last command undone by this session.", u"edit"); // 168
    // step_replay
    row(u"step_replay.export_script", u"stable", u"Export the replay script of a STEP file.", u"step_replay"); // 169
    row(u"step_replay.run_acceptance", u"stable", u"Run the STEP replay acceptance of one file.", u"step_replay"); // 170
    row(u"step_replay.run_acceptance_batch", u"stable", u"Run the STEP replay acceptance of several files.", u"step_replay"); // 171
    // script
    row(u"script.list_examples", u"stable", u"List tiered menu example scripts from the shared registry and their resolved model script paths.", u"script"); // 172
    // The script group has three actions: listing examples from the shared registry, running one
    // example, and running one model file through the shared runner.
    row(u"script.run_example", u"stable", u"Run one menu example model script and optionally export its STEP output.", u"script"); // 173
    row(u"script.run_file", u"stable", u"Run one NewDocs model script through the shared Python script runner.", u"script"); // 174
    // import
    row(u"import.step.start", u"stable", u"Start STEP geometry import as a background job.", u"import"); // 175
    // check
    row(u"check.collision.global.start", u"stable", u"Start global collision detection as a background job.", u"check"); // 176
    // assembly_tree
    row(u"assembly_tree.get_snapshot", u"stable", u"Get a snapshot of the assembly tree.", u"assembly_tree"); // 177
    // The six assembly_tree rows work on a tree that reset_from_document rebuilds from the
    // document; create_from_selection and move_selection depend on the current selection, per
    // their summaries.
    row(u"assembly_tree.reset_from_document", u"stable", u"Rebuild the assembly tree from the document.", u"assembly_tree"); // 178
    row(u"assembly_tree.clear_selection", u"stable", u"Clear the assembly tree selection.", u"assembly_tree"); // 179
    row(u"assembly_tree.create_from_selection", u"stable", u"Create an assembly node from the selected shapes.", u"assembly_tree"); // 180
    row(u"assembly_tree.create_empty", u"stable", u"Create an empty assembly node.", u"assembly_tree"); // 181
    row(u"assembly_tree.move_selection", u"stable", u"Move the selected assembly nodes under another node.", u"assembly_tree"); // 182
    // assembly_mvp
    row(u"assembly_mvp.add_fix", u"stable", u"Add a fix constraint to one shape.", u"assembly_mvp"); // 183
    // Many assembly_mvp actions come as singular and plural pairs, such as add_fix and add_fixes
    // or remove_constraint and remove_constraints; each pair is two independent rows.
    row(u"assembly_mvp.add_fixes", u"stable", u"Add fix constraints to several shapes.", u"assembly_mvp"); // 184
    row(u"assembly_mvp.add_coincident", u"stable", u"Add a coincident constraint between two shapes.", u"assembly_mvp"); // 185
    row(u"assembly_mvp.add_concentric", u"stable", u"Add a concentric constraint between two shapes.", u"assembly_mvp"); // 186
    row(u"assembly_mvp.add_distance", u"stable", u"Add a distance constraint between two shapes.", u"assembly_mvp"); // 187
    row(u"assembly_mvp.remove_constraint", u"stable", u"Remove one assembly constraint.", u"assembly_mvp"); // 188
    row(u"assembly_mvp.remove_constraints", u"stable", u"Remove several assembly constraints.", u"assembly_mvp"); // 189
    row(u"assembly_mvp.enable_constraint", u"stable", u"Enable one assembly constraint.", u"assembly_mvp"); // 190
    row(u"assembly_mvp.enable_constraints", u"stable", u"Enable several assembly constraints.", u"assembly_mvp"); // 191
    row(u"assembly_mvp.disable_constraint", u"stable", u"Disable one assembly constraint.", u"assembly_mvp"); // 192
    row(u"assembly_mvp.disable_constraints", u"stable", u"Disable several assembly constraints.", u"assembly_mvp"); // 193
    row(u"assembly_mvp.refresh_fix_anchors", u"stable", u"Refresh the anchors of the fix constraints.", u"assembly_mvp"); // 194
    row(u"assembly_mvp.update_constraint_value", u"stable", u"Update the value of one assembly constraint.", u"assembly_mvp"); // 195
    row(u"assembly_mvp.update_constraint_axis", u"stable", u"Update the axis of one assembly constraint.", u"assembly_mvp"); // 196
    // These two undo and redo rows cover constraint changes only, distinct from edit.undo and
    // edit.redo above.
    row(u"assembly_mvp.undo_constraint_change", u"stable", u"Undo the last assembly constraint change.", u"assembly_mvp"); // 197
    row(u"assembly_mvp.redo_constraint_change", u"stable", u"Redo the last undone assembly constraint change.", u"assembly_mvp"); // 198
    row(u"assembly_mvp.clear_constraints", u"stable", u"Remove every assembly constraint.", u"assembly_mvp"); // 199
    row(u"assembly_mvp.get_auto_solve", u"stable", u"Get whether assembly constraints are solved automatically.", u"assembly_mvp"); // 200
    row(u"assembly_mvp.set_auto_solve", u"stable", u"Turn automatic solving of assembly constraints on or off.", u"assembly_mvp"); // 201
    row(u"assembly_mvp.solve", u"stable", u"Solve the assembly constraints.", u"assembly_mvp"); // 202
    row(u"assembly_mvp.validate", u"stable", u"Validate the assembly constraints.", u"assembly_mvp"); // 203
    row(u"assembly_mvp.summary", u"stable", u"Summarize the assembly constraints.", u"assembly_mvp"); // 204
    row(u"assembly_mvp.get_constraint_count", u"stable", u"Count the assembly constraints.", u"assembly_mvp"); // 205
    row(u"assembly_mvp.list_constraints", u"stable", u"List the assembly constraints.", u"assembly_mvp"); // 206
    row(u"assembly_mvp.get_constraint", u"stable", u"Get one assembly constraint.", u"assembly_mvp"); // 207
    // Constraint persistence has three targets: a file named in the request, the project sidecar,
    // and a remembered file that the quick_save and quick_load rows use.
    row(u"assembly_mvp.save_constraints", u"stable", u"Save the assembly constraints to a file.", u"assembly_mvp"); // 208
    row(u"assembly_mvp.load_constraints", u"stable", u"Load assembly constraints from a file.", u"assembly_mvp"); // 209
    row(u"assembly_mvp.save_project_sidecar", u"stable", u"Save the assembly constraints to the project sidecar.", u"assembly_mvp"); // 210
    row(u"assembly_mvp.sync_project_sidecar", u"stable", u"Synchronize the assembly constraints with the project sidecar.", u"assembly_mvp"); // 211
    row(u"assembly_mvp.load_project_sidecar", u"stable", u"Load the assembly constraints from the project sidecar.", u"assembly_mvp"); // 212
    // The only summary that states a success case for absent input: with no sidecar for the
    // current project, the action succeeds and changes nothing.
    row(u"assembly_mvp.auto_load_project_sidecar", u"stable", u"Load current project sidecar if it exists, otherwise succeed without changes.", u"assembly_mvp"); // 213
    row(u"assembly_mvp.get_remembered_constraint_file", u"stable", u"Get the remembered assembly constraint file.", u"assembly_mvp"); // 214
    row(u"assembly_mvp.set_remembered_constraint_file", u"stable", u"Set the remembered assembly constraint file.", u"assembly_mvp"); // 215
    row(u"assembly_mvp.quick_save_constraints", u"stable", u"Save the assembly constraints to the remembered file.", u"assembly_mvp"); // 216
    row(u"assembly_mvp.quick_load_constraints", u"stable", u"Load the assembly constraints from the remembered file.", u"assembly_mvp"); // 217
    // job
    row(u"job.list", u"stable", u"List asynchronous jobs tracked by the current Tirvel session.", u"job"); // 218
    // The job rows address asynchronous jobs by identifier; the only rows whose summaries say they
    // start a background job are import.step.start and check.collision.global.start.
    row(u"job.status.get", u"stable", u"Query the status of an asynchronous job.", u"job"); // 219
    row(u"job.artifacts.get", u"stable", u"Query artifacts produced by an asynchronous job.", u"job"); // 220
    row(u"job.cancel", u"stable", u"Request cancellation of an asynchronous job.", u"job"); // 221
    // The strings inside keep pointing at static literals, so the returned list stays valid
    // however long the caller keeps it.
    return rows;
}
