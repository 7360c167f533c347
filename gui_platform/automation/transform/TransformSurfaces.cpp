// The transform bodies of the surface construction: each names every input by its own
// argument, calls one method of the scripting object, which adds one new shape and answers
// its name (empty on failure), and echoes what it passed. The constraint and interior-point
// lists go to the method as given; the result only counts them.
#include "TransformFrame.h"
#include "TransformSurfaceReadings.h"

#include "PythonCommandManager.h"

namespace {

using TransformReadings::SurfaceBuild;

using Build = QString (*)(PythonCommandManager&, const SurfaceBuild&, QVariantMap&);

// Reads, refuses a blank required argument, builds and reports; `build` calls the method and
// fills the echoes.
QVariantMap run(TransformCall& call, Build build)
{
    SurfaceBuild v;
    QString refusal;
    // A refusal is detected by its non-empty text, not by a return value.
    TransformReadings::readSurfaceBuild(call.action(), call.args(), v, refusal);
    if (!refusal.isEmpty())
        return call.failure(QStringLiteral("INVALID_ARGUMENT"), refusal);
    // `build` fills the echoes before it calls the method, but they are dropped when the method
    // answers an empty name.
    QVariantMap data;
    const QString created = build(call.cad(), v, data);
    // The failure text is the operation followed by " failed.".
    if (created.isEmpty())
        return call.failure(QStringLiteral("SCRIPT_EXECUTION_FAILED"), v.operation + QStringLiteral(" failed."));
    // The new shape's name is added after the echoes.
    data.insert(QStringLiteral("shape_name"), created);
    return call.success(v.operation + QStringLiteral(" completed."), data);
}

QString projectCurve(PythonCommandManager& cad, const SurfaceBuild& v, QVariantMap& data)
{
    // The direction is echoed component by component, together with the curve and the surface it
    // is projected onto.
    data = {{QStringLiteral("curve"), v.curve},
            {QStringLiteral("surface"), v.surface},
            {QStringLiteral("dir_x"), v.dirX},
            {QStringLiteral("dir_y"), v.dirY},
            {QStringLiteral("dir_z"), v.dirZ}};
    return cad.projectCurveToSurface(v.name, v.curve, v.surface, v.dirX, v.dirY, v.dirZ);
}

QString extendSurface(PythonCommandManager& cad, const SurfaceBuild& v, QVariantMap& data)
{
    // The index is echoed as given, although the extension takes boundary 2 outside 1 to 4.
    data = {{QStringLiteral("face"), v.face},
            {QStringLiteral("distance"), v.distance},
            {QStringLiteral("edge_index"), v.edgeIndex},
            {QStringLiteral("continuity"), v.continuity}};
    return cad.extendSurface(v.name, v.face, v.distance, v.edgeIndex, v.continuity);
}

QString sew(PythonCommandManager& cad, const SurfaceBuild& v, QVariantMap& data)
{
    // strict_validation is echoed beside the tolerance, so the caller sees which mode the sewing
    // used.
    data = {{QStringLiteral("shapes"), v.shapes},
            {QStringLiteral("tolerance"), v.tolerance},
            {QStringLiteral("strict_validation"), v.strictValidation}};
    return cad.sewShapes(v.name, v.shapes, v.tolerance, v.strictValidation);
}

QString fillHole(PythonCommandManager& cad, const SurfaceBuild& v, QVariantMap& data)
{
    data = {{QStringLiteral("boundary"), v.boundary},
            {QStringLiteral("continuity_hint"), v.continuityHint},
            {QStringLiteral("constraint_count"), qint64(v.constraints.size())}};
    return cad.fillHoleFromShape(v.name, v.boundary, v.continuityHint, v.constraints);
}

QString patchSurface(PythonCommandManager& cad, const SurfaceBuild& v, QVariantMap& data)
{
    data = {{QStringLiteral("boundary"), v.boundary},
            {QStringLiteral("interior_point_count"), qint64(v.interiorPoints.size())},
            {QStringLiteral("stiffness"), v.stiffness},
            {QStringLiteral("continuity"), v.continuity}};
    return cad.patchSurfaceShape(v.name, v.boundary, v.interiorPoints, v.stiffness, v.continuity);
}

QString intersectSurfaces(PythonCommandManager& cad, const SurfaceBuild& v, QVariantMap& data)
{
    // Only the two inputs are echoed; the curve that results is known only by its name.
    data = {{QStringLiteral("shape1"), v.shape1}, {QStringLiteral("shape2"), v.shape2}};
    return cad.intersectSurfacesShape(v.name, v.shape1, v.shape2);
}

QString blendSurface(PythonCommandManager& cad, const SurfaceBuild& v, QVariantMap& data)
{
    // The support faces are echoed also when not given.
    data = {{QStringLiteral("edge1"), v.edge1},
            {QStringLiteral("edge2"), v.edge2},
            {QStringLiteral("continuity"), v.continuity},
            {QStringLiteral("influence"), v.influence},
            {QStringLiteral("support_face1"), v.supportFace1},
            {QStringLiteral("support_face2"), v.supportFace2}};
    return cad.blendSurfaceShape(v.name, v.edge1, v.edge2, v.continuity, v.influence, v.supportFace1,
                                 v.supportFace2);
}

QString trimSurface(PythonCommandManager& cad, const SurfaceBuild& v, QVariantMap& data)
{
    data = {{QStringLiteral("face"), v.face},
            {QStringLiteral("curve"), v.curve},
            {QStringLiteral("project_curve"), v.projectCurve}};
    return cad.trimSurfaceShape(v.name, v.face, v.curve, v.projectCurve);
}

QString surfaceNetwork(PythonCommandManager& cad, const SurfaceBuild& v, QVariantMap& data)
{
    data = {{QStringLiteral("boundaries"), v.boundaries},
            {QStringLiteral("continuity_hint"), v.continuityHint},
            {QStringLiteral("constraint_count"), qint64(v.constraints.size())}};
    return cad.buildSurfaceNetwork(v.name, v.boundaries, v.continuityHint, v.constraints);
}

// Turns each builder into a plain body that takes a TransformCall, so the table can hold it; there
// is one instance per builder.
template <Build build>
QVariantMap body(TransformCall& call)
{
    return run(call, build);
}

} // namespace

const TransformBodyTable& transformSurfaceBodies()
{
    // Maps each surface action to its body. The table is built once, on first use.
    static const TransformBodyTable table{
        {"geometry.transform.project_curve_to_surface", &body<&projectCurve>},
        {"geometry.transform.extend_surface", &body<&extendSurface>},
        {"geometry.transform.sew", &body<&sew>},
        {"geometry.transform.fill_hole", &body<&fillHole>},
        {"geometry.transform.patch_surface", &body<&patchSurface>},
        {"geometry.transform.intersect_surfaces", &body<&intersectSurfaces>},
        {"geometry.transform.blend_surface", &body<&blendSurface>},
        {"geometry.transform.trim_surface", &body<&trimSurface>},
        {"geometry.transform.surface_network", &body<&surfaceNetwork>},
    };
    return table;
}
