// The transform bodies of the curve edits: offset, extend and trim. Each makes a new curve shape
// through the service's scripting object, which answers the new shape's name; the input curve
// stays as it was.
#include "TransformCurveSurfaceEditReadings.h"
#include "TransformFrame.h"

#include "PythonCommandManager.h"

namespace {

QVariantMap editCurve(TransformCall& call)
{
    TransformReadings::CurveEdit edit;
    QString refusal;
    TransformReadings::readCurveEdit(call.action(), call.args(), edit, refusal);
    if (!refusal.isEmpty())
        return call.failure(QStringLiteral("INVALID_ARGUMENT"), refusal);

    QVariantMap data{{QStringLiteral("curve"), edit.curve}};
    QString created;
    if (edit.operation == QLatin1String("OffsetCurve")) {
        created = call.cad().offsetCurve(edit.name, edit.curve, edit.distance);
        data.insert(QStringLiteral("distance"), edit.distance);
    } else if (edit.operation == QLatin1String("ExtendCurve")) {
        created = call.cad().extendCurve(edit.name, edit.curve, edit.distance, edit.atEnd);
        data.insert(QStringLiteral("distance"), edit.distance);
        data.insert(QStringLiteral("at_end"), edit.atEnd);
    } else {
        created = call.cad().trimCurve(edit.name, edit.curve, edit.u1, edit.u2);
        data.insert(QStringLiteral("u1"), edit.u1);
        data.insert(QStringLiteral("u2"), edit.u2);
    }
    if (created.isEmpty())
        return call.failure(QStringLiteral("SCRIPT_EXECUTION_FAILED"), edit.operation + QStringLiteral(" failed."));
    data.insert(QStringLiteral("shape_name"), created);
    return call.success(edit.operation + QStringLiteral(" completed."), data);
}

} // namespace

const TransformBodyTable& transformCurveEditBodies()
{
    static const TransformBodyTable table{
        {"geometry.transform.offset_curve", &editCurve},
        {"geometry.transform.extend_curve", &editCurve},
        {"geometry.transform.trim_curve", &editCurve},
    };
    return table;
}
