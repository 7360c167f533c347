// The handlers of the modelling families (Booleans, measurements, analyses, features,
// assemblies, transforms, creation, collision settings, script and example runs, STEP replay
// runs) until each family is built: every one answers "NOT_IMPLEMENTED". A family that is
// built moves its handler and its argument table into its own source.
#include "TirvelAutomationService.h"

// Every handler in this file ignores its argument map and returns notImplementedResult(action) for
// the action it was given, so the reply does not depend on what the arguments hold.
QVariantMap TirvelAutomationService::runBoolean(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runMeasure(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runAnalyze(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runFeature(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runAssembly(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

// Transforms end here whatever their arguments; nothing is changed in the document.
QVariantMap TirvelAutomationService::runTransform(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

// executeCollisionAction sends all three collision actions here: get_configuration,
// set_configuration and get_last_check. All three currently get the same not-implemented reply.
QVariantMap TirvelAutomationService::runCollisionConfiguration(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

// The geometry route table sends both "geometry.create_box" and "geometry.create_box_at" here. The
// requested name is passed through, so the reply names whichever form the caller used.
QVariantMap TirvelAutomationService::runCreateBox(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runCreateCylinder(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runCreateSphere(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runCreateCone(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runCreateTorus(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

// The route table gives the plane no placed name, so only "geometry.create_plane" arrives here;
// its "_at" form fails in executeGeometryAction instead.
QVariantMap TirvelAutomationService::runCreatePlane(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runCreateAxis(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runCreatePoint(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

// Reached by both the plain and the "_at" line actions through the route table.
QVariantMap TirvelAutomationService::runCreateLine(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runCreateCircle(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runCreateRectangle(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runCreateArc(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runCreateEllipse(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

// Like the plane, axis, point, polyhedron, B-spline and NURBS rows, the Bezier row has no placed
// name, so only the plain action arrives.
QVariantMap TirvelAutomationService::runCreateBezier(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runCreatePolygon(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runCreatePolyhedron(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runCreateBSpline(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

// The target of "geometry.create_nurbs_surface_from_control_grid", the only route whose action
// name differs in form from its handler's name.
QVariantMap TirvelAutomationService::runCreateNurbsSurface(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

// The script, example and STEP replay handlers below also answer not-implemented for every action
// given.
QVariantMap TirvelAutomationService::runExampleScriptAction(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runScriptFileAction(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runStepReplayExportScript(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runStepReplayAcceptance(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runStepReplayAcceptanceBatch(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

