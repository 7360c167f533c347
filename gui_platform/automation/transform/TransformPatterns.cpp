// The transform bodies of the patterns: each runs its named pattern command on the frame's
// target list and reports as created the names that were not in the document before.
#include "TransformFrame.h"

#include "AutomationShapeStatus.h"
#include "PythonCommandManager.h"
#include "TransformCommandParameters.h"

using TransformCommandParameters::Reading;

namespace {

// Takes a snapshot of the shape names, refuses an empty target list, reads the command and its
// parameters, and runs the command on the targets. Shapes whose names were not in the snapshot are
// reported as created.
QVariantMap runPattern(TransformCall& call, const QString& label, const QVariantMap& extraData = {})
{
    // The snapshot must come before the command, so the name difference afterwards holds only what
    // the command added.
    const QSet<QString> before = AutomationShapes::snapshotShapeNames();
    if (call.targets().isEmpty())
        return call.noTargetFailure();
    Reading reading;
    TransformCommandParameters::readPattern(call.action(), call.args(), reading);
    // The target list is inserted under "shapes" after the reading's parameters, so it replaces
    // any parameter of that name.
    QVariantMap parameters = reading.commandParameters;
    parameters.insert(QStringLiteral("shapes"), call.targets());
    // With no result names passed, fail() reports the target list as the result names.
    if (!call.cad().executeCommand(reading.command, parameters))
        return call.fail(QStringLiteral("SCRIPT_EXECUTION_FAILED"), label + QStringLiteral(" transform failed."));

    const QStringList created = AutomationShapes::collectNewShapeNames(before);
    // The data starts from the values as read, then gets the source and created names. Entries
    // from extraData come last and replace any key of the same name.
    QVariantMap data = reading.values;
    data.insert(QStringLiteral("source_shape_names"), call.targets());
    data.insert(QStringLiteral("created_shape_names"), created);
    for (auto it = extraData.constBegin(); it != extraData.constEnd(); ++it)
        data.insert(it.key(), it.value());
    // Only the newly created names are passed as the result names. For a circular array these
    // exclude the source shape.
    return call.succeed(data, label + QStringLiteral(" transform completed."), created);
}

QVariantMap linearArray(TransformCall& call)
{
    return runPattern(call, QStringLiteral("Linear array"));
}

QVariantMap circularArray(TransformCall& call)
{
    // Callers building teeth or holes must know the source is not among the copies.
    static const QVariantMap contract{
        {QStringLiteral("position_contract"), QStringLiteral("rotated_copies_only")},
        {QStringLiteral("position_contract_detail"),
         QStringLiteral("count creates that many rotated copies around the requested axis and base point. The "
                        "original source shape remains in the document, and created_shape_names lists only the new "
                        "copies.")},
        {QStringLiteral("semantic_guidance"),
         QStringLiteral("When building repeated teeth or holes, decide explicitly whether the final boolean should "
                        "include the original source shape or only the rotated copies.")},
    };
    // The contract entries are added to the result data, last of all.
    return runPattern(call, QStringLiteral("Circular array"), contract);
}

QVariantMap curveDrivenArray(TransformCall& call)
{
    return runPattern(call, QStringLiteral("Curve-driven array"));
}

QVariantMap fillPattern(TransformCall& call)
{
    return runPattern(call, QStringLiteral("Fill-pattern"));
}

} // namespace

// Each of the four pattern actions has its own body. Every one of them goes through runPattern and
// differs only in its label and extra data.
const TransformBodyTable& transformPatternBodies()
{
    static const TransformBodyTable table = {
        {"geometry.transform.array", &linearArray},
        {"geometry.transform.circular_array", &circularArray},
        {"geometry.transform.curve_driven_array", &curveDrivenArray},
        {"geometry.transform.fill_pattern", &fillPattern},
    };
    return table;
}
