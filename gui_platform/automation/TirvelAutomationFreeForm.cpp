// The reference and free-form creation actions: point, axis, plane, polyhedron, B-spline,
// Bezier curve and NURBS surface.
#include "TirvelAutomationService.h"

#include "AutomationShapeStatus.h"
#include "PythonCommandManager.h"
#include "ShapeLabelMgr.h"
#include "TirvelActionResult.h"
#include "TirvelFreeFormParameters.h"

namespace {

// The two error codes these handlers report.
const QString kInvalidArgument = QStringLiteral("INVALID_ARGUMENT");
const QString kScriptFailed = QStringLiteral("SCRIPT_EXECUTION_FAILED");

} // namespace

// Shared by point, axis and plane: refuse, snapshot the shape names, run the named command, then
// report the names that appeared.
QVariantMap TirvelAutomationService::runReferenceCommand(const QString& action, const QString& refusal,
                                                         const QString& command, const QVariantMap& parameters,
                                                         const QString& failure, const QString& success)
{
    if (!refusal.isEmpty())
        return failureResult(action, kInvalidArgument, refusal);
    // The snapshot has to come before the command, or the new shape would already be in it and
    // nothing would count as created.
    const QSet<QString> before = AutomationShapes::snapshotShapeNames();
    if (!m_commandManager->executeCommand(command, parameters))
        return failureResult(action, kScriptFailed, failure);
    // A new shape that took a name the document already had is not among the new names.
    const QStringList created = AutomationShapes::collectNewShapeNames(before);
    QVariantMap data;
    // The first new name wins. With none found, the name sent in the command is reported instead.
    data.insert(QStringLiteral("shape_name"),
                created.isEmpty() ? parameters.value(QStringLiteral("name")).toString() : created.constFirst());
    data.insert(QStringLiteral("created_shape_names"), created);
    return TirvelActionResult::success(action, success, data).toVariantMap();
}

// If readPoint refuses, the command map is never used, because runReferenceCommand returns on the
// refusal first.
QVariantMap TirvelAutomationService::runCreatePoint(const QString& action, const QVariantMap& args)
{
    TirvelFreeForm::ReferenceParameters parameters;
    const QString refusal = TirvelFreeForm::readPoint(args, parameters);
    return runReferenceCommand(action, refusal, QStringLiteral("RefPoint"), parameters.command,
                               QStringLiteral("Failed to create point."), QStringLiteral("Point created."));
}

// Axis: readAxis has already defaulted the direction and length and refused a zero direction
// before this call.
QVariantMap TirvelAutomationService::runCreateAxis(const QString& action, const QVariantMap& args)
{
    TirvelFreeForm::ReferenceParameters parameters;
    const QString refusal = TirvelFreeForm::readAxis(args, parameters);
    return runReferenceCommand(action, refusal, QStringLiteral("RefAxis"), parameters.command,
                               QStringLiteral("Failed to create axis."), QStringLiteral("Axis created."));
}

// Plane: same path as the axis, with a normal and a size in place of a direction and a length.
QVariantMap TirvelAutomationService::runCreatePlane(const QString& action, const QVariantMap& args)
{
    TirvelFreeForm::ReferenceParameters parameters;
    const QString refusal = TirvelFreeForm::readPlane(args, parameters);
    return runReferenceCommand(action, refusal, QStringLiteral("RefPlane"), parameters.command,
                               QStringLiteral("Failed to create plane."), QStringLiteral("Plane created."));
}

