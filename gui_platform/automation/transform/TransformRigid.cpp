// The transform bodies of the rigid transforms, copy, extrude and revolve. Every body hands on
// the frame's target list, never the raw "shapes" argument: a request naming its shapes only by
// reference must not fall through to whatever happens to be selected.
#include "TransformFrame.h"

#include "AutomationShapeStatus.h"
#include "PythonCommandManager.h"
#include "TransformCommandParameters.h"

using TransformCommandParameters::Reading;

namespace {

const QString kInvalidArgument = QStringLiteral("INVALID_ARGUMENT");
const QString kScriptFailed = QStringLiteral("SCRIPT_EXECUTION_FAILED");

// The body's work on the call's reading, or the refusal the call gives.
template <typename Work>
QVariantMap withReading(TransformCall& call, Work work)
{
    // Targets are checked before the arguments, so a request with no targets gets noTargetFailure
    // even when its arguments would also be refused.
    if (call.targets().isEmpty())
        return call.noTargetFailure();
    Reading reading;
    TransformCommandParameters::readRigid(call.action(), call.args(), reading);
    if (!reading.refusal.isEmpty())
        return call.fail(kInvalidArgument, reading.refusal);
    return work(reading);
}

bool runCommand(TransformCall& call, const Reading& reading)
{
    QVariantMap parameters = reading.commandParameters;
    parameters.insert(QStringLiteral("shapes"), call.targets());
    return call.cad().executeCommand(reading.command, parameters);
}

// A move changes its targets in place, so the targets are both the reported shape names and the
// result names.
QVariantMap move(TransformCall& call)
{
    return withReading(call, [&](const Reading& reading) {
        if (!runCommand(call, reading))
            return call.fail(kScriptFailed, QStringLiteral("Move transform failed."));
        QVariantMap data = reading.values;
        data.insert(QStringLiteral("shape_names"), call.targets());
        return call.succeed(data, QStringLiteral("Move transform completed."), call.targets());
    });
}

// Copy, extrude and revolve: the created shapes are the names that were not there before.
QVariantMap runCreating(TransformCall& call, const QString& label, bool reportsSingleName)
{
    // Taken before withReading runs the command; the lambda captures it by reference to compare
    // against afterwards.
    const QSet<QString> before = AutomationShapes::snapshotShapeNames();
    return withReading(call, [&](const Reading& reading) {
        if (!runCommand(call, reading))
            return call.fail(kScriptFailed, label + QStringLiteral(" transform failed."));
        // Only names absent from the earlier snapshot count; a command that adds none still
        // succeeds with an empty created list.
        const QStringList created = AutomationShapes::collectNewShapeNames(before);
        QVariantMap data = reading.values;
        data.insert(QStringLiteral("source_shape_names"), call.targets());
        data.insert(QStringLiteral("created_shape_names"), created);
        // An extrude making exactly one shape also reports it as shape_name; two created shapes
        // give only the list, and a copy never gets shape_name.
        if (reportsSingleName && created.size() == 1)
            data.insert(QStringLiteral("shape_name"), created.first());
        return call.succeed(data, label + QStringLiteral(" transform completed."), created);
    });
}

QVariantMap copy(TransformCall& call)
{
    return runCreating(call, QStringLiteral("Copy"), false);
}

QVariantMap extrude(TransformCall& call)
{
    return runCreating(call, QStringLiteral("Extrude"), true);
}

QVariantMap revolve(TransformCall& call)
{
    return runCreating(call, QStringLiteral("Revolve"), true);
}

// Rotate and scale answer one name; their success word ("Rotate_Success") names no shape
// when the result had no usable name, and then the targets stand for the result.
QVariantMap singleNameResult(TransformCall& call, const QString& label, const QString& returned)
{
    // An empty returned name is the only failure signal of the rotate and scale methods.
    if (returned.isEmpty())
        return call.fail(kScriptFailed, label + QStringLiteral(" transform failed."));
    QVariantMap data{{QStringLiteral("shape_name"), returned}};
    QStringList resultNames{returned};
    // A returned name that resolves to no shape is replaced by the targets as the result names,
    // and a warning says so.
    if (AutomationShapes::shapeByName(returned).IsNull()) {
        resultNames = call.targets();
        data.insert(QStringLiteral("warnings"),
                    QVariantMap{{QStringLiteral("shape_name"), QStringLiteral("Result name is not a document shape.")}});
    }
    return call.succeed(data, label + QStringLiteral(" transform completed."), resultNames);
}

QVariantMap rotate(TransformCall& call)
{
    return withReading(call, [&](const Reading& reading) {
        // Rotate goes through a scripting method, not executeCommand; its reading carries an empty
        // command name.
        const QString returned = call.cad().rotateShapes(
            reading.text("name"), call.targets(), reading.number("angle_deg"), reading.number("axis_x"),
            reading.number("axis_y"), reading.number("axis_z"), reading.number("base_x"), reading.number("base_y"),
            reading.number("base_z"));
        return singleNameResult(call, QStringLiteral("Rotate"), returned);
    });
}

QVariantMap scale(TransformCall& call)
{
    return withReading(call, [&](const Reading& reading) {
        const QString returned = call.cad().scaleShapes(reading.text("name"), call.targets(), reading.number("factor"),
                                                        reading.number("base_x"), reading.number("base_y"),
                                                        reading.number("base_z"));
        return singleNameResult(call, QStringLiteral("Scale"), returned);
    });
}

QVariantMap mirror(TransformCall& call)
{
    return withReading(call, [&](const Reading& reading) {
        // Mirror returns a name list; an empty list is failure, and the names are reported as
        // returned without being looked up.
        const QStringList returned =
            call.cad().mirrorShapes(call.targets(), reading.number("base_x"), reading.number("base_y"),
                                    reading.number("base_z"), reading.number("dir_x"), reading.number("dir_y"),
                                    reading.number("dir_z"));
        if (returned.isEmpty())
            return call.fail(kScriptFailed, QStringLiteral("Mirror transform failed."));
        return call.succeed({{QStringLiteral("shape_names"), returned}}, QStringLiteral("Mirror transform completed."),
                            returned);
    });
}

} // namespace

// Maps each full action name to its body; the static table is built on first use.
const TransformBodyTable& transformRigidBodies()
{
    static const TransformBodyTable table = {
        {"geometry.transform.move", &move},       {"geometry.transform.copy", &copy},
        {"geometry.transform.extrude", &extrude}, {"geometry.transform.revolve", &revolve},
        {"geometry.transform.rotate", &rotate},   {"geometry.transform.mirror", &mirror},
        {"geometry.transform.scale", &scale},
    };
    return table;
}
