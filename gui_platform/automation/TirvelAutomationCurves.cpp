// The planar curve creation actions: line, circle, rectangle, arc, ellipse and polygon.
#include "TirvelAutomationService.h"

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

QVariantMap TirvelAutomationService::runCreatePolygon(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}
