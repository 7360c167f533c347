// Geometry actions and the shape status records, not built yet: the family answers
// "NOT_IMPLEMENTED" and the status routines answer empty values.
#include "TirvelAutomationService.h"

#include "TirvelActionResult.h"

QVariantMap TirvelAutomationService::executeGeometryAction(const QString& action, const QVariantMap&)
{
    return notImplementedResult(action);
}

QVariantMap TirvelAutomationService::successGeometryResult(const QString& action, const QString& message,
                                                           const QVariantMap& data, const QStringList&,
                                                           const QStringList&) const
{
    return TirvelActionResult::success(action, message, data).toVariantMap();
}

QVariantMap TirvelAutomationService::failureGeometryResult(const QString& action, const QString& code,
                                                           const QString& message, const QStringList&,
                                                           const QStringList&) const
{
    return TirvelActionResult::failure(action, code, message, false).toVariantMap();
}

QVariantMap TirvelAutomationService::buildGeometryStatus(const QStringList&, const QStringList&) const
{
    return QVariantMap();
}

QVariantMap TirvelAutomationService::buildShapeStatusRecord(const QString&) const
{
    return QVariantMap();
}

TopoDS_Shape TirvelAutomationService::findShapeByExactName(const QString&) const
{
    return TopoDS_Shape();
}

QStringList TirvelAutomationService::collectAllShapeNames() const
{
    return QStringList();
}

int TirvelAutomationService::countAllShapes() const
{
    return 0;
}
