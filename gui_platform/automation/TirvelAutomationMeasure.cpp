// The measurement actions: one measuring method of the service's scripting object each, its
// number or map in a plain result. A negative number is the method's failure; 0 is a value.
#include "TirvelAutomationService.h"

#include "PythonCommandManager.h"
#include "TirvelActionResult.h"
#include "TirvelMeasureParameters.h"

using MeasureOperation = TirvelMeasureParameters::Operation;

// Checks the arguments first, then calls one measuring method chosen by the operation. Every
// measuring branch echoes its inputs and a "measure_type" beside the result; the last-measurement
// query has its own reply and returns early.
QVariantMap TirvelAutomationService::runMeasure(const QString& action, const QVariantMap& args)
{
    TirvelMeasureParameters::Parameters parameters;
    const QString refusal = TirvelMeasureParameters::read(action, args, parameters);
    // Unknown is checked before the refusal because read returns an empty refusal for an unknown
    // action. Without this line, such a name would fall through the switch to a success with empty
    // data.
    if (parameters.operation == MeasureOperation::Unknown)
        return failureResult(action, QStringLiteral("NOT_IMPLEMENTED"), QStringLiteral("Measure action is not implemented."));
    if (!refusal.isEmpty())
        return failureResult(action, QStringLiteral("INVALID_ARGUMENT"), refusal);

    const QString completed = QStringLiteral("Measurement completed.");
    const auto measurementFailed = [&] {
        return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"), QStringLiteral("Measurement failed."));
    };
    QVariantMap data;
    double value = -1.0;
    switch (parameters.operation) {
    case MeasureOperation::LastMeasurement: {
        const QVariantMap measurement = m_commandManager->getLastMeasurement();
        // With no last measurement, "available" is false and "measurement" is left out, and the
        // reply is still a success.
        data.insert(QStringLiteral("available"), !measurement.isEmpty());
        if (!measurement.isEmpty())
            data.insert(QStringLiteral("measurement"), measurement);
        return TirvelActionResult::success(action, QStringLiteral("Last measurement retrieved."), data).toVariantMap();
    }
    case MeasureOperation::Volume:
    case MeasureOperation::Area:
    case MeasureOperation::Length: {
        QString type;
        if (parameters.operation == MeasureOperation::Volume) {
            value = m_commandManager->measureVolume(parameters.shapes);
            type = QStringLiteral("volume");
        } else if (parameters.operation == MeasureOperation::Area) {
            value = m_commandManager->measureArea(parameters.shapes);
            type = QStringLiteral("area");
        } else {
            value = m_commandManager->measureLength(parameters.shapes);
            type = QStringLiteral("length");
        }
        // Only a negative value is the method's failure. 0.0 passes, so a zero area or length is
        // reported as a value.
        if (value < 0.0)
            return measurementFailed();
        data.insert(QStringLiteral("value"), value);
        data.insert(QStringLiteral("shapes"), parameters.shapes);
        data.insert(QStringLiteral("measure_type"), type);
        break;
    }
    case MeasureOperation::Distance:
    case MeasureOperation::Angle: {
        const bool distance = parameters.operation == MeasureOperation::Distance;
        value = distance ? m_commandManager->shapeDistance(parameters.shapeA, parameters.shapeB)
                         : m_commandManager->shapeAngle(parameters.shapeA, parameters.shapeB);
        if (value < 0.0)
            return measurementFailed();
        data.insert(QStringLiteral("value"), value);
        data.insert(QStringLiteral("shape_a"), parameters.shapeA);
        data.insert(QStringLiteral("shape_b"), parameters.shapeB);
        data.insert(QStringLiteral("measure_type"), distance ? QStringLiteral("distance") : QStringLiteral("angle"));
        break;
    }
    case MeasureOperation::MassProperties: {
        // The mass-properties map becomes the data itself. The "shape" and "measure_type" inserted
        // after it replace any keys of the same name, and an empty map counts as failure.
        data = m_commandManager->shapeMassProperties(parameters.shape);
        if (data.isEmpty())
            return measurementFailed();
        data.insert(QStringLiteral("shape"), parameters.shape);
        data.insert(QStringLiteral("measure_type"), QStringLiteral("mass_properties"));
        break;
    }
    // Already answered with NOT_IMPLEMENTED at the top, so this case is never reached with that
    // operation.
    case MeasureOperation::Unknown:
        break;
    }
    return TirvelActionResult::success(action, completed, data).toVariantMap();
}