// Unlike the reference shapes, the requested name is not sent with the command; it is applied by
// renaming the created shape.
QVariantMap TirvelAutomationService::runCreatePolyhedron(const QString& action, const QVariantMap& args)
{
    TirvelFreeForm::PolyhedronParameters parameters;
    const QString refusal = TirvelFreeForm::readPolyhedron(args, parameters);
    if (!refusal.isEmpty())
        return failureResult(action, kInvalidArgument, refusal);
    const QSet<QString> before = AutomationShapes::snapshotShapeNames();
    // The command names the polyhedron itself; the requested name is set afterwards.
    const QVariantMap command{{QStringLiteral("x"), parameters.x},
                              {QStringLiteral("y"), parameters.y},
                              {QStringLiteral("z"), parameters.z},
                              {QStringLiteral("edgeLength"), parameters.edgeLength}};
    if (!m_commandManager->executeCommand(QStringLiteral("Polyhedron"), command))
        return failureResult(action, kScriptFailed, QStringLiteral("Failed to create polyhedron."));
    // Reported as the requested name when no new name appears, since nothing is renamed then.
    QString reported = parameters.name;
    const QStringList created = AutomationShapes::collectNewShapeNames(before);
    if (!created.isEmpty()) {
        reported = created.constFirst();
        // The first new shape is looked up by its exact name so that it can be given the requested
        // one.
        const TopoDS_Shape shape = findShapeByExactName(reported);
        // Left under the document's own name when the rename is impossible.
        if (!shape.IsNull() && ShapeLabelMgr::GetInstance()->SetShapeName(&shape, parameters.name.toStdString()))
            reported = parameters.name;
    }
    QVariantMap data;
    data.insert(QStringLiteral("shape_name"), reported);
    // Always holds exactly one name, the reported one, even when no new shape was detected.
    data.insert(QStringLiteral("created_shape_names"), QStringList{reported});
    data.insert(QStringLiteral("edge_length"), parameters.edgeLength);
    return TirvelActionResult::success(action, QStringLiteral("Polyhedron created."), data).toVariantMap();
}

QVariantMap TirvelAutomationService::runCreateBSpline(const QString& action, const QVariantMap& args)
{
    TirvelFreeForm::CurveParameters parameters;
    const QString refusal = TirvelFreeForm::readBSpline(args, parameters);
    if (!refusal.isEmpty())
        return failureResult(action, kInvalidArgument, refusal);
    // The manager returns the created shape's name; an empty string means the curve was not built.
    const QString created = m_commandManager->createBSplineCurve(parameters.name, parameters.points,
                                                                 parameters.degree, parameters.periodic);
    if (created.isEmpty())
        return failureResult(action, kScriptFailed, QStringLiteral("Failed to create BSpline curve."));
    QVariantMap data;
    data.insert(QStringLiteral("shape_name"), created);
    // The number of entries as given, which readCurve has already required to be at least two.
    data.insert(QStringLiteral("point_count"), static_cast<qint64>(parameters.pointCount));
    data.insert(QStringLiteral("degree"), parameters.degree);
    data.insert(QStringLiteral("periodic"), parameters.periodic);
    return TirvelActionResult::success(action, QStringLiteral("BSpline curve created."), data).toVariantMap();
}

QVariantMap TirvelAutomationService::runCreateBezier(const QString& action, const QVariantMap& args)
{
    TirvelFreeForm::CurveParameters parameters;
    const QString refusal = TirvelFreeForm::readBezier(args, parameters);
    if (!refusal.isEmpty())
        return failureResult(action, kInvalidArgument, refusal);
    // Bezier sends only the name and the points; it has no degree or periodic flag.
    const QString created = m_commandManager->createBezierCurve(parameters.name, parameters.points);
    if (created.isEmpty())
        return failureResult(action, kScriptFailed, QStringLiteral("Failed to create bezier curve."));
    QVariantMap data;
    data.insert(QStringLiteral("shape_name"), created);
    data.insert(QStringLiteral("point_count"), static_cast<qint64>(parameters.pointCount));
    return TirvelActionResult::success(action, QStringLiteral("Bezier curve created."), data).toVariantMap();
}

QVariantMap TirvelAutomationService::runCreateNurbsSurface(const QString& action, const QVariantMap& args)
{
    TirvelFreeForm::SurfaceParameters parameters;
    const QString refusal = TirvelFreeForm::readSurface(args, parameters);
    if (!refusal.isEmpty())
        return failureResult(action, kInvalidArgument, refusal);
    // The grid rows reach the manager as readSurface left them, with any non-list row unchanged.
    const QString created = m_commandManager->createNurbsSurfaceFromControlGrid(parameters.name, parameters.grid,
                                                                                parameters.degreeU, parameters.degreeV);
    if (created.isEmpty())
        return failureResult(action, kScriptFailed, QStringLiteral("Failed to create NURBS surface from control grid."));
    QVariantMap data;
    data.insert(QStringLiteral("shape_name"), created);
    // The number of rows, at least two after readSurface, not the number of control points.
    data.insert(QStringLiteral("row_count"), static_cast<qint64>(parameters.rowCount));
    data.insert(QStringLiteral("degree_u"), parameters.degreeU);
    data.insert(QStringLiteral("degree_v"), parameters.degreeV);
    return TirvelActionResult::success(action, QStringLiteral("NURBS surface created."), data).toVariantMap();
}
