// The reference and free-form creation actions: point, axis, plane, polyhedron, B-spline,
// Bezier curve and NURBS surface.
#include "TirvelAutomationService.h"

QVariantMap TirvelAutomationService::runCreatePoint(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runCreateAxis(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runCreatePlane(const QString& action, const QVariantMap&)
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

QVariantMap TirvelAutomationService::runCreateBezier(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::runCreateNurbsSurface(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}
