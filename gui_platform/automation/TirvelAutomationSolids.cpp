// The solid primitive creation actions: box, cylinder, sphere, cone and torus, plain and
// placed ("_at").
#include "TirvelAutomationService.h"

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
