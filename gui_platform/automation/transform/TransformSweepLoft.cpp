// The transform bodies of the sweeps and lofts: each names every input by its own argument,
// calls one method of the scripting object and reports what it answered. The creating
// methods answer the new shape's name (empty on failure); the edits rebuild their shape on its
// own label and answer whether they did.
#include "../TirvelAutomationService.h"
#include "TransformFrame.h"
#include "TransformSweepLoftReadings.h"

#include "PythonCommandManager.h"

namespace {

using TransformReadings::SweepLoft;

// The two error codes of these bodies. Bad arguments are refused with the first; a scripting call
// that answers no shape or no change fails with the second.
const QString kSweepLoftInvalid = QStringLiteral("INVALID_ARGUMENT");
const QString kSweepLoftFailed = QStringLiteral("SCRIPT_EXECUTION_FAILED");

// A scaling law of none of its forms, refused as the argument check refuses.
bool refuseScaleLaw(TransformCall& call, QVariantMap& refusal)
{
    // Answers false, with refusal left untouched, when checkScaleLaw finds no problem with
    // scale_law.
    QString argument;
    const QString message = TransformReadings::checkScaleLaw(call.args(), &argument);
    if (message.isEmpty())
        return false;
    refusal = call.failure(kSweepLoftInvalid, message);
    // toMap hands back a copy of the failure's data. It is extended here and written back into
    // refusal below.
    QVariantMap data = refusal.value(QStringLiteral("data")).toMap();
    data.insert(QStringLiteral("argument"), argument);
    // When the service has no argument row for this action, the data carries only the offending
    // argument, without the allowed keys.
    if (const TirvelArgumentCheck::ActionArguments* row = TirvelAutomationService::argumentRow(call.action()))
        data.insert(QStringLiteral("allowed_arguments"), TirvelArgumentCheck::allowedArguments(row->keys));
    refusal.insert(QStringLiteral("data"), data);
    return true;
}

QVariantMap finishCreated(TransformCall& call, const QString& shapeName, const QString& operation, QVariantMap data)
{
    // An empty answer from the scripting method means the creation failed. Otherwise the new name
    // is added to the echoed data. For example, "Sweep" becomes "Sweep transform completed."
    if (shapeName.isEmpty())
        return call.failure(kSweepLoftFailed, operation + QStringLiteral(" transform failed."));
    data.insert(QStringLiteral("shape_name"), shapeName);
    return call.success(operation + QStringLiteral(" transform completed."), data);
}

QVariantMap finishEdited(TransformCall& call, bool changed, const QString& operation, QVariantMap data)
{
    // changed_in_place is set only on success. A false answer from the edit method fails with
    // SCRIPT_EXECUTION_FAILED.
    if (!changed)
        return call.failure(kSweepLoftFailed, operation + QStringLiteral(" failed."));
    data.insert(QStringLiteral("changed_in_place"), true);
    return call.success(operation + QStringLiteral(" completed."), data);
}

QVariantMap sweep(TransformCall& call)
{
    QVariantMap refusal;
    // The scale law is checked before the values are read. A malformed scale_law is therefore
    // refused even when name, section or path is also blank.
    if (refuseScaleLaw(call, refusal))
        return refusal;
    const SweepLoft v = TransformReadings::readSweepLoft(call.action(), call.args());
    // All three texts are required, and a single message covers any of them being blank.
    if (v.name.isEmpty() || v.section.isEmpty() || v.path.isEmpty())
        return call.failure(kSweepLoftInvalid, QStringLiteral("Sweep transform requires name, section, and path."));
    const QString created = call.cad().sweepShape(v.name, v.section, v.path, v.twistAngle, v.scaleLaw);
    return finishCreated(call, created, QStringLiteral("Sweep"),
                         {{QStringLiteral("section"), v.section}, {QStringLiteral("path"), v.path}});
}

QVariantMap editSweep(TransformCall& call)
{
    QVariantMap refusal;
    if (refuseScaleLaw(call, refusal))
        return refusal;
    const SweepLoft v = TransformReadings::readSweepLoft(call.action(), call.args());
    if (v.targetShape.isEmpty() || v.section.isEmpty() || v.path.isEmpty())
        return call.failure(kSweepLoftInvalid, QStringLiteral("EditSweep requires target_shape, section, and path."));
    // Acts on target_shape rather than a new name. Twist angle is echoed in the data; the scale
    // law is not.
    const bool changed = call.cad().editSweepShape(v.targetShape, v.section, v.path, v.twistAngle, v.scaleLaw);
    return finishEdited(call, changed, QStringLiteral("EditSweep"),
                        {{QStringLiteral("target_shape"), v.targetShape},
                         {QStringLiteral("section"), v.section},
                         {QStringLiteral("path"), v.path},
                         {QStringLiteral("twist_angle"), v.twistAngle}});
}

QVariantMap loftFlags(const SweepLoft& v)
{
    // The three flags shared by loft, edit_loft and advanced_loft, echoed as given after the
    // defaults of readSweepLoft.
    return {{QStringLiteral("solid"), v.solid},
            {QStringLiteral("ruled"), v.ruled},
            {QStringLiteral("check_compatibility"), v.checkCompatibility}};
}

QVariantMap loft(TransformCall& call)
{
    const SweepLoft v = TransformReadings::readSweepLoft(call.action(), call.args());
    // Lofts have no scale-law check. They need at least two sections, so a single section is
    // refused before any scripting call.
    if (v.name.isEmpty() || v.sections.size() < 2)
        return call.failure(kSweepLoftInvalid, QStringLiteral("Loft transform requires name and at least two sections."));
    const QString created = call.cad().loftShapes(v.name, v.sections, v.solid, v.ruled, v.checkCompatibility);
    QVariantMap data = loftFlags(v);
    data.insert(QStringLiteral("sections"), v.sections);
    return finishCreated(call, created, QStringLiteral("Loft"), data);
}

QVariantMap editLoft(TransformCall& call)
{
    const SweepLoft v = TransformReadings::readSweepLoft(call.action(), call.args());
    if (v.targetShape.isEmpty() || v.sections.size() < 2)
        return call.failure(kSweepLoftInvalid, QStringLiteral("EditLoft requires target_shape and at least two sections."));
    const bool changed = call.cad().editLoftShape(v.targetShape, v.sections, v.solid, v.ruled, v.checkCompatibility);
    QVariantMap data = loftFlags(v);
    data.insert(QStringLiteral("target_shape"), v.targetShape);
    data.insert(QStringLiteral("sections"), v.sections);
    return finishEdited(call, changed, QStringLiteral("EditLoft"), data);
}

QVariantMap sweep2(TransformCall& call)
{
    const SweepLoft v = TransformReadings::readSweepLoft(call.action(), call.args());
    // Requires both rails and at least two sections. continuity defaults to 0 here, because the
    // action is not advanced_loft.
    if (v.name.isEmpty() || v.rail1.isEmpty() || v.rail2.isEmpty() || v.sections.size() < 2)
        return call.failure(kSweepLoftInvalid,
                            QStringLiteral("Sweep2 transform requires name, rail1, rail2, and at least two sections."));
    const QString created = call.cad().sweep2Shape(v.name, v.rail1, v.rail2, v.sections, v.continuity);
    return finishCreated(call, created, QStringLiteral("Sweep2"),
                         {{QStringLiteral("rail1"), v.rail1},
                          {QStringLiteral("rail2"), v.rail2},
                          {QStringLiteral("sections"), v.sections},
                          {QStringLiteral("continuity"), v.continuity}});
}

QVariantMap advancedLoft(TransformCall& call)
{
    const SweepLoft v = TransformReadings::readSweepLoft(call.action(), call.args());
    // Only profiles need two entries. guides may be empty and are passed on as read.
    if (v.name.isEmpty() || v.profiles.size() < 2)
        return call.failure(kSweepLoftInvalid,
                            QStringLiteral("Advanced loft transform requires name and at least two profiles."));
    const QString created =
        call.cad().advancedLoftShapesEx(v.name, v.profiles, v.guides, v.solid, v.ruled, v.tolerance,
                                        v.checkCompatibility, v.smoothing, v.continuity, v.maxDegree,
                                        v.parametrization, v.guideMode);
    // The echo starts from the shared flags and then adds every tuning value passed to the
    // scripting call.
    QVariantMap data = loftFlags(v);
    data.insert(QStringLiteral("profiles"), v.profiles);
    data.insert(QStringLiteral("guides"), v.guides);
    data.insert(QStringLiteral("tolerance"), v.tolerance);
    data.insert(QStringLiteral("smoothing"), v.smoothing);
    data.insert(QStringLiteral("continuity"), v.continuity);
    data.insert(QStringLiteral("max_degree"), v.maxDegree);
    data.insert(QStringLiteral("parametrization"), v.parametrization);
    data.insert(QStringLiteral("guide_mode"), v.guideMode);
    return finishCreated(call, created, QStringLiteral("Advanced loft"), data);
}

} // namespace

const TransformBodyTable& transformSweepLoftBodies()
{
    // Maps each full action name to its body. Built once, on first use.
    static const TransformBodyTable table{
        {"geometry.transform.sweep", &sweep},   {"geometry.transform.edit_sweep", &editSweep},
        {"geometry.transform.loft", &loft},     {"geometry.transform.edit_loft", &editLoft},
        {"geometry.transform.sweep2", &sweep2}, {"geometry.transform.advanced_loft", &advancedLoft},
    };
    return table;
}
