#pragma once
// What a measurement action reads of its arguments. Pure (no document): the handler and the
// request fuzz target share it.

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace TirvelMeasureParameters {

enum class Operation
{
    LastMeasurement,
    Volume,
    Area,
    Length,
    Distance,
    Angle,
    MassProperties,
    // A name of the prefix that no measurement answers.
    Unknown,
};

struct Parameters
{
    Operation operation = Operation::Unknown;
    // Volume, area and length: trimmed, blank entries dropped, order and repeats kept.
    QStringList shapes;
    // Distance and angle, trimmed.
    QString shapeA;
    QString shapeB;
    // Mass properties, trimmed.
    QString shape;
};

// The operation of the exact action name.
Operation operationOf(const QString& action);
// Reads the arguments of the action: the refusal text, empty when they suffice (also for an
// unknown name, which the handler answers itself).
QString read(const QString& action, const QVariantMap& args, Parameters& out);

} // namespace TirvelMeasureParameters
