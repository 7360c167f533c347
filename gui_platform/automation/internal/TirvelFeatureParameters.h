#pragma once
// What a feature history action reads of its arguments. Pure (no document): the handler and
// the request fuzz target share it.

#include <QString>
#include <QVariantMap>

namespace TirvelFeatureParameters {

enum class Operation
{
    List,
    GetParameters,
    GetParametersById,
    RebuildById,
    SuppressById,
    UnsuppressById,
    ReorderById,
    RemoveById,
    SetParameters,
    Rebuild,
    // A name of the prefix that no feature action answers.
    Unknown,
};

struct Parameters
{
    Operation operation = Operation::Unknown;
    // Trimmed.
    QString shape;
    // 0 when missing or not a number.
    int featureId = 0;
    int newPosition = 0;
    // Empty when missing or not an object.
    QVariantMap parameters;
};

// The operation of the exact action name.
Operation operationOf(const QString& action);
// Reads the arguments of the action and checks them in the action's order: the refusal text
// of the first that fails, empty when they suffice (also for an unknown name, which the
// handler answers itself).
QString read(const QString& action, const QVariantMap& args, Parameters& out);

} // namespace TirvelFeatureParameters
