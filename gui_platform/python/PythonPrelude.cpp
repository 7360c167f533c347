// The shorthand helpers over the scripting object CAD, as Python source. They are made inside
// one function and handed to the main module by name, so that their private pieces leave no
// names behind.

#include "PythonPrelude.h"

// Returns a string literal with static storage, so the caller owns nothing. Run as a module body,
// the source defines _ovra_cad_helpers and keeps every local it built whose name does not start
// with an underscore. It merges these into globals, which also shadows the builtin help, and
// computes _prelude_names from the helpers, the public names of math and a fixed list of extra
// names. Finally it deletes the builder functions and the temporary dict.
const char* CadHelperPrelude()
{
    // Each helper looks CAD up in globals at call time, so it follows a later rebinding of that
    // name. _resolved and _resolve_one replace a string that names a global with that global's
    // value and leave other strings as given, while the executeCommand helpers pass names
    // unresolved. _vec falls back to its default unless the value has length 3, so axis=(1, 0)
    // becomes (0, 0, 1). A boolean given a list of at least two shapes acts on the list;
    // otherwise, with a shape missing, it passes '' arguments. fill_pattern sends 1 for any
    // pattern other than 'grid'.
    return R"ovra_py(
def _ovra_cad_helpers():
    def _names(value):
        if value is None:
            return []
        if isinstance(value, str):
            return [value]
        return list(value)

    def _resolved(value):
        g = globals()
        return [g.get(item, item) if isinstance(item, str) else item for item in _names(value)]

    def _resolve_one(value):
        if isinstance(value, str):
            return globals().get(value, value)
        return value

    def _vec(value, default):
        try:
            if len(value) == 3:
                return tuple(value)
        except TypeError:
            pass
        return tuple(default)

    def _is_vec(value):
        try:
            return len(value) == 3
        except TypeError:
            return False

    _HELP_PAGE = ('=== CAD Functions Help ===\n'
        '\n'
        'Convenience Functions (auto-generate names):\n'
        '  box(length, width, height, x=0, y=0, z=0, name=\'\')\n'
        '  box_at(x, y, z, length, width, height, name=\'\')\n'
        '  cylinder(radius, height, x=0, y=0, z=0, name=\'\')\n'
        '  sphere(radius, x=0, y=0, z=0, name=\'\')\n'
        '  torus(radius, sweepRadius, x=0, y=0, z=0, angle1=-180, angle2=180, angle3=360, name=\'\')\n'
        '  torus_at(x, y, z, radius, sweepRadius, angle1=-180, angle2=180, angle3=360, name=\'\')\n'
        '  cone(radius1, radius2, height, x=0, y=0, z=0, name=\'\')\n'
        '  cone_at(x, y, z, radius1, radius2, height, name=\'\')\n'
        '  set_view(preset=\'ISO\')  - ISO, XY, XZ, YX, ZX, ZY, FIT, RESETCAMERA\n'
        '  view_iso(), view_xy(), view_xz(), view_yx(), view_zx(), view_zy(), fit_view()\n'
        '  rotate(shapes=None, angle_deg=0, axis=(0,0,1), base=(0,0,0))\n'
        '  scale(shapes=None, factor=1.0, base=(0,0,0))\n'
        '  slice(shapes=None, base=(0,0,0), normal=(0,0,1))\n'
        '  shell(shapes=None, thickness=1.0)\n'
        '  split(shapes=None, base=(0,0,0), normal=(0,0,1))\n'
        '  draft(shapes=None, angle_deg=3.0, base=(0,0,0), pull_dir=(0,0,1))\n'
        '  sweep(section=None, path=None)\n'
        '  loft(sections=None, solid=True, ruled=False, check_compatibility=True)\n'
        '  advanced_loft(profiles=None, guides=None, solid=False, ruled=False, tolerance=1e-6, check_compatibility=True, smoothing=True, continuity=1, max_degree=8, parametrization=1, guide_mode=1, name=\'\')\n'
        '  extrude(shapes=None, length=10.0, direction=(0,0,1))\n'
        '  revolve(shapes=None, angle_deg=360.0, axis=(0,0,1), base=(0,0,0))\n'
        '  offset(shapes=None, distance=1.0)\n'
        '  fillet(shapes=None, radius=1.0)\n'
        '  chamfer(shapes=None, distance=1.0, edges=None)\n'
        '  move(shapes=None, delta=(0,0,0))\n'
        '  copy(shapes=None, delta=(0,0,0))\n'
        '  array(shapes=None, count=2, offset=(0,0,0))\n'
        '  circular_array(shapes=None, count=3, angle_deg=30.0, center=(0,0,0), axis=(0,0,1))\n'
        '  mirror(shapes=None, base=(0,0,0), normal=(1,0,0))\n'
        '  sew(shapes=None, tolerance=1e-6, strict_validation=False)\n'
        '  curve_array(shapes, curve, count=3, align=True)\n'
        '  fill_pattern(shapes, face, spacing_x=20, spacing_y=20, pattern=\'grid\')  - \'grid\' or \'honeycomb\'\n'
        '  ref_plane(base=(0,0,0), normal=(0,0,1), size=200.0)\n'
        '  ref_plane_3pts(p1, p2, p3)\n'
        '  ref_plane_offset(face_name, offset)\n'
        '  ref_axis(p1=(0,0,0), p2=(0,0,100))\n'
        '  ref_point(x=0, y=0, z=0)\n'
        '  edit_box(name, length=None, width=None, height=None, base=(0,0,0), normal=(0,0,1))\n'
        '  edit_cylinder(name, radius=None, height=None, base=(0,0,0), normal=(0,0,1), angle=360.0)\n'
        '  edit_sphere(name, radius=None, center=(0,0,0), angle1=-180.0, angle2=180.0, angle3=360.0)\n'
        '  edit_cone(name, radius1=None, radius2=None, height=None, base=(0,0,0), normal=(0,0,1), angle=360.0)\n'
        '  edit_torus(name, radius=None, sweepRadius=None, base=(0,0,0), angle1=-180.0, angle2=180.0, angle3=360.0)\n'
        '  feature_params(name), feature_params_by_id(feature_id)\n'
        '  rebuild_feature(name, **params), rebuild_feature_by_id(feature_id, **params)\n'
        '  list_features()\n'
        '  rename_shape(old_name, new_name)\n'
        '  shape_volume(name), shape_area(name), shape_bbox(name), shape_mass_props(name)\n'
        '  shape_distance(name1, name2), shape_angle(edge1, edge2)\n'
        '  unite(shape1=None, shape2=None), subtract(shape1=None, shape2=None)\n'
        '  common(shape1=None, shape2=None), chop(shape1=None, shape2=None)\n'
        '\n'
        'Surface Analysis:\n'
        '  curvature_map(face_name, u_samples=24, v_samples=24)\n'
        '  zebra_stripes(face_name, view_dir=(0,0,1), u_samples=24, v_samples=24, freq=18.0)\n'
        '  draft_analysis(shape_name, pull_dir=(0,0,1), angle_tol=3.0, u_samples=12, v_samples=12)\n'
        '  min_radius(shape_name, samples=24)\n'
        '  thickness_analysis(shape_name, samples=24)\n'
        '  apply_coloring(shape_name, analysis_type, dir=(0,0,1), u_samples=24, v_samples=24)  - \'draft\' or \'thickness\'\n'
        '  clear_coloring(shape_name)\n'
        '  env_reflection(shape_name, view_dir=(0,0,1), u_samples=24, v_samples=24, grid_size=0.5)\n'
        '  adjacency_continuity(shape_name, tolerance=1e-6)\n'
        '\n'
        'Direct CAD Module Functions (require name):\n'
        '  CAD.createBox(name, length, width, height)\n'
        '  CAD.createBoxAt(name, x, y, z, length, width, height)\n'
        '  CAD.createCylinder(name, radius, height)\n'
        '  CAD.createCylinderAt(name, x, y, z, radius, height)\n'
        '  CAD.createSphere(name, radius)\n'
        '  CAD.createSphereAt(name, x, y, z, radius)\n'
        '  CAD.createTorus(name, radius, sweepRadius)\n'
        '  CAD.createTorusAt(name, x, y, z, radius, sweepRadius, angle1, angle2, angle3)\n'
        '  CAD.createCone(name, radius1, radius2, height)\n'
        '  CAD.createConeAt(name, x, y, z, radius1, radius2, height)\n'
        '  CAD.setView(preset), CAD.setISOView(), CAD.setXYView(), CAD.setXZView()\n'
        '  CAD.setYXView(), CAD.setZXView(), CAD.setZYView(), CAD.resetCameraView()\n'
        '  CAD.executeCommand("Extrude", {"shapes": [...], "length": 10, "dirX": 0, "dirY": 0, "dirZ": 1})\n'
        '  CAD.executeCommand("Revolve", {"shapes": [...], "angleDeg": 360, "dirX": 0, "dirY": 0, "dirZ": 1, "baseX": 0, "baseY": 0, "baseZ": 0})\n'
        '  CAD.executeCommand("Offset", {"shapes": [...], "distance": 1.0})\n'
        '  CAD.executeCommand("Fillet", {"shapes": [...], "radius": 1.0})\n'
        '  CAD.executeCommand("Chamfer", {"shapes": [...], "distance": 1.0, "edges": [...]})\n'
        '  CAD.executeCommand("Move", {"shapes": [...], "dx": 0, "dy": 0, "dz": 0})\n'
        '  CAD.executeCommand("Copy", {"shapes": [...], "dx": 0, "dy": 0, "dz": 0})\n'
        '  CAD.executeCommand("Array", {"shapes": [...], "count": 2, "dx": 0, "dy": 0, "dz": 0})\n'
        '  CAD.executeCommand("CircularArray", {"shapes": [...], "count": 3, "baseX": 0, "baseY": 0, "baseZ": 0, "dirX": 0, "dirY": 0, "dirZ": 1, "angleDeg": 30})\n'
        '  CAD.executeCommand("Mirror", {"shapes": [...], "baseX": 0, "baseY": 0, "baseZ": 0, "dirX": 1, "dirY": 0, "dirZ": 0})\n'
        '  CAD.executeCommand("Delete", {"shapes": [...]})\n'
        '  CAD.executeCommand("Visibility", {"shapes": [...], "visible": True})\n'
        '  CAD.executeCommand("Transparency", {"shapes": [...], "transparency": 0.5})\n'
        '  CAD.executeCommand("Color", {"shapes": [...], "r": 255, "g": 0, "b": 0})\n'
        '  CAD.executeCommand("Material", {"shapes": [...], "material": "Steel"})\n'
        '  CAD.executeCommand("EnableShape", {"shapes": [...], "enabled": True})\n'
        '  CAD.executeCommand("MakeGroup", {"shapes": [...], "groupName": "group1"})\n'
        '  CAD.executeCommand("BoxEdit", {"shapeName": "box1", "length": 10, "width": 10, "height": 10})\n'
        '  CAD.executeCommand("CylinderEdit", {"shapeName": "cyl1", "radius": 5, "height": 10, "angle": 360})\n'
        '  CAD.executeCommand("SphereEdit", {"shapeName": "sph1", "radius": 5, "angle1": -180, "angle2": 180, "angle3": 360})\n'
        '  CAD.executeCommand("ConeEdit", {"shapeName": "cone1", "radius1": 5, "radius2": 2, "height": 10, "angle": 360})\n'
        '  CAD.executeCommand("TorusEdit", {"shapeName": "tor1", "radius": 50, "sweepRadius": 20})\n'
        '  CAD.renameShape(old_name, new_name), CAD.shapeVolume(name), CAD.shapeArea(name)\n'
        '  CAD.shapeBoundingBox(name), CAD.shapeDistance(name1, name2), CAD.shapeAngle(edge1, edge2)\n'
        '  CAD.shapeMassProperties(name)\n'
        '  CAD.uniteShapes(name, shape1, shape2), CAD.subtractShapes(name, shape1, shape2)\n'
        '  CAD.commonShapes(name, shape1, shape2), CAD.chopShapes(name, shape1, shape2)\n'
        '\n'
        'Examples:\n'
        '  a = box(100, 200, 20)            # a box at the origin\n'
        '  b = cylinder(50, 100)            # a cylinder at the origin\n'
        '  s = sphere(30)                   # a sphere of radius 30\n'
        '  t = torus(50, 20)                # a full torus\n'
        '  c = cone(30, 10, 50)             # a cone\n'
        '  chamfer([a], 1.0)                # chamfer every edge of a\n'
        '  fillet([b], 2.0)                 # fillet every edge of b\n'
        '  extrude([a], 20, (0,0,1))        # extrude upwards\n'
        '  unite([a, b])                    # unite a list of shapes\n'
        '  subtract(a, b)                   # a minus b\n'
        '  common(a, b)                     # the intersection of a and b\n'
        '  chop(a, b)                       # a chopped by b\n'
        '  m = box(50, 50, 50, name="mybox")  # a box with a name of your own')

    def _cad():
        return globals()['CAD']

    # Primitives
    def box(length, width, height, x=0, y=0, z=0, name=''):
        return _cad().createBoxAt(name, x, y, z, length, width, height)

    def box_at(x, y, z, length, width, height, name=''):
        return _cad().createBoxAt(name, x, y, z, length, width, height)

    def cylinder(radius, height, x=0, y=0, z=0, name=''):
        return _cad().createCylinderAt(name, x, y, z, radius, height)

    def sphere(radius, x=0, y=0, z=0, name=''):
        return _cad().createSphereAt(name, x, y, z, radius)

    def torus(radius, sweepRadius, x=0, y=0, z=0, angle1=-180, angle2=180, angle3=360, name=''):
        return _cad().createTorusAt(name, x, y, z, radius, sweepRadius, angle1, angle2, angle3)

    def torus_at(x, y, z, radius, sweepRadius, angle1=-180, angle2=180, angle3=360, name=''):
        return _cad().createTorusAt(name, x, y, z, radius, sweepRadius, angle1, angle2, angle3)

    def cone(radius1, radius2, height, x=0, y=0, z=0, name=''):
        return _cad().createConeAt(name, x, y, z, radius1, radius2, height)

    def cone_at(x, y, z, radius1, radius2, height, name=''):
        return _cad().createConeAt(name, x, y, z, radius1, radius2, height)

    # Views
    def set_view(preset='ISO'):
        return _cad().setView(str(preset))

    def view_iso():
        return _cad().setISOView()

    def view_xy():
        return _cad().setXYView()

    def view_xz():
        return _cad().setXZView()

    def view_yx():
        return _cad().setYXView()

    def view_zx():
        return _cad().setZXView()

    def view_zy():
        return _cad().setZYView()

    def fit_view():
        return _cad().resetCameraView()

    # Operations through CAD's own methods (shape names resolved)
    def rotate(shapes=None, angle_deg=0, axis=(0, 0, 1), base=(0, 0, 0)):
        ax, ay, az = _vec(axis, (0, 0, 1))
        bx, by, bz = _vec(base, (0, 0, 0))
        return _cad().rotateShapes('', _resolved(shapes), angle_deg, ax, ay, az, bx, by, bz)

    def scale(shapes=None, factor=1.0, base=(0, 0, 0)):
        bx, by, bz = _vec(base, (0, 0, 0))
        return _cad().scaleShapes('', _resolved(shapes), factor, bx, by, bz)

    def slice(shapes=None, base=(0, 0, 0), normal=(0, 0, 1)):
        bx, by, bz = _vec(base, (0, 0, 0))
        nx, ny, nz = _vec(normal, (0, 0, 1))
        return _cad().sliceShapes('', _resolved(shapes), bx, by, bz, nx, ny, nz)

    def shell(shapes=None, thickness=1.0):
        return _cad().shellShapes('', _resolved(shapes), thickness)

    def split(shapes=None, base=(0, 0, 0), normal=(0, 0, 1)):
        bx, by, bz = _vec(base, (0, 0, 0))
        nx, ny, nz = _vec(normal, (0, 0, 1))
        return _cad().splitShapes('', _resolved(shapes), bx, by, bz, nx, ny, nz)

    def draft(shapes=None, angle_deg=3.0, base=(0, 0, 0), pull_dir=(0, 0, 1)):
        bx, by, bz = _vec(base, (0, 0, 0))
        dx, dy, dz = _vec(pull_dir, (0, 0, 1))
        return _cad().draftShapes('', _resolved(shapes), angle_deg, bx, by, bz, dx, dy, dz)

    def sweep(section=None, path=None):
        sec = '' if section is None else _resolve_one(section)
        pth = '' if path is None else _resolve_one(path)
        return _cad().sweepShape('', sec, pth)

    def loft(sections=None, solid=True, ruled=False, check_compatibility=True):
        return _cad().loftShapes('', _resolved(sections), solid, ruled, check_compatibility)

    def advanced_loft(profiles=None, guides=None, solid=False, ruled=False, tolerance=1e-6,
                      check_compatibility=True, smoothing=True, continuity=1, max_degree=8,
                      parametrization=1, guide_mode=1, name=''):
        cad = _cad()
        if hasattr(cad, 'advancedLoftShapesEx'):
            return cad.advancedLoftShapesEx(str(name), _resolved(profiles), _resolved(guides),
                                            bool(solid), bool(ruled), float(tolerance),
                                            bool(check_compatibility), bool(smoothing),
                                            int(continuity), int(max_degree),
                                            int(parametrization), int(guide_mode))
        return cad.executeCommand('AdvancedLoft', {
            'name': str(name), 'profiles': _resolved(profiles), 'guides': _resolved(guides),
            'solid': bool(solid), 'ruled': bool(ruled), 'tolerance': float(tolerance),
            'checkCompatibility': bool(check_compatibility), 'smoothing': bool(smoothing),
            'continuity': int(continuity), 'maxDegree': int(max_degree),
            'parametrization': int(parametrization), 'guideMode': int(guide_mode)})

    # Operations through named commands (names passed as given)
    def extrude(shapes=None, length=10.0, direction=(0, 0, 1)):
        dx, dy, dz = _vec(direction, (0, 0, 1))
        return _cad().executeCommand('Extrude', {'shapes': _names(shapes), 'length': float(length),
                                                 'dirX': dx, 'dirY': dy, 'dirZ': dz})

    def revolve(shapes=None, angle_deg=360.0, axis=(0, 0, 1), base=(0, 0, 0)):
        dx, dy, dz = _vec(axis, (0, 0, 1))
        bx, by, bz = _vec(base, (0, 0, 0))
        return _cad().executeCommand('Revolve', {'shapes': _names(shapes), 'angleDeg': float(angle_deg),
                                                 'dirX': dx, 'dirY': dy, 'dirZ': dz,
                                                 'baseX': bx, 'baseY': by, 'baseZ': bz})

    def offset(shapes=None, distance=1.0):
        return _cad().executeCommand('Offset', {'shapes': _names(shapes), 'distance': float(distance)})

    def fillet(shapes=None, radius=1.0):
        return _cad().executeCommand('Fillet', {'shapes': _names(shapes), 'radius': float(radius)})

    def chamfer(shapes=None, distance=1.0, edges=None):
        parameters = {'shapes': _names(shapes), 'distance': float(distance)}
        if edges is not None:
            parameters['edges'] = list(edges) if isinstance(edges, (list, tuple)) else [edges]
        return _cad().executeCommand('Chamfer', parameters)

    def move(shapes=None, delta=(0, 0, 0)):
        dx, dy, dz = _vec(delta, (0, 0, 0))
        return _cad().executeCommand('Move', {'shapes': _names(shapes), 'dx': dx, 'dy': dy, 'dz': dz})

    def copy(shapes=None, delta=(0, 0, 0)):
        dx, dy, dz = _vec(delta, (0, 0, 0))
        return _cad().executeCommand('Copy', {'shapes': _names(shapes), 'dx': dx, 'dy': dy, 'dz': dz})

    def array(shapes=None, count=2, offset=(0, 0, 0)):
        dx, dy, dz = _vec(offset, (0, 0, 0))
        return _cad().executeCommand('Array', {'shapes': _names(shapes), 'count': int(count),
                                               'dx': dx, 'dy': dy, 'dz': dz})

    def circular_array(shapes=None, count=3, angle_deg=30.0, center=(0, 0, 0), axis=(0, 0, 1)):
        bx, by, bz = _vec(center, (0, 0, 0))
        dx, dy, dz = _vec(axis, (0, 0, 1))
        return _cad().executeCommand('CircularArray', {'shapes': _names(shapes), 'count': int(count),
                                                       'baseX': bx, 'baseY': by, 'baseZ': bz,
                                                       'dirX': dx, 'dirY': dy, 'dirZ': dz,
                                                       'angleDeg': float(angle_deg)})

    def mirror(shapes=None, base=(0, 0, 0), normal=(1, 0, 0)):
        bx, by, bz = _vec(base, (0, 0, 0))
        nx, ny, nz = _vec(normal, (1, 0, 0))
        cad = _cad()
        if hasattr(cad, 'mirrorShapes'):
            return cad.mirrorShapes(_names(shapes), bx, by, bz, nx, ny, nz)
        return cad.executeCommand('Mirror', {'shapes': _names(shapes), 'baseX': bx, 'baseY': by,
                                             'baseZ': bz, 'dirX': nx, 'dirY': ny, 'dirZ': nz})

    def sew(shapes=None, tolerance=1e-6, strict_validation=False):
        cad = _cad()
        if hasattr(cad, 'sewShapes'):
            return cad.sewShapes('', _names(shapes), float(tolerance), bool(strict_validation))
        return cad.executeCommand('Sew', {'shapes': _names(shapes), 'tolerance': float(tolerance),
                                          'strictValidation': bool(strict_validation)})

    def curve_array(shapes, curve, count=3, align=True):
        return _cad().executeCommand('CurveDrivenArray', {'shapes': _names(shapes), 'curve': curve,
                                                          'count': int(count),
                                                          'alignToTangent': bool(align)})

    def fill_pattern(shapes, face, spacing_x=20, spacing_y=20, pattern='grid'):
        return _cad().executeCommand('FillPattern', {'shapes': _names(shapes), 'face': face,
                                                     'spacingX': float(spacing_x),
                                                     'spacingY': float(spacing_y),
                                                     'patternType': 0 if pattern == 'grid' else 1})

    def ref_plane(base=(0, 0, 0), normal=(0, 0, 1), size=200.0):
        bx, by, bz = _vec(base, (0, 0, 0))
        nx, ny, nz = _vec(normal, (0, 0, 1))
        return _cad().executeCommand('RefPlane', {'baseX': bx, 'baseY': by, 'baseZ': bz,
                                                  'normalX': nx, 'normalY': ny, 'normalZ': nz,
                                                  'size': float(size)})

    def ref_plane_3pts(p1, p2, p3):
        return _cad().executeCommand('RefPlane', {'p1x': p1[0], 'p1y': p1[1], 'p1z': p1[2],
                                                  'p2x': p2[0], 'p2y': p2[1], 'p2z': p2[2],
                                                  'p3x': p3[0], 'p3y': p3[1], 'p3z': p3[2]})

    def ref_plane_offset(face_name, offset):
        return _cad().executeCommand('RefPlane', {'face': face_name, 'offset': float(offset)})

    def ref_axis(p1=(0, 0, 0), p2=(0, 0, 100)):
        return _cad().executeCommand('RefAxis', {'p1x': p1[0], 'p1y': p1[1], 'p1z': p1[2],
                                                 'p2x': p2[0], 'p2y': p2[1], 'p2z': p2[2]})

    def ref_point(x=0, y=0, z=0):
        return _cad().executeCommand('RefPoint', {'x': float(x), 'y': float(y), 'z': float(z)})

    def _put_vec(parameters, value, keys):
        if _is_vec(value):
            for key, item in zip(keys, value):
                parameters[key] = item

    def _put_given(parameters, **values):
        for key, value in values.items():
            if value is not None:
                parameters[key] = float(value)

    _BASE = ('baseX', 'baseY', 'baseZ')
    _DIR = ('dirX', 'dirY', 'dirZ')

    def edit_box(name, length=None, width=None, height=None, base=(0, 0, 0), normal=(0, 0, 1)):
        parameters = {'shapeName': name}
        _put_given(parameters, length=length, width=width, height=height)
        _put_vec(parameters, base, _BASE)
        _put_vec(parameters, normal, _DIR)
        return _cad().executeCommand('BoxEdit', parameters)

    def edit_cylinder(name, radius=None, height=None, base=(0, 0, 0), normal=(0, 0, 1), angle=360.0):
        parameters = {'shapeName': name}
        _put_given(parameters, radius=radius, height=height)
        _put_vec(parameters, base, _BASE)
        _put_vec(parameters, normal, _DIR)
        parameters['angle'] = float(angle)
        return _cad().executeCommand('CylinderEdit', parameters)

    def edit_sphere(name, radius=None, center=(0, 0, 0), angle1=-180.0, angle2=180.0, angle3=360.0):
        parameters = {'shapeName': name}
        _put_given(parameters, radius=radius)
        _put_vec(parameters, center, ('centerX', 'centerY', 'centerZ'))
        parameters.update({'angle1': float(angle1), 'angle2': float(angle2), 'angle3': float(angle3)})
        return _cad().executeCommand('SphereEdit', parameters)

    def edit_cone(name, radius1=None, radius2=None, height=None, base=(0, 0, 0), normal=(0, 0, 1),
                  angle=360.0):
        parameters = {'shapeName': name}
        _put_given(parameters, radius1=radius1, radius2=radius2, height=height)
        _put_vec(parameters, base, _BASE)
        _put_vec(parameters, normal, _DIR)
        parameters['angle'] = float(angle)
        return _cad().executeCommand('ConeEdit', parameters)

    def edit_torus(name, radius=None, sweepRadius=None, base=(0, 0, 0), angle1=-180.0, angle2=180.0,
                   angle3=360.0):
        parameters = {'shapeName': name}
        _put_given(parameters, radius=radius, sweepRadius=sweepRadius)
        _put_vec(parameters, base, _BASE)
        parameters.update({'angle1': float(angle1), 'angle2': float(angle2), 'angle3': float(angle3)})
        return _cad().executeCommand('TorusEdit', parameters)

    # Analyses
    def curvature_map(face_name, u_samples=24, v_samples=24):
        return _cad().analyzeFaceCurvatureMap(face_name, u_samples, v_samples)

    def zebra_stripes(face_name, view_dir=(0, 0, 1), u_samples=24, v_samples=24, freq=18.0):
        vx, vy, vz = _vec(view_dir, (0, 0, 1))
        return _cad().analyzeFaceZebraMap(face_name, vx, vy, vz, u_samples, v_samples, freq)

    def draft_analysis(shape_name, pull_dir=(0, 0, 1), angle_tol=3.0, u_samples=12, v_samples=12):
        dx, dy, dz = _vec(pull_dir, (0, 0, 1))
        return _cad().analyzeDraft(shape_name, dx, dy, dz, angle_tol, u_samples, v_samples)

    def min_radius(shape_name, samples=24):
        return _cad().analyzeMinRadius(shape_name, samples)

    def thickness_analysis(shape_name, samples=24):
        return _cad().analyzeThickness(shape_name, samples)

    def apply_coloring(shape_name, analysis_type, dir=(0, 0, 1), u_samples=24, v_samples=24):
        dx, dy, dz = _vec(dir, (0, 0, 1))
        return _cad().applyAnalysisColoring(shape_name, analysis_type, dx, dy, dz, u_samples, v_samples)

    def clear_coloring(shape_name):
        return _cad().clearAnalysisColoring(shape_name)

    def env_reflection(shape_name, view_dir=(0, 0, 1), u_samples=24, v_samples=24, grid_size=0.5):
        vx, vy, vz = _vec(view_dir, (0, 0, 1))
        return _cad().analyzeEnvironmentReflection(shape_name, vx, vy, vz, u_samples, v_samples, grid_size)

    def adjacency_continuity(shape_name, tolerance=1e-6):
        return _cad().evaluateShapeAdjacencyContinuity(shape_name, tolerance)

    # Features
    def feature_params(name):
        return _cad().getFeatureParameters(name)

    def feature_params_by_id(feature_id):
        return _cad().getFeatureParametersById(int(feature_id))

    def rebuild_feature(name, **kwargs):
        return _cad().rebuildFeature(name, dict(kwargs))

    def rebuild_feature_by_id(feature_id, **kwargs):
        return _cad().rebuildFeatureById(int(feature_id), dict(kwargs))

    def list_features():
        return _cad().getAllFeatures()

    # Queries
    def rename_shape(old_name, new_name):
        return _cad().renameShape(old_name, new_name)

    def shape_volume(name):
        return _cad().shapeVolume(name)

    def shape_area(name):
        return _cad().shapeArea(name)

    def shape_bbox(name):
        return _cad().shapeBoundingBox(name)

    def shape_distance(name1, name2):
        return _cad().shapeDistance(name1, name2)

    def shape_angle(edge1, edge2):
        return _cad().shapeAngle(edge1, edge2)

    def shape_mass_props(name):
        return _cad().shapeMassProperties(name)

    # Booleans: a list of names, the selection, or two names
    def _boolean(method, word, shape1, shape2):
        operation = getattr(_cad(), method)
        if isinstance(shape1, list) and shape2 is None:
            names = _resolved(shape1)
            if len(names) >= 2:
                return operation('', names)
            return operation('', '', '')
        if shape1 is None or shape2 is None:
            return operation('', '', '')
        a = _resolve_one(shape1)
        b = _resolve_one(shape2)
        result = operation('', a, b)
        if not result:
            print(word + ' failed: shape1=' + str(a) + ', shape2=' + str(b))
        return result

    def unite(shape1=None, shape2=None):
        print('Unite function called with shape1=' + str(shape1) + ', shape2=' + str(shape2))
        cad = _cad()
        g = globals()
        if isinstance(shape1, list) and shape2 is None:
            names = [g.get(item, item) if isinstance(item, str) else item for item in shape1]
            if len(names) >= 2:
                result = cad.uniteShapes('', names)
                print('Unite result (list): ' + str(result))
                return result
            result = cad.uniteShapes('', '', '')
            print('Unite result (list fallback selection): ' + str(result))
            return result
        if shape1 is None or shape2 is None:
            result = cad.uniteShapes('', '', '')
            print('Unite result (selection): ' + str(result))
            return result
        a = g[shape1] if isinstance(shape1, str) and shape1 in g else shape1
        b = g[shape2] if isinstance(shape2, str) and shape2 in g else shape2
        print('Unite: shape1=' + str(a) + ', shape2=' + str(b))
        result = cad.uniteShapes('', a, b)
        print('Unite result: ' + str(result))
        if not result:
            print('Unite failed: shape1=' + str(a) + ', shape2=' + str(b))
        return result

    def subtract(shape1=None, shape2=None):
        return _boolean('subtractShapes', 'Subtract', shape1, shape2)

    def common(shape1=None, shape2=None):
        return _boolean('commonShapes', 'Common', shape1, shape2)

    def chop(shape1=None, shape2=None):
        return _boolean('chopShapes', 'Chop', shape1, shape2)

    def help():
        print(_HELP_PAGE)

    helpers = dict(locals())
    return {name: value for name, value in helpers.items() if not name.startswith('_')}


def _ovra_prelude_names(helpers):
    import math
    names = set(helpers) | {name for name in dir(math) if not name.startswith('_')}
    return frozenset(names | {'sys', 'io', 'ctypes', 'sysconfig', 'platform', 'run_file',
                              'run_script_file'})


_ovra_helpers = _ovra_cad_helpers()
globals().update(_ovra_helpers)
# What the console's "Clear Variables" keeps.
_prelude_names = _ovra_prelude_names(_ovra_helpers)
del _ovra_cad_helpers, _ovra_helpers, _ovra_prelude_names
)ovra_py";
}
